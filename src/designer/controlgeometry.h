#pragma once
// TControlGeometry: a control's position and size in tenths of a millimetre, and snapping to the grid.

#include "engine/unitbase.h"
#include "platform/core/visibility.h"

namespace folio {

class TQRPrintable;
class TQRCustomBand;

// A control's box in native units (tenths of a millimetre), relative to its band.
struct FOLIO_EXPORT TNativeRect
{
    long double Left = 0;
    long double Top = 0;
    long double Width = 0;
    long double Height = 0;
    long double Right() const { return Left + Width; }
    long double Bottom() const { return Top + Height; }
    bool operator==(const TNativeRect&) const = default;
};

// Reads and writes control boxes in native units whatever unit the report shows, so a move keeps the
// exact stored lengths (a control snapped to 5 mm stores 50, not 49.99...), and snaps lengths to the grid.
class FOLIO_EXPORT TControlGeometry
{
public:
    static TNativeRect Bounds(const TQRPrintable* Control);
    static void SetBounds(TQRPrintable* Control, const TNativeRect& R);
    static long double BandHeight(const TQRCustomBand* Band);
    static void SetBandHeight(TQRCustomBand* Band, long double Height);

    // The snapping step of a unit in native units: 1 mm in millimetres, 1/16 inch in inches (both divide
    // the drawn grid of 5 mm and a quarter inch evenly); 0 (no snapping) in the other units.
    static long double SnapStep(TQRUnit Unit);
    // Value rounded to the nearest multiple of Step (unchanged when Step is 0).
    static long double Snap(long double Value, long double Step);
    // Native units per screen pixel of the design surface at a zoom in percent.
    static long double NativePerPixel(int ScreenResolution, int ZoomPercent);
    // The smallest width or height the designer gives a control: about one screen pixel at 100 %.
    static constexpr long double MinimumLength = 2.5L;
};

} // namespace folio
