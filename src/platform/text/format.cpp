/*
 * Turns numbers and dates into text shaped by a locale, and builds the TFormatSettings those
 * conversions read. Floating-point values pass through a decimal form: Decompose takes 18
 * significant digits and RoundDecimal rounds them. GeneralText, FixedText and the FormatFloat path
 * (SplitSections, ScanSection, SectionDigits, ApplySection) then lay those digits out, and
 * FormatCurrency and Format reuse the same pieces. FormatDateTime walks a mask with
 * AppendDateTime, which may recurse into the settings' own date and time masks. FromLocale
 * converts Qt's date and time formats into that mask language and infers the money layouts from
 * sample amounts. One shared settings object is built from the system locale on first use and can
 * be replaced with SetFormatSettings.
 */
#include "platform/text/format.h"

#include <QList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace folio {

namespace {

// Beyond this magnitude a mask without an exponent would print a run of meaningless digits; such values
// print in the general format instead.
constexpr long double MaxFixedValue = 1e18L;
// Decompose never yields more significant digits than this, so it also caps every precision and
// decimal count.
constexpr int MaxDigits = 18;
// Serves as "no limit" for decimals and as the ceiling for placeholder counters. Sums of two such
// values, or of one plus an exponent, stay well within int.
constexpr int Unlimited = 1 << 20;

// A decimal number 0.Digits x 10^Exponent; Digits carries no trailing zeros and is empty for zero.
struct TDecimal
{
    // ASCII digits. For a nonzero value the first digit is never '0'.
    std::string Digits;
    // The power of ten that places the point before Digits. For example, 1234.5 is "12345" with
    // Exponent 4, and 0.05 is "5" with Exponent -1.
    int Exponent = 0;
};

// The 18 significant digits of |Value|, correctly rounded from its binary value. These decimal digits are
// what every later rounding works on, so 2.5 and 0.125 round away from zero exactly as written.
TDecimal Decompose(long double Value)
{
    TDecimal D;
    // Takes the magnitude itself, so callers may pass signed values.
    Value = std::fabs(Value);
    // Zero, infinities and NaN all come back as the empty zero form; callers that care handle
    // non-finite values first.
    if (Value == 0 || !std::isfinite(Value))
        return D;
    char Buffer[64];
    // %.17Le prints one digit before the point and 17 after, which is 18 significant digits
    // rounded from the exact binary value.
    std::snprintf(Buffer, sizeof Buffer, "%.17Le", Value);
    // "d.ddddddddddddddddde+XXXX"
    std::string Text(Buffer);
    const auto E = Text.find('e');
    if (E == std::string::npos)
        return D;
    // Joins the leading digit with the 17 after the point, skipping the one-character point
    // between them.
    D.Digits = Text.substr(0, 1) + Text.substr(2, E - 2);
    // The printed exponent is for the d.ddd form; adding 1 converts it to the 0.ddd form. For
    // example, 1.2345e+03 becomes Exponent 4.
    D.Exponent = std::atoi(Text.c_str() + E + 1) + 1;
    while (!D.Digits.empty() && D.Digits.back() == '0')
        D.Digits.pop_back();
    if (D.Digits.empty())
        D.Exponent = 0;
    return D;
}

// Keeps Precision significant digits but none beyond Decimals after the point; a dropped first digit of
// five or more rounds the kept digits away from zero.
void RoundDecimal(TDecimal& D, int Precision, int Decimals)
{
    if (D.Digits.empty())
        return;
    // Keep is how many digits survive: Precision of them, or fewer when Decimals ends earlier. For
    // example, 1234.56 (Exponent 4) with Decimals 1 keeps min(Precision, 5) digits.
    const long long Keep = std::min<long long>(Precision, static_cast<long long>(D.Exponent) + Decimals);
    if (Keep >= static_cast<long long>(D.Digits.size()))
        return;
    // Keep < 0 means even the first digit is two or more places past the last kept decimal, so the
    // value becomes zero. With Keep == 0 the first digit can still round up: 0.006 to 2 decimals
    // gives "1" at Exponent -1, which is 0.01.
    if (Keep < 0) {
        D.Digits.clear();
        D.Exponent = 0;
        return;
    }
    const bool Up = D.Digits[Keep] >= '5';
    D.Digits.resize(Keep);
    if (Up) {
        long long I = Keep - 1;
        // The carry runs left through nines. For example, 9.96 to one decimal turns "99" into
        // "00", inserts '1' and raises Exponent to 2, which is 10 once the zeros are trimmed.
        while (I >= 0 && D.Digits[I] == '9') {
            D.Digits[I] = '0';
            --I;
        }
        if (I < 0) {
            D.Digits.insert(D.Digits.begin(), '1');
            ++D.Exponent;
        } else {
            ++D.Digits[I];
        }
    }
    // Restores the TDecimal invariant that Digits has no trailing zeros, and that zero has no
    // digits and Exponent 0.
    while (!D.Digits.empty() && D.Digits.back() == '0')
        D.Digits.pop_back();
    if (D.Digits.empty())
        D.Exponent = 0;
}

QString SpecialText(long double Value)
{
    // NaN prints without a sign; infinities keep theirs.
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString Padded(long long Value, int MinDigits)
{
    // Pads the magnitude and then puts the sign before the padding. For example, Padded(-5, 3)
    // gives "-005", and a MinDigits of 0 or 1 adds nothing.
    QString Text = QString::number(Value < 0 ? -Value : Value);
    if (Text.size() < MinDigits)
        Text.prepend(QString(MinDigits - Text.size(), QLatin1Char('0')));
    if (Value < 0)
        Text.prepend(QLatin1Char('-'));
    return Text;
}

// The general format: fixed notation while the integer digits fit the precision and the value is at least
// 0.0001, else one digit, the fraction and "E" with the exponent (a sign only when negative).
QString GeneralText(long double Value, int Precision, int ExpDigits, QChar DecimalSeparator)
{
    if (!std::isfinite(Value))
        return SpecialText(Value);
    // Precision is held to 1..18, the digits Decompose can supply.
    Precision = std::clamp(Precision, 1, MaxDigits);
    TDecimal D = Decompose(Value);
    RoundDecimal(D, Precision, Unlimited);
    // With unlimited decimals only zero loses all its digits here, so zero (negative zero
    // included) prints as a bare "0".
    if (D.Digits.empty())
        return QStringLiteral("0");
    QString Out;
    if (Value < 0)
        Out += QLatin1Char('-');
    const QString Digits = QString::fromLatin1(D.Digits.data(), static_cast<qsizetype>(D.Digits.size()));
    // The scientific form is used when the integer part needs more digits than Precision or the
    // value is below 0.0001. For example, 123456 at precision 4 rounds to "1235" at Exponent 6,
    // and 6 > 4 gives 1.235E5; 0.0001 (Exponent -3) stays fixed.
    if (D.Exponent > Precision || D.Exponent < -3) {
        Out += Digits.at(0);
        if (Digits.size() > 1)
            Out += DecimalSeparator + Digits.mid(1);
        Out += QLatin1Char('E');
        Out += Padded(D.Exponent - 1, ExpDigits);
    } else if (D.Exponent <= 0) {
        Out += QLatin1Char('0');
        Out += DecimalSeparator;
        Out += QString(-D.Exponent, QLatin1Char('0'));
        Out += Digits;
    } else {
        // When the digits end before the point, zeros fill the rest of the integer part. For
        // example, "12" at Exponent 4 gives 1200.
        Out += Digits.left(D.Exponent);
        if (Digits.size() < D.Exponent)
            Out += QString(D.Exponent - Digits.size(), QLatin1Char('0'));
        if (Digits.size() > D.Exponent)
            Out += DecimalSeparator + Digits.mid(D.Exponent);
    }
    return Out;
}

// The integer and fraction digits of a decimal rounded to a fixed number of decimals.
void FixedParts(const TDecimal& D, QString& IntDigits, QString& Fraction)
{
    const QString Digits = QString::fromLatin1(D.Digits.data(), static_cast<qsizetype>(D.Digits.size()));
    IntDigits.clear();
    Fraction.clear();
    if (Digits.isEmpty())
        return;
    // Values below 1 leave IntDigits empty, and callers supply any leading zero themselves.
    // Fraction carries no trailing zeros, and callers pad it.
    if (D.Exponent > 0) {
        IntDigits = Digits.left(D.Exponent);
        if (IntDigits.size() < D.Exponent)
            IntDigits += QString(D.Exponent - IntDigits.size(), QLatin1Char('0'));
        Fraction = Digits.mid(D.Exponent);
    } else {
        // For example, "5" at Exponent -1 gives Fraction "05".
        Fraction = QString(-D.Exponent, QLatin1Char('0')) + Digits;
    }
}

QString Grouped(const QString& IntDigits, QChar Separator)
{
    // Adds Separator after each digit that has a positive multiple of three digits to its right.
    // For example, "1234567" gives 1,234,567.
    QString Out;
    const qsizetype L = IntDigits.size();
    for (qsizetype I = 0; I < L; ++I) {
        Out += IntDigits.at(I);
        const qsizetype Right = L - 1 - I;
        if (Right > 0 && Right % 3 == 0)
            Out += Separator;
    }
    return Out;
}

// Fixed text of |Value| with Decimals decimals, optionally grouped; sets Zero when it rounds to zero.
QString FixedText(long double Value, int Decimals, bool Thousands, const TFormatSettings& S, bool& Zero)
{
    TDecimal D = Decompose(Value);
    // The MaxDigits significant-digit cap applies here too, so values near MaxFixedValue lose
    // their last decimals instead of showing invented ones.
    RoundDecimal(D, MaxDigits, Decimals);
    Zero = D.Digits.empty();
    QString IntDigits, Fraction;
    FixedParts(D, IntDigits, Fraction);
    // Empty integer digits mean a value below 1 or one that rounded to zero; both show a single 0.
    if (IntDigits.isEmpty())
        IntDigits = QStringLiteral("0");
    QString Out = Thousands ? Grouped(IntDigits, S.ThousandSeparator) : IntDigits;
    if (Decimals > 0) {
        Out += S.DecimalSeparator;
        Out += Fraction;
        // Fraction has no trailing zeros, so padding restores the requested count. For example,
        // 1.5 with 2 decimals gives 1.50, and a value rounded to zero gives 0.00.
        Out += QString(Decimals - Fraction.size(), QLatin1Char('0'));
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------------
// FormatFloat

bool IsQuote(QChar C)
{
    return C == QLatin1Char('"') || C == QLatin1Char('\'');
}

// Index just past the quoted literal starting at I (an unterminated quote runs to the end).
qsizetype SkipQuoted(QStringView F, qsizetype I)
{
    const QChar Q = F[I];
    qsizetype J = I + 1;
    while (J < F.size() && F[J] != Q)
        ++J;
    // The min keeps an unclosed quote from pointing one past the end of F.
    return std::min(J + 1, F.size());
}

// The mask's sections; a ';' inside quotes does not split, text after a third ';' is ignored.
QList<QStringView> SplitSections(QStringView F)
{
    // The views point into F's storage, so the string must outlive the list. Empty sections
    // between semicolons are kept: "0;;" gives "0" and two empty sections.
    QList<QStringView> Sections;
    qsizetype Start = 0, I = 0;
    while (I < F.size()) {
        if (IsQuote(F[I])) {
            I = SkipQuoted(F, I);
        } else if (F[I] == QLatin1Char(';')) {
            Sections.append(F.mid(Start, I - Start));
            // Returning at the third ';' is what discards the rest of the mask.
            if (Sections.size() == 3)
                return Sections;
            Start = ++I;
        } else {
            ++I;
        }
    }
    Sections.append(F.mid(Start));
    return Sections;
}

bool StartsExponent(QStringView F, qsizetype I)
{
    // An 'E' starts an exponent only when a sign follows, so a bare "E" in a mask stays literal
    // text.
    return (F[I] == QLatin1Char('E') || F[I] == QLatin1Char('e')) && I + 1 < F.size() &&
           (F[I + 1] == QLatin1Char('+') || F[I + 1] == QLatin1Char('-'));
}

// What one section asks for.
struct TLayout
{
    int IntPlaces = 0;  // '0' and '#' before the point
    int FirstZero = -1; // index among them of the first '0'
    int DecPlaces = 0;  // '0' and '#' after the point
    int LastZero = 0;   // decimals up to the last '0' after the point: always shown
    // Set by a ',' anywhere outside quotes, not only between digit placeholders.
    bool Thousands = false;
    // Set by the first E+ or E- outside quotes.
    bool Scientific = false;
};

// Only counts; nothing is written here. ApplySection later needs IntPlaces to know how many
// integer digits go out at the first placeholder.
TLayout ScanSection(QStringView F)
{
    TLayout L;
    bool Point = false;
    qsizetype I = 0;
    while (I < F.size()) {
        const QChar C = F[I];
        if (IsQuote(C)) {
            I = SkipQuoted(F, I);
            continue;
        }
        if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
            if (!Point) {
                if (C == QLatin1Char('0') && L.FirstZero < 0)
                    L.FirstZero = L.IntPlaces;
                // Saturate: a mask of millions of placeholders must not overflow the counters.
                L.IntPlaces = std::min(L.IntPlaces + 1, Unlimited);
            } else {
                L.DecPlaces = std::min(L.DecPlaces + 1, Unlimited);
                if (C == QLatin1Char('0'))
                    L.LastZero = L.DecPlaces;
            }
        } else if (C == QLatin1Char('.')) {
            // Later dots change nothing, so only the first one divides integer places from
            // decimals.
            Point = true;
        } else if (C == QLatin1Char(',')) {
            L.Thousands = true;
        } else if (!L.Scientific && StartsExponent(F, I)) {
            // The zeros after E+ give the exponent's width, not digit places, so they are skipped
            // and not counted.
            L.Scientific = true;
            I += 2;
            while (I < F.size() && F[I] == QLatin1Char('0'))
                ++I;
            continue;
        }
        ++I;
    }
    return L;
}

// Writes the section with the prepared digits: integer digits beyond the placeholders go out at the first
// one, thousands separators follow the digit positions, the point shows only with fraction digits.
QString ApplySection(QStringView F, const TLayout& L, const QString& IntDigits, const QString& Fraction,
                     int Exponent10, bool Sign, const TFormatSettings& S)
{
    QString Out;
    if (Sign)
        Out += QLatin1Char('-');
    const qsizetype Len = IntDigits.size();
    // Right is the number of integer digits to the right of the one written. A thousands separator
    // follows every digit with a positive multiple of three to its right.
    auto EmitDigit = [&](qsizetype Right) {
        Out += IntDigits.at(Len - 1 - Right);
        if (L.Thousands && Right > 0 && Right % 3 == 0)
            Out += S.ThousandSeparator;
    };
    // Writes every digit from the most significant down to position Right. At the first
    // placeholder this prints the digits the placeholders cannot hold: 12345 through "#0" flushes
    // "1234" there, and the second placeholder adds '5'.
    auto FlushFrom = [&](qsizetype Right) {
        for (qsizetype R = Len - 1; R >= Right && R >= 0; --R)
            EmitDigit(R);
    };
    bool Point = false, ExponentDone = false;
    qsizetype IntSeen = 0, DecSeen = 0;
    qsizetype I = 0;
    while (I < F.size()) {
        const QChar C = F[I];
        if (IsQuote(C)) {
            const qsizetype End = SkipQuoted(F, I);
            // The closing quote is removed when present; an unclosed literal runs to the end of
            // the mask.
            const qsizetype Stop = (End > I + 1 && F[End - 1] == C) ? End - 1 : End;
            Out += F.mid(I + 1, Stop - I - 1);
            I = End;
            continue;
        }
        if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
            if (!Point) {
                const qsizetype Right = L.IntPlaces - 1 - IntSeen;
                // Each later placeholder prints only if the number has a digit in its position.
                // Leading zeros that '0' placeholders require were already prepended by
                // FormatFloat, so '0' and '#' behave alike here.
                if (IntSeen == 0)
                    FlushFrom(Right);
                else if (Right < Len)
                    EmitDigit(Right);
                ++IntSeen;
            } else {
                if (DecSeen < Fraction.size())
                    Out += Fraction.at(DecSeen);
                ++DecSeen;
            }
        } else if (C == QLatin1Char('.')) {
            if (!Point) {
                Point = true;
                if (L.IntPlaces == 0)
                    FlushFrom(0);
                if (!Fraction.isEmpty())
                    Out += S.DecimalSeparator;
            }
        } else if (C == QLatin1Char(',')) {
            // Only asks for grouping.
        } else if (!ExponentDone && L.Scientific && StartsExponent(F, I)) {
            ExponentDone = true;
            Out += C;
            const bool AlwaysSign = F[I + 1] == QLatin1Char('+');
            I += 2;
            int Zeros = 0;
            while (I < F.size() && F[I] == QLatin1Char('0')) {
                ++Zeros;
                ++I;
            }
            // A negative exponent always shows its minus; a '+' shows only when the mask wrote E+.
            if (Exponent10 < 0)
                Out += QLatin1Char('-');
            else if (AlwaysSign)
                Out += QLatin1Char('+');
            // The zeros after the sign set the minimum exponent digits, at most 4. For example,
            // 1500 through "0.0E+00" prints 1.5E+03.
            Out += Padded(std::abs(Exponent10), std::min(Zeros, 4));
            continue;
        } else {
            Out += C;
        }
        ++I;
    }
    return Out;
}

// The digits one section shows for |Value|; false when they round to zero.
bool SectionDigits(const TLayout& L, long double Value, QString& IntDigits, QString& Fraction,
                   int& Exponent10)
{
    TDecimal D = Decompose(Value);
    Exponent10 = 0;
    // In scientific form, all placeholders together give the significant digits, and the exponent
    // is chosen so that IntPlaces digits stand before the point. For example, 1234.5 through
    // "00.0E+0" keeps "123", so IntDigits is "12", Fraction is "3" and Exponent10 is 2.
    if (L.Scientific) {
        const int Precision = std::clamp(L.IntPlaces + L.DecPlaces, 1, MaxDigits);
        RoundDecimal(D, Precision, Unlimited);
        IntDigits.clear();
        Fraction.clear();
        if (!D.Digits.empty()) {
            const QString Digits =
                QString::fromLatin1(D.Digits.data(), static_cast<qsizetype>(D.Digits.size()));
            IntDigits = Digits.left(L.IntPlaces);
            // When rounding dropped trailing zeros, zeros refill the integer places. For example,
            // 100 through "00E+0" keeps "1", which becomes "10" with exponent 1.
            if (L.IntPlaces > 0 && IntDigits.size() < L.IntPlaces)
                IntDigits += QString(L.IntPlaces - IntDigits.size(), QLatin1Char('0'));
            Fraction = Digits.mid(L.IntPlaces);
            Exponent10 = D.Exponent - L.IntPlaces;
        }
    } else {
        // Fixed form keeps all significant digits but no more than DecPlaces decimals.
        RoundDecimal(D, MaxDigits, L.DecPlaces);
        FixedParts(D, IntDigits, Fraction);
    }
    return !D.Digits.empty();
}

} // namespace

QString FormatFloat(const QString& Format, long double Value, const TFormatSettings& S)
{
    if (!std::isfinite(Value))
        return SpecialText(Value);
    // An empty mask uses the general format with 15 digits.
    if (Format.isEmpty())
        return GeneralText(Value, 15, 0, S.DecimalSeparator);
    const QList<QStringView> Sections = SplitSections(Format);
    auto Usable = [&](int K) { return K < Sections.size() && !Sections[K].isEmpty(); };
    // Section 0 is for positive values, 1 for negative and 2 for zero; a missing or empty section
    // falls back to 0. NaN has already returned, so one of the three comparisons always holds.
    const int Wanted = Value > 0 ? 0 : (Value < 0 ? 1 : 2);
    int Section = Usable(Wanted) ? Wanted : 0;
    // Reached when section 0 itself is empty, as in ";0".
    if (Sections[Section].isEmpty())
        return GeneralText(Value, 15, 0, S.DecimalSeparator);

    TLayout L = ScanSection(Sections[Section]);
    const long double Magnitude = std::fabs(Value);
    // The size limit applies only to fixed masks; a scientific mask can show any finite magnitude.
    if (!L.Scientific && Magnitude >= MaxFixedValue)
        return GeneralText(Value, 15, 0, S.DecimalSeparator);

    QString IntDigits, Fraction;
    int Exponent10 = 0;
    bool NonZero = SectionDigits(L, Magnitude, IntDigits, Fraction, Exponent10);
    // A value that rounds to zero is zero: it takes the zero section when there is one, and never a sign.
    if (!NonZero && Section != 2) {
        Section = Usable(2) ? 2 : 0;
        L = ScanSection(Sections[Section]);
        // Recomputes the digits from 0 with the new section's layout; the result is known to be
        // zero, so it is ignored.
        SectionDigits(L, 0, IntDigits, Fraction, Exponent10);
    }
    // Integer places from the first '0' placeholder onward always show. For example, "#00" gives
    // MinInt 2, so 5 prints 05.
    const int MinInt = L.FirstZero >= 0 ? L.IntPlaces - L.FirstZero : 0;
    if (IntDigits.size() < MinInt)
        IntDigits.prepend(QString(MinInt - IntDigits.size(), QLatin1Char('0')));
    if (Fraction.size() < L.LastZero)
        Fraction += QString(L.LastZero - Fraction.size(), QLatin1Char('0'));
    // Only section 0 prints a minus; a negative section carries its own signs or brackets as
    // literals.
    const bool Sign = NonZero && Value < 0 && Section == 0;
    return ApplySection(Sections[Section], L, IntDigits, Fraction, Exponent10, Sign, S);
}

QString FloatToStrG(long double Value, int Precision, const TFormatSettings& S)
{
    return GeneralText(Value, Precision, 0, S.DecimalSeparator);
}

// ---------------------------------------------------------------------------------------------------
// Money

namespace {

// Places the amount and the symbol by layout code. The codes 0 to 3 and 0 to 15 match the order of
// the pattern lists in FromLocale.
QString MoneyLayout(const QString& Amount, bool Negative, const TFormatSettings& S)
{
    const QString& C = S.CurrencyString;
    const QString& N = Amount;
    const QString Sp = QStringLiteral(" ");
    if (!Negative) {
        switch (S.CurrencyFormat) {
        case 1:
            return N + C;
        case 2:
            return C + Sp + N;
        case 3:
            return N + Sp + C;
        default:
            return C + N;
        }
    }
    const QString M = QStringLiteral("-");
    switch (S.NegCurrFormat) {
    case 1:
        return M + C + N;
    case 2:
        return C + M + N;
    case 3:
        return C + N + M;
    case 4:
        return QLatin1Char('(') + N + C + QLatin1Char(')');
    case 5:
        return M + N + C;
    case 6:
        return N + M + C;
    case 7:
        return N + C + M;
    case 8:
        return M + N + Sp + C;
    case 9:
        return M + C + Sp + N;
    case 10:
        return N + Sp + C + M;
    case 11:
        return C + Sp + N + M;
    case 12:
        return C + Sp + M + N;
    case 13:
        return N + M + Sp + C;
    case 14:
        return QLatin1Char('(') + C + Sp + N + QLatin1Char(')');
    case 15:
        return QLatin1Char('(') + N + Sp + C + QLatin1Char(')');
    default:
        return QLatin1Char('(') + C + N + QLatin1Char(')');
    }
}

} // namespace

QString FormatCurrency(long double Value, int Decimals, const TFormatSettings& S)
{
    if (!std::isfinite(Value))
        return SpecialText(Value);
    // A negative Decimals argument defers to the settings' currency decimals.
    const int Digits = std::clamp(Decimals < 0 ? S.CurrencyDecimals : Decimals, 0, MaxDigits);
    const long double Magnitude = std::fabs(Value);
    if (Magnitude >= MaxFixedValue)
        return MoneyLayout(GeneralText(Magnitude, 15, 0, S.DecimalSeparator), Value < 0, S);
    bool Zero = false;
    const QString Amount = FixedText(Magnitude, Digits, true, S, Zero);
    // An amount that rounds to zero takes the positive layout, so no minus or brackets appear
    // around zero.
    return MoneyLayout(Amount, Value < 0 && !Zero, S);
}

// ---------------------------------------------------------------------------------------------------
// Format with one floating-point argument

QString Format(const QString& Fmt, long double Value, const TFormatSettings& S)
{
    // The error messages name the entire format string, not just the failing directive.
    const auto Invalid = [&] {
        return EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Fmt));
    };
    const auto Missing = [&] {
        return EConvertError(QStringLiteral("No argument for format '%1'").arg(Fmt));
    };
    // Widths and precisions beyond this are certainly mistakes; refusing them keeps the text bounded.
    constexpr int MaxNumber = 65536;

    QString Out;
    int ArgIndex = 0;
    qsizetype I = 0;
    const qsizetype N = Fmt.size();
    // Reads digits or '*' at I; -1 when neither is there. '*' takes an integer argument, which a single
    // float cannot provide.
    auto ReadNumber = [&]() -> int {
        if (I < N && Fmt[I] == QLatin1Char('*')) {
            if (ArgIndex > 0)
                throw Missing();
            throw Invalid();
        }
        // Only ASCII digits start a number, matching the digit loop that follows.
        if (I >= N || !Fmt[I].isDigit() || Fmt[I].unicode() > '9')
            return -1;
        long long V = 0;
        while (I < N && Fmt[I].unicode() >= '0' && Fmt[I].unicode() <= '9') {
            // A run of digits longer than the limit stays at MaxNumber + 1 and is refused below.
            V = std::min<long long>(V * 10 + (Fmt[I].unicode() - '0'), MaxNumber + 1);
            ++I;
        }
        if (V > MaxNumber)
            throw Invalid();
        return static_cast<int>(V);
    };

    while (I < N) {
        const QChar C = Fmt[I++];
        if (C != QLatin1Char('%')) {
            Out += C;
            continue;
        }
        if (I >= N)
            throw Invalid();
        if (Fmt[I] == QLatin1Char('%')) {
            Out += QLatin1Char('%');
            ++I;
            continue;
        }
        int Number = ReadNumber();
        if (I < N && Fmt[I] == QLatin1Char(':')) {
            if (Number < 0)
                throw Invalid();
            // An explicit index replaces the running ArgIndex; an index other than 0 is refused as
            // Missing once the kind is known.
            ArgIndex = Number;
            ++I;
            Number = ReadNumber();
        }
        bool Left = false;
        if (Number < 0 && I < N && Fmt[I] == QLatin1Char('-')) {
            Left = true;
            ++I;
            Number = ReadNumber();
        }
        const int Width = Number;
        int Precision = -1;
        if (I < N && Fmt[I] == QLatin1Char('.')) {
            ++I;
            Precision = ReadNumber();
            if (Precision < 0)
                Precision = 0;
        }
        if (I >= N)
            throw Invalid();
        const char16_t KindChar = Fmt[I++].toLower().unicode();
        const char Kind = KindChar < 128 ? static_cast<char>(KindChar) : '?';
        const bool FloatKind = Kind == 'm' || Kind == 'f' || Kind == 'n' || Kind == 'e' || Kind == 'g';
        const bool OtherKind = Kind == 'd' || Kind == 'u' || Kind == 'x' || Kind == 's' || Kind == 'p';
        if (!FloatKind && !OtherKind)
            throw Invalid();
        // Any directive after the first one, unless it names index 0, lands here.
        if (ArgIndex > 0)
            throw Missing();
        if (OtherKind)
            throw Invalid();
        ++ArgIndex;

        QString Text;
        bool Zero = false;
        const long double Magnitude = std::fabs(Value);
        switch (Kind) {
        case 'm':
            Text = FormatCurrency(Value, Precision, S);
            break;
        case 'f':
        case 'n': {
            const int Decimals = std::clamp(Precision < 0 ? 2 : Precision, 0, MaxDigits);
            if (!std::isfinite(Value) || Magnitude >= MaxFixedValue) {
                Text = GeneralText(Value, 15, 0, S.DecimalSeparator);
                break;
            }
            // The fixed text is built from the magnitude; the minus is added afterwards only for a
            // nonzero result.
            Text = FixedText(Magnitude, Decimals, Kind == 'n', S, Zero);
            if (Value < 0 && !Zero)
                Text.prepend(QLatin1Char('-'));
            break;
        }
        case 'e': {
            if (!std::isfinite(Value)) {
                Text = SpecialText(Value);
                break;
            }
            // The precision counts significant digits in total, the one before the point included.
            const int Digits = std::clamp(Precision < 0 ? 15 : Precision, 1, MaxDigits);
            TDecimal D = Decompose(Magnitude);
            RoundDecimal(D, Digits, Unlimited);
            std::string M = D.Digits;
            const int Exp = M.empty() ? 0 : D.Exponent - 1;
            M.resize(Digits, '0');
            if (Value < 0 && !D.Digits.empty())
                Text += QLatin1Char('-');
            Text += QLatin1Char(M[0]);
            if (Digits > 1)
                Text += S.DecimalSeparator + QString::fromLatin1(M.data() + 1, Digits - 1);
            Text += QLatin1Char('E');
            Text += Exp < 0 ? QLatin1Char('-') : QLatin1Char('+');
            Text += Padded(std::abs(Exp), 3);
            break;
        }
        default: // 'g'
            Text = GeneralText(Value, Precision < 0 ? 15 : std::max(Precision, 1), 0, S.DecimalSeparator);
            break;
        }
        // Padding is spaces only; a negative Width from a missing number never pads.
        if (Width > Text.size()) {
            const QString Pad(Width - Text.size(), QLatin1Char(' '));
            Text = Left ? Text + Pad : Pad + Text;
        }
        Out += Text;
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------------
// FormatDateTime

namespace {

struct TDateParts
{
    // These defaults remain when Value's date is invalid, and the time fields stay 0 when its time
    // is invalid.
    int Year = 1899, Month = 12, Day = 30, DayOfWeek = 6; // DayOfWeek: 1 Monday ... 7 Sunday
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

TDateParts PartsOf(const QDateTime& Value)
{
    TDateParts P;
    const QDate Date = Value.date();
    if (Date.isValid()) {
        P.Year = Date.year();
        P.Month = Date.month();
        P.Day = Date.day();
        P.DayOfWeek = Date.dayOfWeek();
    }
    const QTime Time = Value.time();
    if (Time.isValid()) {
        P.Hour = Time.hour();
        P.Minute = Time.minute();
        P.Second = Time.second();
        P.MSec = Time.msec();
    }
    return P;
}

bool MatchesAt(QStringView F, qsizetype I, QLatin1StringView Token)
{
    // The comparison ignores case, and it is false when fewer characters remain than the token
    // has.
    return F.size() - I >= Token.size() && F.mid(I, Token.size()).compare(Token, Qt::CaseInsensitive) == 0;
}

bool AmPmAt(QStringView F, qsizetype I)
{
    return MatchesAt(F, I, QLatin1StringView("am/pm")) || MatchesAt(F, I, QLatin1StringView("a/p")) ||
           MatchesAt(F, I, QLatin1StringView("ampm"));
}

// Whether the hour at HourEnd reads on the 12-hour clock: an am/pm token follows before the next hour
// (the first 'a' outside quotes decides), or, failing that, one precedes it (layouts such as "ampm h:nn").
bool TwelveHour(QStringView F, qsizetype HourStart, qsizetype HourEnd)
{
    bool Quoted = false;
    for (qsizetype I = HourEnd; I < F.size(); ++I) {
        const QChar C = F[I];
        if (IsQuote(C)) {
            Quoted = !Quoted;
        } else if (!Quoted && (C == QLatin1Char('a') || C == QLatin1Char('A'))) {
            if (AmPmAt(F, I))
                return true;
            // The first unquoted 'a' decides, even when it does not start a token, and so does
            // reaching the next hour.
            break;
        } else if (!Quoted && (C == QLatin1Char('h') || C == QLatin1Char('H'))) {
            break;
        }
    }
    // Reached only when no token follows the hour; a token anywhere earlier in the mask then makes
    // the hour a 12-hour one.
    for (qsizetype I = 0; I < HourStart;) {
        if (IsQuote(F[I])) {
            I = SkipQuoted(F, I);
        } else {
            if (AmPmAt(F, I))
                return true;
            ++I;
        }
    }
    return false;
}

void AppendDateTime(QString& Out, QStringView F, const TDateParts& P, const TFormatSettings& S, int Level)
{
    // The locale's own formats may name other formats ("c" in a short date); two levels are plenty.
    if (Level >= 2)
        return;
    // Remembers the previous letter so that 'm' right after an hour reads as minutes ('N').
    // Non-letters such as ':' leave it unchanged, so "h:mm" prints minutes.
    QChar LastToken = QLatin1Char(' ');
    qsizetype I = 0;
    const qsizetype N = F.size();
    while (I < N) {
        const QChar Starter = F[I];
        QChar Token = Starter;
        // Only ASCII letters are tokens; any other letter falls to the default case and is copied.
        const bool Letter = Starter.unicode() < 128 && Starter.isLetter();
        if (Letter) {
            Token = Starter.toUpper();
            if (Token == QLatin1Char('M') && LastToken == QLatin1Char('H'))
                Token = QLatin1Char('N');
            LastToken = Token;
        }
        const qsizetype Start = I;
        // Consumes the run of exactly the same character, case included, so "Mm" is read as two
        // separate one-letter fields.
        auto Count = [&]() {
            qsizetype J = I;
            while (J < N && F[J] == Starter)
                ++J;
            const qsizetype C = J - I;
            I = J;
            return C;
        };
        switch (Token.unicode()) {
        case 'Y': {
            const qsizetype C = Count();
            if (C <= 2)
                Out += Padded(std::abs(P.Year) % 100, 2);
            else
                Out += Padded(P.Year, 4);
            break;
        }
        case 'E': { // year of the era: the Gregorian calendar has one era
            const qsizetype C = Count();
            // A single 'e' prints the year without padding; longer runs print two digits.
            Out += C <= 1 ? Padded(P.Year, 1) : Padded(std::abs(P.Year) % 100, 2);
            break;
        }
        case 'G': // era name: none for the Gregorian calendar
            Count();
            break;
        case 'M': {
            const qsizetype C = Count();
            // One or two 'm' print the month number; "mmm" prints the short standalone name from
            // S.Locale and longer runs print the long name.
            if (C <= 2)
                Out += Padded(P.Month, static_cast<int>(C));
            else
                Out += S.Locale.standaloneMonthName(P.Month,
                                                    C == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        }
        case 'N':
            // Runs longer than two still print two digits; for 'z' the limit is three.
            Out += Padded(P.Minute, static_cast<int>(std::min<qsizetype>(Count(), 2)));
            break;
        case 'S':
            Out += Padded(P.Second, static_cast<int>(std::min<qsizetype>(Count(), 2)));
            break;
        case 'Z':
            Out += Padded(P.MSec, static_cast<int>(std::min<qsizetype>(Count(), 3)));
            break;
        case 'D': {
            const qsizetype C = Count();
            // One or two 'd' print the day number and three or four the weekday name. Five print
            // the whole short date mask, and six or more the long date mask.
            if (C <= 2)
                Out += Padded(P.Day, static_cast<int>(C));
            else if (C == 3)
                Out += S.Locale.standaloneDayName(P.DayOfWeek, QLocale::ShortFormat);
            else if (C == 4)
                Out += S.Locale.standaloneDayName(P.DayOfWeek, QLocale::LongFormat);
            else if (C == 5)
                AppendDateTime(Out, S.ShortDateFormat, P, S, Level + 1);
            else
                AppendDateTime(Out, S.LongDateFormat, P, S, Level + 1);
            break;
        }
        case 'H': {
            const qsizetype C = Count();
            int Hour = P.Hour;
            if (TwelveHour(F, Start, I)) {
                if (Hour == 0)
                    Hour = 12;
                else if (Hour > 12)
                    Hour -= 12;
            }
            Out += Padded(Hour, static_cast<int>(std::min<qsizetype>(C, 2)));
            break;
        }
        case 'T':
            // A single 't' prints the short time; longer runs print the long time.
            AppendDateTime(Out, Count() == 1 ? S.ShortTimeFormat : S.LongTimeFormat, P, S, Level + 1);
            break;
        case 'C':
            Count();
            AppendDateTime(Out, S.ShortDateFormat, P, S, Level + 1);
            // The time is added only when some time field is nonzero, so midnight prints the date
            // alone.
            if (P.Hour || P.Minute || P.Second || P.MSec) {
                Out += QLatin1Char(' ');
                AppendDateTime(Out, S.LongTimeFormat, P, S, Level + 1);
            }
            break;
        case 'A': {
            const bool Pm = P.Hour >= 12;
            if (MatchesAt(F, I, QLatin1StringView("am/pm"))) {
                // Writes the mask's own spelling: its first two letters before noon, the two after
                // the slash from noon on. So "AM/pm" prints AM or pm.
                Out += F.mid(Pm ? I + 3 : I, 2);
                I += 5;
            } else if (MatchesAt(F, I, QLatin1StringView("a/p"))) {
                // The same rule with one letter: 'a' or 'p' as written in the mask.
                Out += F[Pm ? I + 2 : I];
                I += 3;
            } else if (MatchesAt(F, I, QLatin1StringView("ampm"))) {
                // "ampm" prints the locale's texts instead of the mask's letters.
                Out += Pm ? S.TimePMString : S.TimeAMString;
                I += 4;
            } else {
                // An 'a' that starts no token is plain text.
                Out += Starter;
                ++I;
            }
            break;
        }
        case '/':
            // '/' and ':' in a mask stand for the settings' separators, never for themselves.
            Out += S.DateSeparator;
            ++I;
            break;
        case ':':
            Out += S.TimeSeparator;
            ++I;
            break;
        case '\'':
        case '"': {
            const qsizetype End = SkipQuoted(F, I);
            // The quotes are removed and the text between them is copied; an unclosed quote runs
            // to the end of the mask.
            const qsizetype Stop = (End > I + 1 && F[End - 1] == Starter) ? End - 1 : End;
            Out += F.mid(I + 1, Stop - I - 1);
            I = End;
            break;
        }
        default:
            Out += Starter;
            ++I;
            break;
        }
    }
}

} // namespace

QString FormatDateTime(const QString& Format, const QDateTime& Value, const TFormatSettings& S)
{
    QString Out;
    // An empty format means "c": the short date, plus the long time when one is set.
    AppendDateTime(Out, Format.isEmpty() ? QStringLiteral("c") : Format, PartsOf(Value), S, 0);
    return Out;
}

QString DateToStr(const QDateTime& Value, const TFormatSettings& S)
{
    // "ddddd" expands to the settings' short date mask.
    return FormatDateTime(QStringLiteral("ddddd"), Value, S);
}

QString TimeToStr(const QDateTime& Value, const TFormatSettings& S)
{
    // "tt" expands to the settings' long time mask.
    return FormatDateTime(QStringLiteral("tt"), Value, S);
}

QString DateTimeToStr(const QDateTime& Value, const TFormatSettings& S)
{
    return FormatDateTime(QStringLiteral("c"), Value, S);
}

bool TextToFloat(const QString& Text, long double& Value, const TFormatSettings& S)
{
    const QString T = Text.trimmed();
    std::string Ascii;
    Ascii.reserve(static_cast<size_t>(T.size()));
    qsizetype I = 0;
    const qsizetype N = T.size();
    auto IsDigit = [&](qsizetype K) { return K < N && T[K].unicode() >= '0' && T[K].unicode() <= '9'; };
    bool Negative = false;
    if (I < N && (T[I] == QLatin1Char('+') || T[I] == QLatin1Char('-')))
        Negative = T[I++] == QLatin1Char('-');
    int MantissaDigits = 0;
    while (IsDigit(I)) {
        Ascii += static_cast<char>(T[I++].unicode());
        ++MantissaDigits;
    }
    // Only the settings' decimal separator is recognised; a '.' under a ',' locale ends the number
    // there and fails at the end check.
    if (I < N && T[I] == S.DecimalSeparator) {
        Ascii += '.';
        ++I;
        while (IsDigit(I)) {
            Ascii += static_cast<char>(T[I++].unicode());
            ++MantissaDigits;
        }
    }
    if (MantissaDigits == 0)
        return false;
    if (I < N && (T[I] == QLatin1Char('e') || T[I] == QLatin1Char('E'))) {
        Ascii += 'e';
        ++I;
        if (I < N && (T[I] == QLatin1Char('+') || T[I] == QLatin1Char('-')))
            Ascii += static_cast<char>(T[I++].unicode());
        if (!IsDigit(I))
            return false;
        while (IsDigit(I))
            Ascii += static_cast<char>(T[I++].unicode());
    }
    // Text left unread, such as thousands separators or units, makes the whole text fail.
    if (I != N)
        return false;
    long double Result = 0;
    // The exponent text goes to from_chars unchanged; a value too large for long double comes back
    // as an error and returns false.
    const auto [Ptr, Ec] = std::from_chars(Ascii.data(), Ascii.data() + Ascii.size(), Result);
    if (Ec != std::errc() || Ptr != Ascii.data() + Ascii.size())
        return false;
    Value = Negative ? -Result : Result;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Settings

namespace {

bool IsBidiMark(QChar C)
{
    // Unicode direction marks and the embedding, override and isolate controls that locales may
    // put around numbers and symbols. If left in, they would be read as separators or layout
    // characters.
    const char16_t U = C.unicode();
    return U == 0x200E || U == 0x200F || U == 0x061C || (U >= 0x202A && U <= 0x202E) ||
           (U >= 0x2066 && U <= 0x2069);
}

QString WithoutBidiMarks(QString Text)
{
    Text.removeIf(IsBidiMark);
    return Text;
}

QChar FirstChar(const QString& Text, QChar Fallback)
{
    const QString T = WithoutBidiMarks(Text);
    // Keeps only the first character, since each separator is a single QChar; empty text takes
    // Fallback.
    return T.isEmpty() ? Fallback : T.at(0);
}

// The first separator between the fields of a Qt date or time format.
QChar SeparatorOf(const QString& QtFormat, QChar Fallback)
{
    const QString F = WithoutBidiMarks(QtFormat);
    for (qsizetype I = 0; I < F.size(); ++I) {
        const QChar C = F[I];
        if (C == QLatin1Char('\'')) {
            // SkipQuoted returns the index past the closing quote; the -1 offsets the loop's ++I.
            I = SkipQuoted(F, I) - 1;
            continue;
        }
        // Returns the first character that is not a letter, a blank or a comma. For example,
        // "dd.MM.yyyy" gives '.' and "h:mm" gives ':'.
        if (!C.isLetter() && !C.isSpace() && C != QLatin1Char(','))
            return C;
    }
    return Fallback;
}

// A Qt date or time format in the mask language: the field letters map over, Qt's literals are quoted
// where they would read as fields, the separator becomes '/' (dates) or ':' (times) so that the settings'
// separators apply, and the time zone (which the mask language lacks) is dropped.
QString ConvertQtFormat(const QString& QtFormat, QChar Separator, QChar SeparatorToken)
{
    const QString F = WithoutBidiMarks(QtFormat);
    QString Out;
    QString Pending; // literal characters that need quotes
    auto FlushPending = [&]() {
        if (Pending.isEmpty())
            return;
        // A run is wrapped in single quotes unless it contains one, in which case double quotes
        // are used.
        const QChar Q = Pending.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
        if (Pending.contains(Q)) {
            // Both quote kinds: each quote character goes in the other kind.
            for (const QChar C : Pending) {
                const QChar Around = C == QLatin1Char('\'') ? QLatin1Char('"') : QLatin1Char('\'');
                Out += Around;
                Out += C;
                Out += Around;
            }
        } else {
            Out += Q + Pending + Q;
        }
        Pending.clear();
    };
    auto Literal = [&](QChar C) {
        // Characters the mask language would read as fields, separators or quotes must be quoted.
        // Any other character goes out bare and first flushes the pending run.
        const bool NeedsQuotes = (C.unicode() < 128 && C.isLetter()) || C == QLatin1Char('/') ||
                                 C == QLatin1Char(':') || C == QLatin1Char('\'') || C == QLatin1Char('"');
        if (NeedsQuotes) {
            Pending += C;
        } else {
            FlushPending();
            Out += C;
        }
    };
    auto Field = [&](const QString& Text) {
        FlushPending();
        Out += Text;
    };
    // Set when a zone field is dropped with nothing blank before it, so that the blank after it is
    // skipped.
    bool SkipSpace = false;
    qsizetype I = 0;
    while (I < F.size()) {
        const QChar C = F[I];
        if (SkipSpace) {
            SkipSpace = false;
            if (C.isSpace()) {
                ++I;
                continue;
            }
        }
        if (C == QLatin1Char('\'')) {
            // "''" is Qt's escaped quote, both inside and outside a literal; it becomes a literal
            // quote character here.
            if (I + 1 < F.size() && F[I + 1] == QLatin1Char('\'')) {
                Literal(C);
                I += 2;
                continue;
            }
            qsizetype J = I + 1;
            while (J < F.size()) {
                if (F[J] == QLatin1Char('\'')) {
                    if (J + 1 < F.size() && F[J + 1] == QLatin1Char('\'')) {
                        Literal(F[J]);
                        J += 2;
                        continue;
                    }
                    break;
                }
                Literal(F[J]);
                ++J;
            }
            I = J + 1;
            continue;
        }
        qsizetype Run = 1;
        while (I + Run < F.size() && F[I + Run] == C)
            ++Run;
        // Runs are capped at 4 because the mask language has no longer forms for these fields.
        const int R = static_cast<int>(std::min<qsizetype>(Run, 4));
        switch (C.unicode()) {
        case 'd':
            Field(QString(R, QLatin1Char('d')));
            break;
        case 'M':
            // Qt's 'M' is the month, which the mask language writes as 'm'.
            Field(QString(R, QLatin1Char('m')));
            break;
        case 'y':
            // Qt year runs map to two or four digits only.
            Field(Run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
            break;
        case 'h':
        case 'H':
            // 'h' and 'H' both become 'h'; whether the hour is 12-hour or 24-hour is decided later
            // by an am/pm token, as TwelveHour does.
            Field(QString(std::min(R, 2), QLatin1Char('h')));
            break;
        case 'm':
            // Qt's minutes become 'n', so they cannot be read as a month.
            Field(QString(std::min(R, 2), QLatin1Char('n')));
            break;
        case 's':
            Field(QString(std::min(R, 2), QLatin1Char('s')));
            break;
        case 'z':
            // Three or more 'z' become "zzz", the padded milliseconds; shorter runs become "z".
            Field(Run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"));
            break;
        case 'A':
        case 'a':
            // "AP" or "ap" consumes two characters and a lone 'A' or 'a' one. All of them become
            // AMPM so that the locale's own am/pm texts are printed.
            Run = 1;
            if (I + 1 < F.size() && (F[I + 1] == QLatin1Char('P') || F[I + 1] == QLatin1Char('p')))
                Run = 2;
            Field(QStringLiteral("AMPM"));
            break;
        case 't':
            // The zone is dropped together with one neighbouring blank: the one already written if
            // there is one, otherwise the next.
            FlushPending();
            if (!Out.isEmpty() && Out.back().isSpace())
                Out.chop(1);
            else
                SkipSpace = true;
            break;
        default:
            for (qsizetype K = 0; K < Run; ++K) {
                // The separator becomes the token, so the settings' separator replaces it when
                // printing. A null Separator matches no character, so all punctuation stays
                // literal.
                if (C == Separator) {
                    FlushPending();
                    Out += SeparatorToken;
                } else {
                    Literal(C);
                }
            }
            break;
        }
        I += Run;
    }
    FlushPending();
    // The trim removes blanks left at either end, such as one remaining after a dropped zone.
    return Out.trimmed();
}

// The money layout a locale uses, read from the text it gives for a sample amount: the symbol becomes
// '$', the amount 'N', blanks ' ' and the minus '-'.
QString MoneyPattern(const QLocale& L, const QString& Symbol, long double Sample)
{
    QString Text = WithoutBidiMarks(L.toCurrencyString(static_cast<double>(Sample)));
    if (!Symbol.isEmpty())
        Text.replace(Symbol, QStringLiteral("\x01"));
    const QString Minus = WithoutBidiMarks(L.negativeSign());
    const QChar Decimal = FirstChar(L.decimalPoint(), QLatin1Char('.'));
    const QChar Group = FirstChar(L.groupSeparator(), QLatin1Char(','));
    QString Pattern;
    auto Put = [&](QChar C) {
        // Repeats collapse, so the amount's many digits become a single 'N'; a minus is never
        // collapsed. For example, "-1.234,50 " followed by the symbol reads as "-N $".
        if (Pattern.isEmpty() || Pattern.back() != C || C == QLatin1Char('-'))
            Pattern += C;
    };
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        // A blank group separator belongs to the amount only between digits.
        const bool InAmount =
            C.isDigit() || C == Decimal || (C == Group && I + 1 < Text.size() && Text[I + 1].isDigit());
        if (C == QChar(0x01))
            Put(QLatin1Char('$'));
        else if (InAmount)
            Put(QLatin1Char('N'));
        else if (C == QLatin1Char('-') || C == QChar(0x2212) || Minus.contains(C))
            Put(QLatin1Char('-'));
        else if (C.isSpace())
            Put(QLatin1Char(' '));
        else if (C == QLatin1Char('(') || C == QLatin1Char(')'))
            Put(C);
    }
    return Pattern;
}

int CurrencyDecimalsOf(const QLocale& L, const QString& Symbol)
{
    QString Text = WithoutBidiMarks(L.toCurrencyString(1234.5));
    if (!Symbol.isEmpty())
        Text.remove(Symbol);
    const QChar Decimal = FirstChar(L.decimalPoint(), QLatin1Char('.'));
    // The digits after the locale's decimal point in its text for 1234.5 give the currency
    // decimals; no point means 0.
    const qsizetype At = Text.indexOf(Decimal);
    if (At < 0)
        return 0;
    int Count = 0;
    for (qsizetype I = At + 1; I < Text.size() && Text[I].isDigit(); ++I)
        ++Count;
    return Count;
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& Locale)
{
    TFormatSettings S;
    S.Locale = Locale;
    S.DecimalSeparator = FirstChar(Locale.decimalPoint(), QLatin1Char('.'));
    S.ThousandSeparator = FirstChar(Locale.groupSeparator(), QLatin1Char(','));
    S.CurrencyString = WithoutBidiMarks(Locale.currencySymbol(QLocale::CurrencySymbol));
    S.CurrencyDecimals = CurrencyDecimalsOf(Locale, S.CurrencyString);

    // An index in Positive is a CurrencyFormat code and an index in Negative is a NegCurrFormat
    // code. These are the same codes MoneyLayout switches on, so the list order must not change.
    static const QStringList Positive = {QStringLiteral("$N"), QStringLiteral("N$"), QStringLiteral("$ N"),
                                         QStringLiteral("N $")};
    static const QStringList Negative = {
        QStringLiteral("($N)"), QStringLiteral("-$N"),  QStringLiteral("$-N"),   QStringLiteral("$N-"),
        QStringLiteral("(N$)"), QStringLiteral("-N$"),  QStringLiteral("N-$"),   QStringLiteral("N$-"),
        QStringLiteral("-N $"), QStringLiteral("-$ N"), QStringLiteral("N $-"),  QStringLiteral("$ N-"),
        QStringLiteral("$ -N"), QStringLiteral("N- $"), QStringLiteral("($ N)"), QStringLiteral("(N $)")};
    QString Plus = MoneyPattern(Locale, S.CurrencyString, 1234.5L);
    QString Minus = MoneyPattern(Locale, S.CurrencyString, -1234.5L);
    if (S.CurrencyString.isEmpty()) {
        // Without a symbol only the place of the sign can be read.
        Plus = QStringLiteral("$") + Plus;
        // For example, "N" becomes "$N", "-N" becomes "-$N" and "(N)" becomes "($N)".
        Minus = Minus.startsWith(QLatin1Char('('))
                    ? QStringLiteral("($") + Minus.mid(1)
                    : (Minus.startsWith(QLatin1Char('-')) ? QStringLiteral("-$") + Minus.mid(1)
                                                          : QStringLiteral("$") + Minus);
    }
    // A positive pattern that matches no entry takes code 0 ("$N").
    S.CurrencyFormat = std::max<int>(0, static_cast<int>(Positive.indexOf(Plus)));
    const int NegativeIndex = static_cast<int>(Negative.indexOf(Minus));
    static const int NegativeForPositive[4] = {1, 5, 9, 8};
    // When no negative pattern matches, a leading minus is put before the positive layout: codes
    // 0, 1, 2 and 3 give 1 ("-$N"), 5 ("-N$"), 9 ("-$ N") and 8 ("-N $").
    S.NegCurrFormat = NegativeIndex >= 0 ? NegativeIndex : NegativeForPositive[S.CurrencyFormat];

    const QString ShortTime = Locale.timeFormat(QLocale::ShortFormat);
    const QString ShortDate = Locale.dateFormat(QLocale::ShortFormat);
    // The separators are read first because the format conversions below replace them with the '/'
    // and ':' tokens.
    S.DateSeparator = SeparatorOf(ShortDate, QLatin1Char('/'));
    S.TimeSeparator = SeparatorOf(ShortTime, QLatin1Char(':'));
    S.ShortDateFormat = ConvertQtFormat(ShortDate, S.DateSeparator, QLatin1Char('/'));
    // The long date keeps its punctuation as written ("d. MMMM"): only the short date's separator is the
    // date separator.
    S.LongDateFormat = ConvertQtFormat(Locale.dateFormat(QLocale::LongFormat), QChar(), QChar());
    S.ShortTimeFormat = ConvertQtFormat(ShortTime, S.TimeSeparator, QLatin1Char(':'));
    S.LongTimeFormat =
        ConvertQtFormat(Locale.timeFormat(QLocale::LongFormat), S.TimeSeparator, QLatin1Char(':'));
    // These texts are what the "ampm" token prints.
    S.TimeAMString = Locale.amText();
    S.TimePMString = Locale.pmText();
    return S;
}

namespace {

TFormatSettings& CurrentSettings()
{
    // Built from the system locale once, on the first call of FormatSettings or SetFormatSettings.
    static TFormatSettings Settings = TFormatSettings::FromLocale(QLocale::system());
    return Settings;
}

} // namespace

const TFormatSettings& FormatSettings()
{
    // The reference stays valid for the program's lifetime and reflects any later
    // SetFormatSettings.
    return CurrentSettings();
}

void SetFormatSettings(const TFormatSettings& Settings)
{
    // Overwrites the shared object in place, so default arguments and references taken earlier see
    // the new values from then on.
    CurrentSettings() = Settings;
}

} // namespace folio
