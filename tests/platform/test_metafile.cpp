// The EMF picture: the bytes we write, checked reading of broken pictures, playing foreign pictures.
#include "platform/core/errors.h"
#include "platform/graphics/emfdump.h"
#include "platform/graphics/emfformat.h"
#include "platform/graphics/emfplaybackstate.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"
#include "support_emf.h"

#include "../support/stderrcapture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <numeric>
#include <random>
#include <uemf.h>

using namespace folio;

namespace {

quint32 U32(const QByteArray& B, qsizetype Off)
{
    return qFromLittleEndian<quint32>(B.constData() + Off);
}

void SetU32(QByteArray& B, qsizetype Off, quint32 V)
{
    qToLittleEndian<quint32>(V, B.data() + Off);
}

// Offset of the first record of a type in picture bytes, or -1.
qsizetype FindRecord(const QByteArray& B, quint32 Type)
{
    qsizetype Off = 0;
    while (Off + 8 <= B.size()) {
        if (U32(B, Off) == Type)
            return Off;
        Off += U32(B, Off + 4);
    }
    return -1;
}

QByteArray SamplePage()
{
    TMetafile M;
    test::RecordSamplePage(M);
    return M.SaveToBytes();
}

QByteArray ReadFile(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(Path));
    return F.readAll();
}

bool DrawsSomething(const TMetafile& M)
{
    static const QSet<quint32> Drawing = {
        U_EMR_POLYBEZIER,    U_EMR_POLYGON,        U_EMR_POLYLINE,     U_EMR_POLYBEZIERTO,
        U_EMR_POLYLINETO,    U_EMR_POLYPOLYLINE,   U_EMR_POLYPOLYGON,  U_EMR_ELLIPSE,
        U_EMR_RECTANGLE,     U_EMR_ROUNDRECT,      U_EMR_ARC,          U_EMR_CHORD,
        U_EMR_PIE,           U_EMR_LINETO,         U_EMR_FILLPATH,     U_EMR_STROKEANDFILLPATH,
        U_EMR_STROKEPATH,    U_EMR_BITBLT,         U_EMR_STRETCHBLT,   U_EMR_STRETCHDIBITS,
        U_EMR_EXTTEXTOUTA,   U_EMR_EXTTEXTOUTW,    U_EMR_POLYBEZIER16, U_EMR_POLYGON16,
        U_EMR_POLYLINE16,    U_EMR_POLYBEZIERTO16, U_EMR_POLYLINETO16, U_EMR_POLYPOLYLINE16,
        U_EMR_POLYPOLYGON16, U_EMR_SMALLTEXTOUT};
    bool Any = false;
    M.EnumerateRecords([&](const TEmfRecord& R) {
        Any = Drawing.contains(R.Type);
        return !Any;
    });
    return Any;
}

// Plays a picture into a box of at most 400 pixels and counts the pixels that are not white.
int PaintedPixels(const TMetafile& M)
{
    const double Scale = 400.0 / std::max(M.Width(), M.Height());
    QImage Img(std::max(1, int(M.Width() * Scale)), std::max(1, int(M.Height() * Scale)),
               QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        M.Play(P, QRectF(0, 0, Img.width(), Img.height()));
    }
    int N = 0;
    for (int Y = 0; Y < Img.height(); ++Y) {
        const QRgb* L = reinterpret_cast<const QRgb*>(Img.constScanLine(Y));
        for (int X = 0; X < Img.width(); ++X)
            N += (L[X] & 0xFFFFFF) != 0xFFFFFF;
    }
    return N;
}

// One record: its type, then 32-bit fields; the size is filled in.
QByteArray Record(quint32 Type, const QList<qint32>& Fields, const QByteArray& Tail = QByteArray())
{
    QByteArray B(8 + 4 * Fields.size(), '\0');
    SetU32(B, 0, Type);
    for (qsizetype I = 0; I < Fields.size(); ++I)
        SetU32(B, 8 + 4 * I, static_cast<quint32>(Fields[I]));
    B += Tail;
    B.append((4 - B.size() % 4) % 4, '\0');
    SetU32(B, 4, quint32(B.size()));
    return B;
}

// A picture of 200 x 100 screen pixels holding Records between our writer's header and end record.
QByteArray MakePicture(const QList<QByteArray>& Records)
{
    TEmfHeader H = emf::WriterHeader(200, 100);
    QByteArray Body;
    for (const QByteArray& R : Records)
        Body += R;
    H.Bytes = emf::HeaderSize + quint32(Body.size()) + emf::EofSize;
    H.Records = quint32(Records.size()) + 2;
    H.Handles = 4;
    QByteArray B(qsizetype(H.Bytes), '\0');
    emf::EncodeHeader(H, B.data());
    std::memcpy(B.data() + emf::HeaderSize, Body.constData(), size_t(Body.size()));
    emf::EncodeEof(B.data() + emf::HeaderSize + Body.size());
    return B;
}

// Black fill over the whole picture, drawn with whatever clipping the records before it set.
QList<QByteArray> FillAll()
{
    return {Record(U_EMR_SELECTOBJECT, {qint32(0x80000004)}), // black brush
            Record(U_EMR_SELECTOBJECT, {qint32(0x80000008)}), // null pen
            Record(U_EMR_RECTANGLE, {0, 0, 201, 101})};
}

// A PNG chunk: length, type, data, CRC.
QByteArray PngChunk(const QByteArray& TypeAndData)
{
    quint32 Crc = 0xFFFFFFFF;
    for (char Ch : TypeAndData) {
        Crc ^= quint8(Ch);
        for (int K = 0; K < 8; ++K)
            Crc = (Crc >> 1) ^ (0xEDB88320 & (0u - (Crc & 1)));
    }
    QByteArray B(4, '\0');
    qToBigEndian<quint32>(quint32(TypeAndData.size() - 4), B.data());
    B += TypeAndData;
    B.append(4, '\0');
    qToBigEndian<quint32>(~Crc, B.data() + B.size() - 4);
    return B;
}

// A PNG file declaring Width x Height pixels whose image data is empty: its size can be read, its pixels
// cannot.
QByteArray PngHeaderOnly(quint32 Width, quint32 Height)
{
    QByteArray Ihdr("IHDR");
    Ihdr.append(13, '\0');
    qToBigEndian<quint32>(Width, Ihdr.data() + 4);
    qToBigEndian<quint32>(Height, Ihdr.data() + 8);
    Ihdr[12] = 8; // bit depth
    Ihdr[13] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk(Ihdr) + PngChunk("IDAT") + PngChunk("IEND");
}

// A pattern brush in slot Slot whose bitmap is an embedded PNG.
QByteArray PngPatternBrush(qint32 Slot, const QByteArray& Png)
{
    QByteArray Bmi(40, '\0');
    SetU32(Bmi, 0, 40);
    SetU32(Bmi, 4, 1);
    SetU32(Bmi, 8, 1);
    qToLittleEndian<quint16>(1, Bmi.data() + 12);
    SetU32(Bmi, 16, 5); // BI_PNG
    SetU32(Bmi, 20, quint32(Png.size()));
    return Record(U_EMR_CREATEDIBPATTERNBRUSHPT, {Slot, 0, 32, 40, 72, qint32(Png.size())}, Bmi + Png);
}

// A STRETCHDIBITS record drawing an embedded PNG (Compression 5) or JPEG (4) of Width x Height pixels, as
// the header says, into (0, 0, 200, 100).
QByteArray EmbeddedBitmap(const QByteArray& File, qint32 Width, qint32 Height, quint32 Compression = 5)
{
    QByteArray Bmi(40, '\0');
    SetU32(Bmi, 0, 40);
    SetU32(Bmi, 4, quint32(Width));
    SetU32(Bmi, 8, quint32(Height));
    qToLittleEndian<quint16>(1, Bmi.data() + 12);
    SetU32(Bmi, 16, Compression);
    SetU32(Bmi, 20, quint32(File.size()));
    return Record(U_EMR_STRETCHDIBITS,
                  {0, 0, 200, 100, 0, 0, 0, 0, Width, Height, 80, 40, 120, qint32(File.size()), 0, 0x00CC0020,
                   200, 100},
                  Bmi + File);
}

QStringList EmfFiles(const QString& Folder)
{
    return QDir(test::EmfData(Folder)).entryList({QStringLiteral("*.emf")}, QDir::Files, QDir::Name);
}

} // namespace

class TMetafileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writtenHeaderAndRecords();
    void savedBytesLoadBackIdentical();
    void streamReadsExactlyOnePicture();
    void shapeWithoutFillRecordsNullBrush();
    void textRecordsCarryUtf16AtTheSearchOffsets();
    void singleByteTextFollowsTheFontCharset_data();
    void singleByteTextFollowsTheFontCharset();
    void emptyPictureIsValid();
    void brokenPicturesAreRefused_data();
    void brokenPicturesAreRefused();
    void corruptedSamplesAreRefusedOrPlayed_data();
    void corruptedSamplesAreRefusedOrPlayed();
    void foreignSamplesPlayAndDraw_data();
    void foreignSamplesPlayAndDraw();
    void dumpMatchesExpected_data();
    void dumpMatchesExpected();
    void hostilePicturesPlayWithinBounds_data();
    void hostilePicturesPlayWithinBounds();
    void reversedFrameIsNormalised();
    void sizeProblemIsNamed();
};

void TMetafileTest::writtenHeaderAndRecords()
{
    const QByteArray B = SamplePage();
    QCOMPARE(U32(B, 0), quint32(U_EMR_HEADER));
    QCOMPARE(U32(B, 40), 0x464D4520u); // " EMF"
    QCOMPARE(U32(B, 48), quint32(B.size()));
    // The frame is the page at 96 pixels per inch, in 0.01 mm; the reference device is 96 ppi.
    QCOMPARE(qint32(U32(B, 32)), qint32(std::lrint(test::PageWidth * 2540.0 / 96)));
    QCOMPARE(qint32(U32(B, 36)), qint32(std::lrint(test::PageHeight * 2540.0 / 96)));
    QCOMPARE(U32(B, 72) * 25.4 / U32(B, 80), 96.0);
    QCOMPARE(U32(B, 100) / 1000.0 * 96 / 25.4, double(U32(B, 72)));
    // Record count and handle count agree with what follows; the last record is EOF.
    quint32 Count = 0;
    qsizetype Off = 0, Last = 0;
    quint32 MaxIndex = 0;
    while (Off < B.size()) {
        const quint32 T = U32(B, Off);
        if (T == U_EMR_CREATEPEN || T == U_EMR_CREATEBRUSHINDIRECT || T == U_EMR_EXTCREATEFONTINDIRECTW)
            MaxIndex = std::max(MaxIndex, U32(B, Off + 8));
        Last = Off;
        Off += U32(B, Off + 4);
        ++Count;
    }
    QCOMPARE(Off, B.size());
    QCOMPARE(U32(B, 52), Count);
    QVERIFY(qFromLittleEndian<quint16>(B.constData() + 56) > MaxIndex);
    QCOMPARE(U32(B, Last), quint32(U_EMR_EOF));
    // Bounds cover what was drawn and stay inside the page.
    QVERIFY(qint32(U32(B, 8)) >= 0 && qint32(U32(B, 16)) < test::PageWidth);
    QVERIFY(qint32(U32(B, 20)) > 400 && qint32(U32(B, 20)) < test::PageHeight);

    TMetafile M;
    M.LoadFromBytes(B);
    QCOMPARE(M.Width(), test::PageWidth);
    QCOMPARE(M.Height(), test::PageHeight);
    QCOMPARE(M.RecordCount(), int(Count));
}

void TMetafileTest::savedBytesLoadBackIdentical()
{
    TMetafile M;
    test::RecordSamplePage(M);
    QBuffer Buf;
    Buf.open(QIODevice::ReadWrite);
    M.SaveToStream(Buf);
    Buf.seek(0);
    TMetafile L;
    L.LoadFromStream(Buf);
    QCOMPARE(L.SaveToBytes(), M.SaveToBytes());
    QCOMPARE(L.RecordCount(), M.RecordCount());
    for (int I = 0; I < M.RecordCount(); ++I) {
        QCOMPARE(L.Record(I).Type, M.Record(I).Type);
        QCOMPARE(L.Record(I).Bytes.toByteArray(), M.Record(I).Bytes.toByteArray());
    }
    // A copy is independent of the original.
    TMetafile Copy = L;
    L.Clear();
    QCOMPARE(Copy.SaveToBytes(), M.SaveToBytes());
}

void TMetafileTest::streamReadsExactlyOnePicture()
{
    // The page store keeps pictures back to back and relies on the header's size to find the next.
    TMetafile A, B;
    test::RecordSamplePage(A);
    B.SetWidth(100);
    B.SetHeight(50);
    {
        TMetafileCanvas C(&B);
        C.TextOut(1, 1, QStringLiteral("second"));
    }
    QBuffer Buf;
    Buf.open(QIODevice::ReadWrite);
    A.SaveToStream(Buf);
    B.SaveToStream(Buf);
    Buf.write("tail", 4);
    Buf.seek(0);
    TMetafile L1, L2;
    L1.LoadFromStream(Buf);
    QCOMPARE(Buf.pos(), qint64(A.SaveToBytes().size()));
    L2.LoadFromStream(Buf);
    QCOMPARE(L2.SaveToBytes(), B.SaveToBytes());
    QCOMPARE(Buf.read(4), QByteArray("tail"));
    QCOMPARE(L2.Width(), 100);
}

void TMetafileTest::shapeWithoutFillRecordsNullBrush()
{
    TMetafile M;
    M.SetWidth(100);
    M.SetHeight(100);
    {
        TMetafileCanvas C(&M);
        C.Brush()->SetColor(clRed);
        C.Rectangle(0, 0, 10, 10);
        C.Brush()->SetStyle(TBrush::bsClear);
        C.Rectangle(20, 20, 40, 40);
        C.Ellipse(20, 20, 40, 40);
    }
    // The brush selected when the second rectangle is drawn must be the stock null brush.
    quint32 Selected = 0;
    QList<quint32> BrushAtShape;
    M.EnumerateRecords([&](const TEmfRecord& R) {
        const QByteArray B = R.Bytes.toByteArray();
        if (R.Type == U_EMR_SELECTOBJECT) {
            const quint32 Ih = U32(B, 8);
            if (Ih == 0x80000005 || Ih == 3 || Ih == 4)
                Selected = Ih;
        }
        if (R.Type == U_EMR_RECTANGLE || R.Type == U_EMR_ELLIPSE)
            BrushAtShape << Selected;
        return true;
    });
    QCOMPARE(BrushAtShape.size(), 3);
    QVERIFY(BrushAtShape[0] != 0x80000005);
    QCOMPARE(BrushAtShape[1], 0x80000005u);
    QCOMPARE(BrushAtShape[2], 0x80000005u);
}

void TMetafileTest::textRecordsCarryUtf16AtTheSearchOffsets()
{
    // Text search reads the character count at byte 44 and the string offset at byte 48 of a type-84
    // record; CJK text must survive as UTF-16.
    const QString Cjk = QStringLiteral("\u5831\u8868\u4E2D\u6587 Report \u9801\u78BC");
    TMetafile M;
    M.LoadFromBytes(SamplePage());
    QStringList Texts;
    M.EnumerateRecords([&](const TEmfRecord& R) {
        if (R.Type == U_EMR_EXTTEXTOUTW) {
            const QByteArray B = R.Bytes.toByteArray();
            const quint32 N = U32(B, 44), Off = U32(B, 48);
            Texts << QString::fromUtf16(reinterpret_cast<const char16_t*>(B.constData() + Off), N);
        }
        return true;
    });
    QVERIFY(Texts.contains(QStringLiteral("Left aligned TEST1")));
    QVERIFY(Texts.contains(Cjk));
    QVERIFY(Texts.contains(QStringLiteral("\u05E9\u05DC\u05D5\u05DD 123")));
}

void TMetafileTest::singleByteTextFollowsTheFontCharset_data()
{
    QTest::addColumn<int>("Charset");
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("ANSI is Windows-1252: euro sign and curly quotes")
        << 0 << QByteArray("\x80 \x93x\x94") << QStringLiteral("\u20AC \u201Cx\u201D");
    QTest::newRow("the default set reads as ANSI")
        << 1 << QByteArray("caf\xE9 \x85") << QStringLiteral("caf\u00E9 \u2026");
    QTest::newRow("Cyrillic") << 204 << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")
                              << QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442");
    QTest::newRow("simplified Chinese, two bytes a character")
        << 134 << QByteArray("\xD6\xD0\xCE\xC4 1") << QStringLiteral("\u4E2D\u6587 1");
    QTest::newRow("symbol fonts keep their codes") << 2 << QByteArray("a\xE0") << QStringLiteral("a\u00E0");
}

// Another program's picture selects a font with a character set and writes single-byte text in its code
// page: the text read back (for display, search and export alike) is that code page's.
void TMetafileTest::singleByteTextFollowsTheFontCharset()
{
    QFETCH(int, Charset);
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Expected);
    QByteArray LogFont(92, '\0');
    SetU32(LogFont, 0, quint32(-16));
    SetU32(LogFont, 16, 400);
    LogFont[23] = char(Charset);
    const QByteArray Face = QByteArray("A\0r\0i\0a\0l\0", 10);
    LogFont.replace(28, Face.size(), Face);
    QByteArray Tail = Bytes;
    Tail.append((4 - Tail.size() % 4) % 4, '\0');
    const qint32 DxAt = 76 + qint32(Tail.size());
    Tail.append(4 * Bytes.size(), '\0');
    const QList<QByteArray> Records = {Record(U_EMR_EXTCREATEFONTINDIRECTW, {1}, LogFont),
                                       Record(U_EMR_SELECTOBJECT, {1}),
                                       Record(U_EMR_EXTTEXTOUTA,
                                              {0, 0, 200, 100, 1, 0, 0, 10, 20, qint32(Bytes.size()), 76,
                                               qint32(emf::ETO_NO_RECT), 0, 0, 0, 0, DxAt},
                                              Tail)};
    TMetafile M;
    M.LoadFromBytes(MakePicture(Records));
    TEmfPlaybackState State(M);
    QStringList Texts;
    M.EnumerateRecords([&](const TEmfRecord& Rec) {
        const emf::TRecordView R{Rec.Bytes.data(), Rec.Size};
        QString Text;
        qint32 X = 0, Y = 0;
        if (!State.Apply(R) && emf::RecordText(R, Text, X, Y, State.Dc.Font.Charset))
            Texts << Text;
        return true;
    });
    QCOMPARE(Texts, QStringList{Expected});
}

void TMetafileTest::emptyPictureIsValid()
{
    TMetafile M;
    M.SetWidth(794);
    M.SetHeight(1123);
    const QByteArray B = M.SaveToBytes();
    TMetafile L;
    L.LoadFromBytes(B);
    QCOMPARE(L.Width(), 794);
    QCOMPARE(L.Height(), 1123);
    QCOMPARE(L.RecordCount(), 2);
    {
        TMetafileCanvas C(&M); // a canvas that draws nothing still completes the picture
    }
    L.LoadFromBytes(M.SaveToBytes());
    QCOMPARE(L.Width(), 794);
}

void TMetafileTest::brokenPicturesAreRefused_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("What");
    const QByteArray Good = SamplePage();
    const qsizetype First = U32(Good, 4); // first record after the header
    const qsizetype Text = FindRecord(Good, U_EMR_EXTTEXTOUTW);
    const qsizetype Poly = FindRecord(Good, U_EMR_POLYLINE16);
    const qsizetype Select = FindRecord(Good, U_EMR_SELECTOBJECT);
    const qsizetype Create = FindRecord(Good, U_EMR_CREATEPEN);
    QVERIFY(Text > 0 && Poly > 0 && Select > 0 && Create > 0);

    QTest::newRow("empty") << QByteArray() << "too few";
    QTest::newRow("truncated") << Good.left(Good.size() - 40) << "picture size";
    QTest::newRow("no signature") << QByteArray(Good).replace(40, 4, "XEMF") << "signature";
    QByteArray B = Good;
    SetU32(B, 4, 40);
    QTest::newRow("header size too small") << B << "header size";
    B = Good;
    SetU32(B, First + 4, 0);
    QTest::newRow("record size 0") << B << "size 0";
    B = Good;
    SetU32(B, First + 4, U32(Good, First + 4) + 2);
    QTest::newRow("record size not a multiple of 4") << B << "not a multiple of 4";
    B = Good;
    SetU32(B, First + 4, 0x7FFFFFF0);
    QTest::newRow("record past the end") << B << "runs past the end";
    B = Good;
    SetU32(B, Text + 48, U32(Good, Text + 4) + 100);
    QTest::newRow("string offset outside the record") << B << "outside the record";
    B = Good;
    SetU32(B, Text + 44, 0x7FFFFFFF);
    QTest::newRow("huge character count") << B << "outside the record";
    B = Good;
    SetU32(B, Text + 72, 0xFFFFFF00);
    QTest::newRow("spacing array outside the record") << B << "spacing array";
    B = Good;
    SetU32(B, Poly + 24, 0x40000000);
    QTest::newRow("huge point count") << B << "point count";
    B = Good;
    SetU32(B, Select + 8, 99);
    QTest::newRow("object index past the handle table") << B << "outside the handle table";
    B = Good;
    SetU32(B, Create + 8, 0);
    QTest::newRow("object created in the reserved slot") << B << "outside the handle table";
    B = Good;
    SetU32(B, Select + 8, 0x80000063);
    QTest::newRow("unknown stock object") << B << "stock object";
    B = Good;
    SetU32(B, First, U_EMR_HEADER);
    QTest::newRow("second header") << B << "second header";
    B = Good.left(Good.size() - 20);
    SetU32(B, 48, quint32(B.size()));
    QTest::newRow("no end-of-file record") << B << "end-of-file";
    B = Good;
    SetU32(B, 60, 1000);
    SetU32(B, 64, 100);
    QTest::newRow("description outside the header") << B << "description";
    // Bitmap records that embed a PNG or JPEG file: every size is checked before anything is read.
    const QByteArray Png = PngHeaderOnly(4, 4);
    QTest::newRow("embedded PNG of width 0")
        << MakePicture({EmbeddedBitmap(Png, 0, 4)}) << "bitmap size 0 x 4";
    QTest::newRow("embedded JPEG of a height past any bitmap")
        << MakePicture({EmbeddedBitmap("\xFF\xD8\xFF", 4, -0x7FFFFFFF, 4)}) << "bitmap size";
    B = EmbeddedBitmap(Png, 4, 4);
    SetU32(B, 60, 0xFFFFFF00);
    QTest::newRow("embedded PNG whose byte count runs past the record")
        << MakePicture({B}) << "outside its record";
    B = EmbeddedBitmap(Png, 4, 4);
    SetU32(B, 60, 0);
    QTest::newRow("embedded PNG of no bytes") << MakePicture({B}) << "without bytes";
}

void TMetafileTest::brokenPicturesAreRefused()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, What);
    TMetafile M;
    try {
        M.LoadFromBytes(Bytes, QStringLiteral("page.emf"));
        QFAIL("a broken picture was accepted");
    } catch (const EPlatformError& E) {
        QVERIFY2(E.Reason().startsWith(QStringLiteral("Metafile is not valid")), qPrintable(E.Message()));
        QVERIFY2(E.Reason().contains(What), qPrintable(E.Message()));
        QCOMPARE(E.FileName(), QStringLiteral("page.emf"));
    }
    // The stream reader gives the same answer and never reads past what the stream holds.
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::ReadOnly);
    QVERIFY_THROWS_EXCEPTION(EPlatformError, M.LoadFromStream(Buf));
}

void TMetafileTest::corruptedSamplesAreRefusedOrPlayed_data()
{
    QTest::addColumn<QString>("Path");
    for (const QString& F : EmfFiles(QStringLiteral("corrupted")))
        QTest::newRow(qPrintable(F)) << test::EmfData(QStringLiteral("corrupted/") + F);
}

void TMetafileTest::corruptedSamplesAreRefusedOrPlayed()
{
    QFETCH(QString, Path);
    TMetafile M;
    try {
        M.LoadFromFile(Path);
    } catch (const EPlatformError& E) {
        QVERIFY2(E.Reason().startsWith(QStringLiteral("Metafile is not valid")), qPrintable(E.Message()));
        QCOMPARE(E.FileName(), Path);
        return;
    }
    PaintedPixels(M); // must not crash, hang or read outside the picture
}

void TMetafileTest::foreignSamplesPlayAndDraw_data()
{
    QTest::addColumn<QString>("Path");
    for (const QString& Folder : {QStringLiteral("various"), QStringLiteral("record-types")})
        for (const QString& F : EmfFiles(Folder))
            QTest::newRow(qPrintable(Folder + QLatin1Char('/') + F))
                << test::EmfData(Folder + QLatin1Char('/') + F);
}

void TMetafileTest::foreignSamplesPlayAndDraw()
{
    QFETCH(QString, Path);
    TMetafile M;
    M.LoadFromFile(Path);
    QVERIFY(M.Width() > 0 && M.Height() > 0);
    if (DrawsSomething(M))
        QVERIFY(PaintedPixels(M) > 0);
}

void TMetafileTest::dumpMatchesExpected_data()
{
    QTest::addColumn<QString>("Picture");
    QTest::addColumn<QString>("Expected");
    // One small picture per feature: ANSI text, wide text with a bitmap, paths, a mapping mode,
    // clipping regions, and a page of our own writer.
    for (const char* N : {"various/test-166", "various/test-184", "various/test-152",
                          "record-types/test_mm_lometric_ref", "various/test-014"})
        QTest::newRow(N) << test::EmfData(QLatin1String(N) + QStringLiteral(".emf"))
                         << test::EmfData(QString::fromLatin1(N).section(QLatin1Char('/'), 1) +
                                          QStringLiteral(".dump"));
    QTest::newRow("our page") << QString() << test::EmfData(QStringLiteral("sample-page.dump"));
}

void TMetafileTest::dumpMatchesExpected()
{
    QFETCH(QString, Picture);
    QFETCH(QString, Expected);
    TMetafile M;
    if (Picture.isEmpty())
        test::RecordSamplePage(M);
    else
        M.LoadFromFile(Picture);
    const QString Dump = EmfDump(M);
    if (qEnvironmentVariableIsSet("FOLIO_WRITE_DUMPS")) {
        QFile F(Expected);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(Dump.toUtf8());
    }
    QCOMPARE(Dump, QString::fromUtf8(ReadFile(Expected)));
}

void TMetafileTest::hostilePicturesPlayWithinBounds_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<bool>("FilledAtTop"); // the fill shows at (10, 20)
    QTest::addColumn<QString>("Warning");  // part of the one warning expected, or empty for none

    // A triangle as the clip path, Height units tall: every row of it has its own width.
    for (const qint32 Height : {32768, 70000, 1000000}) {
        QList<QByteArray> R = {Record(U_EMR_BEGINPATH, {}),
                               Record(U_EMR_POLYGON, {0, 0, 200, Height, 3, 0, 0, 200, 0, 0, Height}),
                               Record(U_EMR_ENDPATH, {}), Record(U_EMR_SELECTCLIPPATH, {5})};
        QTest::addRow("clip path %d units tall", Height) << MakePicture(R + FillAll()) << true << QString();
    }

    // A clip path zigzagging top to bottom 100,000 times across the page: its region would hold millions of
    // rectangles, so the picture plays without it.
    constexpr qint32 Teeth = 100000;
    QByteArray Zigzag(4 * Teeth, '\0');
    for (qint32 I = 0; I < Teeth; ++I) {
        qToLittleEndian<qint16>(qint16(I * 200 / Teeth), Zigzag.data() + 4 * I);
        qToLittleEndian<qint16>(qint16(I % 2 ? 100 : 0), Zigzag.data() + 4 * I + 2);
    }
    QTest::newRow("clip path of 100,000 edges over the page")
        << MakePicture(QList{Record(U_EMR_BEGINPATH, {}),
                             Record(U_EMR_POLYGON16, {0, 0, 200, 100, Teeth}, Zigzag),
                             Record(U_EMR_ENDPATH, {}), Record(U_EMR_SELECTCLIPPATH, {5})} +
                       FillAll())
        << true << "too complex";

    // 60,000 one-row rectangles of different widths in shuffled order as one clip region.
    constexpr qint32 Rows = 60000;
    QList<qint32> Order(Rows);
    std::iota(Order.begin(), Order.end(), 0);
    std::mt19937 Random(7);
    std::shuffle(Order.begin(), Order.end(), Random);
    QByteArray Rects(16 * Rows, '\0');
    for (qint32 I = 0; I < Rows; ++I) {
        const qint32 Y = Order[I];
        const qint32 Box[4] = {0, Y, 200 - Y % 7, Y + 1};
        for (int K = 0; K < 4; ++K)
            SetU32(Rects, 16 * I + 4 * K, quint32(Box[K]));
    }
    const QByteArray Region =
        Record(U_EMR_EXTSELECTCLIPRGN, {32 + 16 * Rows, 5, 32, 1, Rows, 16 * Rows, 0, 0, 200, Rows}, Rects);
    QTest::newRow("60,000 shuffled one-row clip rectangles")
        << MakePicture(QList{Region} + FillAll()) << true << QString();

    // Pattern brushes whose embedded PNG claims more pixels than a picture may decode, or that the image
    // library cannot decode: each is left out with a warning, and the picture still plays.
    QList<QByteArray> Brushes;
    for (qint32 I = 0; I < 16; ++I)
        Brushes << PngPatternBrush(1, PngHeaderOnly(6000, 6000)) << Record(U_EMR_SELECTOBJECT, {1});
    QTest::newRow("16 pattern brushes of 6000 x 6000 pixels")
        << MakePicture(Brushes + QList{Record(U_EMR_RECTANGLE, {0, 0, 201, 101})}) << false
        << "bitmap budget";
    QTest::newRow("bitmap record embedding a PNG of 6000 x 6000 pixels")
        << MakePicture({EmbeddedBitmap(PngHeaderOnly(6000, 6000), 6000, 6000)}) << false << "bitmap budget";
    QTest::newRow("pattern brush the image library cannot decode")
        << MakePicture({PngPatternBrush(1, PngHeaderOnly(5790, 5790)), Record(U_EMR_SELECTOBJECT, {1}),
                        Record(U_EMR_RECTANGLE, {0, 0, 201, 101})})
        << false << "cannot be decoded";
    QByteArray Png;
    QBuffer PngBuffer(&Png);
    PngBuffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&PngBuffer, "PNG");
    QTest::newRow("bitmap record embedding a PNG cut short")
        << MakePicture(
               {EmbeddedBitmap(Png.left(Png.size() - 20), 8, 8), Record(U_EMR_RECTANGLE, {0, 0, 201, 101})})
        << false << "embedded PNG cannot be decoded";
}

void TMetafileTest::hostilePicturesPlayWithinBounds()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(bool, FilledAtTop);
    QFETCH(QString, Warning);
    TMetafile M;
    M.LoadFromBytes(Bytes);
    QCOMPARE(QSize(M.Width(), M.Height()), QSize(200, 100));
    QStringList Warnings;
    // The warning is the only word about a damaged picture: the image libraries print nothing themselves.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    test::TStderrCapture Stderr;
    const QImage Img = M.ToImage(1.0, &Warnings);
    const QByteArray Printed = Stderr.Text();
    QVERIFY2(Printed.isEmpty(), Printed.constData());
    if (FilledAtTop)
        QCOMPARE(QColor(Img.pixel(10, 20)), QColor(Qt::black)); // the clip neither vanished nor leaked
    if (Warning.isEmpty())
        QVERIFY2(Warnings.isEmpty(), qPrintable(Warnings.join('\n')));
    else {
        QCOMPARE(Warnings.size(), 1);
        QVERIFY2(Warnings[0].contains(Warning), qPrintable(Warnings[0]));
    }
}

void TMetafileTest::reversedFrameIsNormalised()
{
    QByteArray B = MakePicture(FillAll());
    const quint32 Right = U32(B, 32), Bottom = U32(B, 36);
    SetU32(B, 24, Right);
    SetU32(B, 28, Bottom);
    SetU32(B, 32, 0);
    SetU32(B, 36, 0);
    TMetafile M;
    M.LoadFromBytes(B);
    QCOMPARE(QSize(M.Width(), M.Height()), QSize(200, 100));
    QCOMPARE(QColor(M.ToImage().pixel(100, 50)), QColor(Qt::black));
}

void TMetafileTest::sizeProblemIsNamed()
{
    // No frame, and bounds as far apart as 32-bit numbers go: the message says what is wrong with them.
    QByteArray B = MakePicture(FillAll());
    for (int Off = 24; Off < 40; Off += 4)
        SetU32(B, Off, 0);
    SetU32(B, 8, 0x80000000);
    SetU32(B, 12, 0x80000000);
    SetU32(B, 16, 0x7FFFFFFF);
    SetU32(B, 20, 0x7FFFFFFF);
    TMetafile M;
    M.LoadFromBytes(B);
    try {
        M.ToImage();
        QFAIL("a picture without a size was drawn");
    } catch (const EPlatformError& E) {
        QVERIFY2(E.Reason().contains(QStringLiteral("(-2147483648,-2147483648)-(2147483647,2147483647)")) &&
                     E.Reason().contains(QStringLiteral("span more than")),
                 qPrintable(E.Reason()));
    }
}

QTEST_MAIN(TMetafileTest)
#include "test_metafile.moc"
