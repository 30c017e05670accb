// Report definition 1 over a generated WHZZ.DBF of 1,000,000 records (or the count given as the first
// argument): the table is written, the stored definition read, the pages built into the page store and
// saved to a report file, each step timed apart; the resident memory is sampled as the pages go by and the
// peak is printed at the end. A plain program: one build is the measurement.
// With "ledger" the remarks differ on every row (a bookkeeping word and a number, as bench/compare's report 1
// table); "writer=on" / "writer=off" force the pages to be written into the page store on a thread of their
// own or by the building thread (otherwise: on when the process may use more than one processor);
// "save=during" starts saving the report file with the first page, so that it is written while the pages are
// built (as folio render does), instead of copying the page store at the end.
// "compress" stores the pages compressed.
// Then "Page N of M": the report gets a page footer and is built once in one pass with "Page N" in it and
// once with DoublePass and "Page N of M", and the cost of counting the pages first is printed as a ratio.
// Usage: bench_report1 [RECORDS] [FOLDER] [ledger] [writer=on|off] [save=during] [compress]
#include "controls/expr.h"
#include "engine/band.h"
#include "engine/report.h"
#include "expr/environment.h"
#include "platform/core/reader.h"
#include "printer/pagelist.h"
#include "printer/printer.h"
#include "processstats.h"
#include "report1table.h"
#include "reports/form2.h"
#include "reports/registration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace folio;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const int Records = argc > 1 ? std::max(0, atoi(argv[1])) : 1000000;
    bool Ledger = false, SaveDuring = false, Compress = false;
    for (int I = 3; I < argc; ++I) {
        const QByteArray A(argv[I]);
        if (A == "ledger")
            Ledger = true;
        else if (A == "writer=on")
            TQRPageList::SetWriteBehindChoice(TQRPageList::TWriteBehindChoice::On);
        else if (A == "save=during")
            SaveDuring = true;
        else if (A == "compress")
            Compress = true;
        else if (A == "writer=off")
            TQRPageList::SetWriteBehindChoice(TQRPageList::TWriteBehindChoice::Off);
        else {
            std::fprintf(stderr, "bench_report1: unknown option %s\n", argv[I]);
            return 2;
        }
    }
    std::printf("pages written %s\n",
                TQRPageList::WriteBehindGains() ? "on a thread of their own" : "by the building thread");
    RegisterFolioClasses();
    InitializeEvaluator();
    // The program and the tool pump events every 5 ms during a build: measure what they do.
    TQRCustomReport::SetPumpInterval(5);

    // A folder given as the second argument keeps the table and the report file (for other tools to use).
    QTemporaryDir Temporary;
    const QDir Dir(argc > 2 && argv[2][0] ? QString::fromLocal8Bit(argv[2]) : Temporary.path());
    if (!Dir.exists()) {
        std::fprintf(stderr, "bench_report1: %s is not a folder\n", qPrintable(Dir.path()));
        return 1;
    }
    QElapsedTimer Clock;
    Clock.start();
    bench::WriteReport1Table(Dir.filePath(QStringLiteral("WHZZ.DBF")), Records, Ledger);
    std::printf("write table       %9d records  %8.2f s\n", Records, Clock.nsecsElapsed() / 1e9);

    TForm2 Form;
    TReader::ReadFile(QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report1.qrd"), &Form);
    Form.SetDatabaseDirectory(Dir.path());
    auto* Report = qobject_cast<TQRCustomReport*>(Form.Report());
    if (!Report) {
        std::fprintf(stderr, "bench_report1: the definition holds no report\n");
        return 1;
    }
    const double Before = bench::StatusMegabytes("VmRSS:");
    double Sampled = 0;
    int Pages = 0;
    const QString Saved = Dir.filePath(QStringLiteral("REPORT1.QRP"));
    if (Compress) {
        TQROptions Options = Report->Options();
        Options.setFlag(qrreport::Compression);
        Report->SetOptions(Options);
    }
    Report->SetOnEndPage([&](TQRCustomReport*) {
        if (SaveDuring && Pages == 0)
            Report->ReportPrinter()->PageStore().BeginSaveAs(Saved);
        if (++Pages % 10000 == 0) {
            Sampled = bench::StatusMegabytes("VmRSS:");
            std::printf("  page %6d      resident %8.1f MiB\n", Pages, Sampled);
            std::fflush(stdout);
        }
    });

    Clock.restart();
    const double CpuBefore = bench::CpuSeconds();
    std::unique_ptr<TQRPrinter> Printer = Report->BuildToPageStore();
    const double Build = Clock.nsecsElapsed() / 1e9;
    const double BuildCpu = bench::CpuSeconds() - CpuBefore;
    if (!Printer) {
        std::fprintf(stderr, "bench_report1: the report refused to build\n");
        return 1;
    }
    std::printf("build pages       %9d pages    %8.2f s  %12.0f records/s  %10.0f pages/s\n",
                Printer->PagesProduced(), Build, Build > 0 ? Records / Build : 0.0,
                Build > 0 ? Printer->PagesProduced() / Build : 0.0);
    std::printf("  processor time  %8.2f s  %12.0f records/s  %10.0f pages/s\n", BuildCpu,
                BuildCpu > 0 ? Records / BuildCpu : 0.0,
                BuildCpu > 0 ? Printer->PagesProduced() / BuildCpu : 0.0);

    Clock.restart();
    Printer->SaveReportFile(Saved);
    std::printf("save report file  %9lld bytes    %8.2f s\n", static_cast<long long>(QFileInfo(Saved).size()),
                Clock.nsecsElapsed() / 1e9);
    std::printf("resident before build %.1f MiB, after %.1f MiB, peak %.1f MiB\n", Before,
                bench::StatusMegabytes("VmRSS:"), bench::StatusMegabytes("VmHWM:"));

    // "Page N of M" in a page footer: one pass that cannot know M against the double pass that can.
    Printer.reset();
    Report->SetOnEndPage({});
    TQRBand* Footer = Report->CreateBandOfType(rbPageFooter);
    Footer->Size()->SetHeight(10); // millimetres, the report's unit
    auto* PageText = new TQRExpr(Footer);
    PageText->Size()->SetLeft(0);
    PageText->Size()->SetTop(2);
    PageText->Size()->SetWidth(80);
    PageText->Size()->SetHeight(5);
    double Seconds[2] = {0, 0};
    for (const bool Double : {false, true}) {
        Report->SetDoublePass(Double);
        PageText->SetExpression(Double ? QStringLiteral("'Page ' + STR(PAGENUMBER) + ' of ' + STR(PAGECOUNT)")
                                       : QStringLiteral("'Page ' + STR(PAGENUMBER)"));
        Clock.restart();
        Printer = Report->BuildToPageStore();
        Seconds[Double] = Clock.nsecsElapsed() / 1e9;
        if (!Printer) {
            std::fprintf(stderr, "bench_report1: the report refused to build\n");
            return 1;
        }
        std::printf("%s  %9d pages    %8.2f s  %12.0f records/s\n",
                    Double ? "double pass, Page N of M" : "single pass, Page N     ",
                    Printer->PagesProduced(), Seconds[Double],
                    Seconds[Double] > 0 ? Records / Seconds[Double] : 0.0);
        for (const QString& Warning : Report->RunWarnings())
            std::printf("  warning: %s\n", qPrintable(Warning));
        Printer.reset();
    }
    std::printf("double pass costs %.2f times a single pass (goal at most 1.6)\n",
                Seconds[0] > 0 ? Seconds[1] / Seconds[0] : 0.0);
    return 0;
}
