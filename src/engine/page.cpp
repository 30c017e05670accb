// TQRPage: paper sizes, orientation, margins, columns and the report control's size.
#include "engine/page.h"

namespace folio {

TQRPage::TQRPage(TQRReportHost* AOwningReport, int ScreenResolution) : TQRUnitBase(ScreenResolution)
{
    FBottomMargin = 0;
    if (UsesImperialMeasure) {
        SelectUnit(TQRUnit::Inches);
        // SetPaperSize switches to millimetres for its own writes and then reverts, so the margins
        // below are still read in inches.
        SetPaperSize(TQRPaperSize::Letter);
        for (int I : {IndexTopMargin, IndexBottomMargin, IndexRightMargin, IndexLeftMargin})
            SetMeasureAt(I, 0.5L);
    } else {
        SelectUnit(TQRUnit::MM);
        SetPaperSize(TQRPaperSize::A4);
        for (int I : {IndexTopMargin, IndexBottomMargin, IndexLeftMargin, IndexRightMargin})
            SetMeasureAt(I, 10);
    }
    FStashedUnit = FActiveUnit;
    FRuler = true;
    FColumns = 1;
    FColumnSpace = 0;
    FOrientation = TPrinterOrientation::poPortrait;
    // Assigned only after the defaults are set, so the setter calls above find no report to call
    // back.
    FOwningReport = AOwningReport;
}

// Any index from 6 up, or below 0, lands on FColumnSpace; SetMeasureAt checks the range before
// writing through this reference.
long double& TQRPage::Field(int Index)
{
    switch (Index) {
    case IndexBottomMargin:
        return FBottomMargin;
    case IndexLength:
        return FLength;
    case IndexTopMargin:
        return FTopMargin;
    case IndexWidth:
        return FWidth;
    case IndexLeftMargin:
        return FLeftMargin;
    case IndexRightMargin:
        return FRightMargin;
    default:
        return FColumnSpace;
    }
}

long double TQRPage::Field(int Index) const
{
    return const_cast<TQRPage*>(this)->Field(Index);
}

long double TQRPage::MeasureAt(int Index) const
{
    // Indices from IndexWidth up (width, both side margins, column space) convert horizontally;
    // bottom, length and top convert vertically.
    return NativeToUnit(CurrentUnit(), IsHorizontal(Index), Field(Index));
}

void TQRPage::SetMeasureAt(int Index, long double Value)
{
    if (Index < IndexBottomMargin || Index > IndexColumnSpace)
        return;
    // The paper's own size is fixed unless the paper is Custom.
    if ((Index == IndexLength || Index == IndexWidth) && FPaperSize != TQRPaperSize::Custom)
        return;
    Field(Index) = UnitToNative(CurrentUnit(), IsHorizontal(Index), Value);
    // Only these three change the control's pixel size; the other measures just re-place the bands
    // and repaint.
    if (Index == IndexBottomMargin || Index == IndexLength || Index == IndexWidth) {
        ApplyToHost();
        if (FOwningReport)
            FOwningReport->PlaceBands();
    } else if (FOwningReport) {
        FOwningReport->PlaceBands();
        FOwningReport->RepaintHost();
    }
}

void TQRPage::ApplyToHost()
{
    // FUpdatingHost stops the host's resize from coming back through HostResized and overwriting
    // the size being applied.
    if (FUpdatingHost || !FOwningReport)
        return;
    FUpdatingHost = true;
    FOwningReport->SetHostWidth(RoundToPixels(NativeToUnit(TQRUnit::Pixels, true, FWidth)));
    FOwningReport->SetHostHeight(RoundToPixels(NativeToUnit(TQRUnit::Pixels, false, FLength)));
    FUpdatingHost = false;
}

void TQRPage::SelectUnit(TQRUnit Unit)
{
    TQRUnitBase::SelectUnit(Unit);
    if (FOwningReport)
        FOwningReport->RepaintHost();
}

void TQRPage::SetPaperSize(TQRPaperSize Value)
{
    // A size without known dimensions keeps the current width and length; only the enum value
    // changes.
    if (HasPaperDimensions(Value)) {
        const TQRPaperDimensions D = PaperDimensions(Value);
        // The dimensions are given in millimetres, so that unit is selected for these writes and
        // RevertUnit restores the user's unit.
        UsePixelsTemporarily();
        SelectUnit(TQRUnit::MM);
        FPaperSize = TQRPaperSize::Custom; // lets the next two writes through
        // Landscape swaps the sides: a 210 by 297 paper gets width 297 and length 210.
        if (FOrientation == TPrinterOrientation::poPortrait) {
            SetMeasureAt(IndexWidth, D.Width);
            SetMeasureAt(IndexLength, D.Length);
        } else {
            SetMeasureAt(IndexWidth, D.Length);
            SetMeasureAt(IndexLength, D.Width);
        }
        RevertUnit();
        if (FOwningReport)
            FOwningReport->PlaceBands();
    }
    FPaperSize = Value;
}

void TQRPage::SetOrientation(TPrinterOrientation Value)
{
    // Re-applying the current paper size swaps width and length to match the new orientation.
    FOrientation = Value;
    SetPaperSize(FPaperSize);
}

void TQRPage::SetColumns(int Value)
{
    // An unchanged value, zero or a negative count is ignored.
    if (Value == FColumns || Value <= 0)
        return;
    FColumns = Value;
    if (FOwningReport) {
        FOwningReport->PlaceBands();
        FOwningReport->RepaintHost();
    }
}

void TQRPage::SetRuler(bool Value)
{
    if (Value == FRuler)
        return;
    FRuler = Value;
    if (FOwningReport) {
        FOwningReport->RepaintHost();
        FOwningReport->ReselectUnits();
    }
}

void TQRPage::LoadValuesList(const TDefValue& Values)
{
    // The seven values come in index order, stored raw in native units. Loading places no bands
    // and only resizes the host control.
    const QList<long double> V = ValuesOf(Values, 7);
    FBottomMargin = V[0];
    FLength = V[1];
    FTopMargin = V[2];
    FWidth = V[3];
    FLeftMargin = V[4];
    FRightMargin = V[5];
    FColumnSpace = V[6];
    ApplyToHost();
}

TDefValue TQRPage::SaveValuesList() const
{
    // Same order as LoadValuesList and the Index constants, so saving and loading round-trip.
    return ValuesList({FBottomMargin, FLength, FTopMargin, FWidth, FLeftMargin, FRightMargin, FColumnSpace});
}

bool TQRPage::HostResized(int WidthPixels, int HeightPixels)
{
    // Only a Custom page follows the control's size. Resizes made by ApplyToHost itself are
    // skipped.
    if (FUpdatingHost || FPaperSize != TQRPaperSize::Custom)
        return false;
    FUpdatingHost = true;
    // In pixel units, each pixel count is converted to native. The nested ApplyToHost is blocked
    // by FUpdatingHost, but the bands are still re-placed.
    UsePixelsTemporarily();
    SetMeasureAt(IndexWidth, WidthPixels);
    SetMeasureAt(IndexLength, HeightPixels);
    RevertUnit();
    FUpdatingHost = false;
    return true;
}

} // namespace folio
