#pragma once
// Units and the base of measured values: lengths kept in tenths of a millimetre, read in a chosen unit.

#include "engine/unithost.h"
#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <QLocale>
#include <QObject>

namespace folio {

namespace qrunit {
Q_NAMESPACE_EXPORT(FOLIO_EXPORT)
// Units a measured value can be read and written in.
enum class TQRUnit : quint8 { MM, Inches, Pixels, Characters, Native };
Q_ENUM_NS(TQRUnit)
} // namespace qrunit
using qrunit::TQRUnit;

// Set once at start-up: true when the system locale measures in the US system (inches, Letter paper).
extern FOLIO_EXPORT bool UsesImperialMeasure;
// Reads the system locale's measurement system into UsesImperialMeasure.
FOLIO_EXPORT void InitMeasurementSystem();
// True when a locale measures in the US system.
FOLIO_EXPORT bool MeasuresInInches(const QLocale& Locale);

// Millimetres per character across and per line down for a font of PointSize points (sign ignored).
FOLIO_EXPORT long double CharacterWidthMM(long double PointSize);
FOLIO_EXPORT long double CharacterHeightMM(long double PointSize);

// Base of the measured values: converts between units and keeps the owning control sized in screen
// pixels at the owner's zoom. The native unit is a tenth of a millimetre.
class FOLIO_EXPORT TQRUnitBase : public TPersistent
{
    Q_OBJECT
public:
    // ScreenResolution 0 asks the screen (96 without one).
    explicit TQRUnitBase(int ScreenResolution = 0);

    virtual long double NativeToUnit(TQRUnit Unit, bool Horizontal, long double Value) const;
    virtual long double UnitToNative(TQRUnit Unit, bool Horizontal, long double Value) const;
    virtual TQRUnit CurrentUnit() const { return FActiveUnit; }
    // Called by the owning band or printable once its definition is loaded.
    virtual void FinishLoading() { ApplyToHost(); }
    // Reads the "Values" list into the native fields, in the class's order, without conversion.
    virtual void LoadValuesList(const TDefValue& Values) {}
    // Sets the owning control's pixel bounds from the native values.
    virtual void ApplyToHost() {}
    virtual void SelectUnit(TQRUnit Unit) { FActiveUnit = Unit; }
    // The "Values" list: the native numbers in the class's order.
    virtual TDefValue SaveValuesList() const { return TDefValue::FromList({}); }

    // The stored value at Index in the current unit, and its write (which synchronises the owner).
    virtual long double MeasureAt(int Index) const = 0;
    virtual void SetMeasureAt(int Index, long double Value) = 0;

    void UsePixelsTemporarily();
    void RevertUnit();
    // Re-applies the bounds after the owner changed ZoomPercent.
    void ReapplyZoom() { ApplyToHost(); }

    void DefineProperties(TFiler& Filer) override;

    // Whether a stored "Values" list has been read into this object.
    bool ValuesRead() const { return FValuesRead; }
    int ScreenResolution() const { return FScreenResolution; }
    TQRUnit StashedUnit() const { return FStashedUnit; }
    TQRReportHost* HostReport() const { return FHostReport; }
    void SetHostReport(TQRReportHost* Report) { FHostReport = Report; }
    bool UpdatingHost() const { return FUpdatingHost; }
    int ZoomPercent() const { return FZoomPercent; }
    void SetZoomPercent(int Zoom) { FZoomPercent = Zoom; }

    // Screen pixels per inch of the primary screen, 96 when there is none.
    static int ScreenPixelsPerInch();
    // Rounds to whole pixels, exact halves to the even neighbour.
    static int RoundToPixels(long double Value);

protected:
    // Reads a "Values" list of exactly Count numbers; raises EPlatformError otherwise.
    QList<long double> ValuesOf(const TDefValue& Values, int Count) const;
    static TDefValue ValuesList(const QList<long double>& Numbers);

    int FScreenResolution;
    TQRUnit FActiveUnit;
    TQRUnit FStashedUnit;
    TQRReportHost* FHostReport = nullptr; // not owned
    bool FUpdatingHost = false;
    int FZoomPercent = 100;
    bool FValuesRead = false;
};

} // namespace folio
