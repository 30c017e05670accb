// TEmfStateTracker: the state records, kept to what placing text, shapes and images needs.
#include "export/emfstate.h"

#include <cmath>

namespace folio {

namespace {

// Upper bound on the saved-state stack: a SAVEDC record that arrives when this many states are
// already saved is dropped, so a picture cannot grow the stack without end.
constexpr int MaxSavedStates = 4096;

// Rejects NaN, infinities and magnitudes of 1e9 or more, so that values passed on to lround and
// QRect stay well inside the int range.
bool Finite(double V)
{
    return std::isfinite(V) && std::abs(V) < 1e9;
}

// The colour's low byte is red, the next is green and the third is blue; the top byte is ignored.
// For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QRgb ColorRef(quint32 V)
{
    return qRgb(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
}

// Reads six 32-bit floats at Off, 4 bytes apart. Their order matches QTransform's constructor
// arguments m11, m12, m21, m22, dx and dy.
QTransform XForm(const emf::TRecordView& R, quint32 Off)
{
    return QTransform(R.F32(Off), R.F32(Off + 4), R.F32(Off + 8), R.F32(Off + 12), R.F32(Off + 16),
                      R.F32(Off + 20));
}

// A transform is accepted only when all six values pass Finite and its determinant is not near
// zero. A flatter transform would squash drawing onto a line and cannot be inverted.
bool Usable(const QTransform& T)
{
    return Finite(T.m11()) && Finite(T.m12()) && Finite(T.m21()) && Finite(T.m22()) && Finite(T.dx()) &&
           Finite(T.dy()) && std::abs(T.determinant()) > 1e-12;
}

// Rounds the edges to whole pixels. The corner form of QRect is inclusive, so one is taken off
// right and bottom: 10.4..20.6 becomes left 10 and right 20, which is 11 pixels wide. Any
// non-finite edge gives an empty region.
QRegion PageRect(const QRectF& D)
{
    if (!Finite(D.left()) || !Finite(D.right()) || !Finite(D.top()) || !Finite(D.bottom()))
        return QRegion();
    return QRegion(QRect(QPoint(std::lround(D.left()), std::lround(D.top())),
                         QPoint(std::lround(D.right()) - 1, std::lround(D.bottom()) - 1)));
}

// Stands for "no clipping" where a subtraction, union or xor needs a starting region: a square
// 2^25 pixels wide, centred on the origin.
const QRegion& Everything()
{
    static const QRegion All(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25));
    return All;
}

} // namespace

// Frame is in hundredths of a millimetre, and Left/Top turn its origin into device pixels. W and
// Hh are the picture's 96-dpi size converted to device pixels. Example: with 10 device pixels per
// mm and a width of 96, W = 96*10*25.4/96 = 254, so Base scales by 96/254.
TEmfStateTracker::TEmfStateTracker(const TMetafile& Picture) : FState(Picture.Header(), QTransform())
{
    // The same mapping the player uses for a target of the picture's own size in 96-dpi pixels.
    const TEmfHeader& H = Picture.Header();
    const double Left = H.Frame.left() / 100.0 * FState.DevicePxPerMmX;
    const double Top = H.Frame.top() / 100.0 * FState.DevicePxPerMmY;
    const double W = Picture.Width() * FState.DevicePxPerMmX * 25.4 / 96.0;
    const double Hh = Picture.Height() * FState.DevicePxPerMmY * 25.4 / 96.0;
    // An empty picture leaves Base as the state's constructor set it.
    if (W > 0 && Hh > 0)
        FState.Base = QTransform::fromTranslate(-Left, -Top) *
                      QTransform::fromScale(Picture.Width() / W, Picture.Height() / Hh);
}

// Offsets are byte offsets into the record, and parameters start at 8. A recognised record returns
// true even when its values are rejected; the state is then left unchanged.
bool TEmfStateTracker::Apply(const emf::TRecordView& R, bool& ClipChanged)
{
    TEmfDcState& Dc = FState.Dc;
    ClipChanged = false;
    switch (R.Type()) {
    case U_EMR_SETMAPMODE:
        // Only map modes 1 to 8 are taken; any other value keeps the current mode.
        if (R.U32(8) >= 1 && R.U32(8) <= 8)
            Dc.MapMode = R.U32(8);
        return true;
    case U_EMR_SETWINDOWEXTEX:
        // A zero extent would divide by zero in the logical mapping, so a record with a zero
        // component keeps the previous extent.
        if (R.I32(8) != 0 && R.I32(12) != 0)
            Dc.WindowExt = QSizeF(R.I32(8), R.I32(12));
        return true;
    case U_EMR_SETWINDOWORGEX:
        Dc.WindowOrg = QPointF(R.I32(8), R.I32(12));
        return true;
    case U_EMR_SETVIEWPORTEXTEX:
        if (R.I32(8) != 0 && R.I32(12) != 0)
            Dc.ViewportExt = QSizeF(R.I32(8), R.I32(12));
        return true;
    case U_EMR_SETVIEWPORTORGEX:
        Dc.ViewportOrg = QPointF(R.I32(8), R.I32(12));
        return true;
    case U_EMR_SETWORLDTRANSFORM:
        if (Usable(XForm(R, 8)))
            Dc.World = XForm(R, 8);
        return true;
    case U_EMR_MODIFYWORLDTRANSFORM: {
        const QTransform X = XForm(R, 8);
        QTransform N;
        // The mode sits at offset 32, after the 24-byte transform. 1 leaves N as the identity, 2
        // applies X before World, 3 applies X after World, and 4 replaces World with X. Any other
        // mode changes nothing.
        switch (R.U32(32)) {
        case 1:
            break;
        case 2:
            N = X * Dc.World;
            break;
        case 3:
            N = Dc.World * X;
            break;
        case 4:
            N = X;
            break;
        default:
            return true;
        }
        // The check runs on the combined result, so a product that degenerates is dropped too.
        if (Usable(N))
            Dc.World = N;
        return true;
    }
    case U_EMR_SETTEXTCOLOR:
        Dc.TextColor = ColorRef(R.U32(8));
        return true;
    case U_EMR_SETBKCOLOR:
        Dc.BkColor = ColorRef(R.U32(8));
        return true;
    case U_EMR_SETBKMODE:
        Dc.BkOpaque = R.U32(8) == 2;
        return true;
    case U_EMR_SETTEXTALIGN:
        Dc.TextAlign = R.U32(8);
        return true;
    case U_EMR_SETPOLYFILLMODE:
        Dc.Winding = R.U32(8) == 2;
        return true;
    case U_EMR_MOVETOEX:
        Dc.CurrentPos = QPointF(R.I32(8), R.I32(12));
        return true;
    case U_EMR_SAVEDC:
        // The copy holds the whole state, clipping included, and RESTOREDC brings it back.
        if (FState.Saved.size() < MaxSavedStates)
            FState.Saved.append(Dc);
        return true;
    // A negative N counts back from the latest save: with 3 saved, -1 gives Keep 2. A positive N
    // is an absolute position counted from 1: 1 gives Keep 0 and empties the stack. Zero and
    // out-of-range values are ignored.
    case U_EMR_RESTOREDC: {
        const qint32 N = R.I32(8);
        qsizetype Keep;
        if (N < 0) {
            if (-qint64(N) > FState.Saved.size())
                return true;
            Keep = FState.Saved.size() + N;
        } else {
            if (N == 0 || N > FState.Saved.size())
                return true;
            Keep = N - 1;
        }
        // The old clip is compared after the restore, so ClipChanged is set only when the restore
        // really altered the clipping.
        const bool HadClip = Dc.HasClip;
        const QRegion OldClip = Dc.Clip;
        Dc = FState.Saved[Keep];
        FState.Saved.resize(Keep);
        ClipChanged = HadClip != Dc.HasClip || OldClip != Dc.Clip;
        return true;
    }
    case U_EMR_CREATEPEN:
    case U_EMR_EXTCREATEPEN: {
        TEmfObject O;
        O.Kind = TEmfObject::Pen;
        // For the two pen records the slot index is at 8 and the fields sit at different offsets.
        // In the extended form, a value of 1 at offset 36 forces style 5, and a width that would
        // go negative as an int becomes 0.
        if (R.Type() == U_EMR_CREATEPEN) {
            O.PenValue.Style = R.U32(12);
            O.PenValue.Width = R.I32(16);
            O.PenValue.Color = ColorRef(R.U32(24));
        } else {
            O.PenValue.Style = R.U32(36) == 1 ? 5 : R.U32(28);
            O.PenValue.Width = R.U32(32) > 0x7FFFFFFF ? 0 : R.U32(32);
            O.PenValue.Color = ColorRef(R.U32(40));
        }
        // Slots outside the object table are ignored, so the table never grows.
        if (R.U32(8) < FState.Objects.size())
            FState.Objects[R.U32(8)] = O;
        return true;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        TEmfObject O;
        O.Kind = TEmfObject::Brush;
        // A brush style above 3 is stored as 0.
        O.BrushValue.Style = R.U32(12) > 3 ? 0 : R.U32(12);
        O.BrushValue.Color = ColorRef(R.U32(16));
        O.BrushValue.Hatch = R.U32(20);
        if (R.U32(8) < FState.Objects.size())
            FState.Objects[R.U32(8)] = O;
        return true;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        TEmfObject O;
        O.Kind = TEmfObject::Font;
        TEmfLogFont& F = O.FontValue;
        F.Height = R.I32(12);
        F.Escapement = R.I32(20);
        F.Weight = R.I32(28);
        F.Italic = R.P[32] != 0;
        F.Underline = R.P[33] != 0;
        F.StrikeOut = R.P[34] != 0;
        // The face name has at most 32 UTF-16 units from offset 40 and ends at the first zero.
        for (int I = 0; I < 32; ++I) {
            const quint16 C = R.U16(40 + 2 * I);
            if (C == 0)
                break;
            F.FaceName += QChar(C);
        }
        if (R.U32(8) < FState.Objects.size())
            FState.Objects[R.U32(8)] = O;
        return true;
    }
    case U_EMR_SELECTOBJECT: {
        // When Object gives null or a slot of another kind, selecting it changes nothing.
        const TEmfObject* O = FState.Object(R.U32(8));
        if (O && O->Kind == TEmfObject::Pen)
            Dc.Pen = O->PenValue;
        else if (O && O->Kind == TEmfObject::Brush)
            Dc.Brush = O->BrushValue;
        else if (O && O->Kind == TEmfObject::Font)
            Dc.Font = O->FontValue;
        return true;
    }
    case U_EMR_DELETEOBJECT:
        // Handles with emf::StockBit set are never cleared.
        if (!(R.U32(8) & emf::StockBit) && R.U32(8) < FState.Objects.size())
            FState.Objects[R.U32(8)] = TEmfObject();
        return true;
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_EXCLUDECLIPRECT: {
        // The rectangle is in logical units, so it goes through ToPage. normalized() lets reversed
        // corners still give a valid box.
        const QRectF Box(QPointF(R.I32(8), R.I32(12)), QPointF(R.I32(16), R.I32(20)));
        const QRegion Rg = PageRect(ToPage().mapRect(Box.normalized()));
        if (R.Type() == U_EMR_INTERSECTCLIPRECT)
            Dc.Clip = Dc.HasClip ? Dc.Clip.intersected(Rg) : Rg;
        else
            Dc.Clip = (Dc.HasClip ? Dc.Clip : Everything()).subtracted(Rg);
        Dc.HasClip = true;
        ClipChanged = true;
        return true;
    }
    case U_EMR_EXTSELECTCLIPRGN: {
        const quint32 Cb = R.U32(8), Mode = R.U32(12);
        // When there is no region data, only mode 5 applies: it removes the clipping. With any
        // other mode the record is ignored.
        if (Cb == 0) {
            if (Mode == 5) {
                ClipChanged = Dc.HasClip;
                Dc.HasClip = false;
                Dc.Clip = QRegion();
            }
            return true;
        }
        QRegion Rg;
        const quint32 Count = R.U32(24);
        // The count is read at 24 and the rectangles begin at 48, 16 bytes each. They are device
        // coordinates, so they go through Base only.
        for (quint32 I = 0; I < Count; ++I) {
            const quint32 Off = 48 + 16 * I;
            const QRectF Box(QPointF(R.I32(Off), R.I32(Off + 4)), QPointF(R.I32(Off + 8), R.I32(Off + 12)));
            Rg += PageRect(FState.Base.mapRect(Box.normalized()));
        }
        const QRegion Old = Dc.HasClip ? Dc.Clip : Everything();
        // Modes 1 to 4 intersect, unite, xor and subtract the region from the current clip, or
        // from Everything when there is none. Any other mode replaces the clip.
        switch (Mode) {
        case 1:
            Dc.Clip = Old.intersected(Rg);
            break;
        case 2:
            Dc.Clip = Old.united(Rg);
            break;
        case 3:
            Dc.Clip = Old.xored(Rg);
            break;
        case 4:
            Dc.Clip = Old.subtracted(Rg);
            break;
        default:
            Dc.Clip = Rg;
            break;
        }
        Dc.HasClip = true;
        ClipChanged = true;
        return true;
    }
    // Drawing records and unknown records go back to the caller.
    default:
        return false;
    }
}

} // namespace folio
