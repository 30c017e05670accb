/*
 * Converts stored colours to RGB values and to and from their names, and registers those names for
 * stored definitions. Ordinary colours carry 0x00BBGGRR, so conversion to a QRgb swaps the red and
 * blue bytes; negative values are system colours whose low byte picks an entry of a fixed scheme.
 * The one name table serves both lookup directions and the registered integer-ident converters.
 */
#include "platform/graphics/color.h"

#include "platform/core/integeridents.h"

#include <QColor>
#include <limits>

namespace folio {

namespace {

struct TColorName
{
    TColor Color;
    const char* Name;
};

// Holds every named colour: a colour not listed here has no name, and a name not listed is not
// recognised.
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
    // Any index other than the ones below resolves to black.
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

} // namespace

void RegisterColorIdents()
{
    // Also run by a static initialiser, but a static library drops this object from programs that use
    // nothing else of it, so start-up calls it explicitly as well.
    static const bool Registered = [] {
        // The static local makes the registration run once per process, however often start-up and
        // the static initialiser call this.
        RegisterIntegerIdents(QStringLiteral("TColor"), {[](qint64 V, QString& Ident) {
                                                             // Values outside the 32-bit TColor range get no name
                                                             // instead of being truncated into one.
                                                             return V >= std::numeric_limits<TColor>::min() &&
                                                                    V <= std::numeric_limits<TColor>::max() &&
                                                                    ColorToIdent(static_cast<TColor>(V),
                                                                                 Ident);
                                                         },
                                                         [](const QString& Ident, qint64& V) {
                                                             TColor C = 0;
                                                             if (!IdentToColor(Ident, C))
                                                                 return false;
                                                             V = C;
                                                             return true;
                                                         }});
        return true;
    }();
    (void)Registered;
}

namespace {
const bool IdentsRegistered = (RegisterColorIdents(), true);
} // namespace

quint32 ColorToRGB(TColor Color)
{
    // clHighlight, 0x8000000D, is negative as a qint32, and its low byte 13 picks 0xD77800.
    if (Color < 0)
        return SystemColor(Color & 0xFF);
    if (Color == clNone || Color == clDefault)
        return 0xFFFFFF;
    return static_cast<quint32>(Color) & 0xFFFFFF;
}

QRgb ColorToQRgb(TColor Color)
{
    const quint32 C = ColorToRGB(Color);
    // qRgb takes red, green, blue in that order; clRed, 0x0000FF, gives red 255, green 0, blue 0.
    return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& Color)
{
    // Packs back into 0x00BBGGRR with the alpha channel dropped; pure blue gives 0xFF0000, which
    // is clBlue.
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

bool IdentToColor(const QString& Ident, TColor& Color)
{
    // Names match regardless of case, so "CLRED" gives clRed.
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

} // namespace folio
