// TEmfPlaybackState: the state records, the path a picture builds, and the budgets of one playback.
#include "platform/graphics/emfplaybackstate.h"

#include "platform/graphics/emfrecords.h"

#include <algorithm>
#include <array>

namespace folio {

using emf::TRecordView;

namespace emf {

// Reads Count points starting at Off: 16-bit pairs of 4 bytes each when Short, otherwise 32-bit
// pairs of 8 bytes each through Pt32.
QPolygonF Points(const TRecordView& R, quint32 Off, quint32 Count, bool Short)
{
    QPolygonF P;
    P.reserve(Count);
    for (quint32 I = 0; I < Count; ++I)
        P << (Short ? QPointF(R.I16(Off + 4 * I), R.I16(Off + 4 * I + 2)) : Pt32(R, Off + 8 * I));
    return P;
}

// A poly-poly record holds the number of polygons at offset 24, then one point count per polygon
// from offset 32, then all the points back to back. Example: two 32-bit polygons of 3 and 4 points
// start their points at offsets 40 and 64.
QList<QPolygonF> PolyPolygons(const TRecordView& R)
{
    const bool Short = IsShort(R.Type());
    const quint32 Polys = R.U32(24);
    quint32 Off = 32 + 4 * Polys;
    QList<QPolygonF> All;
    for (quint32 I = 0; I < Polys; ++I) {
        const quint32 N = R.U32(32 + 4 * I);
        All << Points(R, Off, N, Short);
        Off += N * (Short ? 4 : 8);
    }
    return All;
}

} // namespace emf

namespace emf::state {

// Saved states beyond this depth are dropped: a picture of nothing but SAVEDC records must not eat memory.
constexpr int MaxSavedStates = 4096;

// Red sits in the low byte, green in the next and blue in the third; the top byte is dropped.
QRgb ColorRef(quint32 V)
{
    return qRgb(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
}

// Builds the GDI stock object for an index with the stock bit removed. Indices 0 to 4 are brushes
// from white to black, 5 is a hollow brush of style 1, 6 a white pen, 7 and 19 black pens, 8 a pen
// of style 5, and the font indices give Courier New or Arial. Any other index keeps a
// default-constructed object.
TEmfObject StockObject(quint32 Index)
{
    TEmfObject O;
    switch (Index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 18: {
        static const int Grey[] = {255, 192, 128, 64, 0};
        O.Kind = TEmfObject::Brush;
        // 18 is a white brush; Grey is read only for indices 0 to 4, so it never goes past its
        // five entries.
        const int G = Index == 18 ? 255 : Grey[Index];
        O.BrushValue.Color = qRgb(G, G, G);
        break;
    }
    case 5:
        O.Kind = TEmfObject::Brush;
        O.BrushValue.Style = 1;
        break;
    case 6:
    case 7:
    case 19:
        O.Kind = TEmfObject::Pen;
        O.PenValue.Color = Index == 6 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        break;
    case 8:
        O.Kind = TEmfObject::Pen;
        O.PenValue.Style = 5;
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        O.Kind = TEmfObject::Font;
        // A negative height asks for that character height in logical units rather than the cell
        // height.
        O.FontValue.Height = Index == 17 ? -11 : -16;
        O.FontValue.FaceName = (Index == 10 || Index == 11 || Index == 16) ? QStringLiteral("Courier New")
                                                                           : QStringLiteral("Arial");
        break;
    default:
        break;
    }
    return O;
}

// ---- state records ------------------------------------------------------------------------------

void OnSetMapMode(TEmfPlaybackState& S, const TRecordView& R)
{
    // Modes 1 to 8 are the map modes Page() handles; any other value keeps the current one.
    const quint32 M = R.U32(8);
    if (M >= 1 && M <= 8)
        S.Dc.MapMode = M;
}

void OnSetWindowExt(TEmfPlaybackState& S, const TRecordView& R)
{
    // A zero extent is refused because Page() divides by the window extent.
    if (R.I32(8) != 0 && R.I32(12) != 0)
        S.Dc.WindowExt = QSizeF(R.I32(8), R.I32(12));
}

void OnSetWindowOrg(TEmfPlaybackState& S, const TRecordView& R)
{
    S.Dc.WindowOrg = Pt32(R, 8);
}

void OnSetViewportExt(TEmfPlaybackState& S, const TRecordView& R)
{
    if (R.I32(8) != 0 && R.I32(12) != 0)
        S.Dc.ViewportExt = QSizeF(R.I32(8), R.I32(12));
}

void OnSetViewportOrg(TEmfPlaybackState& S, const TRecordView& R)
{
    S.Dc.ViewportOrg = Pt32(R, 8);
}

// Scales the viewport or window extent, as the record type chooses, by two fractions: 100 x 200
// scaled by 1/2 and 3/1 becomes 50 x 600. Zero terms, or a result that is zero or not finite,
// leave the extent as it was.
void OnScaleExt(TEmfPlaybackState& S, const TRecordView& R)
{
    const double XNum = R.I32(8), XDen = R.I32(12), YNum = R.I32(16), YDen = R.I32(20);
    if (XNum == 0 || XDen == 0 || YNum == 0 || YDen == 0)
        return;
    QSizeF& E = R.Type() == U_EMR_SCALEVIEWPORTEXTEX ? S.Dc.ViewportExt : S.Dc.WindowExt;
    const QSizeF N(E.width() * XNum / XDen, E.height() * YNum / YDen);
    if (Finite(N.width()) && Finite(N.height()) && N.width() != 0 && N.height() != 0)
        E = N;
}

// An XFORM is six floats, eM11, eM12, eM21, eM22, eDx and eDy, in the order QTransform's
// constructor takes them.
QTransform XForm(const TRecordView& R, quint32 Off)
{
    return QTransform(R.F32(Off), R.F32(Off + 4), R.F32(Off + 8), R.F32(Off + 12), R.F32(Off + 16),
                      R.F32(Off + 20));
}

// Refuses non-finite entries and near-singular matrices, which would collapse the drawing to a
// line or a point.
bool Usable(const QTransform& T)
{
    return Finite(T.m11()) && Finite(T.m12()) && Finite(T.m21()) && Finite(T.m22()) && Finite(T.dx()) &&
           Finite(T.dy()) && std::abs(T.determinant()) > 1e-12;
}

void OnSetWorldTransform(TEmfPlaybackState& S, const TRecordView& R)
{
    const QTransform T = XForm(R, 8);
    if (Usable(T))
        S.Dc.World = T;
}

void OnModifyWorldTransform(TEmfPlaybackState& S, const TRecordView& R)
{
    const QTransform X = XForm(R, 8);
    QTransform& W = S.Dc.World;
    QTransform N = W;
    // 1 resets to identity. 2 left-multiplies, so the new transform acts before the current one,
    // as the paint device's 1/16 scale does. 3 right-multiplies so it acts after, and 4 replaces.
    // Any other mode, or an unusable result, leaves World unchanged.
    switch (R.U32(32)) {
    case 1:
        N = QTransform();
        break;
    case 2:
        N = X * W;
        break;
    case 3:
        N = W * X;
        break;
    case 4:
        N = X;
        break;
    default:
        return;
    }
    if (Usable(N))
        W = N;
}

void OnSetTextColor(TEmfPlaybackState& S, const TRecordView& R)
{
    S.Dc.TextColor = ColorRef(R.U32(8));
}

void OnSetBkColor(TEmfPlaybackState& S, const TRecordView& R)
{
    S.Dc.BkColor = ColorRef(R.U32(8));
}

void OnSetBkMode(TEmfPlaybackState& S, const TRecordView& R)
{
    // 2 is OPAQUE; any other value counts as transparent.
    S.Dc.BkOpaque = R.U32(8) == 2;
}

void OnSetTextAlign(TEmfPlaybackState& S, const TRecordView& R)
{
    S.Dc.TextAlign = R.U32(8);
}

void OnSetPolyFillMode(TEmfPlaybackState& S, const TRecordView& R)
{
    // 2 is WINDING; other values give alternate filling.
    S.Dc.Winding = R.U32(8) == 2;
}

void OnSaveDc(TEmfPlaybackState& S, const TRecordView&)
{
    // Once MaxSavedStates is reached, a SAVEDC stores nothing.
    if (S.Saved.size() < MaxSavedStates)
        S.Saved.append(S.Dc);
}

void OnRestoreDc(TEmfPlaybackState& S, const TRecordView& R)
{
    // A negative level counts back from the newest save, and a positive one is an absolute 1-based
    // level. With five saves, -1 restores Saved[4] and leaves 4, while 2 restores Saved[1] and
    // leaves 1. Zero and out-of-range levels are ignored.
    const qint32 N = R.I32(8);
    qsizetype Keep; // saved states left after the restore
    if (N < 0) {
        if (-qint64(N) > S.Saved.size())
            return;
        Keep = S.Saved.size() + N;
    } else {
        if (N == 0 || N > S.Saved.size())
            return;
        Keep = N - 1;
    }
    S.Dc = S.Saved[Keep];
    S.Saved.resize(Keep);
    // The restored state can hold a different clip, so the flag is set whether or not the clip
    // really differs.
    S.ClipChanged = true;
}

// ---- objects ------------------------------------------------------------------------------------

void Store(TEmfPlaybackState& S, quint32 Index, const TEmfObject& O)
{
    // Indices past the handle table, which is sized from the header, are ignored.
    auto& Objects = S.Objects;
    if (Index < Objects.size())
        Objects[Index] = O;
}

void OnCreatePen(TEmfPlaybackState& S, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Pen;
    // LOGPEN: style at 12, width as a point's x at 16, colour at 24; the point's y at 20 is not
    // read.
    O.PenValue.Style = R.U32(12);
    O.PenValue.Width = R.I32(16);
    O.PenValue.Color = ColorRef(R.U32(24));
    Store(S, R.U32(8), O);
}

void OnExtCreatePen(TEmfPlaybackState& S, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Pen;
    O.PenValue.Style = R.U32(28);
    // A width above the signed 32-bit range is stored as 0.
    O.PenValue.Width = R.U32(32) > 0x7FFFFFFF ? 0 : R.U32(32);
    O.PenValue.Color = ColorRef(R.U32(40));
    if (R.U32(36) == 1) // a pen with a hollow brush draws nothing
        O.PenValue.Style = 5;
    Store(S, R.U32(8), O);
}

void OnCreateBrush(TEmfPlaybackState& S, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Brush;
    O.BrushValue.Style = R.U32(12);
    O.BrushValue.Color = ColorRef(R.U32(16));
    O.BrushValue.Hatch = R.U32(20);
    // Styles above 3 (solid, hollow, hatched, pattern) fall back to solid.
    if (O.BrushValue.Style > 3)
        O.BrushValue.Style = 0;
    Store(S, R.U32(8), O);
}

void OnCreatePatternBrush(TEmfPlaybackState& S, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Brush;
    // The bitmap's offset and size fields start at 16 and its colour usage is at 12; a failed
    // decode leaves Pattern null and adds a warning.
    O.BrushValue.Style = 3;
    O.BrushValue.Color = qRgb(128, 128, 128);
    O.BrushValue.Pattern = S.DecodeBitmap(R, 16, R.U32(12));
    Store(S, R.U32(8), O);
}

void OnCreateFont(TEmfPlaybackState& S, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Font;
    TEmfLogFont& F = O.FontValue;
    // The LOGFONT follows the handle: height at 12, escapement at 20, weight at 28, italic,
    // underline and strike-out bytes at 32 to 34, charset at 35, and at 40 a face name of up to 32
    // UTF-16 units that ends at its first zero.
    F.Height = R.I32(12);
    F.Escapement = R.I32(20);
    F.Weight = R.I32(28);
    F.Italic = R.P[32] != 0;
    F.Underline = R.P[33] != 0;
    F.StrikeOut = R.P[34] != 0;
    F.Charset = static_cast<quint8>(R.P[35]);
    QString Face;
    for (int I = 0; I < 32; ++I) {
        const quint16 C = R.U16(40 + 2 * I);
        if (C == 0)
            break;
        Face += QChar(C);
    }
    F.FaceName = Face;
    Store(S, R.U32(8), O);
}

void OnSelectObject(TEmfPlaybackState& S, const TRecordView& R)
{
    // Object() resolves stock indices and the picture's own table alike; an unknown index is
    // ignored.
    const TEmfObject* O = S.Object(R.U32(8));
    if (!O)
        return;
    TEmfDcState& Dc = S.Dc;
    switch (O->Kind) {
    case TEmfObject::Pen:
        Dc.Pen = O->PenValue;
        break;
    case TEmfObject::Brush:
        Dc.Brush = O->BrushValue;
        break;
    case TEmfObject::Font:
        Dc.Font = O->FontValue;
        break;
    default:
        break;
    }
}

void OnDeleteObject(TEmfPlaybackState& S, const TRecordView& R)
{
    const quint32 Ih = R.U32(8);
    // Stock objects are never deleted; any other slot is reset to an empty object.
    if (!(Ih & emf::StockBit))
        Store(S, Ih, TEmfObject());
}

// ---- clipping -----------------------------------------------------------------------------------

// Clip geometry is cut to the device area (a little grown) before any region is built, so that a shape
// far larger than the page costs no more than the page.
QRegion TargetRect(TEmfPlaybackState& S, const QRectF& Logical)
{
    // Maps a logical rectangle to whole device pixels inside DeviceArea. Example: 10.4 to 20.6
    // rounds to 10 and 21, giving pixels 10 to 20 inclusive.
    const QRectF D = S.LogicalToTarget().mapRect(Logical.normalized());
    if (!Finite(D.left()) || !Finite(D.right()) || !Finite(D.top()) || !Finite(D.bottom()))
        return QRegion();
    const QPoint TL(static_cast<int>(std::lround(D.left())), static_cast<int>(std::lround(D.top())));
    const QPoint BR(static_cast<int>(std::lround(D.right())) - 1,
                    static_cast<int>(std::lround(D.bottom())) - 1);
    return QRegion(QRect(TL, BR).intersected(S.DeviceArea));
}

// Unites many rectangles in pairs, then pairs of pairs: adding them one by one in shuffled order costs
// the square of their number.
QRegion UniteAll(std::vector<QRegion> Parts)
{
    if (Parts.empty())
        return QRegion();
    // Each pass unites neighbours and halves the count, carrying an odd one over: 5 parts become
    // 3, then 2, then 1.
    while (Parts.size() > 1) {
        size_t Out = 0;
        for (size_t I = 0; I < Parts.size(); I += 2)
            Parts[Out++] = I + 1 < Parts.size() ? Parts[I].united(Parts[I + 1]) : Parts[I];
        Parts.resize(Out);
    }
    return Parts.front();
}

// Combines the current clip with a new region by a GDI region mode (RGN_AND 1 to RGN_COPY 5); false for
// an unknown mode. Dropped, with a warning, once the picture's clip work is past its budget.
bool CombineClip(TEmfPlaybackState& S, const QRegion& Rg, quint32 Mode)
{
    TEmfDcState& Dc = S.Dc;
    if (Mode < 1 || Mode > 5)
        return false;
    // With no clip, the current area is the whole device area, so combining starts from that.
    const QRegion Old = Dc.HasClip ? Dc.Clip : QRegion(S.DeviceArea);
    // The cost is the rectangle count of both operands. Past the budget the mode still counts as
    // known, but nothing changes here, because ChargeClip has already dropped every clip.
    if (!S.ChargeClip(qint64(Old.rectCount()) + Rg.rectCount()))
        return true;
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
    // Mode 5, RGN_COPY, replaces the clip.
    default:
        Dc.Clip = Rg;
        break;
    }
    Dc.HasClip = true;
    S.ClipChanged = true;
    return true;
}

void OnIntersectClipRect(TEmfPlaybackState& S, const TRecordView& R)
{
    // RGN_AND keeps only the part inside the rectangle.
    CombineClip(S, TargetRect(S, Box(R, 8)), 1);
}

void OnExcludeClipRect(TEmfPlaybackState& S, const TRecordView& R)
{
    // RGN_DIFF cuts the rectangle out.
    CombineClip(S, TargetRect(S, Box(R, 8)), 4);
}

void OnExtSelectClipRgn(TEmfPlaybackState& S, const TRecordView& R)
{
    TEmfDcState& Dc = S.Dc;
    // Cb is the size of the region data, and Mode is the RGN_ combination.
    const quint32 Cb = R.U32(8), Mode = R.U32(12);
    if (Cb == 0) {
        if (Mode == 5) { // RGN_COPY with no region: no clipping
            Dc.HasClip = false;
            Dc.Clip = QRegion();
            S.ClipChanged = true;
        }
        return;
    }
    // Region rectangles are in reference-device pixels.
    const quint32 Count = R.U32(24);
    // Charged before any parsing, so a huge count is refused before the vector is reserved.
    if (!S.ChargeClip(Count))
        return;
    // Only Base applies; the DC's world and page transforms are not used for these rectangles.
    const QTransform& B = S.Base;
    const QRect Area = S.DeviceArea;
    std::vector<QRegion> Parts;
    Parts.reserve(Count);
    for (quint32 I = 0; I < Count; ++I) {
        const quint32 Off = 48 + 16 * I;
        const QRectF D = B.mapRect(Box(R, Off).normalized());
        if (!Finite(D.left()) || !Finite(D.right()) || !Finite(D.top()) || !Finite(D.bottom()))
            continue;
        // Rounded and made inclusive as in TargetRect, then cut to the device area; empty and
        // non-finite rectangles are skipped.
        const QRect Rect = QRect(QPoint(std::lround(D.left()), std::lround(D.top())),
                                 QPoint(std::lround(D.right()) - 1, std::lround(D.bottom()) - 1))
                               .intersected(Area);
        if (!Rect.isEmpty())
            Parts.emplace_back(Rect);
    }
    CombineClip(S, UniteAll(std::move(Parts)), Mode);
}

// Cuts a closed polygon to a rectangle, one edge of the rectangle at a time. Every point inside the
// rectangle keeps its winding number, so both fill rules give the same inside there.
QPolygonF ClipPolygon(const QPolygonF& In, const QRectF& Area)
{
    QPolygonF Poly = In;
    // Edges are cut in the order left, right, top, bottom, and an empty result stops early.
    for (int Edge = 0; Edge < 4 && !Poly.isEmpty(); ++Edge) {
        const auto Inside = [&](const QPointF& Pt) {
            switch (Edge) {
            case 0:
                return Pt.x() >= Area.left();
            case 1:
                return Pt.x() <= Area.right();
            case 2:
                return Pt.y() >= Area.top();
            default:
                return Pt.y() <= Area.bottom();
            }
        };
        // Called only when the two points lie on opposite sides of the edge, so the divisor is
        // never zero.
        const auto Cross = [&](const QPointF& A, const QPointF& B) {
            if (Edge < 2) {
                const double X = Edge == 0 ? Area.left() : Area.right();
                return QPointF(X, A.y() + (B.y() - A.y()) * (X - A.x()) / (B.x() - A.x()));
            }
            const double Y = Edge == 2 ? Area.top() : Area.bottom();
            return QPointF(A.x() + (B.x() - A.x()) * (Y - A.y()) / (B.y() - A.y()), Y);
        };
        QPolygonF Out;
        Out.reserve(Poly.size() + 4);
        for (qsizetype I = 0; I < Poly.size(); ++I) {
            const QPointF& Cur = Poly[I];
            // Each vertex is paired with the one before it, the first with the last, so the
            // closing edge is tested too. A crossing adds the intersection point, and an inside
            // vertex is kept.
            const QPointF& Prev = Poly[(I + Poly.size() - 1) % Poly.size()];
            const bool CurIn = Inside(Cur), PrevIn = Inside(Prev);
            if (CurIn != PrevIn)
                Out << Cross(Prev, Cur);
            if (CurIn)
                Out << Cur;
        }
        Poly = Out;
    }
    return Poly;
}

void OnSelectClipPath(TEmfPlaybackState& S, const TRecordView& R)
{
    // Consumes the current path: it is flattened in device pixels and then cleared, even when the
    // clip is refused later.
    const QPolygonF Flat = S.LogicalToTarget().map(S.Path).toFillPolygon();
    S.Path = QPainterPath();
    // Points beyond any device are pulled in to a bound the cutting arithmetic handles exactly enough.
    constexpr double Far = 1e12;
    QPolygonF Kept;
    Kept.reserve(Flat.size());
    // NaN points are dropped, and infinite ones are clamped to Far.
    for (const QPointF& Pt : Flat)
        if (!std::isnan(Pt.x()) && !std::isnan(Pt.y()))
            Kept << QPointF(std::clamp(Pt.x(), -Far, Far), std::clamp(Pt.y(), -Far, Far));
    // Cutting costs the flattened path's points; building the region costs every row each edge crosses,
    // which also bounds the rectangles it can hold, so a zigzag of many edges over the page is caught
    // before it is built.
    const QRect Area = S.DeviceArea;
    if (!S.ChargeClip(Kept.size()))
        return;
    const QPolygonF Cut = ClipPolygon(Kept, QRectF(Area));
    qint64 Crossings = 0;
    // Every row the outline crosses is crossed an even number of times, and one region span uses
    // two crossings, so half the sum bounds the cost. A 100-pixel-high square has two vertical
    // edges totalling 200 and is charged 100 rows.
    for (qsizetype I = 0; I < Cut.size(); ++I)
        Crossings += std::abs(std::llround(Cut[I].y()) - std::llround(Cut[(I + 1) % Cut.size()].y()));
    if (!S.ChargeClip(Cut.size() + Crossings / 2))
        return;
    QPolygon IPoly;
    IPoly.reserve(Cut.size());
    for (const QPointF& Pt : Cut)
        IPoly << Pt.toPoint();
    const QRegion Rg(IPoly, S.Dc.Winding ? Qt::WindingFill : Qt::OddEvenFill);
    const quint32 Mode = R.U32(8);
    // Modes outside 1 to 4 are taken as RGN_COPY.
    CombineClip(S, Rg, Mode >= 1 && Mode <= 4 ? Mode : 5);
}

void OnMoveTo(TEmfPlaybackState& S, const TRecordView& R)
{
    // The position is kept in logical units; inside a path it also starts a new subpath.
    S.Dc.CurrentPos = Pt32(R, 8);
    if (S.InPath)
        S.Path.moveTo(S.Dc.CurrentPos);
}

void OnBeginPath(TEmfPlaybackState& S, const TRecordView&)
{
    S.InPath = true;
    // A new BEGINPATH discards any path that has not been used.
    S.Path = QPainterPath();
}

void OnEndPath(TEmfPlaybackState& S, const TRecordView&)
{
    // The path is kept; only its recording stops.
    S.InPath = false;
}

void OnAbortPath(TEmfPlaybackState& S, const TRecordView&)
{
    S.InPath = false;
    S.Path = QPainterPath();
}

void OnCloseFigure(TEmfPlaybackState& S, const TRecordView&)
{
    if (S.InPath)
        S.Path.closeSubpath();
}

} // namespace emf::state

using namespace emf;
using namespace emf::state;

// ---- TEmfPlaybackState --------------------------------------------------------------------------

TEmfPlaybackState::TEmfPlaybackState(const TEmfHeader& Header, const QTransform& B) : Base(B)
{
    // At least one slot, so a header with no handles still gives a table.
    Objects.resize(std::max<quint32>(Header.Handles, 1));
    const QSize Px = Header.DevicePixels;
    QSizeF Mm = Header.DeviceMillimeters;
    // Micrometres, when given, win over millimetres for the reference device's size.
    if (Header.DeviceMicrometers.width() > 0 && Header.DeviceMicrometers.height() > 0)
        Mm = QSizeF(Header.DeviceMicrometers) / 1000.0;
    // Without a usable size, the pixels-per-millimetre values keep their initial values.
    if (Px.width() > 0 && Px.height() > 0 && Mm.width() > 0 && Mm.height() > 0) {
        DevicePxPerMmX = Px.width() / Mm.width();
        DevicePxPerMmY = Px.height() / Mm.height();
    }
    // The DC starts with Arial at height -16, the font StockObject builds for index 12.
    Dc.Font.FaceName = QStringLiteral("Arial");
    Dc.Font.Height = -16;
}

const TEmfObject* TEmfPlaybackState::Object(quint32 Index) const
{
    // Built once on first use and shared by every playback.
    static std::array<TEmfObject, emf::LastStockObject + 1> Stock = [] {
        std::array<TEmfObject, emf::LastStockObject + 1> S;
        for (quint32 I = 0; I <= emf::LastStockObject; ++I)
            S[I] = StockObject(I);
        return S;
    }();
    // A stock index has StockBit set and resolves to nothing past LastStockObject, just as an
    // index past the handle table does.
    if (Index & emf::StockBit) {
        const quint32 I = Index & ~emf::StockBit;
        return I <= emf::LastStockObject ? &Stock[I] : nullptr;
    }
    return Index < Objects.size() ? &Objects[Index] : nullptr;
}

QTransform TEmfPlaybackState::Page() const
{
    double Sx = 1, Sy = 1;
    switch (Dc.MapMode) {
    case 2:
        // Metric modes make y grow upwards, hence the negative y scale. At 4 pixels per mm, each
        // 0.1 mm unit is 0.4 pixel.
        Sx = DevicePxPerMmX / 10, Sy = -DevicePxPerMmY / 10;
        break; // 0.1 mm
    case 3:
        Sx = DevicePxPerMmX / 100, Sy = -DevicePxPerMmY / 100;
        break; // 0.01 mm
    case 4:
        Sx = DevicePxPerMmX * 0.254, Sy = -DevicePxPerMmY * 0.254;
        break; // 0.01 inch
    case 5:
        Sx = DevicePxPerMmX * 0.0254, Sy = -DevicePxPerMmY * 0.0254;
        break; // 0.001 inch
    case 6:
        // Twips: 1440 per inch.
        Sx = DevicePxPerMmX * 25.4 / 1440, Sy = -DevicePxPerMmY * 25.4 / 1440;
        break; // twips
    case 7:
    case 8:
        Sx = Dc.ViewportExt.width() / Dc.WindowExt.width();
        Sy = Dc.ViewportExt.height() / Dc.WindowExt.height();
        // Isotropic mode uses one scale for both axes, the smaller magnitude, while each axis
        // keeps its sign: ratios 2 and -3 become 2 and -2.
        if (Dc.MapMode == 7) {
            const double M = std::min(std::abs(Sx), std::abs(Sy));
            Sx = std::copysign(M, Sx);
            Sy = std::copysign(M, Sy);
        }
        break;
    default:
        break;
    }
    // Qt maps row vectors, so the factors act left to right: window origin to zero, then the
    // scale, then the viewport origin.
    return QTransform::fromTranslate(-Dc.WindowOrg.x(), -Dc.WindowOrg.y()) * QTransform::fromScale(Sx, Sy) *
           QTransform::fromTranslate(Dc.ViewportOrg.x(), Dc.ViewportOrg.y());
}

QTransform TEmfPlaybackState::LogicalToTarget() const
{
    // A logical point goes through World first, then the page mapping, then Base into the target.
    return Dc.World * Page() * Base;
}

TEmfPlaybackState::TEmfPlaybackState(const TMetafile& Picture, const QRectF& Target, const QTransform& Device,
                                     const QRect& Area)
    : TEmfPlaybackState(Picture.Header(), QTransform())
{
    DeviceArea = Area;
    // The picture's frame, in reference-device pixels, is stretched over the target.
    const TEmfHeader& H = Picture.Header();
    // Frame is in 0.01 mm: dividing by 100 gives millimetres, and multiplying by pixels per
    // millimetre gives reference-device pixels.
    const double Left = H.Frame.left() / 100.0 * DevicePxPerMmX;
    const double Top = H.Frame.top() / 100.0 * DevicePxPerMmY;
    // Width() is treated as pixels at 96 per inch, each 25.4 / 96 mm: at 4 px/mm, a width of 96 is
    // 25.4 mm, or 101.6 reference pixels.
    const double W = Picture.Width() * DevicePxPerMmX * 25.4 / 96.0;
    const double Hh = Picture.Height() * DevicePxPerMmY * 25.4 / 96.0;
    // A zero or negative size leaves Base as the identity set by the delegated constructor.
    if (W > 0 && Hh > 0)
        Base = QTransform::fromTranslate(-Left, -Top) *
               QTransform::fromScale(Target.width() / W, Target.height() / Hh) *
               QTransform::fromTranslate(Target.left(), Target.top()) * Device;
}

// Plays the picture at its own size, with a device area 2 pixels larger on each side.
TEmfPlaybackState::TEmfPlaybackState(const TMetafile& Picture)
    : TEmfPlaybackState(Picture, QRectF(0, 0, Picture.Width(), Picture.Height()), QTransform(),
                        QRect(-2, -2, Picture.Width() + 4, Picture.Height() + 4))
{
}

bool TEmfPlaybackState::Apply(const TRecordView& R)
{
    // The record kind table supplies the state handler; a record without one returns false.
    const TRecordState F = RecordKind(R.Type()).State;
    if (!F)
        return false;
    F(*this, R);
    return true;
}

bool TEmfPlaybackState::AddToPath(const TRecordView& R)
{
    // Outside BEGINPATH and ENDPATH nothing is added, and the record returns false.
    if (!InPath)
        return false;
    const quint32 T = R.Type();
    // Drawing from the current position needs a start point while the path is still empty.
    const auto StartAtCurrent = [&] {
        if (Path.elementCount() == 0)
            Path.moveTo(Dc.CurrentPos);
    };
    switch (T) {
    case U_EMR_LINETO:
        StartAtCurrent();
        Dc.CurrentPos = Pt32(R, 8);
        Path.lineTo(Dc.CurrentPos);
        return true;
    case U_EMR_RECTANGLE:
        Path.addRect(Box(R, 8).normalized());
        return true;
    case U_EMR_ELLIPSE:
        Path.addEllipse(Box(R, 8).normalized());
        return true;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYGON16: {
        const bool Closed = T == U_EMR_POLYPOLYGON || T == U_EMR_POLYPOLYGON16;
        for (const QPolygonF& Pg : PolyPolygons(R)) {
            Path.addPolygon(Pg);
            if (Closed)
                Path.closeSubpath();
        }
        return true;
    }
    default:
        break;
    }
    // The single-run types are matched by range, which relies on the U_EMR_ values placing them
    // between POLYBEZIER and POLYLINETO, and their 16-bit forms between POLYBEZIER16 and
    // POLYLINETO16.
    if (!((T >= U_EMR_POLYBEZIER && T <= U_EMR_POLYLINETO) ||
          (T >= U_EMR_POLYBEZIER16 && T <= U_EMR_POLYLINETO16)))
        return false;
    // The count is at 24 and the points start at 28, after the bounds.
    const QPolygonF Pts = Points(R, 28, R.U32(24), IsShort(T));
    if (Pts.isEmpty())
        return true;
    switch (T) {
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
        Path.addPolygon(Pts);
        Path.closeSubpath();
        break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
        Path.addPolygon(Pts);
        break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
        Path.moveTo(Pts[0]);
        // The first point starts the curve, then each full triple of points is one cubic, and a
        // trailing partial triple is ignored: seven points give two cubics.
        for (qsizetype I = 1; I + 2 < Pts.size(); I += 3)
            Path.cubicTo(Pts[I], Pts[I + 1], Pts[I + 2]);
        break;
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16:
        StartAtCurrent();
        for (const QPointF& Pt : Pts)
            Path.lineTo(Pt);
        Dc.CurrentPos = Pts.last();
        break;
    default: // POLYBEZIERTO
        StartAtCurrent();
        // Every triple is a cubic continuing from the current position, so six points give two.
        for (qsizetype I = 0; I + 2 < Pts.size(); I += 3)
            Path.cubicTo(Pts[I], Pts[I + 1], Pts[I + 2]);
        Dc.CurrentPos = Pts.last();
        break;
    }
    return true;
}

void TEmfPlaybackState::Warn(const QString& What)
{
    // Each distinct message is kept once.
    if (!FWarnings.contains(What))
        FWarnings << What;
}

bool TEmfPlaybackState::ChargeClip(qint64 Cost)
{
    if (FClipDropped)
        return false;
    // Every charge counts at least 1, so even empty operations use up budget.
    FClipCost += std::max<qint64>(Cost, 1);
    if (FClipCost <= MaxClipCost)
        return true;
    // Past the budget the picture plays without its clipping: all of it shows, nothing vanishes.
    FClipDropped = true;
    // The current state and every saved one lose their clip, so a later RESTOREDC cannot bring a
    // clip back.
    Dc.HasClip = false;
    Dc.Clip = QRegion();
    for (TEmfDcState& S : Saved) {
        S.HasClip = false;
        S.Clip = QRegion();
    }
    ClipChanged = true;
    Warn(QStringLiteral("clip regions too complex: the picture is played without them"));
    return false;
}

QImage TEmfPlaybackState::DecodeBitmap(const TRecordView& R, quint32 At, quint32 Usage)
{
    QImage Img;
    // What is left of the picture's pixel budget is passed to DecodeDib; once it is spent, Left is
    // 0.
    const qint64 Left = std::max<qint64>(0, MaxBitmapPixels - FBitmapPixels);
    const QString Why =
        DecodeDib(R, R.U32(At), R.U32(At + 4), R.U32(At + 8), R.U32(At + 12), Usage, &Img, Left);
    if (!Why.isEmpty()) {
        Warn(QStringLiteral("%1 record: %2").arg(EmfRecordName(R.Type()), Why));
        return QImage();
    }
    // Only images that decode count against the budget.
    FBitmapPixels += qint64(Img.width()) * Img.height();
    return Img;
}

} // namespace folio
