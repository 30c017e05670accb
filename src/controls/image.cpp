// TQRImage: the stored picture, its design size.
#include "controls/image.h"

#include "platform/core/errors.h"

#include <QFile>

namespace folio {

TQRImage::TQRImage(TComponent* AOwner) : TQRCustomImage(AOwner) {}

void TQRImage::SetPicture(const QByteArray& Value)
{
    FPicture = Value;
    // Skipped while a definition loads, so the stored size stands and the picture is not parsed
    // just to size the control.
    if (AutoSize() && !Loading()) {
        FDesign.Read(FPicture);
        FitToPicture(FDesign);
    }
    Invalidate();
}

void TQRImage::LoadPicture(const QString& FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EPlatformError(FileName, F.errorString());
    // Checked before reading, so an oversized file is refused without its bytes being loaded into
    // memory.
    if (F.size() > TQRPictureData::MaxBytes)
        throw EPlatformError(FileName, QStringLiteral("file too large for a picture"));
    SetPicture(F.readAll());
}

void TQRImage::SetAutoSize(bool Value)
{
    TQRCustomImage::SetAutoSize(Value);
    if (Value && !Loading()) {
        FDesign.Read(FPicture);
        FitToPicture(FDesign);
    }
}

QByteArray TQRImage::FetchPicture(QString&)
{
    return FPicture;
}

const TQRPictureData* TQRImage::DesignPicture() const
{
    // Read returns at once when the bytes are unchanged, so running it on every call costs little.
    FDesign.Read(FPicture);
    return &FDesign;
}

} // namespace folio
