// Native control boxes and grid snapping.
#include "designer/controlgeometry.h"

#include "engine/band.h"
#include "engine/printable.h"

#include <cmath>

namespace folio {

namespace {

// Runs Body with the measured value read and written in native units, then restores its unit.
template <class TSize, class F> auto InNative(TSize* Size, F Body)
{
    const TQRUnit Kept = Size->CurrentUnit();
    Size->SelectUnit(TQRUnit::Native);
    // The destructor puts the saved unit back even when Body throws.
    struct TRestore
    {
        TSize* S;
        TQRUnit U;
        ~TRestore() { S->SelectUnit(U); }
    } Restore{Size, Kept};
    // Returns whatever Body returns, so the bounds and height readers get their values through it.
    return Body();
}

} // namespace

TNativeRect TControlGeometry::Bounds(const TQRPrintable* Control)
{
    TQRPrintableSize* S = Control->Size();
    return InNative(S, [S] { return TNativeRect{S->Left(), S->Top(), S->Width(), S->Height()}; });
}

void TControlGeometry::SetBounds(TQRPrintable* Control, const TNativeRect& R)
{
    TQRPrintableSize* S = Control->Size();
    InNative(S, [&] {
        // Only lengths that differ are written.
        if (S->Left() != R.Left)
            S->SetLeft(R.Left);
        if (S->Top() != R.Top)
            S->SetTop(R.Top);
        // Width and height are floored at MinimumLength: a width of 0 is stored as 2.5.
        if (S->Width() != R.Width)
            S->SetWidth(std::max(R.Width, MinimumLength));
        if (S->Height() != R.Height)
            S->SetHeight(std::max(R.Height, MinimumLength));
        // A dummy value, because InNative returns what Body returns.
        return 0;
    });
}

long double TControlGeometry::BandHeight(const TQRCustomBand* Band)
{
    TQRBandSize* S = Band->Size();
    return InNative(S, [S] { return S->Height(); });
}

void TControlGeometry::SetBandHeight(TQRCustomBand* Band, long double Height)
{
    TQRBandSize* S = Band->Size();
    InNative(S, [&] {
        // A negative height is clamped to 0.
        S->SetHeight(std::max<long double>(Height, 0));
        return 0;
    });
}

long double TControlGeometry::SnapStep(TQRUnit Unit)
{
    switch (Unit) {
    case TQRUnit::MM:
        // 10 native units are 1 mm.
        return 10;
    case TQRUnit::Inches:
        // An inch is 254 tenths of a millimetre, so 1/16 inch is 15.875.
        return 254.0L / 16;
    default:
        return 0;
    }
}

long double TControlGeometry::Snap(long double Value, long double Step)
{
    if (Step <= 0)
        return Value;
    // Value 37 with Step 10 gives 40; std::round rounds halves away from zero, so 35 also gives
    // 40.
    return std::round(Value / Step) * Step;
}

long double TControlGeometry::NativePerPixel(int ScreenResolution, int ZoomPercent)
{
    // Tenths of a millimetre per inch, divided by pixels per inch at the zoom: 96 dpi at 100 %
    // gives about 2.65. Both inputs are floored at 1, so the division never uses zero.
    return 254.0L / (std::max(1, ScreenResolution) * std::max(1, ZoomPercent) / 100.0L);
}

} // namespace folio
