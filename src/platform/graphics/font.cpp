/*
 * Maps character set names to numbers in both directions and registers that mapping for stored
 * definitions. It builds Qt fonts from GDI-style face names and heights. MakeQFont keeps the two
 * most recently built fonts per thread and calls BuildQFont only on a miss. BuildQFont maps the
 * face to a family list, turns the height into a pixel size and applies the styles. TFont holds
 * the settings, emits Changed only when a setter really changes a value, and derives its point
 * size from Height and PixelsPerInch.
 */
#include "platform/graphics/font.h"

#include "platform/core/integeridents.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace folio {

namespace {

// Under the default rounding mode nearbyint rounds ties to even, so 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double V)
{
    return static_cast<int>(std::nearbyint(V));
}

struct TCharsetName
{
    int Charset;
    const char* Name;
};
// Both lookups scan this table linearly. Each number appears once, so CharsetToIdent finds a
// single name, while IdentToCharset matches names without regard to case.
constexpr TCharsetName CharsetNames[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

} // namespace

void RegisterCharsetIdents()
{
    // Also run by a static initialiser, but a static library drops this object from programs that use
    // nothing else of it, so start-up calls it explicitly as well.
    static const bool Registered = [] {
        // The range check runs before the narrowing cast, so a stored 300 is rejected rather than
        // wrapped to another set.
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
    (void)Registered;
}

namespace {
// Runs the registration at static initialisation; the function-local static inside makes any later
// call do nothing.
const bool IdentsRegistered = (RegisterCharsetIdents(), true);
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

namespace {
QFont BuildQFont(const QString& FaceName, int Height, TFont::TFontStyles Style, int Weight);
} // namespace

QFont MakeQFont(const QString& FaceName, int Height, TFont::TFontStyles Style, int Weight)
{
    // Printing asks for the same font once per control and record: building it (face lookup, family
    // list, sometimes a probe of the cell height) costs far more than comparing the four inputs. Two
    // fonts are kept, as pages usually alternate between a heading's font and the body's.
    struct TKept
    {
        QString FaceName;
        int Height = 0;
        TFont::TFontStyles Style;
        int Weight = 0;
        QFont Font;
        bool Valid = false;
        bool Matches(const QString& F, int H, TFont::TFontStyles S, int W) const
        {
            return Valid && Height == H && Style == S && Weight == W && FaceName == F;
        }
    };
    thread_local TKept Kept[2]; // the last used first
    if (Kept[0].Matches(FaceName, Height, Style, Weight))
        return Kept[0].Font;
    // On a miss in slot 0, the swap brings the other kept font to the front. For example, after
    // fonts A and then B the slots hold [B, A]; asking for A swaps them to [A, B] and returns A
    // without building it. On a real miss, slot 0 is rebuilt, which discards the font that was
    // used least recently.
    std::swap(Kept[0], Kept[1]);
    if (!Kept[0].Matches(FaceName, Height, Style, Weight)) {
        Kept[0].Font = BuildQFont(FaceName, Height, Style, Weight);
        Kept[0].FaceName = FaceName;
        Kept[0].Height = Height;
        Kept[0].Style = Style;
        Kept[0].Weight = Weight;
        Kept[0].Valid = true;
    }
    return Kept[0].Font;
}

namespace {
QFont BuildQFont(const QString& FaceName, int Height, TFont::TFontStyles Style, int Weight)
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
    // The family order is the given name, then its mapped face (or Liberation Sans when no name is
    // given), then the CJK face. For example, "Arial " gives Arial, Liberation Sans, WenQuanYi Zen
    // Hei.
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
    // A negative height is the character height itself, and zero falls back to 16 pixels.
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
    // Huge heights are capped at 32767 pixels.
    F.setPixelSize(std::min(Px, 32767));
    if (Weight > 0)
        F.setWeight(static_cast<QFont::Weight>(std::clamp(Weight, 1, 1000)));
    else
        F.setBold(Style.testFlag(TFont::fsBold));
    F.setItalic(Style.testFlag(TFont::fsItalic));
    F.setUnderline(Style.testFlag(TFont::fsUnderline));
    F.setStrikeOut(Style.testFlag(TFont::fsStrikeOut));
    return F;
}
} // namespace

TFont::TFont(QObject* Parent) : TPersistent(Parent) {}

void TFont::Assign(const TFont& Source)
{
    if (&Source == this)
        return;
    // Same is taken before anything is copied. FPixelsPerInch is not copied, so this font keeps
    // its own density.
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
    // For example, a height of -16 at 96 ppi gives 12 points; a positive cell height yields a
    // negative size.
    return -RoundHalfEven(FHeight * 72.0 / FPixelsPerInch);
}

void TFont::SetSize(int Value)
{
    // This goes through SetHeight, so Changed fires only when the rounded height differs from the
    // current one.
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
    // No weight is passed, so the bold style alone decides the weight, and the result comes
    // through the per-thread cache.
    return MakeQFont(FName, FHeight, FStyle);
}

bool TFont::operator==(const TFont& Other) const
{
    // The density is compared as well, so the same height at different densities counts as a
    // different font.
    return FCharset == Other.FCharset && FColor == Other.FColor && FHeight == Other.FHeight &&
           FName == Other.FName && FPitch == Other.FPitch && FStyle == Other.FStyle &&
           FPixelsPerInch == Other.FPixelsPerInch;
}

} // namespace folio
