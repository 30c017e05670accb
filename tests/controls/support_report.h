#pragma once
// Fixtures for the text control tests: datasets held in memory, reports with bands and text controls, the
// texts of built pages.

#include "controls/dbtext.h"
#include "controls/expr.h"
#include "controls/label.h"
#include "engine/band.h"
#include "engine/report.h"
#include "platform/data/dbdataset.h"
#include "printer/printer.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace folio::test {

// A dataset over rows held in memory, with fields made from its columns like a table's (so a memo
// column gets a TMemoField, a float column a TFloatField).
class TRowsDataSet : public TDBDataSet
{
public:
    struct TColumn
    {
        QString Name;
        TFieldType Type;
    };
    TRowsDataSet(const QList<TColumn>& Columns, const QList<QList<QVariant>>& Rows,
                 TComponent* AOwner = nullptr);

protected:
    void OpenSource() override { FRecord = -1; }
    void CloseSource() override {}
    QList<TColumnInfo> SourceColumns() const override;
    bool SourceFirst() override;
    bool SourceNext() override;
    bool SourcePrior() override;
    int SourceRecordCount() const override { return int(FRows.size()); }
    QVariant SourceValue(int Column) const override;

private:
    QList<TColumn> FColumns;
    QList<QList<QVariant>> FRows;
    int FRecord = -1;
};

// A report with an A4 page in native units, 100 native margins, one column.
std::unique_ptr<TQRReport> MakeReport();
// A band of a type and native height on the report.
TQRBand* AddBand(TQRReport& Report, TQRBandType Type, long double Height);
// A text control on a band at native (Left, Top) with native (Width, Height).
template <class T>
T* AddText(TQRCustomBand& Band, long double Left, long double Top, long double Width, long double Height)
{
    auto* C = new T(&Band);
    C->Size()->SelectUnit(TQRUnit::Native);
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(Top);
    C->Size()->SetWidth(Width);
    C->Size()->SetHeight(Height);
    return C;
}

// Builds the report into a page store; fails the test when the report refuses.
std::unique_ptr<TQRPrinter> Build(TQRCustomReport& Report);
// The text records of every page: "page: x y text", device pixels.
QStringList Texts(TQRPrinter& Printer);
// Only the texts, in order.
QStringList TextsOnly(TQRPrinter& Printer);
// One drawing of a page as recorded: a filled rectangle (left, top, right, bottom of the filled area;
// right and bottom excluded) or a text at its reference point with its output options (ETO_RTLREADING).
struct TPageItem
{
    enum TKind { Box, Text };
    TKind Kind = Box;
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // Box
    QPoint At;                                    // Text
    quint32 Options = 0;                          // Text
    QString String;                               // Text
};
// The rectangles and texts of one stored page, in drawing order.
QList<TPageItem> PageItems(TQRPrinter& Printer, int Page = 1);
// A native length in page pixels (96 per inch).
int Px(long double Native);
// One line as Texts gives it.
QString T(int Page, int X, int Y, const QString& Text);

} // namespace folio::test
