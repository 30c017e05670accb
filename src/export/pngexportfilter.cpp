// TQRPNGExportFilter: pages played onto images and written one file each.
#include "export/pngexportfilter.h"

#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/metafile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace folio {

TQRPNGExportFilter::TQRPNGExportFilter(QObject* Parent) : TQRExportFilter(Parent) {}

TQRPNGExportFilter::~TQRPNGExportFilter() = default; // an unfinished set goes with its staging folder

QString TQRPNGExportFilter::PageFileName(const QString& FileName, int PageNumber, int LastPageNumber)
{
    const QFileInfo Info(FileName);
    QString Base = FileName;
    if (Info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        Base.chop(4);
    const int Width = static_cast<int>(QString::number(std::max(LastPageNumber, PageNumber)).size());
    return Base + QLatin1Char('-') + QStringLiteral("%1").arg(PageNumber, Width, 10, QLatin1Char('0')) +
           QStringLiteral(".png");
}

bool TQRPNGExportFilter::IsPageFileName(const QString& FileName, const QString& Name)
{
    // Page 1 of 1 is the name with no padding: what comes before its number and after it are the same for
    // every page.
    const QString First = QFileInfo(PageFileName(FileName, 1, 1)).fileName();
    const QString Head = First.left(First.size() - 5), Tail = First.right(4);
    if (!Name.startsWith(Head) || !Name.endsWith(Tail) || Name.size() <= Head.size() + Tail.size())
        return false;
    const QStringView Number = QStringView(Name).mid(Head.size(), Name.size() - Head.size() - Tail.size());
    return std::all_of(Number.begin(), Number.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

void TQRPNGExportFilter::Start(const QString& FileName, const TQRExportOptions& Options)
{
    if (Options.Dpi < 1 || Options.Dpi > 2400)
        throw EPlatformError(FileName,
                             QStringLiteral("resolution %1 dpi outside 1 to 2400").arg(Options.Dpi));
    FFileName = FileName;
    FOptions = Options;
    FWritten.clear();
    FFinished = false;
    FStaging.reset();
}

void TQRPNGExportFilter::AddPage(const TMetafile& Page, int PageNumber)
{
    const QString Name = PageFileName(FFileName, PageNumber, FOptions.LastPageNumber);
    QImage Img;
    try {
        Img = Page.ToImage(FOptions.Dpi / 96.0);
    } catch (const EPlatformError& E) {
        throw EPlatformError(Name, E.Reason());
    }
    Img.setDotsPerMeterX(static_cast<int>(std::lround(FOptions.Dpi / 0.0254)));
    Img.setDotsPerMeterY(static_cast<int>(std::lround(FOptions.Dpi / 0.0254)));
    QByteArray Bytes;
    {
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        QImageWriter W(&Buffer, "png");
        if (!W.write(Img))
            throw EPlatformError(Name, W.errorString());
    }
    RequireNotAnInput(Name);
    if (const QFileInfo Target(Name); Target.exists() && !Target.isFile())
        throw EPlatformError(Name, QStringLiteral("is not a regular file"));
    // The images wait in a folder beside the targets until the last one is written: an export that fails
    // half-way leaves the images of an earlier export as they were.
    if (!FStaging) {
        const QString Folder = QFileInfo(Name).absolutePath();
        auto Staging =
            std::make_unique<QTemporaryDir>(QDir(Folder).filePath(QStringLiteral(".folio-png-XXXXXX")));
        if (!Staging->isValid())
            throw EPlatformError(
                Name, QStringLiteral("cannot write in %1: %2").arg(Folder, Staging->errorString()));
        FStaging = std::move(Staging);
    }
    const QString Staged = FStaging->filePath(QFileInfo(Name).fileName());
    try {
        TOutputFile Out(Staged);
        Out.Write(Bytes);
        Out.Commit();
    } catch (const EPlatformError& E) {
        throw EPlatformError(Name, E.Reason());
    }
    FWritten.append(Name);
}

void TQRPNGExportFilter::Finish()
{
    if (FWritten.isEmpty())
        throw EPlatformError(FFileName, QStringLiteral("no pages to export"));
    for (const QString& Name : std::as_const(FWritten))
        RequireNotAnInput(Name);
    // Renames within one folder: each replaces its old image at once, and none fails for want of room.
    for (const QString& Name : std::as_const(FWritten)) {
        const QString Staged = FStaging->filePath(QFileInfo(Name).fileName());
        if (::rename(QFile::encodeName(Staged).constData(), QFile::encodeName(Name).constData()) != 0)
            throw EPlatformError(Name, SystemErrorText(errno));
    }
    FStaging.reset();
    FFinished = true;
}

} // namespace folio
