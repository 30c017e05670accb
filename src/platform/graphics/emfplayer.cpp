/*
 * Draws a picture's records onto a QPainter. Play walks the records in order and sends each one
 * either to its state handler, which changes the shared TEmfPlaybackState, or to one of the
 * drawing handlers here. Each drawing handler first calls Gdi(), which loads the current DC state
 * and the logical-to-target transform into the GDI painter. The state keeps clipping in device
 * pixels, and ApplyClip moves it onto the painter whenever a state record flags a change. Text is
 * drawn in a frame of its own, and bitmaps are decoded within the state's pixel budget.
 */
#include "platform/graphics/emfplayer.h"

#include "platform/graphics/emfrecords.h"

#include "platform/graphics/font.h"
#include "platform/graphics/gditext.h"

#include <array>
#include <cmath>

namespace folio {

using emf::TRecordView;

namespace emf::play {

// ---- drawing ------------------------------------------------------------------------------------

// While a path is open the shared state takes the figure; otherwise it is drawn.
void OnLineTo(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    if (S.AddToPath(R))
        return;
    // The end point sits at offset 8, just past the type and size fields; it becomes the current
    // position, where the next LINETO starts.
    const QPointF To = Pt32(R, 8);
    P.Gdi().Line(S.Dc.CurrentPos, To);
    S.Dc.CurrentPos = To;
}

void OnPoly(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    if (S.AddToPath(R))
        return;
    const quint32 T = R.Type();
    // The point count is at offset 24 and the points start at 28. An empty list draws nothing and
    // leaves the current position where it was.
    const QPolygonF Pts = Points(R, 28, R.U32(24), IsShort(T));
    if (Pts.isEmpty())
        return;
    switch (T) {
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
        P.Gdi().Polygon(Pts);
        break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
        P.Gdi().Polyline(Pts);
        break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
        P.Gdi().Bezier(Pts);
        break;
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16: {
        // The ...TO forms start from the current position: from (0,0) with points (10,0),(10,10),
        // the polyline drawn is (0,0),(10,0),(10,10), and the position ends at (10,10).
        QPolygonF All = Pts;
        All.prepend(S.Dc.CurrentPos);
        if (T == U_EMR_POLYLINETO || T == U_EMR_POLYLINETO16)
            P.Gdi().Polyline(All);
        else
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
    if (P.State().AddToPath(R))
        return;
    const quint32 T = R.Type();
    const QList<QPolygonF> All = PolyPolygons(R);
    // All the polygons go to the painter in one call, while each polyline is stroked on its own.
    if (T == U_EMR_POLYPOLYGON || T == U_EMR_POLYPOLYGON16)
        P.Gdi().PolyPolygon(All);
    else
        for (const QPolygonF& Pg : All)
            P.Gdi().Polyline(Pg);
}

void OnRectangle(TEmfPlayer& P, const TRecordView& R)
{
    if (!P.State().AddToPath(R))
        P.Gdi().Rectangle(Box(R, 8));
}

void OnEllipse(TEmfPlayer& P, const TRecordView& R)
{
    if (!P.State().AddToPath(R))
        P.Gdi().Ellipse(Box(R, 8));
}

void OnRoundRect(TEmfPlayer& P, const TRecordView& R)
{
    P.Gdi().RoundRect(Box(R, 8), R.I32(24), R.I32(28));
}

void OnArc(TEmfPlayer& P, const TRecordView& R)
{
    // PIE gives 2, CHORD gives 1 and ARC gives 0. The box is at offset 8 and the two radial points
    // are at 24 and 32.
    const int Kind = R.Type() == U_EMR_PIE ? 2 : R.Type() == U_EMR_CHORD ? 1 : 0;
    P.Gdi().Arc(Box(R, 8), Pt32(R, 24), Pt32(R, 32), Kind);
}

void OnPathDraw(TEmfPlayer& P, const TRecordView& R)
{
    TEmfPlaybackState& S = P.State();
    // The path is copied and then cleared, so drawing it also ends it: afterwards InPath is false
    // and later drawing records paint directly.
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
    // Sx and Sy are the lengths of the x and y axes, that is, the target pixels per logical unit
    // in each direction. A degenerate or non-finite mapping draws nothing.
    const double Sx = std::hypot(T.m11(), T.m12()), Sy = std::hypot(T.m21(), T.m22());
    if (!Finite(D.x()) || !Finite(D.y()) || !(Sx > 1e-9) || !(Sy > 1e-9) || !Finite(Sx) || !Finite(Sy))
        return;
    // Text stands upright whatever the mapping's axis directions, at a whole device-pixel height as
    // GDI picks it: draw in a local frame at the reference point that only stretches horizontally.
    const TEmfLogFont& F = S.Dc.Font;
    // Example: a height of -12 with Sx 2 and Sy 1 gives DevicePx 12 and Ratio 2. The font is then
    // 12 pixels high, and the local frame doubles its widths.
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
    // Escapement is in tenths of a degree, kept within one turn, so 4500 becomes 900. Gdi() reset
    // it to 0 above, so it applies to this text only.
    G.Escapement = F.Escapement % 3600;
    // This replaces the transform that Gdi() set, so G.Text draws at the origin of the local
    // frame.
    P.Painter().setTransform(Local);
    QRectF LocalRect;
    // The rectangle goes from logical to target coordinates and then back into the local frame. If
    // the frame can't be inverted or the result is null, the text is drawn without a rectangle.
    if (Rect) {
        bool Ok = false;
        const QTransform Inv = Local.inverted(&Ok);
        if (Ok)
            LocalRect = Inv.mapRect(T.mapRect(Rect->normalized()));
    }
    const double W = G.Text(QPointF(0, 0), Text, Options, Rect && !LocalRect.isNull() ? &LocalRect : nullptr);
    // W is in local units. One local unit is Ratio target pixels, and one target pixel is 1/Sx
    // logical units, so W 50 with Ratio 2 and Sx 2 advances the position by 50.
    if (UpdateCp)
        S.Dc.CurrentPos = At + QPointF(W * Ratio / Sx, 0);
}

void OnExtTextOut(TEmfPlayer& P, const TRecordView& R)
{
    QString Text;
    qint32 X, Y;
    emf::RecordText(R, Text, X, Y, P.State().Dc.Font.Charset);
    const quint32 Options = R.U32(52);
    QRectF Rect;
    // The options are at offset 52 and the rectangle at 56. The rectangle is read only when
    // ETO_NO_RECT is clear and the text is opaque or clipped.
    const bool HasRect = !(Options & emf::ETO_NO_RECT) && (Options & (ETO_OPAQUE | ETO_CLIPPED));
    if (HasRect)
        Rect = Box(R, 56);
    DrawText(P, QPointF(X, Y), Text, Options, HasRect ? &Rect : nullptr);
}

void OnSmallTextOut(TEmfPlayer& P, const TRecordView& R)
{
    QString Text;
    qint32 X, Y;
    emf::RecordText(R, Text, X, Y, P.State().Dc.Font.Charset);
    const quint32 Options = R.U32(20);
    QRectF Rect;
    // SMALLTEXTOUT applies the same rule, with its options at offset 20 and its rectangle at 36.
    const bool HasRect = !(Options & emf::ETO_NO_RECT) && (Options & (ETO_OPAQUE | ETO_CLIPPED));
    if (HasRect)
        Rect = Box(R, 36);
    DrawText(P, QPointF(X, Y), Text, Options, HasRect ? &Rect : nullptr);
}

void DrawBitmap(TEmfPlayer& P, const TRecordView& R, const QRectF& Dest, const QPointF& Src, QSizeF SrcSize,
                quint32 Bmi, quint32 Usage, quint32 Rop)
{
    TGdiPainter& G = P.Gdi();
    // A zero in the second offset/size field at Bmi means there is no bitmap. Only the three fills
    // below paint anything in that case.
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
    // A refused or undecodable bitmap is skipped, and the state keeps the warning.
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
    // The source size also serves as the destination size. With no bitmap, the fixed raster
    // operation matches none of the three fills, so nothing is painted.
    DrawBitmap(P, R, Dest, QPointF(R.I32(32), R.I32(36)), QSizeF(R.I32(40), R.I32(44)), 48, R.U32(64),
               0x00CC0020);
}

void OnBitBlt(TEmfPlayer& P, const TRecordView& R)
{
    const QRectF Dest(R.I32(24), R.I32(28), R.I32(32), R.I32(36));
    QSizeF SrcSize(R.I32(32), R.I32(36));
    // BITBLT doesn't stretch, so the source takes the destination size; STRETCHBLT reads its own
    // source size at offsets 100 and 104.
    if (R.Type() == U_EMR_STRETCHBLT)
        SrcSize = QSizeF(R.I32(100), R.I32(104));
    DrawBitmap(P, R, Dest, QPointF(R.I32(44), R.I32(48)), SrcSize, 84, R.U32(80), R.U32(40));
}

} // namespace emf::play

using namespace emf;
using namespace emf::play;

// ---- TEmfPlayer ---------------------------------------------------------------------------------

namespace {
// Clip geometry never needs to reach further than the device, plus a margin for rounding.
QRect DeviceAreaOf(const QPainter& Painter, const QRectF& Target)
{
    // Example: an 800 by 600 device gives (-2, -2, 804, 604).
    const QPaintDevice* Device = Painter.device();
    return Device ? QRect(-2, -2, Device->width() + 4, Device->height() + 4)
                  : Target.toAlignedRect().adjusted(-2, -2, 2, 2);
}
} // namespace

// FState is built before FGdi, in member order, from the painter's world transform, so its base
// maps the frame onto Target in device coordinates.
TEmfPlayer::TEmfPlayer(QPainter& Painter, const TMetafile& Picture, const QRectF& Target)
    : FPainter(Painter), FPicture(Picture),
      FState(Picture, Target, Painter.worldTransform(), DeviceAreaOf(Painter, Target)), FGdi(Painter)
{
}

TEmfPlayer::~TEmfPlayer() = default;

void TEmfPlayer::ApplyClip()
{
    FState.ClipChanged = false;
    // The clip is in device pixels, so it is set with the identity transform in place; the next
    // Gdi() call restores the logical transform.
    FPainter.resetTransform();
    // Setting a clip region costs its rectangles, so restoring a large one over and over counts too; past
    // the budget the state drops its clipping.
    if (FState.Dc.HasClip)
        FState.ChargeClip(FState.Dc.Clip.rectCount());
    if (FState.ClipDropped())
        FState.Dc.HasClip = false;
    FState.ClipChanged = false;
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
    // This is recomputed on every call, because state records may have changed the mapping or the
    // selected objects since the last drawing.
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
    // The caller's clip is read under the identity transform, so it is in device pixels like the
    // picture's clip.
    FPainter.resetTransform();
    FInitialClipping = FPainter.hasClipping();
    if (FInitialClipping)
        FInitialClip = FPainter.clipRegion();
    FPainter.setTransform(Original);
    FPicture.EnumerateRecords([&](const TEmfRecord& Rec) {
        // Returning false stops the enumeration.
        if (Rec.Type == U_EMR_EOF)
            return false;
        const emf::TRecordKind& Kind = emf::RecordKind(Rec.Type);
        const emf::TRecordView R{Rec.Bytes.data(), Rec.Size};
        // Records with a state handler are applied rather than played, and any clip change reaches
        // the painter before the next drawing.
        if (Kind.State) {
            Kind.State(FState, R);
            if (FState.ClipChanged)
                ApplyClip();
        } else if (Kind.Play)
            Kind.Play(*this, R);
        return true;
    });
    // This brings back the caller's transform and clipping.
    FPainter.restore();
}

} // namespace folio
