// TQRUnitBase: unit conversions, the unit stash and the stored "Values" list.
#include "engine/unitbase.h"

#include "platform/core/errors.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <cmath>

namespace folio {

// Stays false until InitMeasurementSystem runs.
bool UsesImperialMeasure = false;

bool MeasuresInInches(const QLocale& Locale)
{
    // Only the US system means inches; the UK's imperial setting reads as metric for paper and margins.
    return Locale.measurementSystem() == QLocale::ImperialUSSystem;
}

void InitMeasurementSystem()
{
    UsesImperialMeasure = MeasuresInInches(QLocale::system());
}

// For example, a 10-point font gives 80/10/2.54, about 3.15 mm per character. A negative size
// gives the same result.
long double CharacterWidthMM(long double PointSize)
{
    return 80.0L / std::fabs(PointSize) / 2.54L;
}

// For example, a 10-point font gives 145.3/10/2.54, about 5.72 mm per line.
long double CharacterHeightMM(long double PointSize)
{
    return 145.3L / std::fabs(PointSize) / 2.54L;
}

// ---- TQRUnitBase -----------------------------------------------------------------------------------------

TQRUnitBase::TQRUnitBase(int ScreenResolution)
    : FScreenResolution(ScreenResolution > 0 ? ScreenResolution : ScreenPixelsPerInch()),
      FActiveUnit(UsesImperialMeasure ? TQRUnit::Inches : TQRUnit::MM), FStashedUnit(FActiveUnit)
{
}

// A non-GUI application, or a GUI application without a screen, gets 96.
int TQRUnitBase::ScreenPixelsPerInch()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* S = QGuiApplication::primaryScreen())
            return static_cast<int>(std::lround(S->logicalDotsPerInchX()));
    return 96;
}

// A non-finite value becomes 0. Anything else is clamped to ±1e9 so it fits an int before
// rounding.
int TQRUnitBase::RoundToPixels(long double Value)
{
    if (!std::isfinite(Value))
        return 0;
    const long double Limit = 1.0e9L;
    return static_cast<int>(std::llrint(std::clamp(Value, -Limit, Limit)));
}

// Native units are tenths of a millimetre, so 2970 reads as 297 mm or about 11.69 in. In pixels at
// 96 dpi and 100% zoom, 254 native units read as 96.
long double TQRUnitBase::NativeToUnit(TQRUnit Unit, bool Horizontal, long double X) const
{
    // A build reads every size natively, once per control and record.
    if (Unit == TQRUnit::Native)
        return X;
    const long double R = FScreenResolution;
    const long double Z = FZoomPercent;
    switch (Unit) {
    case TQRUnit::MM:
        return X / 10;
    case TQRUnit::Inches:
        return X / 254;
    case TQRUnit::Pixels:
        return X / (254 / R) * Z / 100;
    case TQRUnit::Characters:
        // Without a report font there is no character size; the value stays native.
        if (FHostReport && FHostReport->HostFontSize() != 0) {
            const long double S = std::fabs(FHostReport->HostFontSize());
            // Tenths become millimetres, then character widths or line heights. At 10 points, 315
            // native units read as 31.5/3.15 = 10 characters.
            return Horizontal ? X / CharacterWidthMM(S) / 10 : X / CharacterHeightMM(S) / 10;
        }
        return X;
    default:
        return X;
    }
}

long double TQRUnitBase::UnitToNative(TQRUnit Unit, bool Horizontal, long double V) const
{
    if (Unit == TQRUnit::Native)
        return V;
    const long double R = FScreenResolution;
    const long double Z = FZoomPercent;
    switch (Unit) {
    case TQRUnit::MM:
        return V * 10;
    case TQRUnit::Inches:
        return V * 254;
    case TQRUnit::Pixels:
        // Reverses NativeToUnit. At 96 dpi and 100% zoom, 96 pixels give 254 native units.
        return V * (254 / R) / Z * 100;
    case TQRUnit::Characters:
        if (FHostReport && FHostReport->HostFontSize() != 0) {
            const long double S = std::fabs(FHostReport->HostFontSize());
            return Horizontal ? V * CharacterWidthMM(S) * 10 : V * CharacterHeightMM(S) * 10;
        }
        return V;
    default:
        return V;
    }
}

// A second call before RevertUnit stashes Pixels itself, so calls must be paired, not nested.
void TQRUnitBase::UsePixelsTemporarily()
{
    FStashedUnit = CurrentUnit();
    FActiveUnit = TQRUnit::Pixels;
}

void TQRUnitBase::RevertUnit()
{
    FActiveUnit = FStashedUnit;
}

// The list is read in full before FValuesRead is set.
void TQRUnitBase::DefineProperties(TFiler& Filer)
{
    // Always written: the list carries the real lengths, whatever their values.
    Filer.DefineProperty(
        QStringLiteral("Values"),
        [this](const TDefValue& V) {
            LoadValuesList(V);
            FValuesRead = true;
        },
        [this]() { return SaveValuesList(); }, true);
}

// Takes only a list of exactly Count finite numbers. Anything else raises an error that names the
// class without its namespace.
QList<long double> TQRUnitBase::ValuesOf(const TDefValue& Values, int Count) const
{
    bool Ok = Values.Kind == TDefValue::vaList && Values.List.size() == Count;
    QList<long double> Result;
    if (Ok)
        for (const TDefValue& V : Values.List) {
            if (!V.IsNumber() || !std::isfinite(V.AsExtended())) {
                Ok = false;
                break;
            }
            Result.append(V.AsExtended());
        }
    if (!Ok)
        throw EPlatformError(
            QString(),
            QStringLiteral("Invalid property value: \"Values\" of %1 needs a list of "
                           "%2 numbers")
                .arg(QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1))
                .arg(Count));
    return Result;
}

// Stores each number as an extended value, in the order given.
TDefValue TQRUnitBase::ValuesList(const QList<long double>& Numbers)
{
    QList<TDefValue> Items;
    for (long double N : Numbers)
        Items.append(TDefValue::FromExtended(N));
    return TDefValue::FromList(Items);
}

} // namespace folio
