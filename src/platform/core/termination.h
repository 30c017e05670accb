#pragma once
// Whether the program is ending: long waits on the event queue (a report's preview) stop when it is.

#include "platform/core/visibility.h"

namespace folio {

// Marks the program as ending and asks the application's event loop to quit once the handlers that are
// running have returned. Called when the main window closes.
FOLIO_EXPORT void TerminateApplication();
// True once TerminateApplication ran (or the application object is being destroyed).
FOLIO_EXPORT bool ApplicationTerminated();
// Clears the mark; for a process that runs the program's windows more than once (tests).
FOLIO_EXPORT void ResetApplicationTermination();

} // namespace folio
