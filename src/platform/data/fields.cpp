/*
 * Implements the field classes, which read the current value from their dataset through
 * GetFieldData and convert it to text, integer, float, boolean or date-time. It also provides the
 * table that creates a field object for a field type and names its class and type. A field holds
 * no value of its own: without a dataset it reads an invalid QVariant, which every accessor treats
 * as null. A conversion the value cannot satisfy, or one a class does not offer, throws
 * EPlatformError naming the dataset and the field.
 */
#include "platform/data/fields.h"

#include "platform/core/errors.h"
#include "platform/text/floatformat.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace folio {

namespace {

// Nothing is cached, so every accessor call asks the dataset again.
QVariant FieldValue(const TField* F)
{
    return F->DataSet() ? F->DataSet()->GetFieldData(F) : QVariant();
}

bool NullValue(const QVariant& V)
{
    return !V.isValid() || V.isNull();
}

// The error names the field's dataset, or no source at all when the field has none.
[[noreturn]] void ConvertError(const TField* F, const QString& Text, const QString& Kind)
{
    const QString Where = F->DataSet() ? F->DataSet()->Name() : QString();
    throw EPlatformError(
        Where, QStringLiteral("'%1' is not a valid %2 value for field %3").arg(Text, Kind, F->FieldName()));
}

[[noreturn]] void AccessError(const TField* F, const QString& Kind)
{
    const QString Where = F->DataSet() ? F->DataSet()->Name() : QString();
    throw EPlatformError(Where, QStringLiteral("field %1 cannot be read as %2").arg(F->FieldName(), Kind));
}

// The locale's short date form with a four-digit year (two-digit years are ambiguous in reports).
QString ShortDateFormat()
{
    // Only a two-digit year is widened, so "M/d/yy" becomes "M/d/yyyy". A format that already
    // holds "yyyy" is left alone.
    QString F = QLocale().dateFormat(QLocale::ShortFormat);
    if (!F.contains(QLatin1String("yyyy")))
        F.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return F;
}

QString LongTimeFormat()
{
    QString F = QLocale().timeFormat(QLocale::LongFormat);
    // The 't' time-zone letter is removed and the leftover space trimmed, so times show without a
    // zone.
    F.remove(QLatin1Char('t'));
    return F.trimmed();
}

// Days since 30 December 1899 with the time as the fraction: the platform's date-time number.
double DateTimeNumber(const QDateTime& D)
{
    static const QDate Zero(1899, 12, 30);
    const double Days = double(Zero.daysTo(D.date()));
    // Day 0 is 30 December 1899, so 31 December 1899 at 12:00 gives 1 + 0.5 = 1.5.
    return Days + D.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime ToDateTime(const QVariant& V)
{
    if (NullValue(V))
        return QDateTime();
    // A date becomes its midnight, and a time alone lands on day 0, so its number is the fraction
    // only: 06:00 gives 0.25.
    if (V.metaType() == QMetaType::fromType<QDate>())
        return QDateTime(V.toDate(), QTime(0, 0));
    if (V.metaType() == QMetaType::fromType<QTime>())
        return QDateTime(QDate(1899, 12, 30), V.toTime());
    return V.toDateTime();
}

} // namespace

QString FloatText(double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The text has fifteen significant digits. Any exponent is rewritten in upper case without a
    // plus sign or leading zeros, so "1.5e+20" becomes "1.5E20" and "1e-07" becomes "1E-7".
    QString S = QString::number(Value, 'g', 15);
    const int E = S.indexOf(QLatin1Char('e'));
    if (E < 0)
        return S;
    QString Mantissa = S.left(E);
    QString Exp = S.mid(E + 1);
    const bool Negative = Exp.startsWith(QLatin1Char('-'));
    if (Exp.startsWith(QLatin1Char('+')) || Negative)
        Exp.remove(0, 1);
    while (Exp.size() > 1 && Exp.startsWith(QLatin1Char('0')))
        Exp.remove(0, 1);
    return Mantissa + QLatin1Char('E') + (Negative ? QStringLiteral("-") : QString()) + Exp;
}

// --- TStringField ---

TStringField::TStringField(TComponent* AOwner) : TField(AOwner)
{
    SetSize(20);
}

bool TStringField::IsNull() const
{
    // Asked before every print of the text: the dataset tells without decoding it.
    return !DataSet() || DataSet()->FieldIsNull(this);
}

QVariant TStringField::Value() const
{
    return FieldValue(this);
}

QString TStringField::AsString() const
{
    const QVariant V = FieldValue(this);
    return NullValue(V) ? QString() : V.toString();
}

qint64 TStringField::AsInteger() const
{
    // Blank text reads as 0. Any other text that is not a whole number, such as "12.5", throws.
    const QString S = AsString().trimmed();
    if (S.isEmpty())
        return 0;
    bool Ok = false;
    const qint64 V = S.toLongLong(&Ok);
    if (!Ok)
        ConvertError(this, S, QStringLiteral("integer"));
    return V;
}

double TStringField::AsFloat() const
{
    const QString S = AsString().trimmed();
    if (S.isEmpty())
        return 0;
    bool Ok = false;
    // The C locale is used so the decimal point is always '.', whatever the user's locale.
    const double V = QLocale::c().toDouble(S, &Ok);
    if (!Ok)
        ConvertError(this, S, QStringLiteral("floating point"));
    return V;
}

bool TStringField::AsBoolean() const
{
    const QString S = AsString().trimmed();
    if (S.isEmpty())
        return false;
    // Only the first letter counts: "yes" and "True" read as true, "no" reads as false, and "1"
    // throws.
    const QChar C = S.at(0).toUpper();
    if (C == QLatin1Char('T') || C == QLatin1Char('Y'))
        return true;
    if (C == QLatin1Char('F') || C == QLatin1Char('N'))
        return false;
    ConvertError(this, S, QStringLiteral("boolean"));
}

QDateTime TStringField::AsDateTime() const
{
    const QString S = AsString().trimmed();
    if (S.isEmpty())
        return QDateTime();
    // Three forms are tried in turn: an ISO date-time, an ISO date at midnight, then the locale's
    // short date with a four-digit year. If all three fail, it throws.
    QDateTime D = QDateTime::fromString(S, Qt::ISODate);
    if (!D.isValid())
        D = QDateTime(QDate::fromString(S, Qt::ISODate), QTime(0, 0));
    if (!D.isValid())
        D = QDateTime(QDate::fromString(S, ShortDateFormat()), QTime(0, 0));
    if (!D.isValid())
        ConvertError(this, S, QStringLiteral("date"));
    return D;
}

// --- TNumericField ---

bool TNumericField::IsNull() const
{
    return NullValue(FieldValue(this));
}

QVariant TNumericField::Value() const
{
    return FieldValue(this);
}

QString TNumericField::AsString() const
{
    const QVariant V = FieldValue(this);
    if (NullValue(V))
        return QString();
    // Integral fields print the value as a whole number; the others print it through FloatText.
    if (IsIntegral())
        return QString::number(V.toLongLong());
    return FloatText(V.toDouble());
}

qint64 TNumericField::AsInteger() const
{
    const QVariant V = FieldValue(this);
    if (NullValue(V))
        return 0;
    // Values already stored as integers are returned without passing through double, which would
    // lose precision above 2^53.
    if (IsIntegral() || V.metaType() == QMetaType::fromType<qint64>() ||
        V.metaType() == QMetaType::fromType<int>())
        return V.toLongLong();
    // Under the llrint rounding below, 2.5 gives 2 and 3.5 gives 4.
    const double D = V.toDouble();
    // The negated comparison also rejects NaN, and it keeps values near the qint64 limits away
    // from llrint.
    if (!(std::fabs(D) < 9.2e18))
        ConvertError(this, FloatText(D), QStringLiteral("integer"));
    return std::llrint(D); // ties to the even neighbour, as the platform rounds
}

double TNumericField::AsFloat() const
{
    const QVariant V = FieldValue(this);
    return NullValue(V) ? 0.0 : V.toDouble();
}

bool TNumericField::AsBoolean() const
{
    return AsFloat() != 0;
}

QDateTime TNumericField::AsDateTime() const
{
    AccessError(this, QStringLiteral("a date"));
}

// --- TCurrencyField ---

QString TCurrencyField::DisplayText() const
{
    if (IsNull())
        return QString();
    // Null shows as empty text. Otherwise the float value is widened to long double for
    // FormatCurrency.
    return FormatCurrency(static_cast<long double>(AsFloat()));
}

// --- TBooleanField ---

bool TBooleanField::IsNull() const
{
    return NullValue(FieldValue(this));
}

QVariant TBooleanField::Value() const
{
    return FieldValue(this);
}

QString TBooleanField::AsString() const
{
    const QVariant V = FieldValue(this);
    if (NullValue(V))
        return QString();
    return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

qint64 TBooleanField::AsInteger() const
{
    // A null value reads as false through AsBoolean, so it gives 0 here and in AsFloat.
    return AsBoolean() ? 1 : 0;
}

double TBooleanField::AsFloat() const
{
    return AsBoolean() ? 1 : 0;
}

bool TBooleanField::AsBoolean() const
{
    const QVariant V = FieldValue(this);
    return !NullValue(V) && V.toBool();
}

QDateTime TBooleanField::AsDateTime() const
{
    AccessError(this, QStringLiteral("a date"));
}

// --- TDateTimeField and its kin ---

bool TDateTimeField::IsNull() const
{
    return NullValue(FieldValue(this));
}

QVariant TDateTimeField::Value() const
{
    return FieldValue(this);
}

QString TDateTimeField::AsString() const
{
    // An invalid date-time, which includes a null value, gives empty text.
    const QDateTime D = AsDateTime();
    if (!D.isValid())
        return QString();
    // Midnight shows as the date alone, as the platform's date-time text does.
    if (D.time() == QTime(0, 0))
        return QLocale().toString(D.date(), ShortDateFormat());
    return QLocale().toString(D.date(), ShortDateFormat()) + QLatin1Char(' ') +
           QLocale().toString(D.time(), LongTimeFormat());
}

qint64 TDateTimeField::AsInteger() const
{
    const QDateTime D = AsDateTime();
    // floor moves whole days toward the past: 29 December 1899 at 06:00 is -0.75, which gives -1.
    return D.isValid() ? qint64(std::floor(DateTimeNumber(D))) : 0;
}

double TDateTimeField::AsFloat() const
{
    const QDateTime D = AsDateTime();
    return D.isValid() ? DateTimeNumber(D) : 0.0;
}

bool TDateTimeField::AsBoolean() const
{
    AccessError(this, QStringLiteral("a boolean"));
}

QDateTime TDateTimeField::AsDateTime() const
{
    return ToDateTime(FieldValue(this));
}

QString TDateField::AsString() const
{
    const QDateTime D = AsDateTime();
    return D.isValid() ? QLocale().toString(D.date(), ShortDateFormat()) : QString();
}

QString TTimeField::AsString() const
{
    const QDateTime D = AsDateTime();
    return D.isValid() ? QLocale().toString(D.time(), LongTimeFormat()) : QString();
}

// --- TBlobField, TMemoField ---

bool TBlobField::IsNull() const
{
    return NullValue(FieldValue(this));
}

QVariant TBlobField::Value() const
{
    return FieldValue(this);
}

QByteArray TBlobField::AsBytes() const
{
    const QVariant V = FieldValue(this);
    if (NullValue(V))
        return QByteArray();
    // Text comes back as its UTF-8 bytes; any other value goes through toByteArray.
    if (V.metaType() == QMetaType::fromType<QString>())
        return V.toString().toUtf8();
    return V.toByteArray();
}

QString TBlobField::AsString() const
{
    // Latin-1 maps each byte to one character, so the text keeps the bytes' count and values.
    return QString::fromLatin1(AsBytes());
}

qint64 TBlobField::AsInteger() const
{
    AccessError(this, QStringLiteral("an integer"));
}

double TBlobField::AsFloat() const
{
    AccessError(this, QStringLiteral("a float"));
}

bool TBlobField::AsBoolean() const
{
    AccessError(this, QStringLiteral("a boolean"));
}

QDateTime TBlobField::AsDateTime() const
{
    AccessError(this, QStringLiteral("a date"));
}

QString TBlobField::DisplayText() const
{
    // Lower case marks a null or empty blob; upper case marks one that holds bytes.
    return IsNull() || AsBytes().isEmpty() ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
}

QString TMemoField::AsString() const
{
    const QVariant V = FieldValue(this);
    if (NullValue(V))
        return QString();
    // Bytes are decoded as UTF-8; any other value is converted to text as it stands.
    if (V.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromUtf8(V.toByteArray());
    return V.toString();
}

// --- type table ---

TField* CreateFieldForType(TFieldType Type, TComponent* AOwner)
{
    // Several types share one class. A type not listed gives nullptr. FieldClassName deletes the
    // object it gets.
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return new TStringField(AOwner);
    case ftSmallint:
        return new TSmallintField(AOwner);
    case ftInteger:
    case ftAutoInc:
        return new TIntegerField(AOwner);
    case ftWord:
        return new TWordField(AOwner);
    case ftLargeint:
        return new TLargeintField(AOwner);
    case ftFloat:
        return new TFloatField(AOwner);
    case ftCurrency:
        return new TCurrencyField(AOwner);
    case ftBCD:
        return new TBCDField(AOwner);
    case ftBoolean:
        return new TBooleanField(AOwner);
    case ftDate:
        return new TDateField(AOwner);
    case ftTime:
        return new TTimeField(AOwner);
    case ftDateTime:
        return new TDateTimeField(AOwner);
    case ftMemo:
    case ftFmtMemo:
        return new TMemoField(AOwner);
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return new TBlobField(AOwner);
    default:
        return nullptr;
    }
}

QString FieldClassName(TFieldType Type)
{
    // A temporary object is made only to read its Qt class name, then deleted. The namespace is
    // cut off, so "folio::TStringField" becomes "TStringField".
    TField* F = CreateFieldForType(Type);
    if (!F)
        return QString();
    QString N = QString::fromLatin1(F->metaObject()->className());
    delete F;
    const int P = N.lastIndexOf(QLatin1String("::"));
    return P >= 0 ? N.mid(P + 2) : N;
}

QString FieldTypeName(TFieldType Type)
{
    // The table is indexed by the enum's integer value, so its order has to follow TFieldType.
    // Values outside the table give "Unknown".
    static const char* const Names[] = {
        "Unknown",     "String", "SmallInt",  "Integer",    "Word",     "Boolean",    "Float",
        "Currency",    "BCD",    "Date",      "Time",       "DateTime", "Bytes",      "VarBytes",
        "AutoInc",     "Blob",   "Memo",      "Graphic",    "FmtMemo",  "ParadoxOle", "DBaseOle",
        "TypedBinary", "Cursor", "FixedChar", "WideString", "Largeint"};
    const int I = int(Type);
    return I >= 0 && I < int(std::size(Names)) ? QString::fromLatin1(Names[I]) : QStringLiteral("Unknown");
}

} // namespace folio
