// TQRDBText: field lookup per build, the text of each record, memo lines.
#include "controls/dbtext.h"

#include "controls/printtext.h"
#include "engine/report.h"
#include "platform/data/dataset.h"

#include <exception>

namespace folio {

TQRDBText::TQRDBText(TComponent* AOwner) : TQRCustomLabel(AOwner) {}

TQRDBText::~TQRDBText()
{
    BeginDestroy();
}

void TQRDBText::SetDataSet(TDataSet* Value)
{
    SetReference(FDataSet, Value);
}

void TQRDBText::SetDataField(const QString& Value)
{
    FDataField = Value;
    SetCaption(Value);
}

void TQRDBText::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRCustomLabel::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FDataSet) {
        FDataSet = nullptr;
        FField = nullptr;
        FFieldOK = false;
    }
}

bool TQRDBText::UseRightToLeftAlignment() const
{
    if (!TQRCustomLabel::UseRightToLeftAlignment())
        return false;
    if (!FField)
        return true;
    // Numbers and dates keep their alignment; text-like fields mirror.
    const TFieldType T = FField->DataType();
    return T == ftUnknown || T == ftString || T == ftBoolean || (T > ftDateTime && T != ftAutoInc);
}

void TQRDBText::BeginRun()
{
    TQRCustomLabel::BeginRun();
    FField = nullptr;
    FFieldNo = -1;
    FFieldOK = false;
    FHoldsMemo = false;
    if (!FDataSet)
        return;
    FField = FDataSet->FindField(FDataField);
    if (!FField)
        return;
    FFieldNo = FField->Index();
    FFieldOK = true;
    FHoldsMemo = QRFieldHoldsMemo(*FField);
    if (FHoldsMemo)
        SetPrintText(QString());
}

void TQRDBText::FetchText()
{
    // Fields made from the open table are recreated at each open: take the one at the same place.
    if (FFieldOK && FDataSet && FDataSet->DefaultFields())
        FField = FFieldNo >= 0 && FFieldNo < FDataSet->FieldCount() ? FDataSet->Fields(FFieldNo) : nullptr;
    if (!FField) {
        SetPrintText(QString());
        return;
    }
    try {
        if (FHoldsMemo)
            MutableSourceLines() = QRMemoLines(FField->AsString());
        else
            SetPrintText(QRFieldPrintText(*FField, FMask));
    } catch (const std::exception& E) {
        // A value that cannot be read or formatted (a memo block past its file's end) prints as nothing,
        // and the run says so: the report is made, but not silently wrong.
        SetPrintText(QString());
        MutableSourceLines().clear();
        if (TQRCustomReport* Report = HostReport())
            Report->AddRunWarning(
                QStringLiteral("%1: %2; printed empty").arg(Name(), QString::fromUtf8(E.what())));
    }
}

void TQRDBText::PrintAt(int X, int Y)
{
    if (!TakesPart())
        return;
    // A text that continues on a new page is the same record's: it is read once, not again on every page
    // (a memo of megabytes would otherwise be read and split for each page it covers).
    if (AllPrinted())
        FetchText();
    TQRCustomLabel::PrintAt(X, Y);
}

int TQRDBText::MeasureNeededHeight()
{
    FetchText();
    BreakIntoLines();
    return TextPixelHeight() * static_cast<int>(BrokenLines().size());
}

void TQRDBText::EndRun()
{
    FField = nullptr;
    FFieldNo = -1;
    FFieldOK = false;
    TQRCustomLabel::EndRun();
    SetCaption(FDataField.isEmpty() ? Name() : FDataField);
}

} // namespace folio
