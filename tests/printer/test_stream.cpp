// TQRStream: the move from memory to a private temporary file, file streams, exact reads, header probe.
#include "platform/core/errors.h"
#include "printer/stream.h"
#include "support_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace folio;

class TestStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void SpillsOnlyPastTheLimit_data();
    void SpillsOnlyPastTheLimit();
    void ZeroLimitMovesOnFirstWrite();
    void FailedMoveKeepsTheStreamInMemory();
    void FileStreamNeverDeletesItsFile();
    void MissingFileNamesTheFile();
    void ShortReadRaisesStreamReadError();
    void CopyToWritesEverything();
    void HeaderLengthProbes_data();
    void HeaderLengthProbes();
};

void TestStream::SpillsOnlyPastTheLimit_data()
{
    QTest::addColumn<qint32>("Limit");
    QTest::addColumn<int>("Size");
    QTest::addColumn<bool>("InMemory");
    QTest::newRow("one byte below the limit") << 250000 << 249999 << true;
    QTest::newRow("exactly the limit") << 250000 << 250000 << true;
    QTest::newRow("one byte past the limit") << 250000 << 250001 << false;
}

void TestStream::SpillsOnlyPastTheLimit()
{
    QFETCH(qint32, Limit);
    QFETCH(int, Size);
    QFETCH(bool, InMemory);
    QTemporaryDir Tmp;
    qputenv("TMPDIR", Tmp.path().toLocal8Bit());
    QString Spill;
    QByteArray Data(Size, '\0');
    for (int I = 0; I < Size; ++I)
        Data[I] = static_cast<char>(I * 31 + I / 251);
    {
        TQRStream S(Limit);
        // Written in pieces, as pages arrive; the last piece decides.
        const int Piece = 9973;
        for (int At = 0; At < Size; At += Piece)
            S.WriteBuffer(Data.constData() + At, std::min(Piece, Size - At));
        QCOMPARE(S.HeldInMemory(), InMemory);
        QCOMPARE(S.size(), qint64(Size));
        QCOMPARE(S.pos(), qint64(Size));
        Spill = S.SpillFileName();
        if (InMemory) {
            QVERIFY(Spill.isEmpty());
        } else {
            // The spill file was made in the temporary folder, and its name is gone while the stream
            // still uses it: a process that dies now leaves nothing behind.
            const QFileInfo Info(Spill);
            QCOMPARE(Info.absolutePath(), QDir(Tmp.path()).absolutePath());
            QVERIFY(Info.fileName().startsWith(QLatin1String("QRP")));
            QVERIFY(!Info.exists());
            QCOMPARE(QDir(Tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        S.seek(0);
        QByteArray Back(Size, '\0');
        S.ReadBuffer(Back.data(), Size);
        QCOMPARE(Back, Data);
    }
    if (!InMemory)
        QVERIFY(!QFile::exists(Spill));
    qunsetenv("TMPDIR");
}

void TestStream::ZeroLimitMovesOnFirstWrite()
{
    TQRStream S(0);
    S.WriteBuffer("", 0);
    QVERIFY(S.HeldInMemory());
    S.WriteInt32(7);
    QVERIFY(!S.HeldInMemory());
    QVERIFY(!S.SpillFileName().isEmpty());
    QCOMPARE(S.size(), qint64(4));
}

void TestStream::FailedMoveKeepsTheStreamInMemory()
{
    // A temporary folder that is a plain file: no file can be created inside, not even by root.
    QTemporaryDir Tmp;
    const QString NotAFolder = Tmp.filePath(QStringLiteral("plain-file"));
    QFile Plain(NotAFolder);
    QVERIFY(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    qputenv("TMPDIR", NotAFolder.toLocal8Bit());
    TQRStream S(10);
    S.WriteBuffer("0123456789", 10);
    try {
        S.WriteBuffer("x", 1);
        QFAIL("the move to a file should have failed");
    } catch (const EPlatformError& E) {
        QVERIFY2(E.Message().contains(NotAFolder), qPrintable(E.Message()));
        QVERIFY(E.Reason().startsWith(QLatin1String("Cannot create file")));
    }
    qunsetenv("TMPDIR");
    QVERIFY(S.HeldInMemory());
    QVERIFY(S.SpillFileName().isEmpty());
    // The failed write left nothing behind; the next write tries again and succeeds.
    QCOMPARE(S.size(), qint64(10));
    QCOMPARE(S.pos(), qint64(10));
    S.WriteBuffer("y", 1);
    QVERIFY(!S.HeldInMemory());
    S.seek(0);
    QByteArray Back(11, '\0');
    S.ReadBuffer(Back.data(), 11);
    QCOMPARE(Back, QByteArray("0123456789y"));
}

void TestStream::FileStreamNeverDeletesItsFile()
{
    QTemporaryDir Tmp;
    const QString Path = Tmp.filePath(QStringLiteral("kept.QRP"));
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.write("abcdef");
    F.close();
    {
        auto S = TQRStream::OpenOnFile(Path);
        QVERIFY(!S->HeldInMemory());
        QCOMPARE(S->MemoryLimit(), 0);
        QVERIFY(S->SpillFileName().isEmpty());
        QCOMPARE(S->size(), qint64(6));
        // A second reader may open the same file.
        auto Second = TQRStream::OpenOnFile(Path);
        QCOMPARE(Second->size(), qint64(6));
        QVERIFY_THROWS_EXCEPTION(EPlatformError, S->WriteInt32(1));
    }
    QVERIFY(QFile::exists(Path));
}

void TestStream::MissingFileNamesTheFile()
{
    const QString Path = QStringLiteral("/nonexistent/missing.QRP");
    try {
        TQRStream::OpenOnFile(Path);
        QFAIL("opening a missing file should fail");
    } catch (const EPlatformError& E) {
        QCOMPARE(E.FileName(), Path);
    }
}

void TestStream::ShortReadRaisesStreamReadError()
{
    TQRStream S;
    S.WriteBuffer("abc", 3);
    S.seek(1);
    char B[4];
    try {
        S.ReadBuffer(B, 4);
        QFAIL("a short read should fail");
    } catch (const EPlatformError& E) {
        QCOMPARE(E.Reason(), QStringLiteral("Stream read error"));
    }
    // Reading past the end neither grows nor changes the stream.
    S.seek(100);
    QCOMPARE(S.read(B, 4), qint64(0));
    QCOMPARE(S.size(), qint64(3));
}

void TestStream::CopyToWritesEverything()
{
    // Larger than the copy buffer and spilled, so several pieces come from the file.
    TQRStream S(1000);
    QByteArray Data(30000, '\0');
    for (int I = 0; I < Data.size(); ++I)
        Data[I] = static_cast<char>(I % 253);
    S.WriteBuffer(Data.constData(), Data.size());
    S.seek(5);
    QByteArray Out;
    QBuffer Dest(&Out);
    Dest.open(QIODevice::WriteOnly);
    S.CopyTo(Dest);
    QCOMPARE(Out, Data);
    QCOMPARE(S.pos(), S.size());
}

void TestStream::HeaderLengthProbes_data()
{
    QTest::addColumn<int>("Written");
    QTest::addColumn<int>("Expected");
    QTest::newRow("current 128-byte header") << 128 << 128;
    QTest::newRow("older 124-byte header") << 124 << 124;
    QTest::newRow("oldest 96-byte header") << 96 << 96;
    // An old writer's 120-byte header matches the probe at 169, which reads as the current header.
    QTest::newRow("120-byte header reads as 128") << 120 << 128;
}

void TestStream::HeaderLengthProbes()
{
    QFETCH(int, Written);
    QFETCH(int, Expected);
    const QByteArray File = test::BuildReportFile(Written, 1, {test::MakePagePicture(1)});
    TQRStream S;
    S.WriteBuffer(File.constData(), File.size());
    S.seek(17);
    QCOMPARE(S.HeaderLength(), Expected);
    QCOMPARE(S.pos(), qint64(17));
}

QTEST_GUILESS_MAIN(TestStream)
#include "test_stream.moc"
