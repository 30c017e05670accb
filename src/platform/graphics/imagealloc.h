#pragma once
// Raster images made to a size that outside input decides (a page's paper, a zoom, a resolution).

#include "platform/core/visibility.h"
#include <QImage>
#include <QString>

namespace folio {

// The most bytes one image may take: beyond it a page or a design surface is refused with its size, not
// left to fail in the allocator with a bare "bad_alloc" (or silently as an empty image).
constexpr qint64 MaxImageBytes = qint64(1) << 30;

// A white RGB32 image of Width x Height pixels (rounded up). Raises EPlatformError saying what the image is
// and how large it would be ("page image of 40000 x 50000 pixels needs 7.5 GB, more than the 1 GB an image
// may take") when a side is below 1 or above 32767 pixels, the bytes exceed MaxImageBytes, or the memory
// cannot be had.
FOLIO_EXPORT QImage NewImage(double Width, double Height, const QString& What);

// "7.5 GB", "300 MB", "12 KB": a byte count for messages.
FOLIO_EXPORT QString ByteSizeText(double Bytes);

} // namespace folio
