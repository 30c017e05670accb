// Building a one-column detail report over 1,000,000 in-memory records into the page store: records and
// pages per second, peak memory, and how much of it the per-record message pump takes.
#include "controls/shape.h"
#include "engine/report.h"
#include "expr/environment.h"
#include "platform/data/dataset.h"
#include "printer/printer.h"
#include "processstats.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

using namespace folio;

namespace {

// Count records with no fields: the cost measured is the engine's, not the data's.
class TCountDataSet : public TDataSet
{
public:
    // Stands for Count records that have no fields; the position is only an index, and Prior can
    // take it below zero.
    explicit TCountDataSet(int Count) : FCount(Count) {}
    bool Active() const override { return FActive; }
    void SetActive(bool Value) override { FActive = Value; }
    void First() override { FRecord = 0; }
    void Next() override { ++FRecord; }
    void Prior() override { --FRecord; }
    // With Count = 3, records 0, 1 and 2 are visited; with Count = 0, Eof is true straight after
    // First.
    bool Eof() const override { return FRecord >= FCount; }
    bool Bof() const override { return FRecord == 0; }
    int RecordCount() const override { return FCount; }
    int FieldCount() const override { return 0; }
    TField* Fields(int) const override { return nullptr; }

private:
    int FCount;
    int FRecord = 0;
    bool FActive = false;
};

// Wall time of one build in seconds, and the pages it produced.
struct TRun
{
    double Seconds;
    int Pages;
};

// One detail band 100 high holding a 500 by 80 shape in native units, over Records field-less
// records. Only BuildToPageStore is timed; building the report and opening the data are not.
TRun Build(int Records, int PumpInterval)
{
    TQRReport R;
    R.SetUnits(TQRUnit::Native);
    auto* Detail = new TQRBand(&R);
    Detail->SetBandType(rbDetail);
    Detail->Size()->SetHeight(100);
    auto* Shape = new TQRShape(Detail);
    Shape->Size()->SelectUnit(TQRUnit::Native);
    Shape->Size()->SetWidth(500);
    Shape->Size()->SetHeight(80);
    TCountDataSet Data(Records);
    Data.Open();
    R.SetDataSet(&Data);
    // Set through a class-level call, so each build sets its interval before timing, and PumpCost
    // sets 0 again for itself.
    TQRCustomReport::SetPumpInterval(PumpInterval);
    QElapsedTimer T;
    T.start();
    const auto P = R.BuildToPageStore();
    return {T.nsecsElapsed() / 1e9, P->PagesProduced()};
}

// Calls the message pump Calls times on an empty report, giving the bare cost a build pays when it
// pumps on every record.
double PumpCost(int Calls)
{
    TQRCustomReport::SetPumpInterval(0);
    TQRReport R;
    QElapsedTimer T;
    T.start();
    for (int I = 0; I < Calls; ++I)
        R.ProcessMessages();
    return T.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    InitializeEvaluator();
    // The record count comes from the first argument; atoi yields 0 for text that is not a number.
    const int Records = argc > 1 ? atoi(argv[1]) : 1000000;
    const double Pump = PumpCost(Records);
    std::printf("message pump alone: %d calls in %.3f s (%.0f ns a call)\n", Records, Pump,
                Pump / Records * 1e9);
    // Interval 0 pumps on every record and 5 pumps every 5 ms, as the printed labels say; the gap
    // between the two runs is the pump's share.
    for (int Interval : {0, 5}) {
        const TRun Run = Build(Records, Interval);
        std::printf("pump %s: %d records, %d pages in %.3f s: %.0f records/s, %.0f pages/s\n",
                    Interval ? "every 5 ms" : "every record", Records, Run.Pages, Run.Seconds,
                    Records / Run.Seconds, Run.Pages / Run.Seconds);
    }
    // The peak value in megabytes times 1024 is printed as kB: 12.5 becomes 12800.
    std::printf("peak memory: %.0f kB\n", bench::StatusMegabytes("VmHWM:") * 1024);
    FinalizeEvaluator();
    return 0;
}
