// TQRShape: figures on the page canvas at native positions, and on the design surface.
#include "controls/shape.h"

#include "platform/graphics/paintercanvas.h"
#include "printer/printer.h"

namespace folio {

// Gives the brush and pen this shape as their owner, and sets a 65 by 65 box at the current
// position, matching the class's declared defaults.
TQRShape::TQRShape(TComponent* AOwner) : TQRPrintable(AOwner), FBrush(new TBrush(this)), FPen(new TPen(this))
{
    // Any change to the brush or pen, including one made through SetBrush or SetPen with Assign,
    // repaints the shape.
    connect(FBrush, &TBrush::Changed, this, [this] { Invalidate(); });
    connect(FPen, &TPen::Changed, this, [this] { Invalidate(); });
    SetBounds(Left(), Top(), 65, 65);
}

void TQRShape::SetShape(TQRShapeType Value)
{
    // An unchanged value returns early, so no repaint is requested.
    if (Value == FShape)
        return;
    FShape = Value;
    Invalidate();
}

void TQRShape::SetRoundFactor(float Value)
{
    if (Value == FRoundFactor)
        return;
    FRoundFactor = Value;
    Invalidate();
}

// Draws in the box XL..XR by YT..YB; only the line kinds use XMid and YMid, and only qrsRoundRect
// uses Corner.
void TQRShape::Draw(TCanvas& Canvas, int XL, int YT, int XR, int YB, int XMid, int YMid, int Corner)
{
    auto Line = [&Canvas](int X1, int Y1, int X2, int Y2) {
        Canvas.MoveTo(X1, Y1);
        Canvas.LineTo(X2, Y2);
    };
    switch (FShape) {
    case qrsRectangle:
        Canvas.Rectangle(XL, YT, XR, YB);
        break;
    case qrsCircle:
        Canvas.Ellipse(XL, YT, XR, YB);
        break;
    case qrsVertLine:
        Line(XMid, YT, XMid, YB);
        break;
    case qrsHorLine:
        Line(XL, YMid, XR, YMid);
        break;
    case qrsTopAndBottom:
        Line(XL, YT, XR, YT);
        Line(XL, YB, XR, YB);
        break;
    case qrsRightAndLeft:
        Line(XL, YT, XL, YB);
        Line(XR, YT, XR, YB);
        break;
    case qrsRoundRect:
        Canvas.RoundRect(XL, YT, XR, YB, Corner, Corner);
        break;
    }
}

void TQRShape::PrintAt(int X, int Y)
{
    TQRPrinter* P = RunPrinter();
    if (!P || !TakesPart())
        return;
    TCanvas& Canvas = *P->PageCanvas();
    Canvas.SetBrush(*FBrush);
    Canvas.SetPen(*FPen);
    // The offsets X and Y are added to the size's Left and Top, so they are in the same units, and
    // the printer converts each edge to device units.
    const long double L = Size()->Left() + X, T = Size()->Top() + Y;
    const long double W = Size()->Width(), H = Size()->Height();
    // The corner is measured on the screen control, not converted to the device.
    const int Corner = static_cast<int>(Width() * FRoundFactor);
    // The midpoints come from L + W/2 and T + H/2 before conversion, so a vertical line sits
    // halfway across the converted box.
    Draw(Canvas, P->ToDeviceX(L), P->ToDeviceY(T), P->ToDeviceX(L + W), P->ToDeviceY(T + H),
         P->ToDeviceX(L + W / 2), P->ToDeviceY(T + H / 2), Corner);
}

void TQRShape::PaintDesign(TPainterCanvas& Canvas)
{
    // The base control paints first, and the figure is drawn over it.
    TQRPrintable::PaintDesign(Canvas);
    const int W = Width(), H = Height();
    Canvas.SetBrush(*FBrush);
    Canvas.SetPen(*FPen);
    switch (FShape) {
    case qrsTopAndBottom:
        // The bottom line goes at H - 1, the last row inside the control (64 for the default
        // height of 65), not at H, which is one past it.
        Draw(Canvas, 0, 0, W, H - 1, W / 2, H / 2, 0);
        break;
    case qrsRightAndLeft:
        Draw(Canvas, 0, 0, W - 1, H, W / 2, H / 2, 0);
        break;
    default:
        // The corner follows the width: W = 65 with a RoundFactor of 0.2 gives a corner of 13.
        Draw(Canvas, 0, 0, W, H, W / 2, H / 2, static_cast<int>(W * FRoundFactor));
        break;
    }
}

} // namespace folio
