// TQRExpr: compile per build, register for data-advance notices, compute at each print.
#include "controls/expr.h"

#include "controls/printtext.h"
#include "engine/band.h"
#include "engine/controller.h"
#include "engine/report.h"
#include "expr/evaluator.h"

namespace folio {

TQRExpr::TQRExpr(TComponent* AOwner) : TQRCustomLabel(AOwner), FEvaluator(std::make_unique<TQREvaluator>())
{
    // Runs the setter with an empty text so that a new control's caption reads "(none)" rather
    // than being blank.
    SetExpression(QString());
}

TQRExpr::~TQRExpr()
{
    BeginDestroy();
}

void TQRExpr::SetExpression(const QString& Value)
{
    FExpression = Value;
    SetCaption(Value.isEmpty() ? QStringLiteral("(none)") : Value);
}

void TQRExpr::SetMask(const QString& Value)
{
    FMask = Value;
    // Re-applies the stored expression, which only resets the caption to the expression text; the
    // mask itself is first used in PrintAt.
    SetExpression(FExpression);
}

void TQRExpr::SetMaster(TComponent* Value)
{
    SetReference(FMaster, Value);
}

void TQRExpr::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRCustomLabel::Notification(AComponent, Operation);
    // Drops the master once it is removed, so BeginRun never casts a pointer to a destroyed
    // component.
    if (Operation == TOperation::opRemove && AComponent == FMaster)
        FMaster = nullptr;
}

void TQRExpr::BeginRun()
{
    TQRCustomLabel::BeginRun();
    TQRCustomReport* Report = HostReport();
    FEvaluator->SetSourceDataSets(Report ? Report->RunDataSets() : nullptr);
    FEvaluator->SetLocalEnvironment(Report ? Report->Functions() : nullptr);
    FEvaluator->Compile(FExpression);
    // Registration follows the master: a report takes this control as a print client, and a band's
    // controller takes it as a data client; without a master, only an expression with an aggregate
    // is registered with the host report.
    if (auto* MasterReport = qobject_cast<TQRCustomReport*>(FMaster)) {
        MasterReport->AddPrintClient(this);
    } else if (auto* MasterBand = qobject_cast<TQRCustomBand*>(FMaster)) {
        if (TQRCustomController* C = MasterBand->BandController())
            C->AddDataClient(this);
    } else if (!FMaster && Report && FEvaluator->HasAggregate()) {
        Report->AddPrintClient(this);
    }
    // Aggregates start from zero at each run, whatever the previous run left in them.
    FEvaluator->ClearAggregates();
}

void TQRExpr::ReceiveNotice(QObject* Sender, int Code)
{
    TQRCustomLabel::ReceiveNotice(Sender, Code);
    if (Code == 0)
        FEvaluator->Accumulate();
}

void TQRExpr::PrintAt(int X, int Y)
{
    if (!TakesPart())
        return;
    SetPrintText(QRValuePrintText(FEvaluator->Compute(), FMask));
    TQRCustomLabel::PrintAt(X, Y);
    // With ResetAfterPrint each printed value starts a fresh total, so prints after records 1–3
    // and after records 4–5 show each part's sum alone.
    if (FResetAfterPrint)
        FEvaluator->ClearAggregates();
}

void TQRExpr::EndRun()
{
    // Releases this run's datasets from the evaluator before the base class ends its run.
    FEvaluator->SetSourceDataSets(nullptr);
    FEvaluator->Discard();
    TQRCustomLabel::EndRun();
    // Set last, after the base class's EndRun, so the caption shows the expression text again
    // between runs.
    SetExpression(FExpression);
}

} // namespace folio
