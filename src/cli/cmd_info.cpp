// folio info: what a saved report file holds, and a full check of every page.
#include "cli/command.h"
#include "engine/unitbase.h"
#include "platform/graphics/metafile.h"
#include "printer/pagelist.h"
#include "printer/papersizes.h"

#include <QMetaEnum>

namespace folio::cli {

namespace {

QString PaperName(const TQRPaperMatch& M)
{
    return QString::fromLatin1(QMetaEnum::fromType<TQRPaperSize>().valueToKey(static_cast<int>(M.Size))) +
           (M.Orientation == TPrinterOrientation::poPortrait ? QStringLiteral(" portrait")
                                                             : QStringLiteral(" landscape"));
}

int RunInfo(const QStringList& Args)
{
    bool Check = false;
    QString Path;
    for (const QString& A : Args) {
        if (A == QLatin1String("--check"))
            Check = true;
        else if (Path.isEmpty() && !A.startsWith(QLatin1String("--")))
            Path = A;
        else {
            Err(QStringLiteral("usage: folio info [--check] FILE.QRP\n"));
            return 2;
        }
    }
    if (Path.isEmpty()) {
        Err(QStringLiteral("usage: folio info [--check] FILE.QRP\n"));
        return 2;
    }

    TQRPageList Pages;
    Pages.OpenSavedFile(Path);
    const TQRFileHeader& H = Pages.Header();
    const qint32 Count = Pages.StoredPageCount();
    QString T;
    T += QStringLiteral("File: %1\n").arg(Path);
    T += QStringLiteral("Header length: %1\n").arg(Pages.HeaderLength());
    T += QStringLiteral("Pages: %1\n").arg(Count);
    T += QStringLiteral("Compression: %1\n")
             .arg(Pages.CompressPages() ? QStringLiteral("on") : QStringLiteral("off"));
    const QDateTime Created = H.CreatedDateTime();
    T += QStringLiteral("Created: %1\n")
             .arg(Created.isValid() ? Created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    : QStringLiteral("unknown"));

    // The loader guesses the paper from page 1's size at the screen's resolution; the last match wins.
    QString Paper = QStringLiteral("unknown");
    if (Count >= 1) {
        const int Ppi = TQRUnitBase::ScreenPixelsPerInch();
        const auto First = PeekEmfHeader(*Pages.ReadPageBytes(1));
        const QList<TQRPaperMatch> Matches =
            PaperMatches(EmfFrameSize(*First, Ppi).width(), EmfFrameSize(*First, Ppi).height(), Ppi);
        if (!Matches.isEmpty()) {
            Paper = PaperName(Matches.last());
            if (Matches.size() > 1) {
                QStringList All;
                for (const TQRPaperMatch& M : Matches)
                    All << PaperName(M);
                Paper += QStringLiteral(" (matches %1)").arg(All.join(QStringLiteral(", ")));
            }
        }
    }
    T += QStringLiteral("Paper: %1\n").arg(Paper);
    T += QStringLiteral("Page  Offset      Picture bytes\n");
    for (qint32 N = 1; N <= Count; ++N) {
        const TQRPageRecord R = Pages.PageRecord(N);
        T += QStringLiteral("%1  %2  %3\n").arg(N, 4).arg(R.Start, 10).arg(R.PictureSize, 13);
    }
    Out(T);

    if (Check) {
        // Every page goes through the full picture check and is played, as the preview would show it.
        for (qint32 N = 1; N <= Count; ++N) {
            const std::unique_ptr<TMetafile> Page = Pages.ReadPage(N);
            Page->ToImage(0.25);
        }
        Out(QStringLiteral("Check: all %1 pages read back and played\n").arg(Count));
    }
    return 0;
}

const TCommandRegistration
    Info({QStringLiteral("info"), QStringLiteral("info [--check] FILE.QRP"),
          QStringLiteral("show a saved report file's header and pages; --check reads every page"), RunInfo});

} // namespace
} // namespace folio::cli
