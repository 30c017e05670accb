#pragma once
// GDI drawing rules on a QPainter, shared by the painting canvas and the metafile player so that a page
// painted directly and a page recorded and played come out alike.

#include "platform/core/visibility.h"
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRgb>
#include <QString>

namespace folio {

// A logical pen: GDI PS_ style (with end-cap and join bits), width in logical units, colour.
struct FOLIO_EXPORT TGdiPen
{
    quint32 Style = 0; // PS_SOLID
    double Width = 0;  // 0: one device pixel
    QRgb Color = qRgb(0, 0, 0);
    bool IsNull() const { return (Style & 0xF) == 5; }
};

// A logical brush: GDI BS_ style, hatch index, colour, or a pattern image.
struct FOLIO_EXPORT TGdiBrush
{
    quint32 Style = 0; // BS_SOLID; 1 BS_NULL, 2 BS_HATCHED, 3 BS_PATTERN
    quint32 Hatch = 0;
    QRgb Color = qRgb(255, 255, 255);
    QImage Pattern;
    bool IsNull() const { return Style == 1; }
};

// Draws with GDI semantics: rectangles and ellipses exclude their right and bottom edges, a null pen
// shrinks filled shapes by one pixel, text is placed by TA_ alignment flags, no anti-aliasing of
// shapes. Coordinates are logical; the painter's transform maps them to the device.
class FOLIO_EXPORT TGdiPainter
{
public:
    // Shapes are drawn smoothly only when the painter came with anti-aliasing switched on (a preview that
    // shows a page scaled); otherwise on whole pixels as GDI draws them.
    explicit TGdiPainter(QPainter& Painter)
        : FPainter(Painter), FSmooth(Painter.testRenderHint(QPainter::Antialiasing))
    {
    }

    QPainter& Painter() { return FPainter; }

    TGdiPen Pen;
    TGdiBrush Brush;
    QRgb BkColor = qRgb(255, 255, 255);
    bool BkOpaque = true;
    QRgb TextColor = qRgb(0, 0, 0);
    quint32 TextAlign = 0;
    QFont Font;
    int Escapement = 0;   // tenths of a degree, counter-clockwise
    bool Winding = false; // polygon fill mode
    double OnePixelX = 1; // one reference-device pixel in logical units
    double OnePixelY = 1;

    void Line(const QPointF& From, const QPointF& To);
    void Polyline(const QPolygonF& Points);
    void Polygon(const QPolygonF& Points);
    void PolyPolygon(const QList<QPolygonF>& Polygons);
    void Bezier(const QPolygonF& Points); // start point then triples of control, control, end
    // (X1, Y1, X2, Y2) as given to the GDI call.
    void Rectangle(const QRectF& R);
    // Fills exactly the pixels from (X1, Y1) up to but excluding (X2, Y2) with the brush.
    void FillRect(const QRectF& R, const TGdiBrush& B);
    void Ellipse(const QRectF& R);
    void RoundRect(const QRectF& R, double CornerW, double CornerH);
    // Kind 0 arc, 1 chord, 2 pie; the start and end radials as given (counter-clockwise).
    void Arc(const QRectF& R, const QPointF& Start, const QPointF& End, int Kind);
    void StrokePath(const QPainterPath& Path);
    void FillPath(const QPainterPath& Path, bool Stroke);
    // Text at the reference point with the text alignment; Options are ETO_ flags; Rect is the
    // opaque/clip rectangle (logical) or null. Returns the advance width in logical units.
    double Text(const QPointF& Ref, const QString& Text, quint32 Options, const QRectF* Rect);
    void Image(const QRectF& Target, const QImage& Image, const QRectF& Source);

    QPen QtPen() const;
    QBrush QtBrush(const TGdiBrush& B) const;

private:
    QRectF Box(const QRectF& R) const; // the GDI box (excluding right/bottom) as a Qt rectangle
    void Apply();
    QPainter& FPainter;
    bool FSmooth = false;
};

} // namespace folio
