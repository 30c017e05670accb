#pragma once
// Fixtures for the engine tests: a counting dataset, reports with bands and shapes, built pages as text.

#include "controls/shape.h"
#include "engine/band.h"
#include "engine/controller.h"
#include "engine/report.h"
#include "expr/evaluator.h"
#include "platform/data/dataset.h"
#include "printer/printer.h"

#include <QStringList>
#include <memory>

namespace folio::test {

// A dataset of Count records whose one field "N" holds the record number (1-based).
class TCountDataSet : public TDataSet
{
public:
    explicit TCountDataSet(int Count, TComponent* AOwner = nullptr);

    bool Active() const override { return FActive; }
    void SetActive(bool Value) override
    {
        FActive = Value;
        FRecord = 0;
    }
    void First() override { FRecord = 0; }
    void Next() override
    {
        if (FRecord < FCount)
            ++FRecord;
        ++Moves;
    }
    void Prior() override
    {
        if (FRecord > 0)
            --FRecord;
    }
    bool Eof() const override { return FRecord >= FCount; }
    bool Bof() const override { return FRecord == 0; }
    int RecordCount() const override { return FCount; }
    int FieldCount() const override { return 1; }
    TField* Fields(int Index) const override { return Index == 0 ? FField : nullptr; }
    // The current record number, 1-based (0 past the end).
    int Current() const { return FActive && FRecord < FCount ? FRecord + 1 : 0; }

    int Moves = 0;

private:
    int FCount;
    int FRecord = 0;
    bool FActive = false;
    TField* FField;
};

// A test printable that writes its caption (and the value of an optional expression over the report's
// Functions) at its position: "Text x y 'caption'" in the page records shows where and when it printed.
class TMark : public TQRPrintable
{
public:
    explicit TMark(TComponent* AOwner, const QString& Caption, const QString& Expression = QString());
    ~TMark() override;
    void BeginRun() override;
    void EndRun() override;
    void PrintAt(int X, int Y) override;
    // The caption computed now.
    QString Text();

private:
    QString FCaption;
    QString FExpression;
    std::unique_ptr<TQREvaluator> FEvaluator;
};

// A test printable that prints Lines lines of LineHeight native each, one under the other from its top,
// growing its band as the page allows and continuing at the band's top on the next page.
class TStretchText : public TQRPrintable
{
public:
    TStretchText(TComponent* AOwner, int Lines, long double LineHeight);
    void BeginRun() override;
    void PrintAt(int X, int Y) override;

private:
    int FLines;
    long double FLineHeight;
    int FNext = 0;
};

// A mark on a band: its caption at the band's top-left corner.
TMark* Mark(TQRCustomBand& Band, const QString& Caption, const QString& Expression = QString());

// The geometry and text records of a page picture, one line each: "Rectangle l t r b", "Ellipse ...",
// "RoundRect ...", "Line x1 y1 x2 y2", "Text x y 'text'", "Polyline n".
QStringList PageRecords(const TMetafile& Page);
// The records of every stored page, each page's lines prefixed "page N: ".
QStringList AllPageRecords(TQRPrinter& Printer);

// A report owned by the test with an A4 page in native units, 100 native margins, one column.
std::unique_ptr<TQRReport> MakeReport();
// A band of a type and native height on the report.
TQRBand* AddBand(TQRReport& Report, TQRBandType Type, long double Height);
// A rectangle shape on a band at native (Left, Top) with native (Width, Height).
TQRShape* AddShape(TQRCustomBand& Band, long double Left, long double Top, long double Width,
                   long double Height, TQRShape::TQRShapeType Shape = TQRShape::qrsRectangle);

// The text records of every stored page: "N: x y text" (N the page number), in drawing order.
QStringList Texts(TQRPrinter& Printer);
// Device pixels of a native length on the 96 pixels-per-inch page pictures.
int Px(long double Native);

// The stored page pictures of a finished build.
std::unique_ptr<TMetafile> Page(TQRPrinter& Printer, int N);

} // namespace folio::test
