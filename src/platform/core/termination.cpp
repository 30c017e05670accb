#include "platform/core/termination.h"

#include <QCoreApplication>

namespace folio {

namespace {
bool GTerminated = false;
}

void TerminateApplication()
{
    GTerminated = true;
    // Ends every event loop that runs, the application's too, as soon as control returns to it; the waits
    // that pump the queue by hand check ApplicationTerminated instead. Not quit(): that first asks every
    // window to close, and a preview whose build runs refuses.
    QCoreApplication::exit(0);
}

bool ApplicationTerminated()
{
    return GTerminated || QCoreApplication::closingDown();
}

void ResetApplicationTermination()
{
    GTerminated = false;
}

} // namespace folio
