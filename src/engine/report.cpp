// The report object: outputs, the build, page and column bookkeeping, band list and design surface.
#include "engine/report.h"

#include "engine/controller.h"
#include "engine/handlers.h"
#include "engine/printable.h"
#include "platform/core/termination.h"
#include "platform/data/dataset.h"
#include "platform/graphics/imagealloc.h"
#include "platform/graphics/paintercanvas.h"
#include "printer/messages.h"
#include "printer/previewinterface.h"
#include "printer/printer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSet>
#include <cmath>
#include <utility>

namespace folio {

namespace {

// This uses the same rounding as the pixel bounds that printable sizes push to their controls, so
// bands placed here line up with them.
int Round(long double V)
{
    return TQRUnitBase::RoundToPixels(V);
}

// Bands that span the full printable width rather than one column.
bool FullWidthType(TQRBandType T)
{
    // Any other type, column headers and details included, gets one column's width in PlaceBands.
    return T == rbTitle || T == rbPageHeader || T == rbPageFooter || T == rbSummary || T == rbOverlay;
}

// The type that decides a band's width: a child band takes the first non-child band up its chain.
TQRBandType PlacingType(TQRCustomBand* B)
{
    // Seen stops the walk if a chain of parents loops back on itself. The walk also stops at a
    // child band that is not of type rbChild or has no parent, and that band's own type then
    // decides.
    QList<TQRCustomBand*> Seen;
    while (auto* C = qobject_cast<TQRChildBand*>(B)) {
        if (C->BandType() != rbChild || !C->ParentBand() || Seen.contains(C))
            break;
        Seen.append(C);
        B = C->ParentBand();
    }
    // For example, a child of a child of a summary band gives rbSummary, so the whole chain spans
    // the full width.
    return B->BandType();
}

} // namespace

// ---- TQRReportBands ----

TQRReportBands::TQRReportBands(TQRCustomReport* Report) : TPersistent(Report), FReport(Report) {}

bool TQRReportBands::HasBand(TQRBandType Type) const
{
    return FReport->FindBandOfType(Type) != nullptr;
}

// A band is created or deleted only when the wanted state differs, so setting true twice makes one
// band. Deleting removes only the first band of that type in the list.
void TQRReportBands::SetBand(TQRBandType Type, bool Value)
{
    if (Value == HasBand(Type))
        return;
    if (Value)
        FReport->CreateBandOfType(Type);
    else
        delete FReport->FindBandOfType(Type);
}

// ---- Creation ----

TQRCustomReport::TQRCustomReport(TComponent* AOwner)
    : TQRBasePanel(AOwner), FPage(nullptr), FPrinterSettings(new TQRReportPrinterSettings(this)),
      FPrintSetupChoice(new TQRPrinterSettings(this)), FFunctions(new TQREvEnvironment(this)),
      FBands(new TQRReportBands(this))
{
    // The report reads pages from its own build rather than from a file by default.
    SetPagesFromFile(false);
    RegisterRunFunctions();
    // The window holding a report keeps its design size.
    if (AOwner && AOwner->metaObject()->indexOfProperty("Scaled") >= 0)
        AOwner->setProperty("Scaled", false);
    FColor = clWhite;
    // The report's font: Arial 10 points, except on Japanese systems where the platform default stays.
    if (QLocale::system().language() != QLocale::Japanese) {
        Font()->SetName(QStringLiteral("Arial"));
        Font()->SetSize(10);
    }
    // The page is created without a parent and then parented to the report, which deletes it along
    // with its other children.
    FPage = new TQRPage(nullptr);
    FPage->setParent(this);
    FPage->SetHostReport(this);
    FPage->SetOwningReport(this);
    FPage->ApplyToHost();
    // RunPass looks these three entries up as constants by name and sets their values on each run.
    FFunctions->DefineEntry(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
    FFunctions->DefineEntry(QStringLiteral("COLUMNNUMBER"), QStringLiteral("0"));
    FFunctions->DefineEntry(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
    // This is a plain controller. TQRReport's constructor deletes it and puts a TQRController in
    // its place.
    FController = new TQRCustomController(this);
    FController->SetOwnerReport(this);
    FController->SetActingComponent(this);
    // The default paper is the default printer's.
    {
        // A temporary printer is used only to read the current paper size. With no printer
        // installed, the page keeps its own default paper.
        TQRPrinter Probe(this);
        if (Probe.PrintersAvailable())
            FPage->SetPaperSize(Probe.CurrentPaperSize());
    }
}

long double TQRCustomReport::ReportPageWidth() const
{
    // The page width is read in the current unit and converted back, so the result is native
    // whatever unit is selected. ReportPageLength does the same vertically.
    return FPage->UnitToNative(FPage->CurrentUnit(), true, FPage->Width());
}

long double TQRCustomReport::ReportPageLength() const
{
    return FPage->UnitToNative(FPage->CurrentUnit(), false, FPage->Length());
}

TQRCustomReport::~TQRCustomReport()
{
    // Marks the report as destroying, so RemoveBand, OrderBands and PlaceBands do no reordering or
    // placing while the bands go.
    BeginDestroy();
    // Bands and printables go first, while the report they call back is whole.
    QList<QObject*> Placed;
    // The objects are collected first because deleting children changes children() during the
    // loop.
    for (QObject* O : children())
        if (qobject_cast<TQRCustomBand*>(O) || qobject_cast<TQRPrintable*>(O))
            Placed.append(O);
    // The band list is emptied before any band is deleted, so no placement or child lookup reaches
    // a band that is already gone.
    FBandList.clear();
    ChildBandsChanged();
    qDeleteAll(Placed);
    // The controller goes after the bands that were attached to it.
    delete FController;
    FController = nullptr;
    // Printers still showing earlier previews belong to the report and are deleted with it.
    qDeleteAll(FShowingPrinters);
    delete FReportPrinter;
}

void TQRCustomReport::Loaded()
{
    TQRBasePanel::Loaded();
    // Page bounds are checked and the page applied to the report before any band is placed.
    CheckPageBounds();
    FPage->ApplyToHost();
    // Each band finishing its load would place all bands again: that waits until the whole tree is loaded.
    FPlacingHeld = true;
}

void TQRCustomReport::LoadFinished()
{
    TQRBasePanel::LoadFinished();
    // std::exchange clears the hold and tells whether it was set. Only a load that went through
    // Loaded therefore orders and places the bands, and it does so once.
    if (!std::exchange(FPlacingHeld, false))
        return;
    OrderBands();
    PlaceBands();
}

// ---- Settings ----

void TQRCustomReport::SetUnits(TQRUnit Value)
{
    // The unit is switched on the page, every listed band, each band's printables and the report's
    // own printables, so all later reads use the same unit.
    FPage->SelectUnit(Value);
    for (TQRCustomBand* B : std::as_const(FBandList)) {
        B->Size()->SelectUnit(Value);
        for (TQRPrintable* P : B->ChildPrintables())
            P->Size()->SelectUnit(Value);
    }
    for (TQRPrintable* P : ChildPrintables())
        P->Size()->SelectUnit(Value);
}

void TQRCustomReport::SetVariableValue(const QString& Name, const TQREvValue& Value)
{
    // Names are kept in upper case, so "total" and "Total" update one stored value and one entry.
    const QString Upper = Name.toUpper();
    // A constant whatever the value's kind: the run puts the value itself into it once the entry is
    // compiled. The entry's own expression, whatever it was, gives way.
    FFunctions->RemoveEntry(Upper);
    // The old entry is removed first, so a name that was an expression becomes a plain constant.
    FFunctions->DefineEntry(Upper, QStringLiteral("0"));
    TQREvValue Kept = Value;
    // A string value is rebuilt from its text alone before it is stored.
    if (Kept.ValueKind == vkString)
        Kept = TQREvValue::String(Value.StrValue);
    // An existing name has its value replaced in place; a new name goes to the end. RunPass sets
    // them all in this order after activation.
    for (auto& [N, V] : FVariableValues)
        if (N == Upper) {
            V = Kept;
            return;
        }
    FVariableValues.append({Upper, Kept});
}

void TQRCustomReport::SetZoom(int Value)
{
    // Zooms outside 1 to 300 percent are ignored here and again in SetPanelZoom.
    if (Value <= 0 || Value > 300)
        return;
    SetPanelZoom(Value);
}

void TQRCustomReport::SetPanelZoom(int Zoom)
{
    if (Zoom <= 0 || Zoom > 300)
        return;
    TQRBasePanel::SetPanelZoom(Zoom);
    // The page follows the new zoom, and the bands are placed again at the new pixel sizes.
    FPage->SetZoomPercent(Zoom);
    FPage->ReapplyZoom();
    PlaceBands();
}

bool TQRCustomReport::PrintIfEmpty() const
{
    return FController->PrintIfEmpty();
}

void TQRCustomReport::SetPrintIfEmpty(bool Value)
{
    FController->SetPrintIfEmpty(Value);
}

long double TQRCustomReport::HostFontSize() const
{
    return Font()->Size();
}

void TQRCustomReport::SetHostWidth(int Pixels)
{
    // Only the width changes. The base class is called directly, so this class's SetBounds
    // override, with its page resize and band placing, does not run.
    TQRBasePanel::SetBounds(Left(), Top(), Pixels, Height());
}

void TQRCustomReport::SetHostHeight(int Pixels)
{
    TQRBasePanel::SetBounds(Left(), Top(), Width(), Pixels);
}

void TQRCustomReport::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // This is computed before the base call changes Width() and Height().
    const bool Resized = AWidth != Width() || AHeight != Height();
    TQRBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A Custom page takes the control's new size.
    if (Resized && !FPage->UpdatingHost())
        FPage->HostResized(AWidth, AHeight);
    // The bands are placed again on any call, whether the report moved or was resized.
    PlaceBands();
}

// ---- Band list ----

TQRCustomBand* TQRCustomReport::FindBandOfType(TQRBandType Type) const
{
    // Returns the first band of that type in list order, or null.
    for (TQRCustomBand* B : std::as_const(FBandList))
        if (B->BandType() == Type)
            return B;
    return nullptr;
}

void TQRCustomReport::AddBand(TQRCustomBand* Band)
{
    // A band added twice stays listed once.
    if (FBandList.contains(Band))
        return;
    FBandList.append(Band);
    ChildBandsChanged();
    OrderBands();
    PlaceBands();
}

void TQRCustomReport::RemoveBand(TQRCustomBand* Band)
{
    // Runs before the Destroying check, so ChildBandsChanged is called even while the report is
    // torn down.
    ChildBandsChanged();
    if (Destroying())
        return;
    // A band that was not listed causes no reordering.
    if (FBandList.removeAll(Band) == 0)
        return;
    OrderBands();
    PlaceBands();
}

void TQRCustomReport::OrderBands()
{
    // Nothing is ordered while loading, while placing is held until LoadFinished, or while
    // destroying.
    if (Loading() || FPlacingHeld || Destroying())
        return;
    // The controller is given its bands before it collects its tree and lists them.
    AssignControllerBands();
    FController->CollectTree();
    QList<TQRCustomBand*> New;
    QSet<TQRCustomBand*> Listed;
    // Add lists a band and then its chain of child bands. An already listed band ends the walk,
    // which also stops a chain that loops.
    auto Add = [&](TQRCustomBand* B) {
        for (; B; B = B->FindChildBand()) {
            if (Listed.contains(B))
                return;
            Listed.insert(B);
            New.append(B);
        }
    };
    // Page headers come first, then titles, then column headers. Bands of the same type keep their
    // existing list order, each followed by its child chain.
    for (TQRBandType T : {rbPageHeader, rbTitle, rbColumnHeader})
        for (TQRCustomBand* B : std::as_const(FBandList))
            if (B->BandType() == T)
                Add(B);
    // ListBands receives the bands listed so far. Add skips any of those it hands back, so only
    // new bands follow them.
    QList<TQRCustomBand*> ControllerBands = New;
    FController->ListBands(ControllerBands);
    for (TQRCustomBand* B : ControllerBands)
        Add(B);
    // Page footers follow the controller's bands.
    for (TQRCustomBand* B : std::as_const(FBandList))
        if (B->BandType() == rbPageFooter)
            Add(B);
    // Every remaining band follows in its old order.
    for (TQRCustomBand* B : std::as_const(FBandList))
        Add(B);
    // A child whose chain never reaches a listed band keeps its place among the rest.
    for (TQRCustomBand* B : std::as_const(FBandList))
        if (!Listed.contains(B))
            New.append(B);
    // ChildBandsChanged follows every replacement of FBandList.
    FBandList = New;
    ChildBandsChanged();
}

TQRChildBand* TQRCustomReport::ChildBandOf(const TQRCustomBand* Parent) const
{
    // The parent-to-child index is rebuilt in one pass over the band list on the first lookup
    // after it was marked invalid.
    if (!FChildIndexValid) {
        FChildIndex.clear();
        // The band type is compared before the class is looked up.
        for (TQRCustomBand* B : std::as_const(FBandList))
            if (B->BandType() == rbChild)
                if (auto* C = qobject_cast<TQRChildBand*>(B);
                    C && C->ParentBand() && !FChildIndex.contains(C->ParentBand()))
                    FChildIndex.insert(C->ParentBand(), C); // the first in the list wins
        FChildIndexValid = true;
    }
    // A band with no child band gets null.
    return FChildIndex.value(Parent, nullptr);
}

void TQRCustomReport::PlaceBands()
{
    if (!FPage || Loading() || FPlacingHeld || Destroying())
        return;
    // Placement works in pixels, and the report's own unit is restored at the end.
    const TQRUnit Kept = Units();
    SetUnits(TQRUnit::Pixels);
    // Bands stack down from the top margin, each starting where the previous band's height ends.
    int Y = Round(FPage->TopMargin());
    const int FullWidth = Width() - Round(FPage->LeftMargin() + FPage->RightMargin());
    const int Columns = std::max(1, FPage->Columns());
    // For example, a width of 800 with margins of 40 and 40 gives a FullWidth of 720. With 3
    // columns and a space of 30, each column is (720 - 60) / 3 = 220. Integer division drops any
    // remainder.
    const int ColumnWidth = (FullWidth - Round(FPage->ColumnSpace()) * (Columns - 1)) / Columns;
    for (TQRCustomBand* B : std::as_const(FBandList)) {
        // A band being destroyed keeps its place in the list but takes no height.
        if (!B || B->Destroying())
            continue;
        B->SetBeingPlaced(true);
        const int H = B->Height();
        // The base SetBounds sets the position and height directly. The width is then set through
        // the band's size object, which converts it and applies it to the band.
        B->TQRBasePanel::SetBounds(Round(FPage->LeftMargin()), Y, B->Width(), H);
        B->Size()->SetWidth(FullWidthType(PlacingType(B)) ? FullWidth : ColumnWidth);
        B->SetBeingPlaced(false);
        Y += H;
    }
    SetUnits(Kept);
}

TQRBand* TQRCustomReport::CreateBandOfType(TQRBandType Type)
{
    // The band is parented to the report at once. It is therefore among children() during the name
    // search, and the O != Band test skips it.
    auto* Band = new TQRBand(this);
    Band->SetBandType(Type);
    const QString Prefix = BandTypeNamePrefix(Type);
    // Tries the prefix with 1, 2 and so on. The first name wins that is used neither by a child of
    // the report, compared without case, nor by a component of the owner.
    for (int N = 1;; ++N) {
        const QString Name = Prefix + QString::number(N);
        bool Taken = false;
        for (QObject* O : children())
            if (O != Band && O->objectName().compare(Name, Qt::CaseInsensitive) == 0)
                Taken = true;
        if (Owner() && Owner()->FindComponent(Name))
            Taken = true;
        if (!Taken) {
            Band->SetName(Name);
            break;
        }
    }
    return Band;
}

// ---- Text measurement ----

int TQRCustomReport::MeasureTextHeight(const TFont& Font, const QString& Text) const
{
    // Only the font matters here: the height measured is that of "A", the same for any text.
    Q_UNUSED(Text);
    TFont F;
    F.Assign(Font);
    // The copy is set to 96 pixels per inch. When the source font had another resolution, its
    // point size is assigned again after that change, so the measurement is taken at 96.
    F.SetPixelsPerInch(96);
    if (Font.PixelsPerInch() != 96)
        F.SetSize(Font.Size());
    return TFontMetricsCache::TextHeight(F.ToQFont(), QStringLiteral("A"));
}

int TQRCustomReport::MeasureTextWidth(const TFont& Font, const QString& Text) const
{
    TFont F;
    F.Assign(Font);
    F.SetPixelsPerInch(96);
    if (Font.PixelsPerInch() != 96)
        F.SetSize(Font.Size());
    return TFontMetricsCache::TextWidth(F.ToQFont(), Text) + 1;
}

// ---- Design surface ----

void TQRCustomReport::RefreshDesignSurface()
{
    // Further calls before the next paint do nothing more; the paint clears the flag.
    if (FRepaintPending)
        return;
    FRepaintPending = true;
    // Dropping the stored page image returns the surface to the plain design view.
    FDesignPageImage.reset();
}

void TQRCustomReport::PaintMarginBox(TCanvas& Canvas)
{
    const TQRDesignPalette& P = DesignPalette();
    // Margins are read in pixels for drawing. Each UsePixelsTemporarily in these painters is
    // paired with RevertUnit, which restores the page's own unit.
    FPage->UsePixelsTemporarily();
    Canvas.Pen()->SetStyle(P.MarginLineStyle);
    Canvas.Pen()->SetColor(P.MarginLineColor);
    Canvas.Pen()->SetWidth(1);
    Canvas.Brush()->SetStyle(TBrush::bsClear);
    // The box uses the report's width and height, while PaintPageFrame uses the page's width and
    // length.
    Canvas.Rectangle(Round(FPage->LeftMargin()), Round(FPage->TopMargin()),
                     Width() - Round(FPage->RightMargin()), Height() - Round(FPage->BottomMargin()));
    Canvas.Pen()->SetStyle(TPen::psSolid);
    FPage->RevertUnit();
}

void TQRCustomReport::PaintPageFrame(TCanvas& Canvas)
{
    if (!Frame()->HasAnyLine())
        return;
    FPage->UsePixelsTemporarily();
    Frame()->ApplyToPen(*Canvas.Pen());
    const int L = Round(FPage->LeftMargin()), T = Round(FPage->TopMargin());
    // Right and bottom are one pixel less than the inner margin edge, so the frame lines fall
    // inside the printable area.
    const int R = Round(FPage->Width() - FPage->RightMargin()) - 1;
    const int B = Round(FPage->Length() - FPage->BottomMargin()) - 1;
    auto Line = [&](int X1, int Y1, int X2, int Y2) {
        Canvas.MoveTo(X1, Y1);
        Canvas.LineTo(X2, Y2);
    };
    if (Frame()->DrawTop())
        Line(L, T, R, T);
    if (Frame()->DrawBottom())
        Line(L, B, R, B);
    if (Frame()->DrawLeft())
        Line(L, T, L, B);
    if (Frame()->DrawRight())
        Line(R, T, R, B);
    FPage->RevertUnit();
}

void TQRCustomReport::PaintColumnLines(TCanvas& Canvas)
{
    const int Columns = FPage->Columns();
    if (Columns < 2)
        return;
    const TQRDesignPalette& P = DesignPalette();
    FPage->UsePixelsTemporarily();
    Canvas.Pen()->SetWidth(1);
    Canvas.Pen()->SetStyle(P.MarginLineStyle);
    Canvas.Pen()->SetColor(P.MarginLineColor);
    const long double L = FPage->LeftMargin(), Space = FPage->ColumnSpace();
    // G is the rounded column width. For example, a width of 800 with margins of 40 and 40, a
    // space of 20 and 3 columns gives (800 - 80 - 40) / 3 = 226.67, which rounds to 227.
    const long double G =
        Round((FPage->Width() - L - FPage->RightMargin() - Space * (Columns - 1)) / Columns);
    const int Top = Round(FPage->TopMargin());
    for (int F = 1; F < Columns; ++F) {
        const int EndOfColumn = Round(L + G * F + Space * (F - 1));
        const int StartOfNext = Round(L + (Space + G) * F);
        // Only short marks are drawn, from the top edge down to the top margin. With the numbers
        // above they sit at 267 and 287 for F = 1, and at 514 and 534 for F = 2.
        Canvas.MoveTo(EndOfColumn, 0);
        Canvas.LineTo(EndOfColumn, Top);
        Canvas.MoveTo(StartOfNext, 0);
        Canvas.LineTo(StartOfNext, Top);
    }
    Canvas.Pen()->SetStyle(TPen::psSolid);
    FPage->RevertUnit();
}

QImage TQRCustomReport::PaintDesignImage()
{
    CheckPageBounds();
    // The image is at least 1 x 1, so a report with no size still gets one.
    QImage Image = NewImage(std::max(1, Width()), std::max(1, Height()),
                            QStringLiteral("design surface at zoom %1").arg(Zoom()));
    QPainter Painter(&Image);
    PaintDesignSurface(Painter);
    return Image;
}

void TQRCustomReport::PaintDesignSurface(QPainter& Painter, const QRect& Exposed)
{
    CheckPageBounds();
    {
        TPainterCanvas Canvas(Painter);
        // The flag is cleared as painting starts, so a refresh requested during the paint
        // schedules another one.
        FRepaintPending = false;
        TQRBasePanel::PaintDesign(Canvas);
        // A stored page image is stretched over the whole surface after the base panel's design
        // paint and before the grid, margins, frame and column marks.
        if (FDesignPageImage)
            Canvas.StretchDraw(QRect(0, 0, Width(), Height()), *FDesignPageImage);
        if (FPage->Ruler()) {
            // The grid's label size follows the report font's size, taken as positive.
            SetGridFontSize(static_cast<int>(std::fabs(HostFontSize())));
            DrawGrid(Canvas, Units());
        }
        PaintMarginBox(Canvas);
        PaintPageFrame(Canvas);
        PaintColumnLines(Canvas);
    }
    // A view that repaints a small area (a dragged control) skips what lies wholly outside it: a page of
    // thousands of controls is then repainted in the time of the few it shows there.
    const auto Shows = [&Exposed](const QRect& R) { return Exposed.isEmpty() || Exposed.intersects(R); };
    // Each control paints with its top-left at the origin. The painter is translated there and
    // restored afterwards, so no state carries over to the next control.
    auto PaintAt = [&Painter](const QPoint& Origin, auto* Control) {
        Painter.save();
        Painter.translate(Origin);
        {
            TPainterCanvas Canvas(Painter);
            Control->PaintDesign(Canvas);
        }
        Painter.restore();
    };
    // Bands paint first, then each band's printables offset by the band's position, then
    // printables placed on the report itself. Later ones paint over earlier ones.
    for (TQRCustomBand* B : std::as_const(FBandList)) {
        // A band outside the exposed area is skipped along with all its printables.
        if (!Shows(B->BoundsRect()))
            continue;
        PaintAt(B->BoundsRect().topLeft(), B);
        for (TQRPrintable* P : B->ChildPrintables())
            if (Shows(P->BoundsRect().translated(B->BoundsRect().topLeft())))
                PaintAt(B->BoundsRect().topLeft() + P->BoundsRect().topLeft(), P);
    }
    for (TQRPrintable* P : ChildPrintables())
        if (Shows(P->BoundsRect()))
            PaintAt(P->BoundsRect().topLeft(), P);
}

// ---- Events ----

void TQRCustomReport::FireBeforePrint(bool& PrintReport)
{
    // The handlers belong to the running program: a report built in the designer does not call them.
    if (Designing())
        return;
    // A handler set in code takes precedence over one named in the definition. A named handler is
    // looked up and called through InvokeHandler.
    if (FOnBeforePrint)
        FOnBeforePrint(this, PrintReport);
    else if (!FBeforePrintName.isEmpty())
        InvokeHandler<TReportBeforePrintHandler>(this, "BeforePrint", FBeforePrintName, this, PrintReport);
}

void TQRCustomReport::FirePageEvent(const TPageEvent& Handler, const char* Property, const QString& Name)
{
    // Page events are skipped in the designer as well.
    if (Designing())
        return;
    if (Handler)
        Handler(this);
    else if (!Name.isEmpty())
        InvokeHandler<TReportPageHandler>(this, Property, Name, this);
}

void TQRCustomReport::FireNotify(const TNotifyEvent& Handler, const char* Property, const QString& Name,
                                 QObject* Sender)
{
    // This has no designing check, so preview and after-print notices fire whenever the printer
    // raises them.
    if (Handler)
        Handler(Sender);
    else if (!Name.isEmpty())
        InvokeHandler<TObjectNotifyHandler>(this, Property, Name, Sender);
}

namespace {
// Shared by all reports: the least time in milliseconds between two event pumps. A value of 0
// pumps on every call.
int GPumpInterval = 0;
} // namespace

int TQRCustomReport::PumpInterval()
{
    return GPumpInterval;
}

void TQRCustomReport::SetPumpInterval(int Milliseconds)
{
    // Negative intervals count as 0.
    GPumpInterval = std::max(0, Milliseconds);
}

void TQRCustomReport::ProcessMessages()
{
    if (!QCoreApplication::instance())
        return;
    if (GPumpInterval > 0) {
        // The timer is static, so the interval holds across reports and runs. The first call
        // always pumps.
        static QElapsedTimer Since;
        if (Since.isValid() && Since.elapsed() < GPumpInterval)
            return;
        Since.start();
    }
    QCoreApplication::processEvents();
}

// ---- The run ----

void TQRCustomReport::RunDataLoop()
{
    FController->RunData();
}

void TQRCustomReport::AddPrintClient(TQRPrintable* Printable)
{
    FController->AddDataClient(Printable);
}

void TQRCustomReport::CollectDataSets(TComponent* Holder)
{
    // Datasets owned by the holder are collected, and panels owned by it are searched for datasets
    // they own. Other components are passed over.
    for (TComponent* C : Holder->OwnedComponents()) {
        if (auto* D = qobject_cast<TDataSet*>(C))
            FRunDataSets->append(D);
        else if (qobject_cast<TQRBasePanel*>(C))
            CollectDataSets(C);
    }
}

void TQRCustomReport::BuildPages()
{
    // A build already under way is not entered again.
    if (!FIdle)
        return;
    CheckPageBounds();
    // A handler may hide the report while it builds; it shows as before once the build is over.
    const bool WasVisible = Visible();
    FDesignPageImage.reset();
    // Margins that leave no room are dropped (the change stays after the build).
    if (FPage->Width() - FPage->LeftMargin() - FPage->RightMargin() < 0) {
        FPage->SetLeftMargin(0);
        FPage->SetRightMargin(0);
    }
    if (FPage->Length() - FPage->TopMargin() - FPage->BottomMargin() < 0) {
        FPage->SetTopMargin(0);
        FPage->SetBottomMargin(0);
    }
    FIdle = false;
    FCancelRequested = false;
    FRunWarnings.clear();
    // Each build starts with a fresh dataset list, which CollectDataSets fills from the owner.
    FRunDataSets = std::make_unique<TQRDataSetList>();
    // However the build ends, the report is idle again and can build once more.
    struct TIdleAgain
    {
        TQRCustomReport* R;
        bool WasVisible;
        // Runs on a normal return and on an exception alike. It drops the dataset list, restores
        // visibility, leaves count-only mode and makes the report idle again.
        ~TIdleAgain()
        {
            R->FRunDataSets.reset();
            R->SetVisible(WasVisible);
            R->FTotals.FirstPass = false;
            if (R->FReportPrinter)
                R->FReportPrinter->SetCountOnly(false);
            R->FIdle = true;
        }
    } IdleAgain{this, WasVisible};

    if (TComponent* Form = Owner())
        CollectDataSets(Form);
    bool PrintReport = true;
    FireBeforePrint(PrintReport);
    // A handler that sets PrintReport to false ends the build here, before any output is opened.
    if (!PrintReport)
        return;

    FTotals = TQRRunTotals();
    FTotals.DoublePass = FDoublePass;
    const TQRRunTotals::TScope Totals(&FTotals);
    // With DoublePass the layout runs twice. The first run only counts pages, and its page count
    // becomes the total for the second run.
    if (FDoublePass) {
        // Each pass adds the datasets of the controllers to the ones collected here.
        const TQRDataSetList Collected = *FRunDataSets;
        // The counting pass: the same layout with nothing recorded, for the total PAGECOUNT gives.
        FTotals.FirstPass = true;
        FReportPrinter->SetCountOnly(true);
        RunPass();
        FReportPrinter->SetCountOnly(false);
        FTotals.FirstPass = false;
        FTotals.PageCount = FCurrentPage;
        if (FCancelRequested || FReportPrinter->OutputCancelled()) {
            // Stopped while counting: the output ends as a cancelled one, with no pages.
            FReportPrinter->OpenOutput();
            FReportPrinter->AbandonOutput();
            return;
        }
        // What the printed pages could not show as designed is what the second pass says.
        FRunWarnings.clear();
        *FRunDataSets = Collected;
    }
    RunPass();
    // A different page count on the second pass means PAGECOUNT printed a wrong total. A cancelled
    // run is not warned about.
    if (FDoublePass && FCurrentPage != FTotals.PageCount && !FCancelRequested &&
        !FReportPrinter->OutputCancelled())
        AddRunWarning(QStringLiteral("the pages were counted as %1 but the report made %2: PAGECOUNT printed "
                                     "a wrong total (a handler or a stretching band laid the two passes out "
                                     "differently)")
                          .arg(FTotals.PageCount)
                          .arg(FCurrentPage));
}

void TQRCustomReport::RunPass()
{
    // Per-pass state starts clean, so the second pass of a double-pass build lays out from the
    // same start as the first.
    FRunComplete = false;
    FHeaderJustPrinted = false;
    FColumnBreakArmed = false;
    FStartingColumn = false;
    FFreshPage = FFreshColumn = 0;
    FFreshCursorY = -1;
    BreakInProgress = false;

    const TQRUnit KeptUnit = Units();
    // Each flag records a step reached. Finish undoes only the steps that were taken, in reverse
    // order: end run, finish controller, deactivate, then close or abandon the output.
    bool Opened = false, Activated = false, Prepared = false, Started = false;
    // The end step: the state is restored and the output ended whatever happened in between.
    auto Finish = [&](bool Failed) {
        SetUnits(KeptUnit);
        if (Started)
            EndRunAll();
        if (Prepared)
            FController->FinishRun();
        if (Activated) {
            FFunctions->Deactivate();
            GlobalEnvironment()->Deactivate();
        }
        FPageNumberEntry = FColumnNumberEntry = nullptr;
        if (Opened) {
            // A run to the printer that failed half-way is thrown away rather than printed in part.
            if (FCancelRequested || (Failed && FReportPrinter->OutputTarget() == TQROutputTarget::otPrinter))
                FReportPrinter->AbandonOutput();
            else
                FReportPrinter->CloseOutput();
        }
    };
    try {
        SetUnits(TQRUnit::Native);
        ApplyPrinterSettings();
        FReportPrinter->SetJobTitle(FReportTitle);
        FReportPrinter->SetCompression(FOptions.testFlag(qrreport::Compression));
        FReportPrinter->OpenOutput();
        Opened = true;
        FCursorY = -1;
        FCurrentPage = 0;
        FCurrentColumn = FPage->Columns();
        ComputeFooterReserve();
        // Bands and the report's printables are pointed at this report before the controller
        // collects its tree.
        for (TQRCustomBand* B : std::as_const(FBandList))
            B->AttachReport(this);
        for (TQRPrintable* P : ChildPrintables())
            P->SetHostReport(this);
        FCursorX = Round(FPage->LeftMargin());
        FController->CollectTree();
        GlobalEnvironment()->Activate();
        FFunctions->SetSourceDataSets(FRunDataSets.get());
        FFunctions->Activate();
        Activated = true;
        // The page and column number constants are looked up once per pass, and Finish clears
        // them.
        FPageNumberEntry = FFunctions->EntryConstant(QStringLiteral("PAGENUMBER"));
        FColumnNumberEntry = FFunctions->EntryConstant(QStringLiteral("COLUMNNUMBER"));
        TQREvEnvironment::SetConstantText(FFunctions->EntryConstant(QStringLiteral("REPORTTITLE")),
                                          FReportTitle);
        // Values from SetVariableValue go into their constants after activation and before
        // PrepareRun.
        for (const auto& [Name, Value] : std::as_const(FVariableValues))
            TQREvEnvironment::SetConstantValue(FFunctions->EntryConstant(Name), Value);
        FController->PrepareRun();
        Prepared = true;
        BeginRunAll();
        Started = true;
        RunDataLoop();
        FCursorX = Round(FPage->LeftMargin());
        FRunComplete = true;
        // A cancelled run does not close its last page, and Finish then abandons the output.
        if (!FCancelRequested)
            ClosePage();
    } catch (...) {
        // An exception thrown by Finish itself is swallowed, so the original exception is the one
        // rethrown. The source datasets are detached on both paths.
        try {
            Finish(true);
        } catch (...) {
            // The first failure is the one the caller hears of.
        }
        FFunctions->SetSourceDataSets(nullptr);
        throw;
    }
    Finish(false);
    FFunctions->SetSourceDataSets(nullptr);
}

// ---- Outputs ----

bool TQRCustomReport::AcquirePrinter()
{
    // Refused while a build runs, so the printer in use is not replaced mid-run.
    if (!FIdle)
        return false;
    // The new printer takes over the old one's status window. The old printer is not deleted here;
    // each caller still holds it.
    QObject* Status = FReportPrinter ? FReportPrinter->StatusWindow() : nullptr;
    FReportPrinter = new TQRPrinter(this);
    FReportPrinter->SetStatusWindow(Status);
    // The after-preview and after-print notices are routed through FireNotify, so named handlers
    // work too.
    FReportPrinter->SetAfterPreviewHandler(
        [this](TQRPrinter*) { FireNotify(FOnAfterPreview, "AfterPreview", FAfterPreviewName, this); });
    FReportPrinter->SetAfterPrintHandler(
        [this](TQRPrinter*) { FireNotify(FOnAfterPrint, "AfterPrint", FAfterPrintName, this); });
    return true;
}

void TQRCustomReport::RequestCancel()
{
    // Only a running build can be cancelled. The printer is told as well, so its output stops.
    if (FIdle)
        return;
    FCancelRequested = true;
    if (FReportPrinter)
        FReportPrinter->CancelOutput();
}

void TQRCustomReport::RunPreview()
{
    ProcessMessages();
    TQRPrinter* Earlier = FReportPrinter;
    if (!AcquirePrinter())
        return;
    // An earlier preview of this report that is still showing keeps its own printer until it closes.
    if (Earlier) {
        // An earlier preview still on screen keeps its printer in FShowingPrinters; otherwise that
        // printer is deleted now.
        if (Earlier->PreviewShowing())
            FShowingPrinters.append(Earlier);
        else
            delete Earlier;
    }
    TQRPrinter* Printer = FReportPrinter;
    Printer->SetOutputTarget(TQROutputTarget::otPageStore);
    Printer->SetReportWindow(this);
    Printer->SetJobTitle(FReportTitle);
    if (FOnPreview || !FOnPreviewName.isEmpty())
        Printer->SetPreviewHandler(
            [this](TQRPrinter* Sender) { FireNotify(FOnPreview, "OnPreview", FOnPreviewName, Sender); });
    ApplyPrinterSettings();
    Printer->ShowPreview();
    BuildPages();
    Printer->SetPagesFinal(true);
    FireNotify(FOnAfterPreview, "AfterPreview", FAfterPreviewName, this);
    // A cancelled preview drops its printer, unless another run has already replaced
    // FReportPrinter.
    if (FCancelRequested) {
        if (FReportPrinter == Printer) {
            delete Printer;
            FReportPrinter = nullptr;
        }
        return;
    }
    // The call returns only when the preview closes, another run takes over the printer, or the
    // application terminates. WaitForMoreEvents blocks between events.
    do {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } while (FReportPrinter == Printer && Printer->PreviewShowing() && !ApplicationTerminated());
}

std::unique_ptr<TQRPrinter> TQRCustomReport::BuildToPageStore(QObject* StatusWindow)
{
    TQRPrinter* Kept = FReportPrinter;
    if (!AcquirePrinter())
        return nullptr;
    // Ownership of the new printer passes to the caller. TRestore puts the previous printer back
    // as FReportPrinter when this function returns, including on an exception.
    std::unique_ptr<TQRPrinter> Printer(FReportPrinter);
    struct TRestore
    {
        TQRCustomReport* R;
        TQRPrinter* Kept;
        ~TRestore() { R->FReportPrinter = Kept; }
    } Restore{this, Kept};
    Printer->SetOutputTarget(TQROutputTarget::otPageStore);
    Printer->SetJobTitle(FReportTitle);
    if (StatusWindow)
        Printer->SetStatusWindow(StatusWindow);
    BuildPages();
    Printer->SetPagesFinal(true);
    return Printer;
}

void TQRCustomReport::RunPrint()
{
    TQRPrinter* Kept = FReportPrinter;
    if (!AcquirePrinter())
        return;
    TQRPrinter* Printer = FReportPrinter;
    // With no printer installed, the new printer is deleted at once and the previous one restored.
    if (!Printer->PrintersAvailable()) {
        delete Printer;
        FReportPrinter = Kept;
        return;
    }
    // On leaving, the print printer is deleted and the previous one restored, so a preview's
    // printer outlives a print.
    struct TRestore
    {
        TQRCustomReport* R;
        TQRPrinter* Printer;
        TQRPrinter* Kept;
        ~TRestore()
        {
            delete Printer;
            R->FReportPrinter = Kept;
        }
    } Restore{this, Printer, Kept};
    Printer->SetOutputTarget(TQROutputTarget::otPrinter);
    // The progress window follows the build and can cancel it; without a progress library none shows.
    // It is the status window even when hidden (ShowProgress off): the run's messages must not reach a
    // preview that the last printer of this report happened to have.
    std::unique_ptr<TQRProgressInterface> Progress;
    QObject* ProgressWindow = nullptr;
    // Without a progress class there is no window, and the printer's status window becomes null.
    if (ProgressInterfaceClass()) {
        Progress = ProgressInterfaceClass()();
        ProgressWindow = Progress ? Progress->OpenProgress(Printer, FShowProgress) : nullptr;
    }
    Printer->SetStatusWindow(ProgressWindow);
    // Locals are destroyed in reverse order, so the progress window closes before TRestore deletes
    // the printer it watches.
    struct TCloseProgress
    {
        TQRProgressInterface* Progress;
        QObject* Window;
        ~TCloseProgress()
        {
            if (Progress && Window)
                Progress->CloseProgress(Window);
        }
    } CloseProgress{Progress.get(), ProgressWindow};
    BuildPages();
}

void TQRCustomReport::ReleasePrinter(TQRPrinter* Printer)
{
    // The showing flag is cleared before the printer is deleted.
    if (Printer->PreviewShowing())
        Printer->SetPreviewShowing(false);
    delete Printer;
}

void TQRCustomReport::PreviewClosed(TQRPrinter* Printer)
{
    // Closing the preview of a running build cancels the build instead of deleting its printer. A
    // null printer stands for the current one.
    if (!FIdle && (!Printer || Printer == FReportPrinter)) {
        RequestCancel();
        return;
    }
    // A preview kept from an earlier run is forgotten and its printer released.
    if (FShowingPrinters.removeAll(Printer) > 0) {
        ReleasePrinter(Printer);
        return;
    }
    if (FReportPrinter && (!Printer || Printer == FReportPrinter)) {
        TQRPrinter* P = FReportPrinter;
        FReportPrinter = nullptr;
        ReleasePrinter(P);
    }
}

bool TQRCustomReport::event(QEvent* E)
{
    switch (TQRMessage::MessageOf(E)) {
    case QRMessagePrintAgain:
        RunPrint();
        return true;
    case QRMessagePreviewClosed:
        // The printer pointer travels in the message's LParam.
        PreviewClosed(reinterpret_cast<TQRPrinter*>(static_cast<TQRMessage*>(E)->LParam()));
        return true;
    case QRMessagePageAvailable:
        // As a printer's status window the surface shows page 1 once it exists.
        if ((static_cast<TQRMessage*>(E)->WParam() & 0xFFFF) == 1 && FReportPrinter) {
            FDesignPageImage = FReportPrinter->StoredPage(1);
            FRepaintPending = true;
        }
        return true;
    default:
        return TQRBasePanel::event(E);
    }
}

void TQRCustomReport::ApplyPrinterSettings()
{
    TQRPrinter* P = FReportPrinter;
    const TQRReportPrinterSettings& S = *FPrinterSettings;
    P->SelectPrinter(S.ChosenPrinterIndex());
    P->TrySetPaperSize(FPage->PaperSize());
    // Custom paper gets an explicit width and length converted to native units.
    if (P->CurrentPaperSize() == TQRPaperSize::Custom) {
        // Tenths of a millimetre whatever the report's unit.
        P->SetPaperWidth(Round(FPage->UnitToNative(FPage->CurrentUnit(), true, FPage->Width())));
        P->SetPaperLength(Round(FPage->UnitToNative(FPage->CurrentUnit(), false, FPage->Length())));
    }
    P->TrySetOrientation(FPage->Orientation());
    // The layout paper is the page's native size, whatever paper the printer accepted.
    P->SetLayoutPaper(Round(ReportPageWidth()), Round(ReportPageLength()));
    P->TrySetCopies(S.Copies());
    P->TrySetOutputBin(S.OutputBin());
    P->SetRangeFirst(S.FirstPage());
    P->SetRangeLast(S.LastPage());
    P->TrySetDuplex(S.Duplex());
    TPrinterSettings& D = P->DeviceSettings();
    D.SetUseStandardprinter(S.UseStandardprinter());
    D.SetPrintMetaFile(S.PrintMetaFile());
    D.SetUseCustomBinCode(S.UseCustomBinCode());
    D.SetCustomBinCode(S.CustomBinCode());
    D.SetUseCustomPaperCode(S.UseCustomPaperCode());
    D.SetCustomPaperCode(S.CustomPaperCode());
    D.SetPrintQuality(S.PrintQuality());
    D.SetCollate(S.Collate());
    D.SetColorOption(S.ColorOption());
    D.SetExtendedDuplex(S.ExtendedDuplex());
    D.SetDriverOptions(S.DriverOptions());
    P->SetApplyHandler(
        PrinterHandler(FOnApplyPrinterSettings, "OnApplyPrinterSettings", FOnApplyPrinterSettingsName, P));
    P->SetReadHandler(
        PrinterHandler(FOnGetPrinterSettings, "OnGetPrinterSettings", FOnGetPrinterSettingsName, P));
}

TQRPrinterEvent TQRCustomReport::PrinterHandler(const TQRPrinterEvent& Handler, const char* Property,
                                                const QString& Name, TQRPrinter* Printer)
{
    // A handler set in code, or no handler at all, is returned as it is. Only a handler named in
    // the definition is wrapped.
    if (Handler || Name.isEmpty())
        return Handler;
    // A handler named in the definition gets the report printer whose settings these are.
    return [this, Property, Name, Printer](TPrinterSettings&, bool& Cancel, TDeviceMode& DevMode) {
        InvokeHandler<TPrinterSettingsHandler>(this, Property, Name, Printer, Cancel, &DevMode);
    };
}

// ---- TQRReport ----

TQRReport::TQRReport(TComponent* AOwner) : TQRCustomReport(AOwner)
{
    // The base constructor's controller is replaced here. The static casts to TQRController below
    // rely on this replacement.
    delete FController;
    auto* C = new TQRController(this);
    C->SetOwnerReport(this);
    C->SetActingComponent(this);
    FController = C;
}

TDataSet* TQRReport::DataSet() const
{
    return static_cast<TQRController*>(FController)->DataSet();
}

void TQRReport::SetDataSet(TDataSet* Value)
{
    static_cast<TQRController*>(FController)->SetDataSet(Value);
}

int TQRReport::RecordCount() const
{
    // No dataset, a closed dataset, or a count that throws all count as one record.
    TDataSet* D = DataSet();
    if (!D || !D->Active())
        return 1;
    try {
        return D->RecordCount();
    } catch (...) {
        return 1;
    }
}

void TQRReport::AssignControllerBands()
{
    auto* C = static_cast<TQRController*>(FController);
    // The detail, title and summary bands become the controller's detail, header and footer.
    C->SetDetailBand(FindBandOfType(rbDetail));
    C->SetHeaderBand(FindBandOfType(rbTitle));
    C->SetFooterBand(FindBandOfType(rbSummary));
}

void TQRReport::RunDataLoop()
{
    AssignControllerBands();
    auto* C = static_cast<TQRController*>(FController);
    // The need-data handler is set anew on each run, so a change between runs takes effect.
    if (FOnNeedData)
        C->SetNeedDataHandler(FOnNeedData);
    else if (!OnNeedDataName().isEmpty())
        C->SetNeedDataHandler([this](QObject* Sender, bool& More) {
            InvokeHandler<TNeedDataHandler>(this, "OnNeedData", OnNeedDataName(), Sender, More);
        });
    else
        C->SetNeedDataHandler(nullptr);
    TQRCustomReport::RunDataLoop();
}

} // namespace folio
