#include "platform/graphics/emfplayer.h"

#include "platform/graphics/emfrecords.h"

#include "platform/graphics/font.h"
#include "platform/graphics/gditext.h"

#include <array>
#include <cmath>

namespace folio {

using emf::TRecordView;

namespace emf::play {

// Saved states beyond this depth are dropped: a picture of nothing but SAVEDC records must not eat memory.
constexpr int MaxSavedStates = 4096;

bool Finite(double V)
{
    return std::isfinite(V) && std::abs(V) < 1e9;
}

QRgb ColorRef(quint32 V)
{
    return qRgb(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
}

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
        O.FontValue.Height = Index == 17 ? -11 : -16;
        O.FontValue.FaceName = (Index == 10 || Index == 11 || Index == 16) ? QStringLiteral("Courier New")
                                                                           : QStringLiteral("Arial");
        break;
    default:
        break;
    }
    return O;
}

QPointF Pt32(const TRecordView& R, quint32 Off)
{
    return QPointF(R.I32(Off), R.I32(Off + 4));
}

QRectF Box(const TRecordView& R, quint32 Off)
{
    return QRectF(QPointF(R.I32(Off), R.I32(Off + 4)), QPointF(R.I32(Off + 8), R.I32(Off + 12)));
}

QPolygonF Points(const TRecordView& R, quint32 Off, quint32 Count, bool Short)
{
    QPolygonF P;
    P.reserve(Count);
    for (quint32 I = 0; I < Count; ++I)
        P << (Short ? QPointF(R.I16(Off + 4 * I), R.I16(Off + 4 * I + 2)) : Pt32(R, Off + 8 * I));
    return P;
}

bool IsShort(quint32 T)
{
    return T >= U_EMR_POLYBEZIER16 && T <= U_EMR_POLYPOLYGON16;
}

// ---- state records ------------------------------------------------------------------------------

void OnSetMapMode(TEmfPlayer& P, const TRecordView& R)
{
    const quint32 M = R.U32(8);
    if (M >= 1 && M <= 8)
        P.State().Dc.MapMode = M;
}

void OnSetWindowExt(TEmfPlayer& P, const TRecordView& R)
{
    if (R.I32(8) != 0 && R.I32(12) != 0)
        P.State().Dc.WindowExt = QSizeF(R.I32(8), R.I32(12));
}

void OnSetWindowOrg(TEmfPlayer& P, const TRecordView& R)
{
    P.State().Dc.WindowOrg = Pt32(R, 8);
}

void OnSetViewportExt(TEmfPlayer& P, const TRecordView& R)
{
    if (R.I32(8) != 0 && R.I32(12) != 0)
        P.State().Dc.ViewportExt = QSizeF(R.I32(8), R.I32(12));
}

void OnSetViewportOrg(TEmfPlayer& P, const TRecordView& R)
{
    P.State().Dc.ViewportOrg = Pt32(R, 8);
}

void OnScaleExt(TEmfPlayer& P, const TRecordView& R)
{
    const double XNum = R.I32(8), XDen = R.I32(12), YNum = R.I32(16), YDen = R.I32(20);
    if (XNum == 0 || XDen == 0 || YNum == 0 || YDen == 0)
        return;
    QSizeF& E = R.Type() == U_EMR_SCALEVIEWPORTEXTEX ? P.State().Dc.ViewportExt : P.State().Dc.WindowExt;
    const QSizeF N(E.width() * XNum / XDen, E.height() * YNum / YDen);
    if (Finite(N.width()) && Finite(N.height()) && N.width() != 0 && N.height() != 0)
        E = N;
}

QTransform XForm(const TRecordView& R, quint32 Off)
{
    return QTransform(R.F32(Off), R.F32(Off + 4), R.F32(Off + 8), R.F32(Off + 12), R.F32(Off + 16),
                      R.F32(Off + 20));
}

bool Usable(const QTransform& T)
{
    return Finite(T.m11()) && Finite(T.m12()) && Finite(T.m21()) && Finite(T.m22()) && Finite(T.dx()) &&
           Finite(T.dy()) && std::abs(T.determinant()) > 1e-12;
}

void OnSetWorldTransform(TEmfPlayer& P, const TRecordView& R)
{
    const QTransform T = XForm(R, 8);
    if (Usable(T))
        P.State().Dc.World = T;
}

void OnModifyWorldTransform(TEmfPlayer& P, const TRecordView& R)
{
    const QTransform X = XForm(R, 8);
    QTransform& W = P.State().Dc.World;
    QTransform N = W;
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

void OnSetTextColor(TEmfPlayer& P, const TRecordView& R)
{
    P.State().Dc.TextColor = ColorRef(R.U32(8));
}

void OnSetBkColor(TEmfPlayer& P, const TRecordView& R)
{
    P.State().Dc.BkColor = ColorRef(R.U32(8));
}

void OnSetBkMode(TEmfPlayer& P, const TRecordView& R)
{
    P.State().Dc.BkOpaque = R.U32(8) == 2;
}

void OnSetTextAlign(TEmfPlayer& P, const TRecordView& R)
{
    P.State().Dc.TextAlign = R.U32(8);
}

void OnSetPolyFillMode(TEmfPlayer& P, const TRecordView& R)
{
    P.State().Dc.Winding = R.U32(8) == 2;
}

void OnSaveDc(TEmfPlayer& P, const TRecordView&)
{
    TEmfPlaybackState& S = P.State();
    if (S.Saved.size() < MaxSavedStates)
        S.Saved.append(S.Dc);
}

void OnRestoreDc(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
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
    P.ApplyClip();
}

// ---- objects ------------------------------------------------------------------------------------

void Store(TEmfPlayer& P, quint32 Index, const TEmfObject& O)
{
    auto& Objects = P.State().Objects;
    if (Index < Objects.size())
        Objects[Index] = O;
}

void OnCreatePen(TEmfPlayer& P, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Pen;
    O.PenValue.Style = R.U32(12);
    O.PenValue.Width = R.I32(16);
    O.PenValue.Color = ColorRef(R.U32(24));
    Store(P, R.U32(8), O);
}

void OnExtCreatePen(TEmfPlayer& P, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Pen;
    O.PenValue.Style = R.U32(28);
    O.PenValue.Width = R.U32(32) > 0x7FFFFFFF ? 0 : R.U32(32);
    O.PenValue.Color = ColorRef(R.U32(40));
    if (R.U32(36) == 1) // a pen with a hollow brush draws nothing
        O.PenValue.Style = 5;
    Store(P, R.U32(8), O);
}

void OnCreateBrush(TEmfPlayer& P, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Brush;
    O.BrushValue.Style = R.U32(12);
    O.BrushValue.Color = ColorRef(R.U32(16));
    O.BrushValue.Hatch = R.U32(20);
    if (O.BrushValue.Style > 3)
        O.BrushValue.Style = 0;
    Store(P, R.U32(8), O);
}

void OnCreatePatternBrush(TEmfPlayer& P, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Brush;
    O.BrushValue.Style = 3;
    O.BrushValue.Color = qRgb(128, 128, 128);
    O.BrushValue.Pattern = P.DecodeBitmap(R, 16, R.U32(12));
    Store(P, R.U32(8), O);
}

void OnCreateFont(TEmfPlayer& P, const TRecordView& R)
{
    TEmfObject O;
    O.Kind = TEmfObject::Font;
    TEmfLogFont& F = O.FontValue;
    F.Height = R.I32(12);
    F.Escapement = R.I32(20);
    F.Weight = R.I32(28);
    F.Italic = R.P[32] != 0;
    F.Underline = R.P[33] != 0;
    F.StrikeOut = R.P[34] != 0;
    QString Face;
    for (int I = 0; I < 32; ++I) {
        const quint16 C = R.U16(40 + 2 * I);
        if (C == 0)
            break;
        Face += QChar(C);
    }
    F.FaceName = Face;
    Store(P, R.U32(8), O);
}

void OnSelectObject(TEmfPlayer& P, const TRecordView& R)
{
    const TEmfObject* O = P.State().Object(R.U32(8));
    if (!O)
        return;
    TEmfDcState& Dc = P.State().Dc;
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

void OnDeleteObject(TEmfPlayer& P, const TRecordView& R)
{
    const quint32 Ih = R.U32(8);
    if (!(Ih & emf::StockBit))
        Store(P, Ih, TEmfObject());
}

// ---- clipping -----------------------------------------------------------------------------------

// Clip geometry is cut to the device area (a little grown) before any region is built, so that a shape
// far larger than the page costs no more than the page.
QRegion TargetRect(TEmfPlayer& P, const QRectF& Logical)
{
    const QRectF D = P.State().LogicalToTarget().mapRect(Logical.normalized());
    if (!Finite(D.left()) || !Finite(D.right()) || !Finite(D.top()) || !Finite(D.bottom()))
        return QRegion();
    const QPoint TL(static_cast<int>(std::lround(D.left())), static_cast<int>(std::lround(D.top())));
    const QPoint BR(static_cast<int>(std::lround(D.right())) - 1,
                    static_cast<int>(std::lround(D.bottom())) - 1);
    return QRegion(QRect(TL, BR).intersected(P.DeviceArea()));
}

// Unites many rectangles in pairs, then pairs of pairs: adding them one by one in shuffled order costs
// the square of their number.
QRegion UniteAll(std::vector<QRegion> Parts)
{
    if (Parts.empty())
        return QRegion();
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
bool CombineClip(TEmfPlayer& P, const QRegion& Rg, quint32 Mode)
{
    TEmfDcState& Dc = P.State().Dc;
    if (Mode < 1 || Mode > 5)
        return false;
    const QRegion Old = Dc.HasClip ? Dc.Clip : QRegion(P.DeviceArea());
    if (!P.ChargeClip(qint64(Old.rectCount()) + Rg.rectCount()))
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
    default:
        Dc.Clip = Rg;
        break;
    }
    Dc.HasClip = true;
    P.ApplyClip();
    return true;
}

void OnIntersectClipRect(TEmfPlayer& P, const TRecordView& R)
{
    CombineClip(P, TargetRect(P, Box(R, 8)), 1);
}

void OnExcludeClipRect(TEmfPlayer& P, const TRecordView& R)
{
    CombineClip(P, TargetRect(P, Box(R, 8)), 4);
}

void OnExtSelectClipRgn(TEmfPlayer& P, const TRecordView& R)
{
    TEmfDcState& Dc = P.State().Dc;
    const quint32 Cb = R.U32(8), Mode = R.U32(12);
    if (Cb == 0) {
        if (Mode == 5) { // RGN_COPY with no region: no clipping
            Dc.HasClip = false;
            Dc.Clip = QRegion();
            P.ApplyClip();
        }
        return;
    }
    // Region rectangles are in reference-device pixels.
    const quint32 Count = R.U32(24);
    if (!P.ChargeClip(Count))
        return;
    const QTransform& B = P.State().Base;
    const QRect Area = P.DeviceArea();
    std::vector<QRegion> Parts;
    Parts.reserve(Count);
    for (quint32 I = 0; I < Count; ++I) {
        const quint32 Off = 48 + 16 * I;
        const QRectF D = B.mapRect(Box(R, Off).normalized());
        if (!Finite(D.left()) || !Finite(D.right()) || !Finite(D.top()) || !Finite(D.bottom()))
            continue;
        const QRect Rect = QRect(QPoint(std::lround(D.left()), std::lround(D.top())),
                                 QPoint(std::lround(D.right()) - 1, std::lround(D.bottom()) - 1))
                               .intersected(Area);
        if (!Rect.isEmpty())
            Parts.emplace_back(Rect);
    }
    CombineClip(P, UniteAll(std::move(Parts)), Mode);
}

// Cuts a closed polygon to a rectangle, one edge of the rectangle at a time. Every point inside the
// rectangle keeps its winding number, so both fill rules give the same inside there.
QPolygonF ClipPolygon(const QPolygonF& In, const QRectF& Area)
{
    QPolygonF Poly = In;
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

void OnSelectClipPath(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    const QPolygonF Flat = S.LogicalToTarget().map(S.Path).toFillPolygon();
    S.Path = QPainterPath();
    // Points beyond any device are pulled in to a bound the cutting arithmetic handles exactly enough.
    constexpr double Far = 1e12;
    QPolygonF Kept;
    Kept.reserve(Flat.size());
    for (const QPointF& Pt : Flat)
        if (!std::isnan(Pt.x()) && !std::isnan(Pt.y()))
            Kept << QPointF(std::clamp(Pt.x(), -Far, Far), std::clamp(Pt.y(), -Far, Far));
    // Cutting costs the flattened path's points; building the region costs every row each edge crosses,
    // which also bounds the rectangles it can hold, so a zigzag of many edges over the page is caught
    // before it is built.
    const QRect Area = P.DeviceArea();
    if (!P.ChargeClip(Kept.size()))
        return;
    const QPolygonF Cut = ClipPolygon(Kept, QRectF(Area));
    qint64 Crossings = 0;
    for (qsizetype I = 0; I < Cut.size(); ++I)
        Crossings += std::abs(std::llround(Cut[I].y()) - std::llround(Cut[(I + 1) % Cut.size()].y()));
    if (!P.ChargeClip(Cut.size() + Crossings / 2))
        return;
    QPolygon IPoly;
    IPoly.reserve(Cut.size());
    for (const QPointF& Pt : Cut)
        IPoly << Pt.toPoint();
    const QRegion Rg(IPoly, S.Dc.Winding ? Qt::WindingFill : Qt::OddEvenFill);
    const quint32 Mode = R.U32(8);
    CombineClip(P, Rg, Mode >= 1 && Mode <= 4 ? Mode : 5);
}

// ---- drawing ------------------------------------------------------------------------------------

void OnMoveTo(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    S.Dc.CurrentPos = Pt32(R, 8);
    if (S.InPath)
        S.Path.moveTo(S.Dc.CurrentPos);
}

void OnLineTo(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    const QPointF To = Pt32(R, 8);
    if (S.InPath) {
        if (S.Path.elementCount() == 0)
            S.Path.moveTo(S.Dc.CurrentPos);
        S.Path.lineTo(To);
    } else
        P.Gdi().Line(S.Dc.CurrentPos, To);
    S.Dc.CurrentPos = To;
}

void OnPoly(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    const quint32 T = R.Type();
    const QPolygonF Pts = Points(R, 28, R.U32(24), IsShort(T));
    if (Pts.isEmpty())
        return;
    switch (T) {
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
        if (S.InPath) {
            S.Path.addPolygon(Pts);
            S.Path.closeSubpath();
        } else
            P.Gdi().Polygon(Pts);
        break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
        if (S.InPath)
            S.Path.addPolygon(Pts);
        else
            P.Gdi().Polyline(Pts);
        break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
        if (S.InPath) {
            S.Path.moveTo(Pts[0]);
            for (qsizetype I = 1; I + 2 < Pts.size(); I += 3)
                S.Path.cubicTo(Pts[I], Pts[I + 1], Pts[I + 2]);
        } else
            P.Gdi().Bezier(Pts);
        break;
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16: {
        QPolygonF All = Pts;
        All.prepend(S.Dc.CurrentPos);
        if (S.InPath) {
            if (S.Path.elementCount() == 0)
                S.Path.moveTo(S.Dc.CurrentPos);
            for (const QPointF& Pt : Pts)
                S.Path.lineTo(Pt);
        } else
            P.Gdi().Polyline(All);
        S.Dc.CurrentPos = Pts.last();
        break;
    }
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16: {
        QPolygonF All = Pts;
        All.prepend(S.Dc.CurrentPos);
        if (S.InPath) {
            if (S.Path.elementCount() == 0)
                S.Path.moveTo(S.Dc.CurrentPos);
            for (qsizetype I = 0; I + 2 < Pts.size(); I += 3)
                S.Path.cubicTo(Pts[I], Pts[I + 1], Pts[I + 2]);
        } else
            P.Gdi().Bezier(All);
        S.Dc.CurrentPos = Pts.last();
        break;
    }
    default:
        break;
    }
}

void OnPolyPoly(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    const quint32 T = R.Type();
    const bool Short = IsShort(T);
    const quint32 Polys = R.U32(24);
    quint32 Off = 32 + 4 * Polys;
    QList<QPolygonF> All;
    for (quint32 I = 0; I < Polys; ++I) {
        const quint32 N = R.U32(32 + 4 * I);
        All << Points(R, Off, N, Short);
        Off += N * (Short ? 4 : 8);
    }
    const bool Closed = T == U_EMR_POLYPOLYGON || T == U_EMR_POLYPOLYGON16;
    if (S.InPath) {
        for (const QPolygonF& Pg : All) {
            S.Path.addPolygon(Pg);
            if (Closed)
                S.Path.closeSubpath();
        }
    } else if (Closed)
        P.Gdi().PolyPolygon(All);
    else
        for (const QPolygonF& Pg : All)
            P.Gdi().Polyline(Pg);
}

void OnRectangle(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    if (S.InPath)
        S.Path.addRect(Box(R, 8).normalized());
    else
        P.Gdi().Rectangle(Box(R, 8));
}

void OnEllipse(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    if (S.InPath)
        S.Path.addEllipse(Box(R, 8).normalized());
    else
        P.Gdi().Ellipse(Box(R, 8));
}

void OnRoundRect(TEmfPlayer& P, const TRecordView& R)
{
    P.Gdi().RoundRect(Box(R, 8), R.I32(24), R.I32(28));
}

void OnArc(TEmfPlayer& P, const TRecordView& R)
{
    const int Kind = R.Type() == U_EMR_PIE ? 2 : R.Type() == U_EMR_CHORD ? 1 : 0;
    P.Gdi().Arc(Box(R, 8), Pt32(R, 24), Pt32(R, 32), Kind);
}

void OnBeginPath(TEmfPlayer& P, const TRecordView&)
{
    P.State().InPath = true;
    P.State().Path = QPainterPath();
}

void OnEndPath(TEmfPlayer& P, const TRecordView&)
{
    P.State().InPath = false;
}

void OnAbortPath(TEmfPlayer& P, const TRecordView&)
{
    P.State().InPath = false;
    P.State().Path = QPainterPath();
}

void OnCloseFigure(TEmfPlayer& P, const TRecordView&)
{
    if (P.State().InPath)
        P.State().Path.closeSubpath();
}

void OnPathDraw(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    const QPainterPath Path = S.Path;
    switch (R.Type()) {
    case U_EMR_FILLPATH:
        P.Gdi().FillPath(Path, false);
        break;
    case U_EMR_STROKEANDFILLPATH:
        P.Gdi().FillPath(Path, true);
        break;
    default:
        P.Gdi().StrokePath(Path);
        break;
    }
    S.Path = QPainterPath();
    S.InPath = false;
}

void DrawText(TEmfPlayer& P, const QPointF& Ref, const QString& Text, quint32 Options, const QRectF* Rect)
{
    TEmfPlaybackState& S = P.State();
    if (S.InPath)
        return;
    const QTransform T = S.LogicalToTarget();
    const bool UpdateCp = S.Dc.TextAlign & TA_UPDATECP;
    const QPointF At = UpdateCp ? S.Dc.CurrentPos : Ref;
    const QPointF D = T.map(At);
    const double Sx = std::hypot(T.m11(), T.m12()), Sy = std::hypot(T.m21(), T.m22());
    if (!Finite(D.x()) || !Finite(D.y()) || !(Sx > 1e-9) || !(Sy > 1e-9) || !Finite(Sx) || !Finite(Sy))
        return;
    // Text stands upright whatever the mapping's axis directions, at a whole device-pixel height as
    // GDI picks it: draw in a local frame at the reference point that only stretches horizontally.
    const TEmfLogFont& F = S.Dc.Font;
    const double LogicalHeight = F.Height == 0 ? 16.0 : std::abs(double(F.Height));
    const double DevicePx = LogicalHeight * Sy;
    const double Ratio = Sx / Sy;
    // Unreadably small text and glyphs larger than any page only cost time.
    if (DevicePx < 0.5 || DevicePx > 4096 || Ratio < 0.05 || Ratio > 20)
        return;
    const int Px = std::max(1, static_cast<int>(std::nearbyint(DevicePx)));
    TGdiPainter& G = P.Gdi();
    const QTransform Local = QTransform::fromScale(Ratio, 1) * QTransform::fromTranslate(D.x(), D.y());
    TFont::TFontStyles Style;
    Style.setFlag(TFont::fsBold, F.Weight >= 600);
    Style.setFlag(TFont::fsItalic, F.Italic);
    Style.setFlag(TFont::fsUnderline, F.Underline);
    Style.setFlag(TFont::fsStrikeOut, F.StrikeOut);
    G.Font = MakeQFont(F.FaceName, F.Height > 0 ? Px : -Px, Style);
    G.Escapement = F.Escapement % 3600;
    P.Painter().setTransform(Local);
    QRectF LocalRect;
    if (Rect) {
        bool Ok = false;
        const QTransform Inv = Local.inverted(&Ok);
        if (Ok)
            LocalRect = Inv.mapRect(T.mapRect(Rect->normalized()));
    }
    const double W = G.Text(QPointF(0, 0), Text, Options, Rect && !LocalRect.isNull() ? &LocalRect : nullptr);
    if (UpdateCp)
        S.Dc.CurrentPos = At + QPointF(W * Ratio / Sx, 0);
}

void OnExtTextOut(TEmfPlayer& P, const TRecordView& R)
{
    QString Text;
    qint32 X, Y;
    emf::RecordText(R, Text, X, Y);
    const quint32 Options = R.U32(52);
    QRectF Rect;
    const bool HasRect = !(Options & emf::ETO_NO_RECT) && (Options & (ETO_OPAQUE | ETO_CLIPPED));
    if (HasRect)
        Rect = Box(R, 56);
    DrawText(P, QPointF(X, Y), Text, Options, HasRect ? &Rect : nullptr);
}

void OnSmallTextOut(TEmfPlayer& P, const TRecordView& R)
{
    QString Text;
    qint32 X, Y;
    emf::RecordText(R, Text, X, Y);
    const quint32 Options = R.U32(20);
    QRectF Rect;
    const bool HasRect = !(Options & emf::ETO_NO_RECT) && (Options & (ETO_OPAQUE | ETO_CLIPPED));
    if (HasRect)
        Rect = Box(R, 36);
    DrawText(P, QPointF(X, Y), Text, Options, HasRect ? &Rect : nullptr);
}

void DrawBitmap(TEmfPlayer& P, const TRecordView& R, const QRectF& Dest, const QPointF& Src, QSizeF SrcSize,
                quint32 Bmi, quint32 Usage, quint32 Rop)
{
    TGdiPainter& G = P.Gdi();
    if (R.U32(Bmi + 4) == 0) {
        // No source: a pattern or a fixed colour fills the rectangle.
        TGdiBrush B = G.Brush;
        if (Rop == 0x00000042) // BLACKNESS
            B = TGdiBrush{0, 0, qRgb(0, 0, 0), {}};
        else if (Rop == 0x00FF0062) // WHITENESS
            B = TGdiBrush{0, 0, qRgb(255, 255, 255), {}};
        else if (Rop != 0x00F00021) // only PATCOPY paints with the brush alone
            return;
        G.FillRect(Dest, B);
        return;
    }
    const QImage Img = P.DecodeBitmap(R, Bmi, Usage);
    if (Img.isNull())
        return;
    if (SrcSize.isEmpty())
        SrcSize = Img.size();
    G.Image(Dest.normalized(), Img, QRectF(Src, SrcSize));
}

void OnStretchDiBits(TEmfPlayer& P, const TRecordView& R)
{
    const QRectF Dest(R.I32(24), R.I32(28), R.I32(72), R.I32(76));
    DrawBitmap(P, R, Dest, QPointF(R.I32(32), R.I32(36)), QSizeF(R.I32(40), R.I32(44)), 48, R.U32(64),
               R.U32(68));
}

void OnSetDiBitsToDevice(TEmfPlayer& P, const TRecordView& R)
{
    const QRectF Dest(R.I32(24), R.I32(28), R.I32(40), R.I32(44));
    DrawBitmap(P, R, Dest, QPointF(R.I32(32), R.I32(36)), QSizeF(R.I32(40), R.I32(44)), 48, R.U32(64),
               0x00CC0020);
}

void OnBitBlt(TEmfPlayer& P, const TRecordView& R)
{
    const QRectF Dest(R.I32(24), R.I32(28), R.I32(32), R.I32(36));
    QSizeF SrcSize(R.I32(32), R.I32(36));
    if (R.Type() == U_EMR_STRETCHBLT)
        SrcSize = QSizeF(R.I32(100), R.I32(104));
    DrawBitmap(P, R, Dest, QPointF(R.I32(44), R.I32(48)), SrcSize, 84, R.U32(80), R.U32(40));
}

} // namespace emf::play

using namespace emf::play;

// ---- TEmfPlaybackState --------------------------------------------------------------------------

TEmfPlaybackState::TEmfPlaybackState(const TEmfHeader& Header, const QTransform& B) : Base(B)
{
    Objects.resize(std::max<quint32>(Header.Handles, 1));
    const QSize Px = Header.DevicePixels;
    QSizeF Mm = Header.DeviceMillimeters;
    if (Header.DeviceMicrometers.width() > 0 && Header.DeviceMicrometers.height() > 0)
        Mm = QSizeF(Header.DeviceMicrometers) / 1000.0;
    if (Px.width() > 0 && Px.height() > 0 && Mm.width() > 0 && Mm.height() > 0) {
        DevicePxPerMmX = Px.width() / Mm.width();
        DevicePxPerMmY = Px.height() / Mm.height();
    }
    Dc.Font.FaceName = QStringLiteral("Arial");
    Dc.Font.Height = -16;
}

const TEmfObject* TEmfPlaybackState::Object(quint32 Index) const
{
    static std::array<TEmfObject, emf::LastStockObject + 1> Stock = [] {
        std::array<TEmfObject, emf::LastStockObject + 1> S;
        for (quint32 I = 0; I <= emf::LastStockObject; ++I)
            S[I] = StockObject(I);
        return S;
    }();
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
        Sx = DevicePxPerMmX * 25.4 / 1440, Sy = -DevicePxPerMmY * 25.4 / 1440;
        break; // twips
    case 7:
    case 8:
        Sx = Dc.ViewportExt.width() / Dc.WindowExt.width();
        Sy = Dc.ViewportExt.height() / Dc.WindowExt.height();
        if (Dc.MapMode == 7) {
            const double M = std::min(std::abs(Sx), std::abs(Sy));
            Sx = std::copysign(M, Sx);
            Sy = std::copysign(M, Sy);
        }
        break;
    default:
        break;
    }
    return QTransform::fromTranslate(-Dc.WindowOrg.x(), -Dc.WindowOrg.y()) * QTransform::fromScale(Sx, Sy) *
           QTransform::fromTranslate(Dc.ViewportOrg.x(), Dc.ViewportOrg.y());
}

QTransform TEmfPlaybackState::LogicalToTarget() const
{
    return Dc.World * Page() * Base;
}

// ---- TEmfPlayer ---------------------------------------------------------------------------------

TEmfPlayer::TEmfPlayer(QPainter& Painter, const TMetafile& Picture, const QRectF& Target)
    : FPainter(Painter), FPicture(Picture), FState(Picture.Header(), QTransform()), FGdi(Painter)
{
    // Clip geometry never needs to reach further than the device, plus a margin for rounding.
    const QPaintDevice* Device = Painter.device();
    FDeviceArea = Device ? QRect(-2, -2, Device->width() + 4, Device->height() + 4)
                         : Target.toAlignedRect().adjusted(-2, -2, 2, 2);
    // The picture's frame, in reference-device pixels, is stretched over the target.
    const TEmfHeader& H = Picture.Header();
    const double Left = H.Frame.left() / 100.0 * FState.DevicePxPerMmX;
    const double Top = H.Frame.top() / 100.0 * FState.DevicePxPerMmY;
    const double W = Picture.Width() * FState.DevicePxPerMmX * 25.4 / 96.0;
    const double Hh = Picture.Height() * FState.DevicePxPerMmY * 25.4 / 96.0;
    FState.Base = QTransform::fromTranslate(-Left, -Top) *
                  QTransform::fromScale(Target.width() / W, Target.height() / Hh) *
                  QTransform::fromTranslate(Target.left(), Target.top()) * Painter.worldTransform();
}

TEmfPlayer::~TEmfPlayer() = default;

QRect TEmfPlayer::DeviceArea() const
{
    return FDeviceArea;
}

void TEmfPlayer::Warn(const QString& What)
{
    if (!FWarnings.contains(What))
        FWarnings << What;
}

bool TEmfPlayer::ChargeClip(qint64 Cost)
{
    if (FClipDropped)
        return false;
    FClipCost += std::max<qint64>(Cost, 1);
    if (FClipCost <= MaxClipCost)
        return true;
    // Past the budget the picture plays without its clipping: all of it shows, nothing vanishes.
    FClipDropped = true;
    FState.Dc.HasClip = false;
    FState.Dc.Clip = QRegion();
    ApplyClip();
    Warn(QStringLiteral("clip regions too complex: the picture is played without them"));
    return false;
}

QImage TEmfPlayer::DecodeBitmap(const emf::TRecordView& R, quint32 At, quint32 Usage)
{
    QImage Img;
    const qint64 Left = std::max<qint64>(0, MaxBitmapPixels - FBitmapPixels);
    const QString Why =
        emf::DecodeDib(R, R.U32(At), R.U32(At + 4), R.U32(At + 8), R.U32(At + 12), Usage, &Img, Left);
    if (!Why.isEmpty()) {
        Warn(QStringLiteral("%1 record: %2").arg(EmfRecordName(R.Type()), Why));
        return QImage();
    }
    FBitmapPixels += qint64(Img.width()) * Img.height();
    return Img;
}

void TEmfPlayer::ApplyClip()
{
    FPainter.resetTransform();
    if (FClipDropped)
        FState.Dc.HasClip = false;
    // Setting a clip region costs its rectangles, so restoring a large one over and over counts too.
    if (FState.Dc.HasClip && !ChargeClip(FState.Dc.Clip.rectCount()))
        return;
    if (FState.Dc.HasClip)
        FPainter.setClipRegion(FInitialClipping ? FState.Dc.Clip.intersected(FInitialClip) : FState.Dc.Clip);
    else if (FInitialClipping)
        FPainter.setClipRegion(FInitialClip);
    else
        FPainter.setClipping(false);
}

TGdiPainter& TEmfPlayer::Gdi()
{
    const TEmfDcState& Dc = FState.Dc;
    const QTransform T = FState.LogicalToTarget();
    FPainter.setTransform(T);
    FGdi.Pen = Dc.Pen;
    FGdi.Brush = Dc.Brush;
    FGdi.BkColor = Dc.BkColor;
    FGdi.BkOpaque = Dc.BkOpaque;
    FGdi.TextColor = Dc.TextColor;
    FGdi.TextAlign = Dc.TextAlign;
    FGdi.Winding = Dc.Winding;
    // One reference-device pixel in logical units, for the edges GDI leaves out.
    const QTransform P = Dc.World * FState.Page();
    const double Px = std::hypot(P.m11(), P.m12()), Py = std::hypot(P.m21(), P.m22());
    FGdi.OnePixelX = Px > 1e-9 && Finite(1 / Px) ? 1 / Px : 1;
    FGdi.OnePixelY = Py > 1e-9 && Finite(1 / Py) ? 1 / Py : 1;
    FGdi.Escapement = 0;
    return FGdi;
}

void TEmfPlayer::Play()
{
    FPainter.save();
    const QTransform Original = FPainter.worldTransform();
    FPainter.resetTransform();
    FInitialClipping = FPainter.hasClipping();
    if (FInitialClipping)
        FInitialClip = FPainter.clipRegion();
    FPainter.setTransform(Original);
    FPicture.EnumerateRecords([&](const TEmfRecord& Rec) {
        if (Rec.Type == U_EMR_EOF)
            return false;
        if (const emf::TRecordPlay Play = emf::RecordKind(Rec.Type).Play)
            Play(*this, emf::TRecordView{Rec.Bytes.data(), Rec.Size});
        return true;
    });
    FPainter.restore();
}

} // namespace folio
