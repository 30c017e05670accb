// folio printers and folio print, and a run straight to the printer, through the system's spooler. The
// printing cases need the CUPS server with its PDF queue that scripts/cups-start.sh starts (FOLIO_CUPS_OUT);
// they read the PDFs back with pdftotext and pdfinfo.
#include "../support/pdfqueue.h"
#include "printer/printer.h"
#include "support_cli.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

using namespace folio;
using folio::test::PdfFiles;
using folio::test::Tool;
using folio::test::WaitForNewPdf;

namespace {

// The text of each page of a PDF.
QStringList PdfPages(const QString& Path)
{
    QStringList Pages =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!Pages.isEmpty() && Pages.last().trimmed().isEmpty())
        Pages.removeLast();
    return Pages;
}

// A report run of Pages pages with "Page n" on each.
void Run(TQRPrinter& P, int Pages)
{
    P.OpenOutput();
    for (int I = 1; I <= Pages; ++I) {
        P.AdvancePage();
        P.PageCanvas()->Font()->SetSize(14);
        P.PageCanvas()->TextOut(P.ToDeviceX(200), P.ToDeviceY(300),
                                QStringLiteral("Page %1 of the listing").arg(I));
    }
    P.CloseOutput();
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir FTmp;
    QString FOut = qEnvironmentVariable("FOLIO_CUPS_OUT");
    QString FFile;

private Q_SLOTS:
    void initTestCase();
    void WithoutPrintersNothingPrints();
    void BadArguments_data();
    void BadArguments();
    void ListsThePrinters();
    void PrintsStoredPages_data();
    void PrintsStoredPages();
    void RunStraightToThePrinter();
};

void TestPrint::initTestCase()
{
    // Five A4 pages saved from a run to the page store.
    TQRPrinter P;
    P.DeviceSettings().TrySetPaperSize(TQRPaperSize::Default);
    P.SetPaperWidth(2100);
    P.SetPaperLength(2970);
    Run(P, 5);
    FFile = FTmp.filePath(QStringLiteral("five.QRP"));
    P.SaveReportFile(FFile);
    QVERIFY(QFileInfo(FFile).size() > 128);
}

void TestPrint::WithoutPrintersNothingPrints()
{
    // A spooler that is not there lists no printer.
    const QByteArray Server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(FTmp.filePath(QStringLiteral("no-spooler.sock"))));
    FOLIO_RUN(R, {QStringLiteral("print"), FFile});
    FOLIO_RUN(L, {QStringLiteral("printers")});
    if (Server.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", Server);
    QCOMPARE(R.ExitCode, 1);
    QVERIFY2(R.Err.contains(QStringLiteral("no printer is installed")), qPrintable(R.Err));
    QCOMPARE(L.ExitCode, 0);
    QCOMPARE(L.Out, QStringLiteral("No printers are installed\n"));
}

void TestPrint::BadArguments_data()
{
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<QString>("ErrPart");
    QTest::newRow("no file") << QStringList{"print"} << 2 << "usage: folio print FILE.QRP";
    QTest::newRow("reversed range") << QStringList{"print", "x.QRP", "--pages", "3-2"} << 2
                                    << "--pages needs A-B";
    QTest::newRow("page 0") << QStringList{"print", "x.QRP", "--pages", "0-2"} << 2 << "--pages needs A-B";
    QTest::newRow("copies not a number")
        << QStringList{"print", "x.QRP", "--copies", "two"} << 2 << "--copies needs a number";
}

void TestPrint::BadArguments()
{
    QFETCH(QStringList, Args);
    FOLIO_RUN(R, Args);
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
    QVERIFY2(R.Out.contains(QStringLiteral("    9 A4 (210 x 297 mm)\n")), qPrintable(R.Out));
    QVERIFY2(R.Out.contains(QStringLiteral("  Unprintable left, top: ")), qPrintable(R.Out));
}

void TestPrint::PrintsStoredPages_data()
{
    QTest::addColumn<QStringList>("Options");
    QTest::addColumn<QList<int>>("Pages");
    QTest::newRow("every page") << QStringList{} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("pages 2 to 3 on the named printer")
        << QStringList{"--pages", "2-3", "--printer", "PDF"} << QList<int>{2, 3};
    QTest::newRow("one page, two copies") << QStringList{"--pages", "4", "--copies", "2"} << QList<int>{4, 4};
}

void TestPrint::PrintsStoredPages()
{
    if (FOut.isEmpty())
        QSKIP("no CUPS server with a PDF queue (scripts/cups-start.sh)");
    QFETCH(QStringList, Options);
    QFETCH(QList<int>, Pages);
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
    QVERIFY2(Info.contains(QStringLiteral("(A4)")), qPrintable(Info));
}

void TestPrint::RunStraightToThePrinter()
{
    if (FOut.isEmpty())
        QSKIP("no CUPS server with a PDF queue (scripts/cups-start.sh)");
    const QStringList Before = PdfFiles(FOut);
    TQRPrinter P;
    QVERIFY(P.PrintersAvailable());
    QVERIFY(P.TrySetPaperSize(TQRPaperSize::A4));
    P.SetOutputTarget(TQROutputTarget::otPrinter);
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

QTEST_MAIN(TestPrint)
#include "test_print.moc"
