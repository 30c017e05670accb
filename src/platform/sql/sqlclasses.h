#pragma once
// Registration of the SQL data-access classes for creation by name from stored definitions.

#include "platform/core/visibility.h"

namespace folio {

// Registers the query component.
FOLIO_EXPORT void RegisterSqlClasses();

} // namespace folio
