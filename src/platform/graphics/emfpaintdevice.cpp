/*
 * Turns QPainter calls into enhanced-metafile records appended to one byte array. TEmfPaintEngine
 * is the engine behind TEmfPaintDevice. begin() writes a prologue that saves the DC, clips, scales
 * logical units by 1/16 and selects a pen that draws nothing. Each fill and stroke then passes
 * through Draw() and FillPath() as a path filled with a solid brush, and each image through
 * drawImage(). end() restores the DC and deletes the brush objects still held, after which the
 * device's Records() and Bounds() read the engine's FOut and FBounds.
 */
#include "platform/graphics/emfpaintdevice.h"

#include "platform/graphics/emfformat.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace folio {

namespace {

// Logical units per device pixel inside the block: 1/16 pixel keeps curves smooth at printer resolution
// while every coordinate still fits 32 bits.
constexpr double Sub = 16;
// Stock object 8 with the stock bit set; the playback's StockObject reads it as a pen of style 5,
// the style given to pens that draw nothing.
constexpr quint32 NullPen = emf::StockBit | 8;
// Beyond this a coordinate cannot be on any page: the figure is left out rather than wrapped.
constexpr double MaxCoordinate = 1 << 26;
// What one vector drawing may add to a page: a picture whose elements multiply (an SVG whose <use>
// elements refer to each other) stops being recorded here instead of filling memory.
constexpr qsizetype MaxRecordBytes = qsizetype(64) << 20;

// Flattens a colour and the painter's opacity onto white, because figures here carry no
// transparency. Example: pure red at alpha 0.5 with opacity 1 gives A 0.5, so green and blue
// become lround(127.5) = 128 and the result is (255, 128, 128).
QRgb OverWhite(const QColor& C, double Opacity)
{
    const double A = std::clamp(C.alphaF() * Opacity, 0.0, 1.0);
    auto Mix = [A](int V) { return static_cast<int>(std::lround(V * A + 255 * (1 - A))); };
    return qRgb(Mix(C.red()), Mix(C.green()), Mix(C.blue()));
}

// The one colour a brush fills with here, or none for a brush that shows nothing.
std::optional<QColor> BrushColor(const QBrush& B)
{
    switch (B.style()) {
    case Qt::NoBrush:
        return std::nullopt;
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern: {
        // A gradient brush with no gradient object, or with no stops, counts as no fill.
        const QGradientStops Stops = B.gradient() ? B.gradient()->stops() : QGradientStops();
        if (Stops.isEmpty())
            return std::nullopt;
        // Each channel, alpha included, is the plain mean of the stops, not weighted by position:
        // stops black and white give mid grey.
        double R = 0, G = 0, Bl = 0, A = 0;
        for (const QGradientStop& S : Stops) {
            R += S.second.redF();
            G += S.second.greenF();
            Bl += S.second.blueF();
            A += S.second.alphaF();
        }
        const double N = double(Stops.size());
        return QColor::fromRgbF(float(R / N), float(G / N), float(Bl / N), float(A / N));
    }
    default:
        // Solid, pattern and texture styles all fill with the brush's own colour.
        return B.color();
    }
}

} // namespace

class TEmfPaintEngine : public QPaintEngine
{
public:
    // Clip is in the page's device pixels; FirstSlot and FirstSlot + 1 are the two object slots
    // the brush alternates between.
    TEmfPaintEngine(const QRect& Clip, quint32 FirstSlot)
        : QPaintEngine(QPaintEngine::AllFeatures), FClip(Clip), FFirstSlot(FirstSlot)
    {
    }

    bool begin(QPaintDevice*) override
    {
        FOut.clear();
        FFull = false;
        // The prologue's order matters: the clip rectangle is given while logical units still
        // equal the page's, so it is in device pixels, and only then is the 1/16 scale applied.
        Begin(U_EMR_SAVEDC, 8);
        char* P = Begin(U_EMR_INTERSECTCLIPRECT, 24);
        Put(P, 8, FClip.left());
        Put(P, 12, FClip.top());
        // QRect's right and bottom are inclusive while the record's rectangle excludes them, so a
        // clip over x 0..99 is written as 0..100.
        Put(P, 16, FClip.right() + 1);
        Put(P, 20, FClip.bottom() + 1);
        // Applied before whatever transform the page has, so that the block composes with it.
        P = Begin(U_EMR_MODIFYWORLDTRANSFORM, 36);
        // Written as eM11 and eM22 of the XFORM that starts at offset 8; the other four entries
        // stay zero from Begin().
        const float Scale = float(1 / Sub);
        std::memcpy(P + 8, &Scale, 4);
        std::memcpy(P + 20, &Scale, 4);
        Put(P, 32, 2); // MWT_LEFTMULTIPLY
        Put(Begin(U_EMR_SELECTOBJECT, 12), 8, NullPen);
        // Mode 1 is alternate filling, matching FWinding = false, so FillPath emits a mode record
        // only when a path's rule differs.
        Put(Begin(U_EMR_SETPOLYFILLMODE, 12), 8, 1);
        FWinding = false;
        // No brush is selected yet, so the first fill creates one.
        FBrushSlot = 0;
        return true;
    }

    bool end() override
    {
        Begin(U_EMR_RESTOREDC, 12);
        // Relative level -1 returns to the state the SAVEDC in begin() saved, undoing this block's
        // clip, scale and selections, so the brushes are no longer selected when they are deleted
        // below.
        Put(FOut.data() + FOut.size() - 12, 8, quint32(-1));
        for (quint32 Slot : {FFirstSlot, FFirstSlot + 1})
            if (FCreated & (1u << (Slot - FFirstSlot)))
                Put(Begin(U_EMR_DELETEOBJECT, 12), 8, Slot);
        FCreated = 0;
        return true;
    }

    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& Path) override { Draw(Path, true); }

    void Draw(const QPainterPath& Path, bool WithFill)
    {
        // Geometry is mapped into device pixels here; FillPath later scales it by Sub into logical
        // units.
        const QTransform T = painter()->combinedTransform();
        const double Opacity = painter()->opacity();
        const std::optional<QColor> Fill = WithFill ? BrushColor(painter()->brush()) : std::nullopt;
        // The fill is written first so that the stroke outline lands on top of it.
        if (Fill && Fill->alpha() > 0)
            FillPath(T.map(Path), OverWhite(*Fill, Opacity));
        const QPen Pen = painter()->pen();
        const std::optional<QColor> Stroke = BrushColor(Pen.brush());
        if (Pen.style() == Qt::NoPen || !Stroke || Stroke->alpha() == 0)
            return;
        // The stroke becomes its own outline filled with the pen colour, so dashes, joins and caps
        // come from Qt's stroker; a zero width is stroked as 1.
        QPainterPathStroker Stroker(Pen);
        QPainterPath Outline;
        if (Pen.isCosmetic()) {
            // A cosmetic pen is as wide in device pixels whatever the transform: stroke after mapping.
            Stroker.setWidth(Pen.widthF() > 0 ? Pen.widthF() : 1);
            Outline = Stroker.createStroke(T.map(Path));
        } else {
            Stroker.setWidth(Pen.widthF() > 0 ? Pen.widthF() : 1);
            Outline = T.map(Stroker.createStroke(Path));
        }
        // Winding fill keeps overlapping parts of the outline, as at a sharp join, from cancelling
        // each other out.
        Outline.setFillRule(Qt::WindingFill);
        FillPath(Outline, OverWhite(*Stroke, Opacity));
    }

    void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override
    {
        if (Count <= 0)
            return;
        QPainterPath Path;
        Path.moveTo(Points[0]);
        for (int I = 1; I < Count; ++I)
            Path.lineTo(Points[I]);
        // A polyline is only stroked, so its implied closing area never gets filled.
        if (Mode == PolylineMode) {
            Draw(Path, false);
            return;
        }
        Path.closeSubpath();
        Path.setFillRule(Mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(Path);
    }

    void drawPixmap(const QRectF& Target, const QPixmap& Pixmap, const QRectF& Source) override
    {
        drawImage(Target, Pixmap.toImage(), Source, Qt::AutoColor);
    }

    void drawImage(const QRectF& Target, const QImage& Image, const QRectF& Source,
                   Qt::ImageConversionFlags) override
    {
        // The source rectangle is widened to whole pixels and cut to the image; nothing is drawn
        // when nothing remains or when the byte budget is spent.
        const QRect Src = Source.toAlignedRect().intersected(Image.rect());
        if (Src.isEmpty() || Full())
            return;
        const QRectF Dest = painter()->combinedTransform().mapRect(Target);
        // A corner that is not finite or lies beyond MaxCoordinate drops the image, just as it
        // drops a figure.
        if (!Usable(Dest.topLeft()) || !Usable(Dest.bottomRight()))
            return;
        // PNG keeps the image's transparency, which a plain bitmap record cannot.
        QByteArray Png;
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        if (!Image.copy(Src).save(&Buffer, "PNG"))
            return;
        // 80 bytes of record, a 40-byte BITMAPINFOHEADER at offset 80, then the PNG padded to a
        // multiple of 4: a 1001-byte PNG makes a 1124-byte record.
        const quint32 Size = 80 + 40 + ((quint32(Png.size()) + 3) & ~3u);
        char* P = Begin(U_EMR_STRETCHDIBITS, Size);
        // Destination in logical units, with inclusive right and bottom: a target from x 10 to 20
        // pixels becomes 160 to 319, which is 160 units wide.
        const QRect D(
            QPoint(int(std::lround(Dest.left() * Sub)), int(std::lround(Dest.top() * Sub))),
            QPoint(int(std::lround(Dest.right() * Sub)) - 1, int(std::lround(Dest.bottom() * Sub)) - 1));
        Put(P, 8, D.left());
        Put(P, 12, D.top());
        Put(P, 16, D.right());
        Put(P, 20, D.bottom());
        // xDest and yDest; the source origin at offsets 32 and 36 stays zero.
        Put(P, 24, D.left());
        Put(P, 28, D.top());
        Put(P, 40, Src.width());
        Put(P, 44, Src.height());
        // Offsets of the header and of the pixel data, counted from the record's start.
        Put(P, 48, 80);
        Put(P, 52, 40);
        Put(P, 56, 120);
        Put(P, 60, quint32(Png.size()));
        Put(P, 68, 0x00CC0020); // SRCCOPY
        Put(P, 72, D.width());
        Put(P, 76, D.height());
        char* Bmi = P + 80;
        Put(Bmi, 0, 40);
        Put(Bmi, 4, Src.width());
        Put(Bmi, 8, Src.height());
        // biPlanes = 1; biBitCount at offset 14 stays 0.
        qToLittleEndian<quint16>(1, Bmi + 12);
        Put(Bmi, 16, 5); // BI_PNG
        Put(Bmi, 20, quint32(Png.size()));
        std::memcpy(P + 120, Png.constData(), size_t(Png.size()));
        // Bounds grow by the device rectangle, not by the logical one.
        Bound(Dest);
    }

    QByteArray FOut;
    QRectF FBounds;

private:
    // Rejects NaN, infinities and points beyond MaxCoordinate, so every coordinate still fits a
    // 32-bit integer after scaling by Sub.
    static bool Usable(const QPointF& P)
    {
        return std::isfinite(P.x()) && std::isfinite(P.y()) && std::abs(P.x()) < MaxCoordinate &&
               std::abs(P.y()) < MaxCoordinate;
    }

    // Checked before each figure or image, so one figure can carry the array past MaxRecordBytes;
    // from then on every later figure is dropped until begin() runs again.
    bool Full()
    {
        if (FOut.size() > MaxRecordBytes)
            FFull = true;
        return FFull;
    }

    // Appends a zeroed record of Size bytes with its type and size already written, and returns
    // where it starts. The pointer is good only until the next append, since resizing FOut can
    // move its data.
    char* Begin(quint32 Type, quint32 Size)
    {
        const qsizetype At = FOut.size();
        FOut.resize(At + Size);
        char* P = FOut.data() + At;
        std::memset(P, 0, Size);
        Put(P, 0, Type);
        Put(P, 4, Size);
        return P;
    }

    // Writes the low 32 bits little-endian, so negative coordinates are stored in two's
    // complement.
    static void Put(char* P, quint32 Off, qint64 V) { qToLittleEndian<quint32>(quint32(V), P + Off); }

    void Bound(const QRectF& R) { FBounds = FBounds.isNull() ? R : FBounds.united(R); }

    // A selected object must not be deleted, so brushes alternate between two slots: the new brush
    // is created and selected before the old one is deleted. With FirstSlot 3, the first colour
    // goes in slot 3, the next in 4 with 3 deleted, the next in 3 again with 4 deleted.
    void SelectBrush(QRgb Color)
    {
        // The same colour as the brush already selected adds no records.
        if (FBrushSlot && Color == FBrushColor)
            return;
        const quint32 Slot = FBrushSlot == FFirstSlot ? FFirstSlot + 1 : FFirstSlot;
        char* P = Begin(U_EMR_CREATEBRUSHINDIRECT, 24);
        Put(P, 8, Slot);
        // COLORREF byte order: red in the low byte, blue in the third.
        Put(P, 16, qRed(Color) | (qGreen(Color) << 8) | (qBlue(Color) << 16));
        Put(Begin(U_EMR_SELECTOBJECT, 12), 8, Slot);
        if (FBrushSlot)
            Put(Begin(U_EMR_DELETEOBJECT, 12), 8, FBrushSlot);
        // FCreated keeps one bit per slot, so end() deletes only the brush still alive.
        FCreated |= 1u << (Slot - FFirstSlot);
        FCreated &= ~(FBrushSlot ? 1u << (FBrushSlot - FFirstSlot) : 0u);
        FBrushSlot = Slot;
        FBrushColor = Color;
    }

    // Points of one run of lines or curves, in logical units.
    void Run(quint32 Type, const QList<QPoint>& Points)
    {
        if (Points.isEmpty())
            return;
        // 28 bytes of header, bounds and count, then 8 bytes per point: three points take 52
        // bytes.
        char* P = Begin(Type, 28 + 8 * quint32(Points.size()));
        QRect Box;
        for (qsizetype I = 0; I < Points.size(); ++I) {
            Put(P, 28 + 8 * quint32(I), Points[I].x());
            Put(P, 32 + 8 * quint32(I), Points[I].y());
            // A 1 x 1 rectangle per point keeps each point inside the inclusive bounds.
            Box = Box.isNull() ? QRect(Points[I], QSize(1, 1)) : Box.united(QRect(Points[I], QSize(1, 1)));
        }
        Put(P, 8, Box.left());
        Put(P, 12, Box.top());
        Put(P, 16, Box.right());
        Put(P, 20, Box.bottom());
        Put(P, 24, Points.size());
    }

    // Device is in device pixels. The path is written between BEGINPATH and ENDPATH as MOVETOEX,
    // POLYLINETO and POLYBEZIERTO records and then filled by FILLPATH with the selected brush.
    // Nothing is written for an empty path, a path outside the clip or beyond MaxCoordinate, or
    // once the budget is spent.
    void FillPath(const QPainterPath& Device, QRgb Color)
    {
        const QRectF Box = Device.boundingRect();
        if (Device.isEmpty() || !Usable(Box.topLeft()) || !Usable(Box.bottomRight()) ||
            !Box.intersects(QRectF(FClip)) || Full())
            return;
        SelectBrush(Color);
        const bool Winding = Device.fillRule() == Qt::WindingFill;
        if (Winding != FWinding) {
            Put(Begin(U_EMR_SETPOLYFILLMODE, 12), 8, Winding ? 2 : 1);
            FWinding = Winding;
        }
        auto L = [](const QPointF& P) {
            return QPoint(int(std::lround(P.x() * Sub)), int(std::lround(P.y() * Sub)));
        };
        Begin(U_EMR_BEGINPATH, 8);
        QList<QPoint> Lines, Curves;
        // Only one of Lines and Curves is non-empty at a time, because each switch between them
        // flushes first, so writing lines before curves keeps the path's order.
        auto Flush = [&] {
            Run(U_EMR_POLYLINETO, Lines);
            Run(U_EMR_POLYBEZIERTO, Curves);
            Lines.clear();
            Curves.clear();
        };
        for (int I = 0; I < Device.elementCount(); ++I) {
            const QPainterPath::Element E = Device.elementAt(I);
            switch (E.type) {
            case QPainterPath::MoveToElement: {
                Flush();
                // Each new subpath closes the figure before it; the first MoveTo has nothing to
                // close.
                if (I > 0)
                    Begin(U_EMR_CLOSEFIGURE, 8);
                char* P = Begin(U_EMR_MOVETOEX, 16);
                const QPoint At = L(E);
                Put(P, 8, At.x());
                Put(P, 12, At.y());
                break;
            }
            case QPainterPath::LineToElement:
                if (!Curves.isEmpty())
                    Flush();
                Lines.append(L(E));
                break;
            // A CurveTo point plus the two CurveToData points after it make one cubic, so Curves
            // grows in threes as POLYBEZIERTO requires.
            case QPainterPath::CurveToElement:
                if (!Lines.isEmpty())
                    Flush();
                Curves.append(L(E));
                break;
            case QPainterPath::CurveToDataElement:
                Curves.append(L(E));
                break;
            }
        }
        Flush();
        // The last figure is closed too, so every subpath is filled as a closed figure.
        Begin(U_EMR_CLOSEFIGURE, 8);
        Begin(U_EMR_ENDPATH, 8);
        char* P = Begin(U_EMR_FILLPATH, 24);
        // rclBounds in logical units, from the box rounded the same way as the points.
        const QRect Logical(L(Box.topLeft()), L(Box.bottomRight()));
        Put(P, 8, Logical.left());
        Put(P, 12, Logical.top());
        Put(P, 16, Logical.right());
        Put(P, 20, Logical.bottom());
        Bound(Box);
    }

    QRect FClip;
    quint32 FFirstSlot;
    quint32 FBrushSlot = 0; // the selected brush's slot, 0 before the first
    QRgb FBrushColor = 0;
    quint32 FCreated = 0; // bit per slot holding an object
    // The fill mode last written: false for alternate, true for winding.
    bool FWinding = false;
    // Set once FOut passes MaxRecordBytes; only begin() clears it.
    bool FFull = false;
};

TEmfPaintDevice::TEmfPaintDevice(int Width, int Height, const QRect& Clip, quint32 FirstSlot)
    : FWidth(Width), FHeight(Height), FEngine(std::make_unique<TEmfPaintEngine>(Clip, FirstSlot))
{
}

TEmfPaintDevice::~TEmfPaintDevice() = default;

QPaintEngine* TEmfPaintDevice::paintEngine() const
{
    return FEngine.get();
}

QByteArray TEmfPaintDevice::Records() const
{
    return FEngine->FOut;
}

QRect TEmfPaintDevice::Bounds() const
{
    return FEngine->FBounds.toAlignedRect();
}

// Reports a page of Width x Height pixels at 96 per inch: a width of 960 pixels gives lround(960 *
// 25.4 / 96) = 254 mm.
int TEmfPaintDevice::metric(PaintDeviceMetric Metric) const
{
    switch (Metric) {
    case PdmWidth:
        return FWidth;
    case PdmHeight:
        return FHeight;
    case PdmWidthMM:
        return int(std::lround(FWidth * 25.4 / 96));
    case PdmHeightMM:
        return int(std::lround(FHeight * 25.4 / 96));
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace folio
