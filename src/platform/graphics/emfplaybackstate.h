#pragma once
// TEmfPlaybackState: the device-context state a picture's records build up, shared by everything that reads
// pictures record by record.

#include "platform/core/visibility.h"
#include "platform/graphics/emfformat.h"
#include "platform/graphics/gdipainter.h"
#include "platform/graphics/metafile.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRegion>
#include <QStringList>
#include <QTransform>
#include <cmath>
#include <vector>

namespace folio {

// A logical font as a record creates it.
struct FOLIO_EXPORT TEmfLogFont
{
    qint32 Height = 0;
    qint32 Escapement = 0;
    qint32 Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    int Charset = 1; // DEFAULT_CHARSET: the code page of single-byte text
    QString FaceName;
};

// One entry of the object table (or a stock object).
struct FOLIO_EXPORT TEmfObject
{
    enum TKind { None, Pen, Brush, Font } Kind = None;
    TGdiPen PenValue;
    TGdiBrush BrushValue;
    TEmfLogFont FontValue;
};

// The device-context state that SAVEDC saves and RESTOREDC brings back.
struct FOLIO_EXPORT TEmfDcState
{
    TGdiPen Pen;
    TGdiBrush Brush;
    TEmfLogFont Font;
    QRgb TextColor = qRgb(0, 0, 0);
    QRgb BkColor = qRgb(255, 255, 255);
    bool BkOpaque = true;
    quint32 TextAlign = 0;
    bool Winding = false;
    quint32 MapMode = 1; // MM_TEXT
    QPointF WindowOrg, ViewportOrg;
    QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
    QTransform World;
    QPointF CurrentPos;
    bool HasClip = false;
    QRegion Clip; // target device pixels
};

// Everything a record handler reads and changes: the object table, the DC state and its saved copies,
// the path being built, and the mapping of the picture's reference device onto the target.
//
// The state records are applied here, for the player and for every reader of pictures that does not paint
// (export filters, page text), so that all of them place what the drawing records draw the same way.
class FOLIO_EXPORT TEmfPlaybackState
{
public:
    TEmfPlaybackState(const TEmfHeader& Header, const QTransform& Base);
    // A state whose base maps the picture's frame onto Target (in the coordinates of Device): the player's
    // mapping. DeviceArea is what clip geometry is cut to.
    TEmfPlaybackState(const TMetafile& Picture, const QRectF& Target, const QTransform& Device,
                      const QRect& DeviceArea);
    // The state of a reader that places records on the picture's own page: page pixels at 96 per inch.
    explicit TEmfPlaybackState(const TMetafile& Picture);

    std::vector<TEmfObject> Objects;
    TEmfDcState Dc;
    QList<TEmfDcState> Saved;
    QTransform Base; // reference device pixels -> target
    double DevicePxPerMmX = 96 / 25.4, DevicePxPerMmY = 96 / 25.4;
    bool InPath = false;
    QPainterPath Path; // logical coordinates

    // Logical coordinates -> target, through world, page and base transforms.
    QTransform LogicalToTarget() const;
    QTransform Page() const;
    // The object a SELECTOBJECT index names; null for an empty slot or unknown stock object.
    const TEmfObject* Object(quint32 Index) const;

    // Applies R when it is a state record (mapping, transform, objects, colours, modes, saved states,
    // clipping, the current position and the path brackets) and returns true; false for any other record.
    bool Apply(const emf::TRecordView& R);
    // While a path is open, adds the figure of a drawing record (lines, polygons, Beziers, rectangles,
    // ellipses) to Path, moves the current position, and returns true; false when no path is open or the
    // record draws no figure.
    bool AddToPath(const emf::TRecordView& R);

    // Set when a record changed the clipping; the owner brings its target up to date and clears it.
    bool ClipChanged = false;
    QRect DeviceArea{-(1 << 24), -(1 << 24), 1 << 25, 1 << 25}; // target pixels clip geometry is cut to

    // What a picture may cost to play: clip work in region rectangles and decoded bitmap pixels. A
    // picture past either plays without the costly part and says so in Warnings.
    static constexpr qint64 MaxClipCost = 2000000;
    static constexpr qint64 MaxBitmapPixels = qint64(1) << 25; // 128 MB as 32-bit pixels
    // Adds Cost to the picture's clip work; false (and the clipping dropped) once it is past the budget.
    bool ChargeClip(qint64 Cost);
    bool ClipDropped() const { return FClipDropped; }
    // Decodes the bitmap whose offset/size fields start at At, within the picture's bitmap budget; a null
    // image, with a warning, when it is refused or cannot be decoded.
    QImage DecodeBitmap(const emf::TRecordView& R, quint32 At, quint32 Usage);
    void Warn(const QString& What);
    const QStringList& Warnings() const { return FWarnings; }

private:
    qint64 FClipCost = 0;
    bool FClipDropped = false;
    qint64 FBitmapPixels = 0;
    QStringList FWarnings;
};

namespace emf {

inline bool Finite(double V)
{
    return std::isfinite(V) && std::abs(V) < 1e9;
}

inline QPointF Pt32(const TRecordView& R, quint32 Off)
{
    return QPointF(R.I32(Off), R.I32(Off + 4));
}

inline QRectF Box(const TRecordView& R, quint32 Off)
{
    return QRectF(QPointF(R.I32(Off), R.I32(Off + 4)), QPointF(R.I32(Off + 8), R.I32(Off + 12)));
}

// Count points from Off, 16-bit pairs when Short.
FOLIO_EXPORT QPolygonF Points(const TRecordView& R, quint32 Off, quint32 Count, bool Short);
// Whether a poly record type stores 16-bit points.
inline bool IsShort(quint32 T)
{
    return T >= U_EMR_POLYBEZIER16 && T <= U_EMR_POLYPOLYGON16;
}
// The polygons of a POLYPOLYLINE or POLYPOLYGON record (either point size).
FOLIO_EXPORT QList<QPolygonF> PolyPolygons(const TRecordView& R);

} // namespace emf

} // namespace folio
