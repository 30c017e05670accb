// folio printers and folio print, and a run straight to the printer, through the test print server that
// scripts/cups-start.sh starts: its PDF queue writes each job's PDF (FOLIO_CUPS_OUT) and its capture queue
// keeps each job's document and options (FOLIO_CUPS_CAPTURE). The printing cases are skipped without it; they
// read the documents back with pdftotext and pdfinfo.
#include "../support/capturequeue.h"
#include "printer/printer.h"
#include "support_cli.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

using namespace folio;
using folio::test::CapturedDocuments;
using folio::test::CompletedJobs;
using folio::test::PdfFiles;
using folio::test::Tool;
using folio::test::WaitForCapturedJob;
using folio::test::WaitForIdleServer;
using folio::test::WaitForNewPdf;

namespace {

QStringList PdfPages(const QString& Path)
{
    // One text per page, in page order; the callers index it by page.
    return folio::test::PdfPageTexts(Path);
}

// The page numbers "Page n of the listing" says on each page of a PDF (0 for a page without one).
QList<int> ListingPages(const QString& Path)
{
    // Every page adds one entry, 0 when the phrase is missing, so the list is as long as the
    // document.
    QList<int> Pages;
    // Static, so the pattern is built once for all calls.
    static const QRegularExpression Re(QStringLiteral("Page (\\d+) of the listing"));
    for (const QString& Text : PdfPages(Path)) {
        const QRegularExpressionMatch M = Re.match(Text);
        Pages << (M.hasMatch() ? M.captured(1).toInt() : 0);
    }
    return Pages;
}

// A report run of Pages pages with "Page n" on each.
void Run(TQRPrinter& P, int Pages)
{
    // OpenOutput comes before the first AdvancePage and CloseOutput after the last; each page is
    // begun by AdvancePage before anything is drawn on its canvas.
    P.OpenOutput();
    for (int I = 1; I <= Pages; ++I) {
        P.AdvancePage();
        // Set after AdvancePage, on the canvas of the page just begun.
        P.PageCanvas()->Font()->SetSize(14);
        // 200 and 300 go through ToDeviceX and ToDeviceY, so the text sits at the same report
        // position whatever the device.
        P.PageCanvas()->TextOut(P.ToDeviceX(200), P.ToDeviceY(300),
                                QStringLiteral("Page %1 of the listing").arg(I));
    }
    P.CloseOutput();
}

} // namespace

// Cases that need the print server skip when FOut or FCapture is empty, so without it only the
// argument and no-printer cases run.
class TestPrint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir FTmp;
    // Read when the test object is built; empty when the print server's environment is not set.
    QString FOut = qEnvironmentVariable("FOLIO_CUPS_OUT");
    QString FCapture = qEnvironmentVariable("FOLIO_CUPS_CAPTURE");
    // The five-page report that the print cases print.
    QString FFile;
    // Left empty unless FOut is set, since only the signal case uses it and that case skips
    // without FOut.
    QString FBigFile;

private Q_SLOTS:
    void initTestCase();
    void WithoutPrintersNothingPrints();
    void BadArguments_data();
    void BadArguments();
    void ListsThePrinters();
    void PrintsStoredPages_data();
    void PrintsStoredPages();
    void RunStraightToThePrinter();
    void ChoicesReachTheJob_data();
    void ChoicesReachTheJob();
    void UnknownChoicesNameThePrintersOwn_data();
    void UnknownChoicesNameThePrintersOwn();
    void EndedBySignalPrintsNothing_data();
    void EndedBySignalPrintsNothing();
};

void TestPrint::initTestCase()
{
    // Five A4 pages saved from a run to the page store.
    TQRPrinter P;
    P.DeviceSettings().TrySetPaperSize(TQRPaperSize::Default);
    // 2100 by 2970, which the PDF checks read back as A4 (210 x 297 mm).
    P.SetPaperWidth(2100);
    P.SetPaperLength(2970);
    Run(P, 5);
    FFile = FTmp.filePath(QStringLiteral("five.QRP"));
    P.SaveReportFile(FFile);
    // Above 128 bytes, the header length folio info reports for a saved file, so the save wrote
    // pages and not a header alone.
    QVERIFY(QFileInfo(FFile).size() > 128);
    // The 3000-page run is long, so it is made only when there is a server to print it.
    if (FOut.isEmpty())
        return;
    // Three thousand pages, for a print that is stopped on its way.
    TQRPrinter Big;
    Big.DeviceSettings().TrySetPaperSize(TQRPaperSize::Default);
    Big.SetPaperWidth(2100);
    Big.SetPaperLength(2970);
    Run(Big, 3000);
    FBigFile = FTmp.filePath(QStringLiteral("big.QRP"));
    Big.SaveReportFile(FBigFile);
}

void TestPrint::WithoutPrintersNothingPrints()
{
    // A spooler that is not there lists no printer.
    const QByteArray Server = qgetenv("CUPS_SERVER");
    // The socket file named here is never created, so no spooler can be reached.
    qputenv("CUPS_SERVER", QFile::encodeName(FTmp.filePath(QStringLiteral("no-spooler.sock"))));
    // Both runs happen before CUPS_SERVER is put back, and it is put back before any compare,
    // since a failing QCOMPARE returns from the function and would leave later tests pointed at
    // the dead socket.
    FOLIO_RUN(R, {QStringLiteral("print"), FFile});
    FOLIO_RUN(L, {QStringLiteral("printers")});
    // An empty saved value is treated as unset, since qgetenv cannot tell unset from empty.
    if (Server.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", Server);
    QCOMPARE(R.ExitCode, 1);
    QVERIFY2(R.Err.contains(QStringLiteral("no printer is installed")), qPrintable(R.Err));
    // Listing no printers is not an error: exit code 0, with the sentence on standard output.
    QCOMPARE(L.ExitCode, 0);
    QCOMPARE(L.Out, QStringLiteral("No printers are installed\n"));
}

void TestPrint::BadArguments_data()
{
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<QString>("ErrPart");
    // x.QRP does not exist; these rows expect the argument message and exit code 2 all the same.
    QTest::newRow("no file") << QStringList{"print"} << 2 << "usage: folio print FILE.QRP";
    QTest::newRow("reversed range") << QStringList{"print", "x.QRP", "--pages", "3-2"} << 2
                                    << "--pages needs A-B";
    // Page numbers start at 1, so 0-2 is refused like a reversed range.
    QTest::newRow("page 0") << QStringList{"print", "x.QRP", "--pages", "0-2"} << 2 << "--pages needs A-B";
    QTest::newRow("copies not a number")
        << QStringList{"print", "x.QRP", "--copies", "two"} << 2 << "--copies needs a number";
}

void TestPrint::BadArguments()
{
    QFETCH(QStringList, Args);
    FOLIO_RUN(R, Args);
    // QTEST compares against the row's ExitCode column by name, without a QFETCH.
    QTEST(R.ExitCode, "ExitCode");
    QFETCH(QString, ErrPart);
    QVERIFY2(R.Err.contains(ErrPart), qPrintable(R.Err));
}

void TestPrint::ListsThePrinters()
{
    if (FOut.isEmpty())
        QSKIP("no CUPS server with a PDF queue (scripts/cups-start.sh)");
    FOLIO_RUN(R, {QStringLiteral("printers")});
    QCOMPARE(R.ExitCode, 0);
    QVERIFY2(R.Out.contains(QStringLiteral("PDF (default)\n")), qPrintable(R.Out));
    // Papers are listed with a code, a name and the size in millimetres.
    QVERIFY2(R.Out.contains(QStringLiteral("    9 A4 (210 x 297 mm)\n")), qPrintable(R.Out));
    QVERIFY2(R.Out.contains(QStringLiteral("  Unprintable left, top: ")), qPrintable(R.Out));
    // Each printer's bins with their codes and its duplex modes, as the printer offers them.
    QVERIFY2(R.Out.contains(QStringLiteral("Capture\n")), qPrintable(R.Out));
    // Each section runs from its printer's name to the end of the output, so a line of a printer
    // listed after it would also match.
    const QString Capture = R.Out.mid(R.Out.indexOf(QStringLiteral("Capture\n")));
    // Bins appear as code, keyword, and the printer's own name in parentheses.
    QVERIFY2(
        Capture.contains(QStringLiteral("  Bins:\n    7 Auto (Automatic Selection)\n    1 Upper (Tray 1)\n")),
        qPrintable(Capture));
    QVERIFY2(Capture.contains(QStringLiteral("    4 Manual (Manual Feed)\n")), qPrintable(Capture));
    QVERIFY2(Capture.contains(QStringLiteral("    262 PhotoTray (Photo Tray)\n")), qPrintable(Capture));
    QVERIFY2(Capture.contains(QStringLiteral("  Duplex: none, long, short\n")), qPrintable(Capture));
    const QString Pdf = R.Out.mid(R.Out.indexOf(QStringLiteral("PDF (default)\n")));
    // The PDF queue offers neither bins nor duplex.
    QVERIFY2(Pdf.contains(QStringLiteral("  Bins: none to choose from\n  Duplex: none\n")), qPrintable(Pdf));
}

void TestPrint::PrintsStoredPages_data()
{
    QTest::addColumn<QStringList>("Options");
    QTest::addColumn<QList<int>>("Pages");
    // With no options every page prints once, in order.
    QTest::newRow("every page") << QStringList{} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("pages 2 to 3 on the named printer")
        << QStringList{"--pages", "2-3", "--printer", "PDF"} << QList<int>{2, 3};
    // Two copies of one page give that page twice in the one PDF.
    QTest::newRow("one page, two copies") << QStringList{"--pages", "4", "--copies", "2"} << QList<int>{4, 4};
}

void TestPrint::PrintsStoredPages()
{
    if (FOut.isEmpty())
        QSKIP("no CUPS server with a PDF queue (scripts/cups-start.sh)");
    QFETCH(QStringList, Options);
    QFETCH(QList<int>, Pages);
    // The PDFs already there, so WaitForNewPdf can pick out the one this job wrote.
    const QStringList Before = PdfFiles(FOut);
    FOLIO_RUN(R, QStringList{QStringLiteral("print"), FFile} + Options);
    QCOMPARE(R.ExitCode, 0);
    const QString Pdf = WaitForNewPdf(FOut, Before);
    QVERIFY2(!Pdf.isEmpty(), "the PDF queue wrote no file");
    const QStringList Texts = PdfPages(Pdf);
    QCOMPARE(Texts.size(), Pages.size());
    for (int I = 0; I < Pages.size(); ++I)
        QVERIFY2(Texts[I].contains(QStringLiteral("Page %1 of the listing").arg(Pages[I])),
                 qPrintable(Texts[I]));
    const QString Info = Tool(QStringLiteral("pdfinfo"), {Pdf});
    // pdfinfo names the page size, which must be A4.
    QVERIFY2(Info.contains(QStringLiteral("(A4)")), qPrintable(Info));
}

void TestPrint::RunStraightToThePrinter()
{
    if (FOut.isEmpty())
        QSKIP("no CUPS server with a PDF queue (scripts/cups-start.sh)");
    const QStringList Before = PdfFiles(FOut);
    // No saved file here: the report run itself goes to the printer.
    TQRPrinter P;
    QVERIFY(P.PrintersAvailable());
    QVERIFY(P.TrySetPaperSize(TQRPaperSize::A4));
    P.SetOutputTarget(TQROutputTarget::otPrinter);
    // Only pages 2 and 3 of the five drawn reach the job, so the PDF has two pages.
    P.SetRangeFirst(2);
    P.SetRangeLast(3);
    P.SetJobTitle(QStringLiteral("straight run"));
    Run(P, 5);
    const QString Pdf = WaitForNewPdf(FOut, Before);
    QVERIFY2(!Pdf.isEmpty(), "the PDF queue wrote no file");
    const QStringList Texts = PdfPages(Pdf);
    QCOMPARE(Texts.size(), 2);
    QVERIFY2(Texts[0].contains(QStringLiteral("Page 2 of the listing")), qPrintable(Texts[0]));
    QVERIFY2(Texts[1].contains(QStringLiteral("Page 3 of the listing")), qPrintable(Texts[1]));
}

void TestPrint::ChoicesReachTheJob_data()
{
    // What folio print is told, and what the captured job must carry: options as "Name=Value" (copies are
    // what the printer is told to make), the listing pages in the document, and its paper.
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<QStringList>("Options");
    QTest::addColumn<QList<int>>("Pages");
    QTest::addColumn<QString>("Paper");
    const QList<int> All{1, 2, 3, 4, 5};
    // Four ways to name a bin, each resolving to the printer's keyword: its display name, its
    // keyword in any case ("lower" gives Lower), the code ListsThePrinters shows for it (262 for
    // PhotoTray), and a name of the report engine's ("First" gives Upper).
    QTest::newRow("bin by the printer's name for it")
        << QStringList{"--bin", "Manual Feed"} << QStringList{"InputSlot=Manual"} << All << "A4";
    QTest::newRow("bin by the printer's keyword")
        << QStringList{"--bin", "lower"} << QStringList{"InputSlot=Lower"} << All << "A4";
    QTest::newRow("bin by its code") << QStringList{"--bin", "262"} << QStringList{"InputSlot=PhotoTray"}
                                     << All << "A4";
    QTest::newRow("bin by the report engine's name")
        << QStringList{"--bin", "First"} << QStringList{"InputSlot=Upper"} << All << "A4";
    // One duplex choice reaches the job as both a sides option and a Duplex option.
    QTest::newRow("duplex along the long edge")
        << QStringList{"--duplex", "long"}
        << QStringList{"sides=two-sided-long-edge", "Duplex=DuplexNoTumble"} << All << "A4";
    QTest::newRow("duplex along the short edge")
        << QStringList{"--duplex", "short"}
        << QStringList{"sides=two-sided-short-edge", "Duplex=DuplexTumble"} << All << "A4";
    QTest::newRow("one-sided") << QStringList{"--duplex", "none"} << QStringList{"sides=one-sided"} << All
                               << "A4";
    // The Paper column is matched as "(letter)" in pdfinfo's output.
    QTest::newRow("paper") << QStringList{"--paper", "Letter"}
                           << QStringList{"media=Letter", "PageSize=Letter"} << All << "letter";
    // Landscape reaches the job as orientation-requested with the value 4.
    QTest::newRow("orientation") << QStringList{"--orientation", "landscape"}
                                 << QStringList{"orientation-requested=4"} << All << "A4";
    // The captured document holds the range twice, 2, 3, 2, 3, and the job still carries copies=2
    // with collated handling.
    QTest::newRow("pages 2 to 3, two copies collated")
        << QStringList{"--pages", "2-3", "--copies", "2"}
        << QStringList{"copies=2", "multiple-document-handling=separate-documents-collated-copies"}
        << QList<int>{2, 3, 2, 3} << "A4";
}

void TestPrint::ChoicesReachTheJob()
{
    if (FCapture.isEmpty())
        QSKIP("no test print server with a capture queue (scripts/cups-start.sh)");
    QFETCH(QStringList, Args);
    QFETCH(QStringList, Options);
    QFETCH(QList<int>, Pages);
    QFETCH(QString, Paper);
    // Waiting for an idle server first keeps a job from an earlier row from being taken for this
    // one.
    QVERIFY(WaitForIdleServer());
    // Documents captured before the run, so WaitForCapturedJob returns only a new one.
    const QStringList Before = CapturedDocuments(FCapture);
    FOLIO_RUN(R, QStringList{QStringLiteral("print"), FFile, QStringLiteral("--printer"),
                             QStringLiteral("Capture")} +
                     Args);
    QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
    const folio::test::TCapturedJob Job = WaitForCapturedJob(FCapture, Before);
    QVERIFY2(!Job.Document.isEmpty(), "the capture queue kept no job");
    for (const QString& O : Options) {
        // Name is the text up to the first '=' and Value everything after it, so a value holding
        // '=' stays whole.
        const QString Name = O.section(QLatin1Char('='), 0, 0), Value = O.section(QLatin1Char('='), 1);
        // copies is read from the job's copy count, not from its options; an option the job lacks
        // shows as "missing" in the failure message.
        const QString Got = Name == QLatin1String("copies")
                                ? QString::number(Job.Copies)
                                : Job.Options.value(Name, QStringLiteral("missing"));
        QVERIFY2(Got == Value, qPrintable(QStringLiteral("%1 is %2").arg(Name, Got)));
    }
    // ListingPages gives 0 for a page without the phrase, so a blank or foreign page fails the
    // compare.
    QCOMPARE(ListingPages(Job.Document), Pages);
    const QString Info = Tool(QStringLiteral("pdfinfo"), {Job.Document});
    QVERIFY2(Info.contains(QStringLiteral("(%1)").arg(Paper)), qPrintable(Info));
}

void TestPrint::UnknownChoicesNameThePrintersOwn_data()
{
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<QString>("Error");
    // The message lists every bin of the printer, keyword first and its name in parentheses.
    QTest::newRow("unknown bin")
        << QStringList{"--printer", "Capture", "--bin", "Drawer"}
        << "the printer Capture has no bin \"Drawer\" (its bins: Auto (Automatic Selection), Upper (Tray 1), "
           "Lower (Tray 2), Manual (Manual Feed), Envelope (Envelope Feeder), LargeCapacity (High Capacity "
           "Tray), "
           "PhotoTray (Photo Tray))";
    // With no --printer the job goes to PDF, the default queue, which offers no bins.
    QTest::newRow("a printer without bins")
        << QStringList{"--bin", "Manual"} << "the printer PDF has no bins to choose from";
    QTest::newRow("duplex on a one-sided printer")
        << QStringList{"--duplex", "long"} << "the printer PDF has no duplex mode \"long\" (its modes: none)";
    QTest::newRow("unknown paper")
        << QStringList{"--paper", "B5"}
        << "the printer PDF has no paper \"B5\" (its papers: A4, A5, Letter, Legal)";
}

void TestPrint::UnknownChoicesNameThePrintersOwn()
{
    if (FOut.isEmpty())
        QSKIP("no test print server (scripts/cups-start.sh)");
    QFETCH(QStringList, Args);
    QFETCH(QString, Error);
    QVERIFY(WaitForIdleServer());
    // Jobs completed before the run; the same list after it shows the refused print added none.
    const QStringList Completed = CompletedJobs(QString());
    FOLIO_RUN(R, QStringList{QStringLiteral("print"), FFile} + Args);
    QCOMPARE(R.ExitCode, 1);
    // The trailing newline makes the message end right there, so the list of the printer's names
    // must be complete and nothing may follow it on the line.
    QVERIFY2(R.Err.contains(QStringLiteral("folio print: ") + Error + QLatin1Char('\n')), qPrintable(R.Err));
    // Nothing was printed with the settings it could not have.
    QVERIFY(WaitForIdleServer());
    QCOMPARE(CompletedJobs(QString()), Completed);
}

void TestPrint::EndedBySignalPrintsNothing_data()
{
    QTest::addColumn<int>("Signal");
    QTest::addColumn<QString>("Said");
    // Both rows expect exit code 128 plus the signal number; SIGINT, being 2, gives 130.
    QTest::newRow("interrupt (Ctrl+C)") << int(SIGINT) << "cancelled by an interrupt; nothing was printed";
    QTest::newRow("termination request")
        << int(SIGTERM) << "cancelled by a termination request; nothing was printed";
}

void TestPrint::EndedBySignalPrintsNothing()
{
    if (FOut.isEmpty())
        QSKIP("no test print server (scripts/cups-start.sh)");
    QFETCH(int, Signal);
    QFETCH(QString, Said);
    QVERIFY(WaitForIdleServer());
    const QStringList Before = PdfFiles(FOut);
    // Completed jobs of the PDF queue before the run, compared again once the server is idle.
    const QStringList Completed = CompletedJobs(QStringLiteral("PDF"));
    // The job is drawn into a file of the program's own in its temporary folder: the signal comes once
    // some hundreds of pages are in it.
    QTemporaryDir Spool;
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("TMPDIR"), Spool.path());
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(FOLIO_CLI), {QStringLiteral("print"), FBigFile});
    QVERIFY(P.waitForStarted());
    QElapsedTimer T;
    T.start();
    bool Sent = false;
    // Polls every 10 ms for up to 60 seconds, stopping early if the program exits; the signal goes
    // out once the first folio-job-* file passes 200000 bytes, partway through the 3000 pages.
    while (!Sent && P.state() == QProcess::Running && T.elapsed() < 60000) {
        const QFileInfoList Jobs =
            QDir(Spool.path()).entryInfoList({QStringLiteral("folio-job-*")}, QDir::Files);
        if (!Jobs.isEmpty() && Jobs.first().size() > 200000) {
            ::kill(pid_t(P.processId()), Signal);
            Sent = true;
        }
        QThread::msleep(10);
    }
    // Sent stays false when the program exited or time ran out before the file reached that size.
    QVERIFY2(Sent, "the print ended before it could be stopped");
    QVERIFY(P.waitForFinished(60000));
    // A normal exit with code 128 plus the signal means the program caught the signal and ended
    // itself; dying from the signal would show as a crash exit.
    QCOMPARE(P.exitStatus(), QProcess::NormalExit);
    QCOMPARE(P.exitCode(), 128 + Signal);
    QVERIFY2(QString::fromUtf8(P.readAllStandardError()).contains(Said), "not told that nothing was printed");
    // The job's file went with it, and the printer got nothing.
    QCOMPARE(QDir(Spool.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Waiting for the server to go idle before comparing, so that a job still on its way would be
    // counted.
    QVERIFY(WaitForIdleServer());
    QCOMPARE(CompletedJobs(QStringLiteral("PDF")), Completed);
    // No new PDF may appear in the output folder either.
    QCOMPARE(PdfFiles(FOut), Before);
}

QTEST_MAIN(TestPrint)
#include "test_print.moc"
