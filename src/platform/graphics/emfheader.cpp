/*
 * Builds and parses the header and end records of an EMF picture at fixed little-endian byte
 * offsets. WriterHeader describes an empty picture made of just a header and an end record;
 * EncodeHeader and EncodeEof write those two records. DecodeHeader reads a header back, checking
 * each size and offset only against the bytes it is given. HeaderRecordSize reads the size field
 * unchecked, so it is called only after DecodeHeader has passed.
 */
#include "platform/graphics/emfheader.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace folio::emf {

namespace {

constexpr quint32 HeaderType = 1; // EMR_HEADER
constexpr quint32 EofType = 14;   // EMR_EOF
constexpr quint32 Version = 0x10000;

void Put(char* P, quint32 Off, quint32 V)
{
    qToLittleEndian<quint32>(V, P + Off);
}

void PutI(char* P, quint32 Off, qint32 V)
{
    qToLittleEndian<qint32>(V, P + Off);
}

quint32 U32(const char* P, quint32 Off)
{
    return qFromLittleEndian<quint32>(P + Off);
}

qint32 I32(const char* P, quint32 Off)
{
    return qFromLittleEndian<qint32>(P + Off);
}

} // namespace

// The frame converts 96-ppi pixels to 0.01 mm at 2540 / 96 per pixel: width 1920 gives 50800.
TEmfHeader WriterHeader(int Width, int Height)
{
    TEmfHeader H;
    // The corner (-1, -1) makes a rectangle of width and height 0.
    H.Bounds = QRect(QPoint(0, 0), QPoint(-1, -1)); // nothing drawn
    H.Frame = QRect(QPoint(0, 0), QPoint(static_cast<int>(std::lrint(Width * 2540.0 / 96)),
                                         static_cast<int>(std::lrint(Height * 2540.0 / 96))));
    // Bytes and Records count only the header and end record, so a writer adding records must
    // raise both. Handles 1 is just the reserved slot 0.
    H.Bytes = HeaderSize + EofSize;
    H.Records = 2;
    H.Handles = 1;
    // A 1920 x 1080 screen of 508 x 285.75 mm: 96 pixels per inch both ways.
    H.DevicePixels = QSize(1920, 1080);
    // The 285.75 mm height is rounded to 286; the micrometre field keeps the exact value, which is
    // within the 1 mm tolerance DecodeHeader applies.
    H.DeviceMillimeters = QSize(508, 286);
    H.DeviceMicrometers = QSize(508000, 285750);
    return H;
}

void EncodeHeader(const TEmfHeader& H, char* P)
{
    // Zeroing leaves every field not written below, including the description fields, at 0.
    std::memset(P, 0, HeaderSize);
    Put(P, 0, HeaderType);
    Put(P, 4, HeaderSize);
    PutI(P, 8, H.Bounds.left());
    PutI(P, 12, H.Bounds.top());
    PutI(P, 16, H.Bounds.right());
    PutI(P, 20, H.Bounds.bottom());
    PutI(P, 24, H.Frame.left());
    PutI(P, 28, H.Frame.top());
    PutI(P, 32, H.Frame.right());
    PutI(P, 36, H.Frame.bottom());
    Put(P, 40, Signature);
    Put(P, 44, Version);
    Put(P, 48, H.Bytes);
    Put(P, 52, H.Records);
    // The handle count is stored in 16 bits, matching how DecodeHeader reads it.
    qToLittleEndian<quint16>(static_cast<quint16>(H.Handles), P + 56);
    PutI(P, 72, H.DevicePixels.width());
    PutI(P, 76, H.DevicePixels.height());
    PutI(P, 80, H.DeviceMillimeters.width());
    PutI(P, 84, H.DeviceMillimeters.height());
    PutI(P, 100, H.DeviceMicrometers.width());
    PutI(P, 104, H.DeviceMicrometers.height());
}

void EncodeEof(char* P)
{
    std::memset(P, 0, EofSize);
    Put(P, 0, EofType);
    Put(P, 4, EofSize);
    Put(P, 12, 16);      // palette offset: right after the fields, none there
    Put(P, 16, EofSize); // the size again, at the very end
}

// Reads the size field with no checks of its own.
quint32 HeaderRecordSize(const char* Data)
{
    return U32(Data, 4);
}

QString DecodeHeader(const char* Data, quint64 Size, TEmfHeader& H)
{
    // Size >= 88 keeps every read at offsets up to 84 inside the buffer.
    if (!Data || Size < MinHeaderSize)
        return QStringLiteral("%1 bytes are too few for a header").arg(Data ? Size : 0);
    if (U32(Data, 0) != HeaderType)
        return QStringLiteral("first record is not a header");
    const quint32 HeadSize = U32(Data, 4);
    // The header size is not compared with Size here; Check does that.
    if (HeadSize < MinHeaderSize || HeadSize % 4 != 0)
        return QStringLiteral("header size %1 invalid").arg(HeadSize);
    if (U32(Data, 40) != Signature)
        return QStringLiteral("signature missing");
    const quint32 Bytes = U32(Data, 48);
    if (Bytes < HeadSize || Bytes % 4 != 0)
        return QStringLiteral("picture size %1 invalid").arg(Bytes);
    const quint32 Descr = U32(Data, 60), DescrOff = U32(Data, 64);
    // The description holds Descr 16-bit characters from DescrOff and must end inside the header.
    // With HeadSize 108 and DescrOff 88, at most 10 characters fit. The division avoids overflow.
    if (Descr > 0 && (DescrOff < MinHeaderSize || DescrOff > HeadSize || Descr > (HeadSize - DescrOff) / 2))
        return QStringLiteral("header description outside the header");
    // H is reset only after every check passes, so a failing call leaves the caller's header
    // untouched.
    H = TEmfHeader();
    H.Bounds = QRect(QPoint(I32(Data, 8), I32(Data, 12)), QPoint(I32(Data, 16), I32(Data, 20)));
    // Some writers give the frame's corners the other way round; the frame is the same rectangle.
    const qint32 L = I32(Data, 24), T = I32(Data, 28), R = I32(Data, 32), B = I32(Data, 36);
    H.Frame = QRect(QPoint(std::min(L, R), std::min(T, B)), QPoint(std::max(L, R), std::max(T, B)));
    H.Bytes = Bytes;
    H.Records = U32(Data, 52);
    H.Handles = qFromLittleEndian<quint16>(Data + 56);
    H.DevicePixels = QSize(I32(Data, 72), I32(Data, 76));
    H.DeviceMillimeters = QSize(I32(Data, 80), I32(Data, 84));
    // The micrometre extension exists only when the description does not start inside it, and is used
    // only when it agrees with the millimetres.
    if (HeadSize >= HeaderSize && Size >= HeaderSize && (Descr == 0 || DescrOff >= HeaderSize)) {
        const QSize Um(I32(Data, 100), I32(Data, 104));
        // For example, 508000 µm agrees with 508 mm, while 600000 µm would be dropped, leaving
        // DeviceMicrometers empty.
        if (std::abs(Um.width() / 1000.0 - H.DeviceMillimeters.width()) <= 1 &&
            std::abs(Um.height() / 1000.0 - H.DeviceMillimeters.height()) <= 1)
            H.DeviceMicrometers = Um;
    }
    return QString();
}

} // namespace folio::emf
