#pragma once
// TPdfFont: one font face embedded in a PDF as a subset holding only the glyphs the pages used.

#include "platform/core/visibility.h"
#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <vector>

namespace folio {

class TPdfDocument;

// Text is written as two-byte glyph indexes (Identity-H); the embedded subset keeps the original glyph
// numbers, so page content can be written before the subset is made. A ToUnicode map gives each glyph its
// characters back, so that the text stays selectable and searchable.
class FOLIO_EXPORT TPdfFont
{
public:
    // Raw: the face at any size; ObjectNumber: the reserved number of the font's dictionary; Tag: six
    // capital letters that mark the subset.
    TPdfFont(const QRawFont& Raw, int ObjectNumber, const QByteArray& Tag);

    int ObjectNumber() const { return FObject; }
    // The face's glyph of a character; 0 when the face has none.
    quint16 Glyph(char32_t Char);
    // Advance width of a glyph in thousandths of the em.
    double Advance(quint16 Glyph);
    // Notes that Glyph shows Text (for the ToUnicode map) and that the subset needs it.
    void Use(quint16 Glyph, char32_t Char);
    double Ascent() const { return FAscent; }   // thousandths of the em
    double Descent() const { return FDescent; } // thousandths of the em, positive
    QString FamilyName() const { return FRaw.familyName(); }

    // Subsets the face with HarfBuzz and writes the font's objects. Raises EPlatformError when the face
    // cannot be subset.
    void Write(TPdfDocument& Document);

private:
    QRawFont FRaw;
    int FObject;
    QByteArray FBaseName; // "ABCDEF+LiberationSans"
    double FAscent = 800, FDescent = 200;
    std::vector<qint32> FBmpGlyphs; // glyph of each BMP character, -1 while not looked up
    QHash<char32_t, quint16> FOtherGlyphs;
    std::vector<float> FAdvances;   // by glyph, -1 while not measured
    std::vector<char32_t> FUnicode; // by glyph, 0 while unused
};

} // namespace folio
