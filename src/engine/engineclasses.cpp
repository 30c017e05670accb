// The engine's classes in the class registry.
#include "engine/engineclasses.h"

#include "engine/band.h"
#include "engine/report.h"
#include "platform/core/classregistry.h"

namespace folio {

void RegisterEngineClasses()
{
    RegisterClass<TQRReport>(QStringLiteral("TQRReport"));
    RegisterClass<TQRBand>(QStringLiteral("TQRBand"));
    RegisterClass<TQRChildBand>(QStringLiteral("TQRChildBand"));
}

} // namespace folio
