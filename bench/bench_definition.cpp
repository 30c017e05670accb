// Reading and writing definition text: a report-sized definition and a large one whose components all
// refer to one table (the removal-notice links must not grow quadratically).
#include "platform/core/classregistry.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace folio {

// A control with a caption, a float, a set of flags and a reference.
class TBenchItem : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER FCaption)
    Q_PROPERTY(long double Extent MEMBER FExtent)
    Q_PROPERTY(int Left MEMBER FLeft)
    Q_PROPERTY(folio::TComponent* Link READ Link WRITE SetLink)
public:
    // Attaches the item to AOwner through the TComponent constructor; the default of null gives a
    // root with no owner, as Root in MakeDefinition is.
    explicit TBenchItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // BeginDestroy is called from this class's own destructor body, so any virtual call made
    // during it still dispatches to TBenchItem's overrides rather than only to the base ones.
    ~TBenchItem() override { BeginDestroy(); }
    TComponent* Link() const { return FLink; }
    // Releases the free notification on the old link before taking the new one, so the item stays
    // registered only with the component FLink holds; V may be null to clear the link.
    void SetLink(TComponent* V)
    {
        if (FLink)
            RemoveFreeNotification(FLink);
        FLink = V;
        if (V)
            FreeNotification(V);
    }
    QString FCaption;
    long double FExtent = 0;
    int FLeft = 0;

protected:
    // Clears FLink only when the component it points to reports removal, so Link never returns a
    // component that has been destroyed; notices about any other component are ignored.
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        if (Operation == TOperation::opRemove && AComponent == FLink)
            FLink = nullptr;
    }

private:
    TComponent* FLink = nullptr;
};

// Builds Table1 plus Count labels under one root, each label linked to Table1, and returns the
// written text. The root is a local, so only the text outlives the call.
static QString MakeDefinition(int Count)
{
    RegisterClass<TBenchItem>(QStringLiteral("TBenchItem"));
    TBenchItem Root;
    Root.SetName(QStringLiteral("Form2"));
    auto* Table = new TBenchItem(&Root);
    Table->SetName(QStringLiteral("Table1"));
    for (int I = 0; I < Count; ++I) {
        auto* C = new TBenchItem(&Root);
        C->SetName(QStringLiteral("QRLabel%1").arg(I));
        C->FCaption = QStringLiteral("Label %1 \u547C\u53EB").arg(I);
        // A long double with many significant digits, so float writing is exercised; I = 3 gives
        // 317.4999999999999.
        C->FExtent = 105.8333333333333L * I;
        C->FLeft = I;
        C->SetLink(Table);
    }
    return TWriter().Write(&Root);
}

static void BM_ReadDefinition(benchmark::State& State)
{
    const QString Text = MakeDefinition(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        // A fresh tree is read and freed in every iteration, so its destruction, including the
        // removal notices to Table1, is timed as well.
        std::unique_ptr<TComponent> Root(TReader(QStringLiteral("bench.qrd")).Read(Text));
        benchmark::DoNotOptimize(Root.get());
    }
    // A QString holds 16-bit code units, so its size times 2 is its byte count: 1,000 characters
    // count as 2,000 bytes an iteration.
    State.SetBytesProcessed(State.iterations() * Text.size() * 2);
    State.counters["components"] = static_cast<double>(State.range(0));
}
BENCHMARK(BM_ReadDefinition)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_WriteDefinition(benchmark::State& State)
{
    const QString Text = MakeDefinition(static_cast<int>(State.range(0)));
    // The tree is read back once, outside the loop, so only writing is timed.
    std::unique_ptr<TComponent> Root(TReader(QStringLiteral("bench.qrd")).Read(Text));
    for (auto _ : State) {
        const QString Out = TWriter().Write(Root.get());
        benchmark::DoNotOptimize(Out.size());
    }
    State.SetBytesProcessed(State.iterations() * Text.size() * 2);
}
BENCHMARK(BM_WriteDefinition)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace folio

// TBenchItem declares Q_OBJECT in this .cpp, so its generated meta-object code is included at the
// end of the file.
BENCHMARK_MAIN();
#include "bench_definition.moc"
