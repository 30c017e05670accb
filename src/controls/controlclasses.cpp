// The printable controls in the class registry.
#include "controls/controlclasses.h"

#include "controls/shape.h"
#include "platform/core/classregistry.h"

namespace folio {

void RegisterControlClasses()
{
    RegisterClass<TQRShape>(QStringLiteral("TQRShape"));
}

} // namespace folio
