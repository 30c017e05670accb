#pragma once
// Exact text widths of one font without shaping each text.

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace folio {

// Widths of texts in one font as Qt's text engine measures them, computed as the sum of each character's
// advance and the adjustment of each adjacent pair. That sum is exact only where shaping is free of
// context, so the font's layout tables are read once to find the glyphs whose shaping may depend on more
// than their neighbour: glyphs any substitution can take as input, glyphs any positioning other than
// plain pair kerning can move, marks and ligatures. Texts with such a character, a character the face
// lacks (Qt would draw it from a fallback face), a script other than Latin (or common punctuation), a
// control or format character, or a length where Qt splits its runs, are left to the caller (TextWidth
// answers -1). Advances and pair adjustments are measured by Qt itself, in its 1/64-pixel units, the
// first time they are needed.
class TTextWidthModel
{
public:
    explicit TTextWidthModel(const QFont& Font);
    ~TTextWidthModel();
    TTextWidthModel(const TTextWidthModel&) = delete;
    TTextWidthModel& operator=(const TTextWidthModel&) = delete;

    // QFontMetrics(Font).horizontalAdvance(Text), or -1 when the text is not one the model covers.
    int TextWidth(const QString& Text);
    // False when nothing of the font is covered (a variable or AAT face, or attributes that change text).
    bool Usable() const { return FUsable; }

    // Texts longer than this go to Qt: its text engine cuts long runs into pieces that are shaped apart.
    static constexpr qsizetype MaxLength = 1000;

private:
    enum TCharState : std::uint8_t { csUnknown, csPlain, csKerned, csOther };
    struct TCharInfo
    {
        std::int32_t Advance = 0; // 1/64 pixel
        TCharState State = csUnknown;
    };
    using TBlock = std::array<TCharInfo, 256>;

    // What is known of a character, classified the first time it is met.
    const TCharInfo& Info(char16_t C)
    {
        if (const TBlock* Block = FBlocks[C >> 8].get()) {
            const TCharInfo& I = (*Block)[C & 0xFF];
            if (I.State != csUnknown)
                return I;
        }
        return NewInfo(C);
    }
    const TCharInfo& NewInfo(char16_t C);
    void Classify(char16_t C, TCharInfo& I);
    // The adjustment of a pair of kerned characters, measured the first time it is met.
    std::int32_t Pair(char16_t A, char16_t B)
    {
        if (A < 256 && B < 256 && FLatinPairs) {
            const std::int32_t Known = FLatinPairs[(A << 8) | B];
            if (Known != NoPair)
                return Known;
        }
        return NewPair(A, B);
    }
    std::int32_t NewPair(char16_t A, char16_t B);
    static constexpr std::int32_t NoPair = std::numeric_limits<std::int32_t>::min();
    std::int64_t Measure64(const QString& Text) const;
    void AnalyseLayout();

    QFont FFont;
    QFontMetricsF FMetrics;
    bool FUsable = false;
    std::array<std::unique_ptr<TBlock>, 256> FBlocks;
    std::unordered_set<std::uint32_t> FContextGlyphs;       // glyphs whose shaping may look past a neighbour
    std::unordered_set<std::uint32_t> FKernGlyphs;          // glyphs named by pair kerning
    std::unordered_map<std::uint32_t, std::int32_t> FPairs; // pairs with a character past Latin-1
    std::unique_ptr<std::int32_t[]> FLatinPairs;            // 256 x 256, NoPair until measured
    struct TFace;
    std::unique_ptr<TFace> FFace;
};

} // namespace folio
