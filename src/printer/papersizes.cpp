// The paper table and the paper guess of the report-file loader.
#include "printer/papersizes.h"

#include <cmath>

namespace folio {

namespace {
// One row of the paper table: the paper it describes and its portrait width then length in millimetres.
struct TPaperRow
{
    // The paper this row describes; RowsInOrdinalOrder checks that its ordinal equals its index
    // plus one.
    TQRPaperSize Size;
    TQRPaperDimensions Dimensions;
};

// Rows for ordinals 1 to 68, exactly as the definitions expect them (some rows are wider than long on
// purpose).
constexpr TPaperRow PaperTable[LastTablePaper] = {
    {TQRPaperSize::Letter, {215.9L, 279.4L}},
    {TQRPaperSize::LetterSmall, {215.9L, 279.4L}},
    {TQRPaperSize::Tabloid, {279.4L, 431.8L}},
    {TQRPaperSize::Ledger, {431.8L, 279.4L}},
    {TQRPaperSize::Legal, {215.9L, 355.6L}},
    {TQRPaperSize::Statement, {139.7L, 215.9L}},
    {TQRPaperSize::Executive, {190.5L, 254L}},
    {TQRPaperSize::A3, {297L, 420L}},
    {TQRPaperSize::A4, {210L, 297L}},
    {TQRPaperSize::A4Small, {210L, 297L}},
    {TQRPaperSize::A5, {148L, 210L}},
    {TQRPaperSize::B4, {250L, 354L}},
    {TQRPaperSize::B5, {182L, 257L}},
    {TQRPaperSize::Folio, {215.9L, 330.2L}},
    {TQRPaperSize::Quarto, {215L, 275L}},
    {TQRPaperSize::qr10X14, {254L, 355.6L}},
    {TQRPaperSize::qr11X17, {279.4L, 431.8L}},
    {TQRPaperSize::Note, {215.9L, 279.4L}},
    {TQRPaperSize::Env9, {98.43L, 225.4L}},
    {TQRPaperSize::Env10, {104.8L, 241.3L}},
    {TQRPaperSize::Env11, {114.3L, 263.5L}},
    {TQRPaperSize::Env12, {120.7L, 279.4L}},
    {TQRPaperSize::Env14, {127L, 292.1L}},
    {TQRPaperSize::CSheet, {431.8L, 558.8L}},
    {TQRPaperSize::DSheet, {558.8L, 863.6L}},
    {TQRPaperSize::ESheet, {863.6L, 1117.6L}},
    {TQRPaperSize::EnvDL, {110L, 220L}},
    {TQRPaperSize::EnvC5, {162L, 229L}},
    {TQRPaperSize::EnvC3, {324L, 458L}},
    {TQRPaperSize::EnvC4, {229L, 324L}},
    {TQRPaperSize::EnvC6, {114L, 162L}},
    {TQRPaperSize::EnvC65, {114L, 229L}},
    {TQRPaperSize::EnvB4, {250L, 353L}},
    {TQRPaperSize::EnvB5, {176L, 250L}},
    {TQRPaperSize::EnvB6, {176L, 125L}},
    {TQRPaperSize::EnvItaly, {110L, 230L}},
    {TQRPaperSize::EnvMonarch, {98.43L, 190.5L}},
    {TQRPaperSize::EnvPersonal, {92.01L, 165.1L}},
    {TQRPaperSize::FanfoldUSStd, {377.8L, 279.4L}},
    {TQRPaperSize::FanfoldGerStd, {215.9L, 304.8L}},
    {TQRPaperSize::FanfoldGerLegal, {215.9L, 330.2L}},
    {TQRPaperSize::B4ISO, {250L, 353L}},
    {TQRPaperSize::PostcardJap, {100L, 148L}},
    {TQRPaperSize::qr9X11, {228.6L, 279.4L}},
    {TQRPaperSize::qr10X11, {254L, 279.4L}},
    {TQRPaperSize::qr15X11, {381L, 279.4L}},
    {TQRPaperSize::EnvInvite, {220L, 220L}},
    {TQRPaperSize::Reserved1, {100L, 100L}},
    {TQRPaperSize::Reserved2, {100L, 100L}},
    {TQRPaperSize::LetterExtra, {241.3L, 304.8L}},
    {TQRPaperSize::LegalExtra, {241.3L, 381L}},
    {TQRPaperSize::TabloidExtra, {296.9L, 457.2L}},
    {TQRPaperSize::A4Extra, {236L, 322L}},
    {TQRPaperSize::LetterTrans, {279.4L, 215.9L}},
    {TQRPaperSize::A4Trans, {297L, 210L}},
    {TQRPaperSize::LetterExtraTrans, {304.8L, 241.3L}},
    {TQRPaperSize::SuperASuperAA4, {227L, 356L}},
    {TQRPaperSize::SuperBSuperBA3, {305L, 487L}},
    {TQRPaperSize::LetterPlus, {215.9L, 322.3L}},
    {TQRPaperSize::A4Plus, {210L, 330L}},
    {TQRPaperSize::A5Trans, {210L, 148L}},
    {TQRPaperSize::B5Trans, {257L, 182L}},
    {TQRPaperSize::A3Extra, {322L, 445L}},
    {TQRPaperSize::A5Extra, {174L, 235L}},
    {TQRPaperSize::B5Extra, {201L, 276L}},
    {TQRPaperSize::A2, {420L, 594L}},
    {TQRPaperSize::A3Trans, {420L, 297L}},
    {TQRPaperSize::A3ExtraTrans, {445L, 322L}},
};

// Each row sits at its paper's ordinal, so the table can be indexed by it.
constexpr bool RowsInOrdinalOrder()
{
    for (int I = 0; I < LastTablePaper; ++I)
        if (static_cast<int>(PaperTable[I].Size) != I + FirstTablePaper)
            return false;
    return true;
}
// Moving a row, or reordering the enum, fails the build here instead of making every lookup
// silently return the wrong paper's size.
static_assert(RowsInOrdinalOrder());

// The loader only considers the common papers up to ESheet.
constexpr int LastGuessedPaper = 26;
} // namespace

bool HasPaperDimensions(TQRPaperSize Size)
{
    // The enum is stored as quint8, so the ordinal always fits an int; Default (0) and Custom (69)
    // fall outside 1 to 68.
    const int Ord = static_cast<int>(Size);
    return Ord >= FirstTablePaper && Ord <= LastTablePaper;
}

TQRPaperDimensions PaperDimensions(TQRPaperSize Size)
{
    if (!HasPaperDimensions(Size))
        return {0, 0};
    // Row index is the ordinal minus one, which the static_assert above guarantees: A4, ordinal 9,
    // is PaperTable[8], 210 by 297.
    return PaperTable[static_cast<int>(Size) - 1].Dimensions;
}

QList<TQRPaperMatch> PaperMatches(int WidthPixels, int HeightPixels, int PixelsPerInch)
{
    QList<TQRPaperMatch> Result;
    // A resolution of zero or below gives no matches, which also keeps Scale from being zero in
    // the divisions below.
    if (PixelsPerInch <= 0)
        return Result;
    // Screen pixels back to tenths of a millimetre, then to steps of 4 mm, the fraction cut off.
    const long double Scale = static_cast<long double>(PixelsPerInch) / 254.0L;
    // Example: an A4 page at 96 ppi is 794 by 1123 pixels; Scale is 96/254, so 794 pixels are
    // about 2100.8 tenths of a millimetre, and 2100.8 / 40 truncates to 52.
    const long double W = std::trunc(static_cast<long double>(WidthPixels) / Scale / 40.0L);
    const long double H = std::trunc(static_cast<long double>(HeightPixels) / Scale / 40.0L);
    for (int Ord = FirstTablePaper; Ord <= LastGuessedPaper; ++Ord) {
        const TQRPaperDimensions& P = PaperTable[Ord - 1].Dimensions;
        // The table's millimetres fall into the same 4 mm steps: A4's 210 / 4 = 52.5 truncates to
        // 52 and 297 / 4 = 74.25 to 74, matching that page's 52 and 74.
        const long double PW = std::trunc(P.Width / 4.0L);
        const long double PL = std::trunc(P.Length / 4.0L);
        const auto Size = static_cast<TQRPaperSize>(Ord);
        // Portrait and landscape are tested separately, and papers of equal size each match, so
        // the A4 page above yields both A4 and A4Small portrait.
        if (W == PW && H == PL)
            Result.append({Size, TPrinterOrientation::poPortrait});
        if (H == PW && W == PL)
            Result.append({Size, TPrinterOrientation::poLandscape});
    }
    return Result;
}

std::optional<TQRPaperMatch> PaperOfPage(int WidthPixels, int HeightPixels, int PixelsPerInch)
{
    // No paper is reported for a resolution of zero or below.
    if (PixelsPerInch <= 0)
        return std::nullopt;
    const long double PixelsPerMm = static_cast<long double>(PixelsPerInch) / 25.4L;
    auto Near = [](long double Mm, long double Scale, int Pixels) {
        // The tolerance is one pixel at the given resolution, so it narrows in millimetres as the
        // resolution rises.
        return std::fabs(Mm * Scale - Pixels) <= 1.0L;
    };
    // Unlike PaperMatches this searches the whole table and stops at the first paper that fits.
    for (int Ord = FirstTablePaper; Ord <= LastTablePaper; ++Ord) {
        const TQRPaperDimensions& P = PaperTable[Ord - 1].Dimensions;
        const auto Size = static_cast<TQRPaperSize>(Ord);
        // For the 794 by 1123 page at 96 ppi, 210 mm is about 793.7 pixels and 297 mm about
        // 1122.5, both within a pixel, so A4 portrait is returned before A4Small is tried.
        if (Near(P.Width, PixelsPerMm, WidthPixels) && Near(P.Length, PixelsPerMm, HeightPixels))
            return TQRPaperMatch{Size, TPrinterOrientation::poPortrait};
        // Portrait is tried first, so a square paper such as EnvInvite (220 by 220) is always
        // reported as portrait.
        if (Near(P.Length, PixelsPerMm, WidthPixels) && Near(P.Width, PixelsPerMm, HeightPixels))
            return TQRPaperMatch{Size, TPrinterOrientation::poLandscape};
    }
    return std::nullopt;
}

} // namespace folio
