#pragma once
// TQRStandardPreviewInterface: opens the standard preview window for a report printer.

#include "platform/core/visibility.h"
#include "printer/previewinterface.h"

namespace folio {

// The preview interface in force from program start: the standard preview window, shown non-modally
// (with its status line filled) or modally.
class FOLIO_EXPORT TQRStandardPreviewInterface : public TQRPreviewInterface
{
public:
    QObject* OpenPreview(TQRPrinter* Printer) override;
    // Returns once the window was closed; the window has freed itself by then, so the result is null.
    QObject* OpenPreviewModal(TQRPrinter* Printer) override;
};

// Start-up of the preview: the standard preview interface and the printing progress window become the
// ones report printers use.
FOLIO_EXPORT void RegisterPreviewClasses();

} // namespace folio
