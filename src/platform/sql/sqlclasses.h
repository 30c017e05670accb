#pragma once
// Registration of the SQL data-access classes for creation by name from stored definitions.

namespace folio {

// Registers the query component.
void RegisterSqlClasses();

} // namespace folio
