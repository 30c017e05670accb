// Test pictures and hand-built report files.
#include "support_pages.h"

#include <QString>
#include <QtEndian>
#include <cstring>

namespace folio::test {

namespace {
// Adds V to the end of B as four little-endian bytes.
void Append32(QByteArray& B, quint32 V)
{
    char C[4];
    qToLittleEndian<quint32>(V, C);
    B.append(C, 4);
}
} // namespace

// The caller must keep Offset + 4 within Bytes.
qint32 Int32At(const QByteArray& Bytes, qint64 Offset)
{
    return qFromLittleEndian<qint32>(Bytes.constData() + Offset);
}

// Overwrites four existing bytes in place; the array is never grown.
void PutInt32(QByteArray& Bytes, qint64 Offset, qint32 Value)
{
    qToLittleEndian<qint32>(Value, Bytes.data() + Offset);
}

// Builds the picture record by record; the header's total byte count and record count are written
// as zero first and patched once all records exist.
QByteArray MakePagePicture(int Page, int Lines, int WidthTenths, int HeightTenths)
{
    const int Ppi = 96;
    // Tenths of a millimetre to pixels, truncated: 2100 * 96 / 254 = 793 and 2970 * 96 / 254 =
    // 1122.
    const int WidthPx = static_cast<int>(WidthTenths * Ppi / 254);
    const int HeightPx = static_cast<int>(HeightTenths * Ppi / 254);
    QByteArray B;
    // Header record (108 bytes: the base fields, pixel format fields and micrometre size).
    Append32(B, 1);
    Append32(B, 108);
    // The bounds are inclusive, so a width of 793 pixels gives a right edge of 792.
    for (int V : {0, 0, WidthPx - 1, HeightPx - 1})
        Append32(B, static_cast<quint32>(V));
    // Tenths times ten gives the frame in hundredths of a millimetre, for example 2100 becomes
    // 21000.
    for (int V : {0, 0, WidthTenths * 10, HeightTenths * 10})
        Append32(B, static_cast<quint32>(V));
    Append32(B, 0x464D4520); // " EMF"
    Append32(B, 0x00010000); // version
    Append32(B, 0);          // bytes, filled in below
    Append32(B, 0);          // records, filled in below
    Append32(B, 1 << 16);    // handles (16 bit) and reserved
    Append32(B, 0);          // description length
    Append32(B, 0);          // description offset
    Append32(B, 0);          // palette entries
    Append32(B, 1920);       // device size in pixels
    Append32(B, 1080);
    Append32(B, 508); // device size in millimetres
    Append32(B, 286);
    Append32(B, 0); // pixel format size
    Append32(B, 0); // pixel format offset
    Append32(B, 0); // OpenGL
    Append32(B, 508000);
    Append32(B, 286000);
    // Starts at one because the header counts as a record.
    int Records = 1;
    for (int L = 0; L < Lines; ++L) {
        const QString Text = QStringLiteral("Page %1 line %2: item %3, amount %4")
                                 .arg(Page)
                                 .arg(L + 1)
                                 .arg((Page * 7919 + L * 104729) % 100000)
                                 .arg(((Page + 3) * (L + 11)) % 9973 / 100.0, 0, 'f', 2);
        const int N = static_cast<int>(Text.size());
        // The UTF-16 string is padded up to a multiple of four so the spacing array stays aligned:
        // 37 characters are 74 bytes, padded to 76.
        const int StringBytes = (N * 2 + 3) / 4 * 4;
        // 76 bytes of fixed fields, the padded string, then one 4-byte spacing value per
        // character: 76 + 76 + 148 = 300 for 37 characters.
        const int Size = 76 + StringBytes + N * 4;
        const int Y = 40 + L * 30;
        Append32(B, 84); // EMR_EXTTEXTOUTW
        Append32(B, static_cast<quint32>(Size));
        // The bounds allow 7 pixels per character and 16 pixels of height.
        for (int V : {40, Y, 40 + N * 7, Y + 16})
            Append32(B, static_cast<quint32>(V));
        Append32(B, 1); // graphics mode
        Append32(B, 0); // x scale (float 0)
        Append32(B, 0); // y scale
        Append32(B, 40);
        Append32(B, static_cast<quint32>(Y));
        Append32(B, static_cast<quint32>(N));
        Append32(B, 76); // string offset
        Append32(B, 0);  // options
        for (int V : {0, 0, -1, -1})
            Append32(B, static_cast<quint32>(V));
        Append32(B, static_cast<quint32>(76 + StringBytes)); // spacing offset
        QByteArray Str(StringBytes, '\0');
        std::memcpy(Str.data(), Text.utf16(), static_cast<size_t>(N) * 2);
        B.append(Str);
        for (int I = 0; I < N; ++I)
            Append32(B, 7);
        ++Records;
    }
    // EMR_EOF
    Append32(B, 14);
    Append32(B, 20);
    Append32(B, 0);
    Append32(B, 16);
    Append32(B, 20);
    ++Records;
    // Offset 48 follows the 8-byte type and size, the 16-byte bounds, the 16-byte frame, the
    // signature and the version.
    qToLittleEndian<quint32>(static_cast<quint32>(B.size()), B.data() + 48);
    qToLittleEndian<quint32>(static_cast<quint32>(Records), B.data() + 52);
    return B;
}

QByteArray BuildReportFile(int HeaderLength, qint32 PageCount, const QList<QByteArray>& Payloads,
                           bool CompressedFlag)
{
    // The header starts zeroed; only the format, the value 40, the page count and, for the lengths
    // handled below, the flag and the filler are set.
    QByteArray F(HeaderLength, '\0');
    qToLittleEndian<quint16>(3, F.data());
    qToLittleEndian<quint16>(40, F.data() + 2);
    PutInt32(F, 8, PageCount);
    // The flag and filler offsets depend on the header length: with 128 the flag is at byte 25 and
    // the 'H' filler covers 26 to 125, with 124 or 120 the flag is at 21 and the filler covers 22
    // to 121.
    if (HeaderLength == 128) {
        F[25] = CompressedFlag ? 1 : 0;
        std::memset(F.data() + 26, 'H', 100);
    } else if (HeaderLength == 124 || HeaderLength == 120) {
        F[21] = CompressedFlag ? 1 : 0;
        std::memset(F.data() + 22, 'H', 100);
    }
    int Number = 1;
    // Each record is its 1-based number, the offset of the next record (Start + 12 + payload
    // size), the payload, and then its own start; a 300-byte payload after a 128-byte header gives
    // 440 as next and 128 at byte 436.
    for (const QByteArray& P : Payloads) {
        const qint32 Start = static_cast<qint32>(F.size());
        Append32(F, static_cast<quint32>(Number++));
        Append32(F, static_cast<quint32>(Start + 12 + P.size()));
        F.append(P);
        Append32(F, static_cast<quint32>(Start));
    }
    return F;
}

} // namespace folio::test
