#pragma once
// TQRImage: a picture stored in the definition (PNG, JPEG, BMP or SVG), printed in its box.

#include "controls/customimage.h"
#include "platform/core/visibility.h"

namespace folio {

// A fixed picture (a logo): the file's bytes are the Picture property, stored in the definition as
// binary data exactly as given. AutoSize sizes the control to the picture when the picture is set.
class FOLIO_EXPORT TQRImage : public TQRCustomImage
{
    Q_OBJECT
    Q_CLASSINFO("default:AutoSize", "False")
    Q_CLASSINFO("default:Center", "False")
    Q_CLASSINFO("default:KeepAspect", "False")
    Q_CLASSINFO("default:Stretch", "False")
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool KeepAspect READ KeepAspect WRITE SetKeepAspect)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(QByteArray Picture READ Picture WRITE SetPicture)
public:
    explicit TQRImage(TComponent* AOwner = nullptr);

    QByteArray Picture() const { return FPicture; }
    // Keeps the bytes as given; with AutoSize (and not while a definition loads) the control takes the
    // picture's size. Bytes that are no usable picture are kept too: printing says what is wrong.
    void SetPicture(const QByteArray& Value);
    // Reads the picture's file.
    void LoadPicture(const QString& FileName);
    void SetAutoSize(bool Value) override;

protected:
    QByteArray FetchPicture(QString& Why) override;
    const TQRPictureData* DesignPicture() const override;

private:
    QByteArray FPicture;
    mutable TQRPictureData FDesign; // read when the design surface first shows it
};

} // namespace folio
