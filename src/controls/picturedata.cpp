// TQRPictureData: format by signature, the size check before decoding, placing and drawing.
#include "controls/picturedata.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/emfplaybackstate.h"
#include "platform/graphics/imagealloc.h"
#include "platform/graphics/picturedecoder.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace folio {

namespace {

TQRPictureData::TFormat FormatOf(const QByteArray& B)
{
    // Formats are told by their first bytes only; the file name plays no part.
    if (B.startsWith("\x89PNG\r\n\x1A\n"))
        return TQRPictureData::pfPng;
    if (B.startsWith("\xFF\xD8\xFF"))
        return TQRPictureData::pfJpeg;
    if (B.startsWith("BM"))
        return TQRPictureData::pfBmp;
    if (B.startsWith("\x1F\x8B")) // compressed SVG
        return TQRPictureData::pfSvg;
    // SVG is text: an XML declaration, comments or a doctype may come before the svg element.
    const QByteArray Head = B.left(4096);
    const qsizetype Svg = Head.indexOf("<svg");
    // Text SVG needs "<svg" somewhere in the first 4096 bytes and a '<' as the first character
    // after leading whitespace, e.g. a file that opens with "<?xml" and has "<svg" at byte 60.
    if (Svg >= 0 && Head.trimmed().startsWith('<'))
        return TQRPictureData::pfSvg;
    // A UTF-8 byte-order mark fails the '<' test above, so the mark plus an "<svg" tag in the head
    // is enough.
    if (B.startsWith("\xEF\xBB\xBF") && Svg >= 0)
        return TQRPictureData::pfSvg;
    return TQRPictureData::pfNone;
}

const char* FormatName(TQRPictureData::TFormat F)
{
    switch (F) {
    case TQRPictureData::pfPng:
        return "PNG";
    case TQRPictureData::pfJpeg:
        return "JPEG";
    case TQRPictureData::pfBmp:
        return "BMP";
    default:
        return "SVG";
    }
}

TPictureDecoder::TKind DecoderKind(TQRPictureData::TFormat F)
{
    return F == TQRPictureData::pfPng    ? TPictureDecoder::pkPng
           : F == TQRPictureData::pfJpeg ? TPictureDecoder::pkJpeg
                                         : TPictureDecoder::pkBmp;
}

// Bitmap records carry no transparency: what is transparent shows the white paper.
QImage OnWhite(const QImage& Img)
{
    if (!Img.hasAlphaChannel())
        return Img;
    // Drawing onto a white RGB32 image blends partly transparent pixels with white, e.g. a 50%
    // black pixel becomes mid grey.
    QImage Out(Img.size(), QImage::Format_RGB32);
    Out.fill(Qt::white);
    QPainter P(&Out);
    P.drawImage(0, 0, Img);
    return Out;
}

} // namespace

TQRPictureData::TQRPictureData() = default;
TQRPictureData::~TQRPictureData() = default;

void TQRPictureData::Read(const QByteArray& Bytes)
{
    // Skips only when the same bytes have already produced a result: a format, an error or the
    // empty picture.
    if (Bytes == FBytes && (FFormat != pfNone || !FError.isEmpty() || Bytes.isEmpty()))
        return;
    FBytes = Bytes;
    FFormat = pfNone;
    FError.clear();
    FSize = QSize();
    FImage = QImage();
    FSvg.reset();
    if (Bytes.isEmpty())
        return;
    if (Bytes.size() > MaxBytes) {
        FError = QStringLiteral("picture of %1 is larger than the %2 a picture may have")
                     .arg(ByteSizeText(double(Bytes.size())), ByteSizeText(double(MaxBytes)));
        return;
    }
    const TFormat Format = FormatOf(Bytes);
    if (Format == pfNone) {
        FError = QStringLiteral("not a PNG, JPEG, BMP or SVG picture");
        return;
    }
    const QString Kind = QString::fromLatin1(FormatName(Format));
    if (Format == pfSvg) {
        auto Svg = std::make_unique<QSvgRenderer>();
        if (!Svg->load(Bytes) || !Svg->isValid()) {
            FError = QStringLiteral("SVG picture cannot be read");
            return;
        }
        const QSize Size = Svg->defaultSize();
        if (Size.width() <= 0 || Size.height() <= 0) {
            FError = QStringLiteral("SVG picture has no size");
            return;
        }
        // Only a renderer that loaded and has a size is kept; SVG is drawn from it each time
        // rather than turned into pixels.
        FSvg = std::move(Svg);
        FSize = Size;
        FFormat = Format;
        return;
    }
    TPictureDecoder Decoder(FBytes, DecoderKind(Format));
    const QSize Size = Decoder.Size();
    if (!Size.isValid() || Size.isEmpty()) {
        FError = QStringLiteral("%1 picture cannot be read: %2").arg(Kind, Decoder.Error());
        return;
    }
    // The budget of the pages' bitmaps decides before any pixel is decoded.
    const qint64 Pixels = qint64(Size.width()) * Size.height();
    // Width times height is computed in 64 bits, so 70000 x 70000 (4.9 billion) cannot overflow
    // int before the comparison.
    if (Pixels > TEmfPlaybackState::MaxBitmapPixels) {
        FError =
            QStringLiteral("%1 picture of %2 x %3 pixels is past the %4 pixels a page's bitmaps may have")
                .arg(Kind)
                .arg(Size.width())
                .arg(Size.height())
                .arg(TEmfPlaybackState::MaxBitmapPixels);
        return;
    }
    // Decoding every pixel once proves that the bitmap is intact; for PNG and JPEG the pixels are
    // then dropped.
    const QImage Img = Decoder.Read(TEmfPlaybackState::MaxBitmapPixels);
    if (Img.isNull()) {
        FError = QStringLiteral("%1 picture cannot be decoded: %2").arg(Kind, Decoder.Error());
        return;
    }
    FSize = Img.size();
    FFormat = Format;
    // JPEG and PNG go to the page as their files; only a BMP needs its pixels kept.
    if (Format == pfBmp)
        FImage = OnWhite(Img);
}

QImage TQRPictureData::Decoded() const
{
    // PNG and JPEG are decoded again only when a cut draw needs their pixels, and the result is
    // kept in the mutable cache.
    if (FImage.isNull() && (FFormat == pfPng || FFormat == pfJpeg))
        FImage = TPictureDecoder(FBytes, DecoderKind(FFormat)).Read(TEmfPlaybackState::MaxBitmapPixels);
    return FImage;
}

QRectF TQRPictureData::Place(const QRectF& Box, const QSizeF& Natural, const TQRPictureLayout& Layout) const
{
    if (Natural.width() <= 0 || Natural.height() <= 0)
        return QRectF();
    // AutoSize without Stretch draws at natural size from the box's top left, ignoring Center and
    // KeepAspect.
    if (Layout.AutoSize && !Layout.Stretch)
        return QRectF(Box.topLeft(), Natural);
    QSizeF S = Natural;
    if (Layout.Stretch) {
        S = Box.size();
        if (Layout.KeepAspect)
            S = Natural.scaled(Box.size(), Qt::KeepAspectRatio);
    } else if (Layout.KeepAspect && (S.width() > Box.width() || S.height() > Box.height())) {
        // Kept in proportion, a picture larger than its box shrinks into it rather than being cut.
        S = Natural.scaled(Box.size(), Qt::KeepAspectRatio);
    }
    QPointF At = Box.topLeft();
    if (Layout.Center)
        At += QPointF((Box.width() - S.width()) / 2, (Box.height() - S.height()) / 2);
    return QRectF(At, S);
}

void TQRPictureData::Draw(TCanvas& Canvas, const QRectF& Target, const QRect& Clip) const
{
    if (!Usable() || Target.isEmpty())
        return;
    if (FFormat == pfSvg) {
        QSvgRenderer* Svg = FSvg.get();
        Canvas.DrawVector(Clip, [Svg, Target](QPainter& P) { Svg->render(&P, Target); });
        return;
    }
    // Each corner is rounded on its own, so a span from 10.4 to 20.6 covers pixels 10 through 20,
    // since QRect's right edge is inclusive.
    const QRect T(QPoint(qRound(Target.left()), qRound(Target.top())),
                  QPoint(qRound(Target.right()) - 1, qRound(Target.bottom()) - 1));
    if (T.isEmpty())
        return;
    if (Clip.contains(T)) {
        if (FFormat == pfBmp)
            Canvas.StretchDraw(T, FImage);
        else
            Canvas.StretchDrawEncoded(T, FBytes, FFormat == pfJpeg, FSize);
        return;
    }
    // Only the part inside the box is drawn: the pixels under it are cut out of the picture.
    const QRect Visible = T.intersected(Clip);
    if (Visible.isEmpty())
        return;
    const QImage Img = Decoded();
    if (Img.isNull())
        return;
    // Scale from device pixels to picture pixels, e.g. a picture 400 pixels wide drawn 200 wide
    // gives Sx = 2.
    const double Sx = double(Img.width()) / T.width(), Sy = double(Img.height()) / T.height();
    // The start edge rounds down and the end edge rounds up, so the source covers every picture
    // pixel that touches Visible; the intersection keeps it inside the image.
    const QRect Source =
        QRect(QPoint(int((Visible.left() - T.left()) * Sx), int((Visible.top() - T.top()) * Sy)),
              QPoint(int(std::ceil((Visible.right() + 1 - T.left()) * Sx)) - 1,
                     int(std::ceil((Visible.bottom() + 1 - T.top()) * Sy)) - 1))
            .intersected(Img.rect());
    if (!Source.isEmpty())
        Canvas.StretchDraw(Visible, OnWhite(Img.copy(Source)));
}

} // namespace folio
