#pragma once
// TQRSubDetail: a detail band with its own data, printed under each record of its master.

#include "engine/controllerband.h"
#include "platform/core/component.h"
#include "platform/core/visibility.h"
#include "platform/data/dataset.h"

namespace folio {

class TQRSubDetail;

// The HasHeader and HasFooter switches of a sub-detail: reading tells whether the band is set; switching
// on creates a band on the report, switching off frees it.
class FOLIO_EXPORT TQRSubDetailGroupBands : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool HasHeader READ HasHeader WRITE SetHasHeader STORED false)
    Q_PROPERTY(bool HasFooter READ HasFooter WRITE SetHasFooter STORED false)
public:
    explicit TQRSubDetailGroupBands(TQRSubDetail* SubDetail);

    bool HasHeader() const;
    void SetHasHeader(bool Value);
    bool HasFooter() const;
    void SetHasFooter(bool Value);

private:
    TQRSubDetail* FSubDetail; // the owner
};

// Prints once per record of its DataSet (or while OnNeedData gives data), before or after each detail
// band of its master, between its optional header and footer bands. A query whose parameters name report
// variables is re-queried for each master record.
class FOLIO_EXPORT TQRSubDetail : public TQRControllerBand
{
    Q_OBJECT
    Q_CLASSINFO("default:PrintBefore", "False")
    Q_CLASSINFO("default:PrintIfEmpty", "True")
    Q_CLASSINFO("ident:OnNeedData", "true")
    Q_CLASSINFO("handler:OnNeedData", "(TObject*, bool&)")
    Q_PROPERTY(folio::TQRSubDetailGroupBands* Bands READ Bands)
    Q_PROPERTY(folio::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(folio::TQRCustomBand* FooterBand READ FooterBand WRITE SetFooterBand)
    Q_PROPERTY(folio::TQRCustomBand* HeaderBand READ HeaderBand WRITE SetHeaderBand)
    Q_PROPERTY(QString OnNeedData READ OnNeedDataName WRITE SetOnNeedDataName)
    Q_PROPERTY(bool PrintBefore READ PrintBefore WRITE SetPrintBefore)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)
public:
    using TQROnNeedDataEvent = std::function<void(QObject* Sender, bool& MoreData)>;

    explicit TQRSubDetail(TComponent* AOwner = nullptr);
    ~TQRSubDetail() override;

    TQRSubDetailGroupBands* Bands() const { return FBands; }
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* Value);
    TQRCustomBand* HeaderBand() const;
    // The band becomes a group header of this sub-detail.
    void SetHeaderBand(TQRCustomBand* Value);
    TQRCustomBand* FooterBand() const;
    // The band becomes a group footer of this sub-detail.
    void SetFooterBand(TQRCustomBand* Value);
    bool PrintBefore() const;
    // A change makes the report order its bands again.
    void SetPrintBefore(bool Value);
    bool PrintIfEmpty() const;
    void SetPrintIfEmpty(bool Value);
    // Data without a dataset; Sender is this band.
    void SetOnNeedData(TQROnNeedDataEvent Handler);
    QString OnNeedDataName() const { return FOnNeedDataName; }
    // A handler named in the definition, found on the owners.
    void SetOnNeedDataName(const QString& Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TQRSubDetailGroupBands* FBands; // owned
    QString FOnNeedDataName;
};

} // namespace folio
