// CaptureDetailRows: an AfterPrint hook on the detail band that reads its text controls.
#include "cli/detailrows.h"

#include "controls/customlabel.h"
#include "engine/band.h"
#include "engine/handlers.h"
#include "engine/printablesize.h"
#include "engine/report.h"
#include "platform/core/errors.h"

#include <algorithm>

namespace folio::cli {

namespace {

// The text a control printed: its lines for a memo field, else its print text.
QString PrintedText(const TQRCustomLabel& L)
{
    return L.TextFromCaption() ? L.PrintText() : L.SourceLines().join(QLatin1Char('\n'));
}

} // namespace

void CaptureDetailRows(TQRCustomReport& Report, const QString& Definition,
                       std::function<void(const QStringList& Cells)> Row)
{
    QList<TQRCustomBand*> Details;
    for (TQRCustomBand* B : Report.findChildren<TQRCustomBand*>())
        if (B->BandType() == rbDetail || B->BandType() == rbSubDetail)
            Details.append(B);
    if (Details.size() != 1)
        throw EPlatformError(Definition,
                             Details.isEmpty()
                                 ? QStringLiteral("CSV export needs a detail band: the report has none")
                                 : QStringLiteral("CSV export needs one detail band: the report has %1, "
                                                  "whose rows are not one table")
                                       .arg(Details.size()));
    TQRCustomBand* Band = Details.front();
    // The columns, in the order a reader takes them; fixed once the definition is loaded.
    QList<TQRCustomLabel*> Columns;
    for (TQRPrintable* P : Band->ChildPrintables())
        if (auto* L = qobject_cast<TQRCustomLabel*>(P); L && L->Enabled())
            Columns.append(L);
    std::stable_sort(Columns.begin(), Columns.end(), [](TQRCustomLabel* A, TQRCustomLabel* B) {
        if (A->Size()->Left() != B->Size()->Left())
            return A->Size()->Left() < B->Size()->Left();
        return A->Size()->Top() < B->Size()->Top();
    });
    const QString Named = Band->AfterPrintName();
    Band->SetOnAfterPrint([Columns, Named, Row = std::move(Row)](TQRCustomBand* Sender, bool Printed) {
        if (!Named.isEmpty())
            InvokeHandler<TBandAfterPrintHandler>(Sender, "AfterPrint", Named, Sender, Printed);
        if (!Printed)
            return;
        QStringList Cells;
        Cells.reserve(Columns.size());
        // A control a handler turned off for this row leaves its cell empty, so the columns stay in place.
        for (TQRCustomLabel* L : Columns)
            Cells.append(L->Enabled() ? PrintedText(*L) : QString());
        Row(Cells);
    });
}

} // namespace folio::cli
