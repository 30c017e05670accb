// TQRSubDetail: its settings, held by its controller, and its header and footer switches.
#include "engine/subdetail.h"

#include "engine/controller.h"
#include "engine/handlers.h"
#include "engine/report.h"
#include "platform/data/dataset.h"

namespace folio {

// ---- TQRSubDetailGroupBands ----

TQRSubDetailGroupBands::TQRSubDetailGroupBands(TQRSubDetail* SubDetail)
    : TPersistent(SubDetail), FSubDetail(SubDetail)
{
}

bool TQRSubDetailGroupBands::HasHeader() const
{
    return FSubDetail->HeaderBand() != nullptr;
}

bool TQRSubDetailGroupBands::HasFooter() const
{
    return FSubDetail->FooterBand() != nullptr;
}

// Switching on does nothing while the sub-detail has no host report. Switching off detaches the
// band before deleting it, so the controller never holds the freed band.
void TQRSubDetailGroupBands::SetHasHeader(bool Value)
{
    TQRCustomReport* Report = FSubDetail->HostReport();
    if (Value && !HasHeader() && Report) {
        FSubDetail->SetHeaderBand(Report->CreateBandOfType(rbGroupHeader));
    } else if (!Value && HasHeader()) {
        TQRCustomBand* Band = FSubDetail->HeaderBand();
        FSubDetail->SetHeaderBand(nullptr);
        delete Band;
    }
}

// Follows the same rules as SetHasHeader, for the group footer.
void TQRSubDetailGroupBands::SetHasFooter(bool Value)
{
    TQRCustomReport* Report = FSubDetail->HostReport();
    if (Value && !HasFooter() && Report) {
        FSubDetail->SetFooterBand(Report->CreateBandOfType(rbGroupFooter));
    } else if (!Value && HasFooter()) {
        TQRCustomBand* Band = FSubDetail->FooterBand();
        FSubDetail->SetFooterBand(nullptr);
        delete Band;
    }
}

// ---- TQRSubDetail ----

TQRSubDetail::TQRSubDetail(TComponent* AOwner)
    : TQRControllerBand(AOwner), FBands(new TQRSubDetailGroupBands(this))
{
    // The controller prints even with no data by default, which matches the PrintIfEmpty class
    // info.
    SetBandType(rbSubDetail);
    Controller()->SetPrintIfEmpty(true);
}

TQRSubDetail::~TQRSubDetail()
{
    // Called first, before any member is destroyed.
    BeginDestroy();
}

TDataSet* TQRSubDetail::DataSet() const
{
    return Controller()->DataSet();
}

// Moves the free notification from the old dataset to the new one, so a freed dataset is reported
// to this band.
void TQRSubDetail::SetDataSet(TDataSet* Value)
{
    if (DataSet())
        RemoveFreeNotification(DataSet());
    Controller()->SetDataSet(Value);
    if (Value)
        FreeNotification(Value);
}

TQRCustomBand* TQRSubDetail::HeaderBand() const
{
    return Controller()->HeaderBand();
}

void TQRSubDetail::SetHeaderBand(TQRCustomBand* Value)
{
    // The notification is dropped only when the band really changes. Setting the same band again
    // keeps it watched.
    if (HeaderBand() && HeaderBand() != Value)
        RemoveFreeNotification(HeaderBand());
    Controller()->SetHeaderBand(Value);
    if (Value) {
        // Whatever type the band had, it becomes a group header here.
        Value->SetBandType(rbGroupHeader);
        FreeNotification(Value);
    }
}

TQRCustomBand* TQRSubDetail::FooterBand() const
{
    return Controller()->FooterBand();
}

void TQRSubDetail::SetFooterBand(TQRCustomBand* Value)
{
    if (FooterBand() && FooterBand() != Value)
        RemoveFreeNotification(FooterBand());
    Controller()->SetFooterBand(Value);
    if (Value) {
        Value->SetBandType(rbGroupFooter);
        FreeNotification(Value);
    }
}

bool TQRSubDetail::PrintBefore() const
{
    return Controller()->PrintBefore();
}

void TQRSubDetail::SetPrintBefore(bool Value)
{
    // An unchanged value returns early, so the report bands are not reordered for nothing.
    if (Value == PrintBefore())
        return;
    Controller()->AssignPrintBefore(Value);
    ReorderReportBands();
}

bool TQRSubDetail::PrintIfEmpty() const
{
    return Controller()->PrintIfEmpty();
}

void TQRSubDetail::SetPrintIfEmpty(bool Value)
{
    Controller()->SetPrintIfEmpty(Value);
}

void TQRSubDetail::SetOnNeedData(TQROnNeedDataEvent Handler)
{
    Controller()->SetNeedDataHandler(std::move(Handler));
}

void TQRSubDetail::SetOnNeedDataName(const QString& Value)
{
    FOnNeedDataName = Value;
    // An empty name clears any handler, including one set through SetOnNeedData.
    if (Value.isEmpty()) {
        Controller()->SetNeedDataHandler(nullptr);
        return;
    }
    // The lambda reads FOnNeedDataName each time it runs, so a later rename takes effect without a
    // new handler.
    Controller()->SetNeedDataHandler([this](QObject* Sender, bool& MoreData) {
        InvokeHandler<TNeedDataHandler>(this, "OnNeedData", FOnNeedDataName, Sender, MoreData);
    });
}

void TQRSubDetail::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRControllerBand::Notification(AComponent, Operation);
    // The controller drops its own references; nothing else is held here.
}

} // namespace folio
