// TQRPrintableSize: control bounds from native position and size.
#include "engine/printablesize.h"

namespace folio {

TQRPrintableSize::TQRPrintableSize(TQRSizeHost* AOwningControl, int ScreenResolution)
    : TQRUnitBase(ScreenResolution), FOwningControl(AOwningControl)
{
    // The native size of the control's first bounds, so that they read back as they are: a size of 20
    // native (7.56 pixels) would round to 8 and move a new control, or one loaded at 0, to 8,8.
    FWidth = FHeight = UnitToNative(TQRUnit::Pixels, true, 10);
}

long double& TQRPrintableSize::Field(int Index)
{
    switch (Index) {
    case IndexLeft:
        return FLeft;
    case IndexTop:
        return FTop;
    case IndexWidth:
        return FWidth;
    default:
        return FHeight;
    }
}

long double TQRPrintableSize::Field(int Index) const
{
    return const_cast<TQRPrintableSize*>(this)->Field(Index);
}

long double TQRPrintableSize::MeasureAt(int Index) const
{
    long double V = NativeToUnit(CurrentUnit(), IsHorizontal(Index), Field(Index));
    // Pixels read through a zoomed report or band panel follow that panel's zoom as well.
    if (CurrentUnit() == TQRUnit::Pixels && FOwningControl) {
        const int Zoom = FOwningControl->ParentPanelZoom();
        if (Zoom > 0)
            V = V * Zoom / 100;
    }
    return V;
}

void TQRPrintableSize::SetMeasureAt(int Index, long double Value)
{
    Field(Index) = UnitToNative(CurrentUnit(), IsHorizontal(Index), Value);
    ApplyToHost();
}

void TQRPrintableSize::ApplyToHost()
{
    if (!FOwningControl)
        return;
    FUpdatingHost = true;
    FOwningControl->SetHostBounds(RoundToPixels(NativeToUnit(TQRUnit::Pixels, true, FLeft)),
                                  RoundToPixels(NativeToUnit(TQRUnit::Pixels, false, FTop)),
                                  RoundToPixels(NativeToUnit(TQRUnit::Pixels, true, FWidth)),
                                  RoundToPixels(NativeToUnit(TQRUnit::Pixels, false, FHeight)));
    FUpdatingHost = false;
}

void TQRPrintableSize::LoadValuesList(const TDefValue& Values)
{
    const QList<long double> V = ValuesOf(Values, 4);
    FHeight = V[0];
    FLeft = V[1];
    FTop = V[2];
    FWidth = V[3];
}

TDefValue TQRPrintableSize::SaveValuesList() const
{
    return ValuesList({FHeight, FLeft, FTop, FWidth});
}

} // namespace folio
