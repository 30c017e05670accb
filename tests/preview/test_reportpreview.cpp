// The preview window as a report sets it up, and the report's print setup: the dialog's choice landing in
// the report's settings and the report printer.

#include "engine/report.h"
#include "preview/printsetup.h"
#include "preview/standardpreview.h"
#include "printer/printdialog.h"
#include "printer/reportprintersettings.h"
#include "support_printer.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>

using namespace folio;
using namespace folio::test;

// Registers std::optional<TQRBin> as a meta-type so that QTest::addColumn and QFETCH can carry it
// as the expected column in BinOfDialogCode; an unregistered type cannot be used as test data.
Q_DECLARE_METATYPE(std::optional<folio::TQRBin>)

namespace {
// A print dialog that answers itself: accepted with a page range and a bin code, or cancelled.
class TAnsweringDialog : public TQRPrintDialog
{
public:
    // The answers are static so a test can set them before the factory creates the dialog. Every
    // instance reads the same values, and they persist from one test to the next.
    static inline bool Accept = true;
    static inline TPrintRange Range = prPageNums;
    // These are the answers given on accept: pages 3 to 5, bin code 258 and two copies.
    // PrintSetupRange and PrintSetupReachesPrinter compare against these values.
    static inline int From = 3, To = 5, Bin = 258, Copies = 2;
    // These stay at -1 until a dialog is shown. They record the page bounds the caller offered, so
    // a test can check them after the dialog has closed.
    static inline int ShownMin = -1, ShownMax = -1, ShownFrom = -1, ShownTo = -1;
    // The offered bounds are recorded before Accept is checked, so a cancelled dialog still
    // reports what it was offered.
    bool ShowDialog() override
    {
        ShownMin = MinPage();
        ShownMax = MaxPage();
        ShownFrom = FromPage();
        ShownTo = ToPage();
        // A cancelled dialog sets nothing and returns false. CancelledPrintSetup relies on this to
        // find the report's earlier settings unchanged.
        if (!Accept)
            return false;
        SetPrintRange(Range);
        SetFromPage(From);
        SetToPage(To);
        SetOutputBin(Bin);
        SetCopies(Copies);
        return true;
    }
};

// A report with the page-store printer it previews on.
struct TReportRun
{
    // Report is declared before Printer, so it is built first and destroyed last. The printer is
    // given its address in the constructor.
    TQRReport Report;
    std::unique_ptr<TQRPrinter> Printer;
    explicit TReportRun(int Pages = 3)
    {
        Printer = std::make_unique<TQRPrinter>(&Report);
        Printer->TrySetPaperSize(TQRPaperSize::A4);
        Printer->OpenOutput();
        // Pages are added between OpenOutput and CloseOutput, so the run is already finished when
        // the constructor returns. By default it has three pages.
        for (int P = 0; P < Pages; ++P)
            AddPage(*Printer);
        Printer->CloseOutput();
    }
};
} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InstallStandInPrinters();
        // Installed once for the whole class, so each print dialog the code under test creates is
        // a TAnsweringDialog and no real dialog opens.
        SetPrintDialogClass([] { return std::make_unique<TAnsweringDialog>(); });
    }
    void Switches_data();
    void Switches();
    void OtherZoomOpensAtReportZoom();
    void BinOfDialogCode_data();
    void BinOfDialogCode();
    void PrintSetupRange_data();
    void PrintSetupRange();
    void CancelledPrintSetup();
    void PrintSetupReachesPrinter();
};

void TestReportPreview::Switches_data()
{
    // Each row holds the report's two switches, then whether the tab panel is shown and whether
    // the thumbnail tab (0) and the search tab (1) are visible.
    QTest::addColumn<bool>("Thumbs");
    QTest::addColumn<bool>("Search");
    QTest::addColumn<bool>("TabsShown");
    QTest::addColumn<bool>("ThumbTab");
    QTest::addColumn<bool>("SearchTab");
    QTest::newRow("both on") << true << true << true << true << true;
    QTest::newRow("both off: no tab panel, no search button") << false << false << false << false << false;
    QTest::newRow("search off keeps the thumbnails") << true << false << true << true << false;
    QTest::newRow("thumbnails off keeps the search results") << false << true << true << false << true;
}

void TestReportPreview::Switches()
{
    QFETCH(bool, Thumbs);
    QFETCH(bool, Search);
    QFETCH(bool, TabsShown);
    QFETCH(bool, ThumbTab);
    QFETCH(bool, SearchTab);
    TReportRun Run;
    Run.Report.SetPrevShowThumbs(Thumbs);
    Run.Report.SetPrevShowSearch(Search);
    Run.Report.SetReportTitle(QStringLiteral("TEST1"));
    TQRStandardPreview W(nullptr, Run.Printer.get());
    W.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(!W.Tabs->isHidden(), TabsShown);
    // Tab visibility is only checked when the panel itself is expected to be shown.
    if (TabsShown) {
        QCOMPARE(W.Tabs->isTabVisible(0), ThumbTab);
        QCOMPARE(W.Tabs->isTabVisible(1), SearchTab);
    }
    QCOMPARE(W.FindButton->isVisible(), Search);
    // One report title reaches three places: the window caption after its fixed prefix, the
    // printer's job title and PreviewTitleText.
    QCOMPARE(W.windowTitle(), QStringLiteral("Report Preview : TEST1"));
    QCOMPARE(Run.Printer->JobTitle(), QStringLiteral("TEST1"));
    QCOMPARE(PreviewTitleText, QStringLiteral("TEST1"));
}

void TestReportPreview::OtherZoomOpensAtReportZoom()
{
    TReportRun Run;
    // With qrZoomOther the preview opens at the report's own zoom (70 here), yet Zoom100 is still
    // the checked toolbar choice. The window takes the report's preview width and height.
    Run.Report.SetPrevInitialZoom(TQRZoomState::qrZoomOther);
    Run.Report.SetZoom(70);
    Run.Report.SetPreviewWidth(640);
    Run.Report.SetPreviewHeight(480);
    TQRStandardPreview W(nullptr, Run.Printer.get());
    W.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(W.QRPreview->Zoom(), 70);
    QVERIFY(W.Zoom100->isChecked());
    QCOMPARE(W.size(), QSize(640, 480));
}

void TestReportPreview::BinOfDialogCode_data()
{
    // Going by the row names, a code is matched to a bin either directly or after 256 is taken
    // off. A code that matches no bin gives an empty optional: for example 256 becomes 0, and 12
    // matches nothing.
    QTest::addColumn<int>("Code");
    QTest::addColumn<std::optional<TQRBin>>("Bin");
    QTest::newRow("1 is the first bin listed") << 1 << std::optional(TQRBin::First);
    QTest::newRow("258 less 256 is the lower bin") << 258 << std::optional(TQRBin::Lower);
    QTest::newRow("14 is the cassette, not the last") << 14 << std::optional(TQRBin::Cassette);
    QTest::newRow("256 less 256 matches nothing") << 256 << std::optional<TQRBin>();
    QTest::newRow("12 matches nothing") << 12 << std::optional<TQRBin>();
}

void TestReportPreview::BinOfDialogCode()
{
    QFETCH(int, Code);
    QFETCH(std::optional<TQRBin>, Bin);
    QCOMPARE(folio::BinOfDialogCode(Code), Bin);
}

void TestReportPreview::PrintSetupRange_data()
{
    // The range column holds the enum as an int, which the test turns back with
    // TPrintRange(Range). Only the page-numbers row stores the dialog's 3 and 5; the other two
    // rows store 0 and 0.
    QTest::addColumn<int>("Range");
    QTest::addColumn<int>("First");
    QTest::addColumn<int>("Last");
    QTest::newRow("pages 3 to 5") << int(TQRPrintDialog::prPageNums) << 3 << 5;
    QTest::newRow("all pages") << int(TQRPrintDialog::prAllPages) << 0 << 0;
    QTest::newRow("selection prints all pages") << int(TQRPrintDialog::prSelection) << 0 << 0;
}

void TestReportPreview::PrintSetupRange()
{
    QFETCH(int, Range);
    QFETCH(int, First);
    QFETCH(int, Last);
    TQRReport Report;
    // Accept is shared static state, so it is set explicitly rather than assumed.
    TAnsweringDialog::Accept = true;
    TAnsweringDialog::Range = TQRPrintDialog::TPrintRange(Range);
    QVERIFY(RunPrintSetup(Report));
    // An accepted setup leaves Tag at 0; the cancelled case in CancelledPrintSetup leaves it at 1.
    QCOMPARE(Report.Tag(), 0);
    QCOMPARE(Report.PrinterSettings()->FirstPage(), First);
    QCOMPARE(Report.PrinterSettings()->LastPage(), Last);
    QCOMPARE(Report.PrinterSettings()->Copies(), 2);
    // Without a finished run the dialog offers pages 0 to 9999.
    QCOMPARE(TAnsweringDialog::ShownMin, 0);
    QCOMPARE(TAnsweringDialog::ShownMax, 9999);
    // The whole choice: range, bin (258 is the lower bin), copies.
    const TQRPrinterSettings& Choice = *Report.PrintSetupChoice();
    QCOMPARE(Choice.FirstPage(), 3);
    QCOMPARE(Choice.LastPage(), 5);
    QCOMPARE(Choice.CustomBinCode(), 258);
    QCOMPARE(Choice.OutputBin(), TQRBin::Lower);
    QCOMPARE(Choice.Copies(), 2);
}

void TestReportPreview::CancelledPrintSetup()
{
    TQRReport Report;
    // The first page (7) and copies (4) are set before a cancelled setup and must come through it
    // unchanged. The kept choice then has bin code 0.
    Report.PrinterSettings()->SetFirstPage(7);
    Report.PrinterSettings()->SetCopies(4);
    TAnsweringDialog::Accept = false;
    QVERIFY(!RunPrintSetup(Report));
    // Restored at once, so the tests that follow see an accepting dialog.
    TAnsweringDialog::Accept = true;
    QCOMPARE(Report.Tag(), 1);
    QCOMPARE(Report.PrinterSettings()->FirstPage(), 7);
    QCOMPARE(Report.PrinterSettings()->Copies(), 4);
    QCOMPARE(Report.PrintSetupChoice()->CustomBinCode(), 0);
}

void TestReportPreview::PrintSetupReachesPrinter()
{
    // From the preview window of a finished run: the dialog offers its pages, the printer gets the range.
    TReportRun Run(6);
    // The tests run in declaration order, and PrintSetupRange's last row leaves Range at
    // prSelection. Setting it back here gives the 3-to-5 range the checks below expect.
    TAnsweringDialog::Range = TQRPrintDialog::prPageNums;
    TQRStandardPreview W(nullptr, Run.Printer.get());
    W.setAttribute(Qt::WA_DeleteOnClose, false);
    // Triggering the action runs the answering dialog over the finished six-page run. The range
    // reaches the printer and the report's settings, and bin code 258 lands in the printer's
    // device settings.
    W.PrintSetup->trigger();
    QCOMPARE(Run.Printer->RangeFirst(), 3);
    QCOMPARE(Run.Printer->RangeLast(), 5);
    QCOMPARE(Run.Printer->DeviceSettings().CustomBinCode(), 258);
    QCOMPARE(Run.Report.PrinterSettings()->FirstPage(), 3);
}

QTEST_MAIN(TestReportPreview)
#include "test_reportpreview.moc"
