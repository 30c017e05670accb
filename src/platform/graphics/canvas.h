#pragma once
// The GDI-style drawing surface the engine draws pages on, with its font, pen and brush.

#include "platform/core/component.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

namespace folio {

class TMetafile;

// A colour as stored: 0x00BBGGRR, or a system colour (0x80000000 | COLOR_ index).
using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clWindow = static_cast<TColor>(0x80000005);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
constexpr TColor clBtnText = static_cast<TColor>(0x80000012);
constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);
constexpr TColor clHighlightText = static_cast<TColor>(0x8000000E);

// The plain 0x00BBGGRR value of a colour; system colours resolve to a fixed light scheme.
quint32 ColorToRGB(TColor Color);
QRgb ColorToQRgb(TColor Color);
TColor QColorToColor(const QColor& Color);
// "clRed" <-> clRed; unknown names fail, unnamed colours have no identifier.
bool IdentToColor(const QString& Ident, TColor& Color);
bool ColorToIdent(TColor Color, QString& Ident);
// "DEFAULT_CHARSET" <-> 1 and the other character set names of fonts.
bool IdentToCharset(const QString& Ident, int& Charset);
bool CharsetToIdent(int Charset, QString& Ident);

// Reading-order and alignment flags of text output (the GDI TA_ values).
enum : quint32 {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_RTLREADING = 256
};
// Options of ExtTextOut (the GDI ETO_ values).
enum : quint32 { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_RTLREADING = 0x80 };

// A font: face name, height in pixels (negative: character height; positive: cell height) or size in
// points, style, character set and colour.
class TFont : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("idents:Charset", "TFontCharset")
    Q_CLASSINFO("default:Pitch", "fpDefault")
    Q_CLASSINFO("idents:Color", "TColor")
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
public:
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)
    enum TFontPitch { fpDefault, fpVariable, fpFixed };
    Q_ENUM(TFontPitch)

    explicit TFont(QObject* Parent = nullptr);

    // Copies every setting; when the pixel densities differ the point size is kept, not the pixel height.
    void Assign(const TFont& Source);

    int Charset() const { return FCharset; }
    void SetCharset(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    QString Name() const { return FName; }
    void SetName(const QString& Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    // Points: -Height × 72 / PixelsPerInch, rounded half to even.
    int Size() const;
    void SetSize(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    // The pixel density Height is measured in (96 for the screen, the device's for a printer canvas).
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value > 0 ? Value : 96; }

    // The Qt font of these settings (pixel size |Height|, no kerning, CJK fallback).
    QFont ToQFont() const;

    bool operator==(const TFont& Other) const;

Q_SIGNALS:
    void Changed();

private:
    int FCharset = 1; // DEFAULT_CHARSET
    TColor FColor = clWindowText;
    int FHeight = -11;
    QString FName = QStringLiteral("MS Sans Serif");
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle;
    int FPixelsPerInch = 96;
};

// A pen: colour, width in pixels and line style.
class TPen : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("idents:Color", "TColor")
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
    Q_ENUM(TPenStyle)

    explicit TPen(QObject* Parent = nullptr) : TPersistent(Parent) {}
    void Assign(const TPen& Source);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);

    bool operator==(const TPen& Other) const
    {
        return FColor == Other.FColor && FStyle == Other.FStyle && FWidth == Other.FWidth;
    }

Q_SIGNALS:
    void Changed();

private:
    TColor FColor = clBlack;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
};

// A brush: fill colour and pattern; bsClear fills nothing.
class TBrush : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("idents:Color", "TColor")
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TBrushStyle Style READ Style WRITE SetStyle)
public:
    enum TBrushStyle {
        bsSolid,
        bsClear,
        bsHorizontal,
        bsVertical,
        bsFDiagonal,
        bsBDiagonal,
        bsCross,
        bsDiagCross
    };
    Q_ENUM(TBrushStyle)

    explicit TBrush(QObject* Parent = nullptr) : TPersistent(Parent) {}
    void Assign(const TBrush& Source);

    TColor Color() const { return FColor; }
    // Setting a colour on a clear brush makes it solid, as the platform brush does.
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);

    bool operator==(const TBrush& Other) const { return FColor == Other.FColor && FStyle == Other.FStyle; }

Q_SIGNALS:
    void Changed();

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// Background mode of text and hatched brushes.
enum TBkMode { bmTransparent = 1, bmOpaque = 2 };

// The drawing surface: current font, pen, brush, pen position, text alignment, background mode and
// clipping, and the drawing operations. Coordinates are device pixels; rectangles exclude their right
// and bottom edges. Backends record (TMetafileCanvas) or paint (TPainterCanvas).
class TCanvas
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

    // Draws an image or a picture stretched into a rectangle.
    void StretchDraw(const QRect& R, const QImage& Image);
    void StretchDraw(const QRect& R, const TMetafile& Picture);
    void Draw(int X, int Y, const TMetafile& Picture);

protected:
    // Backends: the current font, pen, brush and modes are read from the canvas state.
    virtual void DoLine(const QPoint& From, const QPoint& To) = 0;
    virtual void DoPolyline(const QList<QPoint>& Points) = 0;
    virtual void DoPolygon(const QList<QPoint>& Points) = 0;
    virtual void DoRectangle(const QRect& R, bool Fill) = 0; // R = (X1, Y1, X2, Y2) as given
    virtual void DoEllipse(const QRect& R) = 0;
    virtual void DoRoundRect(const QRect& R, int CornerW, int CornerH) = 0;
    virtual void DoTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text) = 0;
    virtual void DoIntersectClip(const QRect& R) = 0;
    virtual void DoRemoveClipping() = 0;
    virtual void DoStretchDraw(const QRect& R, const QImage& Image) = 0;
    virtual void DoStretchDraw(const QRect& R, const TMetafile& Picture) = 0;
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
};

// Text metrics at a fixed pixel size, shared by every canvas (user-interface thread only).
class TFontMetricsCache
{
public:
    struct TEntry
    {
        QFont Font;
        int Ascent = 0;
        int Descent = 0;
        int Height = 0;
        bool HasAdvances = false;
        short Advance[256] = {}; // Latin-1 advances, for the per-character spacing of recorded text
    };
    // The metrics of a Qt font built by MakeQFont, with the Latin-1 advances when asked for. Copy what
    // you keep: the reference is valid only until the next call.
    static const TEntry& Get(const QFont& Font, bool WithAdvances = false);
    static int TextWidth(const QFont& Font, const QString& Text);
    static int TextHeight(const QFont& Font, const QString& Text);
    static int CharAdvance(const QFont& Font, const TEntry& E, char32_t Char);
};

// The Qt font for a face name, a GDI height (negative: character height, positive: cell height, 0:
// default) in pixels and a style; Windows face names map to their metric-compatible faces and CJK
// characters fall back to the installed CJK face.
QFont MakeQFont(const QString& FaceName, int Height, bool Bold, bool Italic, bool Underline, bool StrikeOut,
                int Weight = 0);

} // namespace folio

Q_DECLARE_OPERATORS_FOR_FLAGS(folio::TFont::TFontStyles)
