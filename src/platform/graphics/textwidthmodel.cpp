#include "platform/graphics/textwidthmodel.h"

#include "platform/graphics/facelayout.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace folio {

namespace {

using TScript = TTextWidthModel::TScript;

// Hangul jamo that the shaper composes into syllables with their neighbours.
bool ConjoiningJamo(char16_t C)
{
    return (C >= 0x1100 && C <= 0x11FF) || (C >= 0xA960 && C <= 0xA97F) || (C >= 0xD7B0 && C <= 0xD7FF);
}

TScript ScriptClass(char16_t C)
{
    const QChar Q(C);
    // Fraction slashes make the shaper form fractions of the digits around them.
    if (Q.isSurrogate() || C == 0x2044 || C == 0x2215 || C == 0xFFFC || ConjoiningJamo(C))
        return TTextWidthModel::scNone;
    switch (Q.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return TTextWidthModel::scNone;
    default:
        break;
    }
    // Runs left to right only: letters, the numbers, separators and neutral punctuation around them.
    switch (Q.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
    case QChar::DirWS:
        break;
    default:
        return TTextWidthModel::scNone;
    }
    switch (Q.script()) {
    case QChar::Script_Common:
        return TTextWidthModel::scCommon;
    case QChar::Script_Latin:
        return TTextWidthModel::scLatin;
    case QChar::Script_Han:
        return TTextWidthModel::scHan;
    case QChar::Script_Hiragana:
        return TTextWidthModel::scHiragana;
    case QChar::Script_Katakana:
        return TTextWidthModel::scKatakana;
    case QChar::Script_Hangul:
        return TTextWidthModel::scHangul;
    case QChar::Script_Bopomofo:
        return TTextWidthModel::scBopomofo;
    default:
        return TTextWidthModel::scNone;
    }
}

// Characters that are common in their script and plain in most faces, tried in order as probes.
const char16_t* ProbeCandidates(TScript S)
{
    switch (S) {
    case TTextWidthModel::scLatin:
        return u"nmuoaeihl";
    case TTextWidthModel::scHan:
        return u"\u4E00\u4E2D\u4EBA\u65E5\u56FD\u7684";
    case TTextWidthModel::scHiragana:
        return u"\u3042\u3044\u3046\u306E\u3057";
    case TTextWidthModel::scKatakana:
        return u"\u30A2\u30A4\u30A6\u30F3\u30B7";
    case TTextWidthModel::scHangul:
        return u"\uAC00\uB098\uB2E4\uD55C\uC774";
    case TTextWidthModel::scBopomofo:
        return u"\u3105\u3106\u3107\u3108";
    default:
        return u"";
    }
}

TScript ListScript(int List)
{
    return List == 0 ? TTextWidthModel::scLatin : static_cast<TScript>(List + 1);
}

// Faces are told apart by what they are, not by the engine object that carries them: Qt may carry one face
// in several engines, and shapes each engine's characters apart only from characters of other faces.
bool SameFace(const QRawFont& A, const QRawFont& B)
{
    return A.familyName() == B.familyName() && A.styleName() == B.styleName() &&
           A.pixelSize() == B.pixelSize() && A.weight() == B.weight() && A.style() == B.style() &&
           A.fontTable("head") == B.fontTable("head");
}

constexpr size_t MaxFaces = 32;

} // namespace

const std::uint8_t* TTextWidthModel::ScriptTable()
{
    static const std::array<std::uint8_t, 65536> Table = [] {
        std::array<std::uint8_t, 65536> T{};
        for (int C = 0; C < 65536; ++C)
            T[size_t(C)] = ScriptClass(char16_t(C));
        return T;
    }();
    return Table.data();
}

TTextWidthModel::TTextWidthModel(const QFont& Font) : FFont(Font), FMetrics(Font)
{
    // Attributes under which Qt changes the text or spaces it apart are left to Qt.
    if (Font.capitalization() != QFont::MixedCase || Font.letterSpacing() != 0 || Font.wordSpacing() != 0)
        return;
    const QRawFont Own = QRawFont::fromFont(Font, QFontDatabase::Latin);
    if (!Own.isValid())
        return;
    const int Face = FaceIndex(Own);
    FUsable = Face == 0 && FFaces[0]->Usable();
}

TTextWidthModel::~TTextWidthModel() = default;

std::int64_t TTextWidthModel::Measure64(const QString& Text) const
{
    return std::llround(FMetrics.horizontalAdvance(Text) * 64.0);
}

int TTextWidthModel::FaceIndex(const QRawFont& Raw)
{
    for (size_t I = 0; I < FFaces.size(); ++I)
        if (SameFace(FFaces[I]->Raw(), Raw))
            return static_cast<int>(I);
    if (FFaces.size() >= MaxFaces)
        return -1;
    FFaces.push_back(std::make_unique<TFaceLayout>(Raw));
    return static_cast<int>(FFaces.size() - 1);
}

bool TTextWidthModel::ProbeGlyph(const QString& Text, QRawFont& Raw, std::uint32_t& Glyph) const
{
    QTextLayout Layout(Text, FFont);
    Layout.beginLayout();
    Layout.createLine();
    Layout.endLayout();
    const QList<QGlyphRun> Runs = Layout.glyphRuns(0, 1);
    if (Runs.size() != 1)
        return false;
    const QList<quint32> Glyphs = Runs[0].glyphIndexes();
    if (Glyphs.size() != 1 || Glyphs[0] == 0)
        return false; // several glyphs, or one that no face has
    Raw = Runs[0].rawFont();
    Glyph = Glyphs[0];
    return true;
}

char16_t TTextWidthModel::Probe(TScript Run)
{
    char16_t& Known = FProbes[Run];
    if (Known == 0) {
        Known = 0xFFFF;
        char16_t Kerned = 0;
        for (const char16_t* C = ProbeCandidates(Run); *C; ++C) {
            const TCharInfo& I = Info(FaceList(Run), *C);
            if (I.State == csPlain) {
                Known = *C;
                break;
            }
            if (I.State == csKerned && !Kerned)
                Kerned = *C;
        }
        if (Known == 0xFFFF && Kerned)
            Known = Kerned;
    }
    return Known == 0xFFFF ? 0 : Known;
}

void TTextWidthModel::Classify(int List, char16_t C, TCharInfo& I)
{
    I.State = csOther;
    const TScript Own = ScriptOf(C);
    if (Own == scNone || (Own != scCommon && FaceList(Own) != List))
        return;
    // Qt takes the face of a character by the script of its run. A character of a script of its own always
    // stands in a run of that script, and a shared one alone stands in a run of shared characters, which
    // takes the faces of Latin runs; in another script's run it is measured in front of that script's probe.
    QString Text(QChar{C});
    char16_t Context = 0;
    if (Own == scCommon && List != 0) {
        Context = Probe(ListScript(List));
        if (!Context)
            return;
        Text += QChar(Context);
    }
    QRawFont Raw;
    std::uint32_t Glyph = 0;
    if (!ProbeGlyph(Text, Raw, Glyph))
        return;
    const int Face = FaceIndex(Raw);
    if (Face < 0)
        return;
    const TFaceLayout::TGlyphKind Kind = FFaces[size_t(Face)]->Kind(Glyph);
    if (Kind == TFaceLayout::gkContext)
        return;
    std::int64_t Advance = Measure64(Text);
    if (Context) {
        // The probe adds only its own advance when no pair can join it to the character.
        const TCharInfo& P = Info(List, Context);
        if (P.State == csOther || (P.State == csKerned && Kind == TFaceLayout::gkKerned && P.Face == Face))
            return;
        Advance -= P.Advance;
    }
    I.Advance = static_cast<std::int32_t>(Advance);
    I.Face = static_cast<std::uint8_t>(Face);
    I.State = Kind == TFaceLayout::gkKerned ? csKerned : csPlain;
}

const TTextWidthModel::TCharInfo& TTextWidthModel::NewInfo(int List, char16_t C)
{
    std::unique_ptr<TBlock>& Block = FBlocks[size_t(List)][C >> 8];
    if (!Block)
        Block = std::make_unique<TBlock>();
    TCharInfo& I = (*Block)[C & 0xFF];
    if (I.State == csUnknown)
        Classify(List, C, I);
    return I;
}

std::int32_t TTextWidthModel::NewPair(TScript Run, char16_t A, char16_t B)
{
    // Bounded for faces that kern thousands of glyphs: past it pairs are measured each time.
    constexpr size_t MaxPairs = size_t(1) << 20;
    const bool Latin1 = A < 256 && B < 256;
    std::int32_t* Slot = nullptr;
    const std::uint64_t Key = (std::uint64_t(Run) << 32) | (std::uint32_t(A) << 16) | B;
    if (Latin1) {
        std::unique_ptr<std::int32_t[]>& Table = FLatinPairs[Run];
        if (!Table) {
            Table = std::make_unique<std::int32_t[]>(256 * 256);
            std::fill_n(Table.get(), 256 * 256, NoPair);
        }
        Slot = &Table[(A << 8) | B];
        if (*Slot != NoPair)
            return *Slot;
    } else {
        const auto It = FPairs.find(Key);
        if (It != FPairs.end())
            return It->second;
    }
    const int List = FaceList(Run);
    const std::int64_t AdvanceA = Info(List, A).Advance;
    const QChar Both[2] = {QChar(A), QChar(B)};
    std::int64_t Adjust = 0;
    if (Run != scCommon && ScriptOf(A) == scCommon) {
        // A shared first character joins the run only in front of a character of the run's script. The
        // probe's own pair with B (if any) is the same with and without A, and cancels out.
        const char16_t Context = Probe(Run);
        if (!Context)
            return NoPair;
        const QChar Three[3] = {QChar(A), QChar(B), QChar(Context)};
        Adjust = Measure64(QString(Three, 3)) - Measure64(QString(Three + 1, 2)) - AdvanceA;
    } else {
        Adjust = Measure64(QString(Both, 2)) - AdvanceA - Info(List, B).Advance;
    }
    const auto Value = static_cast<std::int32_t>(Adjust);
    if (Slot)
        *Slot = Value;
    else if (FPairs.size() < MaxPairs)
        FPairs.emplace(Key, Value);
    return Value;
}

int TTextWidthModel::TextWidth(const QString& Text)
{
    if (!FUsable || Text.size() > MaxLength)
        return -1;
    const auto* S = reinterpret_cast<const char16_t*>(Text.utf16());
    const qsizetype N = Text.size();
    // Shared characters in front of the first character of a script of its own join its run.
    TScript Run = scCommon;
    for (qsizetype K = 0; K < N; ++K) {
        const auto Own = static_cast<TScript>(FScripts[S[K]]);
        if (Own != scCommon) {
            if (Own == scNone)
                return -1;
            Run = Own;
            break;
        }
    }
    std::int64_t Sum = 0;
    char16_t Previous = 0;
    int PreviousFace = -1; // the face of the previous character when it is kerned
    for (qsizetype K = 0; K < N; ++K) {
        const char16_t C = S[K];
        const auto Own = static_cast<TScript>(FScripts[C]);
        if (Own != Run && Own != scCommon) {
            if (Own == scNone)
                return -1;
            // A new run: runs are shaped apart.
            Run = Own;
            PreviousFace = -1;
        }
        const TCharInfo& I = Info(FaceList(Run), C);
        if (I.State == csOther)
            return -1;
        Sum += I.Advance;
        if (I.State == csKerned) {
            // Neighbours from one face are shaped together, from different faces apart.
            if (PreviousFace == I.Face) {
                const std::int32_t Adjust = Pair(Run, Previous, C);
                if (Adjust == NoPair)
                    return -1;
                Sum += Adjust;
            }
            PreviousFace = I.Face;
        } else
            PreviousFace = -1;
        Previous = C;
    }
    // Qt rounds its 1/64-pixel total half up.
    return static_cast<int>((Sum + 32) >> 6);
}

} // namespace folio
