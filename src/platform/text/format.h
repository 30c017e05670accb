#pragma once
// Number, date and money formatting after the locale's settings.

#include "platform/core/errors.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace folio {

// The locale settings the formatting functions read; taken from a QLocale, replaceable for tests.
// Date and time formats are in the mask language of FormatDateTime ("m" month, "n" minute, "/" and ":"
// stand for DateSeparator and TimeSeparator). Month and day names come from Locale.
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;  // the sixteen negative money layouts, 0 "($1)" ... 15 "(1 $)"
    int CurrencyDecimals = 2;
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("m/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn AMPM");
    QString LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QLocale Locale = QLocale::c();

    static TFormatSettings FromLocale(const QLocale& Locale);
};

// A format string that cannot be applied to its argument (Format with a directive for another kind).
class EConvertError : public EPlatformError
{
public:
    explicit EConvertError(const QString& Reason) : EPlatformError(QString(), Reason) {}
};

// The settings in use; initialised from the system locale, replaced with SetFormatSettings. Not
// synchronised: replace them before formatting starts on other threads.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& Settings);

// Mask-driven number text: sections split by ';' (positive;negative;zero), '0', '#', '.', ',', "E+00",
// "E-00", quoted literals. An empty mask gives the general format. Never throws.
QString FormatFloat(const QString& Format, long double Value, const TFormatSettings& S = FormatSettings());
// Date and time tokens (d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm c / : and quoted literals). An empty mask gives the short date plus the long time.
// An invalid value formats as the zero date-time, 30 December 1899 at midnight. Never throws.
QString FormatDateTime(const QString& Format, const QDateTime& Value,
                       const TFormatSettings& S = FormatSettings());
// The %m (money) conversion with the locale's currency symbol, position and decimals; Decimals < 0 takes
// CurrencyDecimals.
QString FormatCurrency(long double Value, int Decimals = -1, const TFormatSettings& S = FormatSettings());
// The shortest general text of up to Precision (default 15) significant digits.
QString FloatToStrG(long double Value, int Precision = 15, const TFormatSettings& S = FormatSettings());
// Format(Format, [Value]) with one floating-point argument: "%%" and the directives
// %[index:][-][width][.precision] of the kinds m (money), f (fixed), n (number with thousands), e
// (scientific), g (general). Raises EConvertError for a directive of another kind or a missing argument.
QString Format(const QString& Format, long double Value, const TFormatSettings& S = FormatSettings());
// The locale's short date ("ddddd"), long time ("tt") and both ("c") texts.
QString DateToStr(const QDateTime& Value, const TFormatSettings& S = FormatSettings());
QString TimeToStr(const QDateTime& Value, const TFormatSettings& S = FormatSettings());
QString DateTimeToStr(const QDateTime& Value, const TFormatSettings& S = FormatSettings());
// Reads a number written with the settings' decimal separator (optional sign, digits, one separator,
// exponent; surrounding blanks allowed, no thousands separators). False when the text is not a number.
bool TextToFloat(const QString& Text, long double& Value, const TFormatSettings& S = FormatSettings());

} // namespace folio
