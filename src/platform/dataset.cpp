/*
 * Finds fields of a dataset by pointer or by name, walking the FieldCount and Fields accessors
 * each concrete dataset supplies; FieldByName builds on FindField.
 */
#include "platform/dataset.h"

#include "platform/errors.h"

namespace folio {

int TField::Index() const
{
    if (!FDataSet)
        return -1;
    // Matches by pointer, so an unbound field, or one whose dataset doesn't list it, gives -1.
    for (int I = 0; I < FDataSet->FieldCount(); ++I)
        if (FDataSet->Fields(I) == this)
            return I;
    return -1;
}

TField* TDataSet::FindField(const QString& FieldName) const
{
    for (int I = 0; I < FieldCount(); ++I) {
        TField* F = Fields(I);
        if (F && F->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return F;
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& FieldName) const
{
    TField* F = FindField(FieldName);
    // The dataset's Name becomes the file part of the error, so the message reads "Name: Field 'X'
    // not found".
    if (!F)
        throw EPlatformError(Name(), QStringLiteral("Field '%1' not found").arg(FieldName));
    return F;
}

} // namespace folio
