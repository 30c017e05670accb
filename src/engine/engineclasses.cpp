// The engine's classes in the class registry.
#include "engine/engineclasses.h"

#include "engine/band.h"
#include "engine/group.h"
#include "engine/report.h"
#include "engine/subdetail.h"
#include "expr/runtotals.h"
#include "platform/core/classregistry.h"

namespace folio {

void RegisterEngineClasses()
{
    RegisterClass<TQRReport>(QStringLiteral("TQRReport"));
    RegisterClass<TQRBand>(QStringLiteral("TQRBand"));
    RegisterClass<TQRChildBand>(QStringLiteral("TQRChildBand"));
    RegisterClass<TQRGroup>(QStringLiteral("TQRGroup"));
    RegisterClass<TQRSubDetail>(QStringLiteral("TQRSubDetail"));
    // The page total of a double-pass build is the engine's to give.
    RegisterRunFunctions();
}

} // namespace folio
