// Bands: printing at the run's cursor with breaks, stretching and child bands; size and link rules.
#include "engine/band.h"

#include "engine/controller.h"
#include "engine/designmessages.h"
#include "engine/handlers.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "platform/graphics/paintercanvas.h"
#include "printer/printer.h"

#include <algorithm>
#include <cmath>

namespace folio {

bool BreakInProgress = false;

namespace {

struct TBandTypeText
{
    const char* Caption;
    const char* Prefix;
};
constexpr TBandTypeText BandTypeTexts[] = {
    {"Title", "TitleBand"},
    {"Page Header", "PageHeaderBand"},
    {"Detail", "DetailBand"},
    {"Page Footer", "PageFooterBand"},
    {"Summary", "SummaryBand"},
    {"Group Header", "GroupHeaderBand"},
    {"Group Footer", "GroupFooterBand"},
    {"Sub Detail", "SubDetailBand"},
    {"Column Header", "ColumnHeaderBand"},
    {"Overlay", "OverlayBand"},
    {"Child", "ChildBand"},
};

// Round to the nearest integer, halves to even.
int Round(long double V)
{
    return TQRUnitBase::RoundToPixels(V);
}

// Bands that never take forced breaks.
bool IgnoresForcedBreaks(TQRBandType T)
{
    return T == rbTitle || T == rbPageHeader || T == rbPageFooter || T == rbOverlay;
}

// The fixed screen pixels per native unit of the stretch measurement (96 pixels per inch).
constexpr long double StretchPixelsPerNative = 96.0L / 254.0L;

} // namespace

QString BandTypeCaption(TQRBandType Type)
{
    return QString::fromLatin1(BandTypeTexts[static_cast<int>(Type)].Caption);
}

QString BandTypeNamePrefix(TQRBandType Type)
{
    return QString::fromLatin1(BandTypeTexts[static_cast<int>(Type)].Prefix);
}

TQRCustomBand::TQRCustomBand(TComponent* AOwner) : TQRBasePanel(AOwner), FSize(new TQRBandSize(nullptr))
{
    FSize->setParent(this);
    FSize->SetOwningBand(this);
    FColor = clWhite;
    // A new band is 40 pixels high; its native height follows.
    SetBounds(0, 0, 0, 40);
    if (auto* Report = qobject_cast<TQRCustomReport*>(AOwner))
        PlaceOnReport(Report);
}

TQRCustomBand::~TQRCustomBand()
{
    BeginDestroy();
    if (FHostReport)
        FHostReport->RemoveBand(this);
    FSize->SetOwningBand(nullptr);
}

void TQRCustomBand::PlaceOnReport(TQRCustomReport* Report)
{
    AttachReport(Report);
    FSize->SetHostReport(Report);
    FSize->SelectUnit(Report->Units());
    FollowParentFont();
    Report->AddBand(this);
    SetPanelZoom(Report->PanelZoom());
}

void TQRCustomBand::AttachReport(TQRCustomReport* Report)
{
    FHostReport = Report;
}

bool TQRCustomBand::Designing() const
{
    return false;
}

void TQRCustomBand::SetBandType(TQRBandType Value)
{
    FBandType = Value;
    if (FHostReport)
        FHostReport->ChildBandsChanged();
    if (FHostReport && !FHostReport->Destroying()) {
        FHostReport->OrderBands();
        FHostReport->PlaceBands();
    }
}

void TQRCustomBand::SetSize(const TQRBandSize& Value)
{
    const TQRUnit Kept = FSize->CurrentUnit();
    FSize->SelectUnit(TQRUnit::Native);
    TQRBandSize& Source = const_cast<TQRBandSize&>(Value);
    const TQRUnit SourceKept = Source.CurrentUnit();
    Source.SelectUnit(TQRUnit::Native);
    FSize->SetHeight(Source.Height());
    FSize->SetWidth(Source.Width());
    Source.SelectUnit(SourceKept);
    FSize->SelectUnit(Kept);
}

void TQRCustomBand::SetEnabled(bool Value)
{
    FEnabled = Value;
    SetControlEnabled(Value);
    Invalidate();
}

void TQRCustomBand::SetParentFont(bool Value)
{
    FParentFont = Value;
    FollowParentFont();
}

void TQRCustomBand::FollowParentFont()
{
    if (FParentFont && FHostReport)
        Font()->Assign(*FHostReport->Font());
}

bool TQRCustomBand::IsPropertyStored(const QString& PropertyName) const
{
    if (PropertyName == QLatin1String("Font"))
        return !FParentFont;
    return true;
}

void TQRCustomBand::SetLinkBand(TQRCustomBand* Value)
{
    // A chain of links that comes back to this band is refused.
    for (TQRCustomBand* B = Value; B; B = B->FLinkBand)
        if (B == this) {
            ShowDesignMessage(*this, SCircularLink);
            return;
        }
    SetReference(FLinkBand, Value);
}

TQRChildBand* TQRCustomBand::FindChildBand() const
{
    return FHostReport ? FHostReport->ChildBandOf(this) : nullptr;
}

void TQRCustomBand::SetHasChild(bool Value)
{
    TQRChildBand* Child = FindChildBand();
    if (Value && !Child) {
        if (!FHostReport)
            return;
        auto* NewChild = new TQRChildBand(FHostReport);
        NewChild->SetParentBand(this);
    } else if (!Value && Child) {
        // The child's own child moves up to this band.
        if (TQRChildBand* GrandChild = Child->FindChildBand())
            GrandChild->SetParentBand(this);
        delete Child;
    }
}

void TQRCustomBand::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRBasePanel::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FLinkBand)
        FLinkBand = nullptr;
}

// ---- Bounds ----

void TQRCustomBand::SetHostBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // From the size itself: applied unchanged.
    const bool Unchanged = FBounds == QRect(ALeft, ATop, AWidth, AHeight);
    TQRBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A build sets every band back to its designed height after each print: when that leaves the bounds
    // as they were, every band is already in its place and placing them all again would only cost time.
    const bool AlreadyPlaced = Unchanged && FHostReport && !FHostReport->Idle();
    if (!FBeingPlaced && FHostReport && !Loading() && !AlreadyPlaced)
        FHostReport->PlaceBands();
    for (TQRPrintable* P : ChildPrintables())
        if (P->AlignToBand())
            P->ReceiveNotice(this, 2);
}

void TQRCustomBand::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (FSize && FSize->UpdatingHost()) {
        SetHostBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    if (Loading()) {
        if (AHeight != 40)
            FLoadedHeight = AHeight;
        TQRBasePanel::SetBounds(ALeft, ATop, Width(), Height());
        return;
    }
    if (!FHostReport)
        TQRBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    const TQRUnit Kept = FSize->CurrentUnit();
    FSize->SelectUnit(TQRUnit::Pixels);
    if (AHeight != Round(FSize->Height()) || (!FHostReport && AHeight != FBounds.height()))
        FSize->SetHeight(AHeight);
    else if (!FHostReport)
        FSize->ApplyToHost();
    if (FHostReport && (ALeft != Left() || ATop != Top())) {
        TQRBasePanel::SetBounds(ALeft, ATop, Width(), Height());
        FHostReport->PlaceBands();
    }
    FSize->SelectUnit(Kept);
    if (FHostReport)
        FHostReport->RefreshDesignSurface();
}

void TQRCustomBand::SetPanelZoom(int Zoom)
{
    if (Zoom == 0)
        return;
    TQRBasePanel::SetPanelZoom(Zoom);
    FSize->SetZoomPercent(Zoom);
    FSize->ReapplyZoom();
}

void TQRCustomBand::Loaded()
{
    TQRBasePanel::Loaded();
    FSize->FinishLoading();
    if (Height() == 40 && FLoadedHeight != 40)
        SetBounds(Left(), Top(), Width(), FLoadedHeight);
    FollowParentFont();
}

void TQRCustomBand::Invalidate()
{
    if (FHostReport)
        FHostReport->RefreshDesignSurface();
}

// ---- Printing ----

long double TQRCustomBand::LinkedHeight(bool IncludeLinks) const
{
    // A link adds the linked band's native height (and that of its own links). The on-screen pixel
    // height is not added: it is not a native length, and the room check compares native lengths.
    long double H = FSize->Height();
    if (IncludeLinks && FLinkBand)
        H += FLinkBand->LinkedHeight(true);
    return H;
}

bool TQRCustomBand::HasRoomFor(long double Extra) const
{
    return Round(FSize->Height() + FExpandedHeight + Extra) <= FHostReport->SpaceLeft();
}

bool TQRCustomBand::CanReserveExtraHeight(long double Extra, bool Reserved) const
{
    return (!Reserved && Extra < FExpandedHeight) || HasRoomFor(Extra);
}

bool TQRCustomBand::ReserveExtraHeight(long double Extra, bool& Reserved, long double& Total)
{
    // The first overflow of a control reuses height that other controls already took: it is on the page
    // already, so it needs no room. (Checking the room first would stop a second stretching text beside
    // one that filled the page before it could use the height that text took.)
    if (!Reserved && Extra < FExpandedHeight) {
        Total = FExpandedHeight;
        Reserved = true;
        return true;
    }
    if (!HasRoomFor(Extra))
        return false;
    FExpandedHeight += Extra;
    Total = FExpandedHeight;
    Reserved = true;
    return false;
}

void TQRCustomBand::AdvanceCursorPastBand()
{
    FHostReport->SetCursorY(FHostReport->CursorY() + Round(FSize->Height() + FExpandedHeight));
}

void TQRCustomBand::MakeRoomForBand()
{
    TQRCustomReport* R = FHostReport;
    const int Need = Round(LinkedHeight(true));
    // A band that does not fit a column holding nothing but its headers would not fit after a break
    // either: it prints there (cut at the room's end) instead of pushing page after page. While a page
    // or column starts, its headers print where they stand.
    const bool Fits =
        FBandType == rbPageFooter || Need <= R->SpaceLeft() || R->StartingColumn() || R->ColumnIsFresh();
    if (Fits && R->CurrentPage() != 0) {
        if (FBandType == rbDetail)
            BreakInProgress = false;
        return;
    }
    BreakInProgress = FBandType == rbDetail;
    R->AdvanceColumn();
}

long double TQRCustomBand::MeasureStretchedHeight()
{
    long double Bottom = FSize->Height();
    long double Gap = 0;
    for (TQRPrintable* P : ChildPrintables()) {
        if (!P->inherits("folio::TQRDBText") || !P->Enabled())
            continue;
        const long double Need = P->MeasureNeededHeight();
        const long double B = (Need + P->Top()) / StretchPixelsPerNative;
        if (B > Bottom) {
            Bottom = B;
            Gap = (Height() - P->Top() - P->Height() + 1) / StretchPixelsPerNative;
        }
    }
    if (Gap < 0)
        Gap = 0;
    return Bottom + Gap;
}

void TQRCustomBand::FireBeforePrint(bool& Print)
{
    if (FOnBeforePrint)
        FOnBeforePrint(this, Print);
    else if (!FBeforePrintName.isEmpty())
        InvokeHandler<TBandBeforePrintHandler>(this, "BeforePrint", FBeforePrintName, this, Print);
}

void TQRCustomBand::FireAfterPrint(bool Printed)
{
    if (FOnAfterPrint)
        FOnAfterPrint(this, Printed);
    else if (!FAfterPrintName.isEmpty())
        InvokeHandler<TBandAfterPrintHandler>(this, "AfterPrint", FAfterPrintName, this, Printed);
}

void TQRCustomBand::PrintControls()
{
    TQRCustomReport* R = FHostReport;
    TQRPrinter* Printer = R->ReportPrinter();
    TCanvas* Canvas = Printer->PageCanvas();
    const QList<TQRPrintable*> Controls = ChildPrintables();
    ClipToRoom();
    if (!FTransparentBand) {
        Canvas->Brush()->SetStyle(TBrush::bsSolid);
        Canvas->Brush()->SetColor(FColor);
        Canvas->FillRect(FPrintRect.left(), FPrintRect.top(), FPrintRect.left() + FPrintRect.width(),
                         FPrintRect.top() + FPrintRect.height());
    }
    FExpandedHeight = 0;
    const long double Designed = FSize->Height();
    bool First = true;
    bool Done;
    do {
        Done = true;
        for (TQRPrintable* P : Controls) {
            if (!P->Enabled())
                continue;
            if (First || !P->AllPrinted()) {
                ClipToRoom();
                P->PrintAt(R->CursorX(), R->CursorY());
            }
            Done = Done && P->AllPrinted();
        }
        ClipToRoom();
        const int L = Printer->ToDeviceX(R->CursorX());
        const int T = Printer->ToDeviceY(R->CursorY());
        const int Rt = Printer->ToDeviceX(FSize->Width() + R->CursorX());
        const int B = Printer->ToDeviceY(FSize->Height() + R->CursorY() + FExpandedHeight + 1);
        FPrintRect = QRect(L, T, Rt - L, B - T);
        Frame()->DrawFrame(*Printer->PageCanvas(), FPrintRect, Printer->ScaleX(), Printer->ScaleY());
        // Vertical line shapes tagged 1000 run over the band's whole printed height.
        for (TQRPrintable* P : Controls) {
            if (P->Tag() != 1000 || !P->inherits("folio::TQRShape"))
                continue;
            // The shape's kind is its published Shape (qrsVertLine = 2).
            if (P->property("Shape").toInt() != 2 || Width() == 0)
                continue;
            auto* ShapePen = qvariant_cast<TPen*>(P->property("Pen"));
            TCanvas* C = Printer->PageCanvas();
            C->Pen()->SetStyle(TPen::psSolid);
            C->Pen()->SetWidth(ShapePen ? ShapePen->Width() : 1);
            const int X = FPrintRect.left() + Round(static_cast<long double>(FPrintRect.width()) *
                                                    (P->Left() + P->Width() / 2) / Width());
            C->MoveTo(X, FPrintRect.top());
            C->LineTo(X, FPrintRect.top() + FPrintRect.height());
        }
        if (!Done && (FBandType == rbPageFooter || R->StartingColumn())) {
            // A page footer, or a header while its page starts, cannot continue on another page: a
            // new page would print it again and again. Its text is cut at its room.
            for (TQRPrintable* P : Controls)
                if (P->Enabled() && !P->AllPrinted())
                    P->DiscardRest();
            R->AddRunWarning(
                QStringLiteral("%1: text longer than the band's room on the page is cut").arg(Describe()));
            Done = true;
        }
        if (FCutBottom >= 0)
            Canvas->RemoveClipping();
        if (!Done) {
            BreakInProgress = true;
            R->AdvanceColumn();
            BreakInProgress = false;
            FSize->SetHeight(Designed);
            FExpandedHeight = 0;
            Canvas = R->ReportPrinter()->PageCanvas();
            Printer = R->ReportPrinter();
            FCutBottom = CutBottom();
        }
        First = false;
    } while (!Done);
    AdvanceCursorPastBand();
    // A build measures natively, where the height reads back as written: a band that kept its designed
    // height keeps its bounds (setting them again costs a conversion and a pass over the controls).
    if (FSize->CurrentUnit() != TQRUnit::Native || FSize->Height() != Designed)
        FSize->SetHeight(Designed);
}

int TQRCustomBand::CutBottom() const
{
    TQRCustomReport* R = FHostReport;
    if (FBandType == rbPageFooter || Round(FSize->Height()) <= R->SpaceLeft())
        return -1;
    // A band that starts above the footer area is cut where the footers begin; a header pushed below it
    // (headers and footers together taller than the page) is cut at the bottom margin.
    const int RoomEnd = R->RoomEnd();
    return R->CursorY() < RoomEnd && !R->StartingColumn() ? RoomEnd : std::max(R->PageEnd(), R->CursorY());
}

void TQRCustomBand::ClipToRoom()
{
    if (FCutBottom < 0)
        return;
    TQRCustomReport* R = FHostReport;
    TQRPrinter* Printer = R->ReportPrinter();
    TCanvas* Canvas = Printer->PageCanvas();
    Canvas->RemoveClipping();
    Canvas->IntersectClipRect(Printer->ToDeviceX(0), Printer->ToDeviceY(0),
                              Printer->ToDeviceX(R->Page()->Width()), Printer->ToDeviceY(FCutBottom));
}

QString TQRCustomBand::Describe() const
{
    const QString Kind = BandCaption();
    return objectName().isEmpty() ? QStringLiteral("a %1 band").arg(Kind.toLower())
                                  : QStringLiteral("band %1 (%2)").arg(objectName(), Kind);
}

void TQRCustomBand::RenderBand()
{
    TQRCustomReport* R = FHostReport;
    if (!R)
        return;
    bool Print = FEnabled;
    if (FEnabled && !Designing())
        FireBeforePrint(Print);
    if (FBandType == rbSummary)
        R->SetCursorX(Round(R->Page()->LeftMargin()));
    if (Print) {
        if (FForceNewPage && !BreakInProgress && !IgnoresForcedBreaks(FBandType) && R->CurrentPage() > 0) {
            R->BreakPage();
            BreakInProgress = false;
        } else if (FForceNewColumn && !IgnoresForcedBreaks(FBandType) && R->CurrentPage() > 0) {
            R->BreakColumn();
        } else {
            MakeRoomForBand();
        }
        if (FOwningController)
            FOwningController->NotifyDataClients(0);
        if (FKeepOnOnePage && MeasureStretchedHeight() > R->SpaceLeft() && !R->ColumnIsFresh())
            R->AdvanceColumn();
        FCutBottom = CutBottom();
        if (FCutBottom >= 0 && Height() != 0)
            R->AddRunWarning(
                QStringLiteral("%1 is taller than the room on a page: printed cut at the page's end")
                    .arg(Describe()));
        TQRPrinter* Printer = R->ReportPrinter();
        if (!FTransparentBand) {
            const long double H = FPreCaluculateBandHeight ? MeasureStretchedHeight() : FSize->Height();
            const int L = Printer->ToDeviceX(R->CursorX());
            const int T = Printer->ToDeviceY(R->CursorY());
            const int Rt = Printer->ToDeviceX(FSize->Width() + R->CursorX());
            const int B = Printer->ToDeviceY(H + R->CursorY());
            FPrintRect = QRect(L, T, Rt - L, B - T);
        }
        if (Height() != 0)
            PrintControls();
        // A cut band ends where it was cut: what follows starts on the page, not below its edge.
        if (FCutBottom >= 0 && R->CursorY() > FCutBottom)
            R->SetCursorY(FCutBottom);
        FCutBottom = -1;
        if (FBandType != rbPageFooter && Height() != 0)
            R->NoteBandPrinted();
    } else if (FOwningController && !FEnabled) {
        FOwningController->NotifyDataClients(0);
    }
    if (!Designing())
        FireAfterPrint(Print);
    if (TQRChildBand* Child = FindChildBand()) {
        // A page footer's child prints as a page footer (no room break).
        if (FBandType == rbPageFooter)
            Child->SetBandType(rbPageFooter);
        R->EmitBand(Child);
        Child->SetBandType(rbChild);
    }
    BreakInProgress = false;
}

// ---- Design surface ----

void TQRCustomBand::PaintDesign(TPainterCanvas& Canvas)
{
    TQRBasePanel::PaintDesign(Canvas);
    if (FHostReport && FHostReport->Page()->Ruler()) {
        SetGridFontSize(static_cast<int>(std::fabs(FHostReport->HostFontSize())));
        DrawGrid(Canvas, FHostReport->Units());
    }
    const TQRDesignPalette& P = DesignPalette();
    Canvas.Pen()->SetStyle(P.BandOutlineStyle);
    Canvas.Pen()->SetColor(P.BandOutlineColor);
    Canvas.Pen()->SetWidth(1);
    Canvas.Brush()->SetStyle(TBrush::bsClear);
    Canvas.Rectangle(0, 0, Width(), Height());
    Canvas.Pen()->SetStyle(TPen::psSolid);
    const long double Scale = FSize->ScreenResolution() / 254.0L;
    Frame()->DrawFrame(Canvas, QRect(0, 0, Width() - 1, Height() - 1), Scale, Scale);
    Canvas.Font()->SetName(P.LabelFontName);
    Canvas.Font()->SetSize(P.LabelFontSize);
    Canvas.Font()->SetColor(P.LabelColor);
    Canvas.SetBkMode(bmTransparent);
    Canvas.TextOut(2, Height() - Canvas.TextHeight(QStringLiteral("W")) - 4, BandCaption());
}

// ---- Child band ----

TQRChildBand::TQRChildBand(TComponent* AOwner) : TQRCustomBand(AOwner)
{
    SetBandType(rbChild);
}

void TQRChildBand::SetParentBand(TQRCustomBand* Value)
{
    // A chain of parents that comes back to this band is refused.
    for (TQRCustomBand* B = Value; B;) {
        if (B == this) {
            ShowDesignMessage(*this, SCircularLink);
            return;
        }
        auto* C = qobject_cast<TQRChildBand*>(B);
        B = C ? C->FParentBand : nullptr;
    }
    if (!HostReport())
        return;
    SetReference(FParentBand, Value);
    HostReport()->ChildBandsChanged();
    if (!HostReport()->Destroying()) {
        HostReport()->OrderBands();
        HostReport()->PlaceBands();
    }
}

void TQRChildBand::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRCustomBand::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FParentBand)
        SetParentBand(nullptr);
}

} // namespace folio
