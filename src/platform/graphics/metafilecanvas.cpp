/*
 * Records canvas drawing as EMF records in a growing byte buffer, then hands the finished file to
 * the picture when Close runs. Each drawing method first calls Realize, which writes create,
 * select and delete records only for pen, brush, font and text settings that differ from what the
 * records last selected. It then appends its own record through Begin, which zero-fills the
 * record, writes its type and size, and notes its file offset. Bound widens a running box in
 * device pixels that becomes the header's bounds. Close adds the header and EOF around the body,
 * so drawing after it records nothing.
 */
#include "platform/graphics/metafilecanvas.h"

#include "platform/graphics/emfformat.h"
#include "platform/graphics/emfpaintdevice.h"
#include "platform/graphics/emfplaybackstate.h"

#include <QPainter>
#include <cmath>
#include <cstring>

namespace folio {

namespace {

// Slot 0 reserved; two slots each for pen, brush and font, and two for the brushes of vector drawings.
constexpr quint32 Handles = 9;
// First object index given to the vector paint device. NewSlot hands out indices 1 to 6 for this
// canvas's pen, brush and font pairs, so the device's objects start after them.
constexpr quint32 VectorSlot = 7;
// Stock-object references. Selecting them needs no create record, and SelectPen and SelectBrush
// set the slot to 0 after selecting them, so no delete record follows.
constexpr quint32 NullBrush = emf::StockBit | 5;
constexpr quint32 NullPen = emf::StockBit | 8;

// Rounds up to a multiple of 4 so records stay 4-byte aligned, e.g. 6 becomes 8 and 8 stays 8.
quint32 Pad4(quint32 N)
{
    return (N + 3) & ~3u;
}

// True when every coordinate fits a signed 16-bit value, which allows the shorter 16-bit record
// form; an empty list gives true.
bool Fits16(const QList<QPoint>& Points)
{
    for (const QPoint& P : Points)
        if (P.x() < -32768 || P.x() > 32767 || P.y() < -32768 || P.y() > 32767)
            return false;
    return true;
}

} // namespace

TMetafileCanvas::TMetafileCanvas(TMetafile* Picture) : FPicture(Picture)
{
    FBody.reserve(16384);
    FOffsets.reserve(256);
    // The bounds start inverted so the first Bound call sets them; Close treats FBounds[0] >
    // FBounds[2] as nothing drawn.
    FBounds[0] = FBounds[1] = std::numeric_limits<qint64>::max();
    FBounds[2] = FBounds[3] = std::numeric_limits<qint64>::min();
    Font()->SetPixelsPerInch(96);
}

TMetafileCanvas::~TMetafileCanvas()
{
    // Makes sure the picture receives its records even if Close was never called; a second Close
    // returns at once.
    Close();
}

void TMetafileCanvas::Put(char* P, quint32 Off, quint32 V)
{
    // Negative coordinates cast to quint32 keep their two's-complement bits, so the record reads
    // them back as signed.
    qToLittleEndian<quint32>(V, P + Off);
}

// The offset stored counts the header, which is not in FBody. The returned pointer is valid only
// until FBody grows again, so a caller must finish writing one record before calling Begin for the
// next.
char* TMetafileCanvas::Begin(quint32 Type, quint32 Size)
{
    const qsizetype At = FBody.size();
    FOffsets.append(static_cast<quint32>(At + emf::HeaderSize));
    FBody.resize(At + Size);
    char* P = FBody.data() + At;
    std::memset(P, 0, Size);
    Put(P, 0, Type);
    Put(P, 4, Size);
    return P;
}

void TMetafileCanvas::Bound(qint64 L, qint64 T, qint64 R, qint64 B)
{
    // Accepts corners in either order, since each axis takes the min and max of both values.
    FBounds[0] = std::min(FBounds[0], std::min(L, R));
    FBounds[1] = std::min(FBounds[1], std::min(T, B));
    FBounds[2] = std::max(FBounds[2], std::max(L, R));
    FBounds[3] = std::max(FBounds[3], std::max(T, B));
}

// Kind k owns indices 1+2k and 2+2k, and this picks whichever is not selected now. For pens, a
// current slot of 1 gives 2, and a current slot of 2 or 0 gives 1, so the new object can be
// created and selected before the old one is deleted.
quint32 TMetafileCanvas::NewSlot(int Kind)
{
    const quint32 First = 1 + 2 * static_cast<quint32>(Kind);
    return FSlot[Kind] == First ? First + 1 : First;
}

// Writes create then select, and deletes the previous object only after the new one is selected,
// so a selected object is never deleted.
void TMetafileCanvas::SelectPen(bool Null)
{
    const quint32 Old = FSlot[0];
    if (Null) {
        Put(Begin(U_EMR_SELECTOBJECT, 12), 8, NullPen);
        FSlot[0] = 0;
    } else {
        const quint32 Slot = NewSlot(0);
        char* P = Begin(U_EMR_CREATEPEN, 28);
        Put(P, 8, Slot);
        // The pen style is written as its enum value, except psInsideFrame, which is written as 6.
        Put(P, 12, static_cast<quint32>(Pen()->Style() == TPen::psInsideFrame ? 6 : Pen()->Style()));
        // A negative width is written as 0.
        Put(P, 16, static_cast<quint32>(std::max(0, Pen()->Width())));
        Put(P, 24, ColorToRGB(Pen()->Color()));
        Put(Begin(U_EMR_SELECTOBJECT, 12), 8, Slot);
        FSlot[0] = Slot;
    }
    if (Old)
        Put(Begin(U_EMR_DELETEOBJECT, 12), 8, Old);
    // This copy is what Realize compares the canvas pen against to decide whether new records are
    // needed.
    FRecordedPen.Assign(*Pen());
    FPenNull = Null;
    FPenKnown = true;
}

void TMetafileCanvas::SelectBrush(bool Null)
{
    const quint32 Old = FSlot[1];
    if (Null) {
        // A shape without fill must name the null brush, or other readers fill it.
        Put(Begin(U_EMR_SELECTOBJECT, 12), 8, NullBrush);
        FSlot[1] = 0;
    } else {
        const quint32 Slot = NewSlot(1);
        char* P = Begin(U_EMR_CREATEBRUSHINDIRECT, 24);
        Put(P, 8, Slot);
        const TBrush::TBrushStyle S = Brush()->Style();
        // Solid brushes are written as style 0 with hatch 0. Every other style is written as style
        // 2, with its hatch index taken as its distance from bsHorizontal.
        Put(P, 12, S == TBrush::bsSolid ? 0 : 2);
        Put(P, 16, ColorToRGB(Brush()->Color()));
        Put(P, 20, S == TBrush::bsSolid ? 0 : static_cast<quint32>(S - TBrush::bsHorizontal));
        Put(Begin(U_EMR_SELECTOBJECT, 12), 8, Slot);
        FSlot[1] = Slot;
    }
    if (Old)
        Put(Begin(U_EMR_DELETEOBJECT, 12), 8, Old);
    FRecordedBrush.Assign(*Brush());
    FBrushNull = Null;
    FBrushKnown = true;
}

void TMetafileCanvas::SelectFont()
{
    const quint32 Old = FSlot[2];
    const quint32 Slot = NewSlot(2);
    // A fixed 104-byte record. The face name starts at byte 40 and has room for 32 UTF-16 units up
    // to byte 104.
    char* P = Begin(U_EMR_EXTCREATEFONTINDIRECTW, 104);
    const TFont& F = *Font();
    Put(P, 8, Slot);
    Put(P, 12, static_cast<quint32>(F.Height()));
    Put(P, 28, F.Style().testFlag(TFont::fsBold) ? 700 : 400);
    P[32] = F.Style().testFlag(TFont::fsItalic) ? 1 : 0;
    P[33] = F.Style().testFlag(TFont::fsUnderline) ? 1 : 0;
    P[34] = F.Style().testFlag(TFont::fsStrikeOut) ? 1 : 0;
    P[35] = static_cast<char>(F.Charset());
    P[39] = static_cast<char>(F.Pitch() == TFont::fpFixed ? 1 : F.Pitch() == TFont::fpVariable ? 2 : 0);
    // Taking 31 units keeps the 32nd unit zero from Begin, which terminates the name.
    const QString Face = F.Name().left(31);
    for (qsizetype I = 0; I < Face.size(); ++I)
        qToLittleEndian<quint16>(Face[I].unicode(), P + 40 + 2 * I);
    Put(Begin(U_EMR_SELECTOBJECT, 12), 8, Slot);
    FSlot[2] = Slot;
    if (Old)
        Put(Begin(U_EMR_DELETEOBJECT, 12), 8, Old);
    FRecordedFont.Assign(F);
    // DoTextOut measures advances with this font and these metrics, so text is always measured
    // with the font most recently selected in the records.
    FQFont = F.ToQFont();
    FMetrics = TFontMetricsCache::Get(FQFont, true);
    FFontKnown = true;
}

// Compares the canvas's current pen, brush, font, text colour, alignment and background with the
// recorded copies, and writes records only where they differ. NullPen and NullBrush force the null
// selection whatever the canvas pen or brush is.
void TMetafileCanvas::Realize(int What, bool NullPen, bool NullBrush)
{
    if (What & sPen) {
        const bool Null = NullPen || Pen()->Style() == TPen::psClear;
        // While the null pen is recorded, pen attribute changes write nothing; only a change back
        // to a visible pen does.
        if (!FPenKnown || Null != FPenNull || (!Null && !(FRecordedPen == *Pen())))
            SelectPen(Null);
    }
    if (What & sBrush) {
        const bool Null = NullBrush || Brush()->Style() == TBrush::bsClear;
        if (!FBrushKnown || Null != FBrushNull || (!Null && !(FRecordedBrush == *Brush())))
            SelectBrush(Null);
    }
    if (What & sFont) {
        if (!FFontKnown || !(FRecordedFont == *Font()))
            SelectFont();
        const quint32 Color = ColorToRGB(Font()->Color());
        if (Color != FRecordedTextColor) {
            Put(Begin(U_EMR_SETTEXTCOLOR, 12), 8, Color);
            FRecordedTextColor = Color;
        }
        if (TextAlign() != FRecordedAlign) {
            Put(Begin(U_EMR_SETTEXTALIGN, 12), 8, TextAlign());
            FRecordedAlign = TextAlign();
        }
    }
    // Background mode and colour matter to text, hatched brushes and broken lines alike.
    if (static_cast<int>(BkMode()) != FRecordedBkMode) {
        Put(Begin(U_EMR_SETBKMODE, 12), 8, static_cast<quint32>(BkMode()));
        FRecordedBkMode = BkMode();
    }
    const quint32 Bk = ColorToRGB(BkColor());
    if (Bk != FRecordedBkColor) {
        Put(Begin(U_EMR_SETBKCOLOR, 12), 8, Bk);
        FRecordedBkColor = Bk;
    }
}

void TMetafileCanvas::DoLine(const QPoint& From, const QPoint& To)
{
    if (FClosed)
        return;
    Realize(sPen);
    // The line is written as MOVETOEX followed by LINETO, with each point as two 32-bit values.
    char* P = Begin(U_EMR_MOVETOEX, 16);
    Put(P, 8, static_cast<quint32>(From.x()));
    Put(P, 12, static_cast<quint32>(From.y()));
    P = Begin(U_EMR_LINETO, 16);
    Put(P, 8, static_cast<quint32>(To.x()));
    Put(P, 12, static_cast<quint32>(To.y()));
    // Widens the bounds by half the pen width plus one: a width of 5 gives 5/2+1 = 3 pixels on
    // each side.
    const qint64 W = Pen()->Width() / 2 + 1;
    Bound(std::min(From.x(), To.x()) - W, std::min(From.y(), To.y()) - W, std::max(From.x(), To.x()) + W,
          std::max(From.y(), To.y()) + W);
}

// Picks the 16-bit record type when Fits16 allows it. Bounds go at byte 8, the point count at 24,
// and the points from 28. For example, 3 short points take 28 + 3*4 = 40 bytes, or 28 + 3*8 = 52
// in the 32-bit form.
void TMetafileCanvas::PolyRecord(quint32 Type16, quint32 Type32, const QList<QPoint>& Points)
{
    const bool Short = Fits16(Points);
    const quint32 N = static_cast<quint32>(Points.size());
    char* P = Begin(Short ? Type16 : Type32, 28 + N * (Short ? 4 : 8));
    qint64 L = std::numeric_limits<qint64>::max(), T = L, R = std::numeric_limits<qint64>::min(), B = R;
    for (quint32 I = 0; I < N; ++I) {
        const QPoint& Pt = Points[I];
        if (Short) {
            qToLittleEndian<qint16>(static_cast<qint16>(Pt.x()), P + 28 + 4 * I);
            qToLittleEndian<qint16>(static_cast<qint16>(Pt.y()), P + 30 + 4 * I);
        } else {
            Put(P, 28 + 8 * I, static_cast<quint32>(Pt.x()));
            Put(P, 32 + 8 * I, static_cast<quint32>(Pt.y()));
        }
        L = std::min<qint64>(L, Pt.x());
        T = std::min<qint64>(T, Pt.y());
        R = std::max<qint64>(R, Pt.x());
        B = std::max<qint64>(B, Pt.y());
    }
    // The record's own bounds are the bare point extremes; only the canvas bounds get the pen
    // margin added.
    Put(P, 8, static_cast<quint32>(L));
    Put(P, 12, static_cast<quint32>(T));
    Put(P, 16, static_cast<quint32>(R));
    Put(P, 20, static_cast<quint32>(B));
    Put(P, 24, N);
    const qint64 W = Pen()->Width() / 2 + 1;
    Bound(L - W, T - W, R + W, B + W);
}

void TMetafileCanvas::DoPolyline(const QList<QPoint>& Points)
{
    if (FClosed)
        return;
    Realize(sPen);
    PolyRecord(U_EMR_POLYLINE16, U_EMR_POLYLINE, Points);
}

void TMetafileCanvas::DoPolygon(const QList<QPoint>& Points)
{
    if (FClosed)
        return;
    // The brush is realized too because a polygon is filled as well as outlined.
    Realize(sPen | sBrush);
    PolyRecord(U_EMR_POLYGON16, U_EMR_POLYGON, Points);
}

// Polygons with fewer than 3 points are skipped. Any non-finite point, or a point beyond Limit
// once scaled, drops the whole call, as do more than 0x1000000 points in total. The shapes are
// filled with the current brush and the null pen.
void TMetafileCanvas::DoFillPolygons(const QList<QPolygonF>& Polygons)
{
    if (FClosed)
        return;
    // A 256th of a pixel of the 96-per-inch page is a 24576th of an inch: finer than any printer, and a
    // page's width in these units still fits the records' 32-bit coordinates many times over.
    constexpr double FineUnits = 256;
    // 2e9 stays below the qint32 maximum of about 2.147e9, so each llround result survives the
    // qint32 cast in Fine.
    constexpr double Limit = 2e9;
    QList<QPolygonF> Shapes;
    quint64 Total = 0;
    double L = Limit, T = Limit, R = -Limit, B = -Limit;
    for (const QPolygonF& P : Polygons) {
        if (P.size() < 3)
            continue;
        for (const QPointF& Pt : P) {
            if (!std::isfinite(Pt.x()) || !std::isfinite(Pt.y()) || std::abs(Pt.x() * FineUnits) > Limit ||
                std::abs(Pt.y() * FineUnits) > Limit)
                return; // a shape off any page: nothing sensible to record
            L = std::min(L, Pt.x());
            T = std::min(T, Pt.y());
            R = std::max(R, Pt.x());
            B = std::max(B, Pt.y());
        }
        Shapes << P;
        Total += quint64(P.size());
    }
    if (Shapes.isEmpty() || Total > 0x1000000)
        return;
    // Selected before the saved state, so that restoring it leaves the recorder's idea of the selection true.
    Realize(sPen | sBrush, true);
    Begin(U_EMR_SAVEDC, 8);
    char* P = Begin(U_EMR_MODIFYWORLDTRANSFORM, 36);
    // The world transform shrinks coordinates by 256, so Fine writes 10.5 as 2688. The other
    // matrix fields stay zero from Begin.
    const float Scale = static_cast<float>(1 / FineUnits);
    std::memcpy(P + 8, &Scale, 4);  // eM11
    std::memcpy(P + 20, &Scale, 4); // eM22
    Put(P, 32, U_MWT_LEFTMULTIPLY); // applied before the page's own transform
    // Alternate filling gives even-odd results, as the painter canvas's OddEvenFill does, so
    // nested rings leave holes.
    P = Begin(U_EMR_SETPOLYFILLMODE, 12);
    Put(P, 8, U_ALTERNATE);
    const quint32 Count = static_cast<quint32>(Shapes.size());
    // Size is 32 bytes, plus 4 per polygon for its point count, plus 8 per point. Two triangles
    // take 32 + 8 + 48 = 88 bytes.
    P = Begin(U_EMR_POLYPOLYGON, static_cast<quint32>(32 + 4 * Count + 8 * Total));
    auto Fine = [](double V) {
        return static_cast<quint32>(static_cast<qint32>(std::llround(V * FineUnits)));
    };
    // The record's bounds are in device pixels, as the header's are.
    const qint64 DL = qint64(std::floor(L)), DT = qint64(std::floor(T)), DR = qint64(std::ceil(R)),
                 DB = qint64(std::ceil(B));
    Put(P, 8, static_cast<quint32>(DL));
    Put(P, 12, static_cast<quint32>(DT));
    Put(P, 16, static_cast<quint32>(DR));
    Put(P, 20, static_cast<quint32>(DB));
    Put(P, 24, Count);
    Put(P, 28, static_cast<quint32>(Total));
    quint32 Off = 32;
    for (const QPolygonF& S : Shapes) {
        Put(P, Off, static_cast<quint32>(S.size()));
        Off += 4;
    }
    for (const QPolygonF& S : Shapes)
        for (const QPointF& Pt : S) {
            Put(P, Off, Fine(Pt.x()));
            Put(P, Off + 4, Fine(Pt.y()));
            Off += 8;
        }
    // A relative index of -1 restores the state saved by SAVEDC above, which undoes the transform
    // and the fill mode.
    P = Begin(U_EMR_RESTOREDC, 12);
    Put(P, 8, static_cast<quint32>(-1));
    Bound(DL, DT, DR, DB);
}

void TMetafileCanvas::DoRectangle(const QRect& R, bool Fill)
{
    if (FClosed)
        return;
    // A fill is a rectangle drawn with the null pen, one pixel larger because the null pen leaves out
    // the last row and column.
    Realize(sPen | sBrush, Fill);
    // For a fill of QRect(0,0,10,10), whose right() is 9, the record holds 0,0,10,10.
    const int Grow = Fill ? 1 : 0;
    char* P = Begin(U_EMR_RECTANGLE, 24);
    Put(P, 8, static_cast<quint32>(R.left()));
    Put(P, 12, static_cast<quint32>(R.top()));
    Put(P, 16, static_cast<quint32>(R.right() + Grow));
    Put(P, 20, static_cast<quint32>(R.bottom() + Grow));
    Bound(R.left(), R.top(), qint64(R.right()) - 1, qint64(R.bottom()) - 1);
}

void TMetafileCanvas::DoEllipse(const QRect& R)
{
    if (FClosed)
        return;
    Realize(sPen | sBrush);
    char* P = Begin(U_EMR_ELLIPSE, 24);
    Put(P, 8, static_cast<quint32>(R.left()));
    Put(P, 12, static_cast<quint32>(R.top()));
    Put(P, 16, static_cast<quint32>(R.right()));
    Put(P, 20, static_cast<quint32>(R.bottom()));
    Bound(R.left(), R.top(), qint64(R.right()) - 1, qint64(R.bottom()) - 1);
}

void TMetafileCanvas::DoRoundRect(const QRect& R, int CornerW, int CornerH)
{
    if (FClosed)
        return;
    Realize(sPen | sBrush);
    char* P = Begin(U_EMR_ROUNDRECT, 32);
    Put(P, 8, static_cast<quint32>(R.left()));
    Put(P, 12, static_cast<quint32>(R.top()));
    Put(P, 16, static_cast<quint32>(R.right()));
    Put(P, 20, static_cast<quint32>(R.bottom()));
    Put(P, 24, static_cast<quint32>(CornerW));
    Put(P, 28, static_cast<quint32>(CornerH));
    Bound(R.left(), R.top(), qint64(R.right()) - 1, qint64(R.bottom()) - 1);
}

void TMetafileCanvas::DoTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text)
{
    if (FClosed)
        return;
    Realize(sFont);
    // The string starts at byte 76, and the advances follow it at a 4-byte-aligned offset. Three
    // characters give 6 string bytes padded to 8, so OffDx is 84 and the record is 84 + 12 = 96
    // bytes.
    const quint32 N = static_cast<quint32>(Text.size());
    const quint32 OffString = 76;
    const quint32 OffDx = OffString + Pad4(2 * N);
    char* P = Begin(U_EMR_EXTTEXTOUTW, OffDx + 4 * N);
    Put(P, 24, 1); // GM_COMPATIBLE
    Put(P, 36, static_cast<quint32>(X));
    Put(P, 40, static_cast<quint32>(Y));
    Put(P, 44, N);
    Put(P, 48, OffString);
    Put(P, 52, Options);
    if (Rect) {
        Put(P, 56, static_cast<quint32>(Rect->left()));
        Put(P, 60, static_cast<quint32>(Rect->top()));
        // The clip or opaque rectangle is written one past its right and bottom pixels.
        Put(P, 64, static_cast<quint32>(Rect->right() + 1));
        Put(P, 68, static_cast<quint32>(Rect->bottom() + 1));
    }
    Put(P, 72, OffDx);
    // Per-character advances: readers that place each glyph themselves need them.
    const TFontMetricsCache::TEntry& M = FMetrics;
    const char16_t* S = reinterpret_cast<const char16_t*>(Text.utf16());
    qint64 Width = 0;
    for (quint32 I = 0; I < N; ++I) {
        qToLittleEndian<quint16>(S[I], P + OffString + 2 * I);
        int A;
        // A high surrogate followed by a low one takes the advance of the whole code point, and
        // the low half then gets 0. The pair's width is therefore counted once.
        if (S[I] < 256 && M.Advance[S[I]] >= 0)
            A = M.Advance[S[I]]; // the font's Latin-1 table, as CharAdvance would read it
        else if (QChar::isHighSurrogate(S[I]) && I + 1 < N && QChar::isLowSurrogate(S[I + 1]))
            A = TFontMetricsCache::CharAdvance(FQFont, M, QChar::surrogateToUcs4(S[I], S[I + 1]));
        else if (QChar::isLowSurrogate(S[I]))
            A = 0;
        else
            A = TFontMetricsCache::CharAdvance(FQFont, M, S[I]);
        Put(P, OffDx + 4 * I, static_cast<quint32>(A));
        Width += A;
    }
    qint64 L = X;
    // The record's box is placed by the alignment bits. Right alignment at X=100 with a width of
    // 40 gives L=60; centre gives L=80.
    switch (TextAlign() & 6) {
    case TA_RIGHT:
        L = X - Width;
        break;
    case TA_CENTER:
        L = X - Width / 2;
        break;
    default:
        break;
    }
    qint64 T = Y;
    // For baseline alignment the top sits one ascent above Y; for bottom alignment it sits a full
    // line height above Y.
    switch (TextAlign() & 24) {
    case TA_BASELINE:
        T = Y - M.Ascent;
        break;
    case TA_BOTTOM:
        T = Y - M.Ascent - M.Descent;
        break;
    default:
        break;
    }
    const qint64 Box[4] = {L, T, L + Width - 1, T + M.Ascent + M.Descent - 1};
    Put(P, 8, static_cast<quint32>(Box[0]));
    Put(P, 12, static_cast<quint32>(Box[1]));
    Put(P, 16, static_cast<quint32>(Box[2]));
    Put(P, 20, static_cast<quint32>(Box[3]));
    // Empty text still writes its box but does not widen the canvas bounds.
    if (N > 0)
        Bound(Box[0], Box[1], Box[2], Box[3]);
}

void TMetafileCanvas::DoIntersectClip(const QRect& R)
{
    if (FClosed)
        return;
    // Clipping changes no pen, brush or font, so no Realize is needed.
    char* P = Begin(U_EMR_INTERSECTCLIPRECT, 24);
    Put(P, 8, static_cast<quint32>(R.left()));
    Put(P, 12, static_cast<quint32>(R.top()));
    Put(P, 16, static_cast<quint32>(R.right()));
    Put(P, 20, static_cast<quint32>(R.bottom()));
}

void TMetafileCanvas::DoRemoveClipping()
{
    if (FClosed)
        return;
    char* P = Begin(U_EMR_EXTSELECTCLIPRGN, 16);
    // The region data size at byte 8 stays zero from Begin, so the record carries no region.
    Put(P, 12, 5); // RGN_COPY with no region
}

void TMetafileCanvas::DoStretchDraw(const QRect& R, const QImage& Image)
{
    // An image past what any reader of the page will decode is not recorded at all (and its byte count
    // could not be a record's size).
    if (FClosed || qint64(Image.width()) * Image.height() > TEmfPlaybackState::MaxBitmapPixels)
        return;
    // Converting to RGB32 gives 4 bytes per pixel with no row padding, which matches the 32-bit
    // DIB header written below. A 3x2 image gives Bits = 24 and a record of 144 bytes.
    const QImage Img = Image.convertToFormat(QImage::Format_RGB32);
    const quint32 W = static_cast<quint32>(Img.width()), H = static_cast<quint32>(Img.height());
    const quint32 Bits = W * 4 * H;
    // The layout is 80 bytes of record fields, a 40-byte bitmap header at 80, and the pixel bits
    // at 120. The source origin fields stay zero.
    char* P = Begin(U_EMR_STRETCHDIBITS, 80 + 40 + Bits);
    Put(P, 8, static_cast<quint32>(R.left()));
    Put(P, 12, static_cast<quint32>(R.top()));
    Put(P, 16, static_cast<quint32>(R.right()));
    Put(P, 20, static_cast<quint32>(R.bottom()));
    Put(P, 24, static_cast<quint32>(R.left()));
    Put(P, 28, static_cast<quint32>(R.top()));
    Put(P, 40, W);
    Put(P, 44, H);
    Put(P, 48, 80);
    Put(P, 52, 40);
    Put(P, 56, 120);
    Put(P, 60, Bits);
    Put(P, 68, 0x00CC0020); // SRCCOPY
    Put(P, 72, static_cast<quint32>(R.width()));
    Put(P, 76, static_cast<quint32>(R.height()));
    char* Bmi = P + 80;
    Put(Bmi, 0, 40);
    Put(Bmi, 4, W);
    Put(Bmi, 8, H); // bottom-up rows
    qToLittleEndian<quint16>(1, Bmi + 12);
    qToLittleEndian<quint16>(32, Bmi + 14);
    Put(Bmi, 20, Bits);
    for (quint32 Y = 0; Y < H; ++Y)
        std::memcpy(P + 120 + Y * W * 4, Img.constScanLine(static_cast<int>(H - 1 - Y)), W * 4);
    Bound(R.left(), R.top(), qint64(R.right()), qint64(R.bottom()));
}

void TMetafileCanvas::DoStretchDrawEncoded(const QRect& R, const QByteArray& Bytes, bool Jpeg,
                                           const QSize& PixelSize)
{
    // STRETCHDIBITS with a JPEG (BI_JPEG) or PNG (BI_PNG) bitmap: the file's bytes stand for the bits.
    if (FClosed || Bytes.size() > (qsizetype(1) << 30))
        return;
    const quint32 Count = static_cast<quint32>(Bytes.size());
    // The byte count is rounded up to 4 for the record size, while the bitmap header keeps the
    // exact count: 1001 bytes give a 1124-byte record.
    char* P = Begin(U_EMR_STRETCHDIBITS, 80 + 40 + ((Count + 3) & ~3u));
    Put(P, 8, static_cast<quint32>(R.left()));
    Put(P, 12, static_cast<quint32>(R.top()));
    Put(P, 16, static_cast<quint32>(R.right()));
    Put(P, 20, static_cast<quint32>(R.bottom()));
    Put(P, 24, static_cast<quint32>(R.left()));
    Put(P, 28, static_cast<quint32>(R.top()));
    Put(P, 40, static_cast<quint32>(PixelSize.width()));
    Put(P, 44, static_cast<quint32>(PixelSize.height()));
    Put(P, 48, 80);
    Put(P, 52, 40);
    Put(P, 56, 120);
    Put(P, 60, Count);
    Put(P, 68, 0x00CC0020); // SRCCOPY
    Put(P, 72, static_cast<quint32>(R.width()));
    Put(P, 76, static_cast<quint32>(R.height()));
    char* Bmi = P + 80;
    Put(Bmi, 0, 40);
    Put(Bmi, 4, static_cast<quint32>(PixelSize.width()));
    Put(Bmi, 8, static_cast<quint32>(PixelSize.height()));
    qToLittleEndian<quint16>(1, Bmi + 12);
    Put(Bmi, 16, Jpeg ? 4 : 5); // BI_JPEG, BI_PNG
    Put(Bmi, 20, Count);
    std::memcpy(P + 120, Bytes.constData(), Count);
    Bound(R.left(), R.top(), qint64(R.right()), qint64(R.bottom()));
}

void TMetafileCanvas::DoDrawVector(const QRect& Clip, const std::function<void(QPainter&)>& Paint)
{
    if (FClosed)
        return;
    // The device receives the picture's frame, the clip and VectorSlot as its first object index,
    // and produces EMF records of its own.
    TEmfPaintDevice Device(FPicture->Width(), FPicture->Height(), Clip, VectorSlot);
    {
        QPainter Painter(&Device);
        Paint(Painter);
    }
    // The painter's scope has closed by now, so painting is finished before the records are read.
    const QByteArray Records = Device.Records();
    // The block saves and restores the device context: what the canvas knows it selected stays true.
    for (qsizetype At = 0; At + 8 <= Records.size();) {
        const quint32 Size = qFromLittleEndian<quint32>(Records.constData() + At + 4);
        FOffsets.append(static_cast<quint32>(FBody.size() + At + emf::HeaderSize));
        At += Size;
    }
    FBody.append(Records);
    // Only the part of the drawing inside the clip widens the canvas bounds.
    const QRect B = Device.Bounds().intersected(Clip);
    if (!B.isEmpty())
        Bound(B.left(), B.top(), qint64(B.right()), qint64(B.bottom()));
}

void TMetafileCanvas::DoStretchDraw(const QRect& R, const TMetafile& Picture)
{
    // A picture inside a picture is recorded as its image at the target size.
    if (R.width() <= 0 || R.height() <= 0 || qint64(R.width()) * R.height() > (1 << 26))
        return;
    QImage Img(R.size(), QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        QPainter Painter(&Img);
        Picture.Play(Painter, QRectF(0, 0, R.width(), R.height()));
    }
    DoStretchDraw(R, Img);
}

void TMetafileCanvas::Close()
{
    if (FClosed)
        return;
    FClosed = true;
    // The file is the header, then the body, then the EOF record.
    const quint32 Total = emf::HeaderSize + static_cast<quint32>(FBody.size()) + emf::EofSize;
    TEmfHeader Hd = emf::WriterHeader(FPicture->Width(), FPicture->Height());
    // Bounds are set only if something widened them, and are clamped into int range.
    if (FBounds[0] <= FBounds[2]) {
        const auto Clamp = [](qint64 V) { return static_cast<int>(std::clamp<qint64>(V, INT_MIN, INT_MAX)); };
        Hd.Bounds =
            QRect(QPoint(Clamp(FBounds[0]), Clamp(FBounds[1])), QPoint(Clamp(FBounds[2]), Clamp(FBounds[3])));
    }
    Hd.Bytes = Total;
    // The record count is the body's records plus 2, for the header and EOF.
    Hd.Records = static_cast<quint32>(FOffsets.size()) + 2;
    Hd.Handles = Handles;
    QByteArray Data;
    Data.resize(Total);
    char* P = Data.data();
    emf::EncodeHeader(Hd, P);
    std::memcpy(P + emf::HeaderSize, FBody.constData(), static_cast<size_t>(FBody.size()));
    emf::EncodeEof(P + emf::HeaderSize + FBody.size());
    QList<quint32> Offsets;
    Offsets.reserve(FOffsets.size() + 2);
    // The offset list starts with 0 for the header and ends with the EOF offset, so it has one
    // entry per counted record.
    Offsets.append(0);
    Offsets.append(FOffsets);
    Offsets.append(Total - emf::EofSize);
    FPicture->Assign(std::move(Data), std::move(Offsets), Hd);
    FBody.clear();
    FOffsets.clear();
}

} // namespace folio
