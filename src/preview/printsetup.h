#pragma once
// The report's print setup: the print dialog for a report, and handing its choice to a report printer.

#include "platform/core/visibility.h"
#include "printer/papersizes.h"

#include <optional>

namespace folio {

class TQRCustomReport;
class TQRPrinter;

// Shows the print dialog for Report on the application's printer. Accepted: the report's PrinterSettings
// take copies, printer, orientation and page range, and its PrintSetupChoice the whole choice; the report's
// Tag becomes 0. Cancelled: nothing changes but Tag, which becomes 1. Returns whether it was accepted.
FOLIO_EXPORT bool RunPrintSetup(TQRCustomReport& Report);

// The bin a dialog's raw bin code names: the first bin whose code matches, codes above 255 taken less 256.
FOLIO_EXPORT std::optional<TQRBin> BinOfDialogCode(int Code);

// Hands the report's print-setup choice to Printer; with WriteBack the report's PrinterSettings take the
// choice too (not when the pages shown came from a file).
FOLIO_EXPORT void ApplyPrintSetup(TQRCustomReport& Report, TQRPrinter& Printer, bool WriteBack);

} // namespace folio
