#pragma once
// Colours as stored in definitions and pictures, and their names.

#include "platform/core/visibility.h"
#include <QRgb>
#include <QString>
#include <QtGlobal>

class QColor;

namespace folio {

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
FOLIO_EXPORT quint32 ColorToRGB(TColor Color);
FOLIO_EXPORT QRgb ColorToQRgb(TColor Color);
FOLIO_EXPORT TColor QColorToColor(const QColor& Color);
// "clRed" <-> clRed; unknown names fail, unnamed colours have no identifier.
FOLIO_EXPORT bool IdentToColor(const QString& Ident, TColor& Color);
FOLIO_EXPORT bool ColorToIdent(TColor Color, QString& Ident);

// Registers the colour names ("clRed") for stored definitions; called at start-up (idempotent).
FOLIO_EXPORT void RegisterColorIdents();

} // namespace folio
