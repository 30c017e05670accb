#include "controls/printtext.h"

#include "platform/data/fields.h"
#include "platform/text/format.h"

#include <QRegularExpression>

namespace folio {

QString QRFieldPrintText(const TField& Field, const QString& Mask)
{
    // An empty value is empty whatever the mask: a mask would otherwise print it as zero, or as the
    // date-time zero of 30 December 1899.
    if (Field.IsNull())
        return QString();
    if (Mask.isEmpty() || qobject_cast<const TStringField*>(&Field))
        return Field.DisplayText();
    if (qobject_cast<const TIntegerField*>(&Field)) // TSmallintField and TWordField derive from it
        return FormatFloat(Mask, static_cast<long double>(Field.AsInteger()));
    if (qobject_cast<const TFloatField*>(&Field) || qobject_cast<const TBCDField*>(&Field))
        return FormatFloat(Mask, static_cast<long double>(Field.AsFloat()));
    if (qobject_cast<const TDateTimeField*>(&Field)) // TDateField and TTimeField derive from it
        return FormatDateTime(Mask, Field.AsDateTime());
    // A class without a mask rule (booleans, large integers): the display text rather than the text of
    // whichever record was printed before.
    return Field.DisplayText();
}

bool QRFieldHoldsMemo(const TField& Field)
{
    return qobject_cast<const TBlobField*>(&Field) != nullptr; // TMemoField derives from it
}

QStringList QRMemoLines(const QString& Text)
{
    if (Text.isEmpty())
        return {};
    static const QRegularExpression LineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList Lines = Text.split(LineEnd);
    // A final line end closes the last line; it does not open another.
    if (Lines.size() > 1 && Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

QString QRValuePrintText(const TQREvValue& Value, const QString& Mask)
{
    switch (Value.ValueKind) {
    case vkInteger:
        return FormatFloat(Mask, static_cast<long double>(Value.IntValue));
    case vkFloat:
        if (Mask.contains(QLatin1String("%m")))
            return Format(Mask, static_cast<long double>(Value.FloatValue));
        return FormatFloat(Mask, static_cast<long double>(Value.FloatValue));
    case vkBoolean:
        return Value.BoolValue ? QStringLiteral("True") : QStringLiteral("False");
    case vkString:
    case vkError:
        break;
    }
    return Value.StrValue;
}

} // namespace folio
