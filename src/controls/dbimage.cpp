// TQRDBImage: the field's bytes at each print.
#include "controls/dbimage.h"

#include "platform/data/fields.h"

#include <exception>

namespace folio {

TQRDBImage::TQRDBImage(TComponent* AOwner) : TQRCustomImage(AOwner) {}

TQRDBImage::~TQRDBImage()
{
    BeginDestroy();
}

void TQRDBImage::SetDataSet(TDataSet* Value)
{
    SetReference(FDataSet, Value);
}

void TQRDBImage::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRCustomImage::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FDataSet)
        FDataSet = nullptr;
}

QString TQRDBImage::PictureName() const
{
    return QStringLiteral("the picture in field %1").arg(FDataField);
}

QByteArray TQRDBImage::FetchPicture(QString& Why)
{
    if (!FDataSet || FDataField.isEmpty() || !FDataSet->Active())
        return QByteArray();
    // Fields made from an open table are made again at each open: look the field up at each print.
    TField* Field = FDataSet->FindField(FDataField);
    if (!Field) {
        Why = QStringLiteral("no such field in %1").arg(FDataSet->Name());
        return QByteArray();
    }
    const auto* Blob = qobject_cast<const TBlobField*>(Field);
    if (!Blob) {
        Why = QStringLiteral("not a binary field");
        return QByteArray();
    }
    try {
        return Blob->AsBytes();
    } catch (const std::exception& E) {
        // A memo block past its file's end, a value the database cannot give: this record prints empty.
        Why = QString::fromUtf8(E.what());
        return QByteArray();
    }
}

} // namespace folio
