/*
 * Provides an in-memory dataset for the expression tests. TMemoryDataSet holds an ordered field
 * list, rows of QVariant cells and a record cursor, and each TMemoryField it creates reads its own
 * column of the cursor's row through the dataset's Cell. Fields are numbered in the order they are
 * added, so each row must list its values in that same order. Every cell reads as null until
 * SetActive(true). Moving the cursor changes what every field returns without rebinding the
 * fields.
 */
#pragma once
// An in-memory dataset for the expression tests: rows of QVariant values under typed fields.

#include "platform/data/dataset.h"

#include <QDate>
#include <QList>
#include <QVariant>

namespace folio::test {

class TMemoryDataSet;

// A field reading its column of the dataset's current row. A field of type ftUnknown takes its type from
// the current value (so one column can carry integers, floats, strings and booleans in turn).
class TMemoryField : public TField
{
public:
    // Column is the index into each row; AddField passes the number of fields already added.
    TMemoryField(TMemoryDataSet* Owner, const QString& Name, TFieldType Type, int Column);
    TFieldType DataType() const override;
    // A null cell is an invalid QVariant, which Cell returns when the dataset is inactive, when
    // the cursor is past the last row, or when the row is shorter than the column.
    bool IsNull() const override { return !Current().isValid(); }
    QVariant Value() const override { return Current(); }
    // Dates print as month/day/year without leading zeros, so 4 March 2024 reads 3/4/2024; every
    // other kind uses QVariant's own text conversion.
    QString AsString() const override
    {
        const QVariant V = Current();
        if (V.typeId() == QMetaType::QDate)
            return V.toDate().toString(QStringLiteral("M/d/yyyy"));
        return V.toString();
    }
    // The conversions follow QVariant's rules, so a null cell reads as 0, 0.0 or false.
    qint64 AsInteger() const override { return Current().toLongLong(); }
    double AsFloat() const override { return Current().toDouble(); }
    bool AsBoolean() const override { return Current().toBool(); }
    QDateTime AsDateTime() const override { return Current().toDateTime(); }

private:
    QVariant Current() const;
    TMemoryDataSet* FOwner;
    // The declared type; ftUnknown means DataType decides from each value in turn.
    TFieldType FType;
    int FColumn;
};

class TMemoryDataSet : public TDataSet
{
public:
    explicit TMemoryDataSet(const QString& Name, TComponent* AOwner = nullptr) : TDataSet(AOwner)
    {
        SetName(Name);
    }

    TMemoryField* AddField(const QString& Name, TFieldType Type)
    {
        // The first field gets column 0 and the second column 1, because the field count is read
        // before appending.
        auto* F = new TMemoryField(this, Name, Type, static_cast<int>(FFields.size()));
        FFields.append(F);
        return F;
    }
    // Rows are not checked against the field count; a short row leaves its missing columns null.
    void AddRow(const QList<QVariant>& Row) { FRows.append(Row); }

    bool Active() const override { return FActive; }
    void SetActive(bool Value) override
    {
        FActive = Value;
        // Opening or closing always rewinds to the first row.
        FRecord = 0;
    }
    void First() override { FRecord = 0; }
    void Next() override
    {
        // The cursor stops one past the last row, which is the position Eof reports; further calls
        // leave it there.
        if (FRecord < FRows.size())
            ++FRecord;
    }
    void Prior() override
    {
        if (FRecord > 0)
            --FRecord;
    }
    bool Eof() const override { return FRecord >= FRows.size(); }
    // With no rows, Eof and Bof both hold.
    bool Bof() const override { return FRecord == 0; }
    int RecordCount() const override { return static_cast<int>(FRows.size()); }
    int FieldCount() const override { return static_cast<int>(FFields.size()); }
    // QList::value gives nullptr for an index outside the field list.
    TField* Fields(int Index) const override { return FFields.value(Index); }

    QVariant Cell(int Column) const
    {
        // Guards the cursor position one past the end, so a field read after a loop runs to Eof
        // gives null instead of indexing past the rows.
        if (!FActive || FRecord >= FRows.size())
            return QVariant();
        return FRows.at(FRecord).value(Column);
    }

private:
    QList<TField*> FFields;
    QList<QList<QVariant>> FRows;
    // Ranges from 0 to the row count inclusive; the upper end means past the last row.
    qsizetype FRecord = 0;
    bool FActive = false;
};

inline TMemoryField::TMemoryField(TMemoryDataSet* Owner, const QString& Name, TFieldType Type, int Column)
    : TField(Owner), FOwner(Owner), FType(Type), FColumn(Column)
{
    SetFieldName(Name);
    SetDataSet(Owner);
}

inline QVariant TMemoryField::Current() const
{
    return FOwner->Cell(FColumn);
}

inline TFieldType TMemoryField::DataType() const
{
    if (FType != ftUnknown)
        return FType;
    // Only Int, Double and Bool values get their own types. Anything else, including a null cell,
    // a date or a 64-bit integer, reads as ftString.
    switch (Current().typeId()) {
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    default:
        return ftString;
    }
}

} // namespace folio::test
