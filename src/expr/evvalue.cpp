/*
 * Cuts value texts to the 255-character limit, names value kinds for TYPEOF, and turns doubles and
 * values into results or text. Cutting keeps surrogate pairs whole, float results are checked for
 * NaN and infinity before they become values, and float text has up to 15 significant digits.
 */
#include "expr/evvalue.h"

namespace folio {

namespace {
// Both callers pass only texts longer than the limit, so index N - 1 (254) exists. If it holds a
// high surrogate, its low half would sit at index 255, beyond the cut, so the cut moves back to
// 254.
int CutLength(const QString& Text)
{
    int N = QREvMaxStringLength;
    // Never leave half of a surrogate pair at the end.
    if (Text.at(N - 1).isHighSurrogate())
        --N;
    return N;
}
} // namespace

QString QREvCutText(const QString& Text)
{
    if (Text.size() <= QREvMaxStringLength)
        return Text;
    return Text.left(CutLength(Text));
}

QString QREvCutText(QString&& Text)
{
    if (Text.size() > QREvMaxStringLength)
        Text.truncate(CutLength(Text));
    return std::move(Text);
}

QString QREvKindName(TQREvValueKind Kind)
{
    switch (Kind) {
    case vkInteger:
        return QStringLiteral("INTEGER");
    case vkFloat:
        return QStringLiteral("FLOAT");
    case vkString:
        return QStringLiteral("STRING");
    case vkBoolean:
        return QStringLiteral("BOOLEAN");
    case vkError:
        break;
    }
    return QStringLiteral("ERROR");
}

} // namespace folio

#include "platform/text/floatformat.h"

#include <cmath>

namespace folio {

TQREvValue QREvFloatResult(double V)
{
    if (std::isnan(V))
        return TQREvValue::Error(QRMessage(QRText::FloatInvalid));
    if (std::isinf(V))
        return TQREvValue::Error(QRMessage(QRText::FloatOverflow));
    return TQREvValue::Float(V);
}

QString QREvValueText(const TQREvValue& Value)
{
    switch (Value.ValueKind) {
    case vkInteger:
        return QString::number(Value.IntValue);
    case vkFloat:
        return FloatToStrG(Value.FloatValue, 15);
    case vkBoolean:
        return Value.BoolValue ? QStringLiteral("True") : QStringLiteral("False");
    case vkString:
    case vkError:
        break;
    }
    return Value.StrValue;
}

} // namespace folio
