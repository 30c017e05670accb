#pragma once
// Registration of the engine's stored classes.

namespace folio {

// Makes TQRReport, TQRBand and TQRChildBand creatable by name when definitions are read.
void RegisterEngineClasses();

} // namespace folio
