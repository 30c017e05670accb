#pragma once
// The field classes: one per kind of value, each fixing its data type and how its value reads as text.

#include "platform/core/visibility.h"
#include "platform/data/dataset.h"

namespace folio {

// Text column. The display text is the stored text (dBase pads are already trimmed by the dataset).
class FOLIO_EXPORT TStringField : public TField
{
    Q_OBJECT
    Q_CLASSINFO("default:Size", "20")
public:
    Q_INVOKABLE explicit TStringField(TComponent* AOwner = nullptr);
    TFieldType DataType() const override { return ftString; }
    bool IsNull() const override;
    QVariant Value() const override;
    QString AsString() const override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    bool AsBoolean() const override;
    QDateTime AsDateTime() const override;
};

// Common base of the number fields: conversions between the number and text.
class FOLIO_EXPORT TNumericField : public TField
{
    Q_OBJECT
public:
    explicit TNumericField(TComponent* AOwner = nullptr) : TField(AOwner) {}
    bool IsNull() const override;
    QVariant Value() const override;
    QString AsString() const override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    bool AsBoolean() const override;
    QDateTime AsDateTime() const override;

protected:
    // Integer fields read the value as a whole number, the others as a float.
    virtual bool IsIntegral() const { return false; }
};

// 32-bit integer column.
class FOLIO_EXPORT TIntegerField : public TNumericField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIntegerField(TComponent* AOwner = nullptr) : TNumericField(AOwner) {}
    TFieldType DataType() const override { return ftInteger; }

protected:
    bool IsIntegral() const override { return true; }
};

// 16-bit integer column.
class FOLIO_EXPORT TSmallintField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSmallintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner) {}
    TFieldType DataType() const override { return ftSmallint; }
};

// Unsigned 16-bit integer column.
class FOLIO_EXPORT TWordField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWordField(TComponent* AOwner = nullptr) : TIntegerField(AOwner) {}
    TFieldType DataType() const override { return ftWord; }
};

// 64-bit integer column.
class FOLIO_EXPORT TLargeintField : public TNumericField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLargeintField(TComponent* AOwner = nullptr) : TNumericField(AOwner) {}
    TFieldType DataType() const override { return ftLargeint; }

protected:
    bool IsIntegral() const override { return true; }
};

// Floating-point column; the display text is the general form with up to 15 significant digits.
class FOLIO_EXPORT TFloatField : public TNumericField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFloatField(TComponent* AOwner = nullptr) : TNumericField(AOwner) {}
    TFieldType DataType() const override { return ftFloat; }
};

// Money column, held as a float. Its text is the plain number; its display text is money in the locale's
// currency format (symbol, its place and the currency decimals), as "%m" formats it.
class FOLIO_EXPORT TCurrencyField : public TFloatField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCurrencyField(TComponent* AOwner = nullptr) : TFloatField(AOwner) {}
    TFieldType DataType() const override { return ftCurrency; }
    QString DisplayText() const override;
};

// Fixed-point decimal column, read as a float.
class FOLIO_EXPORT TBCDField : public TNumericField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBCDField(TComponent* AOwner = nullptr) : TNumericField(AOwner) {}
    TFieldType DataType() const override { return ftBCD; }
};

// Logical column; its text is "True" or "False".
class FOLIO_EXPORT TBooleanField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBooleanField(TComponent* AOwner = nullptr) : TField(AOwner) {}
    TFieldType DataType() const override { return ftBoolean; }
    bool IsNull() const override;
    QVariant Value() const override;
    QString AsString() const override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    bool AsBoolean() const override;
    QDateTime AsDateTime() const override;
};

// Date and time column; the text follows the locale's short date and long time forms.
class FOLIO_EXPORT TDateTimeField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDateTimeField(TComponent* AOwner = nullptr) : TField(AOwner) {}
    TFieldType DataType() const override { return ftDateTime; }
    bool IsNull() const override;
    QVariant Value() const override;
    QString AsString() const override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    bool AsBoolean() const override;
    QDateTime AsDateTime() const override;
};

// Date column (the time part is midnight).
class FOLIO_EXPORT TDateField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDateField(TComponent* AOwner = nullptr) : TDateTimeField(AOwner) {}
    TFieldType DataType() const override { return ftDate; }
    QString AsString() const override;
};

// Time-of-day column.
class FOLIO_EXPORT TTimeField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTimeField(TComponent* AOwner = nullptr) : TDateTimeField(AOwner) {}
    TFieldType DataType() const override { return ftTime; }
    QString AsString() const override;
};

// Binary column (dBase binary, OLE and picture memos). AsString gives the bytes as Latin-1; the display
// text is "(BLOB)", or "(blob)" when empty.
class FOLIO_EXPORT TBlobField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBlobField(TComponent* AOwner = nullptr) : TField(AOwner) {}
    TFieldType DataType() const override { return ftBlob; }
    bool IsNull() const override;
    QVariant Value() const override;
    QByteArray AsBytes() const;
    QString AsString() const override;
    qint64 AsInteger() const override;
    double AsFloat() const override;
    bool AsBoolean() const override;
    QDateTime AsDateTime() const override;
    QString DisplayText() const override;
};

// Text memo column: its text is the whole memo, line ends included; the display text is the same text
// (data-aware controls print memos line by line).
class FOLIO_EXPORT TMemoField : public TBlobField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMemoField(TComponent* AOwner = nullptr) : TBlobField(AOwner) {}
    TFieldType DataType() const override { return ftMemo; }
    QString AsString() const override;
    QString DisplayText() const override { return AsString(); }
};

// A new field of the class that holds values of type T (TStringField for ftString, ...), or null for a
// type without one.
FOLIO_EXPORT TField* CreateFieldForType(TFieldType Type, TComponent* AOwner = nullptr);
// The class name a field type maps to ("TStringField").
FOLIO_EXPORT QString FieldClassName(TFieldType Type);
// "String", "Float", ... as the data engine names the types in its messages.
FOLIO_EXPORT QString FieldTypeName(TFieldType Type);
// The general text of a float: up to 15 significant digits, no trailing zeros, exponent as "1E20".
FOLIO_EXPORT QString FloatText(double Value);

} // namespace folio
