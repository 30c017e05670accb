/*
 * Holds a band's height and width in native units and shows them in the current unit through
 * Height and Width. Every change is pushed at once to the owning band's pixel bounds. Only the
 * two-value list, height then width, is stored, so the Height and Width properties themselves are
 * not. Without an owning band, changes stay in the stored values only.
 */
#pragma once
// TQRBandSize: the measured height and width of a band.

#include "engine/unitbase.h"
#include "platform/core/visibility.h"

namespace folio {

// Height and width of a band.
class FOLIO_EXPORT TQRBandSize : public TQRUnitBase
{
    Q_OBJECT
    Q_PROPERTY(long double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(long double Width READ Width WRITE SetWidth STORED false)
public:
    // Selects the measure that MeasureAt and SetMeasureAt handle; the same order, height first, is
    // used by the stored value list.
    enum { IndexHeight = 0, IndexWidth = 1 };
    explicit TQRBandSize(TQRSizeHost* OwningBand = nullptr, int ScreenResolution = 0);

    long double Height() const { return MeasureAt(IndexHeight); }
    void SetHeight(long double V) { SetMeasureAt(IndexHeight, V); }
    long double Width() const { return MeasureAt(IndexWidth); }
    void SetWidth(long double V) { SetMeasureAt(IndexWidth, V); }

    long double MeasureAt(int Index) const override;
    void SetMeasureAt(int Index, long double Value) override;
    void ApplyToHost() override;
    void LoadValuesList(const TDefValue& Values) override;
    TDefValue SaveValuesList() const override;

    TQRSizeHost* OwningBand() const { return FOwningBand; }
    void SetOwningBand(TQRSizeHost* Band) { FOwningBand = Band; }

private:
    long double FWidth = 40;
    long double FHeight = 20;
    TQRSizeHost* FOwningBand; // not owned
};

} // namespace folio
