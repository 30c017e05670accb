// TPrinter over Qt PrintSupport: printer list, driver defaults, capabilities and jobs through QPrinter.
#include "platform/printing/printer.h"

#include "platform/core/errors.h"
#include "platform/graphics/paintercanvas.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cmath>

namespace folio {

namespace {

// The print engine property under which Qt's print dialog leaves the options chosen in the printer's
// properties (a list of keyword, value, keyword, value ...).
constexpr auto CupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The page size a device mode asks for: a known paper code, or the sheet given in tenths of a millimetre.
std::optional<QPageSize> PageSizeOf(const TDeviceMode& Mode)
{
    if ((Mode.Fields & DM_PAPERSIZE) && Mode.PaperSize > 0 && Mode.PaperSize != DMPAPER_USER) {
        const QPageSize::PageSizeId Id = QPageSize::id(Mode.PaperSize);
        if (Id != QPageSize::Custom)
            return QPageSize(Id);
    }
    if (Mode.PaperWidth > 0 && Mode.PaperLength > 0)
        return QPageSize(QSizeF(Mode.PaperWidth / 10.0, Mode.PaperLength / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    return std::nullopt;
}

QPrinter::PaperSource PaperSourceOf(qint16 Bin)
{
    // The device bin codes 1 to 11 follow Qt's sources in order; 14 and 15 are the cassette and form source.
    if (Bin >= DMBIN_UPPER && Bin <= DMBIN_LARGECAPACITY)
        return static_cast<QPrinter::PaperSource>(Bin - 1);
    if (Bin == DMBIN_CASSETTE)
        return QPrinter::Cassette;
    if (Bin == DMBIN_FORMSOURCE)
        return QPrinter::FormSource;
    return QPrinter::Auto;
}

QPrinter::DuplexMode DuplexOf(qint16 Duplex)
{
    switch (Duplex) {
    case DMDUP_VERTICAL:
        return QPrinter::DuplexLongSide;
    case DMDUP_HORIZONTAL:
        return QPrinter::DuplexShortSide;
    default:
        return QPrinter::DuplexNone;
    }
}

// Sets up a QPrinter for the named printer and a device mode.
void Configure(QPrinter& P, const QString& Name, const TDeviceMode& Mode)
{
    P.setPrinterName(Name);
    P.setFullPage(false);
    ApplyDeviceMode(P, Mode);
}

std::unique_ptr<TPrinter>& SharedSlot()
{
    static std::unique_ptr<TPrinter> Shared;
    return Shared;
}

std::function<std::unique_ptr<TPrinter>()>& FactorySlot()
{
    static std::function<std::unique_ptr<TPrinter>()> Factory;
    return Factory;
}

} // namespace

void ApplyDeviceMode(QPrinter& P, const TDeviceMode& Mode)
{
    if (const auto Size = PageSizeOf(Mode))
        P.setPageSize(*Size);
    if (Mode.Fields & DM_ORIENTATION)
        P.setPageOrientation(Mode.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
    if (Mode.Fields & DM_COPIES)
        P.setCopyCount(std::max<int>(1, Mode.Copies));
    if (Mode.Fields & DM_COLLATE)
        P.setCollateCopies(Mode.Collate == DMCOLLATE_TRUE);
    if (Mode.Fields & DM_DUPLEX)
        P.setDuplex(DuplexOf(Mode.Duplex));
    if (Mode.Fields & DM_DEFAULTSOURCE)
        P.setPaperSource(PaperSourceOf(Mode.DefaultSource));
    if (Mode.Fields & DM_COLOR)
        P.setColorMode(Mode.Color == DMCOLOR_COLOR ? QPrinter::Color : QPrinter::GrayScale);
    if (P.outputFormat() == QPrinter::NativeFormat && P.printEngine()) {
        QStringList Options;
        for (auto It = Mode.DriverOptions.cbegin(); It != Mode.DriverOptions.cend(); ++It)
            Options << It.key() << It.value();
        P.printEngine()->setProperty(CupsOptionsProperty, Options);
    }
}

QMap<QString, QString> DriverOptionsOf(const QPrinter& P)
{
    QMap<QString, QString> Options;
    if (P.outputFormat() != QPrinter::NativeFormat || !P.printEngine())
        return Options;
    const QStringList List = P.printEngine()->property(CupsOptionsProperty).toStringList();
    for (qsizetype I = 0; I + 1 < List.size(); I += 2)
        Options.insert(List[I], List[I + 1]);
    return Options;
}

// A running job on a real printer: the private file it is drawn into (a PDF, as the print server takes it),
// the painter on it and the canvas over the painter, and what the job is handed over with at its end.
struct TPrinter::TJob
{
    QTemporaryFile Spool{QDir::temp().filePath(QStringLiteral("folio-job-XXXXXX.pdf"))};
    QPrinter Device{QPrinter::HighResolution};
    QPainter Painter;
    std::unique_ptr<TPainterCanvas> Canvas;
    QString Queue;
    QString Title;
    TDeviceMode Mode;
};

TPrinter::TPrinter() = default;

TPrinter::~TPrinter()
{
    // A job still open when its printer goes is thrown away rather than printed half-made.
    if (FPrinting) {
        try {
            AbortJob();
        } catch (...) {
        }
    }
}

const QStringList& TPrinter::Printers() const
{
    if (!FPrinters)
        FPrinters = SystemPrinters();
    return *FPrinters;
}

void TPrinter::Refresh()
{
    FPrinters.reset();
    FDestinations.clear();
    FHasMode = false;
}

const TCupsDestination& TPrinter::Destination(const QString& Name) const
{
    std::shared_ptr<TCupsDestination>& D = FDestinations[Name];
    if (!D)
        D = std::make_shared<TCupsDestination>(Name);
    return *D;
}

int TPrinter::PrinterIndex() const
{
    if (FPrinterIndex >= 0)
        return FPrinterIndex;
    const QString Default = SystemDefaultPrinter();
    // Many print systems name no default (a CUPS server with queues but no "lpadmin -d"): the first printer
    // then stands in for it, so that reports still lay out on a real device instead of failing to build.
    if (Default.isEmpty() && !Printers().isEmpty())
        return 0;
    const qsizetype I = Printers().indexOf(Default);
    if (I < 0)
        throw EPlatformError(QString(), QStringLiteral("There is no default printer currently selected"));
    return static_cast<int>(I);
}

void TPrinter::SetPrinterIndex(int Index)
{
    if (Index < -1 || Index >= Printers().size())
        throw EPlatformError(QString(), QStringLiteral("Printer index out of range"));
    FPrinterIndex = Index;
    FHasMode = false;
}

QString TPrinter::SelectedName() const
{
    return Printers().at(PrinterIndex());
}

QString TPrinter::DeviceName() const
{
    return SelectedName();
}

QString TPrinter::DriverName() const
{
    return DriverOf(SelectedName());
}

QString TPrinter::PortName() const
{
    return PortOf(SelectedName());
}

TDeviceMode& TPrinter::DeviceMode()
{
    if (!FHasMode) {
        FMode = DriverDefaults(SelectedName());
        FHasMode = true;
    }
    return FMode;
}

void TPrinter::SetDeviceMode(const TDeviceMode& Mode)
{
    FMode = Mode;
    FHasMode = true;
}

TDeviceCaps TPrinter::Capabilities()
{
    return DeviceCaps(SelectedName(), DeviceMode());
}

std::optional<QList<int>> TPrinter::PaperCodes()
{
    return DevicePapers(SelectedName());
}

void TPrinter::RequirePrinting() const
{
    if (!FPrinting)
        throw EPlatformError(QString(), QStringLiteral("Printer is not currently printing"));
}

void TPrinter::BeginDoc()
{
    if (FPrinting)
        throw EPlatformError(QString(), QStringLiteral("Printing in progress"));
    const QString Name = SelectedName();
    FCanvas = StartJob(Name, DeviceMode(), FTitle);
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage()
{
    RequirePrinting();
    // The canvas of the page before may be gone: always draw on the one the new page gives.
    FCanvas = JobNewPage();
    ++FPageNumber;
}

void TPrinter::EndDoc(const std::function<bool()>& Interrupted)
{
    RequirePrinting();
    FPrinting = false;
    FCanvas = nullptr;
    struct TForget
    {
        std::function<bool()>& Query;
        ~TForget() { Query = nullptr; }
    } Forget{FInterrupted};
    FInterrupted = Interrupted;
    EndJob();
}

void TPrinter::Abort()
{
    RequirePrinting();
    FPrinting = false;
    FAborted = true;
    FCanvas = nullptr;
    AbortJob();
}

// ---- the system through Qt -----------------------------------------------------------------------------

QStringList TPrinter::SystemPrinters() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString TPrinter::SystemDefaultPrinter() const
{
    return QPrinterInfo::defaultPrinterName();
}

QString TPrinter::DriverOf(const QString& Name) const
{
    const QPrinterInfo Info = QPrinterInfo::printerInfo(Name);
    return Info.makeAndModel().isEmpty() ? QStringLiteral("CUPS") : Info.makeAndModel();
}

QString TPrinter::PortOf(const QString& Name) const
{
    return QPrinterInfo::printerInfo(Name).location();
}

TDeviceMode TPrinter::DriverDefaults(const QString& Name) const
{
    const QPrinterInfo Info = QPrinterInfo::printerInfo(Name);
    TDeviceMode M;
    M.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
               DM_PRINTQUALITY | DM_COLOR | DM_COLLATE;
    const QPageSize Size = Info.defaultPageSize();
    if (Size.isValid()) {
        const QSizeF Mm = Size.size(QPageSize::Millimeter);
        const int Code = Size.windowsId();
        M.PaperSize = static_cast<qint16>(Code > 0 ? Code : DMPAPER_USER);
        M.PaperWidth = static_cast<qint16>(std::lround(Mm.width() * 10));
        M.PaperLength = static_cast<qint16>(std::lround(Mm.height() * 10));
    }
    M.Orientation = DMORIENT_PORTRAIT;
    M.Copies = 1;
    // The bin is a field of the mode only where the printer offers sources to choose from.
    const TCupsDestination& Dest = Destination(Name);
    M.DefaultSource = DMBIN_AUTO;
    if (Dest.Bins().isEmpty()) {
        M.Fields &= ~DM_DEFAULTSOURCE;
    } else {
        M.DefaultSource = static_cast<qint16>(Dest.DefaultBinCode());
    }
    const QList<int> Resolutions = Info.supportedResolutions();
    M.PrintQuality = static_cast<qint16>(Resolutions.isEmpty() ? 0 : Resolutions.last());
    M.Color = Info.supportedColorModes().contains(QPrinter::Color) ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    M.Collate = DMCOLLATE_TRUE;
    // Duplex is a field of the mode only where the printer can print both sides.
    if (Dest.DuplexModes().size() > 1) {
        M.Fields |= DM_DUPLEX;
        const QPrinter::DuplexMode D = Info.defaultDuplexMode();
        M.Duplex = D == QPrinter::DuplexLongSide    ? DMDUP_VERTICAL
                   : D == QPrinter::DuplexShortSide ? DMDUP_HORIZONTAL
                                                    : DMDUP_SIMPLEX;
    }
    return M;
}

TDeviceCaps TPrinter::DeviceCaps(const QString& Name, const TDeviceMode& Mode) const
{
    QPrinter P(QPrinter::HighResolution);
    Configure(P, Name, Mode);
    const QRectF Paper = P.paperRect(QPrinter::DevicePixel);
    const QRectF Page = P.pageRect(QPrinter::DevicePixel);
    TDeviceCaps C;
    C.LogPixelsX = P.logicalDpiX();
    C.LogPixelsY = P.logicalDpiY();
    C.PhysicalWidth = static_cast<int>(std::lround(Paper.width()));
    C.PhysicalHeight = static_cast<int>(std::lround(Paper.height()));
    C.PhysicalOffsetX = static_cast<int>(std::lround(Page.left() - Paper.left()));
    C.PhysicalOffsetY = static_cast<int>(std::lround(Page.top() - Paper.top()));
    return C;
}

std::optional<QList<int>> TPrinter::DevicePapers(const QString& Name) const
{
    const QPrinterInfo Info = QPrinterInfo::printerInfo(Name);
    if (Info.isNull())
        return std::nullopt;
    QList<int> Codes;
    for (const QPageSize& Size : Info.supportedPageSizes()) {
        const int Code = Size.windowsId();
        if (Code > 0 && Code != DMPAPER_USER && !Codes.contains(Code))
            Codes.append(Code);
    }
    return Codes;
}

QList<int> TPrinter::DeviceResolutions(const QString& Name) const
{
    return QPrinterInfo::printerInfo(Name).supportedResolutions();
}

QList<TDeviceBin> TPrinter::DeviceBins(const QString& Name) const
{
    return Destination(Name).Bins();
}

QList<qint16> TPrinter::DeviceDuplexModes(const QString& Name) const
{
    return Destination(Name).DuplexModes();
}

TCanvas* TPrinter::StartJob(const QString& Name, const TDeviceMode& Mode, const QString& Title)
{
    auto Job = std::make_unique<TJob>();
    // Qt's own print engine sends whatever was drawn when its painter ends, even after an abort: the job is
    // drawn into a file of ours instead, laid out exactly as the printer would lay it out.
    QPrinter Native(QPrinter::HighResolution);
    Configure(Native, Name, Mode);
    if (!Job->Spool.open())
        throw EPlatformError(Job->Spool.fileTemplate(),
                             QStringLiteral("Printing failed: no temporary file for the job: %1")
                                 .arg(Job->Spool.errorString()));
    Job->Spool.close();
    Job->Device.setOutputFormat(QPrinter::PdfFormat);
    Job->Device.setOutputFileName(Job->Spool.fileName());
    Job->Device.setResolution(Native.resolution());
    Job->Device.setFullPage(false);
    Job->Device.setPageLayout(Native.pageLayout());
    Job->Device.setDocName(Title);
    Job->Device.setCreator(QStringLiteral("Folio"));
    Job->Queue = Name;
    Job->Title = Title;
    Job->Mode = Mode;
    if (!Job->Painter.begin(&Job->Device))
        throw EPlatformError(Name, QStringLiteral("Printing failed: the printer cannot begin a job"));
    Job->Canvas = std::make_unique<TPainterCanvas>(Job->Painter, Job->Device.logicalDpiY());
    FJob = std::move(Job);
    return FJob->Canvas.get();
}

TCanvas* TPrinter::JobNewPage()
{
    if (FJob && !FJob->Device.newPage())
        throw EPlatformError(FJob->Device.printerName(), QStringLiteral("Printing failed: no new page"));
    return FJob ? FJob->Canvas.get() : nullptr;
}

void TPrinter::EndJob()
{
    if (!FJob)
        return;
    std::unique_ptr<TJob> Job = std::move(FJob);
    Job->Canvas.reset();
    // Ending the painter completes the document in the job's file; only then does the server see it.
    if (!Job->Painter.end() || Job->Device.printerState() == QPrinter::Error)
        throw EPlatformError(Job->Queue,
                             QStringLiteral("Printing failed: the job's document cannot be written"));
    const TCupsDestination& Dest = Destination(Job->Queue);
    if (Dest.Submit(Job->Title, Job->Spool.fileName(), Dest.JobOptions(Job->Mode), InterruptQuery()) == 0)
        JobWithdrawn();
}

void TPrinter::AbortJob()
{
    if (!FJob)
        return;
    // The job's file goes with the job; the server never heard of it.
    std::unique_ptr<TJob> Job = std::move(FJob);
    Job->Canvas.reset();
    Job->Painter.end();
}

// ---- the shared printer ------------------------------------------------------------------------------

TPrinter& SharedPrinter()
{
    std::unique_ptr<TPrinter>& Shared = SharedSlot();
    if (!Shared)
        Shared = NewPrinter();
    return *Shared;
}

void SetSharedPrinter(std::unique_ptr<TPrinter> Printer)
{
    SharedSlot() = std::move(Printer);
}

std::unique_ptr<TPrinter> NewPrinter()
{
    const auto& Factory = FactorySlot();
    return Factory ? Factory() : std::make_unique<TPrinter>();
}

void SetPrinterFactory(std::function<std::unique_ptr<TPrinter>()> Factory)
{
    FactorySlot() = std::move(Factory);
}

} // namespace folio
