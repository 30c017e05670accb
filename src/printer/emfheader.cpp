// Reads the EMF header record with every field bounds-checked.
#include "printer/emfheader.h"

#include <QtEndian>
#include <cmath>

namespace folio {

namespace {
// No bounds check here: Parse reads only at offsets up to 52 after checking that at least
// MinimumSize (88) bytes are present.
quint32 U32(const char* P, qint64 Offset)
{
    return qFromLittleEndian<quint32>(P + Offset);
}
qint32 I32(const char* P, qint64 Offset)
{
    return qFromLittleEndian<qint32>(P + Offset);
}
int HundredthsToPixels(qint64 Hundredths, int PixelsPerInch)
{
    // There are 2540 hundredths of a millimetre per inch. A 21000-wide frame at 96 pixels per inch
    // gives 21000 × 96 / 2540 ≈ 793.7, rounded to 794.
    return static_cast<int>(std::llrint(static_cast<double>(Hundredths) * PixelsPerInch / 2540.0));
}
} // namespace

std::optional<TEmfHeader> TEmfHeader::Parse(const char* Data, qint64 Size, QString* Why)
{
    // Why is written only when the caller supplied it.
    auto Fail = [Why](const QString& Reason) -> std::optional<TEmfHeader> {
        if (Why)
            *Why = Reason;
        return std::nullopt;
    };
    if (!Data || Size < MinimumSize)
        return Fail(QStringLiteral("picture is shorter than its header"));
    TEmfHeader H;
    // The record type, the size and the signature are checked before any other field is trusted.
    if (U32(Data, 0) != HeaderType)
        return Fail(QStringLiteral("picture does not start with a header record"));
    H.RecordSize = U32(Data, 4);
    if (U32(Data, 40) != Signature)
        return Fail(QStringLiteral("picture header has no EMF signature"));
    // The declared record size must be at least 88 and a multiple of 4.
    if (H.RecordSize < MinimumSize || H.RecordSize % 4 != 0)
        return Fail(QStringLiteral("picture header has an invalid size %1").arg(H.RecordSize));
    H.BoundsLeft = I32(Data, 8);
    H.BoundsTop = I32(Data, 12);
    H.BoundsRight = I32(Data, 16);
    H.BoundsBottom = I32(Data, 20);
    H.FrameLeft = I32(Data, 24);
    H.FrameTop = I32(Data, 28);
    H.FrameRight = I32(Data, 32);
    H.FrameBottom = I32(Data, 36);
    H.Version = U32(Data, 44);
    H.Bytes = U32(Data, 48);
    H.Records = U32(Data, 52);
    // The whole picture cannot be smaller than its own header record.
    if (H.Bytes < H.RecordSize)
        return Fail(QStringLiteral("picture size %1 is smaller than its header").arg(H.Bytes));
    return H;
}

int TEmfHeader::WidthPixels(int PixelsPerInch) const
{
    // The subtraction is done in 64 bits so extreme frame values cannot overflow.
    return HundredthsToPixels(static_cast<qint64>(FrameRight) - FrameLeft, PixelsPerInch);
}

int TEmfHeader::HeightPixels(int PixelsPerInch) const
{
    return HundredthsToPixels(static_cast<qint64>(FrameBottom) - FrameTop, PixelsPerInch);
}

} // namespace folio
