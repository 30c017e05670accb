// Scanning a 1,000,000-record dBase table and reading one text and one number field per record; binding
// many declared fields to one table.
#include "platform/data/dbffile.h"
#include "platform/data/dbfwriter.h"
#include "platform/data/fields.h"
#include "platform/data/table.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace folio;

namespace {

constexpr int Records = 1000000;

// The table is written once per code page: ASCII remarks (the common case) or GBK Chinese ones.
const QString& TablePath(int CodePage)
{
    static QTemporaryDir Dir;
    static QHash<int, QString> Paths;
    if (!Paths.contains(CodePage)) {
        const QString Path = Dir.filePath(QStringLiteral("BENCH%1.DBF").arg(CodePage));
        TDbfWriter W(Path,
                     {{QStringLiteral("DATE"), 'C', 6, 0},
                      {QStringLiteral("MARK"), 'C', 20, 0},
                      {QStringLiteral("MONEY"), 'N', 12, 2}},
                     CodePage);
        const QString Text =
            CodePage == 936 ? QStringLiteral("支付办公用品费") : QStringLiteral("office supplies");
        for (int I = 0; I < Records; ++I)
            W.Append({QStringLiteral("980105"), Text, (I % 100000) / 100.0}, I % 1000 == 999);
        W.Close();
        Paths.insert(CodePage, Path);
    }
    return Paths[CodePage];
}

void Report(benchmark::State& State, qint64 Scanned, double Sum)
{
    State.counters["records/s"] = benchmark::Counter(double(Scanned), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(Sum);
}

// Through the table component and its field objects, as the report engine reads.
void ScanTable(benchmark::State& State)
{
    const QString Path = TablePath(int(State.range(0)));
    TTable T;
    T.SetTableName(Path);
    T.Open();
    TField* Mark = T.FieldByName(QStringLiteral("MARK"));
    TField* Money = T.FieldByName(QStringLiteral("MONEY"));
    qint64 Scanned = 0;
    double Sum = 0;
    for (auto _ : State) {
        for (T.First(); !T.Eof(); T.Next()) {
            Sum += Mark->AsString().size();
            Sum += Money->AsFloat();
            ++Scanned;
        }
    }
    Report(State, Scanned, Sum);
}

// The file reader alone, without the dataset and field layers.
void ScanFile(benchmark::State& State)
{
    TDbfFile F;
    F.Open(TablePath(int(State.range(0))));
    qint64 Scanned = 0;
    double Sum = 0;
    for (auto _ : State) {
        for (int R = 0; R < F.PhysicalRecordCount(); ++R) {
            if (F.IsDeleted(R))
                continue;
            Sum += F.Value(R, 1).toString().size();
            Sum += F.Value(R, 2).toDouble();
            ++Scanned;
        }
    }
    Report(State, Scanned, Sum);
}

// Declaring many fields of one table, as a definition does, and opening it: linear in the fields.
void BindFields(benchmark::State& State)
{
    const QString Path = TablePath(1252);
    const int Count = int(State.range(0));
    for (auto _ : State) {
        TComponent Form;
        auto* T = new TTable(&Form);
        T->SetTableName(Path);
        for (int I = 0; I < Count; ++I) {
            auto* F = new TStringField(&Form);
            F->SetFieldName(QStringLiteral("MARK"));
            F->SetSize(20);
            F->SetDataSet(T);
        }
        T->Open();
        benchmark::DoNotOptimize(T->FieldCount());
    }
    State.counters["fields/s"] =
        benchmark::Counter(double(Count) * double(State.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BindFields)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanTable)->Arg(1252)->Arg(936)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanFile)->Arg(1252)->Arg(936)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
