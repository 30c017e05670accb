// TQRFrame: frame settings and the drawing of frame lines as filled strips.
#include "engine/frame.h"

#include "engine/unitbase.h"

namespace folio {

void TQRFrame::Changed()
{
    if (FOnChange)
        FOnChange();
}

void TQRFrame::SetColor(TColor Value)
{
    FColor = Value;
    Changed();
}

void TQRFrame::SetLine(int Side, bool Value)
{
    // A side outside 0..3 is ignored and sends no change notice.
    if (Side < 0 || Side > 3)
        return;
    FDraw[Side] = Value;
    Changed();
}

void TQRFrame::SetStyle(TPen::TPenStyle Value)
{
    FStyle = Value;
    Changed();
}

void TQRFrame::SetWidth(int Value)
{
    FWidth = Value;
    Changed();
}

void TQRFrame::Assign(const TQRFrame& Source)
{
    FColor = Source.FColor;
    for (int I = 0; I < 4; ++I)
        FDraw[I] = Source.FDraw[I];
    FStyle = Source.FStyle;
    FWidth = Source.FWidth;
    // A whole copy sends a single change notice; the change handler itself is not copied.
    Changed();
}

void TQRFrame::ApplyToPen(TPen& Pen) const
{
    // The pen is always one pixel wide; visible thickness comes from the filled strips in
    // DrawFrame.
    Pen.SetWidth(1);
    Pen.SetStyle(FStyle);
    Pen.SetColor(FColor);
}

int TQRFrame::Thickness(long double Scale) const
{
    if (FWidth == -1)
        return 1;
    // Points become tenths of a millimetre (254/72 per point), then device pixels through Scale.
    // For example, Width 1 at Scale 0.1 gives about 0.35 pixels, which the check below lifts to 1
    // if it rounds below 1. Width 0 is never lifted.
    int T = TQRUnitBase::RoundToPixels(Scale / 72 * 254 * FWidth);
    // A thin line on a coarse device still shows.
    if (T < 1 && FWidth >= 1)
        T = 1;
    return T;
}

void TQRFrame::DrawFrame(TCanvas& Canvas, const QRect& R, long double ScaleX, long double ScaleY) const
{
    // The X scale sets the width of the left and right strips, and the Y scale sets the height of
    // the top and bottom strips.
    const int Tx = Thickness(ScaleX);
    const int Ty = Thickness(ScaleY);
    // Rt and B are exclusive edges, so the bottom and right strips end exactly at R's outer
    // boundary.
    const int L = R.left(), T = R.top(), Rt = R.left() + R.width(), B = R.top() + R.height();
    Canvas.Brush()->SetStyle(TBrush::bsSolid);
    Canvas.Brush()->SetColor(FColor);
    ApplyToPen(*Canvas.Pen());
    if (FDraw[sdTop])
        Canvas.FillRect(L, T, Rt, T + Ty);
    if (FDraw[sdBottom])
        Canvas.FillRect(L, B - Ty, Rt, B);
    if (FDraw[sdLeft])
        Canvas.FillRect(L, T, L + Tx, B);
    if (FDraw[sdRight])
        Canvas.FillRect(Rt - Tx, T, Rt, B);
    Canvas.Brush()->SetStyle(TBrush::bsClear);
}

} // namespace folio
