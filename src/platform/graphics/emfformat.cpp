/*
 * Turns raw EMF record fields into usable values. Text of text-output records is decoded either
 * from 16-bit units or through a font's code page. Single-byte text goes from CharsetCodePage to a
 * cached converter from CodePageOf, then DecodeCharsetText. DecodeDib serves two callers: without
 * an output image it only validates (the checker's use), and with one it also decodes into an
 * ARGB32 QImage, handing embedded JPEG and PNG to the picture decoder.
 */
#include "platform/graphics/emfformat.h"

#include "platform/graphics/picturedecoder.h"
#include "platform/text/codepage.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>

namespace folio::emf {

namespace {

// The code page of each character set a logical font names.
int CharsetCodePage(int Charset)
{
    switch (Charset) {
    case 77:
        return 10000; // MAC_CHARSET
    case 128:
        return 932; // SHIFTJIS_CHARSET
    case 129:
        return 949; // HANGUL_CHARSET
    case 130:
        return 1361; // JOHAB_CHARSET
    case 134:
        return 936; // GB2312_CHARSET
    case 136:
        return 950; // CHINESEBIG5_CHARSET
    case 161:
        return 1253; // GREEK_CHARSET
    case 162:
        return 1254; // TURKISH_CHARSET
    case 163:
        return 1258; // VIETNAMESE_CHARSET
    case 177:
        return 1255; // HEBREW_CHARSET
    case 178:
        return 1256; // ARABIC_CHARSET
    case 186:
        return 1257; // BALTIC_CHARSET
    case 204:
        return 1251; // RUSSIAN_CHARSET
    case 222:
        return 874; // THAI_CHARSET
    case 238:
        return 1250; // EASTEUROPE_CHARSET
    case 255:
        return 437; // OEM_CHARSET
    default:
        return 1252; // ANSI_CHARSET, DEFAULT_CHARSET and sets without a code page of their own
    }
}

// Code pages are made once each (their tables come from iconv) and kept; null when iconv lacks one.
// Pictures are read on export threads too, hence the lock.
const TCodePage* CodePageOf(int Number)
{
    // Function-local statics are built once, on first use. A null entry is stored for an
    // unsupported page, so IsSupported is asked once per number. No entry is ever removed, so the
    // returned pointers stay valid.
    static std::mutex Lock;
    static std::map<int, std::unique_ptr<TCodePage>> Pages;
    const std::lock_guard<std::mutex> Hold(Lock);
    const auto It = Pages.find(Number);
    if (It != Pages.end())
        return It->second.get();
    std::unique_ptr<TCodePage> Page;
    if (TCodePage::IsSupported(Number))
        Page = std::make_unique<TCodePage>(Number);
    // The key is known to be missing here, so emplace always inserts and .first is the new entry.
    return Pages.emplace(Number, std::move(Page)).first->second.get();
}

} // namespace

// Falls back to Latin-1 when no converter exists, so each byte still yields one character.
QString DecodeCharsetText(const char* Data, qsizetype Size, int Charset)
{
    if (Charset == 2) // SYMBOL_CHARSET: the bytes are the symbol font's own codes
        return QString::fromLatin1(Data, Size);
    const TCodePage* Page = CodePageOf(CharsetCodePage(Charset));
    return Page ? Page->Decode(Data, Size) : QString::fromLatin1(Data, Size);
}

// Reads the same offsets the checker's Text and SmallText checks validate, with no bounds checks
// of its own. A character count of 0 still sets the reference point and returns empty text. The
// default Charset 1 reaches the default case of CharsetCodePage, giving 1252.
bool RecordText(const TRecordView& R, QString& Text, qint32& X, qint32& Y, int Charset)
{
    const quint32 T = R.Type();
    if (T == U_EMR_EXTTEXTOUTW || T == U_EMR_EXTTEXTOUTA) {
        X = R.I32(36);
        Y = R.I32(40);
        const quint32 N = R.U32(44), Off = R.U32(48);
        if (N == 0) {
            Text.clear();
            return true;
        }
        if (T == U_EMR_EXTTEXTOUTW) {
            // Each 16-bit unit becomes one QChar, so surrogate pairs stay as pairs.
            Text.resize(N);
            for (quint32 I = 0; I < N; ++I)
                Text[I] = QChar(R.U16(Off + 2 * I));
        } else
            Text = DecodeCharsetText(R.P + Off, N, Charset);
        return true;
    }
    if (T == U_EMR_SMALLTEXTOUT) {
        X = R.I32(8);
        Y = R.I32(12);
        const quint32 N = R.U32(16), Options = R.U32(20);
        // Uses the same offset choice as the checker's SmallText check.
        const quint32 Off = (Options & ETO_NO_RECT) ? 36 : 52;
        if (Options & ETO_SMALL_CHARS)
            Text = DecodeCharsetText(R.P + Off, N, Charset);
        else {
            Text.resize(N);
            for (quint32 I = 0; I < N; ++I)
                Text[I] = QChar(R.U16(Off + 2 * I));
        }
        return true;
    }
    return false;
}

namespace {
// Bitmaps larger than this are refused: nothing a page shows needs more, and the decoded image must not
// be sized by a field nobody checked.
constexpr qint64 MaxDibPixels = qint64(1) << 26;
// Together the two limits let a bitmap 65536 pixels wide have at most 1024 rows, since 65536 x
// 1024 = 2^26.
constexpr qint32 MaxDibSide = 1 << 16;
} // namespace

// Resets Out, checks that the header and bits lie inside the record, then reads either a 12-byte
// core header or a header of at least 40 bytes. Embedded JPEG and PNG take their own path. Raw
// bitmaps have their size, bit count and compression checked, then the bits must cover every row
// before any decoding.
QString DecodeDib(const TRecordView& R, quint32 OffBmi, quint32 CbBmi, quint32 OffBits, quint32 CbBits,
                  quint32 Usage, QImage* Out, qint64 MaxPixels)
{
    if (Out)
        *Out = QImage();
    // Returns success before any offset is checked, even if the bits fields are nonzero.
    if (CbBmi == 0)
        return QString(); // no bitmap: a pattern operation
    if (!R.Fits(OffBmi, CbBmi, 1) || !R.Fits(OffBits, CbBits, 1))
        return QStringLiteral("bitmap outside its record");
    if (CbBmi < 12)
        return QStringLiteral("bitmap header too small");
    const quint32 HeaderSize = R.U32(OffBmi);
    qint32 Width, Height;
    quint32 BitCount, Compression = 0, ClrUsed = 0, EntrySize = 4;
    // The core header has 16-bit width and height, its bit count at 10, 3-byte colour entries and
    // no compression field.
    if (HeaderSize == 12) { // core header
        Width = R.U16(OffBmi + 4);
        Height = R.I16(OffBmi + 6);
        BitCount = R.U16(OffBmi + 10);
        EntrySize = 3;
    } else {
        // HeaderSize <= CbBmi with HeaderSize >= 40 keeps the reads up to offset 32 inside the
        // bitmap-info bytes.
        if (HeaderSize < 40 || HeaderSize > CbBmi)
            return QStringLiteral("bitmap header size %1 invalid").arg(HeaderSize);
        Width = R.I32(OffBmi + 4);
        Height = R.I32(OffBmi + 8);
        BitCount = R.U16(OffBmi + 14);
        Compression = R.U32(OffBmi + 16);
        ClrUsed = R.U32(OffBmi + 32);
    }
    // Only the dimensions are checked on this path; the bit count and the pixel limit of raw
    // bitmaps do not apply.
    if (Compression == 4 || Compression == 5) { // embedded JPEG or PNG
        // The header's size is what readers lay the picture out by: it must be one a bitmap can have.
        if (Width <= 0 || Height == 0 || Height == INT32_MIN || Width > MaxDibSide ||
            std::abs(Height) > MaxDibSide)
            return QStringLiteral("bitmap size %1 x %2 invalid").arg(Width).arg(Height);
        if (CbBits == 0)
            return QStringLiteral("embedded picture without bytes");
        // Without Out, validation stops here and the embedded bytes are not parsed.
        if (!Out)
            return QString();
        const char* Kind = Compression == 4 ? "JPEG" : "PNG";
        TPictureDecoder Decoder(QByteArray::fromRawData(R.P + OffBits, static_cast<qsizetype>(CbBits)),
                                Compression == 4 ? TPictureDecoder::pkJpeg : TPictureDecoder::pkPng);
        // The size the image's own header gives is checked before anything is decoded.
        const QSize Size = Decoder.Size();
        // An invalid size, from a header the decoder could not read, skips this test and leaves
        // the failure to Read.
        if (MaxPixels >= 0 && Size.isValid() && qint64(Size.width()) * Size.height() > MaxPixels)
            return QStringLiteral("embedded %1 of %2 x %3 pixels is past the picture's bitmap budget")
                .arg(QLatin1String(Kind))
                .arg(Size.width())
                .arg(Size.height());
        const QImage I = Decoder.Read(MaxPixels);
        if (I.isNull())
            return QStringLiteral("embedded %1 cannot be decoded: %2")
                .arg(QLatin1String(Kind), Decoder.Error());
        *Out = I;
        return QString();
    }
    // A negative height means a top-down bitmap. INT32_MIN is refused because its absolute value
    // overflows. For example, 8192 x 8192 = 2^26 passes, while 8193 x 8192 fails.
    if (Width <= 0 || Height == 0 || Height == INT32_MIN || Width > MaxDibSide ||
        std::abs(Height) > MaxDibSide || qint64(Width) * std::abs(Height) > MaxDibPixels)
        return QStringLiteral("bitmap size %1 x %2 invalid").arg(Width).arg(Height);
    if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32)
        return QStringLiteral("bitmap bit count %1 invalid").arg(BitCount);
    if (Compression == 1 || Compression == 2)
        return QString(); // run-length coded: accepted, not drawn
    // Only compression 0 and compression 3 (bit masks) reach decoding.
    if (Compression != 0 && Compression != 3)
        return QStringLiteral("bitmap compression %1 unknown").arg(Compression);
    quint64 Colors = 0;
    // Only bitmaps of 8 bits or fewer have a colour table. ClrUsed counts only when it is nonzero
    // and below 2^BitCount: at 8 bits, ClrUsed 16 gives 16 entries, while 0 or 300 gives 256.
    if (BitCount <= 8)
        Colors = (ClrUsed && ClrUsed < (1u << BitCount)) ? ClrUsed : (1u << BitCount);
    // With a 40-byte header and compression 3, three 4-byte masks sit between the header and the
    // colour table.
    const quint32 MaskBytes = (Compression == 3 && HeaderSize == 40) ? 12 : 0;
    const quint64 TableSize = Usage == 1 ? Colors * 2 : Colors * EntrySize;
    // Writers often leave the colour table short; missing entries read as black.
    const quint64 Stride = ((quint64(Width) * BitCount + 31) / 32) * 4;
    const quint64 Rows = static_cast<quint64>(std::abs(Height));
    // The 64-bit product cannot overflow, because width and rows are at most 65536 and the bit
    // count at most 32.
    if (Stride * Rows > CbBits)
        return QStringLiteral("bitmap bits short: %1 bytes for %2 x %3 at %4 bits")
            .arg(CbBits)
            .arg(Width)
            .arg(Rows)
            .arg(BitCount);
    if (!Out)
        return QString();
    // The caller's budget applies only when decoding, after the bitmap has been found valid.
    if (MaxPixels >= 0 && qint64(Width) * qint64(Rows) > MaxPixels)
        return QStringLiteral("bitmap of %1 x %2 pixels is past the picture's bitmap budget")
            .arg(Width)
            .arg(Rows);
    QImage Img(Width, static_cast<int>(Rows), QImage::Format_ARGB32);
    if (Img.isNull())
        return QStringLiteral("out of memory for bitmap");
    // Entries the loop does not reach keep the black fill.
    QList<QRgb> Table(static_cast<qsizetype>(Colors), qRgb(0, 0, 0));
    const quint64 TableOff = quint64(OffBmi) + HeaderSize + MaskBytes;
    for (quint64 I = 0; I < Colors; ++I) {
        // With Usage 1, Colors 4 gives grey levels 0, 85, 170 and 255.
        if (Usage == 1) { // palette indexes: no palette here, use grey levels
            Table[I] = qRgb(int(I * 255 / std::max<quint64>(1, Colors - 1)),
                            int(I * 255 / std::max<quint64>(1, Colors - 1)),
                            int(I * 255 / std::max<quint64>(1, Colors - 1)));
            continue;
        }
        const quint64 E = TableOff + I * EntrySize;
        // Stops at the first entry that would pass the bitmap-info bytes.
        if (E + EntrySize > quint64(OffBmi) + CbBmi)
            break;
        const uchar* C = reinterpret_cast<const uchar*>(R.P + E);
        // Entries are stored blue, green, red.
        Table[I] = qRgb(C[2], C[1], C[0]);
    }
    Q_UNUSED(TableSize);
    // The defaults are 5-5-5 for 16 bits and 8-8-8 for 32 bits.
    quint32 Masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (BitCount == 32)
        Masks[0] = 0xFF0000, Masks[1] = 0xFF00, Masks[2] = 0xFF;
    // Masks are taken from just after a header of at least 40 bytes, only when CbBmi is at least
    // 52.
    if (Compression == 3 && HeaderSize >= 40 && quint64(OffBmi) + 40 + 12 <= quint64(OffBmi) + CbBmi) {
        Masks[0] = R.U32(OffBmi + 40);
        Masks[1] = R.U32(OffBmi + 44);
        Masks[2] = R.U32(OffBmi + 48);
    }
    // Shifts the mask down to its lowest set bit and scales the field to 0..255. For example, mask
    // 0x7C00 gives shift 10 and mask 31; a field of 16 gives 16 * 255 / 31 = 131.
    auto Channel = [](quint32 V, quint32 Mask) -> int {
        if (!Mask)
            return 0;
        int Shift = 0;
        while (!(Mask & 1)) {
            Mask >>= 1;
            ++Shift;
        }
        const quint32 C = (V >> Shift) & Mask;
        return static_cast<int>(C * 255 / Mask);
    };
    // With a positive height the first stored row is the bottom one, so stored row Y is written to
    // Rows - 1 - Y.
    const bool BottomUp = Height > 0;
    for (quint64 Y = 0; Y < Rows; ++Y) {
        // Src stays inside the bits, because Stride * Rows <= CbBits was checked above.
        const uchar* Src = reinterpret_cast<const uchar*>(R.P + OffBits + Y * Stride);
        QRgb* Dst = reinterpret_cast<QRgb*>(Img.scanLine(static_cast<int>(BottomUp ? Rows - 1 - Y : Y)));
        for (qint32 X = 0; X < Width; ++X) {
            QRgb C;
            switch (BitCount) {
            case 1:
                // The most significant bit is the leftmost pixel. Table.value gives black for an
                // index past a short table.
                C = Table.value((Src[X >> 3] >> (7 - (X & 7))) & 1, qRgb(0, 0, 0));
                break;
            case 4:
                // The high nibble is the left pixel.
                C = Table.value((Src[X >> 1] >> ((X & 1) ? 0 : 4)) & 0xF, qRgb(0, 0, 0));
                break;
            case 8:
                C = Table.value(Src[X], qRgb(0, 0, 0));
                break;
            case 16: {
                // Each 16-bit pixel is little-endian.
                const quint32 V = Src[2 * X] | (Src[2 * X + 1] << 8);
                C = qRgb(Channel(V, Masks[0]), Channel(V, Masks[1]), Channel(V, Masks[2]));
                break;
            }
            case 24:
                C = qRgb(Src[3 * X + 2], Src[3 * X + 1], Src[3 * X]);
                break;
            default: {
                // Without bit masks the top byte is ignored, and qRgb makes every pixel opaque.
                const quint32 V = qFromLittleEndian<quint32>(Src + 4 * X);
                C = Compression == 3 ? qRgb(Channel(V, Masks[0]), Channel(V, Masks[1]), Channel(V, Masks[2]))
                                     : qRgb((V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF);
                break;
            }
            }
            Dst[X] = C;
        }
    }
    *Out = Img;
    return QString();
}

} // namespace folio::emf
