#pragma once
// Datasets and fields: the cursor-over-records contract the engine and the expressions read data through.

#include "platform/component.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace folio {

// The field types, in their stored order (code that asks "after ftDateTime" relies on it).
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint
};

class TDataSet;

// One column of a dataset, read at the dataset's current record. Concrete classes (TStringField,
// TIntegerField, TFloatField, ...) fix DataType and the display text.
class TField : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(folio::TDataSet* DataSet READ DataSet WRITE SetDataSet)
public:
    explicit TField(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    virtual TFieldType DataType() const = 0;

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value) { FFieldName = Value; }
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    TDataSet* DataSet() const { return FDataSet; }
    virtual void SetDataSet(TDataSet* Value) { FDataSet = Value; }
    // Position in the dataset's field list.
    int Index() const;

    // Values at the current record. A null value reads as empty text, 0, false or an invalid date.
    virtual bool IsNull() const = 0;
    virtual QVariant Value() const = 0;
    virtual QString AsString() const = 0;
    virtual qint64 AsInteger() const = 0;
    virtual double AsFloat() const = 0;
    virtual bool AsBoolean() const = 0;
    virtual QDateTime AsDateTime() const = 0;
    // The text a data-aware control shows.
    virtual QString DisplayText() const { return AsString(); }

private:
    QString FFieldName;
    int FSize = 0;
    TDataSet* FDataSet = nullptr;
};

// A cursor over records with fields: a table or a query.
class TDataSet : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    explicit TDataSet(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    // Opening places the cursor on the first record (Eof at once when there is none) and binds the fields.
    virtual bool Active() const = 0;
    virtual void SetActive(bool Value) = 0;
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual int RecordCount() const = 0;

    virtual int FieldCount() const = 0;
    virtual TField* Fields(int Index) const = 0;
    // Case-insensitive; FindField answers null, FieldByName raises an error naming the dataset and field.
    virtual TField* FindField(const QString& FieldName) const;
    TField* FieldByName(const QString& FieldName) const;
};

} // namespace folio
