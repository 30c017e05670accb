/*
 * Draws canvas operations straight onto a QPainter, mostly through FGdi, a helper built on the
 * same painter. Each shape and text method first calls Realize, which copies the canvas's pen,
 * brush, background, text colour, alignment and font into FGdi, and then passes the geometry on.
 * Clipping and vector drawing act on the painter itself. Removing clipping returns to the clip the
 * painter had when the canvas was built.
 */
#include "platform/graphics/paintercanvas.h"

#include "platform/graphics/metafile.h"
#include "platform/graphics/picturedecoder.h"

#include <QPainterPath>

namespace folio {

// The pen style is clamped into 0..6 and mapped one to one. A negative width becomes 0.
TGdiPen ToGdiPen(const TPen& Pen)
{
    TGdiPen P;
    static const quint32 Styles[] = {0, 1, 2, 3, 4, 5, 6};
    P.Style = Styles[std::clamp(static_cast<int>(Pen.Style()), 0, 6)];
    P.Width = std::max(0, Pen.Width());
    P.Color = ColorToQRgb(Pen.Color());
    return P;
}

TGdiBrush ToGdiBrush(const TBrush& Brush)
{
    TGdiBrush B;
    B.Color = ColorToQRgb(Brush.Color());
    // bsClear maps to style 1. Hatch styles map to style 2, with the hatch index taken as their
    // distance from bsHorizontal.
    switch (Brush.Style()) {
    case TBrush::bsSolid:
        B.Style = 0;
        break;
    case TBrush::bsClear:
        B.Style = 1;
        break;
    default:
        B.Style = 2;
        B.Hatch = static_cast<quint32>(Brush.Style()) - TBrush::bsHorizontal;
        break;
    }
    return B;
}

TPainterCanvas::TPainterCanvas(QPainter& Painter, int PixelsPerInch)
    : FPainter(Painter), FGdi(Painter), FInitialClipping(Painter.hasClipping()),
      FInitialClip(Painter.hasClipping() ? Painter.clipRegion() : QRegion())
{
    Font()->SetPixelsPerInch(PixelsPerInch);
    Font()->SetSize(8);
}

TPainterCanvas::~TPainterCanvas() = default;

// FGdi is rebuilt from the canvas state on every call, with no change tracking.
void TPainterCanvas::Realize()
{
    FGdi.Pen = ToGdiPen(*Pen());
    FGdi.Brush = ToGdiBrush(*Brush());
    FGdi.BkColor = ColorToQRgb(BkColor());
    FGdi.BkOpaque = BkMode() == bmOpaque;
    FGdi.TextColor = ColorToQRgb(Font()->Color());
    FGdi.TextAlign = TextAlign();
    FGdi.Font = Font()->ToQFont();
}

void TPainterCanvas::DoLine(const QPoint& From, const QPoint& To)
{
    Realize();
    FGdi.Line(From, To);
}

void TPainterCanvas::DoPolyline(const QList<QPoint>& Points)
{
    Realize();
    QPolygonF P;
    for (const QPoint& Pt : Points)
        P << Pt;
    FGdi.Polyline(P);
}

void TPainterCanvas::DoPolygon(const QList<QPoint>& Points)
{
    Realize();
    QPolygonF P;
    for (const QPoint& Pt : Points)
        P << Pt;
    FGdi.Polygon(P);
}

// Fills with the brush colour only, with no outline and no Realize call; even-odd filling leaves
// holes where rings overlap.
void TPainterCanvas::DoFillPolygons(const QList<QPolygonF>& Polygons)
{
    QPainterPath Path;
    Path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF& P : Polygons) {
        Path.addPolygon(P);
        Path.closeSubpath();
    }
    FPainter.fillPath(Path, QColor::fromRgba(ColorToQRgb(Brush()->Color())));
}

void TPainterCanvas::DoRectangle(const QRect& R, bool Fill)
{
    Realize();
    // QRect::right() and bottom() are the last pixels, and those corners are passed on as they
    // stand.
    const QRectF G(QPointF(R.left(), R.top()), QPointF(R.right(), R.bottom()));
    if (Fill)
        FGdi.FillRect(G, FGdi.Brush);
    else
        FGdi.Rectangle(G);
}

void TPainterCanvas::DoEllipse(const QRect& R)
{
    Realize();
    FGdi.Ellipse(QRectF(QPointF(R.left(), R.top()), QPointF(R.right(), R.bottom())));
}

void TPainterCanvas::DoRoundRect(const QRect& R, int CornerW, int CornerH)
{
    Realize();
    FGdi.RoundRect(QRectF(QPointF(R.left(), R.top()), QPointF(R.right(), R.bottom())), CornerW, CornerH);
}

void TPainterCanvas::DoTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text)
{
    Realize();
    QRectF G;
    if (Rect)
        G = QRectF(QPointF(Rect->left(), Rect->top()), QPointF(Rect->right() + 1, Rect->bottom() + 1));
    FGdi.Text(QPointF(X, Y), Text, Options, Rect ? &G : nullptr);
}

void TPainterCanvas::DoIntersectClip(const QRect& R)
{
    // The right and bottom edges are drawn in by one, then the rectangle is normalized. It
    // intersects an existing clip or replaces the lack of one.
    const QRect N = QRect(QPoint(R.left(), R.top()), QPoint(R.right() - 1, R.bottom() - 1)).normalized();
    FPainter.setClipRegion(QRegion(N), FPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TPainterCanvas::DoRemoveClipping()
{
    if (FInitialClipping)
        FPainter.setClipRegion(FInitialClip);
    else
        FPainter.setClipping(false);
}

void TPainterCanvas::DoStretchDraw(const QRect& R, const QImage& Image)
{
    FGdi.Image(QRectF(R), Image, QRectF(Image.rect()));
}

void TPainterCanvas::DoStretchDraw(const QRect& R, const TMetafile& Picture)
{
    Picture.Play(FPainter, QRectF(R));
}

void TPainterCanvas::DoStretchDrawEncoded(const QRect& R, const QByteArray& Bytes, bool Jpeg, const QSize&)
{
    // Bytes that do not decode draw nothing; the given pixel size is not used.
    const QImage Img = TPictureDecoder(Bytes, Jpeg ? TPictureDecoder::pkJpeg : TPictureDecoder::pkPng).Read();
    if (!Img.isNull())
        DoStretchDraw(R, Img);
}

void TPainterCanvas::DoDrawVector(const QRect& Clip, const std::function<void(QPainter&)>& Paint)
{
    // save and restore keep the vector drawing's clip and antialiasing from reaching later
    // drawing.
    FPainter.save();
    FPainter.setClipRect(Clip, FPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    FPainter.setRenderHint(QPainter::Antialiasing, true);
    Paint(FPainter);
    FPainter.restore();
}

} // namespace folio
