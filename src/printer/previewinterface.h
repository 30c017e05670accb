#pragma once
// TQRPreviewInterface: how the report printer opens a preview window without knowing the preview library.

#include "platform/core/visibility.h"
#include <QObject>
#include <functional>
#include <memory>

namespace folio {

class TQRPrinter;

// Opens a preview window for a report printer. The preview library registers its standard interface at
// start-up (SetPreviewInterfaceClass); the printer creates one instance per preview, calls OpenPreview
// and releases the instance.
class FOLIO_EXPORT TQRPreviewInterface
{
public:
    virtual ~TQRPreviewInterface() = default;
    // Opens the preview for Printer without waiting; returns the window, or null.
    virtual QObject* OpenPreview(TQRPrinter* Printer) = 0;
    // Opens it and waits until it is closed; returns the window, or null.
    virtual QObject* OpenPreviewModal(TQRPrinter* Printer) = 0;
};

// Makes a preview interface instance (the engine-wide "class" of preview interfaces).
using TQRPreviewInterfaceClass = std::function<std::unique_ptr<TQRPreviewInterface>()>;

// The interface class in force; empty until a preview library registers one.
FOLIO_EXPORT const TQRPreviewInterfaceClass& PreviewInterfaceClass();
FOLIO_EXPORT void SetPreviewInterfaceClass(TQRPreviewInterfaceClass Class);

// Implemented by a window that shows a report printer's pages (the preview control): the printer tells it
// when the printer goes away while the window is still its status window, so the window drops it.
class FOLIO_EXPORT TQRPrinterAttachment
{
public:
    virtual ~TQRPrinterAttachment() = default;
    virtual void DetachPrinter(TQRPrinter* Printer) = 0;
};

// The progress window shown while stored pages print: the printer creates it through this class, makes
// it its status window (it receives the progress messages) and closes it when printing ends. The
// print-dialog library registers the real one; without one, no progress window is shown.
class FOLIO_EXPORT TQRProgressInterface
{
public:
    virtual ~TQRProgressInterface() = default;
    // Creates a progress window for Printer, shown when Visible; returns it (it receives the progress
    // messages either way, so that no other window hears of a run it did not start).
    virtual QObject* OpenProgress(TQRPrinter* Printer, bool Visible) = 0;
    // Hides and releases a window returned by OpenProgress.
    virtual void CloseProgress(QObject* Window) = 0;
};

using TQRProgressInterfaceClass = std::function<std::unique_ptr<TQRProgressInterface>()>;
FOLIO_EXPORT const TQRProgressInterfaceClass& ProgressInterfaceClass();
FOLIO_EXPORT void SetProgressInterfaceClass(TQRProgressInterfaceClass Class);

} // namespace folio
