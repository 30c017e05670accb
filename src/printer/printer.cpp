// TQRPrinter: construction, run control, pages to the page store or the device, preview, links, files.
#include "printer/printer.h"

#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/graphics/metafilecanvas.h"
#include "platform/graphics/nullcanvas.h"
#include "platform/printing/printer.h"
#include "printer/messages.h"
#include "printer/pagesink.h"
#include "printer/previewinterface.h"
#include "printer/reportprintersettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace folio {

namespace {

constexpr long double ResolutionDivisor = 254.0L; // pixels per inch to pixels per tenth of a millimetre
constexpr long double MissingResolution = 0.1L;

int RoundEven(long double Value)
{
    return static_cast<int>(std::llrint(Value));
}

void ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool& PagesFromFileFlag()
{
    static bool Flag = false;
    return Flag;
}

QList<TQRHyperlinkSourceRecord>& LinkHandlers()
{
    static QList<TQRHyperlinkSourceRecord> Handlers;
    return Handlers;
}

std::function<void(const QString&)>& LinkOpener()
{
    static std::function<void(const QString&)> Opener;
    return Opener;
}

// Opens a link with the desktop's handler: a URL with a scheme as it is, anything else as a local file.
void OpenExternally(const QString& Target)
{
    if (const auto& Opener = LinkOpener()) {
        Opener(Target);
        return;
    }
    const QUrl Url(Target, QUrl::StrictMode);
    if (Url.isValid() && Url.scheme().size() > 1)
        QDesktopServices::openUrl(Url);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Target).absoluteFilePath()));
}

// Offers a link to the registered handlers; true when one took it.
bool OfferToHandlers(TQRPrinter* Printer, const QString& Link)
{
    for (const TQRHyperlinkSourceRecord& H : LinkHandlers()) {
        if (Link.startsWith(H.Prefix)) {
            H.Method(Printer, Link.mid(H.Prefix.size()));
            return true;
        }
    }
    return false;
}

} // namespace

bool PagesFromFile()
{
    return PagesFromFileFlag();
}

void SetPagesFromFile(bool Value)
{
    PagesFromFileFlag() = Value;
}

void RegisterLinkHandler(const QString& Prefix, TQRLinkMethod Method)
{
    LinkHandlers().append({Prefix, std::move(Method)});
}

void UnregisterLinkHandler(const QString& Prefix)
{
    LinkHandlers().removeIf([&](const TQRHyperlinkSourceRecord& H) { return H.Prefix == Prefix; });
}

void SetLinkOpener(std::function<void(const QString&)> Opener)
{
    LinkOpener() = std::move(Opener);
}

// ---- construction ----------------------------------------------------------------------------------------

TQRPrinter::TQRPrinter(TQRPrinterReport* Report, QObject* Parent)
    : TPersistent(Parent), FDeviceSettings(std::make_unique<TPrinterSettings>())
{
    TPrinter& Shared = SharedPrinter();
    FPrintersAvailable = !Shared.Printers().isEmpty();
    if (Report) {
        FCreatorReport = Report;
        FDeviceSettings->SetUseStandardprinter(Report->ReportPrinterSettings().UseStandardprinter());
        FDeviceSettings->SetMemoryLimit(Report->ReportPrinterSettings().MemoryLimit());
    } else {
        FDeviceSettings->SetUseStandardprinter(false);
    }
    if (FDeviceSettings->UseStandardprinter()) {
        FPrintDevice = &Shared;
    } else {
        FOwnDevice = NewPrinter();
        FPrintDevice = FOwnDevice.get();
    }
    if (FPrintersAvailable) {
        FDeviceSettings->AttachDevice(FPrintDevice);
        ProcessMessages();
        if (FOwnDevice) {
            // The own device follows the printer chosen on the shared one, when that one lies in its list.
            int SharedIndex = -1;
            try {
                SharedIndex = Shared.PrinterIndex();
            } catch (const EPlatformError&) {
            }
            if (SharedIndex >= 0 && SharedIndex < FPrintDevice->Printers().size() &&
                SharedIndex != FPrintDevice->PrinterIndex())
                FPrintDevice->SetPrinterIndex(SharedIndex);
        }
    }
    FDeviceTopOffset = FDeviceSettings->UnprintableTop();
    FDeviceLeftOffset = FDeviceSettings->UnprintableLeft();
    FOutputTarget = TQROutputTarget::otPageStore;
    FOutputState = TQROutputState::osReady;
    FPageCursor = 0;
    FPageStore = std::make_unique<TQRPageList>();
    FAnnouncedPages = 0;
    FScaleX = FScaleY = DefaultScale;
    FPreviewShowing = false;
    FPagesFinal = false;
}

TQRPrinter::~TQRPrinter()
{
    try {
        if (FOutputState != TQROutputState::osReady)
            DiscardPages();
    } catch (...) {
    }
    // A job the run left open is thrown away with the device.
    FPictureCanvas.reset();
    FOpenPagePicture.reset();
    FPageObjects.clear();
    if (FOwnDevice && FOwnDevice->Printing())
        FOwnDevice->Abort();
    FOwnDevice.reset();
    FDeviceSettings.reset();
    FPageStore.reset();
    // A preview control that still shows this printer lets go of it.
    if (auto* Attachment = dynamic_cast<TQRPrinterAttachment*>(FStatusWindow.data()))
        Attachment->DetachPrinter(this);
}

// ---- coordinates ---------------------------------------------------------------------------------------

int TQRPrinter::ToDeviceX(long double X) const
{
    return RoundEven((X - FDeviceLeftOffset) * FScaleX);
}

int TQRPrinter::ToDeviceY(long double Y) const
{
    return RoundEven((Y - FDeviceTopOffset) * FScaleY);
}

int TQRPrinter::ToDeviceWidth(long double W) const
{
    return RoundEven(W * FScaleX);
}

int TQRPrinter::ToDeviceHeight(long double H) const
{
    return RoundEven(H * FScaleY);
}

void TQRPrinter::SetScreenScales()
{
    FScaleY = ScreenPixelsPerInch / ResolutionDivisor;
    FScaleX = FScaleY;
}

TDeviceCaps TQRPrinter::DeviceCaps()
{
    if (!FCaps) {
        if (FPrintDevice->Printers().isEmpty())
            FCaps = TDeviceCaps{};
        else
            FCaps = FPrintDevice->Capabilities();
    }
    return *FCaps;
}

void TQRPrinter::SetDeviceScales(bool RunStart)
{
    const TDeviceCaps Caps = DeviceCaps();
    FScaleX = Caps.LogPixelsX / ResolutionDivisor;
    FScaleY = Caps.LogPixelsY / ResolutionDivisor;
    if (RunStart) {
        if (FScaleX < MissingResolution)
            FScaleX = DefaultScale;
        if (FScaleY < MissingResolution)
            FScaleY = DefaultScale;
    } else if (FScaleY < MissingResolution) {
        FScaleY = 1.0L;
    }
}

// ---- run control ---------------------------------------------------------------------------------------

void TQRPrinter::OpenOutput()
{
    FOpenPagePicture.reset();
    FAnnouncedPages = 0;
    FOutputCancelled = false;
    FCaps.reset();
    // A counting run leaves the device alone: the real run applies the settings (and fires the handler).
    if (FOutputTarget == TQROutputTarget::otPrinter && !FCountOnly)
        FDeviceSettings->ApplyToDevice();
    if (FOutputTarget == TQROutputTarget::otPrinter) {
        FDeviceTopOffset = FDeviceSettings->UnprintableTop();
        FDeviceLeftOffset = FDeviceSettings->UnprintableLeft();
    } else {
        FDeviceTopOffset = 0;
        FDeviceLeftOffset = 0;
    }
    if (FOutputState != TQROutputState::osReady)
        throw EQRError(QStringLiteral("QRPrinter not ready"));
    FPageCursor = 0;
    FPagesProduced = 0;
    FOutputState = TQROutputState::osRunning;
    if (FCountOnly) {
        if (FOutputTarget == TQROutputTarget::otPageStore)
            SetScreenScales();
        else
            SetDeviceScales(true);
    } else if (FOutputTarget == TQROutputTarget::otPageStore) {
        // With a second processor the pages are written into the store on a thread of their own while
        // the run goes on.
        FPageStore->SetWriteBehind(TQRPageList::WriteBehindGains());
        FPageStore->SetPageStream(std::make_unique<TQRStream>(FDeviceSettings->MemoryLimit()));
        SetScreenScales();
    } else {
        SetDeviceScales(true);
    }
}

bool TQRPrinter::PageInRange() const
{
    return !((FRangeFirst > 0 && FPagesProduced < FRangeFirst) ||
             (FRangeLast > 0 && FPagesProduced > FRangeLast));
}

void TQRPrinter::ClosePicturePage(bool Store)
{
    // Finishing the canvas completes the picture.
    FPictureCanvas.reset();
    FPageCanvas = nullptr;
    if (Store && FOpenPagePicture)
        FPageStore->AppendPage(*FOpenPagePicture);
    const std::unique_ptr<TMetafile> Closed = std::move(FOpenPagePicture);
    FPageObjects.clear();
    // The page is closed before the sink sees it: a sink that raises leaves no page open to be stored again.
    if (Store && Closed)
        if (auto* Sink = dynamic_cast<TQRPageSink*>(FStatusWindow.data()))
            Sink->PageStored(*Closed, FPageStore->StoredPageCount());
}

void TQRPrinter::PostPageAvailable()
{
    ++FAnnouncedPages;
    PostQRMessage(FStatusWindow, QRMessagePageAvailable, FAnnouncedPages);
}

void TQRPrinter::AdvancePage()
{
    if (FOutputState != TQROutputState::osRunning)
        throw EQRError(QStringLiteral("Illegal call to NewPage"));
    if (FCountOnly) {
        ++FPagesProduced;
        ++FPageCursor;
        StartCountedPage();
        return;
    }
    if (FPageCursor > 0) {
        if (FOutputTarget == TQROutputTarget::otPageStore) {
            ClosePicturePage(true);
        } else if (PageInRange()) {
            if (FPrintDevice->Printing() && FPagesProduced != FRangeLast)
                FPrintDevice->NewPage();
        } else {
            ClosePicturePage(false);
        }
        PostPageAvailable();
    }
    ++FPagesProduced;
    ++FPageCursor;
    if (FOutputTarget == TQROutputTarget::otPrinter && PageInRange())
        StartDevicePage();
    else
        StartPicturePage();
}

void TQRPrinter::StartPicturePage()
{
    FOpenPagePicture = std::make_unique<TMetafile>();
    FOpenPagePicture->SetWidth(ToDeviceWidth(LayoutPaperWidth()));
    FOpenPagePicture->SetHeight(ToDeviceHeight(LayoutPaperLength()));
    FPictureCanvas = std::make_unique<TMetafileCanvas>(FOpenPagePicture.get());
    FPageCanvas = FPictureCanvas.get();
    SetScreenScales();
    FPageObjects.clear();
}

void TQRPrinter::StartCountedPage()
{
    // The page is measured as the real run will measure it: at the device's resolution for a page the
    // printer prints, at the screen's for a recorded one. A fresh canvas per page, as a real page has.
    int PixelsPerInch = ScreenPixelsPerInch;
    if (FOutputTarget == TQROutputTarget::otPrinter && PageInRange()) {
        SetDeviceScales(false);
        if (const int Dpi = DeviceCaps().LogPixelsY; Dpi > 0)
            PixelsPerInch = Dpi;
    } else {
        SetScreenScales();
    }
    FPageObjects.clear();
    FCountingCanvas = std::make_unique<TNullCanvas>(PixelsPerInch);
    FPageCanvas = FCountingCanvas.get();
}

void TQRPrinter::EndCounting()
{
    FPageCanvas = nullptr;
    FCountingCanvas.reset();
    FPageObjects.clear();
    FPageCursor = 0;
    FOutputState = TQROutputState::osReady;
}

void TQRPrinter::StartDevicePage()
{
    if (!FPrintDevice->Printing()) {
        FPrintDevice->SetTitle(FJobTitle);
        FPrintDevice->BeginDoc();
    }
    // A running job has already opened its next page in NewPage.
    FPageCanvas = FPrintDevice->Canvas();
    SetDeviceScales(false);
}

void TQRPrinter::CloseOutput()
{
    if (FOutputState != TQROutputState::osRunning)
        return;
    if (FCountOnly) {
        EndCounting();
        return;
    }
    if (FOutputTarget == TQROutputTarget::otPrinter) {
        // A run cancelled on the way (the progress window's Cancel) is not printed in part: only a whole
        // run reaches the printer.
        if (FOutputCancelled) {
            AbandonOutput();
            return;
        }
        if (FOpenPagePicture)
            ClosePicturePage(false);
        FPageCanvas = nullptr;
        if (FPrintDevice->Printing()) {
            FPrintDevice->EndDoc(CancelQuery());
            if (FPrintDevice->Aborted()) {
                // Cancelled while the job was being handed over: the spooler withdrew it.
                FOutputState = TQROutputState::osComplete;
                return;
            }
        }
    } else if (FPagesProduced > 0) {
        ClosePicturePage(true);
    }
    // The final page count goes into the header before anyone can see the run complete: a preview's Save
    // handled while the messages below are processed copies the store as it stands.
    if (FOutputTarget == TQROutputTarget::otPageStore && FPageStore->PageStream())
        FPageStore->WriteHeader();
    FOutputState = TQROutputState::osComplete;
    PostPageAvailable();
    ProcessMessages();
    if (FOutputTarget != TQROutputTarget::otPageStore && FAfterPrintHandler)
        FAfterPrintHandler(this);
}

std::function<bool()> TQRPrinter::CancelQuery()
{
    // Cancel clicks and other requests waiting in the queue are handled while the job is handed over.
    return [this] {
        ProcessMessages();
        return FOutputCancelled;
    };
}

void TQRPrinter::AbandonOutput()
{
    if (FCountOnly) {
        EndCounting();
        return;
    }
    if (FOutputTarget == TQROutputTarget::otPrinter) {
        if (FOpenPagePicture)
            ClosePicturePage(false);
        FPageCanvas = nullptr;
        if (FPrintDevice->Printing())
            FPrintDevice->Abort();
    } else if (FOpenPagePicture) {
        ClosePicturePage(true);
    }
    FOutputState = TQROutputState::osComplete;
}

void TQRPrinter::DiscardPages()
{
    if (FOutputState == TQROutputState::osRunning)
        CancelOutput();
    FPageStore->ReleaseStream();
    FPageStore->ResetCount();
    FOutputState = TQROutputState::osReady;
}

void TQRPrinter::ReportProgress(int Percent)
{
    // The data loop reports after every record. A value already posted to the same window changes nothing
    // there, and a million posts cost seconds, so only a new value or a new window gets a message.
    const bool Repeat =
        FProgressPosted && Percent == FProgressPercent && FProgressWindow == FStatusWindow.data();
    FProgressPercent = Percent;
    if (Repeat || !FStatusWindow)
        return;
    PostQRMessage(FStatusWindow, QRMessageProgress, Percent);
    FProgressPosted = true;
    FProgressWindow = FStatusWindow.data();
}

// ---- pages and paper -----------------------------------------------------------------------------------

std::unique_ptr<TMetafile> TQRPrinter::StoredPage(int N)
{
    if (FOutputState == TQROutputState::osReady || FCountOnly || N < 1 || N > FPagesProduced)
        return nullptr;
    return FPageStore->ReadPage(N);
}

int TQRPrinter::LayoutPaperWidth() const
{
    if (FLayoutWidth > 0 && FLayoutLength > 0)
        return FLayoutWidth;
    return CurrentOrientation() == TPrinterOrientation::poPortrait ? PaperWidthValue() : PaperLengthValue();
}

int TQRPrinter::LayoutPaperLength() const
{
    if (FLayoutWidth > 0 && FLayoutLength > 0)
        return FLayoutLength;
    return CurrentOrientation() == TPrinterOrientation::poPortrait ? PaperLengthValue() : PaperWidthValue();
}

void TQRPrinter::SelectPrinter(int Index)
{
    if (!FPrintersAvailable || FDeviceSettings->UseStandardprinter())
        return;
    FPrintDevice->SetPrinterIndex(Index);
    // The newly chosen printer starts from its driver's defaults.
    FPrintDevice->ResetDeviceMode();
    FDeviceSettings->ReadFromDevice();
}

// ---- preview -------------------------------------------------------------------------------------------

void TQRPrinter::ShowPreview()
{
    if (FPreviewHandler) {
        FPreviewHandler(this);
        return;
    }
    const TQRPreviewInterfaceClass& Class = PreviewInterfaceClass();
    if (!Class)
        return;
    std::unique_ptr<TQRPreviewInterface> Interface = Class();
    if (Interface)
        FPreviewWindow = Interface->OpenPreview(this);
}

void TQRPrinter::SetPreviewShowing(bool Showing)
{
    struct TSetAtEnd
    {
        bool& Field;
        bool Value;
        ~TSetAtEnd() { Field = Value; }
    } SetAtEnd{FPreviewShowing, Showing};
    if (FPreviewShowing && !Showing) {
        if (FOutputState == TQROutputState::osRunning)
            CancelOutput();
        if (FAfterPreviewHandler)
            FAfterPreviewHandler(this);
    }
}

void TQRPrinter::NotifyPreviewClosed()
{
    FPreviewShowing = false;
    // The report may release this printer while it handles the message: nothing of it is used afterwards.
    SendQRMessage(FReportWindow, QRMessagePreviewClosed, 0, reinterpret_cast<qintptr>(this));
}

void TQRPrinter::SetOutlineView(TQROutlineNodes* View)
{
    FOutlineView = View;
    if (View)
        FPageStore->Outline().AttachNodes(View);
}

// ---- links ---------------------------------------------------------------------------------------------

void TQRPrinter::FollowLink(const QString& Link)
{
    const QString Prefix = Link.left(4).toUpper();
    if (Prefix == QLatin1String("EXT:")) {
        OpenExternally(Link.mid(4));
    } else if (Prefix == QLatin1String("INT:")) {
        OfferToHandlers(this, Link.mid(4));
    } else if (!OfferToHandlers(this, Link)) {
        OpenExternally(Link);
    }
}

// ---- stored pages on the device -----------------------------------------------------------------------

void TQRPrinter::PrintStoredPages()
{
    if (FReportWindow && !FPagesFinal && !FDeviceSettings->PrintMetaFile() &&
        FOutputState == TQROutputState::osComplete) {
        PostQRMessage(FReportWindow, QRMessagePrintAgain);
        return;
    }
    if (FOutputState != TQROutputState::osComplete || !FPrintersAvailable)
        return;
    const bool ShowProgress = FCreatorReport && FCreatorReport->ReportShowProgress();
    const int First = FRangeFirst != 0 ? FRangeFirst : 1;
    const int Last = FRangeLast != 0 ? FRangeLast : FPagesProduced;
    // An empty range prints nothing: a job begun for it would still put out one blank sheet.
    if (First > Last)
        return;
    TPrinter& Device = *FPrintDevice;
    QObject* Progress = nullptr;
    std::unique_ptr<TQRProgressInterface> ProgressUi;
    try {
        Device.SetTitle(FJobTitle);
        if (Device.Printing())
            Device.Abort();
        FDeviceSettings->ApplyToDevice();
        Device.BeginDoc();
        if (ShowProgress && ProgressInterfaceClass()) {
            ProgressUi = ProgressInterfaceClass()();
            if (ProgressUi) {
                Progress = ProgressUi->OpenProgress(this, true);
                FStatusWindow = Progress;
            }
        }
        const long double Px = FDeviceSettings->PixelsPerInchX() / ResolutionDivisor;
        const long double Py = FDeviceSettings->PixelsPerInchY() / ResolutionDivisor;
        const int UnprintableLeft = FDeviceSettings->UnprintableLeft();
        const int UnprintableTop = FDeviceSettings->UnprintableTop();
        for (int I = First; I <= Last; ++I) {
            ProcessMessages();
            if (ShowProgress)
                ReportProgress(RoundEven(static_cast<long double>(I - First + 1) / (Last - First + 1) * 100));
            if (FPageCursor > 0 && FPageCursor <= FPagesProduced)
                FPageCursor = I;
            if (std::unique_ptr<TMetafile> Picture = StoredPage(I)) {
                // The report's page size places the picture; a loaded file without a report uses the page's
                // own.
                long double W, L;
                if (FCreatorReport) {
                    W = FCreatorReport->ReportPageWidth();
                    L = FCreatorReport->ReportPageLength();
                } else {
                    W = Picture->Width() / (ScreenPixelsPerInch / ResolutionDivisor);
                    L = Picture->Height() / (ScreenPixelsPerInch / ResolutionDivisor);
                }
                const QRect Target(QPoint(-RoundEven(UnprintableLeft * Px), -RoundEven(UnprintableTop * Py)),
                                   QPoint(RoundEven((W - UnprintableLeft) * Px) - 1,
                                          RoundEven((L - UnprintableTop) * Py) - 1));
                if (TCanvas* Canvas = Device.Canvas())
                    Canvas->StretchDraw(Target, *Picture);
            }
            if (I < Last)
                Device.NewPage();
            if (FOutputCancelled) {
                Device.Abort();
                break;
            }
        }
        if (ProgressUi && Progress) {
            if (FStatusWindow == Progress)
                FStatusWindow = nullptr;
            ProgressUi->CloseProgress(Progress);
            Progress = nullptr;
        }
        if (FCreatorReport)
            FCreatorReport->ReportAfterPrint();
    } catch (...) {
        if (ProgressUi && Progress) {
            if (FStatusWindow == Progress)
                FStatusWindow = nullptr;
            ProgressUi->CloseProgress(Progress);
        }
        // A failure half-way throws the job away: the pages before it are no use without the rest.
        if (Device.Printing())
            Device.Abort();
        throw;
    }
    if (Device.Printing()) {
        if (FOutputCancelled)
            Device.Abort();
        else
            Device.EndDoc(CancelQuery());
    }
}

// ---- saved report files --------------------------------------------------------------------------------

void TQRPrinter::LoadSavedReport(const QString& Path)
{
    if (FOutputState != TQROutputState::osReady)
        DiscardPages();
    FPageStore->OpenSavedFile(Path);
    FPagesProduced = FPageStore->StoredPageCount();
    // The file's pages bring their own paper.
    FLayoutWidth = FLayoutLength = 0;
    SetScreenScales();
    if (FPagesProduced > 0) {
        std::unique_ptr<TMetafile> First = FPageStore->ReadPage(1);
        if (First) {
            for (const TQRPaperMatch& M :
                 PaperMatches(First->Width(), First->Height(), ScreenPixelsPerInch)) {
                FDeviceSettings->TrySetPaperSize(M.Size);
                FDeviceSettings->TrySetOrientation(M.Orientation);
            }
        }
    }
    FOutputState = TQROutputState::osComplete;
    FPagesFinal = true;
    SetPagesFromFile(true);
}

void TQRPrinter::SaveReportFile(const QString& Path)
{
    if (FOutputState != TQROutputState::osComplete)
        return;
    FPageStore->SaveAsFile(Path);
}

} // namespace folio
