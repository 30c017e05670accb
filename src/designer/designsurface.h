#pragma once
// TDesignSurface: the page of the report being edited, with selection, dragging and dropping.

#include "designer/controlgeometry.h"
#include "platform/core/visibility.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace folio {

class TComponent;
class TDesignActions;
class TDesignDocument;
class TQRCustomBand;
class TQRPrintable;

// Shows the report's page at a zoom as the engine paints its design surface (bands stacked with their
// captions, the grid in the report's unit, margins, controls as they print) and edits it with the mouse
// and the keyboard: click, Shift- or Ctrl-click and rubber-band selection; moving and resizing with eight
// handles, snapped to the grid when the report snaps; arrow keys move (Shift resizes, Ctrl moves by one
// pixel); dropping palette entries and data fields adds controls. Zoom is the view's own: it does not
// change the definition.
class FOLIO_EXPORT TDesignSurface : public QWidget
{
    Q_OBJECT
public:
    TDesignSurface(TDesignDocument* Document, TDesignActions* Actions, QWidget* Parent = nullptr);

    int ViewZoom() const { return FViewZoom; }
    // 10 to 400 percent.
    void SetViewZoom(int Percent);

    // Widget position of a report pixel and back (the report's pixels at its stored zoom).
    QPointF ToWidget(QPointF ReportPoint) const;
    QPointF ToReport(QPointF WidgetPoint) const;
    // Where a component shows on the widget (a control or a band), empty for others.
    QRect WidgetRect(TComponent* Component) const;
    // The control, else the band, else the report under a widget position (null outside the page).
    TComponent* ComponentAt(QPoint WidgetPoint) const;
    // The band under a widget position, or null.
    TQRCustomBand* BandAt(QPoint WidgetPoint) const;
    // Native position relative to Band of a widget position.
    QPointF NativeIn(TQRCustomBand* Band, QPoint WidgetPoint) const;

    // The handles of a selected control: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom,
    // 6 bottom-left, 7 left. Widget rectangles.
    QRect HandleRect(TComponent* Component, int Handle) const;
    static constexpr int HandleSize = 6;
    // The space around the page.
    static constexpr int Margin = 24;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The mouse is over a position of the page (native, relative to the page's top-left), for the status bar.
    void PositionChanged(const QString& Text);
    void ZoomChanged(int Percent);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    enum TMode { mdNone, mdPressed, mdMove, mdResize, mdRubberBand, mdBandHeight };
    // Widget units per report pixel.
    qreal Scale() const;
    QRect ReportRect(TComponent* Component) const;
    void UpdateSize();
    // The region to repaint for the selection (its boxes with handles).
    QRect SelectionArea() const;
    int HandleAt(QPoint WidgetPoint, TComponent** Owner) const;
    TQRCustomBand* BandEdgeAt(QPoint WidgetPoint) const;
    void DragTo(QPoint WidgetPoint, bool Snap);
    void Finish();
    // Ends a move whose pointer left the grabbed control's band: the moved controls go onto the band under
    // the pointer. False when the pointer is still over the control's own band.
    bool MoveToOtherBand();
    long double NativePerWidgetPixel() const;

    TDesignDocument* FDocument;
    TDesignActions* FActions;
    int FViewZoom = 100;
    TMode FMode = mdNone;
    QPoint FPressAt;
    QPoint FCurrentAt;
    Qt::KeyboardModifiers FPressModifiers;
    QPointer<TComponent> FGrabbed;            // the control under the press (moved or resized)
    int FHandle = -1;                         // the handle being dragged
    QHash<TQRPrintable*, TNativeRect> FStart; // boxes at the start of a drag
    QPointer<TQRCustomBand> FBand;            // the band whose height is being dragged
    long double FBandStart = 0;
    QList<TComponent*> FSelectionAtPress;
    QRect FLastArea;
};

} // namespace folio
