/*
 * Converts between code-page bytes and QString through iconv, and maps language-driver bytes to
 * code pages and back. A TCodePage opens a converter to UTF-16LE when it is built. Single-byte
 * pages are decoded once into a 256-entry table and the converter is closed; multi-byte pages keep
 * it as FDecoder. The encoder opens on the first Encode and is then kept. Both converters are
 * reset before each use and closed in the destructor. Code page 65001 goes through Qt's UTF-8
 * functions instead, and pure-ASCII input is decoded without any table or converter.
 */
#include "platform/codepage.h"

#include "platform/errors.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace folio {

namespace {

// One language-driver byte and the code page it stands for.
struct TDriver
{
    quint8 Id;
    int CodePage;
};

// Language-driver bytes as dBase, FoxPro and their tools write them. 0xF0 marks UTF-8 (a later convention
// of some tools; the classic programs never wrote Unicode).
constexpr TDriver Drivers[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},   {0x09, 437},   {0x0A, 850},
    {0x0B, 437},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},   {0x11, 437},   {0x12, 850},
    {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},   {0x18, 437},   {0x19, 437},
    {0x1A, 850},   {0x1B, 437},   {0x1C, 863},   {0x1D, 850},   {0x1F, 852},   {0x22, 852},   {0x23, 852},
    {0x24, 860},   {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},   {0x4D, 936},   {0x4E, 949},
    {0x4F, 950},   {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252},  {0x64, 852},   {0x65, 866},
    {0x66, 865},   {0x67, 861},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},   {0x78, 950},   {0x79, 949},
    {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},  {0x86, 737},   {0x87, 852},
    {0x88, 857},   {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},
    {0xCB, 1253},  {0xCC, 1257},  {0xF0, 65001},
};

// The byte written for a code page: the Windows drivers first, as FoxPro writes them.
constexpr TDriver Preferred[] = {{0x03, 1252}, {0x01, 437}, {0x02, 850}, {0x65, 866}, {0x7A, 936}, {0x78, 950},
                                 {0x79, 949},  {0x7B, 932}, {0x7C, 874}, {0xC8, 1250}, {0xC9, 1251},
                                 {0xCB, 1253}, {0xCA, 1254}, {0x7D, 1255}, {0x7E, 1256}, {0xCC, 1257},
                                 {0xF0, 65001}};

// In these pages a character may span several bytes, so a per-byte table cannot decode them and a
// live converter is kept.
bool IsMultiByte(int CodePage)
{
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950 || CodePage == 65001;
}

// Turns the void* handles held in the members back into iconv's type.
iconv_t ToIconv(void* P)
{
    return static_cast<iconv_t>(P);
}

// The Unicode replacement character, written wherever bytes do not convert.
constexpr char16_t Replacement = 0xFFFD;

} // namespace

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
        // Any other page uses iconv's "CP" prefix, e.g. 1252 becomes "CP1252".
        return "CP" + QByteArray::number(CodePage);
    }
}

bool TCodePage::IsSupported(int CodePage)
{
    // Zero or negative numbers, such as the 0 the lookups return for an unknown byte, are refused
    // without asking iconv.
    if (CodePage <= 0)
        return false;
    // Opening a converter is the test; iconv_open returns (iconv_t)-1 for a name it does not know.
    iconv_t C = iconv_open("UTF-16LE", IconvName(CodePage).constData());
    if (C == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(C);
    return true;
}

int TCodePage::FromLanguageDriver(quint8 Id)
{
    // Unknown bytes give 0, which both IsSupported and the constructor reject.
    for (const TDriver& D : Drivers)
        if (D.Id == Id)
            return D.CodePage;
    return 0;
}

quint8 TCodePage::LanguageDriver(int CodePage)
{
    // Several bytes in Drivers share one code page, so Preferred decides which byte is written.
    // Drivers is scanned only afterwards, and its first match wins; 0 means no byte.
    for (const TDriver& D : Preferred)
        if (D.CodePage == CodePage)
            return D.Id;
    for (const TDriver& D : Drivers)
        if (D.CodePage == CodePage)
            return D.Id;
    return 0;
}

TCodePage::TCodePage(int CodePage) : FNumber(CodePage)
{
    // A non-positive number skips iconv_open and counts as unsupported.
    iconv_t C = CodePage > 0 ? iconv_open("UTF-16LE", IconvName(CodePage).constData())
                             : reinterpret_cast<iconv_t>(-1);
    if (C == reinterpret_cast<iconv_t>(-1))
        throw EPlatformError(QString(), QStringLiteral("code page %1 is not supported").arg(CodePage));
    // Multi-byte pages keep the open converter and build no table.
    if (IsMultiByte(CodePage)) {
        FDecoder = C;
        return;
    }
    // One byte at a time through iconv, once: afterwards decoding is a table lookup.
    FSingleByte = true;
    for (int B = 0; B < 256; ++B) {
        char In = static_cast<char>(B);
        char16_t OutChar = Replacement;
        char* InP = &In;
        size_t InLeft = 1;
        char* OutP = reinterpret_cast<char*>(&OutChar);
        size_t OutLeft = sizeof OutChar;
        // The state is reset before each byte so nothing carries over from the previous one.
        iconv(C, nullptr, nullptr, nullptr, nullptr);
        // On failure, or when anything other than exactly one UTF-16 unit comes out (OutLeft not
        // 0), bytes below 0x80 map to themselves and the rest to the replacement character.
        if (iconv(C, &InP, &InLeft, &OutP, &OutLeft) == static_cast<size_t>(-1) || OutLeft != 0)
            OutChar = B < 0x80 ? static_cast<char16_t>(B) : Replacement;
        FTable[B] = OutChar;
    }
    // The converter is needed only to fill the table, so it is closed here.
    iconv_close(C);
}

TCodePage::~TCodePage()
{
    if (FDecoder)
        iconv_close(ToIconv(FDecoder));
    if (FEncoder)
        iconv_close(ToIconv(FEncoder));
}

QString TCodePage::Decode(const char* Data, qsizetype Size) const
{
    // Empty or negative sizes give an empty string.
    if (Size <= 0)
        return QString();
    // Plain ASCII reads the same in every supported code page.
    qsizetype I = 0;
    // Finds the first byte at or above 0x80; if there is none, Latin-1 decoding gives the same
    // text, so "ABC" never reaches the table or iconv.
    while (I < Size && static_cast<unsigned char>(Data[I]) < 0x80)
        ++I;
    if (I == Size)
        return QString::fromLatin1(Data, Size);
    // Table path: exactly one UTF-16 unit per input byte.
    if (FSingleByte) {
        QString R(Size, Qt::Uninitialized);
        char16_t* Out = reinterpret_cast<char16_t*>(R.data());
        for (qsizetype K = 0; K < Size; ++K)
            Out[K] = FTable[static_cast<unsigned char>(Data[K])];
        return R;
    }
    if (FNumber == 65001)
        return QString::fromUtf8(Data, Size);
    iconv_t C = ToIconv(FDecoder);
    iconv(C, nullptr, nullptr, nullptr, nullptr);
    // Each byte yields at most one UTF-16 unit (a double-byte character yields one or two).
    std::vector<char16_t> Buffer(static_cast<size_t>(Size) + 2);
    char* InP = const_cast<char*>(Data);
    size_t InLeft = static_cast<size_t>(Size);
    char* OutP = reinterpret_cast<char*>(Buffer.data());
    size_t OutLeft = Buffer.size() * sizeof(char16_t);
    while (InLeft > 0) {
        // A call that does not fail has consumed all input.
        if (iconv(C, &InP, &InLeft, &OutP, &OutLeft) != static_cast<size_t>(-1))
            break;
        // No room left for a replacement character, so the loop stops with what was converted.
        if (OutLeft < sizeof(char16_t))
            break;
        // An invalid or cut-off sequence: one replacement character, then go on after that byte.
        *reinterpret_cast<char16_t*>(OutP) = Replacement;
        OutP += sizeof(char16_t);
        OutLeft -= sizeof(char16_t);
        // Skips the one offending byte and resets the state; e.g. a lead byte cut off at the end
        // becomes one replacement character and ends the loop.
        ++InP;
        --InLeft;
        iconv(C, nullptr, nullptr, nullptr, nullptr);
    }
    // The number of bytes written, divided by two, is the QString length.
    const qsizetype Units = (OutP - reinterpret_cast<char*>(Buffer.data())) / qsizetype(sizeof(char16_t));
    return QString(reinterpret_cast<const QChar*>(Buffer.data()), Units);
}

bool TCodePage::Encode(const QString& Text, QByteArray& Out) const
{
    // Out is cleared first, so empty text succeeds with empty bytes.
    Out.clear();
    if (Text.isEmpty())
        return true;
    if (FNumber == 65001) {
        Out = Text.toUtf8();
        return true;
    }
    // Opened on first use and kept for later calls; a failed open returns false and is tried again
    // next time.
    if (!FEncoder) {
        iconv_t C = iconv_open(IconvName(FNumber).constData(), "UTF-16LE");
        if (C == reinterpret_cast<iconv_t>(-1))
            return false;
        FEncoder = C;
    }
    iconv_t C = ToIconv(FEncoder);
    iconv(C, nullptr, nullptr, nullptr, nullptr);
    // Output room of four bytes per UTF-16 unit plus four; e.g. 10 units get 44 bytes.
    Out.resize(Text.size() * 4 + 4);
    char* InP = reinterpret_cast<char*>(const_cast<QChar*>(Text.constData()));
    size_t InLeft = static_cast<size_t>(Text.size()) * sizeof(QChar);
    char* OutP = Out.data();
    size_t OutLeft = static_cast<size_t>(Out.size());
    // Any character that will not convert fails the whole call, because encoding makes no
    // replacement.
    if (iconv(C, &InP, &InLeft, &OutP, &OutLeft) == static_cast<size_t>(-1))
        return false;
    // The call with null input flushes any pending shift sequence into Out.
    if (iconv(C, nullptr, nullptr, &OutP, &OutLeft) == static_cast<size_t>(-1))
        return false;
    // Trims Out to the bytes actually written.
    Out.resize(OutP - Out.data());
    return true;
}

} // namespace folio
