#pragma once
// Date and time text after a mask and the locale's settings.

#include "platform/core/visibility.h"
#include "platform/text/formatsettings.h"

#include <QDateTime>
#include <QString>

namespace folio {

// Date and time tokens (d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm c / : and quoted literals). An empty mask gives the short date plus the long time.
// An invalid value formats as the zero date-time, 30 December 1899 at midnight. Never throws.
FOLIO_EXPORT QString FormatDateTime(const QString& Format, const QDateTime& Value,
                                    const TFormatSettings& S = FormatSettings());
// The locale's short date ("ddddd"), long time ("tt") and both ("c") texts.
FOLIO_EXPORT QString DateToStr(const QDateTime& Value, const TFormatSettings& S = FormatSettings());
FOLIO_EXPORT QString TimeToStr(const QDateTime& Value, const TFormatSettings& S = FormatSettings());
FOLIO_EXPORT QString DateTimeToStr(const QDateTime& Value, const TFormatSettings& S = FormatSettings());

} // namespace folio
