#pragma once
// The canvas that paints at once with a QPainter: screen, images, the printer device, PDF.

#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdipainter.h"

#include <QPainter>
#include <QRegion>

namespace folio {

// Paints every canvas operation on a QPainter whose coordinates are device pixels. The painter's
// clipping at construction is the canvas's unclipped state.
class FOLIO_EXPORT TPainterCanvas : public TCanvas
{
public:
    // PixelsPerInch is the device's; fonts given in points take their pixel height from it.
    explicit TPainterCanvas(QPainter& Painter, int PixelsPerInch = 96);
    ~TPainterCanvas() override;

    QPainter& Painter() { return FPainter; }

protected:
    void DoLine(const QPoint& From, const QPoint& To) override;
    void DoPolyline(const QList<QPoint>& Points) override;
    void DoPolygon(const QList<QPoint>& Points) override;
    void DoFillPolygons(const QList<QPolygonF>& Polygons) override;
    void DoRectangle(const QRect& R, bool Fill) override;
    void DoEllipse(const QRect& R) override;
    void DoRoundRect(const QRect& R, int CornerW, int CornerH) override;
    void DoTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text) override;
    void DoIntersectClip(const QRect& R) override;
    void DoRemoveClipping() override;
    void DoStretchDraw(const QRect& R, const QImage& Image) override;
    void DoStretchDraw(const QRect& R, const TMetafile& Picture) override;
    void DoStretchDrawEncoded(const QRect& R, const QByteArray& Bytes, bool Jpeg,
                              const QSize& PixelSize) override;
    void DoDrawVector(const QRect& Clip, const std::function<void(QPainter&)>& Paint) override;

private:
    void Realize(); // copies the canvas state into the GDI painter
    QPainter& FPainter;
    TGdiPainter FGdi;
    bool FInitialClipping;
    QRegion FInitialClip;
};

// The GDI pen and brush of a canvas pen and brush.
FOLIO_EXPORT TGdiPen ToGdiPen(const TPen& Pen);
FOLIO_EXPORT TGdiBrush ToGdiBrush(const TBrush& Brush);

} // namespace folio
