// folio info: what a saved report file holds, and a full check of every page.
#include "cli/command.h"
#include "engine/unitbase.h"
#include "platform/graphics/metafile.h"
#include "printer/pagelist.h"
#include "printer/papersizes.h"

#include <QMetaEnum>

namespace folio::cli {

namespace {

// The paper size's enum key is followed by the orientation: "A4 portrait". Any orientation other
// than portrait is shown as landscape.
QString PaperName(const TQRPaperMatch& M)
{
    return QString::fromLatin1(QMetaEnum::fromType<TQRPaperSize>().valueToKey(static_cast<int>(M.Size))) +
           (M.Orientation == TPrinterOrientation::poPortrait ? QStringLiteral(" portrait")
                                                             : QStringLiteral(" landscape"));
}

int RunInfo(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--check")}, QString()}});
    const QString Path = A.Words({QStringLiteral("FILE.QRP")}).first();
    const bool Check = A.Has(QStringLiteral("--check"));

    TQRPageList Pages;
    // Unlike export, the path is not first checked as a regular file; OpenSavedFile reports what
    // is wrong with it.
    Pages.OpenSavedFile(Path);
    const TQRFileHeader& H = Pages.Header();
    const qint32 Count = Pages.StoredPageCount();
    QString T;
    T += QStringLiteral("File: %1\n").arg(Path);
    T += QStringLiteral("Header length: %1\n").arg(Pages.HeaderLength());
    T += QStringLiteral("Pages: %1\n").arg(Count);
    T += QStringLiteral("Compression: %1\n")
             .arg(Pages.CompressPages() ? QStringLiteral("on") : QStringLiteral("off"));
    // A creation time that does not convert to a valid date and time is shown as "unknown".
    const QDateTime Created = H.CreatedDateTime();
    T += QStringLiteral("Created: %1\n")
             .arg(Created.isValid() ? Created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    : QStringLiteral("unknown"));

    // The paper of page 1's size at the screen's resolution. Where papers share a size, the common one is
    // named first ("A4 portrait (same size: A4Small portrait)").
    QString Paper = QStringLiteral("unknown");
    // An empty report keeps "unknown" as its paper, since only page 1's picture header is read.
    if (Count >= 1) {
        const int Ppi = TQRUnitBase::ScreenPixelsPerInch();
        // Only the EMF header of page 1's stored bytes is read; the picture is not loaded in full.
        const auto First = PeekEmfHeader(*Pages.ReadPageBytes(1));
        const QList<TQRPaperMatch> Matches =
            PaperMatches(EmfFrameSize(*First, Ppi).width(), EmfFrameSize(*First, Ppi).height(), Ppi);
        // When no known paper has this size, the paper stays "unknown".
        if (!Matches.isEmpty()) {
            Paper = PaperName(Matches.first());
            if (Matches.size() > 1) {
                QStringList Others;
                for (const TQRPaperMatch& M : Matches.mid(1))
                    Others << PaperName(M);
                Paper += QStringLiteral(" (same size: %1)").arg(Others.join(QStringLiteral(", ")));
            }
        }
    }
    T += QStringLiteral("Paper: %1\n").arg(Paper);
    T += QStringLiteral("Page  Offset      Picture bytes\n");
    for (qint32 N = 1; N <= Count; ++N) {
        const TQRPageRecord R = Pages.PageRecord(N);
        // Positive field widths right-align the page number, offset and size under the header
        // row's columns.
        T += QStringLiteral("%1  %2  %3\n").arg(N, 4).arg(R.Start, 10).arg(R.PictureSize, 13);
    }
    Out(T);

    if (Check) {
        // Every page goes through the full picture check and is played, as the preview would show it.
        for (qint32 N = 1; N <= Count; ++N) {
            const std::unique_ptr<TMetafile> Page = Pages.ReadPage(N);
            // The image is thrown away. Only whether reading and playing at a quarter scale raise
            // an error matters, and an error ends the command before the summary line.
            Page->ToImage(0.25);
        }
        Out(QStringLiteral("Check: all %1 pages read back and played\n").arg(Count));
    }
    return 0;
}

const TCommandRegistration
    Info({QStringLiteral("info"), QStringLiteral("info [--check] FILE.QRP"),
          QStringLiteral("show a saved report file's header and pages; --check reads every page"), RunInfo,
          QStringLiteral("Shows the header length, the page count, compression, the creation time, the\n"
                         "paper page 1 was made for, and each page's record offset and picture size.\n\n"
                         "Options:\n"
                         "  --check  then read and play every page through the full picture check;\n"
                         "           exits with 1 naming the damage\n")});

} // namespace
} // namespace folio::cli
