// TQRPrintable: bounds kept in step with the native size, band alignment, the base print contract.
#include "engine/printable.h"

#include "engine/band.h"
#include "engine/report.h"
#include "platform/graphics/paintercanvas.h"
#include "printer/printer.h"

namespace folio {

TQRPrintable::TQRPrintable(TComponent* AOwner)
    : TComponent(AOwner), FFrame(new TQRFrame(this)), FSize(new TQRPrintableSize(nullptr))
{
    FSize->setParent(this);
    FSize->SetOwningControl(this);
    FFrame->SetOnChange([this] { Invalidate(); });
    // The panel saw this object in its children before it became a printable.
    if (TQRBasePanel* Panel = ParentPanel())
        Panel->ForgetChildPrintables();
    AttachToParent();
}

TQRPrintable::~TQRPrintable()
{
    BeginDestroy();
    if (TQRBasePanel* Panel = ParentPanel())
        Panel->ForgetChildPrintables();
    FSize->SetOwningControl(nullptr);
}

TQRBasePanel* TQRPrintable::ParentPanel() const
{
    return qobject_cast<TQRBasePanel*>(parent());
}

TQRCustomBand* TQRPrintable::ParentBand() const
{
    return qobject_cast<TQRCustomBand*>(parent());
}

void TQRPrintable::SetHostReport(TQRCustomReport* Report)
{
    FHostReport = Report;
    FSize->SetHostReport(Report);
}

void TQRPrintable::AttachToParent()
{
    if (auto* Report = qobject_cast<TQRCustomReport*>(parent())) {
        FSize->SelectUnit(Report->Units());
        SetHostReport(Report);
        ApplyZoom(Report->PanelZoom());
    } else if (auto* Band = ParentBand()) {
        FSize->SelectUnit(Band->Size() ? Band->Size()->CurrentUnit() : TQRUnit::Native);
        if (Band->HostReport()) {
            SetHostReport(Band->HostReport());
            ApplyZoom(Band->PanelZoom());
        }
    } else {
        return;
    }
    // The current position is stored natively again.
    SetBounds(Left(), Top(), Width(), Height());
}

int TQRPrintable::ParentPanelZoom() const
{
    const TQRBasePanel* P = ParentPanel();
    return P ? P->PanelZoom() : 0;
}

void TQRPrintable::ApplyZoom(int Zoom)
{
    FSize->SetZoomPercent(Zoom);
    FSize->ReapplyZoom();
}

void TQRPrintable::SetHostBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    FBounds = QRect(ALeft, ATop, AWidth, AHeight);
    if (FHostReport)
        FHostReport->RefreshDesignSurface();
    if (FAlignToBand && !FAlignUpdating)
        ApplyBandAlignment();
}

void TQRPrintable::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (Loading()) {
        // Remembered until the stored "Values" have been applied.
        if (ALeft)
            FPendingLeft = ALeft;
        if (ATop)
            FPendingTop = ATop;
        if (AWidth)
            FPendingWidth = AWidth;
        if (AHeight)
            FPendingHeight = AHeight;
        FBounds = QRect(ALeft, ATop, AWidth, AHeight);
        return;
    }
    FBounds = QRect(ALeft, ATop, AWidth, AHeight);
    WriteSize(ALeft, ATop, AWidth, AHeight, false);
    if (FAlignToBand && !FAlignUpdating)
        ApplyBandAlignment();
}

void TQRPrintable::WriteSize(int ALeft, int ATop, int AWidth, int AHeight, bool Exact)
{
    // The native size follows, written in pixels at the current zoom.
    const TQRUnit Kept = FSize->CurrentUnit();
    FSize->SelectUnit(TQRUnit::Pixels);
    // A bound that still rounds to the requested pixels keeps its exact native value, unless the
    // pixels are all there is to go by.
    auto Sync = [&](int Index, int Pixels) {
        if (Exact || TQRUnitBase::RoundToPixels(FSize->MeasureAt(Index)) != Pixels)
            FSize->SetMeasureAt(Index, Pixels);
    };
    Sync(TQRPrintableSize::IndexHeight, AHeight);
    Sync(TQRPrintableSize::IndexWidth, AWidth);
    Sync(TQRPrintableSize::IndexTop, ATop);
    Sync(TQRPrintableSize::IndexLeft, ALeft);
    FSize->SelectUnit(Kept);
}

void TQRPrintable::Loaded()
{
    TComponent::Loaded();
    FSize->FinishLoading();
    // Bounds the stored "Values" left at 0, or all of them when the definition has no "Values", take
    // what the definition wrote.
    const bool NoValues = !FSize->ValuesRead();
    int L = FBounds.left(), T = FBounds.top(), W = FBounds.width(), H = FBounds.height();
    if ((L == 0 || NoValues) && FPendingLeft)
        L = FPendingLeft;
    if ((T == 0 || NoValues) && FPendingTop)
        T = FPendingTop;
    if ((W == 0 || NoValues) && FPendingWidth)
        W = FPendingWidth;
    if ((H == 0 || NoValues) && FPendingHeight)
        H = FPendingHeight;
    if (NoValues) {
        // Without "Values" the pixels are the size: 8 pixels is 21.17 native, not whatever native
        // value happens to round to 8.
        FBounds = QRect(L, T, W, H);
        WriteSize(L, T, W, H, true);
    } else if (QRect(L, T, W, H) != FBounds) {
        SetBounds(L, T, W, H);
    }
    // Placed on its parent, an aligned control moves to the band's edge or centre now that the band's
    // width and its own are known.
    AttachToParent();
}

void TQRPrintable::ApplyBandAlignment()
{
    // While a definition is read the control's bounds are not yet its own (its "Values" come later):
    // moving it now would record a stale position as one the definition wrote. It aligns when the
    // loading completes.
    if (!FAlignToBand || Loading())
        return;
    FAlignUpdating = true;
    const TQRCustomBand* Band = ParentBand();
    switch (FAlignment) {
    case taLeftJustify:
        SetBounds(0, Top(), Width(), Height());
        break;
    case taRightJustify:
        if (Band)
            SetBounds(Band->Width() - Width(), Top(), Width(), Height());
        break;
    case taCenter:
        if (Band)
            SetBounds((Band->Width() - Width()) / 2, Top(), Width(), Height());
        break;
    }
    FAlignUpdating = false;
}

void TQRPrintable::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    if (FAlignToBand)
        ApplyBandAlignment();
    Invalidate();
}

void TQRPrintable::SetAlignToBand(bool Value)
{
    FAlignToBand = Value;
    ApplyBandAlignment();
}

void TQRPrintable::SetEnabled(bool Value)
{
    FEnabled = Value;
    Invalidate();
}

void TQRPrintable::SetColor(TColor Value)
{
    FColor = Value;
    Invalidate();
}

void TQRPrintable::SetTransparent(bool Value)
{
    FTransparent = Value;
    Invalidate();
}

void TQRPrintable::Invalidate()
{
    if (FHostReport && !FInRun)
        FHostReport->RefreshDesignSurface();
}

void TQRPrintable::ReceiveNotice(QObject* Sender, int Code)
{
    Q_UNUSED(Sender);
    if (Code == 2)
        ApplyBandAlignment();
}

void TQRPrintable::BeginRun()
{
    FInRun = true;
    FRunPrinter = FHostReport ? FHostReport->ReportPrinter() : nullptr;
    FAllPrinted = true;
}

void TQRPrintable::EndRun()
{
    FInRun = false;
    FRunPrinter = nullptr;
    FAllPrinted = true;
}

QRect TQRPrintable::DeviceRect(int X, int Y) const
{
    const long double L = X + FSize->Left(), T = Y + FSize->Top();
    const int XL = FRunPrinter->ToDeviceX(L), YT = FRunPrinter->ToDeviceY(T);
    const int XR = FRunPrinter->ToDeviceX(L + FSize->Width()),
              YB = FRunPrinter->ToDeviceY(T + FSize->Height());
    return QRect(XL, YT, XR - XL, YB - YT);
}

void TQRPrintable::PrintAt(int X, int Y)
{
    if (!FRunPrinter || !FFrame->HasAnyLine())
        return;
    FFrame->DrawFrame(*FRunPrinter->PageCanvas(), DeviceRect(X, Y), FRunPrinter->ScaleX(),
                      FRunPrinter->ScaleY());
}

void TQRPrintable::PaintDesign(TPainterCanvas& Canvas)
{
    if (FInRun)
        return;
    if (!FTransparent) {
        Canvas.Brush()->SetStyle(TBrush::bsSolid);
        Canvas.Brush()->SetColor(clWhite);
        Canvas.FillRect(0, 0, Width(), Height());
    }
    PaintDesignMarks(Canvas);
}

long double TQRPrintable::DesignScale() const
{
    return FSize->ZoomPercent() * (FSize->ScreenResolution() / 254.0L) / 100;
}

void TQRPrintable::PaintDesignMarks(TPainterCanvas& Canvas)
{
    const int W = Width(), H = Height();
    Canvas.Pen()->SetStyle(TPen::psSolid);
    Canvas.Pen()->SetColor(clBlack);
    Canvas.Pen()->SetWidth(1);
    Canvas.Polyline({{0, 3}, {0, 0}, {3, 0}});
    Canvas.Polyline({{0, H - 4}, {0, H - 1}, {3, H - 1}});
    Canvas.Polyline({{W - 4, 0}, {W - 1, 0}, {W - 1, 3}});
    Canvas.Polyline({{W - 4, H - 1}, {W - 1, H - 1}, {W - 1, H - 4}});
    FFrame->DrawFrame(Canvas, QRect(0, 0, W - 1, H - 1), DesignScale(), DesignScale());
}

} // namespace folio
