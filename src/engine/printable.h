#pragma once
// TQRPrintable: the base of every control that sits on a band (or on the report) and prints itself.

#include "engine/frame.h"
#include "engine/printablesize.h"
#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <QRect>

namespace folio {

class TPainterCanvas;
class TQRBasePanel;
class TQRCustomBand;
class TQRCustomReport;
class TQRPrinter;

// A control that prints itself at a band's position during a build. It owns its measured size (native
// left, top, width, height) and its frame, keeps its pixel bounds and the native size in step, and can
// align itself to its band. Its parent (band or report) is its owner.
//
// The print contract, as the band drives it:
//   BeginRun()                 once per build, before anything prints;
//   PrintAt(X, Y)              on each band print (again on the next page while AllPrinted() is false);
//   ReceiveNotice(Sender, 0)   once per record when registered as a data client;
//   EndRun()                   once per build, afterwards.
class FOLIO_EXPORT TQRPrintable : public TComponent, public TQRSizeHost
{
    Q_OBJECT
    Q_CLASSINFO("default:Enabled", "True")
    Q_CLASSINFO("default:Tag", "0")
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(folio::TQRFrame* Frame READ Frame)
    Q_PROPERTY(folio::TQRPrintableSize* Size READ Size)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    // A printable owned by a band or report is placed on it.
    explicit TQRPrintable(TComponent* AOwner = nullptr);
    ~TQRPrintable() override;

    // ---- The print contract (override in subclasses) ----

    // Whether the control prints: its enabled flag.
    virtual bool TakesPart() const { return FEnabled; }
    // Moves the control to its band's left, right or centre by Alignment, when AlignToBand is set.
    virtual void ApplyBandAlignment();
    // Start of a build: InRun set, RunPrinter taken from the report. Extend to prepare per-run state.
    virtual void BeginRun();
    // Draws the control on RunPrinter()->PageCanvas() at native (X + Size.Left, Y + Size.Top); X and Y are
    // the run's CursorX and CursorY. Leave AllPrinted() false to be called again on the next page. The
    // base draws the frame only.
    virtual void PrintAt(int X, int Y);
    // Notices: code 0 = the master data advanced (from a controller), 2 = the band's bounds changed.
    virtual void ReceiveNotice(QObject* Sender, int Code);
    virtual void SetAlignment(TAlignment Value);
    // End of a build: InRun cleared. Extend to release per-run state.
    virtual void EndRun();
    // Height in screen pixels the control needs for its current data (used to measure a band's
    // stretched height; data-field texts override it). The base needs nothing beyond its box: 0.
    virtual int MeasureNeededHeight() { return 0; }
    // Fetches the text to print for the current record (data-field texts override it).
    virtual void FetchText() {}
    // Paints the control on a design image at its own origin: white fill, corner marks and the frame.
    virtual void PaintDesign(TPainterCanvas& Canvas);

    // ---- State ----

    // False after a PrintAt that left something for the next page.
    bool AllPrinted() const { return FAllPrinted; }
    // Drops what was left for the next page: a band that may not continue on another page (a page
    // footer, a header while its page starts) cuts its text where the page ends.
    void DiscardRest() { FAllPrinted = true; }
    bool InRun() const { return FInRun; }
    TQRPrinter* RunPrinter() const { return FRunPrinter; }
    TQRCustomReport* HostReport() const { return FHostReport; }
    void SetHostReport(TQRCustomReport* Report);
    // The band this control sits on, or null (directly on the report, or unplaced).
    TQRCustomBand* ParentBand() const;
    TQRBasePanel* ParentPanel() const;

    TQRFrame* Frame() const { return FFrame; }
    void SetFrame(const TQRFrame& Value) { FFrame->Assign(Value); }
    TQRPrintableSize* Size() const { return FSize; }
    TAlignment Alignment() const { return FAlignment; }
    bool AlignToBand() const { return FAlignToBand; }
    void SetAlignToBand(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

    // Pixel bounds relative to the parent panel.
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }
    QRect BoundsRect() const { return FBounds; }
    // Moves or sizes the control by code or by the user: the native size follows (bounds rules).
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetLeft(int V) { SetBounds(V, Top(), Width(), Height()); }
    void SetTop(int V) { SetBounds(Left(), V, Width(), Height()); }
    void SetWidth(int V) { SetBounds(Left(), Top(), V, Height()); }
    void SetHeight(int V) { SetBounds(Left(), Top(), Width(), V); }

    // Takes a zoom: the size's ZoomPercent, bounds re-applied.
    void ApplyZoom(int Zoom);
    // Takes the unit, report and zoom of the panel the control is placed on.
    void AttachToParent();

    // TQRSizeHost
    QRect HostBounds() const override { return FBounds; }
    void SetHostBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    int ParentPanelZoom() const override;

    void Loaded() override;

protected:
    void SetAllPrinted(bool Value) { FAllPrinted = Value; }
    // The native device rectangle of the control's box at (X, Y) on the run printer.
    QRect DeviceRect(int X, int Y) const;
    virtual void Invalidate();
    // The corner marks and the frame of the design image, drawn over what the control painted.
    void PaintDesignMarks(TPainterCanvas& Canvas);
    // Screen pixels per native unit on the design surface at the control's zoom.
    long double DesignScale() const;

private:
    void BoundsChanged();
    // Writes pixel bounds into the native size; Exact writes each bound even when the native value
    // already rounds to it.
    void WriteSize(int ALeft, int ATop, int AWidth, int AHeight, bool Exact);

    bool FAlignUpdating = false;
    TAlignment FAlignment = taLeftJustify;
    bool FAlignToBand = false;
    TQRFrame* FFrame;
    bool FInRun = false;
    TQRCustomReport* FHostReport = nullptr; // not owned
    bool FAllPrinted = true;
    TQRPrinter* FRunPrinter = nullptr; // not owned
    TQRPrintableSize* FSize;
    int FPendingTop = 0, FPendingWidth = 0, FPendingHeight = 0, FPendingLeft = 0;
    QRect FBounds{0, 0, 10, 10};
    bool FEnabled = true;
    TColor FColor = clWhite;
    bool FTransparent = false;
    int FTag = 0;
};

} // namespace folio
