// TQRCompress: the exact bits of the code, the flush byte and round trips.
#include "platform/core/errors.h"
#include "printer/compress.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

using namespace folio;

namespace {
// Holds the coded output together with the running bit count, so tests can see what each input
// byte cost.
struct TCoded
{
    QByteArray Bytes;
    QList<qint64> BitsAfterEach; // encoder's bit count after each byte
};

TCoded Encode(const QByteArray& Input)
{
    TCoded R;
    QBuffer Out(&R.Bytes);
    Out.open(QIODevice::WriteOnly);
    {
        // The coder lives in an inner scope so it is gone before R is returned; the tests expect
        // Bytes to then hold every coded bit, rounded up to whole bytes.
        TQRCompress Coder(&Out, true);
        for (char C : Input) {
            Coder.EncodeByte(static_cast<quint8>(C));
            R.BitsAfterEach.append(Coder.BitsWritten());
        }
    }
    return R;
}

// Coded is taken by value because the QBuffer needs an array it can point at; exactly Count bytes
// are decoded, and Consumed reports how far the decoder read.
QByteArray Decode(QByteArray Coded, qsizetype Count, qint64* Consumed = nullptr)
{
    QBuffer In(&Coded);
    In.open(QIODevice::ReadOnly);
    QByteArray Result;
    TQRCompress Coder(&In, false);
    for (qsizetype I = 0; I < Count; ++I)
        Result.append(static_cast<char>(Coder.DecodeByte()));
    if (Consumed)
        *Consumed = In.pos();
    return Result;
}
} // namespace

class TestCompress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void CodesFromTheFreshTree_data();
    void CodesFromTheFreshTree();
    void RepeatedByteGetsShorter();
    void RoundTrip_data();
    void RoundTrip();
    void DecoderStopsAtTheEndOfItsData();
};

void TestCompress::CodesFromTheFreshTree_data()
{
    QTest::addColumn<QByteArray>("Input");
    QTest::addColumn<qint64>("Bits");
    QTest::addColumn<QByteArray>("Coded");
    // Byte 0 is the leaf left of centre: path 0000 0001 from the root, filled from bit 0 upwards.
    QTest::newRow("0 takes 8 bits, no flush byte")
        << QByteArray(1, '\0') << qint64(8) << QByteArray("\x80", 1);
    // Byte 255 sits one level deeper on the all-left path: nine zero bits and a flushed partial byte.
    QTest::newRow("255 takes 9 bits") << QByteArray(1, '\xff') << qint64(9) << QByteArray("\x00\x00", 2);
    // An empty input gives no bits and no bytes at all, not even a flush byte.
    QTest::newRow("nothing coded, nothing written") << QByteArray() << qint64(0) << QByteArray();
}

void TestCompress::CodesFromTheFreshTree()
{
    QFETCH(QByteArray, Input);
    QFETCH(qint64, Bits);
    QFETCH(QByteArray, Coded);
    const TCoded R = Encode(Input);
    // With no input BitsAfterEach is empty, so the expected count is taken as zero.
    QCOMPARE(R.BitsAfterEach.isEmpty() ? 0 : R.BitsAfterEach.last(), Bits);
    QCOMPARE(R.Bytes, Coded);
    qint64 Consumed = 0;
    QCOMPARE(Decode(R.Bytes, Input.size(), &Consumed), Input);
    // The decoder must read exactly the encoder's bytes, including the flushed partial byte, and
    // no more.
    QCOMPARE(Consumed, qint64(R.Bytes.size()));
}

// The tree adapts: a second occurrence of the same byte must cost fewer than 8 bits and fewer than
// its first occurrence.
void TestCompress::RepeatedByteGetsShorter()
{
    for (int B : {0, 65, 255}) {
        const TCoded R = Encode(QByteArray(2, static_cast<char>(B)));
        const qint64 First = R.BitsAfterEach[0];
        // The counts are cumulative, so the second byte's cost is the difference between them.
        const qint64 Second = R.BitsAfterEach[1] - First;
        QVERIFY2(Second < 8 && Second < First,
                 qPrintable(QStringLiteral("byte %1: %2 then %3").arg(B).arg(First).arg(Second)));
    }
}

void TestCompress::RoundTrip_data()
{
    QTest::addColumn<QByteArray>("Input");
    QByteArray All;
    for (int I = 0; I < 256; ++I)
        All.append(static_cast<char>(I));
    QTest::newRow("every byte value") << All;
    QTest::newRow("every byte value, twice") << (QByteArray(All).append(All));
    QByteArray Noise(20000, '\0');
    // The fixed seed keeps the random row the same on every run.
    QRandomGenerator Rng(12345);
    for (auto& C : Noise)
        C = static_cast<char>(Rng.bounded(256));
    QTest::newRow("random bytes") << Noise;
    QTest::newRow("long run") << QByteArray(50000, 'H');
    QByteArray Text;
    for (int I = 0; I < 500; ++I)
        Text += QStringLiteral("Line %1 of the report, amount %2\n").arg(I).arg(I * 37 % 1000).toUtf8();
    QTest::newRow("text") << Text;
}

void TestCompress::RoundTrip()
{
    QFETCH(QByteArray, Input);
    const TCoded R = Encode(Input);
    // The output is exactly the bits produced, rounded up to whole bytes.
    const qint64 Bits = R.BitsAfterEach.last();
    // For example, 9 bits must come out as 2 bytes.
    QCOMPARE(qint64(R.Bytes.size()), (Bits + 7) / 8);
    qint64 Consumed = 0;
    QCOMPARE(Decode(R.Bytes, Input.size(), &Consumed), Input);
    QCOMPARE(Consumed, qint64(R.Bytes.size()));
}

void TestCompress::DecoderStopsAtTheEndOfItsData()
{
    const TCoded R = Encode(QByteArray("some bytes to code"));
    // The input is 18 bytes; with the last two coded bytes cut off, decoding all 18 must throw
    // instead of reading past the data.
    QVERIFY_THROWS_EXCEPTION(EPlatformError, Decode(R.Bytes.left(R.Bytes.size() - 2), 18));
}

QTEST_GUILESS_MAIN(TestCompress)
#include "test_compress.moc"
