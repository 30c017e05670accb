#pragma once
// Bands: horizontal strips of the page that print their controls as a unit.

#include "engine/bandsize.h"
#include "engine/basepanel.h"
#include "platform/core/visibility.h"

#include <QString>
#include <functional>

namespace folio {

class TQRChildBand;
class TQRCustomController;
class TQRCustomReport;

namespace qrband {
Q_NAMESPACE_EXPORT(FOLIO_EXPORT)
// The role of a band.
enum class TQRBandType {
    rbTitle,
    rbPageHeader,
    rbDetail,
    rbPageFooter,
    rbSummary,
    rbGroupHeader,
    rbGroupFooter,
    rbSubDetail,
    rbColumnHeader,
    rbOverlay,
    rbChild
};
Q_ENUM_NS(TQRBandType)
} // namespace qrband
using qrband::TQRBandType;
using enum qrband::TQRBandType;

// Caption on the design surface ("Page Header") and default name prefix ("PageHeaderBand") of a type.
FOLIO_EXPORT QString BandTypeCaption(TQRBandType Type);
FOLIO_EXPORT QString BandTypeNamePrefix(TQRBandType Type);

// Set while a column or page break is taken for a detail band's room check or for stretching text;
// a band printed inside such a break ignores ForceNewPage. Every RenderBand clears it on return.
extern FOLIO_EXPORT bool BreakInProgress;

// A band: prints its printables at the run's cursor, takes forced and needed breaks, paints its
// background and frame, repeats on following pages while stretching text continues, moves the cursor
// below itself and prints its child band. Sits directly on a report (its owner).
class FOLIO_EXPORT TQRCustomBand : public TQRBasePanel, public TQRSizeHost
{
    Q_OBJECT
    Q_CLASSINFO("idents:Color", "TColor")
    Q_CLASSINFO("default:Color", "clWhite")
    Q_CLASSINFO("default:Enabled", "True")
    Q_CLASSINFO("default:ParentFont", "True")
    Q_CLASSINFO("default:AlignToBottom", "False")
    Q_CLASSINFO("default:TransparentBand", "False")
    Q_CLASSINFO("default:ForceNewColumn", "False")
    Q_CLASSINFO("default:ForceNewPage", "False")
    Q_CLASSINFO("default:PreCaluculateBandHeight", "False")
    Q_CLASSINFO("default:KeepOnOnePage", "False")
    Q_CLASSINFO("default:Tag", "0")
    Q_CLASSINFO("ident:AfterPrint", "true")
    Q_CLASSINFO("handler:AfterPrint", "(TQRCustomBand*, bool)")
    Q_CLASSINFO("ident:BeforePrint", "true")
    Q_CLASSINFO("handler:BeforePrint", "(TQRCustomBand*, bool&)")
    Q_PROPERTY(int Left READ Left WRITE SetLeft STORED false)
    Q_PROPERTY(int Top READ Top WRITE SetTop STORED false)
    Q_PROPERTY(int Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString AfterPrint READ AfterPrintName WRITE SetAfterPrintName)
    Q_PROPERTY(bool AlignToBottom READ AlignToBottom WRITE SetAlignToBottom)
    Q_PROPERTY(QString BeforePrint READ BeforePrintName WRITE SetBeforePrintName)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool TransparentBand READ TransparentBand WRITE SetTransparentBand)
    Q_PROPERTY(folio::TFont* Font READ Font)
    Q_PROPERTY(bool ForceNewColumn READ ForceNewColumn WRITE SetForceNewColumn)
    Q_PROPERTY(bool ForceNewPage READ ForceNewPage WRITE SetForceNewPage)
    Q_PROPERTY(bool HasChild READ HasChild WRITE SetHasChild STORED false)
    Q_PROPERTY(folio::TQRCustomBand* LinkBand READ LinkBand WRITE SetLinkBand)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(folio::TQRBandSize* Size READ Size)
    Q_PROPERTY(bool PreCaluculateBandHeight READ PreCaluculateBandHeight WRITE SetPreCaluculateBandHeight)
    Q_PROPERTY(bool KeepOnOnePage READ KeepOnOnePage WRITE SetKeepOnOnePage)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    using TBeforePrintEvent = std::function<void(TQRCustomBand* Sender, bool& PrintBand)>;
    using TAfterPrintEvent = std::function<void(TQRCustomBand* Sender, bool BandPrinted)>;

    // A band owned by a report is placed on it.
    explicit TQRCustomBand(TComponent* AOwner = nullptr);
    ~TQRCustomBand() override;

    // ---- Printing (called by the run) ----

    // Prints the band at the run's cursor; called through the report's EmitBand.
    virtual void RenderBand();
    // Native height the band needs for its data-field texts.
    virtual long double MeasureStretchedHeight();
    // Asks the run for a new column or page when the band does not fit.
    virtual void MakeRoomForBand();
    // Native height with the linked bands (see the .cpp for what a link contributes).
    long double LinkedHeight(bool IncludeLinks) const;
    // Whether the band, its expansion and Extra more still fit above the footer area.
    bool HasRoomFor(long double Extra) const;
    // Called by stretching texts when a line does not fit in the control: see the .cpp.
    bool ReserveExtraHeight(long double Extra, bool& Reserved, long double& Total);
    // Whether ReserveExtraHeight would give a control its next line: the height other controls already
    // took serves its first overflow without a room check, anything beyond needs room on the page.
    bool CanReserveExtraHeight(long double Extra, bool Reserved) const;
    // CursorY moves below the printed band.
    void AdvanceCursorPastBand();
    // The first child band of the report's band list whose parent is this band.
    TQRChildBand* FindChildBand() const;

    // ---- Identity ----

    virtual QString BandCaption() const { return BandTypeCaption(FBandType); }
    virtual QString BandNamePrefix() const { return BandTypeNamePrefix(FBandType); }
    // Sets HostReport; controller bands extend it.
    virtual void AttachReport(TQRCustomReport* Report);
    TQRCustomReport* HostReport() const { return FHostReport; }
    TQRBandType BandType() const { return FBandType; }
    // The report re-orders and re-places its bands.
    void SetBandType(TQRBandType Value);

    // ---- Groups and controller bands (overridden by the group and controller band classes) ----

    // Whether this band is a group header that splits its master's data.
    virtual bool IsGroup() const { return false; }
    // A group's master (a report or a controller band), or null.
    virtual TComponent* GroupMaster() const { return nullptr; }
    // A group's footer band, or null.
    virtual TQRCustomBand* GroupFooterBand() const { return nullptr; }
    // The controller a controller band owns, or null for every other band.
    virtual TQRCustomController* BandController() const { return nullptr; }
    // Group run: compile at the start of a build, discard at its end.
    virtual void PrepareGroup() {}
    virtual void FinishGroup() {}
    // Computes the expression and sets Broken when it changed (first time: always).
    virtual void CheckBreak() {}
    // Sets Broken when a header reprint is due on a new page.
    virtual void CheckReprint() {}
    // Computes and stores the expression, sets Broken and HasValue (an outer break restarts inner groups).
    virtual void RestartGroup() {}
    // Forgets the stored value (start of a data loop).
    virtual void ClearGroupValue() {}
    virtual bool Broken() const { return false; }
    virtual void SetBroken(bool) {}
    virtual void PrintGroupHeader() {}
    virtual void PrintGroupFooter() {}

    // ---- Settings ----

    TQRBandSize* Size() const { return FSize; }
    void SetSize(const TQRBandSize& Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool AlignToBottom() const { return FAlignToBottom; }
    void SetAlignToBottom(bool V) { FAlignToBottom = V; }
    bool TransparentBand() const { return FTransparentBand; }
    void SetTransparentBand(bool V) { FTransparentBand = V; }
    bool ForceNewColumn() const { return FForceNewColumn; }
    void SetForceNewColumn(bool V) { FForceNewColumn = V; }
    bool ForceNewPage() const { return FForceNewPage; }
    void SetForceNewPage(bool V) { FForceNewPage = V; }
    bool PreCaluculateBandHeight() const { return FPreCaluculateBandHeight; }
    void SetPreCaluculateBandHeight(bool V) { FPreCaluculateBandHeight = V; }
    bool KeepOnOnePage() const { return FKeepOnOnePage; }
    void SetKeepOnOnePage(bool V) { FKeepOnOnePage = V; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    // Copies the report's font while ParentFont is set.
    void FollowParentFont();
    TQRCustomBand* LinkBand() const { return FLinkBand; }
    // Refused (silently) when the chain of links would come back to this band.
    void SetLinkBand(TQRCustomBand* Value);
    bool HasChild() const { return FindChildBand() != nullptr; }
    void SetHasChild(bool Value);

    QString BeforePrintName() const { return FBeforePrintName; }
    void SetBeforePrintName(const QString& V) { FBeforePrintName = V; }
    QString AfterPrintName() const { return FAfterPrintName; }
    void SetAfterPrintName(const QString& V) { FAfterPrintName = V; }
    void SetOnBeforePrint(TBeforePrintEvent Handler) { FOnBeforePrint = std::move(Handler); }
    void SetOnAfterPrint(TAfterPrintEvent Handler) { FOnAfterPrint = std::move(Handler); }

    // ---- Run state ----

    QRect PrintRect() const { return FPrintRect; }
    long double ExpandedHeight() const { return FExpandedHeight; }
    TQRCustomController* OwningController() const { return FOwningController; }
    void SetOwningController(TQRCustomController* Value) { FOwningController = Value; }
    bool BeingPlaced() const { return FBeingPlaced; }
    void SetBeingPlaced(bool V) { FBeingPlaced = V; }
    int LoadedHeight() const { return FLoadedHeight; }

    // ---- Bounds ----

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetPanelZoom(int Zoom) override;
    void PaintDesign(TPainterCanvas& Canvas) override;
    void Invalidate() override;
    // TQRSizeHost
    QRect HostBounds() const override { return FBounds; }
    void SetHostBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    void Loaded() override;
    bool IsPropertyStored(const QString& PropertyName) const override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Places the band on a report: attaches it, joins its band list, takes its zoom.
    void PlaceOnReport(TQRCustomReport* Report);
    // Whether the report is in the designer (events do not fire there).
    bool Designing() const;

    TQRBandType FBandType = rbTitle;

private:
    void FireBeforePrint(bool& Print);
    void FireAfterPrint(bool Printed);
    void PrintControls();
    // Narrows the page canvas to the room left when the band is cut (FCutBottom >= 0).
    void ClipToRoom();
    // Where a print of the band at the run's cursor must be cut (native y), or -1 when it fits.
    int CutBottom() const;
    // The band as a message names it: "band DetailBand1 (Detail)".
    QString Describe() const;
    // The native y where this print of the band is cut, or -1 when it fits.
    int FCutBottom = -1;

    bool FPreCaluculateBandHeight = false;
    bool FKeepOnOnePage = false;
    QRect FPrintRect;
    long double FExpandedHeight = 0;
    bool FAlignToBottom = false;
    bool FEnabled = true;
    bool FForceNewColumn = false;
    bool FForceNewPage = false;
    TQRCustomBand* FLinkBand = nullptr;     // not owned
    TQRCustomReport* FHostReport = nullptr; // not owned
    bool FBeingPlaced = false;
    bool FTransparentBand = false;
    bool FParentFont = true;
    int FLoadedHeight = 40;
    TQRBandSize* FSize;
    TQRCustomController* FOwningController = nullptr; // not owned
    QString FBeforePrintName, FAfterPrintName;
    TBeforePrintEvent FOnBeforePrint;
    TAfterPrintEvent FOnAfterPrint;
};

// A band whose role is published: title, page header, detail, footer, summary, column header, ...
class FOLIO_EXPORT TQRBand : public TQRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(folio::qrband::TQRBandType BandType READ BandType WRITE SetBandType)
public:
    explicit TQRBand(TComponent* AOwner = nullptr) : TQRCustomBand(AOwner) {}
};

// A band that prints right after its parent band, whatever that one is.
class FOLIO_EXPORT TQRChildBand : public TQRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(folio::TQRCustomBand* ParentBand READ ParentBand WRITE SetParentBand)
public:
    explicit TQRChildBand(TComponent* AOwner = nullptr);

    TQRCustomBand* ParentBand() const { return FParentBand; }
    // Refused (silently) when the chain of parents would come back to this band.
    void SetParentBand(TQRCustomBand* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TQRCustomBand* FParentBand = nullptr; // not owned
};

} // namespace folio
