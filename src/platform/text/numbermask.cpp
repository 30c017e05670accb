/*
 * Turns a value and a display mask into text, handling one section at a time. ScanSection counts
 * what the section's placeholders ask for, SectionDigits rounds the value's exact decimal digits
 * to that layout, and ApplySection walks the section again writing digits, separators, exponent
 * and literals. FormatFloat chooses the section by the value's sign and switches to the zero
 * section when the rounded digits vanish. It also pads digits to the '0' placeholders before
 * writing.
 */
#include "platform/text/numbermask.h"

#include "platform/text/formatparts.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace folio {

using namespace formatparts;

namespace {

// The mask's sections; a ';' inside quotes does not split, text after a third ';' is ignored.
QList<QStringView> SplitSections(QStringView F)
{
    // Example: "0;" gives "0" and an empty section, and "a;b;c;d" stops at the third ';' with
    // three. There is always at least one section.
    QList<QStringView> Sections;
    qsizetype Start = 0, I = 0;
    while (I < F.size()) {
        if (IsQuote(F[I])) {
            I = SkipQuoted(F, I);
        } else if (F[I] == QLatin1Char(';')) {
            Sections.append(F.mid(Start, I - Start));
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
    bool Thousands = false;
    bool Scientific = false;
};

// Example: "#,##0.0#" gives IntPlaces 4, FirstZero 3, DecPlaces 2, LastZero 1 and Thousands.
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
            Point = true;
        } else if (C == QLatin1Char(',')) {
            L.Thousands = true;
        } else if (!L.Scientific && StartsExponent(F, I)) {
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
    // Right counts positions from the units digit (0). A separator follows each positive multiple
    // of three: "1234567" writes "1," at 6 and "4," at 3.
    auto EmitDigit = [&](qsizetype Right) {
        Out += IntDigits.at(Len - 1 - Right);
        if (L.Thousands && Right > 0 && Right % 3 == 0)
            Out += S.ThousandSeparator;
    };
    // At the first placeholder this writes every digit the placeholders cannot hold. Example:
    // "#,##0" with 1234567 writes "1,234," there, and the remaining placeholders write 5, 6, 7.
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
            const qsizetype Stop = (End > I + 1 && F[End - 1] == C) ? End - 1 : End;
            Out += F.mid(I + 1, Stop - I - 1);
            I = End;
            continue;
        }
        if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
            if (!Point) {
                const qsizetype Right = L.IntPlaces - 1 - IntSeen;
                // A placeholder beyond the available digits writes nothing. Leading zeros come
                // from FormatFloat's padding.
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
                // With no integer placeholders, all integer digits go before the point: ".00" with
                // 12.5 gives "12.50".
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
            // A minus is always written for a negative exponent, and a plus only with "E+". The
            // zeros set the minimum digits, at most 4, so "E+00" with 4 writes "E+04".
            const bool AlwaysSign = F[I + 1] == QLatin1Char('+');
            I += 2;
            int Zeros = 0;
            while (I < F.size() && F[I] == QLatin1Char('0')) {
                ++Zeros;
                ++I;
            }
            if (Exponent10 < 0)
                Out += QLatin1Char('-');
            else if (AlwaysSign)
                Out += QLatin1Char('+');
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
    if (L.Scientific) {
        // In scientific form, all placeholders together give the significant digits, 1 to 18, with
        // no limit on decimals.
        const int Precision = std::clamp(L.IntPlaces + L.DecPlaces, 1, MaxDigits);
        RoundDecimal(D, Precision, Unlimited);
        IntDigits.clear();
        Fraction.clear();
        if (!D.Digits.empty()) {
            const QString Digits =
                QString::fromLatin1(D.Digits.data(), static_cast<qsizetype>(D.Digits.size()));
            // Example: 12345 (0.12345 x 10^5) with "0.00E+00" rounds to "123", giving "1", "23"
            // and exponent 5 - 1 = 4, so "1.23E+04". Likewise, 12 with "000E+0" gives "120" and
            // exponent -1.
            IntDigits = Digits.left(L.IntPlaces);
            if (L.IntPlaces > 0 && IntDigits.size() < L.IntPlaces)
                IntDigits += QString(L.IntPlaces - IntDigits.size(), QLatin1Char('0'));
            Fraction = Digits.mid(L.IntPlaces);
            Exponent10 = D.Exponent - L.IntPlaces;
        }
    } else {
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
    if (Format.isEmpty())
        return GeneralText(Value, 15, 0, S.DecimalSeparator);
    const QList<QStringView> Sections = SplitSections(Format);
    auto Usable = [&](int K) { return K < Sections.size() && !Sections[K].isEmpty(); };
    // A missing or empty wanted section falls back to the first, so "0;" with -5 writes "-5".
    const int Wanted = Value > 0 ? 0 : (Value < 0 ? 1 : 2);
    int Section = Usable(Wanted) ? Wanted : 0;
    // For example, ";(0)" with a positive value.
    if (Sections[Section].isEmpty())
        return GeneralText(Value, 15, 0, S.DecimalSeparator);

    TLayout L = ScanSection(Sections[Section]);
    const long double Magnitude = std::fabs(Value);
    if (!L.Scientific && Magnitude >= MaxFixedValue)
        return GeneralText(Value, 15, 0, S.DecimalSeparator);

    QString IntDigits, Fraction;
    int Exponent10 = 0;
    bool NonZero = SectionDigits(L, Magnitude, IntDigits, Fraction, Exponent10);
    // A value that rounds to zero is zero: it takes the zero section when there is one, and never a sign.
    if (!NonZero && Section != 2) {
        Section = Usable(2) ? 2 : 0;
        L = ScanSection(Sections[Section]);
        // Example: -0.001 with "0.00;(0.00)" rounds to nothing. With no zero section it is written
        // "0.00" by the first section, without a sign.
        SectionDigits(L, 0, IntDigits, Fraction, Exponent10);
    }
    // Placeholders from the first integer '0' onwards always show a digit: "#,#00" with 5 gives
    // "05".
    const int MinInt = L.FirstZero >= 0 ? L.IntPlaces - L.FirstZero : 0;
    if (IntDigits.size() < MinInt)
        IntDigits.prepend(QString(MinInt - IntDigits.size(), QLatin1Char('0')));
    // Example: "0.0#" with 1 gives "1.0".
    if (Fraction.size() < L.LastZero)
        Fraction += QString(L.LastZero - Fraction.size(), QLatin1Char('0'));
    // A negative section writes its own sign marks, so "0;(0)" with -5 gives "(5)".
    const bool Sign = NonZero && Value < 0 && Section == 0;
    return ApplySection(Sections[Section], L, IntDigits, Fraction, Exponent10, Sign, S);
}

} // namespace folio
