// folio emf dump / render: lists the records of a metafile picture or plays it onto an image.
#include "cli/command.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/emfdump.h"
#include "platform/graphics/metafile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace folio::cli {

namespace {

// Raises EFileKindError for a file that does not start with an EMF header record (type 1 with the
// signature " EMF" at byte 40); a picture that does is checked in full when it is loaded.
void RequireEmfFile(const QString& Path)
{
    QFile F(Path);
    if (!QFileInfo(Path).isFile() || !F.open(QIODevice::ReadOnly))
        return; // the loader names what is wrong with the path
    const QByteArray Head = F.read(44);
    if (Head.size() < 44 || qFromLittleEndian<quint32>(Head.constData()) != 1 || Head.mid(40, 4) != " EMF")
        throw EFileKindError(Path, QStringLiteral("an EMF picture"), QStringLiteral("no EMF header"));
}

int Dump(const QStringList& Args)
{
    const QString File = TArguments(Args, {}).Words({QStringLiteral("FILE")}).first();
    RequireEmfFile(File);
    TMetafile Picture;
    Picture.LoadFromFile(File);
    Out(EmfDump(Picture));
    return 0;
}

int Render(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("-o"), QStringLiteral("--output")}, QStringLiteral("OUT.png")},
                              {{QStringLiteral("--scale")}, QStringLiteral("F")}});
    const QString Input = A.Words({QStringLiteral("FILE")}).first();
    const QString Output = A.Required(QStringLiteral("-o"));
    double Scale = 1.0;
    if (A.Has(QStringLiteral("--scale"))) {
        bool Ok = false;
        Scale = A.Value(QStringLiteral("--scale")).toDouble(&Ok);
        if (!Ok || !(Scale > 0) || Scale > 100)
            throw EUsage(QStringLiteral("--scale wants a number above 0 and up to 100, not '%1'")
                             .arg(A.Value(QStringLiteral("--scale"))));
    }
    RequireEmfFile(Input);
    TMetafile Picture;
    Picture.LoadFromFile(Input);
    QImage Img;
    QStringList Warnings;
    try {
        Img = Picture.ToImage(Scale, &Warnings);
    } catch (const EPlatformError& E) {
        throw EPlatformError(Input, E.Reason());
    }
    for (const QString& W : Warnings)
        Err(QStringLiteral("folio: %1: warning: %2\n").arg(Input, W));
    // Encoded in memory first, then written whole: a failed write leaves no partial image behind.
    QByteArray Png;
    {
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        QImageWriter W(&Buffer, "png");
        if (!W.write(Img))
            throw EPlatformError(Output, W.errorString());
    }
    TOutputFile File(Output);
    File.Write(Png);
    File.Commit();
    Err(QStringLiteral("%1 x %2 pixels to %3\n").arg(Img.width()).arg(Img.height()).arg(Output));
    return 0;
}

const TCommandRegistration DumpCommand(TCommand{QStringLiteral("emf dump"), QStringLiteral("emf dump FILE"),
                                                QStringLiteral("list the records of a metafile picture"),
                                                Dump});
const TCommandRegistration RenderCommand(TCommand{
    QStringLiteral("emf render"), QStringLiteral("emf render FILE -o OUT.png [--scale F]"),
    QStringLiteral("play a metafile picture onto a PNG image"), Render,
    QStringLiteral("Options:\n"
                   "  -o, --output OUT.png  the image to write\n"
                   "  --scale F             image pixels per picture pixel, above 0 up to 100\n"
                   "                        (default 1)\n")});

} // namespace

} // namespace folio::cli
