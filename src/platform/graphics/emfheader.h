#pragma once
// The header and end records of an enhanced-metafile picture: their layout, written by one encoder and
// read by one decoder.

#include "platform/core/visibility.h"
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace folio {

// The fields of the header record that readers need.
struct FOLIO_EXPORT TEmfHeader
{
    QRect Bounds;      // device units, inclusive
    QRect Frame;       // 0.01 mm, inclusive, as (left, top, right, bottom) in QRect(QPoint, QPoint)
    quint32 Bytes = 0; // whole picture
    quint32 Records = 0;
    quint32 Handles = 0; // object table size, slot 0 reserved
    QSize DevicePixels;  // reference device
    QSize DeviceMillimeters;
    QSize DeviceMicrometers; // 0 when the header has no such extension
};

namespace emf {

// Record sizes our writer and the checker agree on.
constexpr quint32 HeaderSize = 108;       // with both header extensions
constexpr quint32 MinHeaderSize = 88;     // the base header
constexpr quint32 EofSize = 20;           // an end record without palette
constexpr quint32 Signature = 0x464D4520; // " EMF"

// The header our writer gives a picture of Width x Height pixels of the 96 pixels-per-inch screen: the
// frame in 0.01 mm, a 96 pixels-per-inch reference device, nothing drawn yet, no objects.
FOLIO_EXPORT TEmfHeader WriterHeader(int Width, int Height);
// Writes H as a header record of HeaderSize bytes at P (no description, no pixel format).
FOLIO_EXPORT void EncodeHeader(const TEmfHeader& H, char* P);
// Writes an end record of EofSize bytes at P.
FOLIO_EXPORT void EncodeEof(char* P);

// Reads the header record at the front of Data, of which Size bytes are available, without reading past
// them; the rest of the picture need not be there. Returns the reason the bytes do not start a picture,
// or an empty string with H filled. A frame given with right < left or bottom < top is normalised.
FOLIO_EXPORT QString DecodeHeader(const char* Data, quint64 Size, TEmfHeader& H);
// The size of the header record at Data (checked by DecodeHeader first).
FOLIO_EXPORT quint32 HeaderRecordSize(const char* Data);

} // namespace emf

} // namespace folio
