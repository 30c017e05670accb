// TQRBandSize: band bounds from native height and width.
#include "engine/bandsize.h"

namespace folio {

TQRBandSize::TQRBandSize(TQRSizeHost* AOwningBand, int ScreenResolution)
    : TQRUnitBase(ScreenResolution), FOwningBand(AOwningBand)
{
}

// Both measures are kept native and converted to the current unit on each read. Any index other
// than IndexWidth reads the height.
long double TQRBandSize::MeasureAt(int Index) const
{
    return Index == IndexWidth ? NativeToUnit(CurrentUnit(), true, FWidth)
                               : NativeToUnit(CurrentUnit(), false, FHeight);
}

// Any index other than IndexWidth writes the height. The owning band's pixel size follows straight
// away through ApplyToHost.
void TQRBandSize::SetMeasureAt(int Index, long double Value)
{
    if (Index == IndexWidth)
        FWidth = UnitToNative(CurrentUnit(), true, Value);
    else
        FHeight = UnitToNative(CurrentUnit(), false, Value);
    ApplyToHost();
}

// Keeps the host's left and top and replaces its width and height with the native values converted
// to pixels and rounded. FUpdatingHost is true for exactly the duration of the SetHostBounds call.
void TQRBandSize::ApplyToHost()
{
    if (!FOwningBand)
        return;
    FUpdatingHost = true;
    const QRect B = FOwningBand->HostBounds();
    FOwningBand->SetHostBounds(B.left(), B.top(), RoundToPixels(NativeToUnit(TQRUnit::Pixels, true, FWidth)),
                               RoundToPixels(NativeToUnit(TQRUnit::Pixels, false, FHeight)));
    FUpdatingHost = false;
}

// Takes two values, height first, then width: the order SaveValuesList writes. The host is not
// resized here.
void TQRBandSize::LoadValuesList(const TDefValue& Values)
{
    const QList<long double> V = ValuesOf(Values, 2);
    FHeight = V[0];
    FWidth = V[1];
}

TDefValue TQRBandSize::SaveValuesList() const
{
    return ValuesList({FHeight, FWidth});
}

} // namespace folio
