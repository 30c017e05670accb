#pragma once
// Exact text widths of one font without shaping each text.

#include "platform/core/visibility.h"
#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

class QRawFont;

namespace folio {

class TFaceLayout;

// Widths of texts in one font as Qt's text engine measures them, computed as the sum of each character's
// advance and the adjustment of each adjacent pair, for Latin text and for Chinese, Japanese and Korean
// text (Han, Kana, Hangul syllables, Bopomofo, their punctuation and full-width forms) mixed with it.
//
// It follows what Qt does with a text: the text is cut into runs by script (characters every script shares,
// such as digits, spaces and punctuation, join the run before them, or the first run when they lead), and
// each character of a run is drawn from the first face that has it among the font's own face and the
// fallback faces of the run's script; neighbours from one face are shaped together, faces apart. So each
// character's face and advance are learnt once per script from Qt itself (which face it takes for the
// character), and each face's layout tables are read once (TFaceLayout) to find the glyphs whose shaping
// may depend on more than their neighbour. Texts with such a glyph, a character no face has, a script
// other than those above, a control or format character, or a length where Qt splits its runs, are left
// to the caller (TextWidth answers -1). Advances and pair adjustments are measured by Qt itself, in its
// 1/64-pixel units, the first time they are needed.
class FOLIO_EXPORT TTextWidthModel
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

    // The scripts of the runs the model follows. Characters every script shares (Common) take the script
    // of their run; a text of nothing else is a run of its own kind. scNone: a character the model leaves
    // to Qt wherever it stands.
    enum TScript : std::uint8_t {
        scCommon,
        scLatin,
        scHan,
        scHiragana,
        scKatakana,
        scHangul,
        scBopomofo,
        ScriptCount,
        scNone = 0xFF
    };
    static TScript ScriptOf(char16_t C) { return static_cast<TScript>(ScriptTable()[C]); }

private:
    // Qt picks faces for Latin runs and for runs of shared characters alike; every other script has its
    // own fallback faces. Character knowledge is kept per such face list.
    static constexpr int FaceLists = ScriptCount - 1;
    static const std::uint8_t* ScriptTable(); // TScript of every UTF-16 unit
    static int FaceList(TScript S) { return S <= scLatin ? 0 : S - 1; }

    enum TCharState : std::uint8_t { csUnknown, csPlain, csKerned, csOther };
    struct TCharInfo
    {
        std::int32_t Advance = 0; // 1/64 pixel
        TCharState State = csUnknown;
        std::uint8_t Face = 0; // index into FFaces
    };
    using TBlock = std::array<TCharInfo, 256>;

    // What is known of a character in a run of Run's face list, learnt the first time it is met.
    const TCharInfo& Info(int List, char16_t C)
    {
        if (const TBlock* Block = FBlocks[List][C >> 8].get()) {
            const TCharInfo& I = (*Block)[C & 0xFF];
            if (I.State != csUnknown)
                return I;
        }
        return NewInfo(List, C);
    }
    const TCharInfo& NewInfo(int List, char16_t C);
    void Classify(int List, char16_t C, TCharInfo& I);
    // The adjustment of a pair of kerned characters of one face in a run of Run, measured the first time
    // it is met; NoPair when it cannot be measured.
    std::int32_t Pair(TScript Run, char16_t A, char16_t B)
    {
        if (A < 256 && B < 256 && FLatinPairs[Run]) {
            const std::int32_t Known = FLatinPairs[Run][(A << 8) | B];
            if (Known != NoPair)
                return Known;
        }
        return NewPair(Run, A, B);
    }
    std::int32_t NewPair(TScript Run, char16_t A, char16_t B);
    static constexpr std::int32_t NoPair = std::numeric_limits<std::int32_t>::min();
    // A character of Run's own script that puts shared characters in front of it into a run of Run; one
    // whose glyph no pair adjusts when there is one. 0 when the faces have none the model can use.
    char16_t Probe(TScript Run);
    int FaceIndex(const QRawFont& Raw);
    bool ProbeGlyph(const QString& Text, QRawFont& Raw, std::uint32_t& Glyph) const;
    std::int64_t Measure64(const QString& Text) const;

    QFont FFont;
    QFontMetricsF FMetrics;
    bool FUsable = false;
    std::array<std::array<std::unique_ptr<TBlock>, 256>, FaceLists> FBlocks;
    std::vector<std::unique_ptr<TFaceLayout>> FFaces; // the font's own face first, then fallbacks as met
    std::array<char16_t, ScriptCount> FProbes{};      // 0 while not chosen, 0xFFFF when there is none
    // Pairs of Latin-1 characters (nearly all Western text, and the digits and punctuation of any text) sit
    // in a table per run script, 256 x 256, NoPair until measured; all others in a map.
    std::array<std::unique_ptr<std::int32_t[]>, ScriptCount> FLatinPairs;
    const std::uint8_t* FScripts = ScriptTable();
    std::unordered_map<std::uint64_t, std::int32_t> FPairs;
};

} // namespace folio
