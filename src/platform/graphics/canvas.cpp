#include "platform/graphics/canvas.h"

#include "platform/core/integeridents.h"

#include "platform/graphics/metafile.h"

#include <QColor>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <map>

namespace folio {

namespace {

struct TColorName
{
    TColor Color;
    const char* Name;
};

const TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
};

// A fixed light scheme for the system colours, so that pages look the same on every machine.
quint32 SystemColor(int Index)
{
    switch (Index) {
    case 5:
        return 0xFFFFFF; // window
    case 8:
        return 0x000000; // window text
    case 13:
        return 0xD77800; // highlight (BGR)
    case 14:
        return 0xFFFFFF; // highlight text
    case 15:
        return 0xF0F0F0; // button face
    case 16:
        return 0xA0A0A0; // button shadow
    case 18:
        return 0x000000; // button text
    default:
        return 0x000000;
    }
}

int RoundHalfEven(double V)
{
    return static_cast<int>(std::nearbyint(V));
}

} // namespace

quint32 ColorToRGB(TColor Color)
{
    if (Color < 0)
        return SystemColor(Color & 0xFF);
    if (Color == clNone || Color == clDefault)
        return 0xFFFFFF;
    return static_cast<quint32>(Color) & 0xFFFFFF;
}

QRgb ColorToQRgb(TColor Color)
{
    const quint32 C = ColorToRGB(Color);
    return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& Color)
{
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

namespace {
struct TCharsetName
{
    int Charset;
    const char* Name;
};
constexpr TCharsetName CharsetNames[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

// Colours and character sets are written by name in stored definitions.
const bool IdentsRegistered = [] {
    RegisterIntegerIdents(QStringLiteral("TColor"), {[](qint64 V, QString& Ident) {
                                                         return V >= std::numeric_limits<TColor>::min() &&
                                                                V <= std::numeric_limits<TColor>::max() &&
                                                                ColorToIdent(static_cast<TColor>(V), Ident);
                                                     },
                                                     [](const QString& Ident, qint64& V) {
                                                         TColor C = 0;
                                                         if (!IdentToColor(Ident, C))
                                                             return false;
                                                         V = C;
                                                         return true;
                                                     }});
    RegisterIntegerIdents(QStringLiteral("TFontCharset"),
                          {[](qint64 V, QString& Ident) {
                               return V >= 0 && V <= 255 && CharsetToIdent(static_cast<int>(V), Ident);
                           },
                           [](const QString& Ident, qint64& V) {
                               int C = 0;
                               if (!IdentToCharset(Ident, C))
                                   return false;
                               V = C;
                               return true;
                           }});
    return true;
}();
} // namespace

bool IdentToCharset(const QString& Ident, int& Charset)
{
    for (const TCharsetName& N : CharsetNames)
        if (Ident.compare(QLatin1String(N.Name), Qt::CaseInsensitive) == 0) {
            Charset = N.Charset;
            return true;
        }
    return false;
}

bool CharsetToIdent(int Charset, QString& Ident)
{
    for (const TCharsetName& N : CharsetNames)
        if (N.Charset == Charset) {
            Ident = QLatin1String(N.Name);
            return true;
        }
    return false;
}

bool IdentToColor(const QString& Ident, TColor& Color)
{
    for (const TColorName& N : ColorNames)
        if (Ident.compare(QLatin1String(N.Name), Qt::CaseInsensitive) == 0) {
            Color = N.Color;
            return true;
        }
    return false;
}

bool ColorToIdent(TColor Color, QString& Ident)
{
    for (const TColorName& N : ColorNames)
        if (N.Color == Color) {
            Ident = QLatin1String(N.Name);
            return true;
        }
    return false;
}

// ---- fonts --------------------------------------------------------------------------------------

QFont MakeQFont(const QString& FaceName, int Height, bool Bold, bool Italic, bool Underline, bool StrikeOut,
                int Weight)
{
    // Windows faces map to their metric-compatible faces; WenQuanYi Zen Hei comes right after them so
    // that CJK text takes the same face on every machine instead of whatever fontconfig offers first.
    static const QHash<QString, QString> Faces = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("system"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("ms serif"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    static const QString Cjk = QStringLiteral("WenQuanYi Zen Hei");
    const QString Key = FaceName.trimmed().toLower();
    QStringList Families;
    if (!Key.isEmpty())
        Families << FaceName.trimmed();
    const auto It = Faces.constFind(Key);
    if (It != Faces.constEnd())
        Families << It.value();
    else if (Key.isEmpty())
        Families << QStringLiteral("Liberation Sans");
    Families << Cjk;
    QFont F;
    F.setFamilies(Families);
    F.setStyleStrategy(QFont::PreferDefault);
    F.setKerning(false); // GDI text output does not kern
    F.setHintingPreference(QFont::PreferFullHinting);
    int Px = Height < 0 ? -Height : Height;
    if (Px == 0)
        Px = 16;
    else if (Height > 0) {
        // A positive height is the cell height (ascent + descent): take the character height from it.
        QFont Probe = F;
        Probe.setPixelSize(100);
        const QFontMetricsF M(Probe);
        const double Cell = M.ascent() + M.descent();
        if (Cell > 0)
            Px = std::max(1, RoundHalfEven(Height * 100.0 / Cell));
    }
    F.setPixelSize(std::min(Px, 32767));
    if (Weight > 0)
        F.setWeight(static_cast<QFont::Weight>(std::clamp(Weight, 1, 1000)));
    else
        F.setBold(Bold);
    F.setItalic(Italic);
    F.setUnderline(Underline);
    F.setStrikeOut(StrikeOut);
    return F;
}

const TFontMetricsCache::TEntry& TFontMetricsCache::Get(const QFont& Font, bool WithAdvances)
{
    // Foreign pictures can name any number of fonts: past this many the cache stops growing and the
    // metrics of further fonts are measured each time.
    constexpr size_t MaxEntries = 512;
    static std::map<QString, TEntry> Cache; // node-based: entries stay where they are
    static TEntry Scratch;
    static QString LastKey;
    static TEntry* Last = nullptr;
    const QString Key = Font.key();
    TEntry* E = nullptr;
    if (Last && Key == LastKey)
        E = Last;
    else {
        const auto It = Cache.find(Key);
        if (It != Cache.end())
            E = &It->second;
        else {
            if (Cache.size() < MaxEntries)
                E = &Cache[Key];
            else {
                Scratch = TEntry();
                E = &Scratch;
            }
            E->Font = Font;
            const QFontMetrics M(Font);
            E->Ascent = M.ascent();
            E->Descent = M.descent();
            E->Height = M.height();
        }
        LastKey = Key;
        Last = E;
    }
    if (WithAdvances && !E->HasAdvances) {
        const QFontMetrics M(Font);
        for (int C = 0; C < 256; ++C)
            E->Advance[C] = static_cast<short>(M.horizontalAdvance(QChar(C)));
        E->HasAdvances = true;
    }
    return *E;
}

int TFontMetricsCache::TextWidth(const QFont& Font, const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    return QFontMetrics(Font).horizontalAdvance(Text);
}

int TFontMetricsCache::TextHeight(const QFont& Font, const QString& Text)
{
    const TEntry& E = Get(Font);
    bool Latin = true;
    for (QChar C : Text)
        if (C.unicode() > 0x24F) {
            Latin = false;
            break;
        }
    if (Latin)
        return E.Height;
    // Characters the primary face lacks come from fallback faces with other ascents and descents: the
    // line is as tall as its tallest glyph run.
    QTextLayout Layout(Text, Font);
    Layout.beginLayout();
    Layout.createLine();
    Layout.endLayout();
    double Ascent = E.Ascent, Descent = E.Descent;
    for (const QGlyphRun& Run : Layout.glyphRuns()) {
        const QRawFont Raw = Run.rawFont();
        Ascent = std::max(Ascent, std::ceil(Raw.ascent()));
        Descent = std::max(Descent, std::ceil(Raw.descent()));
    }
    return static_cast<int>(Ascent + Descent);
}

int TFontMetricsCache::CharAdvance(const QFont& Font, const TEntry& E, char32_t Char)
{
    if (Char < 256)
        return E.Advance[Char];
    static QHash<QPair<QString, char32_t>, int> Wide;
    const auto Key = qMakePair(Font.key(), Char);
    auto It = Wide.constFind(Key);
    if (It != Wide.constEnd())
        return It.value();
    const int A = QFontMetrics(Font).horizontalAdvance(QString::fromUcs4(&Char, 1));
    if (Wide.size() < 65536)
        Wide.insert(Key, A);
    return A;
}

// ---- TFont, TPen, TBrush ------------------------------------------------------------------------

TFont::TFont(QObject* Parent) : TPersistent(Parent) {}

void TFont::Assign(const TFont& Source)
{
    if (&Source == this)
        return;
    const bool Same = *this == Source;
    FCharset = Source.FCharset;
    FColor = Source.FColor;
    FName = Source.FName;
    FPitch = Source.FPitch;
    FStyle = Source.FStyle;
    if (FPixelsPerInch != Source.FPixelsPerInch)
        FHeight = -RoundHalfEven(Source.Size() * static_cast<double>(FPixelsPerInch) / 72.0);
    else
        FHeight = Source.FHeight;
    if (!Same)
        Q_EMIT Changed();
}

void TFont::SetCharset(int Value)
{
    if (FCharset != Value) {
        FCharset = Value;
        Q_EMIT Changed();
    }
}

void TFont::SetColor(TColor Value)
{
    if (FColor != Value) {
        FColor = Value;
        Q_EMIT Changed();
    }
}

void TFont::SetHeight(int Value)
{
    if (FHeight != Value) {
        FHeight = Value;
        Q_EMIT Changed();
    }
}

void TFont::SetName(const QString& Value)
{
    if (FName != Value) {
        FName = Value;
        Q_EMIT Changed();
    }
}

void TFont::SetPitch(TFontPitch Value)
{
    if (FPitch != Value) {
        FPitch = Value;
        Q_EMIT Changed();
    }
}

int TFont::Size() const
{
    return -RoundHalfEven(FHeight * 72.0 / FPixelsPerInch);
}

void TFont::SetSize(int Value)
{
    SetHeight(-RoundHalfEven(Value * static_cast<double>(FPixelsPerInch) / 72.0));
}

void TFont::SetStyle(TFontStyles Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Q_EMIT Changed();
    }
}

QFont TFont::ToQFont() const
{
    return MakeQFont(FName, FHeight, FStyle.testFlag(fsBold), FStyle.testFlag(fsItalic),
                     FStyle.testFlag(fsUnderline), FStyle.testFlag(fsStrikeOut));
}

bool TFont::operator==(const TFont& Other) const
{
    return FCharset == Other.FCharset && FColor == Other.FColor && FHeight == Other.FHeight &&
           FName == Other.FName && FPitch == Other.FPitch && FStyle == Other.FStyle &&
           FPixelsPerInch == Other.FPixelsPerInch;
}

void TPen::Assign(const TPen& Source)
{
    if (*this == Source)
        return;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    FWidth = Source.FWidth;
    Q_EMIT Changed();
}

void TPen::SetColor(TColor Value)
{
    if (FColor != Value) {
        FColor = Value;
        Q_EMIT Changed();
    }
}

void TPen::SetStyle(TPenStyle Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Q_EMIT Changed();
    }
}

void TPen::SetWidth(int Value)
{
    if (FWidth != Value) {
        FWidth = Value;
        Q_EMIT Changed();
    }
}

void TBrush::Assign(const TBrush& Source)
{
    if (*this == Source)
        return;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Q_EMIT Changed();
}

void TBrush::SetColor(TColor Value)
{
    if (FColor == Value && FStyle != bsClear)
        return;
    FColor = Value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Q_EMIT Changed();
}

void TBrush::SetStyle(TBrushStyle Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Q_EMIT Changed();
    }
}

// ---- TCanvas ------------------------------------------------------------------------------------

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {}

TCanvas::~TCanvas()
{
    delete FFont;
    delete FPen;
    delete FBrush;
}

QRect TCanvas::Normalized(int X1, int Y1, int X2, int Y2)
{
    return QRect(QPoint(X1, Y1), QPoint(X2, Y2));
}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = QPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    const QPoint From = FPenPos;
    FPenPos = QPoint(X, Y);
    DoLine(From, FPenPos);
}

void TCanvas::Polyline(const QList<QPoint>& Points)
{
    if (Points.size() >= 2)
        DoPolyline(Points);
}

void TCanvas::Polygon(const QList<QPoint>& Points)
{
    if (Points.size() >= 2)
        DoPolygon(Points);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    DoRectangle(QRect(QPoint(X1, Y1), QPoint(X2, Y2)), false);
}

void TCanvas::FillRect(int X1, int Y1, int X2, int Y2)
{
    if (FBrush->Style() == TBrush::bsClear)
        return;
    DoRectangle(QRect(QPoint(X1, Y1), QPoint(X2, Y2)), true);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    DoEllipse(QRect(QPoint(X1, Y1), QPoint(X2, Y2)));
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    DoRoundRect(QRect(QPoint(X1, Y1), QPoint(X2, Y2)), X3, Y3);
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    DoTextOut(X, Y, (FTextAlign & TA_RTLREADING) ? quint32(ETO_RTLREADING) : 0u, nullptr, Text);
}

void TCanvas::ExtTextOut(int X, int Y, quint32 Options, const QRect* Rect, const QString& Text)
{
    DoTextOut(X, Y, Options, Rect, Text);
}

void TCanvas::TextRect(const QRect& R, int X, int Y, const QString& Text)
{
    quint32 Options = ETO_CLIPPED;
    if (FBrush->Style() != TBrush::bsClear)
        Options |= ETO_OPAQUE;
    if (FTextAlign & TA_RTLREADING)
        Options |= ETO_RTLREADING;
    DoTextOut(X, Y, Options, &R, Text);
}

int TCanvas::TextWidth(const QString& Text) const
{
    return TFontMetricsCache::TextWidth(FFont->ToQFont(), Text);
}

int TCanvas::TextHeight(const QString& Text) const
{
    return TFontMetricsCache::TextHeight(FFont->ToQFont(), Text);
}

void TCanvas::SetTextAlign(quint32 Flags)
{
    if (FTextAlign != Flags) {
        FTextAlign = Flags;
        ModeChanged();
    }
}

void TCanvas::SetBkMode(TBkMode Mode)
{
    if (FBkMode != Mode) {
        FBkMode = Mode;
        ModeChanged();
    }
}

void TCanvas::SetBkColor(TColor Color)
{
    if (FBkColor != Color) {
        FBkColor = Color;
        ModeChanged();
    }
}

void TCanvas::IntersectClipRect(int X1, int Y1, int X2, int Y2)
{
    DoIntersectClip(QRect(QPoint(X1, Y1), QPoint(X2, Y2)));
}

void TCanvas::RemoveClipping()
{
    DoRemoveClipping();
}

void TCanvas::StretchDraw(const QRect& R, const QImage& Image)
{
    if (!Image.isNull())
        DoStretchDraw(R, Image);
}

void TCanvas::StretchDraw(const QRect& R, const TMetafile& Picture)
{
    if (!Picture.Empty())
        DoStretchDraw(R, Picture);
}

void TCanvas::Draw(int X, int Y, const TMetafile& Picture)
{
    StretchDraw(QRect(X, Y, Picture.Width(), Picture.Height()), Picture);
}

} // namespace folio
