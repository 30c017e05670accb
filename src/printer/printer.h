#pragma once
// TQRPrinter: the output side of one report run (page canvas, coordinates, page store or printer device).

#include "platform/core/component.h"
#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/printing/printer.h"
#include "printer/pagelist.h"
#include "printer/papersizes.h"
#include "printer/printersettings.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace folio {

class TQRPrinter;
class TQRPrinterSettings;
class TMetafileCanvas;

// Where a run's pages go.
enum class TQROutputTarget { otPageStore, otPrinter };
// The printer's run state.
enum class TQROutputState { osReady, osRunning, osComplete };

// What the report printer needs of the report that created it. The report object implements it; the
// printer never includes the engine.
class FOLIO_EXPORT TQRPrinterReport
{
public:
    virtual ~TQRPrinterReport() = default;
    // The report as an object (the printer's CreatorReport).
    virtual QObject* ReportObject() = 0;
    // The report's PrinterSettings (UseStandardprinter and MemoryLimit are taken at construction).
    virtual const TQRPrinterSettings& ReportPrinterSettings() const = 0;
    // The report's ShowProgress.
    virtual bool ReportShowProgress() const = 0;
    // Fires the report's AfterPrint with the report as sender, when it is assigned.
    virtual void ReportAfterPrint() = 0;
    // The report page's Width and Length in tenths of a millimetre.
    virtual long double ReportPageWidth() const = 0;
    virtual long double ReportPageLength() const = 0;
};

// A link handler: receives the printer and the link without its prefix.
using TQRLinkMethod = std::function<void(TQRPrinter* Printer, const QString& Link)>;
struct FOLIO_EXPORT TQRHyperlinkSourceRecord
{
    QString Prefix;
    TQRLinkMethod Method;
};
// Registers a handler for links that begin with Prefix (first registered, first asked).
FOLIO_EXPORT void RegisterLinkHandler(const QString& Prefix, TQRLinkMethod Method);
FOLIO_EXPORT void UnregisterLinkHandler(const QString& Prefix);
// How links are opened outside the program: the default opens them with the desktop's handler (never
// through a shell). Tests replace it to see what would be opened.
FOLIO_EXPORT void SetLinkOpener(std::function<void(const QString& Target)> Opener);

// True after a saved report file was loaded (the preview then prints stored pages instead of building the
// report again); cleared whenever a report object is created.
FOLIO_EXPORT bool PagesFromFile();
FOLIO_EXPORT void SetPagesFromFile(bool Value);

// The screen the page pictures are made for: 96 pixels per inch.
constexpr int ScreenPixelsPerInch = 96;
// Pixels per tenth of a millimetre of that screen, to five places: a fresh printer's scale and the fallback.
constexpr long double DefaultScale = 0.37795L;

// The output side of one report run. The report creates one per preview or print, sets OutputTarget,
// copies its settings in, then calls OpenOutput, AdvancePage for each page and CloseOutput (or
// AbandonOutput). Bands draw on PageCanvas() and convert tenths of a millimetre with ToDeviceX/Y/Width/
// Height. Finished pages go into the page store (otPageStore) or straight to the printer device
// (otPrinter, within RangeFirst..RangeLast).
//
// The printer tells its StatusWindow of progress (WM_USER, posted) and of finished pages (WM_USER+1,
// posted), and its ReportWindow to print again (WM_USER+2, posted) or that the preview closed (WM_USER+4,
// sent); see printer/messages.h. It owns its page store and its device settings.
class FOLIO_EXPORT TQRPrinter : public TPersistent
{
    Q_OBJECT
public:
    using TPrinterHandler = std::function<void(TQRPrinter* Printer)>;

    explicit TQRPrinter(TQRPrinterReport* Report = nullptr, QObject* Parent = nullptr);
    ~TQRPrinter() override;

    // ---- run control
    void OpenOutput();
    void AdvancePage();
    // The same as AdvancePage (the name the engine's error text uses).
    void NewPage() { AdvancePage(); }
    void CloseOutput();
    void AbandonOutput();
    void CancelOutput() { FOutputCancelled = true; }
    void DiscardPages();
    void ReportProgress(int Percent);

    // ---- drawing
    TCanvas* PageCanvas() const { return FPageCanvas; }
    int ToDeviceX(long double X) const;
    int ToDeviceY(long double Y) const;
    int ToDeviceWidth(long double W) const;
    int ToDeviceHeight(long double H) const;
    long double ScaleX() const { return FScaleX; }
    long double ScaleY() const { return FScaleY; }
    // Keeps an object alive until the current page is closed.
    void AddPageObject(std::shared_ptr<void> Object) { FPageObjects.push_back(std::move(Object)); }

    // ---- pages and paper
    // A new picture of page N, owned by the caller; null unless running or complete and 1 <= N <=
    // PagesProduced (the open page of a run is not stored yet and yields null too).
    std::unique_ptr<TMetafile> StoredPage(int N);
    // The page as laid out (native, across and down): the report's own paper when a report set it, so
    // that page pictures agree with the report's room checks whatever papers the printer offers;
    // otherwise the printer's paper turned by its orientation.
    int LayoutPaperWidth() const;
    int LayoutPaperLength() const;
    void SetLayoutPaper(int Width, int Length)
    {
        FLayoutWidth = Width;
        FLayoutLength = Length;
    }
    int PaperWidthValue() const { return FDeviceSettings->PaperWidthValue(); }
    int PaperLengthValue() const { return FDeviceSettings->PaperLengthValue(); }
    TQRPaperSize CurrentPaperSize() const { return FDeviceSettings->PaperSize(); }
    TPrinterOrientation CurrentOrientation() const { return FDeviceSettings->Orientation(); }
    bool TrySetPaperSize(TQRPaperSize Value) { return FDeviceSettings->TrySetPaperSize(Value); }
    bool TrySetOrientation(TPrinterOrientation Value) { return FDeviceSettings->TrySetOrientation(Value); }
    bool TrySetCopies(int Value) { return FDeviceSettings->TrySetCopies(Value); }
    bool TrySetOutputBin(TQRBin Value) { return FDeviceSettings->TrySetOutputBin(Value); }
    bool TrySetDuplex(bool Value) { return FDeviceSettings->TrySetDuplex(Value); }
    void SetPaperWidth(int Value) { FDeviceSettings->SetPaperWidth(Value); }
    void SetPaperLength(int Value) { FDeviceSettings->SetPaperLength(Value); }
    void SelectPrinter(int Index);
    void SetCompression(bool Compress) { FPageStore->SetCompressPages(Compress); }
    // A counting run (the first pass of a build that needs its page total): pages are laid out on a canvas
    // that draws nothing and counted, but neither recorded, stored, announced nor printed. Ending the
    // output makes the printer ready again for the real run. Set before OpenOutput.
    void SetCountOnly(bool Value) { FCountOnly = Value; }
    bool CountOnly() const { return FCountOnly; }
    void SetApplyHandler(TQRPrinterEvent Handler) { FDeviceSettings->SetApplyHandler(std::move(Handler)); }
    void SetReadHandler(TQRPrinterEvent Handler) { FDeviceSettings->SetReadHandler(std::move(Handler)); }

    // ---- preview and user requests
    void ShowPreview();
    void SetPreviewShowing(bool Showing);
    void NotifyPreviewClosed();
    void SetOutlineView(TQROutlineNodes* View);
    void PrintStoredPages();
    // Replaces the pages with a saved report file's (state osComplete afterwards).
    void LoadSavedReport(const QString& Path);
    // Saves the pages when the run is complete; does nothing otherwise.
    void SaveReportFile(const QString& Path);
    void FollowLink(const QString& Link);

    // ---- fields
    TPrinter* PrintDevice() const { return FPrintDevice; }
    TQRPrinterReport* CreatorReport() const { return FCreatorReport; }
    TQRStream* StoreStream() const { return FPageStore->PageStream(); }
    void SetAfterPrintHandler(TPrinterHandler H) { FAfterPrintHandler = std::move(H); }
    void SetAfterPreviewHandler(TPrinterHandler H) { FAfterPreviewHandler = std::move(H); }
    int AnnouncedPages() const { return FAnnouncedPages; }
    bool OutputCancelled() const { return FOutputCancelled; }
    TQROutputTarget OutputTarget() const { return FOutputTarget; }
    void SetOutputTarget(TQROutputTarget Value) { FOutputTarget = Value; }
    int RangeFirst() const { return FRangeFirst; }
    void SetRangeFirst(int Value) { FRangeFirst = Value; }
    int RangeLast() const { return FRangeLast; }
    void SetRangeLast(int Value) { FRangeLast = Value; }
    int DeviceLeftOffset() const { return FDeviceLeftOffset; }
    int DeviceTopOffset() const { return FDeviceTopOffset; }
    QObject* StatusWindow() const { return FStatusWindow; }
    void SetStatusWindow(QObject* Window)
    {
        FStatusWindow = Window;
        FProgressPosted = false;
    }
    QObject* ReportWindow() const { return FReportWindow; }
    void SetReportWindow(QObject* Window) { FReportWindow = Window; }
    TMetafile* OpenPagePicture() const { return FOpenPagePicture.get(); }
    const TPrinterHandler& PreviewHandler() const { return FPreviewHandler; }
    void SetPreviewHandler(TPrinterHandler H) { FPreviewHandler = std::move(H); }
    TQROutlineNodes* OutlineView() const { return FOutlineView; }
    int PagesProduced() const { return FPagesProduced; }
    int PageCursor() const { return FPageCursor; }
    void SetPageCursor(int Value) { FPageCursor = Value; }
    bool PrintersAvailable() const { return FPrintersAvailable; }
    int ProgressPercent() const { return FProgressPercent; }
    QString JobTitle() const { return FJobTitle; }
    void SetJobTitle(const QString& Value) { FJobTitle = Value; }
    bool PreviewShowing() const { return FPreviewShowing; }
    TQROutputState OutputState() const { return FOutputState; }
    TQRPageList& PageStore() const { return *FPageStore; }
    QObject* PreviewWindow() const { return FPreviewWindow; }
    bool PagesFinal() const { return FPagesFinal; }
    void SetPagesFinal(bool Value) { FPagesFinal = Value; }
    TPrinterSettings& DeviceSettings() const { return *FDeviceSettings; }

private:
    bool PageInRange() const;
    void StartPicturePage();
    void StartDevicePage();
    void StartCountedPage();
    // Ends a counting run: nothing was kept, the printer is ready for the real one.
    void EndCounting();
    // Ends the open picture page: completes it and, when Store, appends it to the page store.
    void ClosePicturePage(bool Store);
    void PostPageAvailable();
    void SetScreenScales();
    void SetDeviceScales(bool RunStart);
    TDeviceCaps DeviceCaps();
    // What the device asks while a job is handed over: whether the output was cancelled meanwhile.
    std::function<bool()> CancelQuery();

    TPrinter* FPrintDevice = nullptr;
    std::unique_ptr<TPrinter> FOwnDevice;
    TQRPrinterReport* FCreatorReport = nullptr;
    TPrinterHandler FAfterPrintHandler;
    TPrinterHandler FAfterPreviewHandler;
    int FAnnouncedPages = 0;
    bool FOutputCancelled = false;
    TCanvas* FPageCanvas = nullptr;
    TQROutputTarget FOutputTarget = TQROutputTarget::otPageStore;
    int FRangeFirst = 0;
    int FRangeLast = 0;
    int FDeviceLeftOffset = 0;
    std::vector<std::shared_ptr<void>> FPageObjects;
    QPointer<QObject> FStatusWindow;
    QPointer<QObject> FReportWindow;
    std::unique_ptr<TMetafile> FOpenPagePicture;
    std::unique_ptr<TMetafileCanvas> FPictureCanvas;
    bool FCountOnly = false;
    std::unique_ptr<TCanvas> FCountingCanvas; // the open page of a counting run
    TPrinterHandler FPreviewHandler;
    TQROutlineNodes* FOutlineView = nullptr;
    int FLayoutWidth = 0, FLayoutLength = 0; // set by a report: its own paper
    int FPagesProduced = 0;
    int FPageCursor = 0;
    bool FPrintersAvailable = false;
    int FProgressPercent = 0;
    bool FProgressPosted = false;             // a progress message went out
    const QObject* FProgressWindow = nullptr; // where it went (compared, never used)
    QString FJobTitle;
    int FDeviceTopOffset = 0;
    bool FPreviewShowing = false;
    TQROutputState FOutputState = TQROutputState::osReady;
    long double FScaleX = DefaultScale;
    long double FScaleY = DefaultScale;
    std::unique_ptr<TQRPageList> FPageStore;
    QPointer<QObject> FPreviewWindow;
    bool FPagesFinal = false;
    std::unique_ptr<TPrinterSettings> FDeviceSettings;
    std::optional<TDeviceCaps> FCaps; // of the device during a run to it
};

} // namespace folio
