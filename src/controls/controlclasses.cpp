// The printable controls in the class registry.
#include "controls/controlclasses.h"

#include "controls/barcode.h"
#include "controls/dbimage.h"
#include "controls/dbtext.h"
#include "controls/expr.h"
#include "controls/image.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "platform/core/classregistry.h"

namespace folio {

// Registers seven printable control classes, each under a string equal to its C++ class name, so
// that reading a definition can create a control from that name; it must run before any definition
// naming them is read.
void RegisterControlClasses()
{
    RegisterClass<TQRShape>(QStringLiteral("TQRShape"));
    RegisterClass<TQRLabel>(QStringLiteral("TQRLabel"));
    RegisterClass<TQRDBText>(QStringLiteral("TQRDBText"));
    RegisterClass<TQRExpr>(QStringLiteral("TQRExpr"));
    RegisterClass<TQRBarcode>(QStringLiteral("TQRBarcode"));
    RegisterClass<TQRImage>(QStringLiteral("TQRImage"));
    RegisterClass<TQRDBImage>(QStringLiteral("TQRDBImage"));
}

} // namespace folio
