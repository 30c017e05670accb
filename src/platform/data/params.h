#pragma once
// Query parameters: named values with a field type, bound to the statement when the query opens.

#include "platform/core/visibility.h"
#include "platform/data/dataset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace folio {

// One named parameter. A typed setter fixes DataType when it is still ftUnknown; a declared type is kept
// and the value converted to it when the query binds it.
class FOLIO_EXPORT TParam
{
public:
    explicit TParam(const QString& Name, TFieldType DataType = ftUnknown) : FName(Name), FDataType(DataType)
    {
    }

    QString Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    // True once a value (null included, through Clear) was given.
    bool Bound() const { return FBound; }
    bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant& Value);
    void Clear();

    QString AsString() const { return IsNull() ? QString() : FValue.toString(); }
    void SetAsString(const QString& Value) { Set(Value, ftString); }
    void SetAsInteger(qint64 Value) { Set(Value, ftInteger); }
    void SetAsSmallInt(int Value) { Set(qint64(Value), ftSmallint); }
    void SetAsWord(int Value) { Set(qint64(Value), ftWord); }
    void SetAsLargeInt(qint64 Value) { Set(Value, ftLargeint); }
    void SetAsFloat(double Value) { Set(Value, ftFloat); }
    void SetAsCurrency(double Value) { Set(Value, ftCurrency); }
    void SetAsBCD(double Value) { Set(Value, ftBCD); }
    void SetAsBoolean(bool Value) { Set(Value, ftBoolean); }
    void SetAsDate(const QDate& Value) { Set(Value, ftDate); }
    void SetAsTime(const QTime& Value) { Set(Value, ftTime); }
    void SetAsDateTime(const QDateTime& Value) { Set(Value, ftDateTime); }

    // The value converted to DataType, as bound to the statement (a typed null when null). Throws
    // EPlatformError when the value does not convert.
    QVariant BindValue() const;

private:
    void Set(const QVariant& Value, TFieldType Type);
    QString FName;
    TFieldType FDataType = ftUnknown;
    QVariant FValue;
    bool FBound = false;
};

// The parameter list of a query, in the order the names first appear in the SQL text.
class FOLIO_EXPORT TParams
{
public:
    int Count() const { return int(FItems.size()); }
    TParam* Items(int Index) const;
    // Case-insensitive; FindParam answers null, ParamByName raises an error naming the parameter.
    TParam* FindParam(const QString& Name) const;
    TParam* ParamByName(const QString& Name) const;
    // Makes the list hold exactly Names; parameters that stay keep their type and value.
    void Update(const QStringList& Names);

private:
    std::vector<std::unique_ptr<TParam>> FItems;
};

// Splits SQL text at its parameters: every ":name" outside quotes and comments (not a "::" cast) becomes
// "?" in Prepared and its name is appended to Occurrences, so values are always bound, never pasted.
FOLIO_EXPORT void ParseSqlParams(const QString& Sql, QString& Prepared, QStringList& Occurrences);

} // namespace folio
