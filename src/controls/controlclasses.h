#pragma once
// Registration of the printable control classes.

namespace folio {

// Makes the printable controls (TQRShape, ...) creatable by name when definitions are read.
void RegisterControlClasses();

} // namespace folio
