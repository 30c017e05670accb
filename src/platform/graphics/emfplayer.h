#pragma once
// Plays the records of a checked enhanced-metafile picture onto a QPainter.

#include "platform/graphics/emfformat.h"
#include "platform/graphics/gdipainter.h"
#include "platform/graphics/metafile.h"

#include <QList>
#include <QPainterPath>
#include <QRegion>
#include <QStringList>
#include <QTransform>
#include <vector>

namespace folio {

// A logical font as a record creates it.
struct TEmfLogFont
{
    qint32 Height = 0;
    qint32 Escapement = 0;
    qint32 Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    QString FaceName;
};

// One entry of the object table (or a stock object).
struct TEmfObject
{
    enum TKind { None, Pen, Brush, Font } Kind = None;
    TGdiPen PenValue;
    TGdiBrush BrushValue;
    TEmfLogFont FontValue;
};

// The device-context state that SAVEDC saves and RESTOREDC brings back.
struct TEmfDcState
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
class TEmfPlaybackState
{
public:
    TEmfPlaybackState(const TEmfHeader& Header, const QTransform& Base);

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
};

// Walks the records and hands each to its handler; unknown records are skipped.
class TEmfPlayer
{
public:
    TEmfPlayer(QPainter& Painter, const TMetafile& Picture, const QRectF& Target);
    ~TEmfPlayer();
    void Play();

    TEmfPlaybackState& State() { return FState; }
    QPainter& Painter() { return FPainter; }
    // The GDI painter with the current DC state and transform applied, ready for a logical drawing.
    TGdiPainter& Gdi();
    void ApplyClip();

    // What a picture may cost to play: clip work in region rectangles and decoded bitmap pixels. A
    // picture past either plays without the costly part and says so in Warnings.
    static constexpr qint64 MaxClipCost = 2000000;
    static constexpr qint64 MaxBitmapPixels = qint64(1) << 25; // 128 MB as 32-bit pixels
    // The device area clip geometry is cut to, in device pixels.
    QRect DeviceArea() const;
    // Adds Cost to the picture's clip work; false (and the clipping dropped) once it is past the budget.
    bool ChargeClip(qint64 Cost);
    // Decodes the bitmap whose offset/size fields start at At, within the picture's bitmap budget; a null
    // image, with a warning, when it is refused or cannot be decoded.
    QImage DecodeBitmap(const emf::TRecordView& R, quint32 At, quint32 Usage);
    void Warn(const QString& What);
    const QStringList& Warnings() const { return FWarnings; }

private:
    QPainter& FPainter;
    const TMetafile& FPicture;
    TEmfPlaybackState FState;
    TGdiPainter FGdi;
    bool FInitialClipping = false;
    QRegion FInitialClip;
    QRect FDeviceArea;
    qint64 FClipCost = 0;
    bool FClipDropped = false;
    qint64 FBitmapPixels = 0;
    QStringList FWarnings;
};

} // namespace folio
