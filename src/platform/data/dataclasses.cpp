// Registration of the data-access classes for creation by name from stored definitions.
#include "platform/data/dataclasses.h"

#include "platform/core/classregistry.h"
#include "platform/data/fields.h"
#include "platform/data/table.h"

namespace folio {

// Registers each class under its own class name, the spelling a definition uses after "object
// Name:", so that a reader can create it by that name.
void RegisterDataClasses()
{
    // Fields are registered separately from the table, so a stored table's field components can be
    // recreated class by class. A field class missing from this list is not made creatable here.
    RegisterClass<TTable>(QStringLiteral("TTable"));
    RegisterClass<TStringField>(QStringLiteral("TStringField"));
    RegisterClass<TSmallintField>(QStringLiteral("TSmallintField"));
    RegisterClass<TIntegerField>(QStringLiteral("TIntegerField"));
    RegisterClass<TWordField>(QStringLiteral("TWordField"));
    RegisterClass<TLargeintField>(QStringLiteral("TLargeintField"));
    RegisterClass<TFloatField>(QStringLiteral("TFloatField"));
    RegisterClass<TCurrencyField>(QStringLiteral("TCurrencyField"));
    RegisterClass<TBCDField>(QStringLiteral("TBCDField"));
    RegisterClass<TBooleanField>(QStringLiteral("TBooleanField"));
    RegisterClass<TDateField>(QStringLiteral("TDateField"));
    RegisterClass<TTimeField>(QStringLiteral("TTimeField"));
    RegisterClass<TDateTimeField>(QStringLiteral("TDateTimeField"));
    RegisterClass<TMemoField>(QStringLiteral("TMemoField"));
    RegisterClass<TBlobField>(QStringLiteral("TBlobField"));
}

} // namespace folio
