// Controllers: the controller tree, the data loop with its message pumping and progress, groups.
#include "engine/controller.h"

#include "engine/band.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "expr/environment.h"
#include "platform/core/errors.h"
#include "platform/data/dataset.h"
#include "platform/sql/query.h"
#include "platform/text/datetimeparse.h"
#include "printer/printer.h"

namespace folio {

// ---- TQRCustomController ----

TQRCustomController::TQRCustomController(TComponent* AOriginalOwner)
    : TComponent(nullptr), FOriginalOwner(AOriginalOwner), FActingComponent(this)
{
}

TQRCustomController::~TQRCustomController()
{
    BeginDestroy();
}

// Accepts null, a report, another controller, or a band that owns a controller. Anything else, and
// the controller itself, are ignored, leaving the master unchanged.
void TQRCustomController::SetMasterComponent(TComponent* Value)
{
    if (Value == this)
        return;
    const bool Accepted = !Value || qobject_cast<TQRCustomReport*>(Value) ||
                          qobject_cast<TQRCustomController*>(Value) ||
                          (qobject_cast<TQRCustomBand*>(Value) &&
                           static_cast<TQRCustomBand*>(Value)->BandController() != nullptr);
    if (!Accepted)
        return;
    SetReference(FMasterComponent, Value);
}

// On removal, clears the master and drops the component from all four lists, so none of them keeps
// a pointer to the departing component.
void TQRCustomController::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == FMasterComponent)
        FMasterComponent = nullptr;
    // The component is being destroyed, so it is compared by address only, never cast to its class: every
    // class held here has TComponent as its first base, at the same address.
    const auto Drop = [AComponent](auto& List) {
        List.removeIf([AComponent](const auto* Item) {
            return static_cast<const void*>(Item) == static_cast<const void*>(AComponent);
        });
    };
    Drop(FBeforeList);
    Drop(FAfterList);
    Drop(FGroupList);
    Drop(FClientList);
}

// Rebuilds the before, after and group lists from the components owned by the acting component's
// owner (a controller's original owner when the acting component is a controller), and also by the
// acting component itself when it differs. Every controller, or band's controller, whose master is
// the acting component joins the before or after list according to its PrintBefore setting, takes
// this report and collects its own tree. Group bands mastered by the acting component join the
// group list in ownership order.
void TQRCustomController::CollectTree()
{
    if (Destroying())
        return;
    FBeforeList.clear();
    FAfterList.clear();
    FGroupList.clear();
    QList<TComponent*> Search;
    auto AddOwned = [&Search](TComponent* Holder) {
        if (!Holder)
            return;
        Search += Holder->OwnedComponents();
    };
    auto* ActingController = qobject_cast<TQRCustomController*>(FActingComponent);
    AddOwned(ActingController ? ActingController->FOriginalOwner : FActingComponent->Owner());
    if (FActingComponent != (ActingController ? ActingController->FOriginalOwner : FActingComponent->Owner()))
        AddOwned(FActingComponent);
    for (TComponent* C : Search) {
        TQRCustomController* Sub = qobject_cast<TQRCustomController*>(C);
        auto* Band = qobject_cast<TQRCustomBand*>(C);
        if (!Sub && Band)
            Sub = Band->BandController();
        // A band that owns a controller is handled only as that controller, never also as a group
        // band, even when its controller has another master.
        if (Sub && Sub != this) {
            if (Sub->FMasterComponent == FActingComponent) {
                Sub->FOwnerReport = FOwnerReport;
                (Sub->FPrintBefore ? FBeforeList : FAfterList).append(Sub);
                Sub->CollectTree();
            }
            continue;
        }
        // Group bands already being destroyed are skipped.
        if (Band && Band->IsGroup() && Band->GroupMaster() == FActingComponent && !Band->Destroying()) {
            FGroupList.append(Band);
            Band->AttachReport(FOwnerReport);
        }
    }
    ListDataSets();
}

void TQRCustomController::ListBands(QList<TQRCustomBand*>& Bands)
{
    Q_UNUSED(Bands);
}

void TQRCustomController::ListDataSets() {}

// The data client list is cleared at the start of every run, so printables register again through
// AddDataClient. Sub-controllers are prepared before this controller's groups.
void TQRCustomController::PrepareRun()
{
    FClientList.clear();
    for (TQRCustomController* C : std::as_const(FBeforeList))
        C->PrepareRun();
    for (TQRCustomController* C : std::as_const(FAfterList))
        C->PrepareRun();
    for (TQRCustomBand* G : std::as_const(FGroupList))
        G->PrepareGroup();
}

void TQRCustomController::FinishRun()
{
    for (TQRCustomController* C : std::as_const(FBeforeList))
        C->FinishRun();
    for (TQRCustomController* C : std::as_const(FAfterList))
        C->FinishRun();
    for (TQRCustomBand* G : std::as_const(FGroupList))
        G->FinishGroup();
}

void TQRCustomController::RunBeforeList()
{
    for (TQRCustomController* C : std::as_const(FBeforeList))
        C->RunData();
}

void TQRCustomController::RunAfterList()
{
    for (TQRCustomController* C : std::as_const(FAfterList))
        C->RunData();
}

// The base controller has no bands of its own, so printing an empty run only runs its
// sub-controllers.
void TQRCustomController::PrintWhenEmpty()
{
    RunBeforeList();
    RunAfterList();
}

// Without data of its own, the base controller prints only when PrintIfEmpty is set.
void TQRCustomController::RunData()
{
    if (FPrintIfEmpty)
        PrintWhenEmpty();
}

void TQRCustomController::AddDataClient(TQRPrintable* Client)
{
    FClientList.append(Client);
}

void TQRCustomController::NotifyDataClients(int Operation)
{
    for (TQRPrintable* P : std::as_const(FClientList))
        P->ReceiveNotice(this, Operation);
}

// ---- Groups ----

bool TQRCustomController::CheckGroupBreaks()
{
    // Groups are checked outermost first, and checking stops at the first broken group; every
    // group after it is restarted instead of checked. For example, with groups A, B and C, if B
    // breaks, C is restarted and A stays unbroken. Returns whether any group broke.
    qsizetype Broken = -1;
    for (qsizetype I = 0; I < FGroupList.size(); ++I) {
        FGroupList[I]->CheckBreak();
        if (FGroupList[I]->Broken()) {
            Broken = I;
            break;
        }
    }
    if (Broken < 0)
        return false;
    // An outer break restarts every inner group.
    for (qsizetype I = Broken + 1; I < FGroupList.size(); ++I)
        FGroupList[I]->RestartGroup();
    return true;
}

void TQRCustomController::PrintBrokenGroupHeaders()
{
    for (TQRCustomBand* G : std::as_const(FGroupList))
        if (G->Broken())
            G->PrintGroupHeader();
}

void TQRCustomController::PrintBrokenGroupFooters()
{
    // Footers print innermost first, the reverse of the header order.
    for (qsizetype I = FGroupList.size() - 1; I >= 0; --I)
        if (FGroupList[I]->Broken())
            FGroupList[I]->PrintGroupFooter();
}

// Used after the data ends, so that the next PrintBrokenGroupFooters prints footers for the groups
// not marked broken by the last check, and skips the others.
void TQRCustomController::InvertGroupBreaks()
{
    for (TQRCustomBand* G : std::as_const(FGroupList))
        G->SetBroken(!G->Broken());
}

// Does nothing while any group is already broken. Otherwise, before-list sub-controllers go first.
// In this controller, the first group whose CheckReprint marks it broken restarts the groups
// inside it, and every broken header prints. After-list sub-controllers go last.
void TQRCustomController::ReprintGroupHeaders()
{
    for (TQRCustomBand* G : std::as_const(FGroupList))
        if (G->Broken())
            return;
    for (TQRCustomController* C : std::as_const(FBeforeList))
        C->ReprintGroupHeaders();
    for (qsizetype I = 0; I < FGroupList.size(); ++I) {
        FGroupList[I]->CheckReprint();
        if (FGroupList[I]->Broken()) {
            for (qsizetype J = I + 1; J < FGroupList.size(); ++J)
                FGroupList[J]->RestartGroup();
            PrintBrokenGroupHeaders();
            break;
        }
    }
    for (TQRCustomController* C : std::as_const(FAfterList))
        C->ReprintGroupHeaders();
}

// ---- TQRController ----

TQRController::~TQRController()
{
    BeginDestroy();
}

void TQRController::SetDataSet(TDataSet* Value)
{
    SetReference(FDataSet, Value);
}

void TQRController::SetBand(TQRCustomBand*& Field, TQRCustomBand* Value)
{
    if (Field == Value)
        return;
    TQRCustomBand* Old = Field;
    Field = Value;
    // Stop watching the old band unless another role still holds it.
    if (Old && Old != FDetailBand && Old != FHeaderBand && Old != FFooterBand)
        RemoveFreeNotification(Old);
    // The new band is watched so that Notification can clear the role when the band is removed.
    if (Value)
        FreeNotification(Value);
}

void TQRController::SetDetailBand(TQRCustomBand* Value)
{
    SetBand(FDetailBand, Value);
}

void TQRController::SetHeaderBand(TQRCustomBand* Value)
{
    SetBand(FHeaderBand, Value);
}

void TQRController::SetFooterBand(TQRCustomBand* Value)
{
    SetBand(FFooterBand, Value);
}

// Clears the data set and every band role that points at the removed component; one band can clear
// several roles.
void TQRController::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRCustomController::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == FDataSet)
        FDataSet = nullptr;
    if (AComponent == FDetailBand)
        FDetailBand = nullptr;
    if (AComponent == FHeaderBand)
        FHeaderBand = nullptr;
    if (AComponent == FFooterBand)
        FFooterBand = nullptr;
}

// The data set is listed only when it is active and the report keeps a list of run data sets.
void TQRController::ListDataSets()
{
    if (FDataSet && FDataSet->Active() && FOwnerReport && FOwnerReport->RunDataSets())
        FOwnerReport->RunDataSets()->append(FDataSet);
}

// Lists bands in print order: header, group headers outermost first, before-list bands, detail,
// after-list bands, group footers innermost first, and footer. Each band is followed by its child
// chain, and a chain stops at the first band already listed.
void TQRController::ListBands(QList<TQRCustomBand*>& Bands)
{
    auto Add = [&Bands](TQRCustomBand* B) {
        // Each band with its chain of child bands, never twice.
        for (; B; B = B->FindChildBand()) {
            if (Bands.contains(B))
                return;
            Bands.append(B);
        }
    };
    Add(FHeaderBand);
    for (TQRCustomBand* G : std::as_const(FGroupList))
        Add(G);
    for (TQRCustomController* C : std::as_const(FBeforeList))
        C->ListBands(Bands);
    Add(FDetailBand);
    for (TQRCustomController* C : std::as_const(FAfterList))
        C->ListBands(Bands);
    for (qsizetype I = FGroupList.size() - 1; I >= 0; --I)
        Add(FGroupList[I]->GroupFooterBand());
    Add(FFooterBand);
}

void TQRController::PrepareRun()
{
    TQRCustomController::PrepareRun();
    FRefreshQueryParams = false;
    auto* Query = qobject_cast<TQuery*>(FDataSet);
    // Query parameters are refreshed before each data loop only if at least one parameter name,
    // upper-cased, is an entry of the report's expression environment.
    if (!Query || Query->ParamCount() == 0 || !FOwnerReport)
        return;
    TQREvEnvironment* Functions = FOwnerReport->Functions();
    for (int I = 0; I < Query->ParamCount(); ++I)
        if (Functions->IndexOf(Query->Params().Items(I)->Name().toUpper()) >= 0)
            FRefreshQueryParams = true;
}

// Prints an empty form in band order. Callers check that a report is set.
void TQRController::PrintWhenEmpty()
{
    FOwnerReport->EmitBand(FHeaderBand);
    RunBeforeList();
    FOwnerReport->EmitBand(FDetailBand);
    RunAfterList();
    FOwnerReport->EmitBand(FFooterBand);
}

void TQRController::RunData()
{
    // Stays 1 unless the report's RecordCount is read. It is only used as a divisor for progress.
    int RecordCount = 1;
    for (TQRCustomBand* G : std::as_const(FGroupList))
        G->ClearGroupValue();
    const bool Active = FDataSet && FDataSet->Active();
    // With no active data set and no NeedData handler, or with no report, only the empty form can
    // print.
    if ((!Active && !FNeedDataHandler) || !FOwnerReport) {
        if (FPrintIfEmpty && FOwnerReport)
            PrintWhenEmpty();
        return;
    }
    TQRCustomReport* R = FOwnerReport;
    bool More = true;
    // Without an active data set, the NeedData handler decides record by record whether another
    // one follows, starting with the first.
    const bool FromDataSet = Active;
    if (FromDataSet) {
        if (FRefreshQueryParams)
            RefreshQueryParameters(FDataSet, R->Functions());
        FDataSet->First();
        More = !FDataSet->Eof();
        if (auto* Report = qobject_cast<TQRReport*>(R))
            RecordCount = Report->RecordCount();
        // An empty data set prints the empty form, and then the run returns just below because
        // More is false.
        if (!More && FPrintIfEmpty)
            PrintWhenEmpty();
    } else {
        FNeedDataHandler(FActingComponent, More);
    }
    // The detail count is reset, and the detail band is told its controller, even when no record
    // follows.
    FDetailCount = 0;
    if (FDetailBand)
        FDetailBand->SetOwningController(this);
    if (!More)
        return;
    // Pumping messages here lets a cancel requested before the first record stop the run before
    // any header prints.
    R->ProcessMessages();
    if (R->CancelRequested())
        return;
    // Only a controller acting for the report marks its header as just printed and prints the
    // column header. It does the latter only on the first page (CurrentPage 0 or 1) and only when
    // that band is enabled.
    const bool ActsForReport = qobject_cast<TQRCustomReport*>(FActingComponent) != nullptr;
    if (FHeaderBand) {
        R->EmitBand(FHeaderBand);
        if (ActsForReport)
            R->SetHeaderJustPrinted(true);
    }
    if (ActsForReport && R->CurrentPage() <= 1) {
        TQRCustomBand* ColumnHeader = R->FindBandOfType(rbColumnHeader);
        if (ColumnHeader && ColumnHeader->Enabled()) {
            R->EmitBand(ColumnHeader);
            R->SetHeaderJustPrinted(true);
        }
    }
    // The first check marks every group broken, so the first record prints all group headers.
    CheckGroupBreaks();
    // Progress is reported only while driving the report's own data set with a nonzero record
    // count.
    const bool ReportsProgress = FromDataSet && RecordCount != 0 && qobject_cast<TQRReport*>(R) &&
                                 static_cast<TQRReport*>(R)->DataSet() == FDataSet;
    while (More) {
        R->ProcessMessages();
        // A cancelled output ends the run at once: no group footers and no footer band print.
        if (R->ReportPrinter() && R->ReportPrinter()->OutputCancelled())
            return;
        ++FDetailCount;
        PrintBrokenGroupHeaders();
        RunBeforeList();
        R->EmitBand(FDetailBand);
        RunAfterList();
        if (FromDataSet) {
            FDataSet->Next();
            More = !FDataSet->Eof();
        } else {
            More = false;
            FNeedDataHandler(FActingComponent, More);
        }
        if (CheckGroupBreaks()) {
            // Footers print while the last record of the finished group is current.
            if (FromDataSet)
                FDataSet->Prior();
            PrintBrokenGroupFooters();
            if (FromDataSet)
                FDataSet->Next();
        }
        // Integer percentage: for example, with 250 records, the 100th gives 100 * 100 / 250 = 40.
        if (ReportsProgress && R->ReportPrinter())
            R->ReportPrinter()->ReportProgress(FDetailCount * 100 / RecordCount);
    }
    InvertGroupBreaks();
    PrintBrokenGroupFooters();
    if (!FFooterBand)
        return;
    // The footer needs an open page, so one is opened when none has been yet.
    if (R->CurrentPage() == 0)
        R->OpenPage();
    // A footer taller than the space left moves to the next column first, unless the current
    // column is still fresh.
    if (FFooterBand->Size()->Height() > R->SpaceLeft() && !R->ColumnIsFresh())
        R->AdvanceColumn();
    R->EmitBand(FFooterBand);
}

// ---- Query parameters ----

void RefreshQueryParameters(TDataSet* DataSet, TQREvEnvironment* Environment)
{
    // Only a query with parameters gets any work, and only parameters that name an environment
    // entry are set. A value whose kind does not match the parameter's data type, or a type not
    // listed, leaves that parameter as it was.
    auto* Query = qobject_cast<TQuery*>(DataSet);
    if (!Query || !Environment)
        return;
    // Closed first, so the new parameter values are used when the query opens again at the end.
    Query->Close();
    for (int I = 0; I < Query->ParamCount(); ++I) {
        TParam* P = Query->Params().Items(I);
        if (Environment->IndexOf(P->Name()) < 0)
            continue;
        TQREvValue V;
        Environment->EntryValue(P->Name(), V);
        // Dates and times given as text read the way the locale writes them (the DATE and TIME
        // functions' own texts among them); text that is no date stops the run with its name.
        auto Convert = [&](auto Parse) {
            try {
                return Parse(V.StrValue);
            } catch (const EPlatformError& E) {
                // The failing parameter is named in the message, and the error is raised under the
                // query's name.
                throw EPlatformError(Query->Name(),
                                     QStringLiteral("parameter %1: %2").arg(P->Name(), E.Reason()));
            }
        };
        switch (P->DataType()) {
        case ftString:
            if (V.ValueKind == vkString)
                P->SetAsString(V.StrValue);
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
            if (V.ValueKind == vkInteger)
                P->SetAsInteger(V.IntValue);
            break;
        case ftBoolean:
            if (V.ValueKind == vkBoolean)
                P->SetAsBoolean(V.BoolValue);
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            if (V.ValueKind == vkFloat)
                P->SetAsFloat(V.FloatValue);
            break;
        case ftDate:
            if (V.ValueKind == vkString)
                P->SetAsDate(Convert([](const QString& T) { return StrToDate(T); }));
            break;
        case ftTime:
            if (V.ValueKind == vkString)
                P->SetAsTime(Convert([](const QString& T) { return StrToTime(T); }));
            break;
        case ftDateTime:
            if (V.ValueKind == vkString)
                P->SetAsDateTime(Convert([](const QString& T) { return StrToDateTime(T); }));
            break;
        default:
            break;
        }
    }
    Query->Open();
}

} // namespace folio
