// TPdfFont: glyph lookup through QRawFont, subsetting through HarfBuzz, and the font's PDF objects.
#include "export/pdffont.h"

#include "export/pdfdocument.h"
#include "platform/core/errors.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>
#include <initializer_list>

namespace folio {

namespace {

// HarfBuzz reads the face table by table from the font Qt matched, so collections and fonts Qt found
// through fontconfig need no file of their own.
// The tables handed out stay alive as long as the face: the subsetter may keep reading a table's bytes
// after it let go of the table's blob.
struct TFaceTables
{
    QRawFont Raw;
    QHash<quint32, QByteArray> Tables;
};

hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t Tag, void* UserData)
{
    if (Tag == 0)
        return nullptr;
    TFaceTables& Face = *static_cast<TFaceTables*>(UserData);
    auto It = Face.Tables.find(Tag);
    if (It == Face.Tables.end()) {
        char Name[4];
        qToBigEndian<quint32>(Tag, Name);
        It = Face.Tables.insert(Tag, Face.Raw.fontTable(Name));
    }
    if (It->isEmpty())
        return nullptr;
    return hb_blob_create(It->constData(), static_cast<unsigned>(It->size()), HB_MEMORY_MODE_READONLY,
                          nullptr, nullptr);
}

// The face read from the tables Qt hands out one by one, each copied: the way for a face whose file is not
// known.
hb_face_t* CopiedFace(const QRawFont& Raw)
{
    return hb_face_create_for_tables(ReferenceTable, new TFaceTables{Raw, {}},
                                     [](void* P) { delete static_cast<TFaceTables*>(P); });
}

bool SameTable(hb_face_t* Face, const QRawFont& Raw, const char* Tag)
{
    hb_blob_t* Blob = hb_face_reference_table(Face, hb_tag_from_string(Tag, 4));
    unsigned Length = 0;
    const char* Data = hb_blob_get_data(Blob, &Length);
    const QByteArray Theirs = Raw.fontTable(Tag);
    const bool Same = Theirs.size() == qsizetype(Length) && std::equal(Theirs.begin(), Theirs.end(), Data);
    hb_blob_destroy(Blob);
    return Same;
}

// The face read from its file, mapped rather than copied: a CJK face's outlines run to megabytes, and
// copying them table by table cost more than the subsetting itself. The file is the one fontconfig lists
// under the face's family whose identifying tables are byte for byte the ones Qt reads (a collection's
// members share most tables, never their names); null when there is none, e.g. for a face Qt loaded from
// memory.
hb_face_t* MappedFace(const QRawFont& Raw)
{
    const QByteArray Family = Raw.familyName().toUtf8();
    if (Family.isEmpty() || Raw.fontTable("head").isEmpty())
        return nullptr;
    FcPattern* Pattern = FcPatternCreate();
    FcObjectSet* Objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* Fonts = nullptr;
    if (Pattern && Objects &&
        FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.constData())))
        Fonts = FcFontList(nullptr, Pattern, Objects);
    hb_face_t* Found = nullptr;
    for (int I = 0; Fonts && I < Fonts->nfont && !Found; ++I) {
        FcChar8* File = nullptr;
        int Index = 0;
        if (FcPatternGetString(Fonts->fonts[I], FC_FILE, 0, &File) != FcResultMatch ||
            FcPatternGetInteger(Fonts->fonts[I], FC_INDEX, 0, &Index) != FcResultMatch)
            continue;
        // The upper bits name an instance of a variable face, which Qt applies and the file does not.
        if (Index < 0 || (Index >> 16) != 0)
            continue;
        hb_blob_t* Blob = hb_blob_create_from_file_or_fail(reinterpret_cast<const char*>(File));
        if (!Blob)
            continue;
        hb_face_t* Face = hb_face_create(Blob, static_cast<unsigned>(Index));
        hb_blob_destroy(Blob);
        bool Same = hb_face_get_glyph_count(Face) > 0;
        for (const char* Tag : {"head", "maxp", "hhea", "name", "OS/2"})
            Same = Same && SameTable(Face, Raw, Tag);
        if (Same)
            Found = Face;
        else
            hb_face_destroy(Face);
    }
    if (Fonts)
        FcFontSetDestroy(Fonts);
    if (Objects)
        FcObjectSetDestroy(Objects);
    if (Pattern)
        FcPatternDestroy(Pattern);
    return Found;
}

// Tables a PDF reader never looks at in an embedded font: glyphs are drawn by number, so substitution and
// positioning, kerning and vertical metrics are already applied in the page content. Dropping them also
// spares the subsetter their closure over the used glyphs.
constexpr const char* UnreadTables[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH",
                                        "morx", "mort", "kerx", "kern", "vhea", "vmtx",
                                        "VORG", "hdmx", "LTSH", "VDMX", "DSIG"};

QByteArray Hex4(quint32 V)
{
    static const char Digits[] = "0123456789ABCDEF";
    QByteArray B(4, '0');
    for (int I = 3; I >= 0; --I, V >>= 4)
        B[I] = Digits[V & 0xF];
    return B;
}

QByteArray Utf16Hex(char32_t C)
{
    if (C < 0x10000)
        return Hex4(C);
    return Hex4(QChar::highSurrogate(C)) + Hex4(QChar::lowSurrogate(C));
}

} // namespace

TPdfFont::TPdfFont(const QRawFont& Raw, int ObjectNumber, const QByteArray& Tag)
    : FRaw(Raw), FObject(ObjectNumber)
{
    FRaw.setPixelSize(1000);
    FBaseName = Tag + '+' + pdf::NameChars(FRaw.familyName()) +
                (FRaw.styleName().isEmpty() || FRaw.styleName() == QLatin1String("Regular")
                     ? QByteArray()
                     : '-' + pdf::NameChars(FRaw.styleName()));
    FAscent = FRaw.ascent();
    FDescent = FRaw.descent();
    FBmpGlyphs.assign(0x10000, -1);
}

quint16 TPdfFont::Glyph(char32_t Char)
{
    if (Char < 0x10000 && FBmpGlyphs[Char] >= 0)
        return static_cast<quint16>(FBmpGlyphs[Char]);
    if (Char >= 0x10000) {
        const auto It = FOtherGlyphs.constFind(Char);
        if (It != FOtherGlyphs.constEnd())
            return It.value();
    }
    QChar Units[2];
    int N = 1;
    if (Char >= 0x10000) {
        Units[0] = QChar(QChar::highSurrogate(Char));
        Units[1] = QChar(QChar::lowSurrogate(Char));
        N = 2;
    } else
        Units[0] = QChar(static_cast<char16_t>(Char));
    quint32 Glyphs[2] = {0, 0};
    int Count = 2;
    if (!FRaw.glyphIndexesForChars(Units, N, Glyphs, &Count) || Count < 1)
        Glyphs[0] = 0;
    const quint16 G = Glyphs[0] > 0xFFFF ? 0 : static_cast<quint16>(Glyphs[0]);
    if (Char < 0x10000)
        FBmpGlyphs[Char] = G;
    else
        FOtherGlyphs.insert(Char, G);
    return G;
}

double TPdfFont::Advance(quint16 Glyph)
{
    if (Glyph >= FAdvances.size())
        FAdvances.resize(Glyph + 1, -1);
    if (FAdvances[Glyph] < 0) {
        const quint32 G = Glyph;
        QPointF A;
        if (!FRaw.advancesForGlyphIndexes(&G, &A, 1, QRawFont::UseDesignMetrics))
            A = QPointF();
        FAdvances[Glyph] = static_cast<float>(A.x());
    }
    return FAdvances[Glyph];
}

void TPdfFont::Use(quint16 Glyph, char32_t Char)
{
    if (Glyph >= FUnicode.size())
        FUnicode.resize(Glyph + 1, 0);
    if (FUnicode[Glyph] == 0)
        FUnicode[Glyph] = Char ? Char : 0xFFFD;
}

void TPdfFont::Write(TPdfDocument& Doc)
{
    // The subset: the used glyphs at their original numbers.
    hb_face_t* Face = MappedFace(FRaw);
    if (!Face)
        Face = CopiedFace(FRaw);
    hb_blob_t* CffTable = hb_face_reference_table(Face, HB_TAG('C', 'F', 'F', ' '));
    const bool Cff = hb_blob_get_length(CffTable) > 0;
    hb_blob_destroy(CffTable);
    hb_subset_input_t* Input = hb_subset_input_create_or_fail();
    if (!Input) {
        hb_face_destroy(Face);
        throw EPlatformError(QString(), QStringLiteral("out of memory while subsetting a font"));
    }
    hb_set_t* Glyphs = hb_subset_input_glyph_set(Input);
    hb_set_add(Glyphs, 0);
    for (size_t G = 0; G < FUnicode.size(); ++G)
        if (FUnicode[G])
            hb_set_add(Glyphs, static_cast<hb_codepoint_t>(G));
    hb_subset_input_set_flags(Input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_set_t* Dropped = hb_subset_input_set(Input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* Tag : UnreadTables)
        hb_set_add(Dropped, hb_tag_from_string(Tag, 4));
    hb_face_t* Subset = hb_subset_or_fail(Face, Input);
    hb_subset_input_destroy(Input);
    if (!Subset) {
        hb_face_destroy(Face);
        throw EPlatformError(QString(), QStringLiteral("cannot subset the font %1").arg(FRaw.familyName()));
    }
    // The subset face still reads the tables of the whole face: that one goes only after the copy.
    hb_blob_t* Blob = hb_face_reference_blob(Subset);
    unsigned Length = 0;
    const char* Data = hb_blob_get_data(Blob, &Length);
    const QByteArray FontFile(Data, static_cast<qsizetype>(Length));
    hb_blob_destroy(Blob);
    hb_face_destroy(Subset);
    hb_face_destroy(Face);
    if (FontFile.isEmpty())
        throw EPlatformError(QString(), QStringLiteral("cannot subset the font %1").arg(FRaw.familyName()));

    const int Descendant = Doc.Reserve(), Descriptor = Doc.Reserve(), File = Doc.Reserve(),
              ToUnicode = Doc.Reserve();
    QByteArray Dict;
    if (Cff)
        Dict = "/Subtype/OpenType";
    else {
        Dict = "/Length1 ";
        pdf::Int(Dict, FontFile.size());
    }
    Doc.StreamObject(File, Dict, FontFile);

    // Bounding box and cap height from the head and OS/2 tables, scaled to thousandths of the em.
    const QByteArray Head = FRaw.fontTable("head");
    const double Upem = FRaw.unitsPerEm() > 0 ? FRaw.unitsPerEm() : 1000;
    qint16 Box[4] = {0, qint16(-FDescent), 1000, qint16(FAscent)};
    if (Head.size() >= 44)
        for (int I = 0; I < 4; ++I)
            Box[I] = static_cast<qint16>(qFromBigEndian<qint16>(Head.constData() + 36 + 2 * I) * 1000 / Upem);
    double CapHeight = FAscent;
    const QByteArray Os2 = FRaw.fontTable("OS/2");
    if (Os2.size() >= 90 && qFromBigEndian<quint16>(Os2.constData()) >= 2)
        CapHeight = qFromBigEndian<qint16>(Os2.constData() + 88) * 1000 / Upem;

    QByteArray& B = Doc.Body();
    Doc.BeginObject(Descriptor);
    B.append("<</Type/FontDescriptor/FontName/");
    B.append(FBaseName);
    B.append("/Flags 4/FontBBox[");
    for (int I = 0; I < 4; ++I) {
        pdf::Int(B, Box[I]);
        B.append(I < 3 ? " " : "]");
    }
    B.append("/ItalicAngle ");
    pdf::Real(B, FRaw.style() == QFont::StyleNormal ? 0 : -12);
    B.append("/Ascent ");
    pdf::Real(B, FAscent);
    B.append("/Descent ");
    pdf::Real(B, -FDescent);
    B.append("/CapHeight ");
    pdf::Real(B, CapHeight);
    B.append("/StemV 80");
    B.append(Cff ? "/FontFile3 " : "/FontFile2 ");
    pdf::Int(B, File);
    B.append(" 0 R>>");
    Doc.EndObject();

    Doc.BeginObject(Descendant);
    B.append(Cff ? "<</Type/Font/Subtype/CIDFontType0/BaseFont/"
                 : "<</Type/Font/Subtype/CIDFontType2/BaseFont/");
    B.append(FBaseName);
    B.append("/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ");
    pdf::Int(B, Descriptor);
    B.append(" 0 R/DW 1000/W[");
    for (size_t G = 0; G < FUnicode.size(); ++G) {
        if (!FUnicode[G])
            continue;
        pdf::Int(B, static_cast<qint64>(G));
        B.append('[');
        pdf::Real(B, Advance(static_cast<quint16>(G)));
        B.append(']');
    }
    B.append(']');
    if (!Cff)
        B.append("/CIDToGIDMap/Identity");
    B.append(">>");
    Doc.EndObject();

    Doc.BeginObject(FObject);
    B.append("<</Type/Font/Subtype/Type0/BaseFont/");
    B.append(FBaseName);
    B.append("/Encoding/Identity-H/DescendantFonts[");
    pdf::Int(B, Descendant);
    B.append(" 0 R]/ToUnicode ");
    pdf::Int(B, ToUnicode);
    B.append(" 0 R>>");
    Doc.EndObject();

    QByteArray Map = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                     "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<quint16> Used;
    for (size_t G = 0; G < FUnicode.size(); ++G)
        if (FUnicode[G])
            Used.push_back(static_cast<quint16>(G));
    for (size_t I = 0; I < Used.size(); I += 100) {
        const size_t N = std::min<size_t>(100, Used.size() - I);
        pdf::Int(Map, static_cast<qint64>(N));
        Map.append(" beginbfchar\n");
        for (size_t K = I; K < I + N; ++K) {
            Map.append('<');
            Map.append(Hex4(Used[K]));
            Map.append("><");
            Map.append(Utf16Hex(FUnicode[Used[K]]));
            Map.append(">\n");
        }
        Map.append("endbfchar\n");
    }
    Map.append("endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n");
    Doc.StreamObject(ToUnicode, QByteArray(), Map);
}

} // namespace folio
