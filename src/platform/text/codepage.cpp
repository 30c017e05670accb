/*
 * Maps dBase language-driver bytes to code page numbers and back, and converts stored bytes to and
 * from Unicode. For decoding, BuildTables feeds iconv every single byte and every lead-trail pair
 * to fill lookup tables. TablesFor caches those tables process-wide under a mutex, so every
 * TCodePage of one number shares one set. Code page 65001 has no tables and goes through Qt's
 * UTF-8 functions instead. Encoding uses an iconv descriptor that each object opens on its first
 * Encode call and closes in its destructor.
 */
#include "platform/text/codepage.h"

#include "platform/core/errors.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <mutex>
#include <vector>

namespace folio {

namespace {

struct TDriver
{
    quint8 Id;
    int CodePage;
};

// Language-driver bytes as dBase, FoxPro and their tools write them. 0xF0 marks UTF-8 (a later convention
// of some tools; the classic programs never wrote Unicode).
constexpr TDriver Drivers[] = {
    {0x01, 437},  {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
    {0x0B, 437},  {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
    {0x13, 932},  {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},  {0x18, 437},  {0x19, 437},
    {0x1A, 850},  {0x1B, 437},   {0x1C, 863},   {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},
    {0x24, 860},  {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},  {0x4D, 936},  {0x4E, 949},
    {0x4F, 950},  {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252}, {0x64, 852},  {0x65, 866},
    {0x66, 865},  {0x67, 861},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},  {0x78, 950},  {0x79, 949},
    {0x7A, 936},  {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256}, {0x86, 737},  {0x87, 852},
    {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
    {0xCB, 1253}, {0xCC, 1257},  {0xF0, 65001},
};

// The byte written for a code page: the Windows drivers first, as FoxPro writes them.
constexpr TDriver Preferred[] = {{0x03, 1252}, {0x01, 437},  {0x02, 850},  {0x65, 866},  {0x7A, 936},
                                 {0x78, 950},  {0x79, 949},  {0x7B, 932},  {0x7C, 874},  {0xC8, 1250},
                                 {0xC9, 1251}, {0xCB, 1253}, {0xCA, 1254}, {0x7D, 1255}, {0x7E, 1256},
                                 {0xCC, 1257}, {0xF0, 65001}};

// Only these code pages may have lead bytes; for any other, a byte that iconv reports as an
// incomplete sequence is stored as U+FFFD rather than as a lead.
bool IsMultiByte(int CodePage)
{
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950 || CodePage == 65001;
}

iconv_t ToIconv(void* P)
{
    return static_cast<iconv_t>(P);
}

constexpr char16_t Replacement = 0xFFFD;

} // namespace

// UTF-8 and the Mac code pages have their own iconv names; every other number becomes "CP"
// followed by the number, so 1252 gives "CP1252".
QByteArray TCodePage::IconvName(int CodePage)
{
    switch (CodePage) {
    case 65001:
        return "UTF-8";
    case 10000:
        return "MACINTOSH";
    case 10006:
        return "MAC-GREEK"; // not in every iconv; IsSupported tells
    case 10029:
        return "MAC-CENTRALEUROPE";
    case 10007:
        return "MAC-CYRILLIC";
    default:
        return "CP" + QByteArray::number(CodePage);
    }
}

int TCodePage::FromLanguageDriver(quint8 Id)
{
    for (const TDriver& D : Drivers)
        if (D.Id == Id)
            return D.CodePage;
    return 0;
}

// Preferred is searched first because Drivers lists several bytes for some code pages: 437, for
// instance, appears under 0x01, 0x09, 0x0B and more, and Preferred picks 0x01. A code page found
// only in Drivers gets its first row there, and an unlisted number gives 0.
quint8 TCodePage::LanguageDriver(int CodePage)
{
    for (const TDriver& D : Preferred)
        if (D.CodePage == CodePage)
            return D.Id;
    for (const TDriver& D : Drivers)
        if (D.CodePage == CodePage)
            return D.Id;
    return 0;
}

// Lookup tables of one code page, shared by every TCodePage of that number.
struct TCodeTables
{
    // ConvertOne also returns this value for an incomplete sequence, and BuildTables turns it into
    // U+FFFD wherever it cannot mean a lead. Decode compares each Single entry with it to decide
    // whether to read a second byte.
    static constexpr char16_t Lead = 0xFFFF; // in Single: the byte starts a two-byte character
    std::array<char16_t, 256> Single{};
    std::vector<char16_t> Double; // (lead << 8 | trail); empty for single-byte code pages
};

namespace {

// One character of the code page through iconv: the UTF-16 unit, Lead when the bytes are an incomplete
// sequence, U+FFFD when they are invalid (or need two UTF-16 units, which no table code page does).
char16_t ConvertOne(iconv_t C, const char* Bytes, size_t Size)
{
    char16_t Out[2] = {Replacement, 0};
    char* InP = const_cast<char*>(Bytes);
    size_t InLeft = Size;
    char* OutP = reinterpret_cast<char*>(Out);
    size_t OutLeft = sizeof Out;
    iconv(C, nullptr, nullptr, nullptr, nullptr);
    // EINVAL is iconv's report of an incomplete multibyte sequence at the end of the input, which
    // for a single byte marks a lead byte; any other failure yields U+FFFD.
    if (iconv(C, &InP, &InLeft, &OutP, &OutLeft) == static_cast<size_t>(-1))
        return errno == EINVAL ? TCodeTables::Lead : Replacement;
    // The conversion counts only when exactly one UTF-16 unit was written (two of the four buffer
    // bytes used) and every input byte was consumed.
    return OutLeft == sizeof(char16_t) && InLeft == 0 ? Out[0] : Replacement;
}

std::shared_ptr<const TCodeTables> BuildTables(iconv_t C, int CodePage)
{
    auto T = std::make_shared<TCodeTables>();
    // Only when some byte is a lead is the 65536-entry pair table allocated, so single-byte code
    // pages carry just the 256-entry array; rows of non-lead bytes stay all U+FFFD.
    bool HasLeads = false;
    for (int B = 0; B < 256; ++B) {
        const char Byte = char(B);
        char16_t U = ConvertOne(C, &Byte, 1);
        if (U == TCodeTables::Lead && !IsMultiByte(CodePage))
            U = Replacement;
        HasLeads = HasLeads || U == TCodeTables::Lead;
        T->Single[size_t(B)] = U;
    }
    if (HasLeads) {
        T->Double.assign(65536, Replacement);
        for (int L = 0; L < 256; ++L) {
            if (T->Single[size_t(L)] != TCodeTables::Lead)
                continue;
            for (int Tr = 0; Tr < 256; ++Tr) {
                const char Pair[2] = {char(L), char(Tr)};
                const char16_t U = ConvertOne(C, Pair, 2);
                // Decode reads at most two bytes per character, so a pair that iconv still finds
                // incomplete is stored as U+FFFD.
                T->Double[size_t(L << 8 | Tr)] = U == TCodeTables::Lead ? Replacement : U;
            }
        }
    }
    return T;
}

std::shared_ptr<const TCodeTables> TablesFor(int CodePage, const QByteArray& IconvName)
{
    // The lock is held through the whole build, so concurrent first requests for one code page
    // build its tables once while the others wait. Cached entries are never removed, and a failed
    // iconv_open is not cached, so a later request tries again.
    static std::mutex Lock;
    static std::map<int, std::shared_ptr<const TCodeTables>> Cache;
    std::lock_guard<std::mutex> Guard(Lock);
    auto It = Cache.find(CodePage);
    if (It != Cache.end())
        return It->second;
    iconv_t C = iconv_open("UTF-16LE", IconvName.constData());
    if (C == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    auto T = BuildTables(C, CodePage);
    iconv_close(C);
    Cache.emplace(CodePage, T);
    return T;
}

} // namespace

// Code page 65001 keeps FTables null and decodes as UTF-8. A number of 0 or below, or one iconv
// cannot open, also leaves FTables null and throws.
TCodePage::TCodePage(int CodePage) : FNumber(CodePage)
{
    if (CodePage == 65001)
        return;
    if (CodePage > 0)
        FTables = TablesFor(CodePage, IconvName(CodePage));
    if (!FTables)
        throw EPlatformError(QString(), QStringLiteral("code page %1 is not supported").arg(CodePage));
}

TCodePage::~TCodePage()
{
    if (FEncoder)
        iconv_close(ToIconv(FEncoder));
}

QString TCodePage::Decode(const char* Data, qsizetype Size) const
{
    if (Size <= 0)
        return QString();
    // Plain ASCII reads the same in every supported code page.
    qsizetype I = 0;
    while (I < Size && static_cast<unsigned char>(Data[I]) < 0x80)
        ++I;
    // Reached only when every byte is below 0x80; fromLatin1 maps each byte to the same code unit
    // without walking a table.
    if (I == Size)
        return QString::fromLatin1(Data, Size);
    if (!FTables)
        return QString::fromUtf8(Data, Size);
    const TCodeTables& T = *FTables;
    // Every byte yields at most one UTF-16 unit.
    QString R(Size, Qt::Uninitialized);
    char16_t* Out = reinterpret_cast<char16_t*>(R.data());
    qsizetype N = 0;
    const auto* P = reinterpret_cast<const unsigned char*>(Data);
    for (qsizetype K = 0; K < Size; ++K) {
        const char16_t U = T.Single[P[K]];
        if (U != TCodeTables::Lead) {
            Out[N++] = U;
        } else if (K + 1 < Size) {
            // The lead and trail combine as lead * 256 + trail, so lead 0x81 before 0x40 reads
            // entry 0x8140.
            const char16_t D = T.Double[size_t(P[K]) << 8 | P[K + 1]];
            Out[N++] = D;
            // An invalid pair gives one replacement, and the second byte is read again on its own.
            if (D != Replacement)
                ++K;
        } else {
            // A lead byte in last position has no trail and becomes one U+FFFD.
            Out[N++] = Replacement;
        }
    }
    R.truncate(N);
    return R;
}

bool TCodePage::Encode(const QString& Text, QByteArray& Out) const
{
    Out.clear();
    if (Text.isEmpty())
        return true;
    if (FNumber == 65001) {
        Out = Text.toUtf8();
        return true;
    }
    // The descriptor is kept until destruction. When opening fails nothing is stored, so the next
    // call tries again.
    if (!FEncoder) {
        iconv_t C = iconv_open(IconvName(FNumber).constData(), "UTF-16LE");
        if (C == reinterpret_cast<iconv_t>(-1))
            return false;
        FEncoder = C;
    }
    iconv_t C = ToIconv(FEncoder);
    iconv(C, nullptr, nullptr, nullptr, nullptr);
    // This leaves room for four bytes per UTF-16 unit plus four for the closing flush, so a
    // 10-unit text gets a 44-byte buffer.
    Out.resize(Text.size() * 4 + 4);
    char* InP = reinterpret_cast<char*>(const_cast<QChar*>(Text.constData()));
    size_t InLeft = static_cast<size_t>(Text.size()) * sizeof(QChar);
    char* OutP = Out.data();
    size_t OutLeft = static_cast<size_t>(Out.size());
    if (iconv(C, &InP, &InLeft, &OutP, &OutLeft) == static_cast<size_t>(-1))
        return false;
    if (iconv(C, nullptr, nullptr, &OutP, &OutLeft) == static_cast<size_t>(-1))
        return false;
    Out.resize(OutP - Out.data());
    return true;
}

bool TCodePage::IsSupported(int CodePage)
{
    if (CodePage == 65001)
        return true;
    // Probing builds and caches the code page's tables as a side effect, so the first call for a
    // number costs a full table build.
    return CodePage > 0 && TablesFor(CodePage, IconvName(CodePage)) != nullptr;
}

} // namespace folio
