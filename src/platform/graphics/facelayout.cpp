// TFaceLayout: the glyphs of a face that shaping changes beyond their advance, read from its layout tables.
#include "platform/graphics/facelayout.h"

#include <QByteArray>

#include <hb-ot.h>
#include <hb.h>

#include <vector>

namespace folio {

namespace {

// Tables are read through Qt so that the model sees exactly the face Qt's engine shapes with.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t Tag, void* User)
{
    const QRawFont* Raw = static_cast<const QRawFont*>(User);
    const char Name[5] = {static_cast<char>(Tag >> 24), static_cast<char>(Tag >> 16),
                          static_cast<char>(Tag >> 8), static_cast<char>(Tag), 0};
    auto* Data = new QByteArray(Raw->fontTable(Name));
    if (Data->isEmpty()) {
        delete Data;
        return nullptr;
    }
    return hb_blob_create(Data->constData(), static_cast<unsigned>(Data->size()), HB_MEMORY_MODE_READONLY,
                          Data, [](void* P) { delete static_cast<QByteArray*>(P); });
}

// Big-endian reads of a layout table; every read is checked against the table's end.
class TTableReader
{
public:
    explicit TTableReader(hb_blob_t* Blob)
    {
        unsigned Length = 0;
        FData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(Blob, &Length));
        FSize = Length;
    }
    bool U16(size_t At, unsigned& V) const
    {
        if (!FData || At + 2 > FSize)
            return false;
        V = (unsigned(FData[At]) << 8) | FData[At + 1];
        return true;
    }
    bool U32(size_t At, size_t& V) const
    {
        unsigned Hi = 0, Lo = 0;
        if (!U16(At, Hi) || !U16(At + 2, Lo))
            return false;
        V = (size_t(Hi) << 16) | Lo;
        return true;
    }
    // The glyphs of a coverage table (both formats); false when the table is damaged.
    bool Coverage(size_t At, std::unordered_set<std::uint32_t>& Glyphs) const
    {
        unsigned Format = 0, Count = 0;
        if (!U16(At, Format) || !U16(At + 2, Count))
            return false;
        for (unsigned I = 0; I < Count; ++I) {
            if (Format == 1) {
                unsigned G = 0;
                if (!U16(At + 4 + 2 * size_t(I), G))
                    return false;
                Glyphs.insert(G);
            } else if (Format == 2) {
                unsigned First = 0, Last = 0;
                if (!U16(At + 4 + 6 * size_t(I), First) || !U16(At + 6 + 6 * size_t(I), Last) || Last < First)
                    return false;
                for (unsigned G = First; G <= Last; ++G)
                    Glyphs.insert(G);
            } else
                return false;
        }
        return true;
    }

private:
    const unsigned char* FData = nullptr;
    size_t FSize = 0;
};

constexpr hb_tag_t Tag(const char (&S)[5])
{
    return HB_TAG(S[0], S[1], S[2], S[3]);
}

// The features a horizontal left-to-right run gets without being asked for. The fraction features are left
// out: the shaper applies them only around a fraction slash, and the width model takes no text with one
// (nor with a division slash, which later shapers treat alike). Many faces, CJK faces among them, give
// their digits fraction forms: counting those lookups would take every digit away from the model.
const hb_tag_t DefaultFeatures[] = {Tag("abvm"), Tag("blwm"), Tag("ccmp"), Tag("locl"), Tag("mark"),
                                    Tag("mkmk"), Tag("rlig"), Tag("calt"), Tag("clig"), Tag("curs"),
                                    Tag("dist"), Tag("kern"), Tag("liga"), Tag("rclt"), Tag("rvrn"),
                                    Tag("ltra"), Tag("ltrm"), Tag("rand"), HB_TAG_NONE};

// The lookups a run can meet: those of the default features in every script and language, and the
// features every language system requires whatever its tag.
void CollectRunLookups(hb_face_t* Face, hb_tag_t Table, hb_set_t* Lookups)
{
    hb_ot_layout_collect_lookups(Face, Table, nullptr, nullptr, DefaultFeatures, Lookups);
    const unsigned Scripts = hb_ot_layout_table_get_script_tags(Face, Table, 0, nullptr, nullptr);
    for (unsigned S = 0; S < Scripts; ++S) {
        const unsigned Languages = hb_ot_layout_script_get_language_tags(Face, Table, S, 0, nullptr, nullptr);
        for (unsigned L = 0; L <= Languages; ++L) {
            const unsigned Language = L == Languages ? HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX : L;
            unsigned Feature = 0;
            hb_tag_t FeatureTag = 0;
            if (!hb_ot_layout_language_get_required_feature(Face, Table, S, Language, &Feature, &FeatureTag))
                continue;
            unsigned Count = hb_ot_layout_feature_get_lookups(Face, Table, Feature, 0, nullptr, nullptr);
            std::vector<unsigned> Indexes(Count);
            hb_ot_layout_feature_get_lookups(Face, Table, Feature, 0, &Count, Indexes.data());
            for (unsigned I = 0; I < Count; ++I)
                hb_set_add(Lookups, Indexes[I]);
        }
    }
}

void AddAll(hb_set_t* From, std::unordered_set<std::uint32_t>& To)
{
    hb_codepoint_t G = HB_SET_VALUE_INVALID;
    while (hb_set_next(From, &G))
        To.insert(G);
}

// The glyphs of a lookup, from HarfBuzz's own walk of it: only its input glyphs when Surroundings is false
// (a lookup changes nothing but the glyphs it takes as input; context around them is only looked at).
void CollectLookupGlyphs(hb_face_t* Face, hb_tag_t Table, unsigned Lookup, bool Surroundings,
                         std::unordered_set<std::uint32_t>& To)
{
    hb_set_t* Before = hb_set_create();
    hb_set_t* Input = hb_set_create();
    hb_set_t* After = hb_set_create();
    hb_ot_layout_lookup_collect_glyphs(Face, Table, Lookup, Before, Input, After, nullptr);
    AddAll(Input, To);
    if (Surroundings) {
        AddAll(Before, To);
        AddAll(After, To);
    }
    hb_set_destroy(Before);
    hb_set_destroy(Input);
    hb_set_destroy(After);
}

enum TPositioning { ppPairKerning, ppMarkAttachment, ppOther, ppDamaged };

// What a positioning lookup does, read from its header and subtables. Pair kerning that moves only the
// first glyph of each pair adds up pair by pair; a pair lookup that also moves the second glyph makes the
// shaper skip that glyph as the start of the next pair, so it is not plain kerning.
TPositioning ClassifyPositioning(const TTableReader& Gpos, unsigned Lookup,
                                 std::unordered_set<std::uint32_t>& MarkGlyphs)
{
    unsigned ListOffset = 0, Count = 0, LookupOffset = 0;
    if (!Gpos.U16(8, ListOffset) || !Gpos.U16(ListOffset, Count) || Lookup >= Count ||
        !Gpos.U16(ListOffset + 2 + 2 * size_t(Lookup), LookupOffset))
        return ppDamaged;
    const size_t At = size_t(ListOffset) + LookupOffset;
    unsigned Type = 0, Flag = 0, Subtables = 0;
    if (!Gpos.U16(At, Type) || !Gpos.U16(At + 2, Flag) || !Gpos.U16(At + 4, Subtables))
        return ppDamaged;
    TPositioning Result = ppOther;
    for (unsigned S = 0; S < Subtables; ++S) {
        unsigned Offset = 0;
        if (!Gpos.U16(At + 6 + 2 * size_t(S), Offset))
            return ppDamaged;
        size_t Sub = At + Offset;
        unsigned SubType = Type;
        if (Type == 9) { // extension: the real type and a 32-bit offset
            size_t Far = 0;
            if (!Gpos.U16(Sub + 2, SubType) || !Gpos.U32(Sub + 4, Far))
                return ppDamaged;
            Sub += Far;
        }
        if (SubType == 2) {
            unsigned Format2 = 0;
            if (!Gpos.U16(Sub + 6, Format2))
                return ppDamaged;
            // Skipping base glyphs would pair glyphs that are not neighbours.
            if (Format2 != 0 || (Flag & 0x2) != 0)
                return ppOther;
            Result = ppPairKerning;
        } else if (SubType >= 4 && SubType <= 6) {
            // Marks move onto bases; the bases themselves keep their place and advance.
            unsigned Coverage = 0;
            if (!Gpos.U16(Sub + 2, Coverage) || !Gpos.Coverage(Sub + Coverage, MarkGlyphs))
                return ppDamaged;
            Result = ppMarkAttachment;
        } else
            return ppOther;
    }
    return Result;
}

bool HasTable(const QRawFont& Raw, const char* Name)
{
    return !Raw.fontTable(Name).isEmpty();
}

// An old-style kerning table is pairwise when it is the OpenType kind with horizontal pair subtables only.
bool LegacyKerningIsPairwise(const QByteArray& Kern)
{
    hb_blob_t* Blob = hb_blob_create(Kern.constData(), static_cast<unsigned>(Kern.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    const TTableReader R(Blob);
    unsigned Version = 0, Count = 0;
    bool Pairwise = R.U16(0, Version) && Version == 0 && R.U16(2, Count);
    size_t At = 4;
    for (unsigned I = 0; Pairwise && I < Count; ++I) {
        unsigned Length = 0, Coverage = 0;
        Pairwise = R.U16(At + 2, Length) && R.U16(At + 4, Coverage) && Length >= 6;
        // horizontal, not minimum values, not cross-stream; format 0 or 2
        Pairwise = Pairwise && (Coverage & 0x7) == 0x1 && ((Coverage >> 8) == 0 || (Coverage >> 8) == 2);
        At += Length;
    }
    hb_blob_destroy(Blob);
    return Pairwise;
}

} // namespace

struct TFaceLayout::THbFace
{
    hb_face_t* Face = nullptr;
    ~THbFace()
    {
        if (Face)
            hb_face_destroy(Face);
    }
};

TFaceLayout::TFaceLayout(const QRawFont& Raw) : FRaw(Raw), FHb(std::make_unique<THbFace>())
{
    if (FRaw.isValid())
        Analyse();
}

TFaceLayout::~TFaceLayout() = default;

void TFaceLayout::Analyse()
{
    const QRawFont& Raw = FRaw;
    // Shaping by state machines (AAT) and variable faces are not modelled.
    for (const char* Name : {"morx", "mort", "kerx", "trak", "fvar"})
        if (HasTable(Raw, Name))
            return;
    hb_face_t* Face = hb_face_create_for_tables(ReferenceTable, &FRaw, nullptr);
    FHb->Face = Face;

    hb_set_t* Lookups = hb_set_create();
    CollectRunLookups(Face, HB_OT_TAG_GSUB, Lookups);
    for (hb_codepoint_t L = HB_SET_VALUE_INVALID; hb_set_next(Lookups, &L);)
        CollectLookupGlyphs(Face, HB_OT_TAG_GSUB, L, false, FContextGlyphs);

    hb_set_clear(Lookups);
    CollectRunLookups(Face, HB_OT_TAG_GPOS, Lookups);
    hb_blob_t* GposBlob = hb_face_reference_table(Face, HB_OT_TAG_GPOS);
    const TTableReader Gpos(GposBlob);
    bool Damaged = false;
    for (hb_codepoint_t L = HB_SET_VALUE_INVALID; hb_set_next(Lookups, &L);) {
        switch (ClassifyPositioning(Gpos, L, FContextGlyphs)) {
        case ppPairKerning:
            CollectLookupGlyphs(Face, HB_OT_TAG_GPOS, L, true, FKernGlyphs);
            break;
        case ppMarkAttachment:
            break;
        case ppOther:
            CollectLookupGlyphs(Face, HB_OT_TAG_GPOS, L, false, FContextGlyphs);
            break;
        case ppDamaged:
            Damaged = true;
            break;
        }
    }
    hb_blob_destroy(GposBlob);
    hb_set_destroy(Lookups);
    if (Damaged)
        return;

    // The shaper may also apply an old-style kerning table (when the positioning table has no kerning
    // feature of the run's script). Which glyphs it pairs is not read here, so every pair counts as kerned.
    const QByteArray Kern = Raw.fontTable("kern");
    if (!Kern.isEmpty()) {
        if (!LegacyKerningIsPairwise(Kern))
            return;
        FAllKerned = true;
    }
    FUsable = true;
}

TFaceLayout::TGlyphKind TFaceLayout::Kind(std::uint32_t Glyph) const
{
    if (!FUsable || FContextGlyphs.count(Glyph))
        return gkContext;
    switch (hb_ot_layout_get_glyph_class(FHb->Face, Glyph)) {
    case HB_OT_LAYOUT_GLYPH_CLASS_MARK:
    case HB_OT_LAYOUT_GLYPH_CLASS_LIGATURE:
    case HB_OT_LAYOUT_GLYPH_CLASS_COMPONENT:
        return gkContext;
    default:
        break;
    }
    return FAllKerned || FKernGlyphs.count(Glyph) ? gkKerned : gkPlain;
}

} // namespace folio
