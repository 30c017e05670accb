/*
 * Formats one long double as text for FloatToStrG, FormatCurrency and the single-argument Format,
 * and reads decimal text back with TextToFloat. The digit work is done by the helpers brought in
 * through formatparts (Decompose, RoundDecimal, GeneralText, FixedText, Padded, SpecialText).
 * Format parses each directive and then hands the value to FormatCurrency or to those helpers.
 * FormatCurrency builds an unsigned amount and lets MoneyLayout place the symbol and the sign
 * according to the settings' CurrencyFormat and NegCurrFormat codes. Every function reads only the
 * TFormatSettings passed in and keeps no state between calls.
 */
#include "platform/text/floatformat.h"

#include "platform/text/formatparts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace folio {

using namespace formatparts;

QString FloatToStrG(long double Value, int Precision, const TFormatSettings& S)
{
    // Passes 0 as the minimum exponent digit count, so an exponent takes only as many digits as it
    // needs.
    return GeneralText(Value, Precision, 0, S.DecimalSeparator);
}

namespace {

// Joins the unsigned amount N and CurrencyString C by layout code. CurrencyFormat 0 to 3 covers
// positive amounts and NegCurrFormat 0 to 15 covers negative ones; any other code falls to the
// default layout. For example, with C "$", N "1,234.50" and NegCurrFormat 8, the result is
// "-1,234.50 $".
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
    // The minus is always an ASCII hyphen, not the locale's negative sign.
    const QString M = QStringLiteral("-");
    switch (S.NegCurrFormat) {
    case 1:
        return M + C + N;
    case 2:
        return C + M + N;
    case 3:
        return C + N + M;
    case 4:
        // The bracket layouts (4, 14, 15 and the default) show negativity with parentheses instead
        // of a minus.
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

// Non-finite values print as their special text with no symbol. Decimals below zero take
// S.CurrencyDecimals, and the result is then held to 0..MaxDigits.
QString FormatCurrency(long double Value, int Decimals, const TFormatSettings& S)
{
    if (!std::isfinite(Value))
        return SpecialText(Value);
    const int Digits = std::clamp(Decimals < 0 ? S.CurrencyDecimals : Decimals, 0, MaxDigits);
    const long double Magnitude = std::fabs(Value);
    // Above MaxFixedValue, fixed text would show digits the binary value does not carry. The
    // magnitude therefore goes out in the general form with 15 significant digits, still wrapped
    // in the money layout.
    if (Magnitude >= MaxFixedValue)
        return MoneyLayout(GeneralText(Magnitude, 15, 0, S.DecimalSeparator), Value < 0, S);
    bool Zero = false;
    const QString Amount = FixedText(Magnitude, Digits, true, S, Zero);
    // Zero is set when the amount rounds to zero. For example, -0.004 with 2 decimals takes the
    // positive layout of 0.00.
    return MoneyLayout(Amount, Value < 0 && !Zero, S);
}

// ---------------------------------------------------------------------------------------------------
// Format with one floating-point argument

QString Format(const QString& Fmt, long double Value, const TFormatSettings& S)
{
    // Invalid covers bad syntax and kinds a float cannot serve. Missing covers directives that
    // reach past the single argument. Both messages quote the whole format string.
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
        // isDigit also accepts other scripts' digits. The > '9' test keeps only ASCII digits, the
        // same set the loop below consumes.
        if (I >= N || !Fmt[I].isDigit() || Fmt[I].unicode() > '9')
            return -1;
        long long V = 0;
        while (I < N && Fmt[I].unicode() >= '0' && Fmt[I].unicode() <= '9') {
            // Saturating at MaxNumber + 1 keeps V from overflowing on long digit runs while still
            // tripping the limit check below.
            V = std::min<long long>(V * 10 + (Fmt[I].unicode() - '0'), MaxNumber + 1);
            ++I;
        }
        if (V > MaxNumber)
            throw Invalid();
        return static_cast<int>(V);
    };

    // Characters outside directives are copied through. Each '%' must be followed by a complete
    // directive ending in a kind letter before the text ends; a trailing '%' is Invalid.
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
        // The first number can be either an index or a width; only the next character (':' or not)
        // tells which.
        int Number = ReadNumber();
        if (I < N && Fmt[I] == QLatin1Char(':')) {
            if (Number < 0)
                throw Invalid();
            // Only index 0 names the one value; any other index makes the directive raise Missing
            // below. So "%0:f %0:f" prints the value twice.
            ArgIndex = Number;
            ++I;
            Number = ReadNumber();
        }
        bool Left = false;
        // '-' is accepted only before a width. For example, "%-10.2f" pads on the right to 10
        // characters.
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
            // A '.' with no digits after it means precision 0.
            if (Precision < 0)
                Precision = 0;
        }
        if (I >= N)
            throw Invalid();
        // Kind letters are case-blind. Non-ASCII characters map to '?', so they fail as Invalid.
        const char16_t KindChar = Fmt[I++].toLower().unicode();
        const char Kind = KindChar < 128 ? static_cast<char>(KindChar) : '?';
        const bool FloatKind = Kind == 'm' || Kind == 'f' || Kind == 'n' || Kind == 'e' || Kind == 'g';
        const bool OtherKind = Kind == 'd' || Kind == 'u' || Kind == 'x' || Kind == 's' || Kind == 'p';
        if (!FloatKind && !OtherKind)
            throw Invalid();
        // The checks run in this order. An unknown kind is Invalid. A known kind past the one
        // argument is Missing, even if it is an integer or string kind. Only an integer or string
        // kind that has the argument available is Invalid.
        if (ArgIndex > 0)
            throw Missing();
        if (OtherKind)
            throw Invalid();
        // After the first directive, ArgIndex is 1, so any later directive without an explicit
        // "0:" raises Missing.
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
            // f and n default to 2 decimals. n also groups the integer digits with
            // ThousandSeparator.
            const int Decimals = std::clamp(Precision < 0 ? 2 : Precision, 0, MaxDigits);
            if (!std::isfinite(Value) || Magnitude >= MaxFixedValue) {
                Text = GeneralText(Value, 15, 0, S.DecimalSeparator);
                break;
            }
            Text = FixedText(Magnitude, Decimals, Kind == 'n', S, Zero);
            // The sign is added only when the rounded text is not zero, so -0.001 with "%.2f"
            // gives 0.00.
            if (Value < 0 && !Zero)
                Text.prepend(QLatin1Char('-'));
            break;
        }
        case 'e': {
            if (!std::isfinite(Value)) {
                Text = SpecialText(Value);
                break;
            }
            // e defaults to 15 significant digits, at least 1. For example, 1234.5 with "%.3e"
            // keeps the digits "123" at Exponent 4, so Exp is 3 and the text is 1.23E+003.
            const int Digits = std::clamp(Precision < 0 ? 15 : Precision, 1, MaxDigits);
            TDecimal D = Decompose(Magnitude);
            RoundDecimal(D, Digits, Unlimited);
            std::string M = D.Digits;
            // Zero has no digits: Exp stays 0 and resize fills M with zeros, giving 0.00...E+000
            // with no sign.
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
            // A precision of 0 is raised to 1 significant digit.
            Text = GeneralText(Value, Precision < 0 ? 15 : std::max(Precision, 1), 0, S.DecimalSeparator);
            break;
        }
        // Width only pads; a longer text is never cut.
        if (Width > Text.size()) {
            const QString Pad(Width - Text.size(), QLatin1Char(' '));
            Text = Left ? Text + Pad : Pad + Text;
        }
        Out += Text;
    }
    return Out;
}

// Rebuilds the number as ASCII text with '.' as the point and converts it with std::from_chars.
// Only the settings' separator is accepted. With separator ',', "1,5" becomes "1.5", while "1.5"
// fails because '.' stops the scan before the end.
bool TextToFloat(const QString& Text, long double& Value, const TFormatSettings& S)
{
    const QString T = Text.trimmed();
    std::string Ascii;
    Ascii.reserve(static_cast<size_t>(T.size()));
    qsizetype I = 0;
    const qsizetype N = T.size();
    auto IsDigit = [&](qsizetype K) { return K < N && T[K].unicode() >= '0' && T[K].unicode() <= '9'; };
    bool Negative = false;
    // The sign is kept aside, since std::from_chars does not accept a leading '+'.
    if (I < N && (T[I] == QLatin1Char('+') || T[I] == QLatin1Char('-')))
        Negative = T[I++] == QLatin1Char('-');
    int MantissaDigits = 0;
    while (IsDigit(I)) {
        Ascii += static_cast<char>(T[I++].unicode());
        ++MantissaDigits;
    }
    if (I < N && T[I] == S.DecimalSeparator) {
        Ascii += '.';
        ++I;
        while (IsDigit(I)) {
            Ascii += static_cast<char>(T[I++].unicode());
            ++MantissaDigits;
        }
    }
    // A bare sign or a lone separator has no mantissa digits and fails. Digits on just one side of
    // the separator are enough.
    if (MantissaDigits == 0)
        return false;
    if (I < N && (T[I] == QLatin1Char('e') || T[I] == QLatin1Char('E'))) {
        Ascii += 'e';
        ++I;
        if (I < N && (T[I] == QLatin1Char('+') || T[I] == QLatin1Char('-')))
            Ascii += static_cast<char>(T[I++].unicode());
        // An exponent marker must be followed by at least one digit, so "1e" and "1e+" fail.
        if (!IsDigit(I))
            return false;
        while (IsDigit(I))
            Ascii += static_cast<char>(T[I++].unicode());
    }
    // Any character left over fails the whole text, including a thousands separator or a second
    // decimal separator.
    if (I != N)
        return false;
    long double Result = 0;
    const auto [Ptr, Ec] = std::from_chars(Ascii.data(), Ascii.data() + Ascii.size(), Result);
    // An out-of-range value comes back from std::from_chars as an error and also returns false.
    if (Ec != std::errc() || Ptr != Ascii.data() + Ascii.size())
        return false;
    Value = Negative ? -Result : Result;
    return true;
}

} // namespace folio
