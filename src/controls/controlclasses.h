#pragma once
// Registration of the printable control classes.

#include "platform/core/visibility.h"

namespace folio {

// Makes the printable controls (TQRShape, ...) creatable by name when definitions are read.
FOLIO_EXPORT void RegisterControlClasses();

} // namespace folio
