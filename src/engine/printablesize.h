/*
 * Keeps a printable control's left, top, width and height in native units and reads or writes them
 * in the unit currently selected on the TQRUnitBase base. Each setter converts the value to
 * native, stores it, and pushes the four values as rounded pixel bounds to the owning control.
 * Each getter converts back to the current unit; in pixels it also scales by the zoom of the
 * control's parent panel. Loading and saving treat the four values as one list in index order:
 * height, left, top, width.
 */
#pragma once
// TQRPrintableSize: the measured position and size of a printable control.

#include "engine/unitbase.h"
#include "platform/core/visibility.h"

namespace folio {

// Position and size of a printable control.
class FOLIO_EXPORT TQRPrintableSize : public TQRUnitBase
{
    Q_OBJECT
    Q_PROPERTY(long double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(long double Left READ Left WRITE SetLeft STORED false)
    Q_PROPERTY(long double Top READ Top WRITE SetTop STORED false)
    Q_PROPERTY(long double Width READ Width WRITE SetWidth STORED false)
public:
    // These indexes are also the positions in the saved and loaded value list.
    enum { IndexHeight = 0, IndexLeft = 1, IndexTop = 2, IndexWidth = 3 };
    explicit TQRPrintableSize(TQRSizeHost* OwningControl = nullptr, int ScreenResolution = 0);

    long double Height() const { return MeasureAt(IndexHeight); }
    void SetHeight(long double V) { SetMeasureAt(IndexHeight, V); }
    long double Left() const { return MeasureAt(IndexLeft); }
    void SetLeft(long double V) { SetMeasureAt(IndexLeft, V); }
    long double Top() const { return MeasureAt(IndexTop); }
    void SetTop(long double V) { SetMeasureAt(IndexTop, V); }
    long double Width() const { return MeasureAt(IndexWidth); }
    void SetWidth(long double V) { SetMeasureAt(IndexWidth, V); }

    long double MeasureAt(int Index) const override;
    void SetMeasureAt(int Index, long double Value) override;
    void ApplyToHost() override;
    void LoadValuesList(const TDefValue& Values) override;
    TDefValue SaveValuesList() const override;

    TQRSizeHost* OwningControl() const { return FOwningControl; }
    void SetOwningControl(TQRSizeHost* Control) { FOwningControl = Control; }

private:
    long double& Field(int Index);
    long double Field(int Index) const;
    // Left and width convert with the horizontal resolution; top and height convert with the
    // vertical one.
    static bool IsHorizontal(int Index) { return Index == IndexLeft || Index == IndexWidth; }

    // A new control stands at its parent's origin, 10 x 10 screen pixels (set in the constructor).
    long double FHeight = 0;
    long double FLeft = 0;
    long double FTop = 0;
    long double FWidth = 0;
    // May be null. The values are then only stored, never applied, and pixel reads skip the zoom.
    TQRSizeHost* FOwningControl; // not owned
};

} // namespace folio
