/*
 * Builds the built-in function elements and registers them in a function library. Each plain
 * function reads its already computed arguments through ArgumentCount and Argument in
 * ComputeResult. A wrong count or kind becomes an error value, never an exception. SUM, AVERAGE,
 * MAX and MIN keep running state that AccumulateStep feeds and ResetAggregate clears. COUNT
 * instead counts inside its own Produce while the queue's Accumulating flag is set.
 */
#include "expr/functions.h"

#include "expr/library.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/numbermask.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace folio {

void RegisterBuiltinFunctions(TQRFunctionLibrary& L)
{
    const QString V = QString::fromLatin1(QRBuiltinVendor);
    const auto Add = [&](std::unique_ptr<TQREvElementFunction> Class, const char* Name, const char* Signature,
                         const char* Description) {
        L.AddEntry(std::move(Class), QString::fromLatin1(Name), QString::fromLatin1(Signature), V,
                   QString::fromLatin1(Description));
    };
    Add(std::make_unique<TQREvIfFunction>(), "IF", "5BVV",
        "IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>");
    Add(std::make_unique<TQREvStrFunction>(), "STR", "7N", "STR(<X>)|Convert a numeric <X> to a string");
    Add(std::make_unique<TQREvUpperFunction>(), "UPPER", "7S",
        "UPPER(<X>)|Converts a string to upper case letters");
    Add(std::make_unique<TQREvLowerFunction>(), "LOWER", "7S",
        "LOWER(<X>)|Converts a string to lower case letters");
    Add(std::make_unique<TQREvPrettyFunction>(), "PRETTY", "7S",
        "PRETTY(<X>)|Makes the first character upper case and the rest lower case");
    Add(std::make_unique<TQREvTimeFunction>(), "TIME", "1", "TIME|Return current time as a string");
    Add(std::make_unique<TQREvDateFunction>(), "DATE", "1", "DATE|Return current date as a string");
    Add(std::make_unique<TQREvCopyFunction>(), "COPY", "7SNN",
        "COPY(<X>, <St>,<Len>)|Returns a substring of string X");
    Add(std::make_unique<TQREvSumFunction>(), "SUM", "3N", "SUM(<X>)|Sums the numeric <X>");
    Add(std::make_unique<TQREvCountFunction>(), "COUNT", "3", "COUNT|Increments for each iteration");
    Add(std::make_unique<TQREvMaxFunction>(), "MAX", "3V", "MAX(<X>)|Returns the highest <X>");
    Add(std::make_unique<TQREvMinFunction>(), "MIN", "3V", "MIN(<X>)|Returns the lowest <X>");
    Add(std::make_unique<TQREvAverageFunction>(), "AVERAGE", "3N",
        "AVERAGE(<X>)|Returns the average of numeric <X>");
    Add(std::make_unique<TQREvTrue>(), "TRUE", "5", "TRUE|boolean value");
    Add(std::make_unique<TQREvFalse>(), "FALSE", "5", "FALSE|boolean value");
    Add(std::make_unique<TQREvIntFunction>(), "INT", "2N", "INT(<X>)|Returns the integer part of <X>");
    Add(std::make_unique<TQREvFracFunction>(), "FRAC", "2N", "FRAC(<X>)|Returns the fractional part of <X>");
    Add(std::make_unique<TQREvSQRTFunction>(), "SQRT", "2N", "SQRT(<X>)|Returns square root of <X>");
    Add(std::make_unique<TQREvDivFunction>(), "DIV", "2NN", "DIV(<X>, <Y>) | Integer division of <X> by <Y>");
    Add(std::make_unique<TQREvTypeOfFunction>(), "TYPEOF", "6N",
        "TYPEOF(<Exp>)|Returns the data type of <Exp>");
    Add(std::make_unique<TQREvFormatNumericFunction>(), "FORMATNUMERIC", "7SN",
        "FORMATNUMERIC(<F>,<N>)|Formats numeric <N> using the mask in <F>");
}

namespace {

// Example: WrongArguments("DIV") gives an error whose message is "Wrong arguments for DIV".
TQREvValue WrongArguments(const char* Name)
{
    return TQREvValue::Error(QRMessage(QRText::WrongArguments, QString::fromLatin1(Name)));
}

// The error of UPPER, LOWER and PRETTY for a single argument that is not a string: an error argument
// passes its message through.
TQREvValue NotAString(const TQREvValue& Argument)
{
    // A string, number or boolean argument gives an error with an empty message.
    return TQREvValue::Error(Argument.IsError() ? Argument.StrValue : QString());
}

// A float rounded to the nearest integer, halves to even; false when it does not fit 32 bits.
bool RoundToInt32(double X, qint32& Result)
{
    // The negated test also rejects NaN and infinities, because any comparison with NaN is false.
    // Rounding halves to even makes 2.5 give 2 and 3.5 give 4.
    const double R = std::nearbyint(X);
    if (!(R >= static_cast<double>(std::numeric_limits<qint32>::min()) &&
          R <= static_cast<double>(std::numeric_limits<qint32>::max())))
        return false;
    Result = static_cast<qint32>(R);
    return true;
}

// Ordinal comparison of two values of comparable kinds for MAX and MIN: <0, 0, >0; NaN when the kinds
// cannot be compared.
double CompareValues(const TQREvValue& A, const TQREvValue& B)
{
    // Two integers compare exactly, and a mixed pair compares as doubles, so 2 against 2.5 gives
    // -1. Strings compare by UTF-16 code units, not by locale, and false is below true. A NaN
    // result makes both > 0 and < 0 false, so Better keeps Best.
    if (A.IsNumeric() && B.IsNumeric()) {
        if (A.ValueKind == vkInteger && B.ValueKind == vkInteger)
            return A.IntValue < B.IntValue ? -1 : A.IntValue > B.IntValue ? 1 : 0;
        const double X = A.AsDouble(), Y = B.AsDouble();
        return X < Y ? -1 : X > Y ? 1 : 0;
    }
    if (A.ValueKind != B.ValueKind)
        return std::numeric_limits<double>::quiet_NaN();
    switch (A.ValueKind) {
    case vkString:
        return QStringView(A.StrValue).compare(QStringView(B.StrValue), Qt::CaseSensitive);
    case vkBoolean:
        return static_cast<int>(A.BoolValue) - static_cast<int>(B.BoolValue);
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace

void TQREvIfFunction::ComputeResult(TQREvValue& Value)
{
    // Both branches were computed as arguments before this runs. A non-boolean condition,
    // including an error, gives "Wrong arguments for IF" instead of passing the error on.
    if (ArgumentCount() == 3 && Argument(0).ValueKind == vkBoolean)
        Value = Argument(Argument(0).BoolValue ? 1 : 2);
    else
        Value = WrongArguments("IF");
}

void TQREvStrFunction::ComputeResult(TQREvValue& Value)
{
    if (ArgumentCount() == 1) {
        const TQREvValue& A = Argument(0);
        // A float gets up to 15 significant digits with the locale's separator, and a boolean
        // gives "True" or "False". A string argument is a conversion error.
        if (A.ValueKind == vkInteger || A.ValueKind == vkFloat || A.ValueKind == vkBoolean) {
            Value = TQREvValue::String(QREvValueText(A));
            return;
        }
        // The fault that made the number is more use to a reader than "Conversion error".
        if (A.IsError()) {
            Value = A;
            return;
        }
    }
    Value = TQREvValue::Error(QRMessage(QRText::ConversionError));
}

void TQREvUpperFunction::ComputeResult(TQREvValue& Value)
{
    // The result goes through String, so the case-mapped text is cut again to 255 characters.
    if (ArgumentCount() != 1)
        Value = TQREvValue::Error(QRMessage(QRText::MissingArgument, QStringLiteral("UPPER")));
    else if (Argument(0).ValueKind != vkString)
        Value = NotAString(Argument(0));
    else
        Value = TQREvValue::String(FormatSettings().Locale.toUpper(Argument(0).StrValue));
}

void TQREvLowerFunction::ComputeResult(TQREvValue& Value)
{
    if (ArgumentCount() != 1)
        Value = TQREvValue::Error(QRMessage(QRText::MissingArgument, QStringLiteral("LOWER")));
    else if (Argument(0).ValueKind != vkString)
        Value = NotAString(Argument(0));
    else
        Value = TQREvValue::String(FormatSettings().Locale.toLower(Argument(0).StrValue));
}

void TQREvPrettyFunction::ComputeResult(TQREvValue& Value)
{
    if (ArgumentCount() != 1) {
        Value = TQREvValue::Error(QRMessage(QRText::MissingArgument, QStringLiteral("PRETTY")));
        return;
    }
    if (Argument(0).ValueKind != vkString) {
        Value = NotAString(Argument(0));
        return;
    }
    const QString& S = Argument(0).StrValue;
    // An empty string comes back as it is. Otherwise a head that is a surrogate pair is
    // upper-cased whole, and lower-casing starts at index 2.
    if (S.isEmpty()) {
        Value = TQREvValue::String(S);
        return;
    }
    // The first character is one code point: a surrogate pair is never split.
    const qsizetype Head = (S.size() >= 2 && S.at(0).isHighSurrogate() && S.at(1).isLowSurrogate()) ? 2 : 1;
    const QLocale& L = FormatSettings().Locale;
    Value = TQREvValue::String(L.toUpper(S.first(Head)) + L.toLower(S.sliced(Head)));
}

void TQREvTimeFunction::ComputeResult(TQREvValue& Value)
{
    // The clock is read on each computation, so two computes of one compiled expression can
    // differ, and DATE below works the same way. Any argument gives an error with an empty
    // message.
    if (ArgumentCount() == 0)
        Value = TQREvValue::String(TimeToStr(QDateTime::currentDateTime()));
    else
        Value = TQREvValue::Error();
}

void TQREvDateFunction::ComputeResult(TQREvValue& Value)
{
    if (ArgumentCount() == 0)
        Value = TQREvValue::String(DateToStr(QDateTime::currentDateTime()));
    else
        Value = TQREvValue::Error();
}

void TQREvCopyFunction::ComputeResult(TQREvValue& Value)
{
    // Start and length must be integers exactly, so a float start gives an error with an empty
    // message. Positions are 1-based and held in 64 bits, so St + Len - 1 cannot overflow. A start
    // of 0 is read as 1.
    if (ArgumentCount() != 3 || Argument(0).ValueKind != vkString || Argument(1).ValueKind != vkInteger ||
        Argument(2).ValueKind != vkInteger) {
        Value = TQREvValue::Error();
        return;
    }
    const QString& S = Argument(0).StrValue;
    qint64 St = Argument(1).IntValue == 0 ? 1 : Argument(1).IntValue;
    qint64 Len = Argument(2).IntValue;
    const qint64 N = S.size();
    // Outside 1..N this gives a null QChar, which is no surrogate, so the checks below are false
    // at the edges.
    const auto At = [&](qint64 Pos) { return Pos >= 1 && Pos <= N ? S.at(Pos - 1) : QChar(); };
    // Never split a character: a start on the second half of a surrogate pair moves on, an end on the
    // first half stops before it.
    if (Len > 0 && At(St).isLowSurrogate() && At(St - 1).isHighSurrogate()) {
        // Example: with S = "a" + a surrogate pair + "b" (N = 4), St = 3 and Len = 2 become St = 4
        // and Len = 1, giving "b". St = 1 and Len = 2 drop the trailing high half and give "a".
        ++St;
        --Len;
    }
    if (Len > 0 && At(St + Len - 1).isHighSurrogate())
        --Len;
    if (St < 1)
        St = 1;
    if (Len <= 0 || St > N) {
        Value = TQREvValue::String(QString());
        return;
    }
    // The length is capped by what remains: "abcdef" from 3 for 10 slices 4 characters, giving
    // "cdef".
    Value = TQREvValue::String(S.sliced(St - 1, std::min(Len, N - St + 1)));
}

void TQREvSumFunction::AccumulateStep()
{
    // Marks the total as started, so that ComputeResult shows this error instead of integer 0.
    if (ArgumentCount() != 1) {
        Total = TQREvValue::Error();
        HasFirst = true;
        return;
    }
    const TQREvValue& V = Argument(0);
    // The first step fixes the kind: only an integer or a float starts a total, and anything else
    // starts an error. An error total stays an error until a reset, because later number steps
    // change only its numeric fields.
    if (!HasFirst) {
        if (V.ValueKind == vkInteger)
            Total = TQREvValue::Integer(V.IntValue);
        else if (V.ValueKind == vkFloat)
            Total = TQREvValue::Float(V.FloatValue);
        else
            Total = TQREvValue::Error();
        HasFirst = true;
        return;
    }
    // A number of the other numeric kind goes to that kind's running total, which the result does not
    // show; strings spoil the total; booleans and errors are ignored.
    switch (V.ValueKind) {
    case vkInteger:
        // The addition goes through unsigned so overflow wraps: 2147483647 + 1 gives -2147483648.
        Total.IntValue =
            static_cast<qint32>(static_cast<quint32>(Total.IntValue) + static_cast<quint32>(V.IntValue));
        break;
    case vkFloat:
        Total.FloatValue += V.FloatValue;
        break;
    case vkString:
        Total = TQREvValue::Error();
        break;
    default:
        break;
    }
}

void TQREvSumFunction::ComputeResult(TQREvValue& Value)
{
    // With no step the sum is integer 0. A float total is checked, so infinity or NaN shows as an
    // error value.
    if (!HasFirst)
        Value = TQREvValue::Integer(0);
    else if (Total.ValueKind == vkFloat)
        Value = QREvFloatResult(Total.FloatValue);
    else
        Value = Total;
}

void TQREvSumFunction::ResetAggregate()
{
    HasFirst = false;
}

void TQREvAverageFunction::AccumulateStep()
{
    // Every step counts, even a boolean the sum ignores. Steps 4, 6, TRUE sum to integer 10 over 3
    // steps, an average of 3.333... This is stored as a float, or as the error when the sum is
    // one.
    TQREvSumFunction::AccumulateStep();
    ++StepCount;
    TQREvValue Sum;
    TQREvSumFunction::ComputeResult(Sum);
    if (Sum.IsNumeric())
        Average = QREvFloatResult(Sum.AsDouble() / StepCount);
    else
        Average = Sum; // the sum's error: spoilt by a string, or overflowed
}

void TQREvAverageFunction::ComputeResult(TQREvValue& Value)
{
    // Before any reset, Average is the default value, integer 0. After a reset it is float 0 until
    // a step.
    Value = Average;
}

void TQREvAverageFunction::ResetAggregate()
{
    TQREvSumFunction::ResetAggregate();
    Average = TQREvValue::Float(0.0);
    StepCount = 0;
}

void TQREvCountFunction::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    // Collecting takes any argument elements off the queue before they are refused. The count
    // rises only while the queue accumulates, so a plain Compute reads the current count without
    // stepping it.
    CollectArguments(Queue);
    if (ArgumentCount() > 0) {
        Value = TQREvValue::Error(QStringLiteral("COUNT - ") + QRMessage(QRText::TooManyArguments));
    } else {
        if (Queue.Accumulating)
            ++StepCount;
        Value = TQREvValue::Integer(StepCount);
    }
    Arguments.clear();
}

void TQREvBestFunction::AccumulateStep()
{
    if (ArgumentCount() != 1) {
        Best = TQREvValue::Error();
        HasFirst = true;
        return;
    }
    // The first value is taken whatever its kind, a string or an error included, and an error best
    // is kept until a reset. Incomparable values are skipped: MAX over 3, "x", 5 keeps 3, then
    // takes 5. A tie keeps the earlier value, so 2 then 2.0 stays integer 2.
    if (!HasFirst) {
        Best = Argument(0);
        HasFirst = true;
        return;
    }
    if (Best.IsError())
        return;
    if (Better(Argument(0)))
        Best = Argument(0);
}

void TQREvBestFunction::ComputeResult(TQREvValue& Value)
{
    Value = HasFirst ? Best : TQREvValue::Integer(0);
}

bool TQREvMaxFunction::Better(const TQREvValue& New) const
{
    return CompareValues(New, Best) > 0;
}

bool TQREvMinFunction::Better(const TQREvValue& New) const
{
    return CompareValues(New, Best) < 0;
}

void TQREvTrue::ComputeResult(TQREvValue& Value)
{
    Value = ArgumentCount() == 0 ? TQREvValue::Boolean(true)
                                 : TQREvValue::Error(QRMessage(QRText::TooManyArguments));
}

void TQREvFalse::ComputeResult(TQREvValue& Value)
{
    Value = ArgumentCount() == 0 ? TQREvValue::Boolean(false)
                                 : TQREvValue::Error(QRMessage(QRText::TooManyArguments));
}

void TQREvIntFunction::ComputeResult(TQREvValue& Value)
{
    // An integer passes unchanged. A float truncates toward zero, so -2.7 gives -2. The range test
    // also rejects NaN and infinities, and 3e9 gives "Wrong arguments for INT".
    if (ArgumentCount() == 1) {
        const TQREvValue& A = Argument(0);
        if (A.ValueKind == vkInteger) {
            Value = A;
            return;
        }
        if (A.ValueKind == vkFloat) {
            // A part that does not fit 32 bits is refused rather than wrapped into a wrong number.
            const double T = std::trunc(A.FloatValue);
            if (T >= static_cast<double>(std::numeric_limits<qint32>::min()) &&
                T <= static_cast<double>(std::numeric_limits<qint32>::max())) {
                Value = TQREvValue::Integer(static_cast<qint32>(T));
                return;
            }
        }
    }
    Value = WrongArguments("INT");
}

void TQREvFracFunction::ComputeResult(TQREvValue& Value)
{
    // The part keeps the argument's sign: -2.75 gives -0.75. An integer gives float 0.
    if (ArgumentCount() == 1 && Argument(0).ValueKind == vkInteger)
        Value = TQREvValue::Float(0.0);
    else if (ArgumentCount() == 1 && Argument(0).ValueKind == vkFloat)
        Value = TQREvValue::Float(Argument(0).FloatValue - std::trunc(Argument(0).FloatValue));
    else
        Value = TQREvValue::Error();
}

void TQREvSQRTFunction::ComputeResult(TQREvValue& Value)
{
    // The result is always a float, so SQRT(9) gives 3.0, not integer 3. A negative, NaN or
    // non-numeric argument gives the SQRT message.
    if (ArgumentCount() == 1 && Argument(0).IsNumeric() && Argument(0).AsDouble() >= 0)
        Value = TQREvValue::Float(std::sqrt(Argument(0).AsDouble()));
    else
        Value = TQREvValue::Error(QRMessage(QRText::InvalidSqrt));
}

void TQREvDivFunction::ComputeResult(TQREvValue& Value)
{
    // Both arguments round half to even before dividing: DIV(7.5, 2) is 8 / 2 = 4. DIV(1, 0.4)
    // rounds the divisor to 0 and gives "Division by Zero". The quotient truncates toward zero, so
    // DIV(-7, 2) is -3.
    qint32 X = 0, Y = 0;
    if (ArgumentCount() != 2 || !Argument(0).IsNumeric() || !Argument(1).IsNumeric() ||
        !RoundToInt32(Argument(0).AsDouble(), X) || !RoundToInt32(Argument(1).AsDouble(), Y)) {
        Value = WrongArguments("DIV");
        return;
    }
    if (Y == 0) {
        Value = TQREvValue::Error(QRMessage(QRText::DivisionByZero));
        return;
    }
    // 64-bit so that the one overflowing case wraps like the other integer operations.
    const qint64 Q = static_cast<qint64>(X) / static_cast<qint64>(Y);
    // The overflowing case is -2147483648 / -1. That gives 2147483648 in 64 bits, which the cast
    // through unsigned turns back into -2147483648.
    Value = TQREvValue::Integer(static_cast<qint32>(static_cast<quint32>(Q)));
}

void TQREvTypeOfFunction::ComputeResult(TQREvValue& Value)
{
    // The argument was computed first, so an error argument gives "ERROR" instead of passing the
    // error on.
    if (ArgumentCount() == 1)
        Value = TQREvValue::String(QREvKindName(Argument(0).ValueKind));
    else
        Value = WrongArguments("TypeOf");
}

void TQREvFormatNumericFunction::ComputeResult(TQREvValue& Value)
{
    // The mask comes first and the number second. An integer reaches FormatFloat as a double.
    if (ArgumentCount() != 2 || Argument(0).ValueKind != vkString || !Argument(1).IsNumeric()) {
        Value = TQREvValue::Error();
        return;
    }
    // Only exceptions derived from std::exception become the format error; any other kind leaves
    // this function.
    try {
        Value = TQREvValue::String(FormatFloat(Argument(0).StrValue, Argument(1).AsDouble()));
    } catch (const std::exception&) {
        Value = TQREvValue::Error(QRMessage(QRText::InvalidFormat));
    }
}

} // namespace folio
