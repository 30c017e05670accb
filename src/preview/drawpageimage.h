#pragma once
// The page drawing shared by the preview's page image and the thumbnails: white paper, the page picture
// stretched over it, a black border and a two-pixel shadow.

#include "platform/core/visibility.h"
#include <QRect>

class QPainter;

namespace folio {

class TMetafile;

// Draws Picture (or, with Framed, an empty sheet) into Rect: the paper is filled white inside the border,
// the picture is stretched over the whole rectangle, then the border is drawn one pixel wide and the right
// and bottom shadows two pixels wide, so the paper itself is Rect less 2 pixels each way. With no picture
// and Framed false nothing is drawn. The picture is played smoothly (antialiased); the border and shadow
// are drawn on whole pixels.
FOLIO_EXPORT void DrawPageImage(const TMetafile* Picture, QPainter& Painter, const QRect& Rect, bool Framed);

} // namespace folio
