#pragma once
// The cursor, field list and persistent-field binding shared by tables and queries.

#include "platform/core/visibility.h"
#include "platform/data/dataset.h"

#include <QList>
#include <QString>

namespace folio {

// A dataset over records that a subclass supplies (a dBase file, an SQL result). It moves the cursor
// (skipping nothing itself: the source decides which records exist), makes the fields from the source's
// columns when none are declared, and binds declared (persistent) fields to columns on open, checking that
// each exists with a compatible type.
class FOLIO_EXPORT TDBDataSet : public TDataSet
{
    Q_OBJECT
public:
    explicit TDBDataSet(TComponent* AOwner = nullptr);
    ~TDBDataSet() override;

    // With activation held (a definition read to be checked), Active is what was stored and nothing opens.
    bool Active() const override { return ActivationHeld() ? FStreamedActive : FActive; }
    void SetActive(bool Value) override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return FEof; }
    bool Bof() const override { return FBof; }
    int RecordCount() const override;
    int FieldCount() const override { return int(FieldsInUse().size()); }
    TField* Fields(int Index) const override;
    QVariant GetFieldData(const TField* Field) const override;
    bool FieldIsNull(const TField* Field) const override;

    void Loaded() override;

protected:
    // One column of the open source.
    struct TColumnInfo
    {
        QString Name;
        TFieldType Type = ftUnknown;
        int Size = 0;       // characters of a text column, 0 when unknown or not text
        QString SourceType; // how the source describes it, for messages ("C(20)", "INTEGER")
    };

    // The source: open it (throwing EPlatformError on failure) and describe its columns.
    virtual void OpenSource() = 0;
    virtual void CloseSource() = 0;
    virtual QList<TColumnInfo> SourceColumns() const = 0;
    // Cursor moves over the source's records; false (and no move) when there is no such record.
    virtual bool SourceFirst() = 0;
    virtual bool SourceNext() = 0;
    virtual bool SourcePrior() = 0;
    virtual int SourceRecordCount() const = 0;
    // The value of a column at the current record.
    virtual QVariant SourceValue(int Column) const = 0;
    // Whether that value is null; sources that can tell without converting the value say so.
    virtual bool SourceIsNull(int Column) const
    {
        const QVariant V = SourceValue(Column);
        return !V.isValid() || V.isNull();
    }
    // The name errors give for this dataset (the table's file, the query's component name).
    virtual QString SourceName() const;

    // Raises the dataset error for an operation that needs an open dataset.
    void CheckActive() const;
    // Whether the source is open (Active shows the stored value instead while activation is held).
    bool SourceOpen() const { return FActive; }
    // Throws an error naming this dataset.
    [[noreturn]] void DataSetError(const QString& Reason) const;

private:
    void BindFields();
    void FreeDefaultFields();
    // The fields in use: the ones made from the source while open without declared fields, else the
    // declared ones. Looked up, not copied, so that declaring many fields stays linear.
    const QList<TField*>& FieldsInUse() const { return FDefault.isEmpty() ? PersistentFields() : FDefault; }

    bool FActive = false;
    bool FStreamedActive = false;
    bool FEof = true;
    bool FBof = true;
    bool FHasRecord = false;
    QList<TField*> FDefault; // fields made from the source; owned, freed on close
};

// Whether a declared field of type Declared may read a column of type Found: the same type, or both in one
// family (whole numbers, floats, text, memo, binary).
FOLIO_EXPORT bool FieldTypesCompatible(TFieldType Declared, TFieldType Found);

} // namespace folio
