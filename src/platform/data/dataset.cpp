/*
 * Implements field lookup by name and the two-way link between a field and the dataset it names. A
 * field joins its dataset's persistent list through SetDataSet. Each side registers for the
 * other's free notification, so destroying either clears the pointer the other holds.
 * AttachDefaultField, used for fields made from a source, sets only the field's back pointer and
 * leaves the persistent list alone.
 */
#include "platform/data/dataset.h"

#include "platform/core/errors.h"

namespace folio {

// Searches Fields by identity, so a default field is found as well as a persistent one; answers -1
// when the field is detached or not listed.
int TField::Index() const
{
    if (!FDataSet)
        return -1;
    for (int I = 0; I < FDataSet->FieldCount(); ++I)
        if (FDataSet->Fields(I) == this)
            return I;
    return -1;
}

TField* TDataSet::FindField(const QString& FieldName) const
{
    for (int I = 0; I < FieldCount(); ++I) {
        TField* F = Fields(I);
        // Null entries are skipped and the first match wins, so of two fields named 'Id' and 'ID'
        // the earlier one is returned.
        if (F && F->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return F;
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& FieldName) const
{
    TField* F = FindField(FieldName);
    if (!F)
        throw EPlatformError(Name(), QStringLiteral("Field '%1' not found").arg(FieldName));
    return F;
}

void TField::SetDataSet(TDataSet* Value)
{
    if (Value == FDataSet)
        return;
    if (FDataSet) {
        TDataSet* Old = FDataSet;
        // Cleared before the old dataset is told, so during PersistentFieldsChanged the field
        // already reads as detached.
        FDataSet = nullptr;
        if (Old->FPersistentFields.removeAll(this) > 0)
            Old->PersistentFieldsChanged();
        RemoveFreeNotification(Old);
    }
    // The column binding belonged to the old dataset; the new one sets it when it next opens.
    FFieldNo = -1;
    FDataSet = Value;
    if (Value) {
        // Both sides hear of the other's destruction: the dataset drops the field, the field the dataset.
        FreeNotification(Value);
        Value->FPersistentFields.append(this);
        Value->PersistentFieldsChanged();
    }
}

void TField::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FDataSet) {
        FDataSet = nullptr;
        FFieldNo = -1;
    }
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    // Compared as components: the field is already half destroyed.
    if (FPersistentFields.removeIf(
            [AComponent](TField* F) { return static_cast<TComponent*>(F) == AComponent; }) > 0)
        PersistentFieldsChanged();
}

void TDataSet::AttachDefaultField(TField* Field)
{
    Field->FDataSet = this;
}

} // namespace folio
