// The report printer against a stand-in device: states, scales and offsets, page announcements, runs to the
// device with a page range, stored pages on the device, preview hooks, links and saved files.
#include "expr/qrerror.h"
#include "printer/messages.h"
#include "printer/previewinterface.h"
#include "printer/printer.h"
#include "printer/reportprintersettings.h"
#include "support_device.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// Records the window messages it receives, in order.
class TRecorder : public QObject
{
public:
    // Pairs are kept in arrival order, but only the most recent LParam is kept.
    QList<QPair<int, qintptr>> Messages; // message, WParam
    qintptr LastLParam = 0;
    // OnMessage runs after the message is recorded, so it can read Messages.last().
    std::function<void(int)> OnMessage;
    bool event(QEvent* E) override
    {
        // MessageOf returns 0 for events that are not printer messages; those go to
        // QObject::event. Returning true marks a printer message as handled.
        if (const int M = TQRMessage::MessageOf(E)) {
            auto* Msg = static_cast<TQRMessage*>(E);
            Messages.append({M, Msg->WParam()});
            LastLParam = Msg->LParam();
            if (OnMessage)
                OnMessage(M);
            return true;
        }
        return QObject::event(E);
    }
    // Returns the WParams of one message kind in the order they arrived, such as page numbers for
    // QRMessagePageAvailable.
    QList<qintptr> Params(int Message) const
    {
        QList<qintptr> R;
        for (const auto& [M, W] : Messages)
            if (M == Message)
                R.append(W);
        return R;
    }
};

// A report as the printer sees it.
class TFakeReport : public TQRPrinterReport
{
public:
    TQRReportPrinterSettings Settings;
    bool ShowProgress = false;
    // Counts ReportAfterPrint calls, so tests can check that the printer calls it once per print.
    int AfterPrintCalls = 0;
    QObject Object;
    QObject* ReportObject() override { return &Object; }
    const TQRPrinterSettings& ReportPrinterSettings() const override { return Settings; }
    bool ReportShowProgress() const override { return ShowProgress; }
    void ReportAfterPrint() override { ++AfterPrintCalls; }
    // The fixed page is 2100 by 2970 tenths of a millimetre.
    long double ReportPageWidth() const override { return 2100; }
    long double ReportPageLength() const override { return 2970; }
};

// A progress window stand-in: the recorder becomes the printer's status window while pages print.
class TFakeProgress : public TQRProgressInterface
{
public:
    // These are static because the printer builds the interface itself through the registered
    // factory. The test cannot reach that instance, so statics carry the window in and the close
    // count out.
    static inline TRecorder* Window = nullptr;
    static inline int Closed = 0;
    QObject* OpenProgress(TQRPrinter*, bool) override { return Window; }
    void CloseProgress(QObject*) override { ++Closed; }
};

// A preview interface that notes which printer it opened.
struct TInterface : TQRPreviewInterface
{
    // Static for the same reason as TFakeProgress: the factory creates the instance.
    static inline TQRPrinter* Opened = nullptr;
    static inline QObject* Window = nullptr;
    QObject* OpenPreview(TQRPrinter* P) override
    {
        Opened = P;
        return Window;
    }
    QObject* OpenPreviewModal(TQRPrinter*) override { return nullptr; }
};

// Draws "Page n" on every page of a run of Pages pages.
void Run(TQRPrinter& P, int Pages)
{
    // The text position goes through ToDeviceX and ToDeviceY, so each page carries the same place
    // in tenths of a millimetre whatever the target's scale.
    P.OpenOutput();
    for (int I = 1; I <= Pages; ++I) {
        P.AdvancePage();
        P.PageCanvas()->TextOut(P.ToDeviceX(200), P.ToDeviceY(300), QStringLiteral("Page %1").arg(I));
    }
    P.CloseOutput();
}

} // namespace

class TestPrinter : public QObject
{
    Q_OBJECT
private:
    // This state is shared with the devices object. Tests set capabilities, papers and defaults
    // before creating a printer, then read the log, job mode and pages.
    std::shared_ptr<TStandInState> FState;
    std::unique_ptr<TStandInDevices> FDevices;
    QTemporaryDir FTmp;

private Q_SLOTS:
    void init();
    void cleanup();
    void Scales_data();
    void Scales();
    void DeviceOffsetsShiftPositions();
    void RoundsHalvesToEven();
    void StateErrors();
    void PageStoreRunAnnouncesEveryPage();
    void StoredPageOnlyForFinishedPages();
    void PrinterRunPrintsOnlyTheRange();
    void AbandonBeforeTheRangeLeavesTheDevice();
    void AbandonToThePageStoreKeepsTheOpenPage();
    void PrintStoredPages_data();
    void PrintStoredPages();
    void PrintStoredPagesShowsProgress();
    void PrintStoredPagesAsksTheReportToRunAgain();
    void PrintStoredPagesCancelAbortsTheJob();
    void WithoutPrintersNothingPrints();
    void PreviewShowingAndClosing();
    void ShowPreviewUsesTheRegisteredInterface();
    void FollowLink_data();
    void FollowLink();
    void SaveAndLoadThroughThePrinter_data();
    void SaveAndLoadThroughThePrinter();
    void SaveRefusedUnlessComplete();
    void SaveAsSoonAsCompleteHoldsEveryPage();
    void MemoryLimitComesFromTheReport();
};

// Each test function and each data row starts from fresh device state. SetPagesFromFile(false)
// clears the global flag that loading a saved report sets.
void TestPrinter::init()
{
    FState = std::make_shared<TStandInState>();
    FState->Defaults = FullDeviceMode();
    FDevices = std::make_unique<TStandInDevices>(FState);
    SetPagesFromFile(false);
}

// Resetting the factories keeps later tests from getting fakes whose static windows point at
// destroyed locals.
void TestPrinter::cleanup()
{
    FDevices.reset();
    SetProgressInterfaceClass(nullptr);
    SetPreviewInterfaceClass(nullptr);
}

void TestPrinter::Scales_data()
{
    QTest::addColumn<int>("Target");
    QTest::addColumn<int>("Ppi");
    QTest::addColumn<double>("Scale");
    // The scale is pixels per tenth of a millimetre, dpi / 254. The page store uses 96 dpi
    // whatever the device reports.
    QTest::newRow("page store: the 96 dpi screen") << 0 << 600 << 96.0 / 254;
    QTest::newRow("printer: the device's 600 dpi") << 1 << 600 << 600.0 / 254;
    // With no device resolution the printer falls back to 0.37795, which is 96 / 254 rounded.
    QTest::newRow("printer without a resolution: 0.37795") << 1 << 0 << 0.37795;
}

void TestPrinter::Scales()
{
    QFETCH(int, Target);
    QFETCH(int, Ppi);
    QFETCH(double, Scale);
    FState->Caps.LogPixelsX = FState->Caps.LogPixelsY = Ppi;
    TQRPrinter P;
    // Before OpenOutput both scales are 0.37795 whatever the target.
    QCOMPARE(double(P.ScaleX()), 0.37795);
    QCOMPARE(double(P.ScaleY()), 0.37795);
    P.SetOutputTarget(static_cast<TQROutputTarget>(Target));
    P.OpenOutput();
    QCOMPARE(double(P.ScaleX()), Scale);
    QCOMPARE(double(P.ScaleY()), Scale);
    P.AbandonOutput();
}

void TestPrinter::DeviceOffsetsShiftPositions()
{
    // 118 and 95 pixels at 600 dpi are 50 and 40 tenths of a millimetre.
    FState->Caps = {600, 600, 4960, 7014, 118, 95};
    TQRPrinter P;
    P.SetOutputTarget(TQROutputTarget::otPrinter);
    P.OpenOutput();
    // The offsets convert back to tenths: 118 × 254 / 600 = 49.95 gives 50, and 95 × 254 / 600 =
    // 40.2 gives 40.
    QCOMPARE(P.DeviceLeftOffset(), 50);
    QCOMPARE(P.DeviceTopOffset(), 40);
    // Positions subtract the offset in tenths before scaling: (100 - 50) × 600 / 254 = 118.1 gives
    // 118, and (40 - 40) gives 0. Widths take no offset: 100 × 600 / 254 = 236.2 gives 236.
    QCOMPARE(P.ToDeviceX(100), 118);
    QCOMPARE(P.ToDeviceY(40), 0);
    QCOMPARE(P.ToDeviceWidth(100), 236);
    P.AbandonOutput();

    // The page store knows no device margins.
    TQRPrinter S;
    S.OpenOutput();
    QCOMPARE(S.DeviceLeftOffset(), 0);
    // 100 × 96 / 254 = 37.8 gives 38.
    QCOMPARE(S.ToDeviceX(100), 38);
}

void TestPrinter::RoundsHalvesToEven()
{
    FState->Caps = {254, 254, 2100, 2970, 0, 0}; // one pixel per tenth of a millimetre
    TQRPrinter P;
    P.SetOutputTarget(TQROutputTarget::otPrinter);
    P.OpenOutput();
    // With a scale of 1, halves round to even: 2.5 gives 2 and 3.5 gives 4. -0.5 gives 0, and
    // 2.4999 is below the half, so it gives 2.
    QCOMPARE(P.ToDeviceWidth(2.5L), 2);
    QCOMPARE(P.ToDeviceWidth(3.5L), 4);
    QCOMPARE(P.ToDeviceHeight(-0.5L), 0);
    QCOMPARE(P.ToDeviceX(2.4999L), 2);
}

void TestPrinter::StateErrors()
{
    // The life cycle is osReady, then OpenOutput to osRunning, then CloseOutput to osComplete,
    // then DiscardPages back to osReady. A call made in the wrong state throws EQRError.
    TQRPrinter P;
    try {
        P.AdvancePage();
        QFAIL("AdvancePage before OpenOutput must fail");
    } catch (const EQRError& E) {
        QCOMPARE(E.Message(), QStringLiteral("Illegal call to NewPage"));
    }
    P.OpenOutput();
    try {
        P.OpenOutput();
        QFAIL("a second OpenOutput must fail");
    } catch (const EQRError& E) {
        QCOMPARE(E.Message(), QStringLiteral("QRPrinter not ready"));
    }
    QCOMPARE(P.OutputState(), TQROutputState::osRunning);
    P.AdvancePage();
    P.CloseOutput();
    QCOMPARE(P.OutputState(), TQROutputState::osComplete);
    QVERIFY_THROWS_EXCEPTION(EQRError, P.AdvancePage());
    QVERIFY_THROWS_EXCEPTION(EQRError, P.OpenOutput());
    // DiscardPages also drops the store stream, as the next checks show.
    P.DiscardPages();
    QCOMPARE(P.OutputState(), TQROutputState::osReady);
    QVERIFY(!P.StoreStream());
    P.OpenOutput(); // ready again
}

void TestPrinter::PageStoreRunAnnouncesEveryPage()
{
    TRecorder Status;
    TQRPrinter P;
    P.SetStatusWindow(&Status);
    P.OpenOutput();
    for (int I = 1; I <= 3; ++I) {
        P.AdvancePage();
        P.PageCanvas()->TextOut(10, 10, QStringLiteral("Page %1").arg(I));
        // Every record reports; a value already posted to the window is not posted again.
        P.ReportProgress(I * 30);
        P.ReportProgress(I * 30);
    }
    // Page 3 is still open, so only two pages are stored; a page is stored when the next one
    // starts or the run closes.
    QCOMPARE(P.PageStore().StoredPageCount(), 2);
    // The header written with the first page says 1 until the run ends.
    QCOMPARE(P.PageStore().Header().PageCount, 1);
    P.CloseOutput(); // processes the posted messages
    QCOMPARE(Status.Params(QRMessagePageAvailable), (QList<qintptr>{1, 2, 3}));
    QCOMPARE(Status.Params(QRMessageProgress), (QList<qintptr>{30, 60, 90}));
    QCOMPARE(P.ProgressPercent(), 90);
    // A new status window hears the current value even when it did not change.
    TRecorder Other;
    P.SetStatusWindow(&Other);
    // The value is 90 again, but it is posted because the status window changed.
    P.ReportProgress(90);
    // With no receiver given, every posted event is delivered, including those for Other.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Other.Params(QRMessageProgress), (QList<qintptr>{90}));
    QCOMPARE(P.PageStore().Header().PageCount, 3);
    QCOMPARE(P.PageStore().StoredPageCount(), 3);
    QCOMPARE(P.PagesProduced(), 3);
    for (int I = 1; I <= 3; ++I) {
        const auto Page = P.StoredPage(I);
        QVERIFY(Page);
        QVERIFY(PictureHasText(*Page, QStringLiteral("Page %1").arg(I)));
        // A4 at the 96 dpi screen.
        QCOMPARE(Page->Width(), 794);
        QCOMPARE(Page->Height(), 1123);
    }
}

void TestPrinter::StoredPageOnlyForFinishedPages()
{
    TQRPrinter P;
    // Before any run there is nothing to return.
    QVERIFY(!P.StoredPage(1));
    P.OpenOutput();
    P.AdvancePage();
    P.AdvancePage();
    QVERIFY(P.StoredPage(1));
    // After two AdvancePage calls, PagesProduced is 2 and page 2 is still open.
    QVERIFY(!P.StoredPage(P.PagesProduced())); // still open
    P.CloseOutput();
    // Page numbers start at 1, so 0 is out of range, as is one past the last page.
    QVERIFY(!P.StoredPage(0));
    QVERIFY(!P.StoredPage(P.PagesProduced() + 1));
    QVERIFY(P.StoredPage(2));
}

void TestPrinter::PrinterRunPrintsOnlyTheRange()
{
    TRecorder Status;
    int AfterPrint = 0;
    TQRPrinter P;
    P.SetStatusWindow(&Status);
    P.SetAfterPrintHandler([&](TQRPrinter*) { ++AfterPrint; });
    P.SetOutputTarget(TQROutputTarget::otPrinter);
    P.SetRangeFirst(2);
    P.SetRangeLast(3);
    P.SetJobTitle(QStringLiteral("Listing"));
    P.OpenOutput();
    P.AdvancePage();
    // The device job is not begun until the first page of the range starts.
    QVERIFY(FState->Log.isEmpty()); // page 1 is drawn on a picture that is thrown away
    // A page outside the range still gets a picture to draw on, so report code can draw without
    // checking the range.
    QVERIFY(P.OpenPagePicture());
    P.PageCanvas()->TextOut(10, 10, QStringLiteral("Page 1"));
    for (int I = 2; I <= 5; ++I) {
        P.AdvancePage();
        if (I == 2)
            QCOMPARE(FState->Log, QStringList{QStringLiteral("begin")});
        P.PageCanvas()->TextOut(10, 10, QStringLiteral("Page %1").arg(I));
    }
    P.CloseOutput();
    // "page" marks the break between device pages, so two printed pages log one. Pages 4 and 5 are
    // drawn but never sent.
    QCOMPARE(FState->Log, (QStringList{"begin", "page", "end"}));
    QCOMPARE(FState->JobTitle, QStringLiteral("Listing"));
    QCOMPARE(FState->Pages.size(), 2);
    QVERIFY(PictureHasText(FState->Pages[0], QStringLiteral("Page 2")));
    QVERIFY(PictureHasText(FState->Pages[1], QStringLiteral("Page 3")));
    QVERIFY(!PictureHasText(FState->Pages[1], QStringLiteral("Page 4")));
    // Page announcements cover every page produced, including those outside the range.
    QCOMPARE(Status.Params(QRMessagePageAvailable), (QList<qintptr>{1, 2, 3, 4, 5}));
    QCOMPARE(AfterPrint, 1);
    // A printer run stores nothing in the page store.
    QCOMPARE(P.PageStore().StoredPageCount(), 0);
}

void TestPrinter::AbandonBeforeTheRangeLeavesTheDevice()
{
    TQRPrinter P;
    P.SetOutputTarget(TQROutputTarget::otPrinter);
    P.SetRangeFirst(3);
    P.OpenOutput();
    P.AdvancePage();
    P.AdvancePage();
    P.AbandonOutput();
    // Nothing was begun, so there is nothing to abort; the run still ends osComplete.
    QVERIFY(FState->Log.isEmpty());
    QCOMPARE(P.OutputState(), TQROutputState::osComplete);

    // Within the range the spooled job is thrown away.
    TQRPrinter Q;
    Q.SetOutputTarget(TQROutputTarget::otPrinter);
    Q.OpenOutput();
    Q.AdvancePage();
    Q.AbandonOutput();
    // With no range, the job begins at the first page, so abandoning it logs an abort.
    QCOMPARE(FState->Log, (QStringList{"begin", "abort"}));
}

void TestPrinter::AbandonToThePageStoreKeepsTheOpenPage()
{
    TQRPrinter P;
    P.OpenOutput();
    P.AdvancePage();
    P.AdvancePage();
    P.AbandonOutput();
    // Both pages are kept, including the one still open when the run was abandoned.
    QCOMPARE(P.PageStore().StoredPageCount(), 2);
    // The header is not rewritten: it still says what the first page wrote.
    QCOMPARE(P.PageStore().Header().PageCount, 1);
}

void TestPrinter::PrintStoredPages_data()
{
    // A bound of 0 means unbounded. First greater than Last is an empty range, and pages past the
    // stored count still produce empty device pages.
    QTest::addColumn<int>("First");
    QTest::addColumn<int>("Last");
    QTest::addColumn<QList<int>>("Printed"); // stored page on each device page; 0 = empty device page
    QTest::newRow("no bounds: every page") << 0 << 0 << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("pages 2 to 3") << 2 << 3 << QList<int>{2, 3};
    QTest::newRow("from 5 to the end") << 5 << 0 << QList<int>{5, 6};
    QTest::newRow("beyond the stored pages: empty device pages") << 6 << 8 << QList<int>{6, 0, 0};
    QTest::newRow("an empty range prints nothing") << 7 << 3 << QList<int>{};
}

void TestPrinter::PrintStoredPages()
{
    QFETCH(int, First);
    QFETCH(int, Last);
    QFETCH(QList<int>, Printed);
    TQRPrinter P;
    // The run goes to the page store, the default target, and the stored pages are then sent to
    // the device.
    Run(P, 6);
    // TrySetCopies returns whether the device settings accepted the count.
    QVERIFY(P.DeviceSettings().TrySetCopies(2));
    P.SetRangeFirst(First);
    P.SetRangeLast(Last);
    P.PrintStoredPages();
    QCOMPARE(FState->Pages.size(), Printed.size());
    if (Printed.isEmpty()) {
        QVERIFY(FState->Log.isEmpty());
        return;
    }
    QCOMPARE(FState->Log.first(), QStringLiteral("begin"));
    QCOMPARE(FState->Log.last(), QStringLiteral("end"));
    // "page" logs breaks between device pages, so N device pages log N - 1 of them after "begin".
    QCOMPARE(FState->Log.count(QStringLiteral("page")), Printed.size() - 1);
    // Copies go to the driver through the device mode, not by printing pages twice.
    QCOMPARE(int(FState->JobMode.Copies), 2);
    for (int I = 0; I < Printed.size(); ++I) {
        for (int Page = 1; Page <= 6; ++Page)
            QCOMPARE(DevicePageHasText(*FState, I, QStringLiteral("Page %1").arg(Page)), Page == Printed[I]);
    }
    // The page is stretched over the sheet at 600 dpi, moved by the device's margins of 100 pixels (42 tenths
    // of a millimetre gives 99 pixels back).
    if (Printed.first() != 0) {
        const QRect Target = FState->Stretched.first().first().first;
        QCOMPARE(Target.topLeft(), QPoint(-99, -99));
        // 2100 × 600 / 254 = 4960.6, and the tolerance of 2 absorbs rounding of the stretched
        // rectangle.
        QVERIFY2(qAbs(Target.width() - 4962) <= 2, qPrintable(QString::number(Target.width())));
    }
}

void TestPrinter::PrintStoredPagesShowsProgress()
{
    TRecorder Progress;
    TFakeProgress::Window = &Progress;
    TFakeProgress::Closed = 0;
    // The printer builds its progress interface through this factory, so TFakeProgress hands it
    // the recorder.
    SetProgressInterfaceClass([] { return std::make_unique<TFakeProgress>(); });
    TFakeReport Report;
    Report.ShowProgress = true;
    TQRPrinter P(&Report);
    Run(P, 6);
    P.SetRangeFirst(5);
    P.SetRangeLast(6);
    P.PrintStoredPages();
    QCoreApplication::sendPostedEvents(&Progress);
    // Printing two of six pages posts 50 after the first page and 100 after the second, so the
    // percent is taken over the range, not the whole report.
    QCOMPARE(Progress.Params(QRMessageProgress), (QList<qintptr>{50, 100}));
    QCOMPARE(TFakeProgress::Closed, 1);
    QCOMPARE(Report.AfterPrintCalls, 1);
    // The status window is cleared once printing ends.
    QVERIFY(!P.StatusWindow());

    // Without ShowProgress there is no progress window and no progress message.
    Report.ShowProgress = false;
    Progress.Messages.clear();
    P.PrintStoredPages();
    QCoreApplication::sendPostedEvents(&Progress);
    QVERIFY(Progress.Messages.isEmpty());
    // Closed stays at 1, so no progress interface was opened the second time.
    QCOMPARE(TFakeProgress::Closed, 1);
}

void TestPrinter::PrintStoredPagesAsksTheReportToRunAgain()
{
    TRecorder ReportWindow;
    TQRPrinter P;
    Run(P, 2);
    P.SetReportWindow(&ReportWindow);
    // The pages are not final, so the printer posts QRMessagePrintAgain to the report window and
    // prints nothing itself.
    P.PrintStoredPages();
    QVERIFY(FState->Log.isEmpty());
    QCoreApplication::sendPostedEvents(&ReportWindow);
    QCOMPARE(ReportWindow.Params(QRMessagePrintAgain), QList<qintptr>{0});

    // Final pages (or PrintMetaFile) print as they are.
    P.SetPagesFinal(true);
    P.PrintStoredPages();
    QCOMPARE(FState->Pages.size(), 2);
}

void TestPrinter::PrintStoredPagesCancelAbortsTheJob()
{
    TRecorder Progress;
    TFakeProgress::Window = &Progress;
    SetProgressInterfaceClass([] { return std::make_unique<TFakeProgress>(); });
    TFakeReport Report;
    Report.ShowProgress = true;
    TQRPrinter P(&Report);
    Run(P, 4);
    // The cancel button is pressed while page 2 is being printed.
    Progress.OnMessage = [&](int M) {
        if (M == QRMessageProgress && Progress.Messages.last().second == 50)
            P.CancelOutput();
    };
    P.PrintStoredPages();
    // The click waits in the queue until the pump before page 3; the job is aborted after that page.
    QCOMPARE(FState->Log, (QStringList{"begin", "page", "page", "page", "abort"}));
    QCOMPARE(FState->Pages.size(), 3);
}

void TestPrinter::WithoutPrintersNothingPrints()
{
    FState->Printers.clear();
    FState->Default.clear();
    TQRPrinter P;
    // With no printers the check reports false, and neither printing nor selecting index 0 reaches
    // the device.
    QVERIFY(!P.PrintersAvailable());
    Run(P, 2);
    P.PrintStoredPages();
    P.SelectPrinter(0);
    QVERIFY(FState->Log.isEmpty());
}

void TestPrinter::PreviewShowingAndClosing()
{
    int AfterPreview = 0;
    TRecorder ReportWindow;
    TQRPrinter P;
    P.SetAfterPreviewHandler([&](TQRPrinter*) { ++AfterPreview; });
    P.SetReportWindow(&ReportWindow);
    P.SetPreviewShowing(false);
    // Clearing a flag that was never set calls no handler.
    QCOMPARE(AfterPreview, 0);
    P.SetPreviewShowing(true);
    P.OpenOutput();
    P.SetPreviewShowing(false);
    // Clearing the flag after a run has opened calls the after-preview handler once and marks the
    // output cancelled.
    QCOMPARE(AfterPreview, 1);
    QVERIFY(P.OutputCancelled());
    QVERIFY(!P.PreviewShowing());

    P.SetPreviewShowing(true);
    P.NotifyPreviewClosed(); // sent: handled before it returns, no handler called
    QCOMPARE(ReportWindow.Params(QRMessagePreviewClosed), QList<qintptr>{0});
    // LParam carries the printer's address, so the report window can tell which printer's preview
    // closed.
    QCOMPARE(ReportWindow.LastLParam, reinterpret_cast<qintptr>(&P));
    QVERIFY(!P.PreviewShowing());
    QCOMPARE(AfterPreview, 1);

    // The handler raising still leaves the flag set as asked.
    P.SetPreviewShowing(true);
    P.SetAfterPreviewHandler([](TQRPrinter*) { throw EQRError(QStringLiteral("boom")); });
    QVERIFY_THROWS_EXCEPTION(EQRError, P.SetPreviewShowing(false));
    // The flag is already cleared when the handler runs, so it stays cleared after the handler
    // throws.
    QVERIFY(!P.PreviewShowing());
}

void TestPrinter::ShowPreviewUsesTheRegisteredInterface()
{
    QObject Window;
    TInterface::Window = &Window;
    SetPreviewInterfaceClass([] { return std::make_unique<TInterface>(); });
    TQRPrinter P;
    // ShowPreview asks the registered factory for an interface, and PreviewWindow is whatever
    // OpenPreview returned.
    P.ShowPreview();
    QCOMPARE(TInterface::Opened, &P);
    QCOMPARE(P.PreviewWindow(), &Window);

    // A preview handler replaces the window.
    TQRPrinter* Handled = nullptr;
    TInterface::Opened = nullptr;
    P.SetPreviewHandler([&](TQRPrinter* Sender) { Handled = Sender; });
    P.ShowPreview();
    QCOMPARE(Handled, &P);
    // With a preview handler set, the interface is not used at all.
    QVERIFY(!TInterface::Opened);
}

void TestPrinter::FollowLink_data()
{
    QTest::addColumn<QString>("Link");
    QTest::addColumn<QString>("Opened");
    QTest::addColumn<QString>("Handled");
    // Each cell is the calls joined with '|', and an empty cell means no call. Example:
    // "ext:c:\x.txt" opens "c:\x.txt".
    QTest::newRow("ext: is opened without its prefix, any case") << "ext:c:\\x.txt"
                                                                 << "c:\\x.txt"
                                                                 << "";
    QTest::newRow("INT: goes to the handlers only") << "INT:5"
                                                    << ""
                                                    << "";
    QTest::newRow("a plain link no handler takes is opened as it is") << "report.pdf"
                                                                      << "report.pdf"
                                                                      << "";
    QTest::newRow("a handler's prefix takes the link") << "app:7"
                                                       << ""
                                                       << "7";
    // "INT:app:9" is never opened: its rest, "app:9", is offered to the handlers, and "app:"
    // passes "9".
    QTest::newRow("INT: offers the rest to the handlers") << "INT:app:9"
                                                          << ""
                                                          << "9";
}

void TestPrinter::FollowLink()
{
    QFETCH(QString, Link);
    QStringList Opened;
    QStringList Handled;
    // The opener and the handler are process-wide.
    SetLinkOpener([&](const QString& Target) { Opened.append(Target); });
    RegisterLinkHandler(QStringLiteral("app:"),
                        [&](TQRPrinter*, const QString& Rest) { Handled.append(Rest); });
    TQRPrinter P;
    P.FollowLink(Link);
    // Both are removed before the checks, because QTEST returns on failure and would otherwise
    // leave lambdas pointing at dead locals.
    UnregisterLinkHandler(QStringLiteral("app:"));
    SetLinkOpener(nullptr);
    QTEST(Opened.join(QLatin1Char('|')), "Opened");
    QTEST(Handled.join(QLatin1Char('|')), "Handled");
}

void TestPrinter::SaveAndLoadThroughThePrinter_data()
{
    QTest::addColumn<QList<int>>("Papers");
    QTest::addColumn<int>("Expected");
    QTest::newRow("A4 and A4Small listed: the later, A4Small, wins")
        << QList<int>{1, 9, 10} << int(TQRPaperSize::A4Small);
    QTest::newRow("only A4 listed") << QList<int>{1, 9} << int(TQRPaperSize::A4);
    QTest::newRow("neither listed: the paper stays") << QList<int>{1} << int(TQRPaperSize::Letter);
}

void TestPrinter::SaveAndLoadThroughThePrinter()
{
    QFETCH(QList<int>, Papers);
    FState->Papers = Papers;
    const QString Path = FTmp.filePath(QStringLiteral("three.QRP"));
    {
        // P is destroyed at the end of this scope, before the file is loaded.
        TQRPrinter P; // A4 pages
        Run(P, 3);
        P.SaveReportFile(Path);
    }
    // The defaults change to paper size 1, so the loading printer starts on Letter, as the next
    // check shows.
    FState->Defaults.PaperSize = 1;
    TQRPrinter L;
    QCOMPARE(L.CurrentPaperSize(), TQRPaperSize::Letter);
    L.LoadSavedReport(Path);
    QCOMPARE(L.PagesProduced(), 3);
    QCOMPARE(L.OutputState(), TQROutputState::osComplete);
    QVERIFY(L.PagesFinal());
    // Loading sets the process-wide PagesFromFile flag, which init clears for the next test.
    QVERIFY(PagesFromFile());
    QTEST(int(L.CurrentPaperSize()), "Expected");
    QCOMPARE(L.CurrentOrientation(), TPrinterOrientation::poPortrait);
    // Pages are read out of order to check that any stored page can be reached directly.
    for (int I : {3, 1, 2})
        QVERIFY(PictureHasText(*L.StoredPage(I), QStringLiteral("Page %1").arg(I)));

    // Loading again replaces the pages; saving over the file that is loaded keeps it whole.
    L.LoadSavedReport(Path);
    // The file being saved over is the one just loaded, and a fresh printer must still read all
    // three pages from it.
    L.SaveReportFile(Path);
    TQRPrinter Again;
    Again.LoadSavedReport(Path);
    QCOMPARE(Again.PagesProduced(), 3);
    QVERIFY(PictureHasText(*Again.StoredPage(3), QStringLiteral("Page 3")));
}

void TestPrinter::SaveRefusedUnlessComplete()
{
    const QString Path = FTmp.filePath(QStringLiteral("never.QRP"));
    TQRPrinter P;
    // Saving is a silent no-op unless the run is osComplete: here the printer is osReady, and
    // after AdvancePage it is osRunning.
    P.SaveReportFile(Path);
    P.OpenOutput();
    P.AdvancePage();
    P.SaveReportFile(Path);
    QVERIFY(!QFile::exists(Path));
}

// A preview may save the pages from the messages the run's end processes: the file must count them all.
void TestPrinter::SaveAsSoonAsCompleteHoldsEveryPage()
{
    const QString Path = FTmp.filePath(QStringLiteral("at-once.QRP"));
    TRecorder Status;
    TQRPrinter P;
    // The page announcements are delivered while CloseOutput processes its posted messages, once
    // the state is already osComplete. The handler may save more than once, and each save rewrites
    // the file.
    Status.OnMessage = [&](int M) {
        if (M == QRMessagePageAvailable && P.OutputState() == TQROutputState::osComplete)
            P.SaveReportFile(Path);
    };
    P.SetStatusWindow(&Status);
    Run(P, 3);
    TQRPrinter Loaded;
    Loaded.LoadSavedReport(Path);
    QCOMPARE(Loaded.PagesProduced(), 3);
    // Loading set the process-wide flag, so it is cleared here.
    SetPagesFromFile(false);
}

void TestPrinter::MemoryLimitComesFromTheReport()
{
    TFakeReport Report;
    // The printer reads its memory limit from the report's settings.
    Report.Settings.SetMemoryLimit(0);
    TQRPrinter P(&Report);
    QCOMPARE(P.CreatorReport(), &Report);
    QCOMPARE(P.DeviceSettings().MemoryLimit(), 0);
    Run(P, 1);
    // With a limit of 0 the first write moved the stream to a temporary file.
    QVERIFY(!P.StoreStream()->HeldInMemory());
}

QTEST_MAIN(TestPrinter)
#include "test_printer.moc"
