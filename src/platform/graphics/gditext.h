#pragma once
// The flags of GDI text output shared by the canvas, the metafile writer and the player.

#include <QtGlobal>

namespace folio {

// Reading-order and alignment flags of text output (the GDI TA_ values).
enum : quint32 {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_RTLREADING = 256
};
// Options of ExtTextOut (the GDI ETO_ values).
enum : quint32 { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_RTLREADING = 0x80 };

} // namespace folio
