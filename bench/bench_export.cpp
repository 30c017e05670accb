// PDF export throughput on pages like the listing of bench/compare (a title and a rule, then 25 rows, each a
// white band fill and a text): 1,000 pages a run written (a) by the filter on the calling thread and
// (b) through the export thread, where the caller only queues pages, which is what a build pays while its
// pages are written. Prints pages per second (wall and processor time), bytes per page and peak memory.
#include "export/exportthread.h"
#include "export/pdfexportfilter.h"
#include "guibenchmarkmain.h"
#include "platform/graphics/metafilecanvas.h"
#include "processstats.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

using namespace folio;

namespace {

constexpr int PageCount = 1000;
constexpr int Variants = 50;

// Page V of the listing: rows numbered from V * 25 + 1.
TMetafile ListingPage(int V)
{
    TMetafile Picture;
    Picture.SetWidth(794);
    Picture.SetHeight(1123);
    TMetafileCanvas Canvas(&Picture);
    Canvas.Font()->SetName(QStringLiteral("Arial"));
    Canvas.Font()->SetHeight(-19);
    Canvas.Brush()->SetColor(clWhite);
    Canvas.FillRect(76, 76, 719, 116);
    Canvas.TextOut(76, 84, QStringLiteral("Listing"));
    Canvas.MoveTo(76, 104);
    Canvas.LineTo(719, 104);
    Canvas.Font()->SetHeight(-13);
    for (int Row = 0; Row < 25; ++Row) {
        const int Top = 116 + 36 * Row;
        Canvas.FillRect(76, Top, 719, Top + 36);
        Canvas.TextOut(76, Top + 8, QStringLiteral("Record %1").arg(V * 25 + Row + 1));
    }
    Canvas.Close();
    return Picture;
}

const std::vector<TMetafile>& Pages()
{
    static const std::vector<TMetafile> P = [] {
        std::vector<TMetafile> V;
        for (int I = 0; I < Variants; ++I)
            V.push_back(ListingPage(I));
        return V;
    }();
    return P;
}

void Report(benchmark::State& State, double Cpu, qint64 Bytes)
{
    const double Done = double(State.iterations()) * PageCount;
    State.counters["pages/s"] = benchmark::Counter(Done, benchmark::Counter::kIsRate);
    State.counters["pages/s_cpu"] = Cpu > 0 ? Done / Cpu : 0.0;
    State.counters["bytes/page"] = double(Bytes) / PageCount;
    State.counters["peak_rss_MB"] = bench::StatusMegabytes("VmHWM:");
}

void BM_PdfOnCallingThread(benchmark::State& State)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("l.pdf"));
    const auto& P = Pages();
    qint64 Bytes = 0;
    const double Cpu0 = bench::CpuSeconds();
    for (auto _ : State) {
        TQRPDFExportFilter Filter;
        Filter.Start(Path, TQRExportOptions());
        for (int N = 0; N < PageCount; ++N)
            Filter.AddPage(P[N % Variants], N + 1);
        Filter.Finish();
        Bytes = QFileInfo(Path).size();
    }
    Report(State, bench::CpuSeconds() - Cpu0, Bytes);
}
BENCHMARK(BM_PdfOnCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfOnExportThread(benchmark::State& State)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("l.pdf"));
    const auto& P = Pages();
    qint64 Bytes = 0;
    double CallerCpu = 0;
    const double Cpu0 = bench::CpuSeconds();
    for (auto _ : State) {
        timespec T0{}, T1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T0);
        TQRExportThread Writer(std::make_unique<TQRPDFExportFilter>(), Path, TQRExportOptions());
        for (int N = 0; N < PageCount; ++N)
            Writer.AddPage(P[N % Variants], N + 1);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T1);
        CallerCpu += double(T1.tv_sec - T0.tv_sec) + double(T1.tv_nsec - T0.tv_nsec) / 1e9;
        Writer.Finish();
        Bytes = QFileInfo(Path).size();
    }
    Report(State, bench::CpuSeconds() - Cpu0, Bytes);
    // What the thread that makes the pages spends handing them over, per page.
    State.counters["caller_us/page"] = CallerCpu * 1e6 / (double(State.iterations()) * PageCount);
}
BENCHMARK(BM_PdfOnExportThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

FOLIO_GUI_BENCHMARK_MAIN();
