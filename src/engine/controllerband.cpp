// TQRControllerBand: the band's own controller and its master link.
#include "engine/controllerband.h"

#include "engine/controller.h"
#include "engine/designmessages.h"
#include "engine/report.h"

namespace folio {

TQRControllerBand::TQRControllerBand(TComponent* AOwner)
    : TQRCustomBand(AOwner), FBandController(new TQRController(this))
{
    FBandController->SetDetailBand(this);
    FBandController->SetActingComponent(this);
    FBandController->AssignPrintBefore(false);
    // A band created directly on a host report is attached at once, so the report becomes its
    // master and its controller's master.
    if (HostReport())
        AttachReport(HostReport());
}

TQRControllerBand::~TQRControllerBand()
{
    // BeginDestroy comes before the controller is deleted. Nulling FBandController lets a later
    // Notification during destruction skip the controller.
    BeginDestroy();
    delete FBandController;
    FBandController = nullptr;
}

TQRCustomController* TQRControllerBand::BandController() const
{
    return FBandController;
}

bool TQRControllerBand::WouldBeCircular(TComponent* Value) const
{
    // The walk follows master links only through controller bands and stops at the first other
    // master, such as a report. For example, if A's master is B and this band B tries to take A as
    // master, the walk goes A, then A's master B, and B is this band, so the link would be
    // circular.
    for (TComponent* C = Value; C;) {
        if (C == this)
            return true;
        auto* Band = qobject_cast<TQRControllerBand*>(C);
        if (!Band)
            break;
        C = Band->FMaster;
    }
    return false;
}

void TQRControllerBand::SetMaster(TComponent* Value)
{
    if (Value == this)
        return;
    // ShowDesignMessage shows the refusal only at design time; at run time the master simply stays
    // unchanged.
    if (WouldBeCircular(Value)) {
        ShowDesignMessage(*this, SCircularLink);
        return;
    }
    // The band's link and its controller's master change together; the report then reorders its
    // bands, because band order follows the master tree.
    SetReference(FMaster, Value);
    FBandController->SetMasterComponent(Value);
    ReorderReportBands();
}

void TQRControllerBand::AttachReport(TQRCustomReport* Report)
{
    TQRCustomBand::AttachReport(Report);
    // An existing master is kept; only a masterless band adopts the report. FreeNotification makes
    // the report's removal reach Notification, which clears the link.
    if (Report && !FMaster) {
        FMaster = Report;
        FreeNotification(Report);
        FBandController->SetMasterComponent(Report);
    }
}

void TQRControllerBand::ReorderReportBands()
{
    TQRCustomReport* Report = HostReport();
    if (Report && !Report->Destroying() && !Loading()) {
        Report->OrderBands();
        Report->PlaceBands();
    }
}

void TQRControllerBand::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRCustomBand::Notification(AComponent, Operation);
    // Both the band and its controller forget a removed master; during destruction the controller
    // may already be gone.
    if (Operation == TOperation::opRemove && AComponent == FMaster) {
        FMaster = nullptr;
        if (FBandController)
            FBandController->SetMasterComponent(nullptr);
    }
}

} // namespace folio
