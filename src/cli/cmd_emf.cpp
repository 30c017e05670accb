// folio emf dump / render: lists the records of a metafile picture or plays it onto an image.
#include "cli/command.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/emfdump.h"
#include "platform/graphics/metafile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace folio::cli {

namespace {

int Dump(const QStringList& Args)
{
    if (Args.size() != 1) {
        Err(QStringLiteral("usage: folio emf dump FILE\n"));
        return 2;
    }
    TMetafile Picture;
    Picture.LoadFromFile(Args[0]);
    Out(EmfDump(Picture));
    return 0;
}

int Render(const QStringList& Args)
{
    QString Input, Output;
    double Scale = 1.0;
    for (int I = 0; I < Args.size(); ++I) {
        const QString& A = Args[I];
        if (A == QLatin1String("-o") && I + 1 < Args.size())
            Output = Args[++I];
        else if (A == QLatin1String("--scale") && I + 1 < Args.size()) {
            bool Ok = false;
            Scale = Args[++I].toDouble(&Ok);
            if (!Ok || !(Scale > 0) || Scale > 100) {
                Err(QStringLiteral("folio: --scale wants a number above 0 and up to 100, not '%1'\n")
                        .arg(Args[I]));
                return 2;
            }
        } else if (Input.isEmpty() && !A.startsWith(QLatin1Char('-')))
            Input = A;
        else {
            Err(QStringLiteral("usage: folio emf render FILE -o OUT.png [--scale F]\n"));
            return 2;
        }
    }
    if (Input.isEmpty() || Output.isEmpty()) {
        Err(QStringLiteral("usage: folio emf render FILE -o OUT.png [--scale F]\n"));
        return 2;
    }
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
    return 0;
}

const TCommandRegistration DumpCommand(TCommand{QStringLiteral("emf dump"), QStringLiteral("emf dump FILE"),
                                                QStringLiteral("list the records of a metafile picture"),
                                                Dump});
const TCommandRegistration RenderCommand(TCommand{
    QStringLiteral("emf render"), QStringLiteral("emf render FILE -o OUT.png [--scale F]"),
    QStringLiteral("play a metafile picture onto a PNG image"), Render});

} // namespace

} // namespace folio::cli
