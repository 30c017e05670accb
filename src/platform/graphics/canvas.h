#pragma once
// The GDI-style drawing surface the engine draws pages on, with its font, pen and brush.

#include "platform/core/visibility.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/fontmetricscache.h"
#include "platform/graphics/gditext.h"
#include "platform/graphics/pen.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <functional>

namespace folio {

class TMetafile;

// Background mode of text and hatched brushes.
enum TBkMode { bmTransparent = 1, bmOpaque = 2 };

// The drawing surface: current font, pen, brush, pen position, text alignment, background mode and
// clipping, and the drawing operations. Coordinates are device pixels; rectangles exclude their right
// and bottom edges. Backends record (TMetafileCanvas) or paint (TPainterCanvas).
class FOLIO_EXPORT TCanvas
{
public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont* Font() const { return FFont; }
    TPen* Pen() const { return FPen; }
    TBrush* Brush() const { return FBrush; }
    void SetFont(const TFont& Value) { FFont->Assign(Value); }
    void SetPen(const TPen& Value) { FPen->Assign(Value); }
    void SetBrush(const TBrush& Value) { FBrush->Assign(Value); }

    // Pixels per inch of the device; fonts given in points take their pixel height from it.
    int PixelsPerInch() const { return FFont->PixelsPerInch(); }

    QPoint PenPos() const { return FPenPos; }
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Polyline(const QList<QPoint>& Points);
    void Polygon(const QList<QPoint>& Points);

    // Outline with the pen, interior with the brush; the right and bottom edges are excluded.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const QRect& R) { Rectangle(R.left(), R.top(), R.right() + 1, R.bottom() + 1); }
    // Interior only, with the brush: from (X1, Y1) up to but excluding (X2, Y2).
    void FillRect(int X1, int Y1, int X2, int Y2);
    void FillRect(const QRect& R) { FillRect(R.left(), R.top(), R.right() + 1, R.bottom() + 1); }
    void Ellipse(int X1, int Y1, int X2, int Y2);
    // X3 × Y3 is the size of the corner ellipse.
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);

    // Text at a reference point placed by the text alignment flags, in the font's colour.
    void TextOut(int X, int Y, const QString& Text);
    // Text with output options (ETO_OPAQUE, ETO_CLIPPED, ETO_RTLREADING) and an optional rectangle.
    void ExtTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text);
    // Text clipped to a rectangle.
    void TextRect(const QRect& R, int X, int Y, const QString& Text);
    int TextWidth(const QString& Text) const;
    // Height of a line of this text: the tallest glyph run, so fallback fonts mixed in count.
    int TextHeight(const QString& Text) const;
    QSize TextExtent(const QString& Text) const { return QSize(TextWidth(Text), TextHeight(Text)); }

    quint32 TextAlign() const { return FTextAlign; }
    void SetTextAlign(quint32 Flags);
    TBkMode BkMode() const { return FBkMode; }
    void SetBkMode(TBkMode Mode);
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Color);

    // Narrows the clipping to a rectangle (right and bottom edges excluded); RemoveClipping undoes all.
    void IntersectClipRect(int X1, int Y1, int X2, int Y2);
    void RemoveClipping();

    // Fills polygons whose corners lie between whole device pixels with the brush's colour, without an
    // outline: edges that must not snap to the pixel grid (the modules of a barcode) stay where they are
    // at whatever resolution the page is later shown or printed. The polygons are filled together, a
    // polygon inside another making a hole (alternate filling).
    void FillPolygons(const QList<QPolygonF>& Polygons);

    // Draws an image or a picture stretched into a rectangle.
    void StretchDraw(const QRect& R, const QImage& Image);
    // Draws a JPEG or PNG file's bytes stretched into a rectangle; PixelSize is the size its header gives.
    // Recorders keep the file as it is (a page then holds the compressed picture, and a JPEG reaches a
    // PDF unchanged); painters decode it. The caller has checked that the bytes decode.
    void StretchDrawEncoded(const QRect& R, const QByteArray& Bytes, bool Jpeg, const QSize& PixelSize);
    // Vector drawing: Paint draws with a QPainter whose coordinates are the canvas's device pixels, cut
    // to Clip. Recorders keep every figure as a vector figure, so that it stays sharp at any resolution.
    void DrawVector(const QRect& Clip, const std::function<void(QPainter&)>& Paint);
    void StretchDraw(const QRect& R, const TMetafile& Picture);
    void Draw(int X, int Y, const TMetafile& Picture);

protected:
    // Backends: the current font, pen, brush and modes are read from the canvas state.
    virtual void DoLine(const QPoint& From, const QPoint& To) = 0;
    virtual void DoPolyline(const QList<QPoint>& Points) = 0;
    virtual void DoPolygon(const QList<QPoint>& Points) = 0;
    virtual void DoFillPolygons(const QList<QPolygonF>& Polygons) = 0;
    virtual void DoRectangle(const QRect& R, bool Fill) = 0; // R = (X1, Y1, X2, Y2) as given
    virtual void DoEllipse(const QRect& R) = 0;
    virtual void DoRoundRect(const QRect& R, int CornerW, int CornerH) = 0;
    virtual void DoTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text) = 0;
    virtual void DoIntersectClip(const QRect& R) = 0;
    virtual void DoRemoveClipping() = 0;
    virtual void DoStretchDraw(const QRect& R, const QImage& Image) = 0;
    virtual void DoStretchDraw(const QRect& R, const TMetafile& Picture) = 0;
    virtual void DoStretchDrawEncoded(const QRect& R, const QByteArray& Bytes, bool Jpeg,
                                      const QSize& PixelSize) = 0;
    virtual void DoDrawVector(const QRect& Clip, const std::function<void(QPainter&)>& Paint) = 0;
    // Called after a mode setter changed the value.
    virtual void ModeChanged() {}

    static QRect Normalized(int X1, int Y1, int X2, int Y2);

private:
    TFont* FFont;
    TPen* FPen;
    TBrush* FBrush;
    QPoint FPenPos;
    quint32 FTextAlign = TA_LEFT | TA_TOP;
    TBkMode FBkMode = bmOpaque;
    TColor FBkColor = clWhite;
    // The last line height asked for: controls ask for the height of "W" in the same font per record.
    struct THeightAsked
    {
        bool Valid = false;
        QString Text, Face;
        int Height = 0;
        TFont::TFontStyles Style;
        int Value = 0;
    };
    mutable THeightAsked FLastHeight;
};

} // namespace folio
