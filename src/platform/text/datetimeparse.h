#pragma once
// Reading dates and times written in the locale's own short date and time forms.

#include "platform/core/visibility.h"
#include "platform/text/formatsettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace folio {

// Reads a date written in the settings' short date form (the text DateToStr writes), with month names
// where the form has them. Any punctuation stands for a separator and blanks are ignored. A year of one
// or two digits takes the century that puts it from Today's year - 50 to Today's year + 49 (the window
// the platform's own parser uses with its default of 50 years); a longer year is taken as written.
// Raises EConvertError naming the text when it is not such a date.
FOLIO_EXPORT QDate StrToDate(const QString& Text, const TFormatSettings& S = FormatSettings(),
                             const QDate& Today = QDate::currentDate());
// Reads a time written in the settings' long or short time form (the text TimeToStr writes).
FOLIO_EXPORT QTime StrToTime(const QString& Text, const TFormatSettings& S = FormatSettings());
// Reads a date followed by an optional time (the text DateTimeToStr writes).
FOLIO_EXPORT QDateTime StrToDateTime(const QString& Text, const TFormatSettings& S = FormatSettings(),
                                     const QDate& Today = QDate::currentDate());

// The year a one- or two-digit year stands for: within 50 years of Today's year, as StrToDate reads it.
FOLIO_EXPORT int WindowedYear(int TwoDigitYear, const QDate& Today = QDate::currentDate());

} // namespace folio
