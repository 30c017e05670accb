// Report runs straight to a real printer of the test print server (scripts/cups-start.sh): a run that is
// cancelled or fails half-way leaves nothing at the printer, and the report's printer settings reach the job
// as the options the printer reads. The capture queue keeps each job's document and options; the cases are
// skipped when the server is not running (FOLIO_CUPS_CAPTURE unset).
#include "../support/capturequeue.h"
#include "printer/progressform.h"
#include "printer/reportprintersettings.h"
#include "support_report.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace folio;
using namespace folio::test;

namespace {

constexpr int ManyPages = 3000;

// A report over Records records, one page each, that prints "Record n" on its page, to the queue Printer.
struct TPageReport
{
    TCountDataSet Data;
    std::unique_ptr<TQRReport> R = MakeReport();

    TPageReport(int Records, const QString& Printer) : Data(Records)
    {
        Data.Open();
        R->SetDataSet(&Data);
        // One record a page on A4 and on A5 either way round.
        TQRBand* Detail = AddBand(*R, rbDetail, 1500);
        Mark(*Detail, QStringLiteral("Record "), QStringLiteral("N"));
        R->SetReportTitle(QStringLiteral("Server run"));
        R->PrinterSettings()->SetChosenPrinterIndex(int(SharedPrinter().Printers().indexOf(Printer)));
    }
};

// The records printed on each page of a captured document, as "Record n" texts say.
QList<int> RecordsOnPages(const QString& Pdf)
{
    QList<int> Records;
    static const QRegularExpression Re(QStringLiteral("Record (\\d+)"));
    for (const QString& Page : PdfPageTexts(Pdf)) {
        const QRegularExpressionMatch M = Re.match(Page);
        Records << (M.hasMatch() ? M.captured(1).toInt() : 0);
    }
    return Records;
}

} // namespace

class TestPrintServer : public QObject
{
    Q_OBJECT
    QString FCapture = qEnvironmentVariable("FOLIO_CUPS_CAPTURE");

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        RegisterProgressForm();
        if (!FCapture.isEmpty())
            QVERIFY2(SharedPrinter().Printers().contains(QStringLiteral("Capture")),
                     qPrintable(SharedPrinter().Printers().join(QLatin1Char(' '))));
    }

    void cancelledRunsNeverReachThePrinter_data();
    void cancelledRunsNeverReachThePrinter();
    void reportSettingsReachTheJob_data();
    void reportSettingsReachTheJob();
};

void TestPrintServer::cancelledRunsNeverReachThePrinter_data()
{
    QTest::addColumn<QString>("How");
    QTest::newRow("Cancel in the progress window at 20 %") << "progress";
    QTest::newRow("the report cancelled half-way") << "report";
    QTest::newRow("a handler raising half-way") << "raise";
    QTest::newRow("the report printer abandoned half-way") << "abandon";
}

void TestPrintServer::cancelledRunsNeverReachThePrinter()
{
    if (FCapture.isEmpty())
        QSKIP("no test print server (scripts/cups-start.sh)");
    QFETCH(QString, How);
    QVERIFY(WaitForIdleServer());
    const QStringList Before = CapturedDocuments(FCapture);
    const QStringList CompletedBefore = CompletedJobs(QStringLiteral("Capture"));
    const int Half = ManyPages / 5;

    if (How == QLatin1String("abandon")) {
        // The printer driven as a report drives it, abandoned with a fifth of the pages printed.
        TQRPrinter P;
        P.SelectPrinter(int(P.PrintDevice()->Printers().indexOf(QStringLiteral("Capture"))));
        P.SetOutputTarget(TQROutputTarget::otPrinter);
        P.OpenOutput();
        for (int I = 1; I <= Half; ++I) {
            P.AdvancePage();
            P.PageCanvas()->TextOut(P.ToDeviceX(200), P.ToDeviceY(300), QStringLiteral("Record %1").arg(I));
        }
        P.AbandonOutput();
        QCOMPARE(P.OutputState(), TQROutputState::osComplete);
    } else {
        TPageReport Run(ManyPages, QStringLiteral("Capture"));
        Run.R->SetShowProgress(How == QLatin1String("progress"));
        int ClickedAt = -1;
        QTimer Clicker;
        if (How == QLatin1String("progress")) {
            // The user presses Cancel once the window shows a fifth done.
            Clicker.setInterval(5);
            connect(&Clicker, &QTimer::timeout, [&] {
                for (QWidget* W : QApplication::topLevelWidgets()) {
                    auto* Form = qobject_cast<TQRProgressForm*>(W);
                    if (Form && Form->isVisible() && Form->Gauge->value() >= 20 && ClickedAt < 0) {
                        ClickedAt = Form->Gauge->value();
                        QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
                    }
                }
            });
            Clicker.start();
        } else {
            Run.R->SetOnEndPage([&](TQRCustomReport* R) {
                if (R->CurrentPage() != Half)
                    return;
                if (How == QLatin1String("raise"))
                    throw std::runtime_error("the handler failed");
                R->RequestCancel();
            });
        }
        if (How == QLatin1String("raise"))
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Run.R->RunPrint());
        else
            Run.R->RunPrint();
        QVERIFY(Run.R->Idle());
        if (How == QLatin1String("progress")) {
            QVERIFY2(ClickedAt >= 20 && ClickedAt < 100, qPrintable(QString::number(ClickedAt)));
            // The run stopped soon after the click instead of printing to the end.
            QVERIFY2(Run.Data.Current() > 0, "the run went through every record");
        }
    }

    // Nothing reached the printer: no job was completed and the capture queue kept nothing.
    QVERIFY(WaitForIdleServer());
    QCOMPARE(CompletedJobs(QStringLiteral("Capture")), CompletedBefore);
    QCOMPARE(CapturedDocuments(FCapture), Before);
}

void TestPrintServer::reportSettingsReachTheJob_data()
{
    // The report's settings, applied one after the other to a three-record report, and what the captured job
    // must carry: options as "Name=Value" and the records on its pages in order.
    using TSettings = std::function<void(TQRReport&)>;
    QTest::addColumn<TSettings>("Settings");
    QTest::addColumn<QStringList>("Options");
    QTest::addColumn<QList<int>>("Pages");
    QTest::addColumn<QString>("PaperSize");
    const QList<int> All{1, 2, 3};
    QTest::newRow("stored bin Manual is the printer's manual feed")
        << TSettings([](TQRReport& R) { R.PrinterSettings()->SetOutputBin(TQRBin::Manual); })
        << QStringList{"InputSlot=Manual"} << All << "A4";
    QTest::newRow("a custom bin code is the printer's source of that code") << TSettings([](TQRReport& R) {
        R.PrinterSettings()->SetUseCustomBinCode(true);
        R.PrinterSettings()->SetCustomBinCode(DMBIN_LOWER);
    }) << QStringList{"InputSlot=Lower"} << All << "A4";
    QTest::newRow("duplex on its own prints along the short edge")
        << TSettings([](TQRReport& R) { R.PrinterSettings()->SetDuplex(true); })
        << QStringList{"sides=two-sided-short-edge", "Duplex=DuplexTumble"} << All << "A4";
    QTest::newRow("extended duplex 2 prints along the long edge") << TSettings([](TQRReport& R) {
        R.PrinterSettings()->SetDuplex(true);
        R.PrinterSettings()->SetExtendedDuplex(DMDUP_VERTICAL);
    }) << QStringList{"sides=two-sided-long-edge", "Duplex=DuplexNoTumble"}
                                                                  << All << "A4";
    QTest::newRow("one-sided") << TSettings([](TQRReport& R) { R.PrinterSettings()->SetDuplex(false); })
                               << QStringList{"sides=one-sided"} << All << "A4";
    QTest::newRow("two copies collated") << TSettings([](TQRReport& R) {
        R.PrinterSettings()->SetCopies(2);
        R.PrinterSettings()->SetCollate(DMCOLLATE_TRUE);
    }) << QStringList{"copies=2", "multiple-document-handling=separate-documents-collated-copies"}
                                         << QList<int>{1, 2, 3, 1, 2, 3} << "A4";
    QTest::newRow("two copies uncollated") << TSettings([](TQRReport& R) {
        R.PrinterSettings()->SetCopies(2);
        R.PrinterSettings()->SetCollate(DMCOLLATE_FALSE);
    }) << QStringList{"copies=2", "multiple-document-handling=separate-documents-uncollated-copies"}
                                           << QList<int>{1, 1, 2, 2, 3, 3} << "A4";
    QTest::newRow("paper A5") << TSettings([](TQRReport& R) { R.Page()->SetPaperSize(TQRPaperSize::A5); })
                              << QStringList{"media=A5", "PageSize=A5"} << All << "A5";
    QTest::newRow("landscape") << TSettings([](TQRReport& R) {
        R.Page()->SetOrientation(TPrinterOrientation::poLandscape);
    }) << QStringList{"orientation-requested=4"}
                               << All << "A4";
    QTest::newRow("pages 2 to 3") << TSettings([](TQRReport& R) {
        R.PrinterSettings()->SetFirstPage(2);
        R.PrinterSettings()->SetLastPage(3);
    }) << QStringList{} << QList<int>{2, 3}
                                  << "A4";
}

void TestPrintServer::reportSettingsReachTheJob()
{
    if (FCapture.isEmpty())
        QSKIP("no test print server (scripts/cups-start.sh)");
    QFETCH(std::function<void(TQRReport&)>, Settings);
    QFETCH(QStringList, Options);
    QFETCH(QList<int>, Pages);
    QFETCH(QString, PaperSize);
    QVERIFY(WaitForIdleServer());
    const QStringList Before = CapturedDocuments(FCapture);
    TPageReport Run(3, QStringLiteral("Capture"));
    Settings(*Run.R);
    Run.R->RunPrint();
    const TCapturedJob Job = WaitForCapturedJob(FCapture, Before);
    QVERIFY2(!Job.Document.isEmpty(), "the capture queue kept no job");
    for (const QString& O : Options) {
        const QString Name = O.section(QLatin1Char('='), 0, 0);
        if (Name == QLatin1String("copies")) {
            // The copies are what the printer is told to make, besides the options.
            QCOMPARE(QString::number(Job.Copies), O.section(QLatin1Char('='), 1));
            continue;
        }
        QVERIFY2(
            Job.Options.value(Name) == O.section(QLatin1Char('='), 1),
            qPrintable(
                QStringLiteral("%1 is %2").arg(Name, Job.Options.value(Name, QStringLiteral("missing")))));
    }
    QCOMPARE(RecordsOnPages(Job.Document), Pages);
    const QString Info = Tool(QStringLiteral("pdfinfo"), {Job.Document});
    QVERIFY2(Info.contains(QStringLiteral("(%1)").arg(PaperSize)), qPrintable(Info));
}

QTEST_MAIN(TestPrintServer)
#include "test_printserver.moc"
