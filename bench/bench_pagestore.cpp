// Page store throughput: append 100,000 pages of about 3 KB, then read them in order, in reverse and at
// random. Prints pages per second and the resident memory (current and peak) as counters, and beside the
// append rate the plain sequential write rate of the temporary folder the store spills into.
#include "printer/pagelist.h"
#include "processstats.h"

#include <QDir>
#include <QString>
#include <QTemporaryFile>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <unistd.h>

using namespace folio;

namespace {

// 100,000 pages are cycled through 256 prepared pictures, page N using picture N % 256.
constexpr int PageCount = 100000;
constexpr int Variants = 256;

// Writes V as four little-endian bytes whatever the host's byte order, and appends them to B.
void Put32(QByteArray& B, quint32 V)
{
    char C[4];
    qToLittleEndian<quint32>(V, C);
    B.append(C, 4);
}

// An A4 page picture of about 3 KB: the header record, eight text lines and the end record.
QByteArray PagePicture(int Variant)
{
    // The header is 22 words, 88 bytes. Its 13th and 14th words start as 0 and are filled in at
    // the end.
    QByteArray B;
    for (quint32 V : {1u,       88u, 0u, 0u,       793u, 1122u, 0u, 0u,    21000u, 29700u, 0x464D4520u,
                      0x10000u, 0u,  0u, 0x10000u, 0u,   0u,    0u, 1920u, 1080u,  508u,   286u})
        Put32(B, V);
    int Records = 1;
    for (int L = 0; L < 8; ++L) {
        const QString Text = QStringLiteral("Customer %1 order %2 amount %3.%4 line %5")
                                 .arg(Variant * 131 + L)
                                 .arg(Variant * 7919 % 100000)
                                 .arg(L * 37 + Variant)
                                 .arg(Variant % 100, 2, 10, QLatin1Char('0'))
                                 .arg(L);
        const int N = static_cast<int>(Text.size());
        // UTF-16 bytes rounded up to a multiple of 4: 41 characters take 82 bytes, padded to 84.
        const int StringBytes = (N * 2 + 3) / 4 * 4;
        Put32(B, 84);
        // The record size: 76 fixed bytes (these two words plus the seventeen below, 8 + 68), then
        // the padded string, then one word per character.
        Put32(B, static_cast<quint32>(76 + StringBytes + N * 4));
        // The 76 and 76 + StringBytes here match where the string and the per-character words are
        // placed, counted from the record's start.
        for (int V : {40, 40 + L * 30, 40 + N * 7, 56 + L * 30, 1, 0, 0, 40, 40 + L * 30, N, 76, 0, 0, 0, -1,
                      -1, 76 + StringBytes})
            Put32(B, static_cast<quint32>(V));
        QByteArray S(StringBytes, '\0');
        std::memcpy(S.data(), Text.utf16(), static_cast<size_t>(N) * 2);
        B.append(S);
        // One word of 7 for each character, placed after the padded string.
        for (int I = 0; I < N; ++I)
            Put32(B, 7);
        ++Records;
    }
    // Five words, 20 bytes, close the picture.
    for (quint32 V : {14u, 20u, 0u, 16u, 20u})
        Put32(B, V);
    ++Records;
    // Bytes 48 and 52 are the header's 13th and 14th words. They receive the picture's total size
    // and its record count: 1 header, 8 lines and 1 end, so 10.
    qToLittleEndian<quint32>(static_cast<quint32>(B.size()), B.data() + 48);
    qToLittleEndian<quint32>(static_cast<quint32>(Records), B.data() + 52);
    return B;
}

const QList<QByteArray>& Pictures()
{
    // Built once on first use and shared by every benchmark in the file, so no timed loop pays for
    // making the pictures.
    static const QList<QByteArray> P = [] {
        QList<QByteArray> L;
        for (int V = 0; V < Variants; ++V)
            L.append(PagePicture(V));
        return L;
    }();
    return P;
}

// The store every read benchmark shares, filled once.
TQRPageList& SharedStore()
{
    // Filled on first use, which happens before any read loop starts, and kept until the program
    // exits; each read benchmark reads the same 100,000 pages.
    static std::unique_ptr<TQRPageList> Store = [] {
        auto L = std::make_unique<TQRPageList>();
        L->SetPageStream(std::make_unique<TQRStream>());
        for (int N = 0; N < PageCount; ++N)
            L->AppendPage(Pictures()[N % Variants]);
        L->WriteHeader();
        return L;
    }();
    return *Store;
}

void BM_Append(benchmark::State& State)
{
    const QList<QByteArray>& P = Pictures();
    // Resident memory is sampled after 10,000 pages and at the end, so the two show whether memory
    // keeps growing with the page count.
    double RssAt10k = 0, RssAtEnd = 0;
    qint64 Bytes = 0;
    const double CpuBefore = bench::CpuSeconds();
    for (auto _ : State) {
        TQRPageList L;
        L.SetPageStream(std::make_unique<TQRStream>());
        for (int N = 0; N < PageCount; ++N) {
            L.AppendPage(P[N % Variants]);
            if (N + 1 == 10000)
                RssAt10k = bench::StatusMegabytes("VmRSS:");
        }
        L.WriteHeader();
        RssAtEnd = bench::StatusMegabytes("VmRSS:");
        // The stream size after the last page, used for stream_MB and for the MB/s rate.
        Bytes = L.PageStream()->size();
    }
    State.counters["pages/s"] =
        benchmark::Counter(double(State.iterations()) * PageCount, benchmark::Counter::kIsRate);
    const double Cpu = bench::CpuSeconds() - CpuBefore;
    // Process processor time over the whole benchmark; a rate of 0 is reported rather than
    // dividing by zero time.
    State.counters["pages/s_cpu"] = Cpu > 0 ? double(State.iterations()) * PageCount / Cpu : 0.0;
    State.counters["stream_MB"] = double(Bytes) / 1e6;
    State.counters["MB/s"] =
        benchmark::Counter(double(State.iterations()) * double(Bytes) / 1e6, benchmark::Counter::kIsRate);
    State.counters["rss_MB_at_10k"] = RssAt10k;
    State.counters["rss_MB_at_100k"] = RssAtEnd;
    State.counters["peak_rss_MB"] = bench::StatusMegabytes("VmHWM:");
}

// The plain sequential write rate of the folder the page store spills into: the same number of bytes as
// the appended pages, in 4 KB blocks straight to a new file, so the append rate can be read against it.
void BM_SequentialWriteOfTheSameFolder(benchmark::State& State)
{
    qint64 Total = 0;
    for (const QByteArray& P : Pictures())
        Total += P.size() + 12;
    // Multiplied before dividing, since 100,000 / 256 is not whole. If every picture were 3,000
    // bytes: (3,012 × 256) × 100,000 / 256 + 128 = 301,200,128 bytes.
    Total = Total * PageCount / Variants + 128;
    const QByteArray Block(4096, 'x');
    const double CpuBefore = bench::CpuSeconds();
    for (auto _ : State) {
        QTemporaryFile F(QDir::tempPath() + QStringLiteral("/QRPbenchXXXXXX"));
        if (!F.open()) {
            State.SkipWithError("cannot create a file in the temporary folder");
            return;
        }
        // Straight system calls, one per block, as a plain copy would make them.
        for (qint64 Done = 0; Done < Total; Done += Block.size())
            if (::write(F.handle(), Block.constData(), static_cast<size_t>(Block.size())) != Block.size()) {
                State.SkipWithError("write failed");
                return;
            }
        F.close();
    }
    State.counters["MB/s"] =
        benchmark::Counter(double(State.iterations()) * double(Total) / 1e6, benchmark::Counter::kIsRate);
    State.counters["pages/s_equivalent"] =
        benchmark::Counter(double(State.iterations()) * PageCount, benchmark::Counter::kIsRate);
    const double Cpu = bench::CpuSeconds() - CpuBefore;
    State.counters["pages/s_equivalent_cpu"] = Cpu > 0 ? double(State.iterations()) * PageCount / Cpu : 0.0;
}

enum TOrder { InOrder, Reverse, Random };

void ReadPages(benchmark::State& State, TOrder Order)
{
    TQRPageList& L = SharedStore();
    std::vector<qint32> Sequence(PageCount);
    // Page numbers start at 1: in order 1 to 100,000, in reverse 100,000 down to 1.
    for (int I = 0; I < PageCount; ++I)
        Sequence[I] = Order == Reverse ? PageCount - I : I + 1;
    if (Order == Random)
        std::shuffle(Sequence.begin(), Sequence.end(), std::mt19937(2024));
    qint64 Total = 0;
    for (auto _ : State)
        for (qint32 N : Sequence)
            Total += L.ReadPageBytes(N)->size();
    benchmark::DoNotOptimize(Total);
    State.counters["pages/s"] =
        benchmark::Counter(double(State.iterations()) * PageCount, benchmark::Counter::kIsRate);
    State.counters["rss_MB"] = bench::StatusMegabytes("VmRSS:");
    State.counters["peak_rss_MB"] = bench::StatusMegabytes("VmHWM:");
}

void BM_ReadInOrder(benchmark::State& State)
{
    ReadPages(State, InOrder);
}
void BM_ReadReverse(benchmark::State& State)
{
    ReadPages(State, Reverse);
}
void BM_ReadRandom(benchmark::State& State)
{
    ReadPages(State, Random);
}

} // namespace

// Each append iteration builds all 100,000 pages and the write test writes the same volume, so one
// iteration each. The reads run three times over the shared store.
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SequentialWriteOfTheSameFolder)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadInOrder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadReverse)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadRandom)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
