#pragma once
// Controllers: drive one level of data through the report and run their sub-controllers.

#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <QList>
#include <functional>

namespace folio {

class TDataSet;
class TQRCustomBand;
class TQRCustomReport;
class TQREvEnvironment;
class TQRPrintable;

// Data without a dataset: the handler says whether there is another record.
using TQROnNeedDataEvent = std::function<void(QObject* Sender, bool& MoreData)>;

// The base controller: only runs its sub-controllers and groups. Controllers find each other at the
// start of a build through the components that name them as master, which gives a tree rooted at the
// report's controller. Created without an owner by the report or controller band that uses it.
class FOLIO_EXPORT TQRCustomController : public TComponent
{
    Q_OBJECT
public:
    // AOriginalOwner: the report or controller band the controller belongs to (not its QObject owner).
    explicit TQRCustomController(TComponent* AOriginalOwner = nullptr);
    ~TQRCustomController() override;

    // ---- Tree and run (called by the report and by the master controller) ----

    // Rebuilds the before/after lists and the group list from the components that name this
    // controller's acting component as master, depth first; then ListDataSets.
    virtual void CollectTree();
    // The data loop; the base only prints when empty (PrintIfEmpty).
    virtual void RunData();
    // Start of a build: clients emptied, sub-controllers and groups prepared.
    virtual void PrepareRun();
    // End of a build: sub-controllers and groups finished.
    virtual void FinishRun();
    virtual void RunAfterList();
    virtual void RunBeforeList();
    // Prints the bands once without data.
    virtual void PrintWhenEmpty();
    // Appends this controller's bands in print order (for the report's band order), skipping listed ones.
    virtual void ListBands(QList<TQRCustomBand*>& Bands);
    // Appends the active datasets to the report's run dataset list.
    virtual void ListDataSets();
    virtual void AssignPrintBefore(bool Value) { FPrintBefore = Value; }

    // ---- Data clients ----

    void AddDataClient(TQRPrintable* Client);
    // Every client's ReceiveNotice(this, Operation), in registration order (0: the data advanced).
    void NotifyDataClients(int Operation);
    const QList<TQRPrintable*>& ClientList() const { return FClientList; }

    // ---- Settings ----

    TComponent* OriginalOwner() const { return FOriginalOwner; }
    TComponent* MasterComponent() const { return FMasterComponent; }
    // Accepts a report, a controller or a controller band other than this one, or null.
    void SetMasterComponent(TComponent* Value);
    TComponent* ActingComponent() const { return FActingComponent; }
    void SetActingComponent(TComponent* Value) { FActingComponent = Value; }
    TQRCustomReport* OwnerReport() const { return FOwnerReport; }
    void SetOwnerReport(TQRCustomReport* Value) { FOwnerReport = Value; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool Value) { FPrintIfEmpty = Value; }
    bool PrintBefore() const { return FPrintBefore; }
    const QList<TQRCustomController*>& BeforeList() const { return FBeforeList; }
    const QList<TQRCustomController*>& AfterList() const { return FAfterList; }
    // The groups of this controller (TQRGroup bands), in component order.
    const QList<TQRCustomBand*>& GroupList() const { return FGroupList; }

    // Group operations over GroupList (the first group is the outermost); each group band does its own
    // part through the group virtuals of TQRCustomBand.
    // Checks each group in order, stops at the first that broke and restarts every later one.
    bool CheckGroupBreaks();
    void PrintBrokenGroupHeaders();
    void PrintBrokenGroupFooters();
    void InvertGroupBreaks();
    void ReprintGroupHeaders();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TComponent* FOriginalOwner;             // not owned
    TComponent* FMasterComponent = nullptr; // not owned
    QList<TQRCustomController*> FAfterList;
    QList<TQRCustomController*> FBeforeList;
    QList<TQRCustomBand*> FGroupList;
    bool FPrintIfEmpty = true;
    TComponent* FActingComponent;            // not owned
    TQRCustomReport* FOwnerReport = nullptr; // not owned
    bool FPrintBefore = false;
    QList<TQRPrintable*> FClientList;
};

// The controller with a dataset (or an OnNeedData handler) and the header, detail and footer bands.
class FOLIO_EXPORT TQRController : public TQRCustomController
{
    Q_OBJECT
public:
    explicit TQRController(TComponent* AOriginalOwner = nullptr) : TQRCustomController(AOriginalOwner) {}
    ~TQRController() override;

    void RunData() override;
    void PrepareRun() override;
    void PrintWhenEmpty() override;
    void ListBands(QList<TQRCustomBand*>& Bands) override;
    void ListDataSets() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    TQRCustomBand* DetailBand() const { return FDetailBand; }
    void SetDetailBand(TQRCustomBand* Value);
    TQRCustomBand* HeaderBand() const { return FHeaderBand; }
    void SetHeaderBand(TQRCustomBand* Value);
    TQRCustomBand* FooterBand() const { return FFooterBand; }
    void SetFooterBand(TQRCustomBand* Value);
    TQROnNeedDataEvent NeedDataHandler() const { return FNeedDataHandler; }
    void SetNeedDataHandler(TQROnNeedDataEvent Value) { FNeedDataHandler = std::move(Value); }
    int DetailCount() const { return FDetailCount; }
    bool RefreshQueryParams() const { return FRefreshQueryParams; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void SetBand(TQRCustomBand*& Field, TQRCustomBand* Value);

    TDataSet* FDataSet = nullptr;         // not owned
    TQRCustomBand* FDetailBand = nullptr; // not owned
    TQRCustomBand* FFooterBand = nullptr; // not owned
    TQRCustomBand* FHeaderBand = nullptr; // not owned
    TQROnNeedDataEvent FNeedDataHandler;
    int FDetailCount = 0;
    bool FRefreshQueryParams = false;
};

// Re-queries a query whose parameters follow environment entries: closes it, sets each parameter whose
// name is an entry from the entry's value when the kinds agree, and opens it again.
FOLIO_EXPORT void RefreshQueryParameters(TDataSet* Query, TQREvEnvironment* Environment);

} // namespace folio
