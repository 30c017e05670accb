/*
 * Opens the standard preview window for a report printer, either as a free top-level window or
 * application-modal with a local event loop that runs until the window is destroyed.
 * RegisterPreviewClasses installs a factory that makes this interface, and registers the progress
 * form.
 */
#include "preview/standardpreviewinterface.h"

#include "preview/standardpreview.h"
#include "printer/progressform.h"

#include <QEventLoop>
#include <QPointer>

namespace folio {

QObject* TQRStandardPreviewInterface::OpenPreview(TQRPrinter* Printer)
{
    // Owned by the application: a top-level window that frees itself when closed.
    auto* Window = new TQRStandardPreview(nullptr, Printer);
    // The status line is filled after the window is shown.
    Window->show();
    Window->UpdateStatus();
    return Window;
}

QObject* TQRStandardPreviewInterface::OpenPreviewModal(TQRPrinter* Printer)
{
    // The QPointer becomes null when the window deletes itself, so the returned value reflects
    // whether it still exists.
    QPointer<TQRStandardPreview> Window = new TQRStandardPreview(nullptr, Printer);
    Window->setWindowModality(Qt::ApplicationModal);
    Window->show();
    Window->UpdateStatus();
    QEventLoop Loop;
    // The loop ends only when the window object is destroyed, not merely hidden.
    QObject::connect(Window, &QObject::destroyed, &Loop, &QEventLoop::quit);
    Loop.exec();
    return Window;
}

void RegisterPreviewClasses()
{
    // The factory makes a new interface each time it is called.
    SetPreviewInterfaceClass([] { return std::make_unique<TQRStandardPreviewInterface>(); });
    RegisterProgressForm();
}

} // namespace folio
