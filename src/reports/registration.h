#pragma once
// Start-up registration of every class a stored definition may name.

#include "platform/core/visibility.h"

namespace folio {

// Registers the stored classes of every library with the class registry; runs once, later calls do
// nothing. The program and the tool call it before reading definitions. Each library with stored classes
// provides its own Register<Library>Classes() and adds the call to this function's list.
FOLIO_EXPORT void RegisterFolioClasses();

} // namespace folio
