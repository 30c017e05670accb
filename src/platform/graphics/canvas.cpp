/*
 * Each public drawing call checks its input, shapes it into a rectangle or option set and hands it
 * to the matching Do hook of the backend, which reads the current font, pen, brush and modes from
 * the canvas. Calls with too few points, an empty image or a zero size are dropped before the
 * backend sees them. The mode setters call ModeChanged only when a value actually changes, and the
 * canvas owns and deletes its font, pen and brush.
 */
#include "platform/graphics/canvas.h"

#include "platform/graphics/metafile.h"

namespace folio {

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {}

TCanvas::~TCanvas()
{
    delete FFont;
    delete FPen;
    delete FBrush;
}

QRect TCanvas::Normalized(int X1, int Y1, int X2, int Y2)
{
    return QRect(QPoint(X1, Y1), QPoint(X2, Y2));
}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = QPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    // The pen position moves to the end point before drawing, so a following LineTo continues from
    // here.
    const QPoint From = FPenPos;
    FPenPos = QPoint(X, Y);
    DoLine(From, FPenPos);
}

void TCanvas::Polyline(const QList<QPoint>& Points)
{
    if (Points.size() >= 2)
        DoPolyline(Points);
}

void TCanvas::Polygon(const QList<QPoint>& Points)
{
    if (Points.size() >= 2)
        DoPolygon(Points);
}

void TCanvas::FillPolygons(const QList<QPolygonF>& Polygons)
{
    // One polygon with at least three corners is enough to send the whole list, smaller polygons
    // included, to the backend; a list with none draws nothing.
    for (const QPolygonF& P : Polygons)
        if (P.size() >= 3) {
            DoFillPolygons(Polygons);
            return;
        }
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    DoRectangle(QRect(QPoint(X1, Y1), QPoint(X2, Y2)), false);
}

void TCanvas::FillRect(int X1, int Y1, int X2, int Y2)
{
    // A clear brush fills nothing, so the call is dropped rather than passed on.
    if (FBrush->Style() == TBrush::bsClear)
        return;
    DoRectangle(QRect(QPoint(X1, Y1), QPoint(X2, Y2)), true);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    DoEllipse(QRect(QPoint(X1, Y1), QPoint(X2, Y2)));
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    DoRoundRect(QRect(QPoint(X1, Y1), QPoint(X2, Y2)), X3, Y3);
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    DoTextOut(X, Y, (FTextAlign & TA_RTLREADING) ? quint32(ETO_RTLREADING) : 0u, nullptr, Text);
}

void TCanvas::ExtTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text)
{
    DoTextOut(X, Y, Options, Rect, Text);
}

void TCanvas::TextRect(const QRect& R, int X, int Y, const QString& Text)
{
    // Always clipped to R; opaque unless the brush is clear, and right-to-left when the alignment
    // flags ask for it.
    quint32 Options = ETO_CLIPPED;
    if (FBrush->Style() != TBrush::bsClear)
        Options |= ETO_OPAQUE;
    if (FTextAlign & TA_RTLREADING)
        Options |= ETO_RTLREADING;
    DoTextOut(X, Y, Options, &R, Text);
}

int TCanvas::TextWidth(const QString& Text) const
{
    return TFontMetricsCache::TextWidth(FFont->ToQFont(), Text);
}

int TCanvas::TextHeight(const QString& Text) const
{
    // The height depends on the text and on what the Qt font is made of (face, height and style).
    THeightAsked& L = FLastHeight;
    // A single-entry cache: repeated asks with the same text, face, height and style skip the
    // metrics lookup; any change replaces the entry.
    if (L.Valid && L.Height == FFont->Height() && L.Style == FFont->Style() && L.Text == Text &&
        L.Face == FFont->Name())
        return L.Value;
    L.Value = TFontMetricsCache::TextHeight(FFont->ToQFont(), Text);
    L.Text = Text;
    L.Face = FFont->Name();
    L.Height = FFont->Height();
    L.Style = FFont->Style();
    L.Valid = true;
    return L.Value;
}

void TCanvas::SetTextAlign(quint32 Flags)
{
    if (FTextAlign != Flags) {
        FTextAlign = Flags;
        ModeChanged();
    }
}

void TCanvas::SetBkMode(TBkMode Mode)
{
    if (FBkMode != Mode) {
        FBkMode = Mode;
        ModeChanged();
    }
}

void TCanvas::SetBkColor(TColor Color)
{
    if (FBkColor != Color) {
        FBkColor = Color;
        ModeChanged();
    }
}

void TCanvas::IntersectClipRect(int X1, int Y1, int X2, int Y2)
{
    DoIntersectClip(QRect(QPoint(X1, Y1), QPoint(X2, Y2)));
}

void TCanvas::RemoveClipping()
{
    DoRemoveClipping();
}

void TCanvas::StretchDraw(const QRect& R, const QImage& Image)
{
    if (!Image.isNull())
        DoStretchDraw(R, Image);
}

void TCanvas::StretchDrawEncoded(const QRect& R, const QByteArray& Bytes, bool Jpeg, const QSize& PixelSize)
{
    if (!Bytes.isEmpty() && PixelSize.width() > 0 && PixelSize.height() > 0 && R.width() > 0 &&
        R.height() > 0)
        DoStretchDrawEncoded(R, Bytes, Jpeg, PixelSize);
}

void TCanvas::DrawVector(const QRect& Clip, const std::function<void(QPainter&)>& Paint)
{
    if (Clip.width() > 0 && Clip.height() > 0 && Paint)
        DoDrawVector(Clip, Paint);
}

void TCanvas::StretchDraw(const QRect& R, const TMetafile& Picture)
{
    if (!Picture.Empty())
        DoStretchDraw(R, Picture);
}

void TCanvas::Draw(int X, int Y, const TMetafile& Picture)
{
    // The picture's own size is used: a 100×50 picture drawn at (10, 20) fills QRect(10, 20, 100,
    // 50).
    StretchDraw(QRect(X, Y, Picture.Width(), Picture.Height()), Picture);
}

} // namespace folio
