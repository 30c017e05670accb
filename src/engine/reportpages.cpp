// The report's page and column bookkeeping during a build: room left, pages and columns opened and
// closed, forced breaks, and the guards that keep a definition from starting an endless chain of pages.
#include "engine/report.h"

#include "engine/band.h"
#include "engine/controller.h"
#include "engine/page.h"
#include "engine/printable.h"
#include "expr/environment.h"
#include "expr/qrerror.h"
#include "printer/printer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace folio {

namespace {

int Round(long double V)
{
    return TQRUnitBase::RoundToPixels(V);
}

} // namespace

// Adds up the height of each enabled page footer band and of its chain of child bands. Seen stops
// the walk if a child chain loops back on itself, so a cycle is counted once instead of forever.
// For example, a footer of 50 with one child of 30 gives a reserve of 80.
void TQRCustomReport::ComputeFooterReserve()
{
    FFooterReserve = 0;
    for (TQRCustomBand* B : std::as_const(FBandList)) {
        if (B->BandType() != rbPageFooter || !B->Enabled())
            continue;
        FFooterReserve += B->Size()->Height();
        QList<TQRCustomBand*> Seen{B};
        for (TQRCustomBand* C = B->FindChildBand(); C && !Seen.contains(C); C = C->FindChildBand()) {
            Seen.append(C);
            FFooterReserve += C->Size()->Height();
        }
    }
}

long double TQRCustomReport::PageLength() const
{
    // The report's own paper, as the design surface shows it: the printers a machine has (or lacks) may
    // not change where the footers go or how much a page holds.
    return ReportPageLength();
}

// Gives the lowest Y a body band may reach, which is above the bottom margin and the footers. For
// example, length 2970, margin 100 and reserve 80 give 2790.
int TQRCustomReport::RoomEnd() const
{
    return Round(PageLength() - FPage->BottomMargin() - FFooterReserve);
}

// Gives the same bottom as RoomEnd but without the footer reserve, so footers may print down to
// the margin.
int TQRCustomReport::PageEnd() const
{
    return Round(PageLength() - FPage->BottomMargin());
}

// Stays true only while the page, the column and the cursor are all unchanged since the last
// MarkColumnFresh.
bool TQRCustomReport::ColumnIsFresh() const
{
    return FCurrentPage == FFreshPage && FCurrentColumn == FFreshColumn && FCursorY == FFreshCursorY;
}

void TQRCustomReport::MarkColumnFresh()
{
    FFreshPage = FCurrentPage;
    FFreshColumn = FCurrentColumn;
    FFreshCursorY = FCursorY;
}

// Drops duplicate texts and keeps the rest in the order they first came.
void TQRCustomReport::AddRunWarning(const QString& Text)
{
    if (!FRunWarnings.contains(Text))
        FRunWarnings.append(Text);
}

// Returns 0 when idle or when the cursor is unset (-1). It goes negative once the cursor has
// passed RoomEnd.
int TQRCustomReport::SpaceLeft() const
{
    if (FIdle || FCursorY == -1)
        return 0;
    return RoomEnd() - FCursorY;
}

// A bottom-aligned band is moved down only if it fits between the cursor and the margin plus the
// reserve; otherwise it prints where the cursor stands. For example, Extent 2970, H 200, margin
// 100, reserve 80 and cursor 1000 give 380 <= 1970, so the cursor becomes 2970-200-180 = 2590.
void TQRCustomReport::EmitBand(TQRCustomBand* Band)
{
    if (!Band)
        return;
    if (Band->AlignToBottom()) {
        // Without LastPageFooter no footer follows the summary, so the reserve is cleared. It
        // stays zero for the rest of the run.
        if (Band->BandType() == rbSummary && !FOptions.testFlag(qrreport::LastPageFooter))
            FFooterReserve = 0;
        const long double Extent = PageLength();
        const long double H = Band->Size()->Height();
        if (Round(H + FPage->BottomMargin() + FFooterReserve) <= Round(Extent) - FCursorY)
            FCursorY = Round(Extent) - Round(H) - Round(FPage->BottomMargin() + FFooterReserve);
    }
    Band->RenderBand();
}

namespace {
// This page cap is shared by every report in the process. It is atomic, so threads that read and
// set it do not race.
std::atomic<int> GMaxPages{1000000};

// Turns native tenths of a millimetre into millimetres with six significant digits, so 2970
// becomes "297".
QString Millimetres(long double Native)
{
    return QString::number(double(Native / 10), 'g', 6);
}
} // namespace

int TQRCustomReport::MaxPages()
{
    return GMaxPages.load();
}

void TQRCustomReport::SetMaxPages(int Pages)
{
    // Any value below 1 is stored as 1.
    GMaxPages.store(std::max(1, Pages));
}

// Throws an EQRError at the first page setting that cannot be laid out. A Custom paper needs a
// positive width and length, and every size must be finite and within MaxPaperLength.
void TQRCustomReport::CheckPageBounds() const
{
    const long double W = FPage->NativeAt(TQRPage::IndexWidth), L = FPage->NativeAt(TQRPage::IndexLength);
    auto Within = [](long double V) { return std::isfinite(double(V)) && std::fabs(V) <= MaxPaperLength; };
    if (FPage->PaperSize() == TQRPaperSize::Custom && !(W > 0 && L > 0))
        throw EQRError(QStringLiteral("Page: a Custom paper of %1 x %2 mm has no area")
                           .arg(Millimetres(W), Millimetres(L)));
    if (!Within(W) || !Within(L))
        throw EQRError(
            QStringLiteral("Page: a paper of %1 x %2 mm is larger than the %3 m a page may measure")
                .arg(Millimetres(W), Millimetres(L))
                .arg(double(MaxPaperLength / 10000)));
    // Names is indexed by the TQRPage Index constants, so its order must match theirs.
    static const char* const Names[] = {"BottomMargin", "Length",      "TopMargin",  "Width",
                                        "LeftMargin",   "RightMargin", "ColumnSpace"};
    for (int I : {TQRPage::IndexBottomMargin, TQRPage::IndexTopMargin, TQRPage::IndexLeftMargin,
                  TQRPage::IndexRightMargin, TQRPage::IndexColumnSpace})
        if (!Within(FPage->NativeAt(I)))
            throw EQRError(QStringLiteral("Page.%1 of %2 mm lies beyond the %3 m a page may measure")
                               .arg(QLatin1String(Names[I]), Millimetres(FPage->NativeAt(I)))
                               .arg(double(MaxPaperLength / 10000)));
    // As the build takes them: margins that leave no room count as none.
    long double Printable =
        W - FPage->NativeAt(TQRPage::IndexLeftMargin) - FPage->NativeAt(TQRPage::IndexRightMargin);
    // When the margins take more than the width, the whole width counts as printable.
    if (Printable < 0)
        Printable = W;
    const long double Space = std::max<long double>(0, FPage->NativeAt(TQRPage::IndexColumnSpace));
    // This is 254 native units per inch over 96 pixels per inch, about 2.646.
    const long double Pixel = 254.0L / 96; // one screen pixel
    // n columns of one pixel need n*Pixel + (n-1)*Space <= Printable, which solves to this bound.
    // For example, Printable 100 and Space 50 give floor(150/52.6) = 2.
    const long double Fit = std::floor((Printable + Space) / (Pixel + Space));
    // A single column is never refused, even on a page too narrow for it.
    if (FPage->Columns() > 1 && FPage->Columns() > Fit)
        throw EQRError(
            QStringLiteral("Page.Columns is %1, but at most %2 columns of at least one pixel fit the "
                           "printable width of %3 mm")
                .arg(FPage->Columns())
                .arg(qint64(std::max<long double>(1, Fit)))
                .arg(Millimetres(Printable)));
}

// The cap is checked before ClosePage, so a refused page leaves the current page open. The
// previous page's footer and overlay print before the page number advances.
void TQRCustomReport::OpenPage()
{
    if (FCurrentPage >= MaxPages())
        throw EQRError(QStringLiteral("the report would run past %1 pages, the most one build may make")
                           .arg(MaxPages()));
    ClosePage();
    ++FCurrentPage;
    TQREvEnvironment::SetConstantInteger(FPageNumberEntry, FCurrentPage);
    FReportPrinter->AdvancePage();
    FCursorY = Round(FPage->TopMargin());
    FirePageEvent(FOnStartPage, "OnStartPage", FOnStartPageName);
    {
        // The page header may not ask for another page (see AdvanceColumn).
        const bool WasStarting = std::exchange(FStartingColumn, true);
        // Restores FStartingColumn on any exit, including an exception thrown while the header
        // prints.
        struct TRestore
        {
            bool& Flag;
            bool Value;
            ~TRestore() { Flag = Value; }
        } Restore{FStartingColumn, WasStarting};
        // The first page gets a header only when FirstPageHeader is set.
        if (FCurrentPage > 1 || FOptions.testFlag(qrreport::FirstPageHeader))
            EmitBand(FindBandOfType(rbPageHeader));
    }
    // Columns start below the page header. On page 1 they also start below the title, so later
    // columns do not overprint it.
    FColumnTop = FCursorY;
    FCurrentColumn = 1;
    if (FCurrentPage == 1)
        if (TQRCustomBand* Title = FindBandOfType(rbTitle))
            FColumnTop += Round(Title->Size()->Height());
    MarkColumnFresh();
}

// Does nothing before the first page is opened. The footer goes to RoomEnd, so it sits on the
// reserve ComputeFooterReserve kept.
void TQRCustomReport::ClosePage()
{
    if (FCurrentPage <= 0)
        return;
    FCursorY = RoomEnd();
    FCursorX = Round(FPage->LeftMargin());
    // The last page skips its footer when the run is complete and LastPageFooter is off.
    if (!(FRunComplete && !FOptions.testFlag(qrreport::LastPageFooter)))
        EmitBand(FindBandOfType(rbPageFooter));
    DrawPageOverlay();
    FirePageEvent(FOnEndPage, "OnEndPage", FOnEndPageName);
}

// Prints the report's own printables at the page origin. It then draws the frame around the margin
// box in device coordinates.
void TQRCustomReport::DrawPageOverlay()
{
    for (TQRPrintable* P : ChildPrintables())
        P->PrintAt(0, 0);
    if (!Frame()->HasAnyLine())
        return;
    TQRPrinter* Pr = FReportPrinter;
    const int L = Pr->ToDeviceX(FPage->LeftMargin()), T = Pr->ToDeviceY(FPage->TopMargin());
    const int R = Pr->ToDeviceX(FPage->Width() - FPage->RightMargin());
    const int B = Pr->ToDeviceY(FPage->Length() - FPage->BottomMargin());
    Frame()->DrawFrame(*Pr->PageCanvas(), QRect(L, T, R - L, B - T), Pr->ScaleX(), Pr->ScaleY());
}

void TQRCustomReport::AdvanceColumn()
{
    // The headers of a new page or column are printing: a break they ask for (a header that does not
    // fit, a forced break on a header) would start the same headers again, page after page. It is
    // refused, and the header prints where it stands.
    if (FStartingColumn)
        return;
    FStartingColumn = true;
    // Clears FStartingColumn on every exit, including exceptions, so a failed column start does
    // not block later breaks.
    struct TStarted
    {
        TQRCustomReport* R;
        ~TStarted() { R->FStartingColumn = false; }
    } Started{this};
    const int Columns = FPage->Columns();
    // Past the last column the next column is column 1 of a new page.
    if (FCurrentColumn >= Columns) {
        FCurrentColumn = 1;
        FCursorX = Round(FPage->LeftMargin());
        OpenPage();
    } else {
        qint64 ColumnWidth;
        // Without a detail band, the printable width less the gaps is shared evenly in 64-bit
        // arithmetic. For example, width 2100, margins 100+100, space 50 and 3 columns give
        // (1900-100)/3 = 600.
        if (TQRCustomBand* Detail = FindBandOfType(rbDetail))
            ColumnWidth = Round(Detail->Size()->Width());
        else
            ColumnWidth = (qint64(Round(FPage->Width() - (FPage->LeftMargin() + FPage->RightMargin()))) -
                           qint64(Round(FPage->ColumnSpace())) * (Columns - 1)) /
                          Columns;
        FCursorX = static_cast<int>(FCursorX + ColumnWidth + Round(FPage->ColumnSpace()));
        FCursorY = FColumnTop;
        ++FCurrentColumn;
    }
    TQREvEnvironment::SetConstantInteger(FColumnNumberEntry, FCurrentColumn);
    // Only the first column of page 1 skips the column header and the repeated group headers.
    if (!(FCurrentPage == 1 && FCurrentColumn == 1)) {
        EmitBand(FindBandOfType(rbColumnHeader));
        FController->ReprintGroupHeaders();
    }
    MarkColumnFresh();
}

// A header that has just printed takes up one break request and ignores it.
void TQRCustomReport::BreakPage()
{
    if (FIdle || FStartingColumn)
        return;
    if (FHeaderJustPrinted) {
        FHeaderJustPrinted = false;
        return;
    }
    // Each step passes to the next column; the last one opens the page.
    const int Steps = std::max(1, FPage->Columns() - FCurrentColumn + 1);
    // The loop stops early once a step has opened a page and the column is back to 1.
    for (int I = 0; I < Steps && (I == 0 || FCurrentColumn != 1); ++I)
        AdvanceColumn();
}

// In column 1 the first request only arms the break. A later request, or any request in a later
// column, advances the column.
void TQRCustomReport::BreakColumn()
{
    if (FIdle || FStartingColumn)
        return;
    if (FColumnBreakArmed || FCurrentColumn > 1)
        AdvanceColumn();
    else
        FColumnBreakArmed = true;
}

} // namespace folio
