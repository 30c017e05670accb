#pragma once
// Floating-point text: Format with one float argument, the general format, money, and reading a number.

#include "platform/core/errors.h"
#include "platform/core/visibility.h"
#include "platform/text/formatsettings.h"

#include <QString>

namespace folio {

// A format string that cannot be applied to its argument (Format with a directive for another kind).
class FOLIO_EXPORT EConvertError : public EPlatformError
{
public:
    explicit EConvertError(const QString& Reason) : EPlatformError(QString(), Reason) {}
};

// The %m (money) conversion with the locale's currency symbol, position and decimals; Decimals < 0 takes
// CurrencyDecimals.
FOLIO_EXPORT QString FormatCurrency(long double Value, int Decimals = -1,
                                    const TFormatSettings& S = FormatSettings());
// The shortest general text of up to Precision (default 15) significant digits.
FOLIO_EXPORT QString FloatToStrG(long double Value, int Precision = 15,
                                 const TFormatSettings& S = FormatSettings());
// Format(Format, [Value]) with one floating-point argument: "%%" and the directives
// %[index:][-][width][.precision] of the kinds m (money), f (fixed), n (number with thousands), e
// (scientific), g (general). Raises EConvertError for a directive of another kind or a missing argument.
FOLIO_EXPORT QString Format(const QString& Format, long double Value,
                            const TFormatSettings& S = FormatSettings());
// Reads a number written with the settings' decimal separator (optional sign, digits, one separator,
// exponent; surrounding blanks allowed, no thousands separators). False when the text is not a number.
FOLIO_EXPORT bool TextToFloat(const QString& Text, long double& Value,
                              const TFormatSettings& S = FormatSettings());

} // namespace folio
