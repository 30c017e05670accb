#pragma once
// Number, date and money formatting after the locale's settings.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace folio {

// The locale settings the formatting functions read; taken from a QLocale, replaceable for tests.
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;  // the sixteen negative money layouts
    int CurrencyDecimals = 2;
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
    QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QLocale Locale = QLocale::c();

    static TFormatSettings FromLocale(const QLocale& Locale);
};

// The settings in use; initialised from the system locale, replaced with SetFormatSettings.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& Settings);

// Mask-driven number text: sections split by ';' (positive;negative;zero), '0', '#', '.', ',', "E+00",
// "E-00", quoted literals. An empty mask gives the general format.
QString FormatFloat(const QString& Format, long double Value, const TFormatSettings& S = FormatSettings());
// Date and time tokens (d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm c / : and quoted literals). An empty mask gives the short date plus the long time.
QString FormatDateTime(const QString& Format, const QDateTime& Value,
                       const TFormatSettings& S = FormatSettings());
// The %m (money) conversion with the locale's currency symbol, position and decimals.
QString FormatCurrency(long double Value, int Decimals = -1, const TFormatSettings& S = FormatSettings());
// The shortest general text of up to Precision (default 15) significant digits.
QString FloatToStrG(long double Value, int Precision = 15, const TFormatSettings& S = FormatSettings());

} // namespace folio
