// TQRGroup: break checks, header reprints and the header and footer prints of a group.
#include "engine/group.h"

#include "engine/report.h"
#include "expr/evaluator.h"
#include "expr/qrerror.h"

namespace folio {

// The evaluator is owned by the group. A new group is a group header band.
TQRGroup::TQRGroup(TComponent* AOwner)
    : TQRCustomBand(AOwner), FExpressionEvaluator(std::make_unique<TQREvaluator>())
{
    SetBandType(rbGroupHeader);
    if (HostReport())
        AttachReport(HostReport());
}

TQRGroup::~TQRGroup()
{
    BeginDestroy();
}

void TQRGroup::SetFooterBand(TQRBand* Value)
{
    // Setting the same footer again does nothing. A newly set footer is marked as a group footer;
    // the previous footer keeps its band type.
    if (FFooterBand == Value)
        return;
    SetReference(FFooterBand, Value);
    if (FFooterBand)
        FFooterBand->SetBandType(rbGroupFooter);
}

TQRCustomBand* TQRGroup::GroupFooterBand() const
{
    return FFooterBand;
}

void TQRGroup::SetMaster(TComponent* Value)
{
    auto* Band = qobject_cast<TQRCustomBand*>(Value);
    // Only a report or a band that has a controller is accepted; anything else, null included, is
    // silently refused.
    if (!qobject_cast<TQRCustomReport*>(Value) && !(Band && Band->BandController()))
        return;
    SetReference(FMaster, Value);
    if (TQRCustomReport* Report = HostReport(); Report && !Report->Destroying() && !Loading()) {
        Report->OrderBands();
        Report->PlaceBands();
    }
}

void TQRGroup::AttachReport(TQRCustomReport* Report)
{
    TQRCustomBand::AttachReport(Report);
    // As with controller bands, only a masterless group adopts the report it is placed on.
    if (Report && !FMaster) {
        FMaster = Report;
        FreeNotification(Report);
    }
}

void TQRGroup::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRCustomBand::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == FFooterBand)
        FFooterBand = nullptr;
    if (AComponent == FMaster)
        FMaster = nullptr;
}

void TQRGroup::PrepareGroup()
{
    TQRCustomReport* Report = HostReport();
    // The expression reads the report's run datasets and functions; without a host report it gets
    // neither.
    FExpressionEvaluator->SetSourceDataSets(Report ? Report->RunDataSets() : nullptr);
    FExpressionEvaluator->SetLocalEnvironment(Report ? Report->Functions() : nullptr);
    FExpressionEvaluator->Compile(FExpression);
    // An expression that cannot be computed would make a group that never breaks, silently.
    if (const QString Why = FExpressionEvaluator->CompileError(); !Why.isEmpty())
        throw EQRError(QStringLiteral("%1: the group expression '%2' does not compile: %3")
                           .arg(Name().isEmpty() ? QStringLiteral("group") : Name(), FExpression, Why));
    // With no stored value, the first CheckBreak after preparation restarts the group, so it
    // breaks on the first record.
    FHasValue = false;
    FHeaderPage = 1;
}

void TQRGroup::FinishGroup()
{
    // The compiled expression is dropped along with its datasets; PrepareGroup must run before the
    // next build computes again.
    FExpressionEvaluator->Discard();
    FExpressionEvaluator->SetSourceDataSets(nullptr);
}

bool TQRGroup::ValuesDiffer(const TQREvValue& A, const TQREvValue& B)
{
    // Values of different kinds always differ, so an integer 3 and a float 3.0 cause a break.
    // Floats compare exactly, and two error values never differ.
    if (A.ValueKind != B.ValueKind)
        return true;
    switch (A.ValueKind) {
    case vkInteger:
        return A.IntValue != B.IntValue;
    case vkFloat:
        return A.FloatValue != B.FloatValue;
    case vkString:
        return A.StrValue != B.StrValue;
    case vkBoolean:
        return A.BoolValue != B.BoolValue;
    case vkError:
        break;
    }
    return false;
}

void TQRGroup::CheckBreak()
{
    FBroken = false;
    if (!FHasValue) {
        RestartGroup();
        return;
    }
    TQREvValue Value;
    FExpressionEvaluator->Compute(Value);
    // The stored value is replaced only on a break, so the next comparison is against the value
    // that started the current group.
    if (ValuesDiffer(Value, FLastValue)) {
        FBroken = true;
        FLastValue = Value;
    }
}

void TQRGroup::RestartGroup()
{
    // The current value becomes the new baseline and the group counts as broken. CheckGroupBreaks
    // uses this to restart every group after the one that broke.
    FExpressionEvaluator->Compute(FLastValue);
    FBroken = true;
    FHasValue = true;
}

void TQRGroup::CheckReprint()
{
    TQRCustomReport* Report = HostReport();
    // A reprint needs the option on, a header printed with no footer since, and a page change. For
    // example, a header on page 2 checked on page 3 breaks and records page 3, so a second check
    // on page 3 does not.
    if (FReprintOnNewPage && FHeaderOnPage && Report && Report->CurrentPage() != FHeaderPage) {
        FBroken = true;
        FHeaderPage = Report->CurrentPage();
    } else {
        FBroken = false;
    }
}

void TQRGroup::PrintGroupHeader()
{
    TQRCustomReport* Report = HostReport();
    if (!Report)
        return;
    Report->EmitBand(this);
    FHeaderOnPage = true;
    FHeaderPage = Report->CurrentPage();
}

void TQRGroup::PrintGroupFooter()
{
    // FHeaderOnPage is cleared even without a footer band, so a finished group is never reprinted
    // on later pages.
    if (TQRCustomReport* Report = HostReport(); Report && FFooterBand)
        Report->EmitBand(FFooterBand);
    FHeaderOnPage = false;
}

} // namespace folio
