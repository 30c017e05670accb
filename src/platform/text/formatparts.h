#pragma once
// Building blocks shared by the number, money and date formatters: the exact decimal digits of a long
// double and their rounding, the fixed and general texts made from them, and quoted literals in masks.

#include "platform/core/visibility.h"
#include "platform/text/formatsettings.h"

#include <QString>
#include <QStringView>

#include <string>

namespace folio::formatparts {

// Beyond this magnitude a mask without an exponent would print a run of meaningless digits; such values
// print in the general format instead.
constexpr long double MaxFixedValue = 1e18L;
constexpr int MaxDigits = 18;
constexpr int Unlimited = 1 << 20;

// A decimal number 0.Digits x 10^Exponent; Digits carries no trailing zeros and is empty for zero.
struct FOLIO_EXPORT TDecimal
{
    std::string Digits;
    int Exponent = 0;
};

// The 18 significant digits of |Value|, correctly rounded from its binary value. These decimal digits are
// what every later rounding works on, so 2.5 and 0.125 round away from zero exactly as written.
FOLIO_EXPORT TDecimal Decompose(long double Value);
// Keeps Precision significant digits but none beyond Decimals after the point; a dropped first digit of
// five or more rounds the kept digits away from zero.
FOLIO_EXPORT void RoundDecimal(TDecimal& D, int Precision, int Decimals);
// "NAN", "INF" or "-INF" for a value that is not finite.
FOLIO_EXPORT QString SpecialText(long double Value);
// The decimal text of Value with at least MinDigits digits (zeros in front), the minus before them.
FOLIO_EXPORT QString Padded(long long Value, int MinDigits);
// The general format: fixed notation while the integer digits fit the precision and the value is at least
// 0.0001, else one digit, the fraction and "E" with the exponent (a sign only when negative).
FOLIO_EXPORT QString GeneralText(long double Value, int Precision, int ExpDigits, QChar DecimalSeparator);
// The integer and fraction digits of a decimal rounded to a fixed number of decimals.
FOLIO_EXPORT void FixedParts(const TDecimal& D, QString& IntDigits, QString& Fraction);
// IntDigits with Separator between each group of three from the right.
FOLIO_EXPORT QString Grouped(const QString& IntDigits, QChar Separator);
// Fixed text of |Value| with Decimals decimals, optionally grouped; sets Zero when it rounds to zero.
FOLIO_EXPORT QString FixedText(long double Value, int Decimals, bool Thousands, const TFormatSettings& S,
                               bool& Zero);

// Whether C opens a quoted literal in a mask (either quote kind).
FOLIO_EXPORT bool IsQuote(QChar C);
// Index just past the quoted literal starting at I (an unterminated quote runs to the end).
FOLIO_EXPORT qsizetype SkipQuoted(QStringView F, qsizetype I);

} // namespace folio::formatparts
