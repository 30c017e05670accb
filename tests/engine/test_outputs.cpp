// The report's outputs as callers meet them: which window hears of a print run, and what a preview
// handler, a skipped build and a cancelled build leave behind.
#include "printer/messages.h"
#include "printer/previewinterface.h"
#include "support_device.h"
#include "support_report.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// A window that counts the run messages it receives.
class TListener : public QObject
{
public:
    int Progress = 0;
    int Pages = 0;

protected:
    bool event(QEvent* E) override
    {
        switch (TQRMessage::MessageOf(E)) {
        case QRMessageProgress:
            ++Progress;
            return true;
        case QRMessagePageAvailable:
            ++Pages;
            return true;
        default:
            return QObject::event(E);
        }
    }
};

// A progress library whose window is a listener; it remembers whether it was asked to show it.
struct TProgressLog
{
    TListener Window;
    int Opened = 0;
    bool Visible = false;
    int Closed = 0;
};

class TLoggingProgress : public TQRProgressInterface
{
public:
    explicit TLoggingProgress(TProgressLog* Log) : FLog(Log) {}
    QObject* OpenProgress(TQRPrinter*, bool Visible) override
    {
        ++FLog->Opened;
        FLog->Visible = Visible;
        return &FLog->Window;
    }
    void CloseProgress(QObject*) override { ++FLog->Closed; }

private:
    TProgressLog* FLog;
};

struct TOneBandReport
{
    std::unique_ptr<TQRReport> R = MakeReport();
    TCountDataSet Data{3};
    TOneBandReport()
    {
        Data.Open();
        R->SetDataSet(&Data);
        Mark(*AddBand(*R, rbDetail, 100), QStringLiteral("D"), QStringLiteral("N"));
    }
};

} // namespace

class TestOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitializeEvaluator(); }
    void cleanup() { SetProgressInterfaceClass(nullptr); }

    // A print run reports to its own progress window, shown or not: a preview still open on the report's
    // earlier printer hears nothing of it.
    void printRunReportsToItsOwnWindow_data()
    {
        QTest::addColumn<bool>("ShowProgress");
        QTest::newRow("progress shown") << true;
        QTest::newRow("progress hidden") << false;
    }
    void printRunReportsToItsOwnWindow()
    {
        QFETCH(bool, ShowProgress);
        auto State = std::make_shared<TStandInState>();
        State->Defaults = FullDeviceMode();
        TStandInDevices Devices(State);
        TOneBandReport F;
        // A preview handler that opens no window: the report keeps the printer of that preview. (The wait
        // after the build handles one message before it looks: a timer supplies them.)
        QTimer Ticks;
        Ticks.start(10);
        int Previews = 0;
        F.R->SetOnPreview([&](QObject*) { ++Previews; });
        F.R->RunPreview();
        QCOMPARE(Previews, 1);
        QVERIFY(F.R->ReportPrinter());
        TListener Preview;
        F.R->ReportPrinter()->SetStatusWindow(&Preview);

        TProgressLog Log;
        SetProgressInterfaceClass([&Log] { return std::make_unique<TLoggingProgress>(&Log); });
        F.R->SetShowProgress(ShowProgress);
        F.R->RunPrint();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(State->Log.value(0), QStringLiteral("begin"));
        QCOMPARE(State->Log.value(State->Log.size() - 1), QStringLiteral("end"));
        QCOMPARE(Log.Opened, 1);
        QCOMPARE(Log.Visible, ShowProgress);
        QCOMPARE(Log.Closed, 1);
        QCOMPARE(Preview.Progress + Preview.Pages, 0);
        QVERIFY(Log.Window.Pages + Log.Window.Progress > 0);
        // The preview's printer is the report's again.
        QCOMPARE(F.R->ReportPrinter()->StatusWindow(), &Preview);
    }

    // A build that BeforePrint skips still ends the preview call: AfterPreview fires and the printer
    // holds no pages; a cancelled build frees its printer.
    void previewOfSkippedAndCancelledBuilds_data()
    {
        QTest::addColumn<bool>("Cancel");
        QTest::newRow("skipped by BeforePrint") << false;
        QTest::newRow("cancelled on the first page") << true;
    }
    void previewOfSkippedAndCancelledBuilds()
    {
        QFETCH(bool, Cancel);
        TOneBandReport F;
        int After = 0;
        QTimer Ticks;
        Ticks.start(10);
        F.R->SetOnPreview([](QObject*) {});
        F.R->SetOnAfterPreview([&](QObject*) { ++After; });
        if (Cancel)
            F.R->SetOnEndPage([](TQRCustomReport* R) { R->RequestCancel(); });
        else
            F.R->SetOnBeforePrint([](TQRCustomReport*, bool& Print) { Print = false; });
        F.R->RunPreview();
        QCOMPARE(After, 1);
        QVERIFY(F.R->Idle());
        if (Cancel) {
            QCOMPARE(F.R->ReportPrinter(), nullptr);
        } else {
            QVERIFY(F.R->ReportPrinter());
            QCOMPARE(F.R->ReportPrinter()->PagesProduced(), 0);
        }
    }
};

QTEST_MAIN(TestOutputs)
#include "test_outputs.moc"
