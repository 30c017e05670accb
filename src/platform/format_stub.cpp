// Stand-in for the formatting module until it lands: just enough for the evaluator's own tests.
#include "platform/format.h"

#include <cmath>

namespace folio {

namespace {
TFormatSettings& Current()
{
    // One process-wide settings object, built from the defaults on first use; SetFormatSettings
    // overwrites it in place, so references taken from FormatSettings see the change.
    static TFormatSettings S;
    return S;
}
} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& Locale)
{
    // Only the locale and its decimal point are taken; every other setting keeps its default.
    TFormatSettings S;
    S.Locale = Locale;
    S.DecimalSeparator = Locale.decimalPoint().at(0);
    return S;
}

const TFormatSettings& FormatSettings()
{
    return Current();
}

void SetFormatSettings(const TFormatSettings& Settings)
{
    Current() = Settings;
}

QString FloatToStrG(long double Value, int Precision, const TFormatSettings& S)
{
    // With ',' as the decimal separator, 1234.5 becomes "1234,5".
    QString T = QString::asprintf("%.*Lg", Precision, Value);
    T.replace(QLatin1Char('.'), S.DecimalSeparator);
    return T;
}

QString FormatFloat(const QString& Format, long double Value, const TFormatSettings& S)
{
    if (Format.isEmpty())
        return FloatToStrG(Value, 15, S);
    const qsizetype Dot = Format.indexOf(QLatin1Char('.'));
    // Decimals are the characters after the first '.', so "0.00" gives 2 and "0" gives 0.
    const int Decimals = Dot < 0 ? 0 : static_cast<int>(Format.size() - Dot - 1);
    QString T = QString::asprintf("%.*Lf", Decimals, Value);
    T.replace(QLatin1Char('.'), S.DecimalSeparator);
    return T;
}

QString FormatDateTime(const QString& Format, const QDateTime& Value, const TFormatSettings& S)
{
    if (Format == QLatin1String("tt"))
        return Value.time().toString(QStringLiteral("hh:mm:ss"));
    return Value.date().toString(QStringLiteral("M/d/yyyy"));
}

QString FormatCurrency(long double Value, int Decimals, const TFormatSettings& S)
{
    // With the default settings, 3.456 gives "$3.46".
    return S.CurrencyString + FormatFloat(QStringLiteral("0.00"), Value, S);
}

} // namespace folio
