// Text control test fixtures.
#include "support_report.h"

#include "engine/unitbase.h"
#include "platform/graphics/emfformat.h"
#include "platform/graphics/metafile.h"

#include <stdexcept>

namespace folio::test {

// The record cursor starts at -1 (before the first row) and only SourceFirst moves it onto a row.
TRowsDataSet::TRowsDataSet(const QList<TColumn>& Columns, const QList<QList<QVariant>>& Rows,
                           TComponent* AOwner)
    : TDBDataSet(AOwner), FColumns(Columns), FRows(Rows)
{
}

QList<TDBDataSet::TColumnInfo> TRowsDataSet::SourceColumns() const
{
    QList<TColumnInfo> Infos;
    for (const TColumn& C : FColumns)
        Infos.append({C.Name, C.Type, C.Type == ftString ? 40 : 0, QString()});
    return Infos;
}

bool TRowsDataSet::SourceFirst()
{
    // With no rows the cursor stays where it was, so SourceValue goes on returning an invalid
    // QVariant.
    if (FRows.isEmpty())
        return false;
    FRecord = 0;
    return true;
}

bool TRowsDataSet::SourceNext()
{
    // This stops on the last row without moving. With 3 rows and FRecord at 2, 2 + 1 >= 3 returns
    // false.
    if (FRecord + 1 >= FRows.size())
        return false;
    ++FRecord;
    return true;
}

bool TRowsDataSet::SourcePrior()
{
    // This is false both on the first row and before SourceFirst has run (-1).
    if (FRecord <= 0)
        return false;
    --FRecord;
    return true;
}

QVariant TRowsDataSet::SourceValue(int Column) const
{
    // A cursor outside the rows gives an invalid QVariant. QList::value also gives one for a
    // column past the end of a short row.
    if (FRecord < 0 || FRecord >= FRows.size())
        return {};
    return FRows.at(FRecord).value(Column);
}

std::unique_ptr<TQRReport> MakeReport()
{
    // The page is A4 portrait with margins of 100 native units on every side, so content starts at
    // native (100, 100).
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
    B->Size()->SelectUnit(TQRUnit::Native);
    B->Size()->SetHeight(Height);
    return B;
}

std::unique_ptr<TQRPrinter> Build(TQRCustomReport& Report)
{
    // A null printer means the build was refused. Throwing stops the calling test.
    auto P = Report.BuildToPageStore();
    if (!P)
        throw std::runtime_error("the report refused to build");
    return P;
}

QStringList Texts(TQRPrinter& Printer)
{
    QStringList Lines;
    // Stored pages are numbered from 1, and a page the store cannot give back is skipped.
    for (int N = 1; N <= Printer.PagesProduced(); ++N) {
        const auto Page = Printer.StoredPage(N);
        if (!Page)
            continue;
        Page->EnumerateRecords([&](const TEmfRecord& R) {
            if (R.Type == U_EMR_EXTTEXTOUTW) {
                const emf::TRecordView V{R.Bytes.data(), R.Size};
                QString Text;
                qint32 X = 0, Y = 0;
                if (emf::RecordText(V, Text, X, Y))
                    Lines << T(N, X, Y, Text);
            }
            // Returning true lets the enumeration go on to the next record.
            return true;
        });
    }
    return Lines;
}

QStringList TextsOnly(TQRPrinter& Printer)
{
    QStringList Result;
    // The section from field 3 onward drops "page:", x and y but keeps spaces inside the text. For
    // example, "1: 10 20 Hello world" becomes "Hello world".
    for (const QString& L : Texts(Printer))
        Result << L.section(QLatin1Char(' '), 3);
    return Result;
}

QList<TPageItem> PageItems(TQRPrinter& Printer, int Page)
{
    QList<TPageItem> Items;
    const auto Picture = Printer.StoredPage(Page);
    if (!Picture)
        return Items;
    Picture->EnumerateRecords([&](const TEmfRecord& R) {
        const emf::TRecordView V{R.Bytes.data(), R.Size};
        TPageItem Item;
        if (R.Type == U_EMR_RECTANGLE) {
            Item.Kind = TPageItem::Box;
            // The bounds are read as 32-bit values at byte offsets 8, 12, 16 and 20: left, top,
            // right, bottom.
            Item.Left = V.I32(8);
            Item.Top = V.I32(12);
            // Fills are recorded one pixel larger for the null pen, which leaves out the last row and
            // column: the filled area ends before the recorded edge less one.
            Item.Right = V.I32(16) - 1;
            Item.Bottom = V.I32(20) - 1;
            Items << Item;
        } else if (R.Type == U_EMR_EXTTEXTOUTW) {
            qint32 X = 0, Y = 0;
            Item.Kind = TPageItem::Text;
            if (emf::RecordText(V, Item.String, X, Y)) {
                Item.At = QPoint(X, Y);
                // The output options are read as 32-bit unsigned at byte offset 52.
                Item.Options = V.U32(52);
                Items << Item;
            }
        }
        return true;
    });
    return Items;
}

int Px(long double Native)
{
    // There are 254 native units to an inch and 96 pixels to an inch. For example, 100 native is
    // 100 * 96 / 254 ≈ 37.8 before RoundToPixels.
    return TQRUnitBase::RoundToPixels(Native * 96 / 254);
}

QString T(int Page, int X, int Y, const QString& Text)
{
    // TextsOnly relies on this layout of page, x, y, then text, separated by spaces.
    return QStringLiteral("%1: %2 %3 %4").arg(Page).arg(X).arg(Y).arg(Text);
}

} // namespace folio::test
