/*
 * Turns GDI-style drawing calls into QPainter calls, keeping GDI's rules for pens, brushes, box
 * edges, arcs and text placement. The public pen, brush, background, text and fill-mode fields are
 * the current drawing state, and each drawing method reads them when it is called. Most methods do
 * this through Apply, which pushes all the fields onto the QPainter just before drawing. Shapes
 * that fill and outline go through FillPath; outline-only shapes go through StrokePath or clear
 * the brush after Apply. Text saves and restores the painter, so its clip, rotation and font do
 * not leak into later shapes.
 */
#include "platform/graphics/gdipainter.h"

#include "platform/graphics/fontmetricscache.h"
#include "platform/graphics/gditext.h"

#include <QFontMetrics>
#include <cmath>

namespace folio {

QPen TGdiPainter::QtPen() const
{
    if (Pen.IsNull())
        return QPen(Qt::NoPen);
    QPen P{QColor(Pen.Color)};
    const QTransform& T = FPainter.worldTransform();
    // The square root of the determinant is the transform's average scale, so Device is the pen's
    // width in device pixels. A width of 0 always lands in the thin branch.
    const double Scale = std::sqrt(std::abs(T.determinant()));
    const double Device = Pen.Width * Scale;
    const bool Geometric = (Pen.Style & 0x10000) != 0;
    // Example: a 1-unit pen at scale 1.4 is 1.4 device pixels and is drawn one pixel wide; at
    // scale 2 it is 2 device pixels and keeps its real width. Pens with the geometric bit keep
    // their width even when thin.
    if (Device <= 1.5 && !Geometric) {
        P.setWidth(0); // one device pixel, whatever the scale
        P.setCapStyle(Qt::FlatCap);
        P.setJoinStyle(Qt::MiterJoin);
    } else {
        // Very wide pens only cost time; nothing real draws lines wider than the page.
        P.setWidthF(std::min(Pen.Width, 1e5));
        // A style without cap bits gets round caps, and one without join bits (below) gets round
        // joins.
        switch (Pen.Style & 0xF00) {
        case 0x100:
            P.setCapStyle(Qt::SquareCap);
            break;
        case 0x200:
            P.setCapStyle(Qt::FlatCap);
            break;
        default:
            P.setCapStyle(Qt::RoundCap);
            break;
        }
        switch (Pen.Style & 0xF000) {
        case 0x1000:
            P.setJoinStyle(Qt::BevelJoin);
            break;
        case 0x2000:
            P.setJoinStyle(Qt::MiterJoin);
            break;
        default:
            P.setJoinStyle(Qt::RoundJoin);
            break;
        }
    }
    // Style 8 is drawn dotted, like style 2; any value not listed falls back to solid.
    switch (Pen.Style & 0xF) {
    case 1:
        P.setStyle(Qt::DashLine);
        break;
    case 2:
        P.setStyle(Qt::DotLine);
        break;
    case 3:
        P.setStyle(Qt::DashDotLine);
        break;
    case 4:
        P.setStyle(Qt::DashDotDotLine);
        break;
    case 8:
        P.setStyle(Qt::DotLine);
        break;
    default:
        P.setStyle(Qt::SolidLine);
        break;
    }
    return P;
}

QBrush TGdiPainter::QtBrush(const TGdiBrush& B) const
{
    // Style 1 draws nothing, 2 is hatched and 3 uses the pattern image; 0 and any unknown style
    // fill with the solid colour.
    switch (B.Style) {
    case 1:
        return QBrush(Qt::NoBrush);
    case 2: {
        static const Qt::BrushStyle Hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch indexes 0 to 5 pick a pattern; any larger index gives a solid fill in the brush
        // colour instead of reading past the table.
        return QBrush(QColor(B.Color), B.Hatch < 6 ? Hatches[B.Hatch] : Qt::SolidPattern);
    }
    case 3:
        if (!B.Pattern.isNull())
            return QBrush(B.Pattern);
        return QBrush(QColor(B.Color));
    default:
        return QBrush(QColor(B.Color));
    }
}

// Every field is pushed again on each call, because callers change the fields between draws and
// FillRect and Text set painter state of their own.
void TGdiPainter::Apply()
{
    FPainter.setRenderHint(QPainter::Antialiasing, FSmooth);
    FPainter.setPen(QtPen());
    FPainter.setBrush(QtBrush(Brush));
    FPainter.setBackgroundMode(BkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    FPainter.setBackground(QColor(BkColor));
}

QRectF TGdiPainter::Box(const QRectF& R) const
{
    // GDI boxes leave out the right and bottom edges; Qt outlines include both ends.
    QRectF N = R.normalized();
    // Example: a box 100 units wide at x 10 with OnePixelX 1 becomes 99 wide, so its outline's
    // right edge falls on 109 and pixel 110 stays untouched. Normalizing first lets swapped
    // corners work, and the max keeps degenerate boxes from going negative.
    return QRectF(N.left(), N.top(), std::max(0.0, N.width() - OnePixelX),
                  std::max(0.0, N.height() - OnePixelY));
}

void TGdiPainter::Line(const QPointF& From, const QPointF& To)
{
    if (Pen.IsNull())
        return;
    Apply();
    FPainter.drawLine(From, To);
}

void TGdiPainter::Polyline(const QPolygonF& Points)
{
    if (Pen.IsNull() || Points.size() < 2)
        return;
    Apply();
    // Apply set the current brush, but a polyline is open and must not be filled.
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawPolyline(Points);
}

void TGdiPainter::Polygon(const QPolygonF& Points)
{
    if (Points.size() < 2)
        return;
    // Apply leaves both pen and brush set, so the polygon is filled by the Winding rule and
    // outlined.
    Apply();
    FPainter.drawPolygon(Points, Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void TGdiPainter::PolyPolygon(const QList<QPolygonF>& Polygons)
{
    QPainterPath Path;
    Path.setFillRule(Winding ? Qt::WindingFill : Qt::OddEvenFill);
    // Sub-polygons with fewer than two points are skipped; each one kept is closed so that its
    // outline joins its ends.
    for (const QPolygonF& P : Polygons)
        if (P.size() >= 2) {
            Path.addPolygon(P);
            Path.closeSubpath();
        }
    FillPath(Path, true);
}

void TGdiPainter::Bezier(const QPolygonF& Points)
{
    if (Points.isEmpty())
        return;
    QPainterPath Path(Points[0]);
    // The first point is the start and each later triple adds one curve. Example: six points give
    // one curve from points 1 to 3, and points 4 and 5, too few for a triple, are dropped.
    for (qsizetype I = 1; I + 2 < Points.size(); I += 3)
        Path.cubicTo(Points[I], Points[I + 1], Points[I + 2]);
    StrokePath(Path);
}

void TGdiPainter::Rectangle(const QRectF& R)
{
    // Apply leaves both pen and brush set, so the box is filled and outlined.
    Apply();
    FPainter.drawRect(Box(R));
}

void TGdiPainter::FillRect(const QRectF& R, const TGdiBrush& B)
{
    if (B.IsNull())
        return;
    // Apply is not used, so only the brush passed in is painted and the pen stays as it was. The
    // background is set because opaque mode fills the gaps of a hatched brush with BkColor. The
    // rectangle is not shrunk by Box, since a fill has no outline to overrun.
    FPainter.setRenderHint(QPainter::Antialiasing, FSmooth);
    FPainter.setBackgroundMode(BkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    FPainter.setBackground(QColor(BkColor));
    FPainter.fillRect(R.normalized(), QtBrush(B));
}

void TGdiPainter::Ellipse(const QRectF& R)
{
    Apply();
    FPainter.drawEllipse(Box(R));
}

void TGdiPainter::RoundRect(const QRectF& R, double CornerW, double CornerH)
{
    Apply();
    const QRectF B = Box(R);
    // GDI corner sizes are full ellipse sizes, so they are halved into radii and capped at half
    // the box. Example: CornerW 20 on a 30-wide box gives Rx 10, and CornerW 40 gives 15.
    const double Rx = std::min(std::abs(CornerW) / 2, B.width() / 2);
    const double Ry = std::min(std::abs(CornerH) / 2, B.height() / 2);
    // A zero corner on either axis falls back to a plain rectangle.
    if (Rx <= 0 || Ry <= 0)
        FPainter.drawRect(B);
    else
        FPainter.drawRoundedRect(B, Rx, Ry, Qt::AbsoluteSize);
}

void TGdiPainter::Arc(const QRectF& R, const QPointF& Start, const QPointF& End, int Kind)
{
    const QRectF B = Box(R);
    const QPointF C = B.center();
    // Angles are in degrees, counter-clockwise from the positive x axis; y is negated because
    // device y grows downward.
    const double A0 = std::atan2(-(Start.y() - C.y()), Start.x() - C.x()) * 180 / M_PI;
    const double A1 = std::atan2(-(End.y() - C.y()), End.x() - C.x()) * 180 / M_PI;
    double Span = A1 - A0;
    // Span is forced into (0, 360]: a start of 90 and an end of 0 give 270, and equal radials give
    // a whole ellipse.
    while (Span <= 0)
        Span += 360;
    QPainterPath Path;
    // A pie starts at the centre, so arcTo draws a radial to the arc's start and closing the
    // subpath adds the other radial. A chord closes the arc with one straight line, and a plain
    // arc (Kind 0) is only stroked.
    if (Kind == 2) {
        Path.moveTo(C);
        Path.arcTo(B, A0, Span);
        Path.closeSubpath();
    } else {
        Path.arcMoveTo(B, A0);
        Path.arcTo(B, A0, Span);
        if (Kind == 1)
            Path.closeSubpath();
    }
    if (Kind == 0)
        StrokePath(Path);
    else
        FillPath(Path, true);
}

void TGdiPainter::StrokePath(const QPainterPath& Path)
{
    if (Pen.IsNull())
        return;
    Apply();
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawPath(Path);
}

void TGdiPainter::FillPath(const QPainterPath& Path, bool Stroke)
{
    Apply();
    // With Stroke false the shape is filled without an outline. The path is copied so the fill
    // rule can be set without touching the caller's path.
    if (!Stroke)
        FPainter.setPen(Qt::NoPen);
    QPainterPath P = Path;
    P.setFillRule(Winding ? Qt::WindingFill : Qt::OddEvenFill);
    FPainter.drawPath(P);
}

double TGdiPainter::Text(const QPointF& Ref, const QString& Text, quint32 Options, const QRectF* Rect)
{
    const TFontMetricsCache::TEntry& M = TFontMetricsCache::Get(Font);
    const int Width = TFontMetricsCache::TextWidth(Font, Text);
    double X = Ref.x();
    // Example: a Width of 101 with centre alignment moves X left by 50 (integer division); right
    // alignment moves it by the full 101.
    switch (TextAlign & 6) {
    case TA_RIGHT:
        X -= Width;
        break;
    case TA_CENTER:
        X -= Width / 2;
        break;
    default:
        break;
    }
    double Baseline = Ref.y();
    // Baseline alignment uses Ref as the baseline and bottom alignment raises it by the descent;
    // anything else is taken as top and lowers it by the ascent.
    switch (TextAlign & 24) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        Baseline -= M.Descent;
        break;
    default:
        Baseline += M.Ascent;
        break;
    }
    // The clip, rotation, font and pen set below are undone by restore, so later shapes see the
    // state the fields describe.
    FPainter.save();
    FPainter.setRenderHint(QPainter::Antialiasing, FSmooth);
    // The opaque fill and the clip are set before the rotation, so the rectangle stays
    // axis-aligned while the text turns.
    if (Rect && (Options & ETO_OPAQUE))
        FPainter.fillRect(Rect->normalized(), QColor(BkColor));
    if (Rect && (Options & ETO_CLIPPED))
        FPainter.setClipRect(Rect->normalized(), Qt::IntersectClip);
    // The rotation is about Ref. Qt turns clockwise for positive angles, so the counter-clockwise
    // tenths are negated: Escapement 900 gives rotate(-90), and the text runs upward.
    if (Escapement != 0) {
        FPainter.translate(Ref);
        FPainter.rotate(-Escapement / 10.0);
        FPainter.translate(-Ref);
    }
    // In the rotated frame, the background box spans the ascent plus the descent around the placed
    // baseline.
    if (BkOpaque && !Text.isEmpty())
        FPainter.fillRect(QRectF(X, Baseline - M.Ascent, Width, M.Ascent + M.Descent), QColor(BkColor));
    if (!Text.isEmpty()) {
        FPainter.setFont(Font);
        FPainter.setPen(QColor(TextColor));
        const bool Rtl = (Options & ETO_RTLREADING) || (TextAlign & TA_RTLREADING);
        FPainter.setLayoutDirection(Rtl ? Qt::RightToLeft : Qt::LeftToRight);
        FPainter.drawText(QPointF(X, Baseline), Text);
    }
    FPainter.restore();
    // The returned width is the unrotated advance from the metrics cache, whatever the escapement.
    return Width;
}

void TGdiPainter::Image(const QRectF& Target, const QImage& Img, const QRectF& Source)
{
    // Scaled pixels stay sharp blocks; the hint is left off for any later drawing on this painter.
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    FPainter.drawImage(Target, Img, Source);
}

} // namespace folio
