// Compiles and computes arbitrary expression texts: as an expression over a small dataset and a report
// environment, and as an environment entry of its own. Nothing may crash, hang or read out of bounds.
#include "../tests/expr/support_dataset.h"
#include "expr/environment.h"
#include "expr/evaluator.h"

#include <QString>
#include <cstddef>
#include <cstdint>

using namespace folio;
using namespace folio::test;

namespace {

struct TWorld
{
    TMemoryDataSet Table{QStringLiteral("Table1")};
    TQRDataSetList List;
    TQREvEnvironment Functions;

    TWorld()
    {
        Table.AddField(QStringLiteral("MONEY"), ftFloat);
        Table.AddField(QStringLiteral("NAME"), ftString);
        Table.AddField(QStringLiteral("QTY"), ftInteger);
        Table.AddField(QStringLiteral("DATE"), ftDate);
        Table.AddField(QStringLiteral("X"), ftUnknown);
        Table.AddRow({12.5, QStringLiteral("Ann"), 3, QDate(2024, 3, 4), 1});
        Table.AddRow({250.0, QStringLiteral("Bob"), -7, QDate(2023, 1, 1), QStringLiteral("x")});
        Table.AddRow({0.0, QString(), 0, QDate(), true});
        Table.Open();
        List.append(&Table);
        Functions.DefineEntry(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
        Functions.DefineEntry(QStringLiteral("REPORTTITLE"), QStringLiteral("'Title'"));
        Functions.DefineEntry(QStringLiteral("LOOP"), QStringLiteral("LOOP + 1"));
        Functions.DefineEntry(QStringLiteral("TOTAL"), QStringLiteral("SUM(MONEY)"));
        Functions.SetSourceDataSets(&List);
        Functions.Activate();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static TWorld* World = new TWorld;
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));

    TQREvaluator E;
    E.SetSourceDataSets(&World->List);
    E.SetLocalEnvironment(&World->Functions);
    E.Compile(Text);
    E.ClearAggregates();
    for (World->Table.First(); !World->Table.Eof(); World->Table.Next()) {
        E.Accumulate();
        TQREvValue V = E.Compute();
        (void)QREvValueText(V);
    }
    (void)E.HasAggregate();
    E.Discard();

    // The same text as an entry that others refer to.
    TQREvEnvironment Local;
    Local.DefineEntry(QStringLiteral("F"), Text);
    Local.DefineEntry(QStringLiteral("G"), QStringLiteral("F + F"));
    Local.Activate();
    TQREvValue V;
    Local.EntryValue(QStringLiteral("G"), V);
    Local.Deactivate();
    return 0;
}
