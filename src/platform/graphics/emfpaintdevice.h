#pragma once
// A QPaintDevice whose painting becomes enhanced-metafile records: vector drawings (an SVG picture) go
// into a page as figures, not as pixels.

#include "platform/core/visibility.h"

#include <QByteArray>
#include <QPaintDevice>
#include <QRect>
#include <memory>

namespace folio {

class TEmfPaintEngine;

// Records what a QPainter draws on it as EMF records in device pixels of a 96 pixels-per-inch page:
// every fill and every stroke becomes a path filled with a solid brush (strokes as their outlines, so
// joins, caps and dashes look the same in every reader), images become STRETCHDIBITS records holding PNG.
// The records are bracketed by SAVEDC / RESTOREDC with the clip rectangle inside, and coordinates carry
// 1/16 pixel through a world transform, so the figures stay smooth when a page is printed at 600 dpi.
//
// EMF has no transparency for figures and no gradients: a translucent colour is mixed with white, a
// gradient fills with the mean of its stops. The object slots FirstSlot and FirstSlot + 1 are used for
// the brush (the caller's header must count them); they are released at the end. A drawing whose
// records pass 64 MB (an SVG whose elements multiply) stops being recorded there.
class FOLIO_EXPORT TEmfPaintDevice : public QPaintDevice
{
public:
    // Width x Height: the page the records are for (the painter's device size); Clip in its pixels.
    TEmfPaintDevice(int Width, int Height, const QRect& Clip, quint32 FirstSlot);
    ~TEmfPaintDevice() override;

    QPaintEngine* paintEngine() const override;

    // The finished records (call after the painter has ended) and the device pixels they may touch.
    QByteArray Records() const;
    QRect Bounds() const;

protected:
    int metric(PaintDeviceMetric Metric) const override;

private:
    int FWidth, FHeight;
    std::unique_ptr<TEmfPaintEngine> FEngine;
};

} // namespace folio
