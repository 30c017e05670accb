#pragma once
// TQRControllerBand: a band that owns a controller and so drives its own level of data.

#include "engine/band.h"
#include "platform/core/visibility.h"

namespace folio {

class TQRController;

// A band with its own data loop: its controller prints the band once per record of its data, under each
// record of its Master (a report or another controller band). Master links never form a circle.
class FOLIO_EXPORT TQRControllerBand : public TQRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(folio::TComponent* Master READ Master WRITE SetMaster)
public:
    explicit TQRControllerBand(TComponent* AOwner = nullptr);
    ~TQRControllerBand() override;

    TComponent* Master() const { return FMaster; }
    // Refused for the band itself and for a master whose chain of masters leads back to this band.
    void SetMaster(TComponent* Value);
    // Whether making Value the master would close a circle of master links.
    bool WouldBeCircular(TComponent* Value) const;

    TQRCustomController* BandController() const override;
    TQRController* Controller() const { return FBandController; }

    // Placed on a report without a master, the report becomes its master.
    void AttachReport(TQRCustomReport* Report) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The report orders and places its bands again (not while it is read or destroyed).
    void ReorderReportBands();

private:
    TQRController* FBandController; // owned
    TComponent* FMaster = nullptr;  // not owned
};

} // namespace folio
