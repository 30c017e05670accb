#pragma once
// Little-endian field access on EMF records and the device-independent bitmap decoder, shared by the
// record checker, the player and the dump.

#include "platform/core/visibility.h"
#include "platform/graphics/emfheader.h"

#include <QImage>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <uemf.h>

namespace folio::emf {

// A record already checked to lie inside the picture: P points at its type field, Size is its size.
struct FOLIO_EXPORT TRecordView
{
    const char* P = nullptr;
    quint32 Size = 0;
    quint32 Type() const { return qFromLittleEndian<quint32>(P); }
    // Fields at byte offsets; callers check the offsets against Size first (the checker does).
    quint32 U32(quint32 Off) const { return qFromLittleEndian<quint32>(P + Off); }
    qint32 I32(quint32 Off) const { return qFromLittleEndian<qint32>(P + Off); }
    qint16 I16(quint32 Off) const { return qFromLittleEndian<qint16>(P + Off); }
    quint16 U16(quint32 Off) const { return qFromLittleEndian<quint16>(P + Off); }
    float F32(quint32 Off) const
    {
        const quint32 V = U32(Off);
        float F;
        std::memcpy(&F, &V, 4);
        return F;
    }
    // True when Count items of ItemSize bytes starting at Off lie inside the record (64-bit arithmetic).
    bool Fits(quint64 Off, quint64 Count, quint64 ItemSize) const
    {
        return Off <= Size && Count <= (Size - Off) / (ItemSize ? ItemSize : 1);
    }
};

constexpr quint32 StockBit = 0x80000000;
constexpr quint32 LastStockObject = 19; // DC_PEN
constexpr quint32 ETO_NO_RECT = 0x100;
constexpr quint32 ETO_SMALL_CHARS = 0x200;
constexpr quint32 ETO_PDY = 0x2000;

// The text of a text-output record (EXTTEXTOUTA/W, SMALLTEXTOUT) and its reference point; false for
// other records. Record must have passed the checker. Single-byte text is in the code page of the selected
// font's character set (Charset, as a logical font stores it; the system default when not known).
FOLIO_EXPORT bool RecordText(const TRecordView& R, QString& Text, qint32& X, qint32& Y, int Charset = 1);

// Single-byte text of a font with the given character set, as Unicode. The default and ANSI sets are
// Windows-1252 (the code page of the system a picture is assumed to come from); the symbol set keeps its
// bytes as the character codes.
FOLIO_EXPORT QString DecodeCharsetText(const char* Data, qsizetype Size, int Charset);

// Checks a device-independent bitmap inside a record (header and bits at the given offsets and sizes);
// with Out set, also decodes it. Returns the reason it is unusable, empty when fine. Compressed forms
// that cannot be drawn give an empty reason and a null image. With MaxPixels at 0 or more, a decoded image
// of more pixels is refused (an embedded PNG or JPEG by the size its header gives, before decoding), and
// an embedded image the image library cannot decode gives its reason.
FOLIO_EXPORT QString DecodeDib(const TRecordView& R, quint32 OffBmi, quint32 CbBmi, quint32 OffBits,
                               quint32 CbBits, quint32 Usage, QImage* Out, qint64 MaxPixels = -1);

} // namespace folio::emf
