#pragma once
// TQRPictureData: a picture file's bytes (PNG, JPEG, BMP or SVG) checked once and drawn into a box.

#include "platform/core/visibility.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QSvgRenderer;

namespace folio {

class TCanvas;

// How a picture is placed in its box (the image controls' Stretch, Center, KeepAspect and AutoSize).
struct FOLIO_EXPORT TQRPictureLayout
{
    bool Stretch = false;
    bool Center = false;
    bool KeepAspect = false;
    bool AutoSize = false;
};

// A picture read from its bytes: the format found by the file's signature, the size it has, and for
// bitmaps the proof that it decodes. Reading never throws; a picture that cannot be used keeps the
// reason in Error(). A bitmap larger than a page's bitmap budget is refused by the size its header gives,
// before anything is decoded.
class FOLIO_EXPORT TQRPictureData
{
public:
    enum TFormat { pfNone, pfPng, pfJpeg, pfBmp, pfSvg };

    TQRPictureData();
    ~TQRPictureData();
    TQRPictureData(const TQRPictureData&) = delete;
    TQRPictureData& operator=(const TQRPictureData&) = delete;

    // Reads Bytes (empty bytes: no picture and no error). Reading the same bytes again costs nothing.
    void Read(const QByteArray& Bytes);
    void Clear() { Read(QByteArray()); }

    bool Empty() const { return FFormat == pfNone && FError.isEmpty(); }
    bool Usable() const { return FFormat != pfNone && FError.isEmpty(); }
    TFormat Format() const { return FFormat; }
    QString Error() const { return FError; }
    // Pixels (SVG: its default size in pixels of 96 per inch).
    QSize PixelSize() const { return FSize; }

    // Where the picture goes for a box, both in the same units: Target is where the whole picture is
    // drawn, which may reach past the box when it is not stretched (what lies outside the box is cut).
    QRectF Place(const QRectF& Box, const QSizeF& Natural, const TQRPictureLayout& Layout) const;
    // Draws the picture at Target (device pixels), cut to Clip: JPEG and PNG files go to the canvas as
    // they are unless they must be cut, other bitmaps as pixels, SVG as vector figures.
    void Draw(TCanvas& Canvas, const QRectF& Target, const QRect& Clip) const;

    // The most bytes a picture may have: beyond it, it is refused unread.
    static constexpr qsizetype MaxBytes = qsizetype(256) << 20;

private:
    QImage Decoded() const;

    QByteArray FBytes;
    TFormat FFormat = pfNone;
    QString FError;
    QSize FSize;
    mutable QImage FImage; // decoded bitmap, kept for BMP (and for JPEG and PNG once one had to be cut)
    std::unique_ptr<QSvgRenderer> FSvg;
};

} // namespace folio
