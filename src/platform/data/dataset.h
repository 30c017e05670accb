#pragma once
// Datasets and fields: the cursor-over-records contract the engine and the expressions read data through.

#include "platform/core/component.h"
#include "platform/core/visibility.h"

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
class FOLIO_EXPORT TField : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(folio::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_CLASSINFO("default:Size", "0")
public:
    explicit TField(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    virtual TFieldType DataType() const = 0;

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value) { FFieldName = Value; }
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    TDataSet* DataSet() const { return FDataSet; }
    // A field placed on a form names its dataset here and so becomes one of its persistent fields.
    virtual void SetDataSet(TDataSet* Value);
    // Position in the dataset's field list.
    int Index() const;
    // The column of the open dataset this field reads (-1 while unbound); set by the dataset on open.
    int FieldNo() const { return FFieldNo; }
    void SetFieldNo(int Value) { FFieldNo = Value; }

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

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    QString FFieldName;
    int FSize = 0;
    int FFieldNo = -1;
    TDataSet* FDataSet = nullptr;
};

// A cursor over records with fields: a table or a query.
class FOLIO_EXPORT TDataSet : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_CLASSINFO("default:Active", "False")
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

    // True when the fields were made from the open source rather than declared (persistent) ones; such
    // field objects are recreated at every open, so holders look them up again by index.
    virtual bool DefaultFields() const { return PersistentFields().isEmpty(); }
    // The fields declared for this dataset (components whose DataSet names it), in declaration order.
    const QList<TField*>& PersistentFields() const { return FPersistentFields; }
    // The value of Field at the current record; null when the dataset is closed or has no record.
    virtual QVariant GetFieldData(const TField* Field) const { return {}; }
    // Whether GetFieldData(Field) is null, without converting the value where the source can tell.
    virtual bool FieldIsNull(const TField* Field) const
    {
        const QVariant V = GetFieldData(Field);
        return !V.isValid() || V.isNull();
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Called when the persistent field list changed (a field joined or left).
    virtual void PersistentFieldsChanged() {}
    // Makes Field belong to this dataset without declaring it persistent (fields made from the source).
    void AttachDefaultField(TField* Field);

private:
    friend class TField;
    QList<TField*> FPersistentFields;
};

} // namespace folio
