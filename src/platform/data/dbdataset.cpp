/*
 * Implements the cursor of TDBDataSet over a source that a subclass supplies, and the binding of
 * fields to that source's columns. SetActive opens the source and calls BindFields, which either
 * makes one default field per column or matches each declared field to a column by name, type and
 * size. It then reads the first record, and any failure on the way unbinds the fields and closes
 * the source again. Cursor moves keep FBof, FEof and FHasRecord in step with what the Source calls
 * answer. Field values are read through the column number that binding stored in each field.
 */
#include "platform/data/dbdataset.h"

#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/data/fields.h"

#include <QHash>

namespace folio {

namespace {

// Groups field types into families whose members may read each other's columns. Every other type
// gets its own number above 100, so it matches only itself: ftDate yields 100 + 9 = 109.
int Family(TFieldType T)
{
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return 1;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return 2;
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return 3;
    case ftMemo:
    case ftFmtMemo:
        return 4;
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return 5;
    default:
        return 100 + int(T);
    }
}

} // namespace

// A declared ftInteger reads an ftLargeint column (both in family 1) but not an ftFloat one.
bool FieldTypesCompatible(TFieldType Declared, TFieldType Found)
{
    return Declared == Found || Family(Declared) == Family(Found);
}

TDBDataSet::TDBDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TDBDataSet::~TDBDataSet()
{
    // Holders of this dataset (and its persistent fields) hear of the removal first, while the object is
    // whole; then the default fields go.
    BeginDestroy();
    FreeDefaultFields();
}

QString TDBDataSet::SourceName() const
{
    return Name();
}

void TDBDataSet::DataSetError(const QString& Reason) const
{
    throw EPlatformError(SourceName(), Reason);
}

void TDBDataSet::CheckActive() const
{
    if (!FActive)
        throw EPlatformError(Name(), QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDBDataSet::Loaded()
{
    TDataSet::Loaded();
    // A stored definition said Active = true, and SetActive only recorded it while loading; the
    // open happens here once every property is read, unless activation is still held.
    if (FStreamedActive && !ActivationHeld()) {
        FStreamedActive = false;
        SetActive(true);
    }
}

void TDBDataSet::SetActive(bool Value)
{
    // While a definition is read the other properties may not be set yet: open once it is complete.
    if (Loading() || ActivationHeld()) {
        // Remembered rather than applied, so Loaded or the held Active reads it back later.
        FStreamedActive = Value;
        return;
    }
    if (Value == FActive)
        return;
    // Unbinds before the source goes, so GetFieldData answers null through its FActive test and
    // persistent fields report no column.
    if (!Value) {
        FActive = false;
        FHasRecord = false;
        FEof = FBof = true;
        FreeDefaultFields();
        for (TField* F : PersistentFields())
            F->SetFieldNo(-1);
        CloseSource();
        return;
    }
    // If OpenSource throws, nothing has been bound yet and FActive stays false.
    OpenSource();
    try {
        BindFields();
        // Reading the first record may fail too (a file cut short meanwhile): then the dataset stays closed.
        FHasRecord = SourceFirst();
    } catch (...) {
        FreeDefaultFields();
        for (TField* F : PersistentFields())
            F->SetFieldNo(-1);
        CloseSource();
        throw;
    }
    FActive = true;
    // Right after open Bof is true, and Eof is true only when the source has no first record.
    FBof = true;
    FEof = !FHasRecord;
}

void TDBDataSet::BindFields()
{
    const QList<TColumnInfo> Columns = SourceColumns();
    const QList<TField*> Declared = PersistentFields();
    // With no declared fields, one field is made per column; FDefault owns these fields and frees
    // them on close.
    if (Declared.isEmpty()) {
        for (int I = 0; I < Columns.size(); ++I) {
            const TColumnInfo& C = Columns[I];
            TField* F = CreateFieldForType(C.Type, nullptr);
            // When CreateFieldForType has no field for the column's type, the column is read as a
            // blob.
            if (!F)
                F = new TBlobField(nullptr);
            F->SetFieldName(C.Name);
            // Only text columns keep a size; others get 0.
            F->SetSize(C.Type == ftString ? C.Size : 0);
            F->SetFieldNo(I);
            AttachDefaultField(F);
            FDefault.append(F);
        }
        return;
    }
    QStringList Found;
    QHash<QString, int> ByName; // case-folded name -> first column of that name
    for (int I = 0; I < Columns.size(); ++I) {
        Found.append(Columns[I].Name);
        const QString Key = Columns[I].Name.toCaseFolded();
        // Only the first of duplicate names is mapped, so a declared field binds to the leftmost
        // column of that name.
        if (!ByName.contains(Key))
            ByName.insert(Key, I);
    }
    for (TField* F : Declared) {
        const int Index = ByName.value(F->FieldName().toCaseFolded(), -1);
        // DataSetError is noreturn, so the lookup below never runs with -1.
        if (Index < 0)
            DataSetError(QStringLiteral("field %1 of %2 not found; the table has: %3")
                             .arg(F->FieldName(), Name(), Found.join(QStringLiteral(", "))));
        const TColumnInfo& C = Columns[Index];
        if (!FieldTypesCompatible(F->DataType(), C.Type))
            DataSetError(
                QStringLiteral("type mismatch for field %1 of %2: declared %3 (%4), found %5 %6 (%7)")
                    .arg(F->FieldName(), Name(), StoredClassName(F), FieldTypeName(F->DataType()), C.Name,
                         C.SourceType, FieldTypeName(C.Type)));
        // Size is compared only when both sides are text and the source knows the width: a
        // declared Size of 20 against a C(30) column fails.
        if (F->DataType() == ftString && C.Type == ftString && C.Size > 0 && F->Size() != C.Size)
            DataSetError(QStringLiteral("size mismatch for field %1 of %2: declared Size %3, found %4 %5")
                             .arg(F->FieldName(), Name())
                             .arg(F->Size())
                             .arg(C.Name, C.SourceType));
        F->SetFieldNo(Index);
    }
}

void TDBDataSet::FreeDefaultFields()
{
    // Cleared before deletion so that FieldsInUse already falls back to the persistent list while
    // these fields are destroyed.
    const QList<TField*> Old = FDefault;
    FDefault.clear();
    qDeleteAll(Old);
}

TField* TDBDataSet::Fields(int Index) const
{
    const QList<TField*>& L = FieldsInUse();
    // An index out of range answers null rather than throwing.
    return Index >= 0 && Index < L.size() ? L[Index] : nullptr;
}

void TDBDataSet::First()
{
    CheckActive();
    // An empty source leaves the cursor at Eof at once.
    FHasRecord = SourceFirst();
    FBof = true;
    FEof = !FHasRecord;
}

void TDBDataSet::Next()
{
    CheckActive();
    if (FEof)
        return;
    // At the end the cursor stays on the last record, so a step back reaches the one before it.
    if (SourceNext())
        FBof = false;
    else
        FEof = true;
}

void TDBDataSet::Prior()
{
    CheckActive();
    // With no record (an empty source) there is nothing to step back to.
    if (!FHasRecord) {
        FBof = true;
        return;
    }
    // Any step back leaves Eof; at the first record the source does not move and Bof is set.
    FEof = false;
    if (!SourcePrior())
        FBof = true;
}

int TDBDataSet::RecordCount() const
{
    CheckActive();
    return SourceRecordCount();
}

QVariant TDBDataSet::GetFieldData(const TField* Field) const
{
    // Unbound fields (FieldNo -1) and closed or empty datasets read as null.
    if (!FActive || !FHasRecord || !Field || Field->FieldNo() < 0)
        return QVariant();
    return SourceValue(Field->FieldNo());
}

bool TDBDataSet::FieldIsNull(const TField* Field) const
{
    if (!FActive || !FHasRecord || !Field || Field->FieldNo() < 0)
        return true;
    return SourceIsNull(Field->FieldNo());
}

} // namespace folio
