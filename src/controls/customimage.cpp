// TQRCustomImage: placing the picture in the box on the page and on the design surface.
#include "controls/customimage.h"

#include "engine/report.h"
#include "platform/graphics/paintercanvas.h"
#include "printer/printer.h"

namespace folio {

namespace {
// Native units (tenths of a millimetre) per picture pixel: pictures are measured at 96 pixels per inch.
constexpr long double NativePerPixel = 254.0L / 96;
} // namespace

TQRCustomImage::TQRCustomImage(TComponent* AOwner) : TQRPrintable(AOwner)
{
    // Keeps the control's position and gives a new control a 105 by 105 box.
    SetBounds(Left(), Top(), 105, 105);
}

TQRCustomImage::~TQRCustomImage() = default;

void TQRCustomImage::SetAutoSize(bool Value)
{
    FLayout.AutoSize = Value;
    Invalidate();
}

void TQRCustomImage::SetCenter(bool Value)
{
    FLayout.Center = Value;
    Invalidate();
}

void TQRCustomImage::SetKeepAspect(bool Value)
{
    FLayout.KeepAspect = Value;
    Invalidate();
}

void TQRCustomImage::SetStretch(bool Value)
{
    FLayout.Stretch = Value;
    Invalidate();
}

QString TQRCustomImage::PictureName() const
{
    return QStringLiteral("the picture");
}

void TQRCustomImage::Warn(const QString& Why)
{
    // Outside a report there is nowhere to report to, so the warning is dropped; otherwise it
    // reads as "Name: the picture: Why; printed empty".
    if (TQRCustomReport* Report = HostReport())
        Report->AddRunWarning(QStringLiteral("%1: %2: %3; printed empty").arg(Name(), PictureName(), Why));
}

void TQRCustomImage::FitToPicture(const TQRPictureData& Picture)
{
    // While a definition is read the stored bounds are kept, and a picture that cannot be used
    // leaves the bounds alone.
    if (!Picture.Usable() || Loading())
        return;
    const long double Zoom = ParentPanelZoom() / 100.0L;
    // For example, a 200 by 100 pixel picture on a panel at 150% zoom gives a 300 by 150 box;
    // std::max keeps each side at least 1.
    SetBounds(Left(), Top(), std::max(1, int(std::lround(Picture.PixelSize().width() * Zoom))),
              std::max(1, int(std::lround(Picture.PixelSize().height() * Zoom))));
}

void TQRCustomImage::DrawPicture(TCanvas& Canvas, const TQRPictureData& Picture, const QRectF& Box,
                                 const QSizeF& Natural,
                                 const std::function<QRectF(const QRectF&)>& ToDevice) const
{
    const QRectF Target = Picture.Place(Box, Natural, FLayout);
    // An empty placement draws nothing, which also keeps an empty rectangle from reaching the
    // device mapping.
    if (Target.isEmpty())
        return;
    const QRectF DeviceTarget = ToDevice(Target);
    // With AutoSize the picture is whole at its own size, even past the box.
    const QRectF DeviceBox = ToDevice(FLayout.AutoSize && !FLayout.Stretch ? Box.united(Target) : Box);
    // QRect built from two corners includes both, hence the minus one: a device box from 10 to 110
    // clips to 10..109, which is 100 pixels.
    const QRect Clip(QPoint(qRound(DeviceBox.left()), qRound(DeviceBox.top())),
                     QPoint(qRound(DeviceBox.right()) - 1, qRound(DeviceBox.bottom()) - 1));
    Picture.Draw(Canvas, DeviceTarget, Clip);
}

void TQRCustomImage::PrintAt(int X, int Y)
{
    TQRPrinter* P = RunPrinter();
    if (!P || !TakesPart())
        return;
    QString Why;
    const QByteArray Bytes = FetchPicture(Why);
    // A reason from FetchPicture wins; only bytes that were fetched are decoded, and a decoding
    // failure becomes the reason.
    if (Why.isEmpty()) {
        FData.Read(Bytes);
        Why = FData.Error();
    }
    if (!Why.isEmpty()) {
        // Nothing is drawn, but the base PrintAt below still prints the frame.
        Warn(Why);
    } else if (FData.Usable()) {
        const QRectF Box(double(Size()->Left() + X), double(Size()->Top() + Y), double(Size()->Width()),
                         double(Size()->Height()));
        // At 96 pixels per inch, a 96 pixel wide picture is 254 native units, one inch.
        const QSizeF Natural(double(FData.PixelSize().width() * NativePerPixel),
                             double(FData.PixelSize().height() * NativePerPixel));
        DrawPicture(*P->PageCanvas(), FData, Box, Natural, [P](const QRectF& R) {
            return QRectF(QPointF(P->ToDeviceX(R.left()), P->ToDeviceY(R.top())),
                          QPointF(P->ToDeviceX(R.right()), P->ToDeviceY(R.bottom())));
        });
    }
    // Runs on every path, so the frame is drawn after the picture and lies on top of it.
    TQRPrintable::PrintAt(X, Y);
}

void TQRCustomImage::PaintDesign(TPainterCanvas& Canvas)
{
    // During a run, the printed page rather than the design surface shows the control.
    if (InRun())
        return;
    TQRPrintable::PaintDesign(Canvas);
    const TQRPictureData* Picture = DesignPicture();
    if (!Picture || !Picture->Usable())
        return;
    const double Zoom = ParentPanelZoom() / 100.0;
    const QSizeF Natural(Picture->PixelSize().width() * Zoom, Picture->PixelSize().height() * Zoom);
    // On the design surface the box is in the control's own pixels, so the device mapping leaves
    // rectangles as they are.
    DrawPicture(Canvas, *Picture, QRectF(0, 0, Width(), Height()), Natural,
                [](const QRectF& R) { return R; });
    PaintDesignMarks(Canvas);
}

} // namespace folio
