#include "platform/graphics/fontmetricscache.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace folio {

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

} // namespace folio
