#pragma once
// The locale settings the number, money and date formatters read, and the settings in use.

#include "platform/core/visibility.h"
#include <QChar>
#include <QLocale>
#include <QString>

namespace folio {

// The locale settings the formatting functions read; taken from a QLocale, replaceable for tests.
// Date and time formats are in the mask language of FormatDateTime ("m" month, "n" minute, "/" and ":"
// stand for DateSeparator and TimeSeparator). Month and day names come from Locale.
struct FOLIO_EXPORT TFormatSettings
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

// The settings in use; initialised from the system locale, replaced with SetFormatSettings. Not
// synchronised: replace them before formatting starts on other threads.
FOLIO_EXPORT const TFormatSettings& FormatSettings();
FOLIO_EXPORT void SetFormatSettings(const TFormatSettings& Settings);

} // namespace folio
