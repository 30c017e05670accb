// Compiling and computing report expressions: computations per second and heap allocations per
// computation (the counting operator new below), over a small in-memory table.
#include "../tests/expr/support_dataset.h"
#include "expr/environment.h"
#include "expr/evaluator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts every call of the replaced global operator new in the process; relaxed ordering is
// enough, since only totals are read.
std::atomic<long long> GAllocations{0};
}

// A size of 0 still allocates one byte, so a distinct pointer is returned. Failure throws
// std::bad_alloc, as a replacement operator new must.
void* operator new(std::size_t Size)
{
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* P = std::malloc(Size ? Size : 1))
        return P;
    throw std::bad_alloc();
}
// Memory comes from malloc in operator new above, so both the plain and the sized delete hand it
// back to free.
void operator delete(void* P) noexcept
{
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept
{
    std::free(P);
}

using namespace folio;
using namespace folio::test;

namespace {

// 1,000 rows with MONEY = I * 0.5, from 0 to 499.5. MONEY > 100 holds for I = 201 to 999, so the
// IF expression picks 'big' on 799 rows. DataSet is declared before List, so it exists when the
// constructor appends its address.
struct TTable
{
    TMemoryDataSet DataSet{QStringLiteral("Table1")};
    TQRDataSetList List;
    TTable()
    {
        DataSet.AddField(QStringLiteral("MONEY"), ftFloat);
        DataSet.AddField(QStringLiteral("NAME"), ftString);
        for (int I = 0; I < 1000; ++I)
            DataSet.AddRow({I * 0.5, QStringLiteral("Name %1").arg(I)});
        DataSet.Open();
        List.append(&DataSet);
    }
};

// The same evaluator recompiles the expression in each iteration.
void Compile(benchmark::State& State, const char* Expression)
{
    TTable T;
    TQREvaluator E;
    E.SetSourceDataSets(&T.List);
    for (auto _ : State) {
        E.Compile(QString::fromLatin1(Expression));
        benchmark::DoNotOptimize(E.Queue());
    }
    State.counters["compiles/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

// One computation per iteration, stepping to the next record (wrapping around) as a report run does.
void Compute(benchmark::State& State, const char* Expression, bool Accumulate)
{
    TTable T;
    InitializeEvaluator();
    TQREvaluator E;
    E.SetSourceDataSets(&T.List);
    E.Compile(QString::fromLatin1(Expression));
    E.ClearAggregates();
    TQREvValue V;
    // Counted from here on, so building the table and compiling are excluded from
    // allocs/computation.
    const long long Before = GAllocations.load();
    for (auto _ : State) {
        if (Accumulate)
            E.Accumulate();
        E.Compute(V);
        benchmark::DoNotOptimize(V.FloatValue);
        T.DataSet.Next();
        // Row 999 is followed by Eof, and First returns to row 0, so a computation never runs on
        // an Eof position.
        if (T.DataSet.Eof())
            T.DataSet.First();
    }
    const long long Allocations = GAllocations.load() - Before;
    State.counters["computations/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
    // Allocations divided by iterations: 2,000,000 allocations over 1,000,000 iterations gives 2.
    State.counters["allocs/computation"] =
        static_cast<double>(Allocations) / static_cast<double>(State.iterations());
}

} // namespace

BENCHMARK_CAPTURE(Compile, If, "IF(MONEY > 100, 'big', 'small')");
BENCHMARK_CAPTURE(Compile, SumCount, "SUM(Table1.MONEY) / COUNT");
BENCHMARK_CAPTURE(Compute, Arithmetic, "1 + 2 * 3", false);
BENCHMARK_CAPTURE(Compute, Field, "MONEY * 2", false);
BENCHMARK_CAPTURE(Compute, If, "IF(MONEY > 100, 'big', 'small')", false);
// Accumulates before each computation, so the aggregates grow one record at a time as in a report
// run.
BENCHMARK_CAPTURE(Compute, SumCountPerRecord, "SUM(Table1.MONEY) / COUNT", true);

BENCHMARK_MAIN();
