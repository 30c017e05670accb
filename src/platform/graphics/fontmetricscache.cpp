#include "platform/graphics/fontmetricscache.h"

#include "platform/graphics/textwidthmodel.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace folio {

namespace {

// Fonts are told apart by QFont's own equality, which covers everything that changes metrics and is far
// cheaper than comparing QFont::key() texts (those format every attribute, sizes as decimals).
struct TFontHash
{
    size_t operator()(const QFont& F) const noexcept { return qHash(F); }
};

// Measured texts per font: labels print the same few values over and over, and shaping a text costs far
// more than looking it up. The table is emptied when full so that it follows what is printed now.
struct TTextKey
{
    int FontId;
    bool Height; // a line height rather than a width
    QString Text;
    bool operator==(const TTextKey& O) const
    {
        return FontId == O.FontId && Height == O.Height && Text == O.Text;
    }
};

size_t qHash(const TTextKey& K, size_t Seed = 0) noexcept
{
    return qHashMulti(Seed, K.FontId, K.Height, K.Text);
}

constexpr qsizetype MaxMeasuredTexts = 65536;

bool IsControl(int C)
{
    return C < 0x20 || (C >= 0x7F && C < 0xA0);
}

QHash<TTextKey, int>& MeasuredTexts()
{
    static QHash<TTextKey, int> Texts;
    return Texts;
}

// Width models by font number: most texts are measured from their characters without shaping.
TTextWidthModel& WidthModel(int FontId, const QFont& Font)
{
    static std::vector<std::unique_ptr<TTextWidthModel>> Models;
    if (Models.size() <= static_cast<size_t>(FontId))
        Models.resize(FontId + 1);
    std::unique_ptr<TTextWidthModel>& M = Models[FontId];
    if (!M)
        M = std::make_unique<TTextWidthModel>(Font);
    return *M;
}

void RememberText(const TTextKey& Key, int Value)
{
    QHash<TTextKey, int>& Texts = MeasuredTexts();
    if (Texts.size() >= MaxMeasuredTexts)
        Texts.clear();
    Texts.insert(Key, Value);
}

} // namespace

const TFontMetricsCache::TEntry& TFontMetricsCache::Get(const QFont& Font, bool WithAdvances)
{
    // Foreign pictures can name any number of fonts: past this many the cache stops growing and the
    // metrics of further fonts are measured each time.
    constexpr size_t MaxEntries = 512;
    static std::unordered_map<QFont, TEntry, TFontHash> Cache; // node-based: entries stay where they are
    static TEntry Scratch;
    static TEntry* Last = nullptr;
    TEntry* E = nullptr;
    if (Last && Last->Font == Font)
        E = Last;
    else {
        const auto It = Cache.find(Font);
        if (It != Cache.end())
            E = &It->second;
        else {
            if (Cache.size() < MaxEntries) {
                E = &Cache[Font];
                E->Id = static_cast<int>(Cache.size());
            } else {
                Scratch = TEntry();
                E = &Scratch;
            }
            E->Font = Font;
            const QFontMetrics M(Font);
            E->Ascent = M.ascent();
            E->Descent = M.descent();
            E->Height = M.height();
        }
        Last = E;
    }
    if (WithAdvances && !E->HasAdvances) {
        const QFontMetrics M(Font);
        // Control characters are measured when they are drawn: most faces lack them, and looking for a
        // face that has each one costs more than everything else here together.
        for (int C = 0; C < 256; ++C)
            E->Advance[C] = IsControl(C) ? short(-1) : static_cast<short>(M.horizontalAdvance(QChar(C)));
        E->HasAdvances = true;
    }
    return *E;
}

int TFontMetricsCache::TextWidth(const QFont& Font, const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    const int Id = Get(Font).Id;
    if (Id < 0)
        return QFontMetrics(Font).horizontalAdvance(Text);
    const int Modelled = WidthModel(Id, Font).TextWidth(Text);
    if (Modelled >= 0)
        return Modelled;
    TTextKey Key{Id, false, Text};
    const auto It = MeasuredTexts().constFind(Key);
    if (It != MeasuredTexts().constEnd())
        return It.value();
    const int Width = QFontMetrics(Font).horizontalAdvance(Text);
    RememberText(Key, Width);
    return Width;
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
    const TTextKey Key{E.Id, true, Text};
    if (E.Id >= 0) {
        const auto It = MeasuredTexts().constFind(Key);
        if (It != MeasuredTexts().constEnd())
            return It.value();
    }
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
    const int Height = static_cast<int>(Ascent + Descent);
    if (Key.FontId >= 0)
        RememberText(Key, Height);
    return Height;
}

int TFontMetricsCache::CharAdvance(const QFont& Font, const TEntry& E, char32_t Char)
{
    if (Char < 256)
        return E.Advance[Char] >= 0 ? E.Advance[Char] : QFontMetrics(Font).horizontalAdvance(QChar(Char));
    // Other characters of the Basic Multilingual Plane sit in blocks of 256 per font (looked up for every
    // character of Chinese text, so a block costs one index where a hash would cost a probe), keyed by the
    // font's number in the cache (E belongs to Font); the rest in a map. A font past the cache's limit is
    // measured each time.
    constexpr int Unknown = std::numeric_limits<int>::min();
    using TBlock = std::array<int, 256>;
    static std::vector<std::array<std::unique_ptr<TBlock>, 256>> Blocks;
    static QHash<quint64, int> Astral;
    int* Slot = nullptr;
    const quint64 Key = (static_cast<quint64>(static_cast<quint32>(E.Id)) << 32) | Char;
    if (E.Id >= 0 && Char < 0x10000) {
        if (Blocks.size() <= static_cast<size_t>(E.Id))
            Blocks.resize(static_cast<size_t>(E.Id) + 1);
        std::unique_ptr<TBlock>& Block = Blocks[static_cast<size_t>(E.Id)][Char >> 8];
        if (!Block) {
            Block = std::make_unique<TBlock>();
            Block->fill(Unknown);
        }
        Slot = &(*Block)[Char & 0xFF];
        if (*Slot != Unknown)
            return *Slot;
    } else if (E.Id >= 0) {
        const auto It = Astral.constFind(Key);
        if (It != Astral.constEnd())
            return It.value();
    }
    const int A = QFontMetrics(Font).horizontalAdvance(QString::fromUcs4(&Char, 1));
    if (Slot)
        *Slot = A;
    else if (E.Id >= 0 && Astral.size() < 65536)
        Astral.insert(Key, A);
    return A;
}

} // namespace folio
