#include "platform/graphics/emfchecker.h"

#include <uemf_safe.h>

namespace folio {

using emf::TRecordView;

namespace {

QString Fail(const TRecordView& R, const QString& What)
{
    return QStringLiteral("%1 record %2").arg(EmfRecordName(R.Type()), What);
}

// Minimum sizes of the records the player reads, by type (0: no fixed part beyond type and size).
quint32 MinSize(quint32 T)
{
    switch (T) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
        return 28;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        return 32;
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETBRUSHORGEX:
    case U_EMR_MOVETOEX:
    case U_EMR_LINETO:
    case U_EMR_OFFSETCLIPRGN:
        return 16;
    case U_EMR_EOF:
        return 20;
    case U_EMR_SETMAPMODE:
    case U_EMR_SETBKMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_RESTOREDC:
    case U_EMR_SELECTOBJECT:
    case U_EMR_DELETEOBJECT:
    case U_EMR_SETARCDIRECTION:
    case U_EMR_SELECTCLIPPATH:
    case U_EMR_COMMENT:
        return 12;
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX:
        return 24;
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE:
    case U_EMR_FILLPATH:
    case U_EMR_STROKEANDFILLPATH:
    case U_EMR_STROKEPATH:
        return 24;
    case U_EMR_SETWORLDTRANSFORM:
        return 32;
    case U_EMR_MODIFYWORLDTRANSFORM:
        return 36;
    case U_EMR_CREATEPEN:
        return 28;
    case U_EMR_CREATEBRUSHINDIRECT:
        return 24;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        return 104;
    case U_EMR_EXTCREATEPEN:
        return 52;
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
        return 32;
    case U_EMR_ROUNDRECT:
        return 32;
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO:
        return 40;
    case U_EMR_EXTSELECTCLIPRGN:
        return 16;
    case U_EMR_BITBLT:
        return 100;
    case U_EMR_STRETCHBLT:
        return 108;
    case U_EMR_STRETCHDIBITS:
        return 80;
    case U_EMR_SETDIBITSTODEVICE:
        return 76;
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        return 76;
    case U_EMR_SMALLTEXTOUT:
        return 36;
    default:
        return 8;
    }
}

QString CheckCreated(const TRecordView& R, quint32 Handles)
{
    const quint32 Ih = R.U32(8);
    if (Ih == 0 || Ih >= Handles)
        return Fail(R, QStringLiteral("object index %1 outside the handle table of %2").arg(Ih).arg(Handles));
    return QString();
}

QString CheckPoints(const TRecordView& R, quint32 PointSize)
{
    const quint32 Count = R.U32(24);
    if (!R.Fits(28, Count, PointSize))
        return Fail(R, QStringLiteral("point count %1 exceeds the record").arg(Count));
    return QString();
}

QString CheckPolyPoints(const TRecordView& R, quint32 PointSize)
{
    const quint32 Polys = R.U32(24), Count = R.U32(28);
    if (!R.Fits(32, Polys, 4))
        return Fail(R, QStringLiteral("polygon count %1 exceeds the record").arg(Polys));
    const quint64 PointsAt = 32 + quint64(Polys) * 4;
    if (!R.Fits(PointsAt, Count, PointSize))
        return Fail(R, QStringLiteral("point count %1 exceeds the record").arg(Count));
    quint64 Sum = 0;
    for (quint32 I = 0; I < Polys; ++I)
        Sum += R.U32(32 + 4 * I);
    if (Sum > Count)
        return Fail(R, QStringLiteral("polygon sizes add up to %1 of %2 points").arg(Sum).arg(Count));
    return QString();
}

QString CheckText(const TRecordView& R)
{
    const quint32 Chars = R.U32(44), OffString = R.U32(48), Options = R.U32(52);
    const quint32 CharSize = R.Type() == U_EMR_EXTTEXTOUTW ? 2 : 1;
    if (Chars > 0 && (OffString < 8 || !R.Fits(OffString, Chars, CharSize)))
        return Fail(R, QStringLiteral("string of %1 characters at offset %2 outside the record")
                           .arg(Chars)
                           .arg(OffString));
    const quint32 DxField = (Options & emf::ETO_NO_RECT) ? 56 : 72;
    if (!R.Fits(DxField, 1, 4))
        return Fail(R, QStringLiteral("too small for its spacing offset"));
    const quint32 OffDx = R.U32(DxField);
    if (OffDx != 0 && Chars > 0 && !R.Fits(OffDx, Chars, (Options & emf::ETO_PDY) ? 8 : 4))
        return Fail(R, QStringLiteral("spacing array at offset %1 outside the record").arg(OffDx));
    return QString();
}

QString CheckSmallText(const TRecordView& R)
{
    const quint32 Chars = R.U32(16), Options = R.U32(20);
    const quint32 Off = (Options & emf::ETO_NO_RECT) ? 36 : 52;
    if (!R.Fits(Off, Chars, (Options & emf::ETO_SMALL_CHARS) ? 1 : 2))
        return Fail(R, QStringLiteral("string of %1 characters outside the record").arg(Chars));
    return QString();
}

QString CheckDib(const TRecordView& R, quint32 At)
{
    // offBmi, cbBmi, offBits, cbBits at At; usage given per record type by the caller's layout.
    const QString Why =
        emf::DecodeDib(R, R.U32(At), R.U32(At + 4), R.U32(At + 8), R.U32(At + 12), 0, nullptr);
    return Why.isEmpty() ? QString() : Fail(R, Why);
}

QString CheckRegion(const TRecordView& R)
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

} // namespace

QString TEmfChecker::CheckRecord(const TRecordView& R, quint32 Handles)
{
    const quint32 T = R.Type();
    if (R.Size < MinSize(T))
        return Fail(R, QStringLiteral("size %1 below %2").arg(R.Size).arg(MinSize(T)));
    QString Why;
    switch (T) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
        Why = CheckPoints(R, 8);
        break;
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
        Why = CheckPoints(R, 4);
        break;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
        Why = CheckPolyPoints(R, 8);
        break;
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        Why = CheckPolyPoints(R, 4);
        break;
    case U_EMR_SELECTOBJECT:
    case U_EMR_DELETEOBJECT: {
        const quint32 Ih = R.U32(8);
        if (Ih & emf::StockBit) {
            if (T == U_EMR_DELETEOBJECT)
                break; // deleting a stock object does nothing
            if ((Ih & ~emf::StockBit) > emf::LastStockObject)
                Why = Fail(R, QStringLiteral("stock object %1 unknown").arg(Ih & ~emf::StockBit));
        } else if (Ih == 0 || Ih >= Handles)
            Why = Fail(R,
                       QStringLiteral("object index %1 outside the handle table of %2").arg(Ih).arg(Handles));
        break;
    }
    case U_EMR_CREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_EXTCREATEFONTINDIRECTW:
        Why = CheckCreated(R, Handles);
        break;
    case U_EMR_EXTCREATEPEN: {
        Why = CheckCreated(R, Handles);
        if (Why.isEmpty() && !R.Fits(52, R.U32(48), 4))
            Why = Fail(R, QStringLiteral("style entry count %1 exceeds the record").arg(R.U32(48)));
        if (Why.isEmpty() && (!R.Fits(R.U32(12), R.U32(16), 1) || !R.Fits(R.U32(20), R.U32(24), 1)))
            Why = Fail(R, QStringLiteral("bitmap outside the record"));
        break;
    }
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
        Why = CheckCreated(R, Handles);
        if (Why.isEmpty())
            Why = CheckDib(R, 16);
        break;
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        Why = CheckText(R);
        break;
    case U_EMR_SMALLTEXTOUT:
        Why = CheckSmallText(R);
        break;
    case U_EMR_COMMENT:
        if (!R.Fits(12, R.U32(8), 1))
            Why = Fail(R, QStringLiteral("comment of %1 bytes outside the record").arg(R.U32(8)));
        break;
    case U_EMR_EXTSELECTCLIPRGN:
        Why = CheckRegion(R);
        break;
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
        Why = CheckDib(R, 84);
        break;
    case U_EMR_STRETCHDIBITS:
    case U_EMR_SETDIBITSTODEVICE:
        Why = CheckDib(R, 48);
        break;
    case U_EMR_EOF: {
        const quint32 N = R.U32(8), Off = R.U32(12);
        if (N > 0 && !R.Fits(Off, N, 4))
            Why = Fail(R, QStringLiteral("palette outside the record"));
        break;
    }
    default:
        break;
    }
    if (!Why.isEmpty())
        return Why;
    // The library's own checks as a second opinion on the records we play; our checks above already
    // keep its reads inside the record.
    if (T != U_EMR_HEADER && T <= U_EMR_MAX && MinSize(T) > 8 && !U_emf_record_safe(R.P))
        return Fail(R, QStringLiteral("fields inconsistent"));
    return QString();
}

QString TEmfChecker::Check(const char* Data, quint32 Size, TEmfHeader& H, QList<quint32>& Offsets)
{
    Offsets.clear();
    if (Size < emf::MinHeaderSize)
        return QStringLiteral("%1 bytes are too few for a header").arg(Size);
    TRecordView Head{Data, Size};
    if (Head.U32(0) != U_EMR_HEADER)
        return QStringLiteral("first record is not a header");
    const quint32 HeadSize = Head.U32(4);
    if (HeadSize < emf::MinHeaderSize || HeadSize % 4 != 0 || HeadSize > Size)
        return QStringLiteral("header size %1 invalid").arg(HeadSize);
    Head.Size = HeadSize;
    if (Head.U32(40) != emf::Signature)
        return QStringLiteral("signature missing");
    const quint32 Bytes = Head.U32(48);
    if (Bytes < HeadSize || Bytes > Size || Bytes % 4 != 0)
        return QStringLiteral("picture size %1 invalid for %2 bytes").arg(Bytes).arg(Size);
    const quint32 Descr = Head.U32(60), DescrOff = Head.U32(64);
    if (Descr > 0 && (DescrOff < emf::MinHeaderSize || !Head.Fits(DescrOff, Descr, 2)))
        return QStringLiteral("header description outside the header");
    H.Bounds = QRect(QPoint(Head.I32(8), Head.I32(12)), QPoint(Head.I32(16), Head.I32(20)));
    H.Frame = QRect(QPoint(Head.I32(24), Head.I32(28)), QPoint(Head.I32(32), Head.I32(36)));
    H.Bytes = Bytes;
    H.Records = Head.U32(52);
    H.Handles = Head.U16(56);
    H.DevicePixels = QSize(Head.I32(72), Head.I32(76));
    H.DeviceMillimeters = QSize(Head.I32(80), Head.I32(84));
    // The micrometre extension exists only when the description does not start inside it, and is used
    // only when it agrees with the millimetres.
    H.DeviceMicrometers = QSize();
    if (HeadSize >= 108 && (Descr == 0 || DescrOff >= 108)) {
        const QSize Um(Head.I32(100), Head.I32(104));
        if (std::abs(Um.width() / 1000.0 - H.DeviceMillimeters.width()) <= 1 &&
            std::abs(Um.height() / 1000.0 - H.DeviceMillimeters.height()) <= 1)
            H.DeviceMicrometers = Um;
    }
    Offsets.reserve(std::min<quint32>(H.Records, Bytes / 8));
    Offsets.append(0);
    quint32 Off = HeadSize;
    bool SawEof = false;
    while (Off < Bytes) {
        const int Index = static_cast<int>(Offsets.size());
        if (Bytes - Off < 8)
            return QStringLiteral("record %1 at offset %2 cut short").arg(Index).arg(Off);
        TRecordView R{Data + Off, 0};
        const quint32 RSize = R.U32(4);
        if (RSize < 8)
            return QStringLiteral("record %1 at offset %2 has size %3").arg(Index).arg(Off).arg(RSize);
        if (RSize % 4 != 0)
            return QStringLiteral("record %1 at offset %2 has size %3, not a multiple of 4")
                .arg(Index)
                .arg(Off)
                .arg(RSize);
        if (RSize > Bytes - Off)
            return QStringLiteral("record %1 at offset %2 of size %3 runs past the end")
                .arg(Index)
                .arg(Off)
                .arg(RSize);
        R.Size = RSize;
        if (R.Type() == U_EMR_HEADER)
            return QStringLiteral("record %1 is a second header").arg(Index);
        const QString Why = CheckRecord(R, H.Handles);
        if (!Why.isEmpty())
            return QStringLiteral("record %1 at offset %2: %3").arg(Index).arg(Off).arg(Why);
        Offsets.append(Off);
        Off += RSize;
        if (R.Type() == U_EMR_EOF) {
            SawEof = true;
            break;
        }
    }
    if (!SawEof)
        return QStringLiteral("no end-of-file record");
    return QString();
}

} // namespace folio
