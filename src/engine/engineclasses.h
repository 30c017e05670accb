#pragma once
// Registration of the engine's stored classes.

#include "platform/core/visibility.h"

namespace folio {

// Makes TQRReport, TQRBand and TQRChildBand creatable by name when definitions are read, and adds the
// engine's function PAGECOUNT to the function library.
FOLIO_EXPORT void RegisterEngineClasses();

} // namespace folio
