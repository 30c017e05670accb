#pragma once
// Registration of the data-access classes for creation by name from stored definitions.

#include "platform/core/visibility.h"

namespace folio {

// Registers the table and every field class (TStringField, ...).
FOLIO_EXPORT void RegisterDataClasses();

} // namespace folio
