#pragma once
// TQRPage: the report's measured paper, margins and columns.

#include "engine/unitbase.h"
#include "platform/core/visibility.h"
#include "printer/papersizes.h"

namespace folio {

// The report's paper: size, margins, columns, orientation and the design ruler.
class FOLIO_EXPORT TQRPage : public TQRUnitBase
{
    Q_OBJECT
    Q_PROPERTY(long double BottomMargin READ BottomMargin WRITE SetBottomMargin STORED false)
    Q_PROPERTY(long double Length READ Length WRITE SetLength STORED false)
    Q_PROPERTY(long double TopMargin READ TopMargin WRITE SetTopMargin STORED false)
    Q_PROPERTY(long double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(long double LeftMargin READ LeftMargin WRITE SetLeftMargin STORED false)
    Q_PROPERTY(long double RightMargin READ RightMargin WRITE SetRightMargin STORED false)
    Q_PROPERTY(long double ColumnSpace READ ColumnSpace WRITE SetColumnSpace STORED false)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(folio::paper::TPrinterOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(folio::paper::TQRPaperSize PaperSize READ PaperSize WRITE SetPaperSize)
    Q_PROPERTY(bool Ruler READ Ruler WRITE SetRuler)
public:
    enum {
        IndexBottomMargin = 0,
        IndexLength = 1,
        IndexTopMargin = 2,
        IndexWidth = 3,
        IndexLeftMargin = 4,
        IndexRightMargin = 5,
        IndexColumnSpace = 6
    };
    // A new page: A4 with 10 mm margins in millimetres, or Letter with half-inch margins in inches when
    // the system measures in inches. The report is not called back while the page is being made.
    explicit TQRPage(TQRReportHost* OwningReport = nullptr, int ScreenResolution = 0);

    long double BottomMargin() const { return MeasureAt(IndexBottomMargin); }
    void SetBottomMargin(long double V) { SetMeasureAt(IndexBottomMargin, V); }
    long double Length() const { return MeasureAt(IndexLength); }
    void SetLength(long double V) { SetMeasureAt(IndexLength, V); }
    long double TopMargin() const { return MeasureAt(IndexTopMargin); }
    void SetTopMargin(long double V) { SetMeasureAt(IndexTopMargin, V); }
    long double Width() const { return MeasureAt(IndexWidth); }
    void SetWidth(long double V) { SetMeasureAt(IndexWidth, V); }
    long double LeftMargin() const { return MeasureAt(IndexLeftMargin); }
    void SetLeftMargin(long double V) { SetMeasureAt(IndexLeftMargin, V); }
    long double RightMargin() const { return MeasureAt(IndexRightMargin); }
    void SetRightMargin(long double V) { SetMeasureAt(IndexRightMargin, V); }
    long double ColumnSpace() const { return MeasureAt(IndexColumnSpace); }
    void SetColumnSpace(long double V) { SetMeasureAt(IndexColumnSpace, V); }

    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    TPrinterOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation Value);
    TQRPaperSize PaperSize() const { return FPaperSize; }
    void SetPaperSize(TQRPaperSize Value);
    bool Ruler() const { return FRuler; }
    void SetRuler(bool Value);

    // A value in native units (tenths of a millimetre), whatever the selected unit.
    long double NativeAt(int Index) const { return Field(Index); }
    long double MeasureAt(int Index) const override;
    void SetMeasureAt(int Index, long double Value) override;
    void ApplyToHost() override;
    void SelectUnit(TQRUnit Unit) override;
    void LoadValuesList(const TDefValue& Values) override;
    TDefValue SaveValuesList() const override;

    // The report control was resized by other means than ApplyToHost: a Custom page takes the new size.
    // Returns true when it did (the report then re-places its bands).
    bool HostResized(int WidthPixels, int HeightPixels);

    TQRReportHost* OwningReport() const { return FOwningReport; }
    void SetOwningReport(TQRReportHost* Report) { FOwningReport = Report; }

private:
    long double& Field(int Index);
    long double Field(int Index) const;
    static bool IsHorizontal(int Index) { return Index >= IndexWidth; }

    long double FBottomMargin = 0;
    long double FColumnSpace = 0;
    int FColumns = 1;
    long double FLeftMargin = 0;
    long double FLength = 0;
    TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
    TQRPaperSize FPaperSize = TQRPaperSize::Default;
    long double FRightMargin = 0;
    bool FRuler = true;
    long double FTopMargin = 0;
    long double FWidth = 0;
    TQRReportHost* FOwningReport = nullptr; // not owned
};

} // namespace folio
