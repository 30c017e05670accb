#pragma once
// Text metrics of Qt fonts, measured once and shared.

#include "platform/core/visibility.h"
#include <QFont>
#include <QString>

namespace folio {

// Text metrics at a fixed pixel size, shared by every canvas (user-interface thread only).
class FOLIO_EXPORT TFontMetricsCache
{
public:
    struct TEntry
    {
        QFont Font;
        int Id = -1; // the font's number in the cache; -1 past its limit (then nothing is remembered)
        int Ascent = 0;
        int Descent = 0;
        int Height = 0;
        bool HasAdvances = false;
        // Latin-1 advances, for the per-character spacing of recorded text; -1 for the control characters
        // (CharAdvance measures those).
        short Advance[256] = {};
    };
    // The metrics of a Qt font built by MakeQFont, with the Latin-1 advances when asked for. Copy what
    // you keep: the reference is valid only until the next call.
    static const TEntry& Get(const QFont& Font, bool WithAdvances = false);
    static int TextWidth(const QFont& Font, const QString& Text);
    static int TextHeight(const QFont& Font, const QString& Text);
    static int CharAdvance(const QFont& Font, const TEntry& E, char32_t Char);
};

} // namespace folio
