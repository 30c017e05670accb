#pragma once
// What one font face's layout tables do to the glyphs of a horizontal run.

#include "platform/core/visibility.h"
#include <QRawFont>

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace folio {

// Reads a face's substitution and positioning tables (as Qt's engine shapes with them) once and tells,
// glyph by glyph, whether shaping leaves the glyph at its own advance (plain), may adjust it against its
// neighbour by plain pair kerning (kerned), or may do anything that depends on more than the neighbour
// (context: any substitution input, marks, ligatures, positioning other than pair kerning). Faces shaped
// by state machines (AAT), variable faces and damaged tables are not usable: every glyph is context then.
class FOLIO_EXPORT TFaceLayout
{
public:
    enum TGlyphKind : std::uint8_t { gkPlain, gkKerned, gkContext };

    explicit TFaceLayout(const QRawFont& Raw);
    ~TFaceLayout();
    TFaceLayout(const TFaceLayout&) = delete;
    TFaceLayout& operator=(const TFaceLayout&) = delete;

    bool Usable() const { return FUsable; }
    TGlyphKind Kind(std::uint32_t Glyph) const;
    const QRawFont& Raw() const { return FRaw; }

private:
    void Analyse();

    QRawFont FRaw;
    struct THbFace;
    std::unique_ptr<THbFace> FHb;
    bool FUsable = false;
    bool FAllKerned = false;                          // old-style kerning: every pair may be adjusted
    std::unordered_set<std::uint32_t> FContextGlyphs; // glyphs whose shaping may look past a neighbour
    std::unordered_set<std::uint32_t> FKernGlyphs;    // glyphs named by pair kerning
};

} // namespace folio
