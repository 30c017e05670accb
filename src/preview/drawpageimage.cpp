#include "preview/drawpageimage.h"

#include "platform/graphics/metafile.h"

#include <QPainter>

namespace folio {

void DrawPageImage(const TMetafile* Picture, QPainter& Painter, const QRect& Rect, bool Framed)
{
    const bool HasPicture = Picture && !Picture->Empty();
    if (!HasPicture && !Framed)
        return;
    const int L = Rect.left(), T = Rect.top();
    const int R = L + Rect.width(), B = T + Rect.height(); // exclusive right and bottom
    const int W = R - L, H = B - T;

    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    // The paper: (L+1, T+1) up to but excluding (L+W-3, T+H-3).
    Painter.fillRect(QRect(QPoint(L + 1, T + 1), QPoint(L + W - 4, T + H - 4)), Qt::white);
    if (HasPicture) {
        Painter.save();
        Painter.setRenderHint(QPainter::Antialiasing, true);
        Painter.setRenderHint(QPainter::TextAntialiasing, true);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        Picture->Play(Painter, QRectF(L, T, W, H));
        Painter.restore();
    }
    // The border: a closed one-pixel outline through (L, T) and (L+W-3, T+H-3).
    Painter.setPen(QPen(Qt::black, 0));
    Painter.setBrush(Qt::NoBrush);
    const QPoint Outline[] = {{L, T}, {L, T + H - 3}, {L + W - 3, T + H - 3}, {L + W - 3, T}, {L, T}};
    Painter.drawPolyline(Outline, 5);
    // The shadow, right and bottom, each from its start up to but excluding (R, B).
    Painter.fillRect(QRect(QPoint(L + W - 2, T + 2), QPoint(R - 1, B - 1)), Qt::black);
    Painter.fillRect(QRect(QPoint(L + 2, T + H - 2), QPoint(R - 1, B - 1)), Qt::black);
    Painter.restore();
}

} // namespace folio
