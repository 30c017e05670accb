#pragma once
// A font as the canvas and stored definitions know it, and the Qt font that draws it.

#include "platform/core/component.h"
#include "platform/core/visibility.h"
#include "platform/graphics/color.h"

#include <QFont>
#include <QString>

namespace folio {

// "DEFAULT_CHARSET" <-> 1 and the other character set names of fonts.
FOLIO_EXPORT bool IdentToCharset(const QString& Ident, int& Charset);
FOLIO_EXPORT bool CharsetToIdent(int Charset, QString& Ident);

// A font: face name, height in pixels (negative: character height; positive: cell height) or size in
// points, style, character set and colour.
class FOLIO_EXPORT TFont : public TPersistent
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

// The Qt font for a face name, a GDI height (negative: character height, positive: cell height, 0:
// default) in pixels and a style; Windows face names map to their metric-compatible faces and CJK
// characters fall back to the installed CJK face. A Weight above 0 (1 to 1000) overrides the bold style.
FOLIO_EXPORT QFont MakeQFont(const QString& FaceName, int Height, TFont::TFontStyles Style, int Weight = 0);

// Registers the character set names ("GB2312_CHARSET") for stored definitions; called at start-up
// (idempotent).
FOLIO_EXPORT void RegisterCharsetIdents();

} // namespace folio

Q_DECLARE_OPERATORS_FOR_FLAGS(folio::TFont::TFontStyles)
