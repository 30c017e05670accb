#pragma once
// TQRCustomImage: the printable picture of the image controls, placed in its box and framed.

#include "controls/picturedata.h"
#include "engine/printable.h"
#include "platform/core/visibility.h"

namespace folio {

// A picture printed in the control's box: at its own size (pixels of 96 per inch) from the box's top
// left, or centred (Center), or filling the box (Stretch), in proportion (KeepAspect: stretched as large
// as fits, or shrunk into the box when larger). What lies outside the box is cut, except with AutoSize,
// where the picture prints whole at its own size. A picture that cannot be used prints the empty frame
// and the run says why. Subclasses say where the picture comes from.
class FOLIO_EXPORT TQRCustomImage : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRCustomImage(TComponent* AOwner = nullptr);
    ~TQRCustomImage() override;

    bool AutoSize() const { return FLayout.AutoSize; }
    virtual void SetAutoSize(bool Value);
    bool Center() const { return FLayout.Center; }
    void SetCenter(bool Value);
    bool KeepAspect() const { return FLayout.KeepAspect; }
    void SetKeepAspect(bool Value);
    bool Stretch() const { return FLayout.Stretch; }
    void SetStretch(bool Value);

    // Draws the picture of the current record, then the frame; never stretches.
    void PrintAt(int X, int Y) override;
    void PaintDesign(TPainterCanvas& Canvas) override;

protected:
    // The picture's bytes for this print (empty: nothing to print). A reason in Why instead means the
    // bytes could not be had; the control prints empty and the run says so.
    virtual QByteArray FetchPicture(QString& Why) = 0;
    // What the warnings call the picture ("the picture", "the picture in field PHOTO").
    virtual QString PictureName() const;
    // The picture shown on the design surface: the stored one, or none.
    virtual const TQRPictureData* DesignPicture() const { return nullptr; }
    // The picture data of the last print.
    const TQRPictureData& Data() const { return FData; }
    TQRPictureData& MutableData() { return FData; }
    // Sizes the control to its picture's own size (design surface pixels at its zoom).
    void FitToPicture(const TQRPictureData& Picture);
    void Warn(const QString& Why);

private:
    void DrawPicture(TCanvas& Canvas, const TQRPictureData& Picture, const QRectF& Box, const QSizeF& Natural,
                     const std::function<QRectF(const QRectF&)>& ToDevice) const;

    TQRPictureLayout FLayout;
    TQRPictureData FData;
};

} // namespace folio
