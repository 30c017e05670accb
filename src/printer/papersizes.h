#pragma once
// Named paper sizes, page orientation, paper bins, the paper table and the paper guess made from a stored
// page.

#include "platform/core/visibility.h"
#include <QList>
#include <QObject>
#include <optional>

namespace folio {

namespace paper {
Q_NAMESPACE_EXPORT(FOLIO_EXPORT)

// Paper sizes in stored-definition order; ordinals 1 to 68 follow the Windows DMPAPER codes.
enum class TQRPaperSize : quint8 {
    Default,
    Letter,
    LetterSmall,
    Tabloid,
    Ledger,
    Legal,
    Statement,
    Executive,
    A3,
    A4,
    A4Small,
    A5,
    B4,
    B5,
    Folio,
    Quarto,
    qr10X14,
    qr11X17,
    Note,
    Env9,
    Env10,
    Env11,
    Env12,
    Env14,
    CSheet,
    DSheet,
    ESheet,
    EnvDL,
    EnvC5,
    EnvC3,
    EnvC4,
    EnvC6,
    EnvC65,
    EnvB4,
    EnvB5,
    EnvB6,
    EnvItaly,
    EnvMonarch,
    EnvPersonal,
    FanfoldUSStd,
    FanfoldGerStd,
    FanfoldGerLegal,
    B4ISO,
    PostcardJap,
    qr9X11,
    qr10X11,
    qr15X11,
    EnvInvite,
    Reserved1,
    Reserved2,
    LetterExtra,
    LegalExtra,
    TabloidExtra,
    A4Extra,
    LetterTrans,
    A4Trans,
    LetterExtraTrans,
    SuperASuperAA4,
    SuperBSuperBA3,
    LetterPlus,
    A4Plus,
    A5Trans,
    B5Trans,
    A3Extra,
    A5Extra,
    B5Extra,
    A2,
    A3Trans,
    A3ExtraTrans,
    Custom
};
Q_ENUM_NS(TQRPaperSize)

// How the paper lies.
enum class TPrinterOrientation : quint8 { poPortrait, poLandscape };
Q_ENUM_NS(TPrinterOrientation)

// The paper bin a job takes its sheets from.
enum class TQRBin : quint8 {
    First,
    Upper,
    Lower,
    Middle,
    Manual,
    Envelope,
    EnvManual,
    Auto,
    Tractor,
    SmallFormat,
    LargeFormat,
    LargeCapacity,
    Cassette,
    Last
};
Q_ENUM_NS(TQRBin)
} // namespace paper

using paper::TPrinterOrientation;
using paper::TQRBin;
using paper::TQRPaperSize;

// Portrait width and length of a named paper in millimetres.
struct FOLIO_EXPORT TQRPaperDimensions
{
    long double Width;
    long double Length;
};

// Ordinal of the first and last paper in the table.
constexpr int FirstTablePaper = 1;
constexpr int LastTablePaper = 68;

// True for the sizes that have a row in the paper table (neither Default nor Custom).
FOLIO_EXPORT bool HasPaperDimensions(TQRPaperSize Size);
// The table row of a named paper; Default and Custom have none and yield zero.
FOLIO_EXPORT TQRPaperDimensions PaperDimensions(TQRPaperSize Size);

// One paper the first stored page matched, in the order the loader applies them.
struct FOLIO_EXPORT TQRPaperMatch
{
    TQRPaperSize Size;
    TPrinterOrientation Orientation;
    bool operator==(const TQRPaperMatch&) const = default;
};

// Every paper among Letter to ESheet whose size, in steps of 4 mm, matches a page WidthPixels by
// HeightPixels screen pixels at PixelsPerInch; portrait before landscape for each paper, papers in table
// order. The loader tries them in this order, so the last one the device accepts wins.
FOLIO_EXPORT QList<TQRPaperMatch> PaperMatches(int WidthPixels, int HeightPixels, int PixelsPerInch);

// The paper a page of WidthPixels by HeightPixels at PixelsPerInch was made for: the first in table order
// (so the common paper before its "Small" twin of the same size) whose size, at that resolution, is within
// a pixel of the page's either way round. None for a page of no paper's size.
FOLIO_EXPORT std::optional<TQRPaperMatch> PaperOfPage(int WidthPixels, int HeightPixels, int PixelsPerInch);

} // namespace folio
