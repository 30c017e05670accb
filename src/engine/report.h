#pragma once
// The report object: one whole report definition and the build that turns it into pages.

#include "engine/band.h"
#include "engine/basepanel.h"
#include "engine/page.h"
#include "expr/environment.h"
#include "expr/runtotals.h"
#include "platform/core/visibility.h"
#include "platform/data/dataset.h"
#include "printer/printer.h"
#include "printer/reportprintersettings.h"

#include <QHash>
#include <QList>
#include <QPainter>
#include <QStringList>
#include <functional>
#include <memory>

namespace folio {

class TQRController;
class TQRCustomController;
class TQRCustomReport;
class TQRPrintable;

// The Bands switches of a report: read from and written to its band list, never stored.
class FOLIO_EXPORT TQRReportBands : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool HasTitle READ HasTitle WRITE SetHasTitle STORED false)
    Q_PROPERTY(bool HasPageHeader READ HasPageHeader WRITE SetHasPageHeader STORED false)
    Q_PROPERTY(bool HasColumnHeader READ HasColumnHeader WRITE SetHasColumnHeader STORED false)
    Q_PROPERTY(bool HasDetail READ HasDetail WRITE SetHasDetail STORED false)
    Q_PROPERTY(bool HasPageFooter READ HasPageFooter WRITE SetHasPageFooter STORED false)
    Q_PROPERTY(bool HasSummary READ HasSummary WRITE SetHasSummary STORED false)
public:
    explicit TQRReportBands(TQRCustomReport* Report);

    bool HasBand(TQRBandType Type) const;
    // True creates a band of the type (when none exists), false frees the first one (when one exists).
    void SetBand(TQRBandType Type, bool Value);

    bool HasTitle() const { return HasBand(rbTitle); }
    void SetHasTitle(bool V) { SetBand(rbTitle, V); }
    bool HasPageHeader() const { return HasBand(rbPageHeader); }
    void SetHasPageHeader(bool V) { SetBand(rbPageHeader, V); }
    bool HasColumnHeader() const { return HasBand(rbColumnHeader); }
    void SetHasColumnHeader(bool V) { SetBand(rbColumnHeader, V); }
    bool HasDetail() const { return HasBand(rbDetail); }
    void SetHasDetail(bool V) { SetBand(rbDetail, V); }
    bool HasPageFooter() const { return HasBand(rbPageFooter); }
    void SetHasPageFooter(bool V) { SetBand(rbPageFooter, V); }
    bool HasSummary() const { return HasBand(rbSummary); }
    void SetHasSummary(bool V) { SetBand(rbSummary, V); }

private:
    TQRCustomReport* FReport;
};

namespace qrreport {
Q_NAMESPACE_EXPORT(FOLIO_EXPORT)
// Report options.
enum TQROption { FirstPageHeader = 1, LastPageFooter = 2, Compression = 4 };
Q_DECLARE_FLAGS(TQROptions, TQROption)
Q_FLAG_NS(TQROptions)
// Zoom rule of the preview.
enum class TQRZoomState { qrZoomToFit, qrZoomToWidth, qrZoomOther };
Q_ENUM_NS(TQRZoomState)
// Style and initial state of the preview window.
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
Q_ENUM_NS(TFormStyle)
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)
} // namespace qrreport
using qrreport::TFormStyle;
using qrreport::TQROption;
using qrreport::TQROptions;
using qrreport::TQRZoomState;
using qrreport::TWindowState;

// The report object: paper, bands and the data link of one report, and the build of its pages on a
// report printer with the page and column bookkeeping that bands rely on. Bands and printables placed on
// it are the components it owns. All run lengths are native (tenths of a millimetre) in page
// coordinates from the paper's top-left corner.
class FOLIO_EXPORT TQRCustomReport : public TQRBasePanel, public TQRReportHost, public TQRPrinterReport
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TBeforePrintEvent = std::function<void(TQRCustomReport* Sender, bool& PrintReport)>;
    using TPageEvent = std::function<void(TQRCustomReport* Sender)>;

    explicit TQRCustomReport(TComponent* AOwner = nullptr);
    ~TQRCustomReport() override;

    // ---- Outputs ----

    // Builds into a page store shown in a preview; returns when the preview is closed.
    void RunPreview();
    // Builds straight onto the printer device.
    void RunPrint();
    // Builds into the page store of a new report printer that the caller then owns, without a preview
    // (headless rendering); null when a build of this report is running.
    // StatusWindow receives the printer's progress and page messages.
    std::unique_ptr<TQRPrinter> BuildToPageStore(QObject* StatusWindow = nullptr);
    // Stops a running build: sets CancelRequested and cancels the printer's output.
    void RequestCancel();
    // The build (guarded by Idle; restores the report's state however it ends).
    virtual void BuildPages();

    // ---- Run operations (called by bands, groups and controllers) ----

    // Native height left on the page above the footer area; 0 when idle or before the first page.
    int SpaceLeft() const;
    // Aligns a bottom-aligned band, then prints it; null does nothing.
    void EmitBand(TQRCustomBand* Band);
    void OpenPage();
    void ClosePage();
    // Next column, or a new page after the last column.
    void AdvanceColumn();
    // Forced page break (the first one after a title or first column header is swallowed).
    void BreakPage();
    // Forced column break (the first one in column 1 is swallowed, once per build).
    void BreakColumn();
    // True while a page or column is being started (its page header, column header and repeated group
    // headers print): breaks are refused then, so a header that cannot fit prints where it stands.
    bool StartingColumn() const { return FStartingColumn; }
    // True while nothing but the headers has printed in the current column: a band that does not fit
    // here would not fit after a break either, so it prints here, cut at the room's end.
    bool ColumnIsFresh() const;
    // Takes the current position as the start of the column (after its headers).
    void MarkColumnFresh();
    // A band other than the column's headers printed: the column is no longer fresh, even when the band
    // took no height (so a row that cannot fit cannot keep a column fresh for the next one).
    void NoteBandPrinted()
    {
        if (!FStartingColumn)
            FFreshPage = -1;
    }
    // The page's length down the paper (native): the report's own paper, for every room check, bottom
    // alignment and footer.
    long double PageLength() const;
    // The native y where the page's room for bands ends (the top of the footer area).
    int RoomEnd() const;
    // The native y of the bottom margin.
    int PageEnd() const;
    // What the last build could not print as designed (a band cut at the page's end, text cut in a page
    // footer), one line each, for the caller to show; the build itself went on.
    const QStringList& RunWarnings() const { return FRunWarnings; }
    void AddRunWarning(const QString& Text);

    // Refuses a page no build or design painting can lay out: a Custom paper without area, a paper or a
    // margin beyond MaxPaperLength, more columns than fit the printable width at one screen pixel each.
    // Raises EQRError naming the setting. Checked when a definition is loaded and when a build or a design
    // painting starts (a definition is outside input: 2,000,000,000 columns must not reach the layout).
    void CheckPageBounds() const;
    static constexpr long double MaxPaperLength = 100000; // 10 m in tenths of a millimetre
    // The most pages one build may make; the build stops with an error at the next page. 1,000,000 at
    // start (a definition must not fill the disk with a page store that never ends).
    static int MaxPages();
    static void SetMaxPages(int Pages);

    // ---- Run state ----

    bool Idle() const { return FIdle; }
    bool CancelRequested() const { return FCancelRequested; }
    bool RunComplete() const { return FRunComplete; }
    // The counting pass of a DoublePass build is running: pages are laid out and counted but not kept.
    // Handlers that fire in both passes (OnStartPage, OnEndPage, OnNeedData, a band's BeforePrint) read it
    // to do their side effects once.
    bool FirstPass() const { return FTotals.FirstPass; }
    // The page total of the current DoublePass build (what PAGECOUNT gives); 0 before it is counted.
    int PageCount() const { return FTotals.FirstPass ? 0 : FTotals.PageCount; }
    int CurrentPage() const { return FCurrentPage; }
    int CurrentColumn() const { return FCurrentColumn; }
    int CursorX() const { return FCursorX; }
    void SetCursorX(int Value) { FCursorX = Value; }
    int CursorY() const { return FCursorY; }
    void SetCursorY(int Value) { FCursorY = Value; }
    int ColumnTop() const { return FColumnTop; }
    long double FooterReserve() const { return FFooterReserve; }
    bool HeaderJustPrinted() const { return FHeaderJustPrinted; }
    void SetHeaderJustPrinted(bool Value) { FHeaderJustPrinted = Value; }
    bool ColumnBreakArmed() const { return FColumnBreakArmed; }
    TQRPrinter* ReportPrinter() const { return FReportPrinter; }
    // Datasets that expressions may name; exists only during a build.
    TQRDataSetList* RunDataSets() const { return FRunDataSets.get(); }
    // The report's data controller (the root of the controller tree).
    TQRCustomController* Controller() const { return FController; }

    // Lets the platform handle pending messages (the build calls it once per record). With a pump
    // interval set, messages are handled at most once per interval, so that a fast build does not spend
    // its time in the pump while the window still answers within that interval.
    void ProcessMessages();
    // Milliseconds between two pumps of a build; 0 pumps at every call.
    static int PumpInterval();
    static void SetPumpInterval(int Milliseconds);

    // ---- Band list ----

    const QList<TQRCustomBand*>& BandList() const { return FBandList; }
    TQRCustomBand* FindBandOfType(TQRBandType Type) const;
    void AddBand(TQRCustomBand* Band);
    void RemoveBand(TQRCustomBand* Band);
    // Page headers, titles, column headers, the controller's bands, page footers, then the rest.
    void OrderBands();
    // The child band that follows Parent: the first child band of the list naming Parent as its parent.
    // Looked up in an index of the list, because every band asks after each print and a definition may
    // hold thousands of bands.
    TQRChildBand* ChildBandOf(const TQRCustomBand* Parent) const;
    // Called when a band's type or a child's parent changes: the index is made again at the next lookup.
    void ChildBandsChanged() { FChildIndexValid = false; }
    // Stacks the bands on the surface and gives them their widths (full or one column).
    void PlaceBands() override;
    // A new band of the type, owned by the report, named from the type's prefix.
    TQRBand* CreateBandOfType(TQRBandType Type);
    TQRReportBands* Bands() const { return FBands; }

    // Text measurement on the 96 pixels-per-inch measuring device: height of "A", width + 1.
    int MeasureTextHeight(const TFont& Font, const QString& Text) const;
    int MeasureTextWidth(const TFont& Font, const QString& Text) const;

    // Drops the cached page picture and asks for a repaint (once until painted).
    void RefreshDesignSurface();
    // The prepared page shown over the design surface (page 1 of the last build it followed), or null.
    const TMetafile* DesignPageImage() const { return FDesignPageImage.get(); }
    // Paints the design surface: panel, page picture, rulers, margin box, page frame, column marks, and
    // every band with its controls, at the current zoom.
    QImage PaintDesignImage();
    // Paints the same onto Painter in the report's pixels. Bands and controls wholly outside Exposed (when
    // it is not empty) are left out. Raises EQRError for a page no painting can lay out.
    void PaintDesignSurface(QPainter& Painter, const QRect& Exposed = QRect());

    // ---- Settings ----

    TQRPage* Page() const { return FPage; }
    TQRReportPrinterSettings* PrinterSettings() const { return FPrinterSettings; }
    // The complete choice of the last accepted print dialog.
    TQRPrinterSettings* PrintSetupChoice() const { return FPrintSetupChoice; }
    TQREvEnvironment* Functions() const { return FFunctions; }
    TQRUnit Units() const { return FPage->CurrentUnit(); }
    // Selects the unit on the page, every band's size and every printable's size.
    virtual void SetUnits(TQRUnit Value);
    int Zoom() const { return PanelZoom(); }
    // 1..300; anything else is ignored.
    void SetZoom(int Value);
    TQROptions Options() const { return FOptions; }
    void SetOptions(TQROptions Value) { FOptions = Value; }
    QString ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const QString& Value) { FReportTitle = Value; }
    // Gives the report variable Name (an entry of Functions, added when the report has none) a value from
    // outside for the runs that follow, as ReportTitle gives REPORTTITLE its text: a program or a batch job
    // fills in a report made for many customers. The entry becomes a constant of the value's kind (texts
    // are cut to 255 characters, as every expression text is).
    void SetVariableValue(const QString& Name, const TQREvValue& Value);
    bool PrintIfEmpty() const;
    virtual void SetPrintIfEmpty(bool Value);
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { FShowProgress = Value; }
    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool Value) { FSnapToGrid = Value; }
    QString BackImageControl() const { return FBackImageControl; }
    void SetBackImageControl(const QString& Value) { FBackImageControl = Value; }
    QStringList Description() const { return FDescription; }
    void SetDescription(const QStringList& Value) { FDescription = Value; }
    TFormStyle PrevFormStyle() const { return FPrevFormStyle; }
    void SetPrevFormStyle(TFormStyle V) { FPrevFormStyle = V; }
    TWindowState PreviewInitialState() const { return FPreviewInitialState; }
    void SetPreviewInitialState(TWindowState V) { FPreviewInitialState = V; }
    // A stored value of 0 or less reads as 500.
    int PreviewWidth() const { return FPreviewWidth > 0 ? FPreviewWidth : 500; }
    void SetPreviewWidth(int V) { FPreviewWidth = V; }
    int PreviewHeight() const { return FPreviewHeight > 0 ? FPreviewHeight : 500; }
    void SetPreviewHeight(int V) { FPreviewHeight = V; }
    bool PrevShowThumbs() const { return FPrevShowThumbs; }
    void SetPrevShowThumbs(bool V) { FPrevShowThumbs = V; }
    bool PrevShowSearch() const { return FPrevShowSearch; }
    void SetPrevShowSearch(bool V) { FPrevShowSearch = V; }
    TQRZoomState PrevInitialZoom() const { return FPrevInitialZoom; }
    void SetPrevInitialZoom(TQRZoomState V) { FPrevInitialZoom = V; }
    // Build twice: first only counting the pages (none is recorded), then for real with PAGECOUNT holding
    // the total. Off by default: a single pass costs half as much.
    bool DoublePass() const { return FDoublePass; }
    void SetDoublePass(bool Value) { FDoublePass = Value; }

    // ---- Events (a handler set in code, or a handler named in the definition) ----

    void SetOnBeforePrint(TBeforePrintEvent H) { FOnBeforePrint = std::move(H); }
    void SetOnStartPage(TPageEvent H) { FOnStartPage = std::move(H); }
    void SetOnEndPage(TPageEvent H) { FOnEndPage = std::move(H); }
    void SetOnAfterPreview(TNotifyEvent H) { FOnAfterPreview = std::move(H); }
    void SetOnAfterPrint(TNotifyEvent H) { FOnAfterPrint = std::move(H); }
    void SetOnApplyPrinterSettings(TQRPrinterEvent H) { FOnApplyPrinterSettings = std::move(H); }
    void SetOnGetPrinterSettings(TQRPrinterEvent H) { FOnGetPrinterSettings = std::move(H); }
    // Replaces the standard preview window; Sender is the report printer.
    void SetOnPreview(TNotifyEvent H) { FOnPreview = std::move(H); }
    QString BeforePrintName() const { return FBeforePrintName; }
    void SetBeforePrintName(const QString& V) { FBeforePrintName = V; }
    QString OnStartPageName() const { return FOnStartPageName; }
    void SetOnStartPageName(const QString& V) { FOnStartPageName = V; }
    QString OnEndPageName() const { return FOnEndPageName; }
    void SetOnEndPageName(const QString& V) { FOnEndPageName = V; }
    QString AfterPreviewName() const { return FAfterPreviewName; }
    void SetAfterPreviewName(const QString& V) { FAfterPreviewName = V; }
    QString AfterPrintName() const { return FAfterPrintName; }
    void SetAfterPrintName(const QString& V) { FAfterPrintName = V; }
    QString OnPreviewName() const { return FOnPreviewName; }
    void SetOnPreviewName(const QString& V) { FOnPreviewName = V; }
    QString OnNeedDataName() const { return FOnNeedDataName; }
    void SetOnNeedDataName(const QString& V) { FOnNeedDataName = V; }
    QString OnGetPrinterSettingsName() const { return FOnGetPrinterSettingsName; }
    void SetOnGetPrinterSettingsName(const QString& V) { FOnGetPrinterSettingsName = V; }
    QString OnApplyPrinterSettingsName() const { return FOnApplyPrinterSettingsName; }
    void SetOnApplyPrinterSettingsName(const QString& V) { FOnApplyPrinterSettingsName = V; }

    // ---- Virtual operations ----

    // Runs the controller's data loop.
    virtual void RunDataLoop();
    virtual void PaintColumnLines(TCanvas& Canvas);
    virtual void PaintMarginBox(TCanvas& Canvas);
    virtual void PaintPageFrame(TCanvas& Canvas);
    // Gives the controller its detail, header and footer bands (the report class does).
    virtual void AssignControllerBands() {}
    // Registers a printable with the report's controller for data-advance notices.
    virtual void AddPrintClient(TQRPrintable* Printable);

    // ---- TQRReportHost ----
    long double HostFontSize() const override;
    void SetHostWidth(int Pixels) override;
    void SetHostHeight(int Pixels) override;
    void RepaintHost() override { RefreshDesignSurface(); }
    void ReselectUnits() override { SetUnits(Units()); }

    // ---- TQRPrinterReport ----
    QObject* ReportObject() override { return this; }
    const TQRPrinterSettings& ReportPrinterSettings() const override { return *FPrinterSettings; }
    bool ReportShowProgress() const override { return FShowProgress; }
    void ReportAfterPrint() override { FireNotify(FOnAfterPrint, "AfterPrint", FAfterPrintName, this); }
    long double ReportPageWidth() const override;
    long double ReportPageLength() const override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetPanelZoom(int Zoom) override;
    void Loaded() override;
    void LoadFinished() override;
    void Invalidate() override { RefreshDesignSurface(); }

protected:
    bool event(QEvent* E) override;
    bool GridLabels() const override { return true; }
    // Internal steps of the outputs.
    bool AcquirePrinter();
    void ApplyPrinterSettings();
    void ComputeFooterReserve();
    void DrawPageOverlay();
    // The report window's messages: the printer's preview closed, and the request to print again.
    void PreviewClosed(TQRPrinter* Printer);

    void FireBeforePrint(bool& PrintReport);
    void FirePageEvent(const TPageEvent& Handler, const char* Property, const QString& Name);
    void FireNotify(const TNotifyEvent& Handler, const char* Property, const QString& Name, QObject* Sender);
    // The printer-settings handler set in code, else one calling the handler the definition names.
    TQRPrinterEvent PrinterHandler(const TQRPrinterEvent& Handler, const char* Property, const QString& Name,
                                   TQRPrinter* Printer);

    TQRCustomController* FController = nullptr; // owned
    QList<TQRCustomBand*> FBandList;
    mutable QHash<const TQRCustomBand*, TQRChildBand*> FChildIndex; // by parent, made from FBandList
    mutable bool FChildIndexValid = false;

private:
    void CollectDataSets(TComponent* Holder);
    // One pass of the build: the output opened, the data loop run, the output closed or abandoned.
    void RunPass();
    void ReleasePrinter(TQRPrinter* Printer);

    TQRPage* FPage;
    TQRReportPrinterSettings* FPrinterSettings;
    TQRPrinterSettings* FPrintSetupChoice;
    TQREvEnvironment* FFunctions;
    TQRReportBands* FBands;
    TQROptions FOptions = TQROptions(qrreport::FirstPageHeader) | qrreport::LastPageFooter;
    QString FReportTitle;
    QList<QPair<QString, TQREvValue>> FVariableValues; // by upper-cased name, in the order given
    bool FShowProgress = true;
    bool FSnapToGrid = true;
    QString FBackImageControl;
    QStringList FDescription;
    TFormStyle FPrevFormStyle = TFormStyle::fsNormal;
    TWindowState FPreviewInitialState = TWindowState::wsNormal;
    int FPreviewWidth = 500;
    int FPreviewHeight = 500;
    bool FPrevShowThumbs = true;
    bool FPrevShowSearch = true;
    TQRZoomState FPrevInitialZoom = TQRZoomState::qrZoomToFit;
    bool FDoublePass = false;

    // Run state.
    bool FIdle = true;
    bool FCancelRequested = false;
    bool FRunComplete = false;
    int FCurrentPage = 0;
    int FCurrentColumn = 1;
    int FCursorX = 0;
    int FCursorY = -1;
    int FColumnTop = 0;
    long double FFooterReserve = 0;
    bool FHeaderJustPrinted = false;
    bool FColumnBreakArmed = false;
    bool FStartingColumn = false;
    int FFreshPage = 0, FFreshColumn = 0, FFreshCursorY = -1;
    QStringList FRunWarnings;
    TQRRunTotals FTotals;                 // what PAGECOUNT reads during a build
    TQRPrinter* FReportPrinter = nullptr; // owned
    QList<TQRPrinter*> FShowingPrinters;  // printers of earlier previews still open, owned
    std::unique_ptr<TQRDataSetList> FRunDataSets;
    TQREvElement* FPageNumberEntry = nullptr;
    TQREvElement* FColumnNumberEntry = nullptr;
    bool FRepaintPending = false;
    // Set from Loaded to LoadFinished: the bands, still loading, are ordered and placed once at the end.
    bool FPlacingHeld = false;
    std::unique_ptr<TMetafile> FDesignPageImage; // a prepared page shown over the design surface

    QString FBeforePrintName, FOnStartPageName, FOnEndPageName, FAfterPreviewName, FAfterPrintName,
        FOnPreviewName, FOnNeedDataName, FOnGetPrinterSettingsName, FOnApplyPrinterSettingsName;
    TBeforePrintEvent FOnBeforePrint;
    TPageEvent FOnStartPage, FOnEndPage;
    TNotifyEvent FOnAfterPreview, FOnAfterPrint, FOnPreview;
    TQRPrinterEvent FOnApplyPrinterSettings, FOnGetPrinterSettings;

    friend class TQRReport;
};

// The report as placed on a window: publishes the settings and drives its data through a TQRController
// whose detail, header and footer bands are the first detail, title and summary bands.
class FOLIO_EXPORT TQRReport : public TQRCustomReport
{
    Q_OBJECT
    Q_CLASSINFO("ident:AfterPreview", "true")
    Q_CLASSINFO("handler:AfterPreview", "(TObject*)")
    Q_CLASSINFO("ident:AfterPrint", "true")
    Q_CLASSINFO("handler:AfterPrint", "(TObject*)")
    Q_CLASSINFO("ident:BeforePrint", "true")
    Q_CLASSINFO("handler:BeforePrint", "(TQRCustomReport*, bool&)")
    Q_CLASSINFO("ident:OnEndPage", "true")
    Q_CLASSINFO("handler:OnEndPage", "(TQRCustomReport*)")
    Q_CLASSINFO("ident:OnStartPage", "true")
    Q_CLASSINFO("handler:OnStartPage", "(TQRCustomReport*)")
    Q_CLASSINFO("ident:OnNeedData", "true")
    Q_CLASSINFO("handler:OnNeedData", "(TObject*, bool&)")
    Q_CLASSINFO("ident:OnPreview", "true")
    Q_CLASSINFO("handler:OnPreview", "(TObject*)")
    Q_CLASSINFO("ident:OnGetPrinterSettings", "true")
    Q_CLASSINFO("handler:OnGetPrinterSettings", "(TObject*, bool&, TDeviceMode*)")
    Q_CLASSINFO("ident:OnApplyPrinterSettings", "true")
    Q_CLASSINFO("handler:OnApplyPrinterSettings", "(TObject*, bool&, TDeviceMode*)")
    Q_CLASSINFO("default:PrintIfEmpty", "True")
    Q_CLASSINFO("default:ShowProgress", "True")
    Q_CLASSINFO("default:SnapToGrid", "True")
    Q_CLASSINFO("default:Zoom", "100")
    Q_CLASSINFO("default:PrevFormStyle", "fsNormal")
    Q_CLASSINFO("default:PreviewInitialState", "wsNormal")
    Q_CLASSINFO("default:PrevShowThumbs", "True")
    Q_CLASSINFO("default:PrevShowSearch", "True")
    Q_CLASSINFO("default:PrevInitialZoom", "qrZoomToFit")
    Q_CLASSINFO("default:DoublePass", "False")
    // The place of the report on its window is stored; its size follows from the page's values.
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(int Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(folio::TQRFrame* Frame READ Frame)
    Q_PROPERTY(QString AfterPreview READ AfterPreviewName WRITE SetAfterPreviewName)
    Q_PROPERTY(QString AfterPrint READ AfterPrintName WRITE SetAfterPrintName)
    Q_PROPERTY(QString BackImageControl READ BackImageControl WRITE SetBackImageControl)
    Q_PROPERTY(folio::TQRReportBands* Bands READ Bands)
    Q_PROPERTY(QString BeforePrint READ BeforePrintName WRITE SetBeforePrintName)
    Q_PROPERTY(folio::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QStringList Description READ Description WRITE SetDescription)
    Q_PROPERTY(bool DoublePass READ DoublePass WRITE SetDoublePass)
    Q_PROPERTY(folio::TFont* Font READ Font)
    Q_PROPERTY(folio::TQREvEnvironment* Functions READ Functions)
    Q_PROPERTY(QString OnEndPage READ OnEndPageName WRITE SetOnEndPageName)
    Q_PROPERTY(QString OnNeedData READ OnNeedDataName WRITE SetOnNeedDataName)
    Q_PROPERTY(QString OnPreview READ OnPreviewName WRITE SetOnPreviewName)
    Q_PROPERTY(QString OnStartPage READ OnStartPageName WRITE SetOnStartPageName)
    Q_PROPERTY(QString OnGetPrinterSettings READ OnGetPrinterSettingsName WRITE SetOnGetPrinterSettingsName)
    Q_PROPERTY(
        QString OnApplyPrinterSettings READ OnApplyPrinterSettingsName WRITE SetOnApplyPrinterSettingsName)
    Q_PROPERTY(folio::qrreport::TQROptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(folio::TQRPage* Page READ Page)
    Q_PROPERTY(folio::TQRReportPrinterSettings* PrinterSettings READ PrinterSettings)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)
    Q_PROPERTY(bool SnapToGrid READ SnapToGrid WRITE SetSnapToGrid)
    Q_PROPERTY(folio::qrunit::TQRUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(folio::qrreport::TFormStyle PrevFormStyle READ PrevFormStyle WRITE SetPrevFormStyle)
    Q_PROPERTY(folio::qrreport::TWindowState PreviewInitialState READ PreviewInitialState WRITE
                   SetPreviewInitialState)
    Q_PROPERTY(int PreviewWidth READ PreviewWidth WRITE SetPreviewWidth)
    Q_PROPERTY(int PreviewHeight READ PreviewHeight WRITE SetPreviewHeight)
    Q_PROPERTY(bool PrevShowThumbs READ PrevShowThumbs WRITE SetPrevShowThumbs)
    Q_PROPERTY(bool PrevShowSearch READ PrevShowSearch WRITE SetPrevShowSearch)
    Q_PROPERTY(folio::qrreport::TQRZoomState PrevInitialZoom READ PrevInitialZoom WRITE SetPrevInitialZoom)
public:
    explicit TQRReport(TComponent* AOwner = nullptr);

    TDataSet* DataSet() const;
    // Held by the controller; dropped when the dataset is destroyed.
    void SetDataSet(TDataSet* Value);
    // Data without a dataset: called for each record (MoreData true on the first call only).
    void SetOnNeedData(std::function<void(QObject* Sender, bool& MoreData)> H) { FOnNeedData = std::move(H); }
    // Records the progress percentage is computed against: the active dataset's count, else 1.
    int RecordCount() const;

    void RunDataLoop() override;
    void AssignControllerBands() override;

private:
    std::function<void(QObject* Sender, bool& MoreData)> FOnNeedData;
};

} // namespace folio

Q_DECLARE_OPERATORS_FOR_FLAGS(folio::qrreport::TQROptions)
