#pragma once
// TQRBasePanel: the common base of the report object and of every band.

#include "engine/frame.h"
#include "engine/unitbase.h"
#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"

#include <QList>
#include <QRect>

namespace folio {

class TPainterCanvas;
class TQRPrintable;

// Design-surface colours and line styles, chosen once from the screen's colour depth.
struct FOLIO_EXPORT TQRDesignPalette
{
    TPen::TPenStyle MinorGridStyle;
    TPen::TPenStyle MajorGridStyle;
    TColor MinorGridColor;
    TColor MajorGridColor;
    QString LabelFontName; // "Small Fonts"
    int LabelFontSize;     // 6 points
    TColor LabelColor;
    TPen::TPenStyle MarginLineStyle; // column and margin lines of the report surface
    TColor MarginLineColor;
    TPen::TPenStyle BandOutlineStyle;
    TColor BandOutlineColor;
};
// The palette for deep colour (more than 256 colours) or for 256 colours or fewer.
FOLIO_EXPORT TQRDesignPalette DesignPaletteFor(bool DeepColor);
// The palette of this screen (the primary screen's depth; deep colour without a screen).
FOLIO_EXPORT const TQRDesignPalette& DesignPalette();

// A panel on the design surface that owns a frame, carries the design zoom and passes it to what is
// placed on it, starts and ends a build for every printable on it and draws the design grid. Bounds are
// screen pixels relative to the parent panel. Child controls are the printables and panels the panel
// owns, in ownership order.
class FOLIO_EXPORT TQRBasePanel : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(folio::TQRFrame* Frame READ Frame)
public:
    explicit TQRBasePanel(TComponent* AOwner = nullptr);
    ~TQRBasePanel() override;

    TQRFrame* Frame() const { return FFrame; }
    // Copies the settings of another frame and repaints.
    void SetFrame(const TQRFrame& Value) { FFrame->Assign(Value); }

    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }
    QRect BoundsRect() const { return FBounds; }
    // Moves and sizes the control; subclasses keep their measured values in step.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetLeft(int V) { SetBounds(V, Top(), Width(), Height()); }
    void SetTop(int V) { SetBounds(Left(), V, Width(), Height()); }
    void SetWidth(int V) { SetBounds(Left(), Top(), V, Height()); }
    void SetHeight(int V) { SetBounds(Left(), Top(), Width(), V); }

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // The platform control's enabled state (bands keep their own Enabled in step with it).
    bool ControlEnabled() const { return FControlEnabled; }
    void SetControlEnabled(bool Value) { FControlEnabled = Value; }
    // The platform control's visibility: whether the panel shows on its window (true at creation).
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    TFont* Font() const { return FFont; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

    int PanelZoom() const { return FPanelZoom; }
    // Takes a new zoom (0 is ignored) and passes it to every child control.
    virtual void SetPanelZoom(int Zoom);
    int GridFontSize() const { return FGridFontSize; }
    void SetGridFontSize(int Value) { FGridFontSize = Value; }
    // Draws the design grid in a unit over the whole panel (labels only on the report surface).
    virtual void DrawGrid(TCanvas& Canvas, TQRUnit Unit);

    // BeginRun / EndRun of every printable on this panel and, recursively, on the panels placed on it.
    void BeginRunAll();
    void EndRunAll();

    // The printables and panels placed on this panel, in order.
    QList<QObject*> ChildControls() const;
    QList<TQRPrintable*> ChildPrintables() const;
    // Drops the list of printables kept during a build (a printable placed here is made or destroyed).
    void ForgetChildPrintables();
    // The panel this one is placed on, or null.
    TQRBasePanel* ParentPanel() const { return qobject_cast<TQRBasePanel*>(parent()); }

    // Paints the panel onto a design image at its own origin: the fill (silver when disabled). Subclasses
    // add their design painting.
    virtual void PaintDesign(TPainterCanvas& Canvas);
    // Asks for a repaint of the design surface.
    virtual void Invalidate() {}

protected:
    // Whether the grid labels are drawn (the report surface only).
    virtual bool GridLabels() const { return false; }

    QRect FBounds{0, 0, 0, 0};
    TColor FColor = clWhite;
    bool FControlEnabled = true;
    bool FVisible = true;
    TFont* FFont;
    int FTag = 0;

private:
    int FGridFontSize = 12;
    // Between BeginRunAll and EndRunAll: the printables are kept while the children stay the same.
    bool FRunning = false;
    mutable bool FPrintablesValid = false;
    mutable QObjectList FChildrenSeen;
    mutable QList<TQRPrintable*> FPrintables;
    int FPanelZoom = 100;
    TQRFrame* FFrame;
};

} // namespace folio
