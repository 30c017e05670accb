#pragma once
// TPrinter: a printer of the system (through Qt PrintSupport and the spooler), its device mode and jobs.

#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"
#include "platform/printing/cupsdestination.h"
#include "platform/printing/devicemode.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace folio {

// Device capabilities of a printer under a device mode, in device pixels.
struct FOLIO_EXPORT TDeviceCaps
{
    int LogPixelsX = 0;      // pixels per inch across
    int LogPixelsY = 0;      // pixels per inch down
    int PhysicalWidth = 0;   // whole sheet
    int PhysicalHeight = 0;  //
    int PhysicalOffsetX = 0; // from the sheet's edge to the printable area
    int PhysicalOffsetY = 0; //
};

// One of the system's printers, chosen by index (-1 = the system's default printer), with the device mode
// the next job will use and the job itself: BeginDoc opens the first page, NewPage ends a page and opens
// the next, EndDoc hands the job to the spooler, Abort throws it away. Drawing goes to Canvas(), whose
// origin is the corner of the printable area (the physical offsets say where that lies on the sheet).
//
// A job is drawn into a private temporary file and reaches the print server only when EndDoc hands it over
// whole, with the device mode as the job's options: a job that is aborted, or whose printer object goes
// away, or whose run fails before EndDoc, never reaches the printer.
//
// The system is reached through the protected virtuals, so a stand-in device can replace it.
class FOLIO_EXPORT TPrinter
{
public:
    TPrinter();
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The printers the system lists, by name; read once and kept until Refresh().
    const QStringList& Printers() const;
    void Refresh();
    // The selected printer's index in Printers(); -1 selected means the system default. Raises EPlatformError
    // "There is no default printer currently selected" when the default is wanted and the system names one
    // that is not in the list; when it names none, the first printer is taken.
    int PrinterIndex() const;
    // Selects a printer (-1: the system default) with its driver's default device mode. Raises
    // EPlatformError "Printer index out of range" for an index outside the list.
    void SetPrinterIndex(int Index);

    // Name of the selected printer, its driver and its port (the spooler's device URI where known).
    QString DeviceName() const;
    QString DriverName() const;
    QString PortName() const;

    // The device mode of the selected printer; taken from its driver's defaults when there is none yet.
    TDeviceMode& DeviceMode();
    bool HasDeviceMode() const { return FHasMode; }
    // The mode the next job uses.
    void SetDeviceMode(const TDeviceMode& Mode);
    // Drops the mode; the next use takes the driver's defaults again.
    void ResetDeviceMode() { FHasMode = false; }

    // Resolution, sheet size and offsets of the printable area under the current device mode.
    TDeviceCaps Capabilities();
    // The paper codes the printer lists; nothing when it cannot list them.
    std::optional<QList<int>> PaperCodes();
    // The resolutions the printer offers, in pixels per inch (empty when unknown).
    QList<int> Resolutions() { return DeviceResolutions(SelectedName()); }
    // The paper sources (bins) the printer offers, in its order, each with its device bin code.
    QList<TDeviceBin> Bins() { return DeviceBins(SelectedName()); }
    // The duplex values the printer takes (DMDUP_SIMPLEX alone for a one-sided printer).
    QList<qint16> DuplexModes() { return DeviceDuplexModes(SelectedName()); }

    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    int PageNumber() const { return FPageNumber; }

    // Begins a job with the current device mode and opens its first page. Raises EPlatformError "Printing
    // in progress" during a job and the device's reason when the job cannot begin.
    void BeginDoc();
    // Ends the current page and opens the next. Raises "Printer is not currently printing" outside a job.
    void NewPage();
    // Ends the job and hands it to the spooler. Interrupted, when given, is asked while the job is handed
    // over: when it says so the job is withdrawn from the spooler and Aborted() is true afterwards.
    void EndDoc(const std::function<bool()>& Interrupted = {});
    // Discards the job; nothing reaches the spooler.
    void Abort();
    // The drawing surface of the job's current page; null outside a job.
    TCanvas* Canvas() const { return FCanvas; }

protected:
    virtual QStringList SystemPrinters() const;
    virtual QString SystemDefaultPrinter() const;
    virtual TDeviceMode DriverDefaults(const QString& Name) const;
    virtual QString DriverOf(const QString& Name) const;
    virtual QString PortOf(const QString& Name) const;
    virtual TDeviceCaps DeviceCaps(const QString& Name, const TDeviceMode& Mode) const;
    virtual std::optional<QList<int>> DevicePapers(const QString& Name) const;
    virtual QList<int> DeviceResolutions(const QString& Name) const;
    virtual QList<TDeviceBin> DeviceBins(const QString& Name) const;
    virtual QList<qint16> DeviceDuplexModes(const QString& Name) const;
    // Starts a job on the named printer with the mode; returns the first page's canvas.
    virtual TCanvas* StartJob(const QString& Name, const TDeviceMode& Mode, const QString& Title);
    // Moves the job to a new page; returns the canvas to draw it on (a device may give each page its own).
    virtual TCanvas* JobNewPage();
    // Hands the finished job to the spooler; a job withdrawn on the way calls JobWithdrawn().
    virtual void EndJob();
    virtual void AbortJob();
    // For EndJob: whether the caller of EndDoc asks to stop, and the note that the job was withdrawn.
    bool InterruptRequested() const { return FInterrupted && FInterrupted(); }
    const std::function<bool()>& InterruptQuery() const { return FInterrupted; }
    void JobWithdrawn() { FAborted = true; }
    // The print server's view of a queue (its choices), asked once per queue until Refresh().
    const TCupsDestination& Destination(const QString& Name) const;

private:
    QString SelectedName() const;
    void RequirePrinting() const;

    mutable std::optional<QStringList> FPrinters;
    int FPrinterIndex = -1;
    TDeviceMode FMode;
    bool FHasMode = false;
    QString FTitle;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
    TCanvas* FCanvas = nullptr;
    std::function<bool()> FInterrupted;
    mutable QMap<QString, std::shared_ptr<TCupsDestination>> FDestinations;
    struct TJob;
    std::unique_ptr<TJob> FJob;
};

// The application's shared printer object (created on first use).
FOLIO_EXPORT TPrinter& SharedPrinter();
// Replaces the shared printer object (tests install a stand-in device); null restores a system printer.
FOLIO_EXPORT void SetSharedPrinter(std::unique_ptr<TPrinter> Printer);
// A new printer object of the kind the factory makes (a system printer unless replaced).
FOLIO_EXPORT std::unique_ptr<TPrinter> NewPrinter();
FOLIO_EXPORT void SetPrinterFactory(std::function<std::unique_ptr<TPrinter>()> Factory);

// Applies a device mode to a Qt printer: paper, orientation, copies, collation, duplex, paper source and
// colour, as far as the mode's field mask says, and the driver's own options.
FOLIO_EXPORT void ApplyDeviceMode(QPrinter& P, const TDeviceMode& Mode);
// The driver options (PPD choices by keyword) a Qt printer carries, as its print dialog's printer
// properties leave them.
FOLIO_EXPORT QMap<QString, QString> DriverOptionsOf(const QPrinter& P);

} // namespace folio
