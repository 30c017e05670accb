// Engine test fixtures.
#include "support_report.h"

#include "expr/qrerror.h"
#include "platform/graphics/emfformat.h"

namespace folio::test {

namespace {

// The record number of a counting dataset, as a field.
class TCountField : public TField
{
public:
    explicit TCountField(TCountDataSet* Owner) : TField(Owner), FOwner(Owner)
    {
        SetFieldName(QStringLiteral("N"));
        SetDataSet(Owner);
    }
    TFieldType DataType() const override { return ftInteger; }
    // Null whenever Current() is 0, that is while the dataset is closed or past its last record.
    bool IsNull() const override { return FOwner->Current() == 0; }
    // Every accessor reads the owner's cursor at call time, so the value follows First and Next
    // without being stored in the field.
    QVariant Value() const override { return FOwner->Current(); }
    QString AsString() const override { return QString::number(FOwner->Current()); }
    qint64 AsInteger() const override { return FOwner->Current(); }
    double AsFloat() const override { return FOwner->Current(); }
    bool AsBoolean() const override { return FOwner->Current() != 0; }
    QDateTime AsDateTime() const override { return {}; }

private:
    TCountDataSet* FOwner;
};

} // namespace

TCountDataSet::TCountDataSet(int Count, TComponent* AOwner) : TDataSet(AOwner), FCount(Count)
{
    // The dataset's only field, returned by Fields(0) and named "N".
    FField = new TCountField(this);
}

QStringList PageRecords(const TMetafile& Picture)
{
    QStringList Lines;
    QPoint Pen;
    // Records are read in drawing order; Pen carries the current point from one record to the
    // next, and record types not listed in the switch add no line.
    Picture.EnumerateRecords([&](const TEmfRecord& R) {
        const emf::TRecordView V{R.Bytes.data(), R.Size};
        // In an EMF record, type and size take bytes 0 to 7, so the bounding box is the four
        // 32-bit values at offsets 8, 12, 16 and 20.
        auto Box = [&](const char* Name) {
            Lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(QLatin1String(Name))
                         .arg(V.I32(8))
                         .arg(V.I32(12))
                         .arg(V.I32(16))
                         .arg(V.I32(20));
        };
        switch (R.Type) {
        case U_EMR_RECTANGLE:
            Box("Rectangle");
            break;
        case U_EMR_ELLIPSE:
            Box("Ellipse");
            break;
        case U_EMR_ROUNDRECT:
            Box("RoundRect");
            break;
        case U_EMR_MOVETOEX:
            // A move only sets the pen and adds no line.
            Pen = QPoint(V.I32(8), V.I32(12));
            break;
        case U_EMR_LINETO:
            Lines
                << QStringLiteral("Line %1 %2 %3 %4").arg(Pen.x()).arg(Pen.y()).arg(V.I32(8)).arg(V.I32(12));
            Pen = QPoint(V.I32(8), V.I32(12));
            break;
        case U_EMR_POLYLINE16:
        case U_EMR_POLYLINE:
            // Both polyline forms keep the point count at offset 24, after their bounds rectangle.
            Lines << QStringLiteral("Polyline %1").arg(V.U32(24));
            break;
        case U_EMR_EXTTEXTOUTW: {
            QString Text;
            qint32 X = 0, Y = 0;
            // A text record that RecordText cannot read adds no line.
            if (emf::RecordText(V, Text, X, Y))
                Lines << QStringLiteral("Text %1 %2 '%3'").arg(X).arg(Y).arg(Text);
            break;
        }
        default:
            break;
        }
        return true;
    });
    return Lines;
}

QStringList AllPageRecords(TQRPrinter& Printer)
{
    QStringList Lines;
    for (int N = 1; N <= Printer.PagesProduced(); ++N) {
        const auto P = Printer.StoredPage(N);
        // A page that cannot be fetched is skipped, and the later pages keep their own numbers.
        if (!P)
            continue;
        for (const QString& L : PageRecords(*P))
            Lines << QStringLiteral("page %1: %2").arg(N).arg(L);
    }
    return Lines;
}

TMark::TMark(TComponent* AOwner, const QString& Caption, const QString& Expression)
    : TQRPrintable(AOwner), FCaption(Caption), FExpression(Expression)
{
}

TMark::~TMark() = default;

void TMark::BeginRun()
{
    TQRPrintable::BeginRun();
    // Drops anything from the first '!', so the mark added by a failed compile in an earlier run
    // does not pile up: "D!" becomes "D" again.
    FCaption = FCaption.section(QLatin1Char('!'), 0, 0);
    if (FExpression.isEmpty())
        return;
    FEvaluator = std::make_unique<TQREvaluator>();
    // The functions and run datasets are set before Compile, so the expression can name them.
    FEvaluator->SetLocalEnvironment(HostReport()->Functions());
    FEvaluator->SetSourceDataSets(HostReport()->RunDataSets());
    try {
        FEvaluator->Compile(FExpression);
    } catch (const EQRError&) {
        // After a compile error the evaluator is gone, and Text returns "caption!" for the whole
        // run.
        FEvaluator.reset();
        FCaption += QLatin1Char('!');
    }
}

void TMark::EndRun()
{
    if (FEvaluator)
        FEvaluator->Discard();
    FEvaluator.reset();
    TQRPrintable::EndRun();
}

QString TMark::Text()
{
    if (!FEvaluator)
        return FCaption;
    TQREvValue V;
    try {
        // Computed on each call, so the value follows the current record; a compute error marks
        // only this print with '!'.
        FEvaluator->Compute(V);
        return FCaption + TQREvaluator::ValueToText(V);
    } catch (const EQRError&) {
        return FCaption + QLatin1Char('!');
    }
}

void TMark::PrintAt(int X, int Y)
{
    TQRPrintable::PrintAt(X, Y);
    // The base PrintAt runs first; nothing is drawn when the control takes no part or there is no
    // run printer.
    if (!TakesPart() || !RunPrinter())
        return;
    TQRPrinter* P = RunPrinter();
    P->PageCanvas()->TextOut(P->ToDeviceX(X + Size()->Left()), P->ToDeviceY(Y + Size()->Top()), Text());
}

TMark* Mark(TQRCustomBand& Band, const QString& Caption, const QString& Expression)
{
    auto* M = new TMark(&Band, Caption, Expression);
    // The unit is selected before the sizes, so 50 by 10 is read as native.
    M->Size()->SelectUnit(TQRUnit::Native);
    M->Size()->SetLeft(0);
    M->Size()->SetTop(0);
    M->Size()->SetWidth(50);
    M->Size()->SetHeight(10);
    return M;
}

TStretchText::TStretchText(TComponent* AOwner, int Lines, long double LineHeight)
    : TQRPrintable(AOwner), FLines(Lines), FLineHeight(LineHeight)
{
}

void TStretchText::BeginRun()
{
    TQRPrintable::BeginRun();
    // FNext is reset only here, so within a run it carries across pages and the next page resumes
    // at the first line not yet printed.
    FNext = 0;
}

void TStretchText::PrintAt(int X, int Y)
{
    TQRCustomBand* Band = ParentBand();
    TQRPrinter* P = RunPrinter();
    bool Reserved = false;
    long double Total = 0;
    int LineOnPage = 0;
    while (FNext < FLines) {
        const long double Bottom = Size()->Top() + (LineOnPage + 1) * FLineHeight;
        // A line below the control's own box makes the band grow, as far as the page allows.
        const long double Extra = Bottom - (Size()->Top() + Size()->Height()) - Band->ExpandedHeight();
        if (Extra > 0) {
            // The first line on a page is printed even without room, so each call always makes
            // progress.
            if (!Band->HasRoomFor(Extra) && LineOnPage > 0)
                break;
            Band->ReserveExtraHeight(Extra, Reserved, Total);
        }
        P->PageCanvas()->TextOut(P->ToDeviceX(X + Size()->Left()),
                                 P->ToDeviceY(Y + Size()->Top() + LineOnPage * FLineHeight),
                                 QStringLiteral("L%1").arg(FNext + 1));
        ++FNext;
        ++LineOnPage;
    }
    // Marked not all printed while lines remain.
    SetAllPrinted(FNext >= FLines);
}

QStringList Texts(TQRPrinter& Printer)
{
    QStringList Lines;
    for (int N = 1; N <= Printer.PagesProduced(); ++N) {
        const auto P = Printer.StoredPage(N);
        if (!P)
            continue;
        for (const QString& L : PageRecords(*P))
            if (L.startsWith(QLatin1String("Text ")))
                Lines << QStringLiteral("%1: %2").arg(N).arg(L.mid(5).remove(QLatin1Char('\'')));
    }
    return Lines;
}

int Px(long double Native)
{
    // Native units are 254 to the inch: 100 native is 100 * 96 / 254, about 37.8, before rounding
    // to pixels.
    return TQRUnitBase::RoundToPixels(Native * 96 / 254);
}

std::unique_ptr<TQRReport> MakeReport()
{
    auto R = std::make_unique<TQRReport>();
    R->Page()->SetPaperSize(TQRPaperSize::A4);
    R->Page()->SetOrientation(TPrinterOrientation::poPortrait);
    R->SetUnits(TQRUnit::Native);
    R->Page()->SetTopMargin(100);
    R->Page()->SetBottomMargin(100);
    R->Page()->SetLeftMargin(100);
    R->Page()->SetRightMargin(100);
    return R;
}

TQRBand* AddBand(TQRReport& Report, TQRBandType Type, long double Height)
{
    auto* B = new TQRBand(&Report);
    B->SetBandType(Type);
    // The unit is selected before the height, so the height is read as native.
    B->Size()->SelectUnit(TQRUnit::Native);
    B->Size()->SetHeight(Height);
    return B;
}

TQRShape* AddShape(TQRCustomBand& Band, long double Left, long double Top, long double Width,
                   long double Height, TQRShape::TQRShapeType Shape)
{
    auto* S = new TQRShape(&Band);
    S->SetShape(Shape);
    S->Size()->SelectUnit(TQRUnit::Native);
    S->Size()->SetLeft(Left);
    S->Size()->SetTop(Top);
    S->Size()->SetWidth(Width);
    S->Size()->SetHeight(Height);
    return S;
}

std::unique_ptr<TMetafile> Page(TQRPrinter& Printer, int N)
{
    // Null when page N cannot be fetched, as in AllPageRecords.
    return Printer.StoredPage(N);
}

} // namespace folio::test
