// Registration of the SQL data-access classes for creation by name from stored definitions.
#include "platform/sql/sqlclasses.h"

#include "platform/core/classregistry.h"
#include "platform/sql/query.h"

namespace folio {

void RegisterSqlClasses()
{
    RegisterClass<TQuery>(QStringLiteral("TQuery"));
}

} // namespace folio
