#pragma once
// Registration of the data-access classes for creation by name from stored definitions.

namespace folio {

// Registers the table and every field class (TStringField, ...).
void RegisterDataClasses();

} // namespace folio
