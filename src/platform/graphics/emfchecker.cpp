/*
 * Validates an enhanced-metafile picture record by record, so that later readers can take fields
 * at fixed offsets without bounds checks of their own. Check decodes the header and then walks the
 * records from the end of the header up to the header's byte count. For each record it tests the
 * size and type, passes the record to CheckRecord and stores the record's start offset, stopping
 * at the end record. CheckRecord looks up a per-type minimum size and an optional check function,
 * then asks the uemf library for a second verdict. Every check in emf::check returns an empty
 * string when the record passes, or a reason.
 */
#include "platform/graphics/emfchecker.h"

#include "platform/graphics/emfrecords.h"

#include <uemf_safe.h>

namespace folio {

using emf::TRecordView;

namespace emf::check {

namespace {

// Prefixes every reason with the record's type name, so a caller can tell which kind of record
// failed without decoding the type itself.
QString Fail(const TRecordView& R, const QString& What)
{
    return QStringLiteral("%1 record %2").arg(EmfRecordName(R.Type()), What);
}

} // namespace

// Used by records that create an object, where the object index at offset 8 must name a slot of
// the handle table. Slot 0 is reserved, so with Handles 4 only the indexes 1 to 3 pass, and a
// header giving Handles 1 refuses every index.
QString Created(const TRecordView& R, quint32 Handles)
{
    const quint32 Ih = R.U32(8);
    if (Ih == 0 || Ih >= Handles)
        return Fail(R, QStringLiteral("object index %1 outside the handle table of %2").arg(Ih).arg(Handles));
    return QString();
}

namespace {

// The point count at offset 24 must fit as Count points of PointSize bytes from offset 28 to the
// record's end. For example, a 44-byte record with 8-byte points holds at most (44 - 28) / 8 = 2
// points. Fits divides instead of multiplying, so a huge count cannot overflow.
QString CheckPoints(const TRecordView& R, quint32 PointSize)
{
    const quint32 Count = R.U32(24);
    if (!R.Fits(28, Count, PointSize))
        return Fail(R, QStringLiteral("point count %1 exceeds the record").arg(Count));
    return QString();
}

// The layout is a polygon count at 24, a point count at 28, one 4-byte size per polygon from 32,
// and the points after those sizes.
QString CheckPolyPoints(const TRecordView& R, quint32 PointSize)
{
    const quint32 Polys = R.U32(24), Count = R.U32(28);
    if (!R.Fits(32, Polys, 4))
        return Fail(R, QStringLiteral("polygon count %1 exceeds the record").arg(Polys));
    // Computed in 64 bits; the Fits call above has already bounded Polys by the record size, so
    // this cannot wrap.
    const quint64 PointsAt = 32 + quint64(Polys) * 4;
    if (!R.Fits(PointsAt, Count, PointSize))
        return Fail(R, QStringLiteral("point count %1 exceeds the record").arg(Count));
    // A sum below Count is accepted; only polygons that claim more points than are stored are
    // refused.
    quint64 Sum = 0;
    // Every size read here lies inside the record, because the polygon-count check has already
    // passed.
    for (quint32 I = 0; I < Polys; ++I)
        Sum += R.U32(32 + 4 * I);
    if (Sum > Count)
        return Fail(R, QStringLiteral("polygon sizes add up to %1 of %2 points").arg(Sum).arg(Count));
    return QString();
}

} // namespace

// The second parameter is the handle count, which the point checks do not need; all check
// functions share one signature so they can sit in the record table. Points of 32-bit coordinates
// take 8 bytes each.
QString Points32(const TRecordView& R, quint32)
{
    return CheckPoints(R, 8);
}

// Points of 16-bit coordinates take 4 bytes each.
QString Points16(const TRecordView& R, quint32)
{
    return CheckPoints(R, 4);
}

QString PolyPoints32(const TRecordView& R, quint32)
{
    return CheckPolyPoints(R, 8);
}

QString PolyPoints16(const TRecordView& R, quint32)
{
    return CheckPolyPoints(R, 4);
}

// The index at offset 8 is either a stock object (high bit set) or a slot of the handle table.
// Deleting a stock object passes whatever its number. Selecting a stock object passes only up to
// LastStockObject.
QString ObjectUse(const TRecordView& R, quint32 Handles)
{
    const quint32 Ih = R.U32(8);
    if (Ih & emf::StockBit) {
        if (R.Type() == U_EMR_DELETEOBJECT)
            return QString(); // deleting a stock object does nothing
        if ((Ih & ~emf::StockBit) > emf::LastStockObject)
            return Fail(R, QStringLiteral("stock object %1 unknown").arg(Ih & ~emf::StockBit));
    } else if (Ih == 0 || Ih >= Handles)
        return Fail(R, QStringLiteral("object index %1 outside the handle table of %2").arg(Ih).arg(Handles));
    return QString();
}

// After the index check, two more tests run. The style entry count at 48 must fit as 4-byte
// entries from 52, and both offset/size pairs at 12/16 and 20/24 must lie inside the record. Each
// test runs only if the earlier ones passed, so the first failure is the one reported.
QString ExtCreatePen(const TRecordView& R, quint32 Handles)
{
    QString Why = Created(R, Handles);
    if (Why.isEmpty() && !R.Fits(52, R.U32(48), 4))
        Why = Fail(R, QStringLiteral("style entry count %1 exceeds the record").arg(R.U32(48)));
    if (Why.isEmpty() && (!R.Fits(R.U32(12), R.U32(16), 1) || !R.Fits(R.U32(20), R.U32(24), 1)))
        Why = Fail(R, QStringLiteral("bitmap outside the record"));
    return Why;
}

namespace {

// Passes no output image, so DecodeDib only validates and decodes nothing. Usage 0 plays no part
// in a validation-only call.
QString CheckDib(const TRecordView& R, quint32 At)
{
    // offBmi, cbBmi, offBits, cbBits at At.
    const QString Why =
        emf::DecodeDib(R, R.U32(At), R.U32(At + 4), R.U32(At + 8), R.U32(At + 12), 0, nullptr);
    return Why.isEmpty() ? QString() : Fail(R, Why);
}

} // namespace

// The object index is checked before the bitmap, and the bitmap fields start at offset 16.
QString PatternBrush(const TRecordView& R, quint32 Handles)
{
    const QString Why = Created(R, Handles);
    return Why.isEmpty() ? CheckDib(R, 16) : Why;
}

// The bitmap fields of this record start at offset 84.
QString Blt(const TRecordView& R, quint32)
{
    return CheckDib(R, 84);
}

// The bitmap fields of this record start at offset 48.
QString DiBits(const TRecordView& R, quint32)
{
    return CheckDib(R, 48);
}

// The comment's byte count at offset 8 must fit from offset 12 to the record's end.
QString Comment(const TRecordView& R, quint32)
{
    if (!R.Fits(12, R.U32(8), 1))
        return Fail(R, QStringLiteral("comment of %1 bytes outside the record").arg(R.U32(8)));
    return QString();
}

// With no palette entries the offset is not checked, so the end record written by EncodeEof
// passes.
QString Eof(const TRecordView& R, quint32)
{
    const quint32 N = R.U32(8), Off = R.U32(12);
    if (N > 0 && !R.Fits(Off, N, 4))
        return Fail(R, QStringLiteral("palette outside the record"));
    return QString();
}

// The character count is at 44, the string offset at 48 and the options at 52. The wide form uses
// 2 bytes per character; every other type routed here uses 1.
QString Text(const TRecordView& R, quint32)
{
    const quint32 Chars = R.U32(44), OffString = R.U32(48), Options = R.U32(52);
    const quint32 CharSize = R.Type() == U_EMR_EXTTEXTOUTW ? 2 : 1;
    // An offset below 8 would make the string overlap the record's type and size fields.
    if (Chars > 0 && (OffString < 8 || !R.Fits(OffString, Chars, CharSize)))
        return Fail(R, QStringLiteral("string of %1 characters at offset %2 outside the record")
                           .arg(Chars)
                           .arg(OffString));
    // The spacing offset sits at 56 when ETO_NO_RECT is set, and 16 bytes later at 72 otherwise.
    const quint32 DxField = (Options & emf::ETO_NO_RECT) ? 56 : 72;
    if (!R.Fits(DxField, 1, 4))
        return Fail(R, QStringLiteral("too small for its spacing offset"));
    const quint32 OffDx = R.U32(DxField);
    // With ETO_PDY each character has two 4-byte spacing values, so 5 characters need 40 bytes
    // from OffDx. An OffDx of 0 means no spacing array is present.
    if (OffDx != 0 && Chars > 0 && !R.Fits(OffDx, Chars, (Options & emf::ETO_PDY) ? 8 : 4))
        return Fail(R, QStringLiteral("spacing array at offset %1 outside the record").arg(OffDx));
    return QString();
}

// The string starts at 36 without the rectangle or at 52 with it. Each character takes 1 byte
// under ETO_SMALL_CHARS, otherwise 2, and a count of 0 always fits.
QString SmallText(const TRecordView& R, quint32)
{
    const quint32 Chars = R.U32(16), Options = R.U32(20);
    const quint32 Off = (Options & emf::ETO_NO_RECT) ? 36 : 52;
    if (!R.Fits(Off, Chars, (Options & emf::ETO_SMALL_CHARS) ? 1 : 2))
        return Fail(R, QStringLiteral("string of %1 characters outside the record").arg(Chars));
    return QString();
}

// The region byte count at 8 must fit from offset 16, and an empty region passes. Otherwise a
// 32-byte header holds the rectangle count at 24, and the 16-byte rectangles follow from 48. For
// example, Cb 64 allows at most 2 rectangles.
QString Region(const TRecordView& R, quint32)
{
    const quint32 Cb = R.U32(8);
    if (!R.Fits(16, Cb, 1))
        return Fail(R, QStringLiteral("region data of %1 bytes outside the record").arg(Cb));
    if (Cb == 0)
        return QString();
    if (Cb < 32)
        return Fail(R, QStringLiteral("region header too small"));
    const quint32 Count = R.U32(24);
    if (!R.Fits(48, Count, 16) || quint64(Count) * 16 > Cb - 32)
        return Fail(R, QStringLiteral("region of %1 rectangles exceeds its data").arg(Count));
    return QString();
}

} // namespace emf::check

// The minimum size is tested first, so that the type's check function can read its fixed fields.
// The library's check runs last, only on records our own checks accepted.
QString TEmfChecker::CheckRecord(const TRecordView& R, quint32 Handles)
{
    const quint32 T = R.Type();
    const emf::TRecordKind& Kind = emf::RecordKind(T);
    // MinSize covers the fixed offsets each check function reads, such as the count at 24 that
    // CheckPoints reads.
    if (R.Size < Kind.MinSize)
        return emf::check::Fail(R, QStringLiteral("size %1 below %2").arg(R.Size).arg(Kind.MinSize));
    if (Kind.Check) {
        const QString Why = Kind.Check(R, Handles);
        if (!Why.isEmpty())
            return Why;
    }
    // The library's own checks as a second opinion on the records we play; our checks above already
    // keep its reads inside the record.
    if (T != U_EMR_HEADER && T <= U_EMR_MAX && Kind.MinSize > 8 && !U_emf_record_safe(R.P))
        return emf::check::Fail(R, QStringLiteral("fields inconsistent"));
    return QString();
}

// Offsets is cleared up front; on failure it keeps the offsets of the records accepted so far.
QString TEmfChecker::Check(const char* Data, quint32 Size, TEmfHeader& H, QList<quint32>& Offsets)
{
    Offsets.clear();
    const QString HeaderWhy = emf::DecodeHeader(Data, Size, H);
    if (!HeaderWhy.isEmpty())
        return HeaderWhy;
    // DecodeHeader checked the header size only against itself and the byte count, so both are
    // compared with the buffer here.
    const quint32 HeadSize = emf::HeaderRecordSize(Data);
    if (HeadSize > Size)
        return QStringLiteral("header size %1 invalid for %2 bytes").arg(HeadSize).arg(Size);
    const quint32 Bytes = H.Bytes;
    if (Bytes > Size)
        return QStringLiteral("picture size %1 invalid for %2 bytes").arg(Bytes).arg(Size);
    // Every record takes at least 8 bytes, so capping at Bytes / 8 stops a large record count in
    // the header from forcing a large reservation.
    Offsets.reserve(std::min<quint32>(H.Records, Bytes / 8));
    // The header record is entry 0.
    Offsets.append(0);
    quint32 Off = HeadSize;
    bool SawEof = false;
    // Bytes that lie after the end record but within Bytes are never examined.
    while (Off < Bytes) {
        const int Index = static_cast<int>(Offsets.size());
        // Eight bytes are needed for the type and size fields before either is read.
        if (Bytes - Off < 8)
            return QStringLiteral("record %1 at offset %2 cut short").arg(Index).arg(Off);
        // The size starts at 0 because only Type and the size field are read before the size is
        // validated; the 8-byte test above covers both.
        TRecordView R{Data + Off, 0};
        const quint32 RSize = R.U32(4);
        if (RSize < 8)
            return QStringLiteral("record %1 at offset %2 has size %3").arg(Index).arg(Off).arg(RSize);
        if (RSize % 4 != 0)
            return QStringLiteral("record %1 at offset %2 has size %3, not a multiple of 4")
                .arg(Index)
                .arg(Off)
                .arg(RSize);
        // Written as a subtraction, which cannot overflow because Off < Bytes.
        if (RSize > Bytes - Off)
            return QStringLiteral("record %1 at offset %2 of size %3 runs past the end")
                .arg(Index)
                .arg(Off)
                .arg(RSize);
        // The size is set only once it is validated, so every Fits call in the checks is bounded
        // by the record's real extent.
        R.Size = RSize;
        if (R.Type() == U_EMR_HEADER)
            return QStringLiteral("record %1 is a second header").arg(Index);
        const QString Why = CheckRecord(R, H.Handles);
        if (!Why.isEmpty())
            return QStringLiteral("record %1 at offset %2: %3").arg(Index).arg(Off).arg(Why);
        // The offset is appended before the end-record test, so the end record's own offset is
        // included.
        Offsets.append(Off);
        Off += RSize;
        if (R.Type() == U_EMR_EOF) {
            SawEof = true;
            break;
        }
    }
    // A picture whose bytes run out before an end record fails, even if every record in it passed.
    if (!SawEof)
        return QStringLiteral("no end-of-file record");
    return QString();
}

} // namespace folio
