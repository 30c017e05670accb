#pragma once
// TNullCanvas: a canvas that measures text like the others but draws nothing.

#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"

namespace folio {

// Keeps the canvas state (font, pen, brush, alignment, pen position) and measures text, so that a layout
// run on it takes the same decisions as on a real page, but records and paints nothing: the counting
// pass of a build lays pages out on it without the cost of making them.
class FOLIO_EXPORT TNullCanvas : public TCanvas
{
public:
    explicit TNullCanvas(int PixelsPerInch = 96) { Font()->SetPixelsPerInch(PixelsPerInch); }

protected:
    void DoLine(const QPoint&, const QPoint&) override {}
    void DoPolyline(const QList<QPoint>&) override {}
    void DoPolygon(const QList<QPoint>&) override {}
    void DoFillPolygons(const QList<QPolygonF>&) override {}
    void DoRectangle(const QRect&, bool) override {}
    void DoEllipse(const QRect&) override {}
    void DoRoundRect(const QRect&, int, int) override {}
    void DoTextOut(int, int, quint32, const QRect*, const QString&) override {}
    void DoIntersectClip(const QRect&) override {}
    void DoRemoveClipping() override {}
    void DoStretchDraw(const QRect&, const QImage&) override {}
    void DoStretchDraw(const QRect&, const TMetafile&) override {}
    void DoStretchDrawEncoded(const QRect&, const QByteArray&, bool, const QSize&) override {}
    void DoDrawVector(const QRect&, const std::function<void(QPainter&)>&) override {}
};

} // namespace folio
