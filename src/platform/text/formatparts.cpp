/*
 * Turns long double values into decimal digit strings and lays them out as text. Decompose yields
 * the significant digits plus an exponent counting the digits before the decimal point.
 * RoundDecimal then cuts those digits to a precision or a number of decimals, rounding half up.
 * GeneralText and FixedText place the digits around the separators, with FixedParts and Grouped
 * serving the fixed layout. IsQuote and SkipQuoted step over quoted runs in format strings.
 */
#include "platform/text/formatparts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace folio::formatparts {

TDecimal Decompose(long double Value)
{
    TDecimal D;
    // The sign is dropped here, so callers add any minus themselves.
    Value = std::fabs(Value);
    if (Value == 0 || !std::isfinite(Value))
        return D;
    char Buffer[64];
    // Eighteen significant digits in scientific form, e.g. 123.5 gives "1.23500000000000000e+02",
    // which becomes Digits "1235" with Exponent 3.
    std::snprintf(Buffer, sizeof Buffer, "%.17Le", Value);
    // "d.ddddddddddddddddde+XXXX"
    std::string Text(Buffer);
    const auto E = Text.find('e');
    if (E == std::string::npos)
        return D;
    D.Digits = Text.substr(0, 1) + Text.substr(2, E - 2);
    // The +1 turns the scientific exponent into a count of integer digits, so the value is
    // 0.Digits times ten to the Exponent.
    D.Exponent = std::atoi(Text.c_str() + E + 1) + 1;
    while (!D.Digits.empty() && D.Digits.back() == '0')
        D.Digits.pop_back();
    if (D.Digits.empty())
        D.Exponent = 0;
    return D;
}

void RoundDecimal(TDecimal& D, int Precision, int Decimals)
{
    if (D.Digits.empty())
        return;
    // Keep is how many leading digits survive: the precision, or the position of the last wanted
    // decimal. For Digits "1235", Exponent 3 and Decimals 0, Keep is 3, and the dropped '5' rounds
    // up to "124".
    const long long Keep = std::min<long long>(Precision, static_cast<long long>(D.Exponent) + Decimals);
    if (Keep >= static_cast<long long>(D.Digits.size()))
        return;
    if (Keep < 0) {
        D.Digits.clear();
        D.Exponent = 0;
        return;
    }
    // With Keep 0 the first digit alone decides: 0.6 at zero decimals gives Digits "1", Exponent
    // 1.
    const bool Up = D.Digits[Keep] >= '5';
    D.Digits.resize(Keep);
    if (Up) {
        long long I = Keep - 1;
        // Carry runs left through nines; if every digit was nine, as with 999.7 at zero decimals,
        // a leading '1' is added and the exponent grows.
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
    while (!D.Digits.empty() && D.Digits.back() == '0')
        D.Digits.pop_back();
    if (D.Digits.empty())
        D.Exponent = 0;
}

QString SpecialText(long double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString Padded(long long Value, int MinDigits)
{
    QString Text = QString::number(Value < 0 ? -Value : Value);
    if (Text.size() < MinDigits)
        Text.prepend(QString(MinDigits - Text.size(), QLatin1Char('0')));
    if (Value < 0)
        Text.prepend(QLatin1Char('-'));
    return Text;
}

QString GeneralText(long double Value, int Precision, int ExpDigits, QChar DecimalSeparator)
{
    if (!std::isfinite(Value))
        return SpecialText(Value);
    Precision = std::clamp(Precision, 1, MaxDigits);
    TDecimal D = Decompose(Value);
    RoundDecimal(D, Precision, Unlimited);
    if (D.Digits.empty())
        return QStringLiteral("0");
    QString Out;
    if (Value < 0)
        Out += QLatin1Char('-');
    const QString Digits = QString::fromLatin1(D.Digits.data(), static_cast<qsizetype>(D.Digits.size()));
    // Scientific form is used past the precision or below 0.0001: 0.0001 (Exponent -3) stays
    // "0.0001", while 0.00001 becomes "1E-5".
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
        Out += Digits.left(D.Exponent);
        if (Digits.size() < D.Exponent)
            Out += QString(D.Exponent - Digits.size(), QLatin1Char('0'));
        if (Digits.size() > D.Exponent)
            Out += DecimalSeparator + Digits.mid(D.Exponent);
    }
    return Out;
}

void FixedParts(const TDecimal& D, QString& IntDigits, QString& Fraction)
{
    const QString Digits = QString::fromLatin1(D.Digits.data(), static_cast<qsizetype>(D.Digits.size()));
    IntDigits.clear();
    Fraction.clear();
    if (Digits.isEmpty())
        return;
    if (D.Exponent > 0) {
        IntDigits = Digits.left(D.Exponent);
        if (IntDigits.size() < D.Exponent)
            IntDigits += QString(D.Exponent - IntDigits.size(), QLatin1Char('0'));
        Fraction = Digits.mid(D.Exponent);
    } else {
        // Values below one get leading zeros, e.g. Digits "5", Exponent -1 gives Fraction "05".
        Fraction = QString(-D.Exponent, QLatin1Char('0')) + Digits;
    }
}

QString Grouped(const QString& IntDigits, QChar Separator)
{
    QString Out;
    const qsizetype L = IntDigits.size();
    for (qsizetype I = 0; I < L; ++I) {
        Out += IntDigits.at(I);
        // Right counts digits still to follow, so "1234567" becomes "1,234,567".
        const qsizetype Right = L - 1 - I;
        if (Right > 0 && Right % 3 == 0)
            Out += Separator;
    }
    return Out;
}

QString FixedText(long double Value, int Decimals, bool Thousands, const TFormatSettings& S, bool& Zero)
{
    TDecimal D = Decompose(Value);
    RoundDecimal(D, MaxDigits, Decimals);
    // Reports whether rounding left nothing, since the text itself carries no sign.
    Zero = D.Digits.empty();
    QString IntDigits, Fraction;
    FixedParts(D, IntDigits, Fraction);
    if (IntDigits.isEmpty())
        IntDigits = QStringLiteral("0");
    QString Out = Thousands ? Grouped(IntDigits, S.ThousandSeparator) : IntDigits;
    if (Decimals > 0) {
        Out += S.DecimalSeparator;
        Out += Fraction;
        // After rounding Fraction never exceeds Decimals, so this pads it to the full width.
        Out += QString(Decimals - Fraction.size(), QLatin1Char('0'));
    }
    return Out;
}

bool IsQuote(QChar C)
{
    return C == QLatin1Char('"') || C == QLatin1Char('\'');
}

qsizetype SkipQuoted(QStringView F, qsizetype I)
{
    const QChar Q = F[I];
    qsizetype J = I + 1;
    while (J < F.size() && F[J] != Q)
        ++J;
    // Returns the index just past the closing quote, or the end when no closing quote appears.
    return std::min(J + 1, F.size());
}

} // namespace folio::formatparts
