// TQRPageList: header, record chain, random reads, compression, the index and failed appends.
#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/graphics/metafilecanvas.h"
#include "printer/compress.h"
#include "printer/pagelist.h"
#include "support_pages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace folio;
using test::Int32At;

namespace {
// The whole content of a store's stream.
QByteArray StreamBytes(TQRPageList& L)
{
    QByteArray Out;
    QBuffer B(&Out);
    B.open(QIODevice::WriteOnly);
    L.PageStream()->CopyTo(B);
    return Out;
}

// A store with Count generated pages (30 text lines each) on a stream with the given limit.
QList<QByteArray> Fill(TQRPageList& L, int Count, bool Compress, qint32 Limit = 250000, int Lines = 30,
                       bool WriteBehind = false)
{
    L.SetWriteBehind(WriteBehind);
    L.SetPageStream(std::make_unique<TQRStream>(Limit));
    L.SetCompressPages(Compress);
    QList<QByteArray> Pages;
    for (int P = 1; P <= Count; ++P) {
        Pages.append(test::MakePagePicture(P, Lines));
        L.AppendPage(Pages.last());
    }
    return Pages;
}
} // namespace

class TestPageList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void HeaderAndRecordChain();
    void HeaderCountFollowsTheRun();
    void ReadsInAnyOrder_data();
    void ReadsInAnyOrder();
    void OutOfRangeReadsReturnNothing();
    void RecordedPicturesComeBackWhole_data();
    void RecordedPicturesComeBackWhole();
    void CompressedPayloadLayout();
    void PagesSurviveTheMoveToAFile();
    void FailedAppendLeavesTheStoreSound();
    void RefusesInvalidPictures();
    void OutlineFindsEntriesByTag();
    void ReadsWhileAnotherThreadAppends_data();
    void ReadsWhileAnotherThreadAppends();
    void WritingBehindStoresTheSameBytes_data();
    void WritingBehindStoresTheSameBytes();
    void WritingBehindRaisesAFailedWriteLater();
    void SavingWhileBuildingWritesTheSameFile_data();
    void SavingWhileBuildingWritesTheSameFile();
    void AnUnfinishedSaveLeavesNoFile();
};

void TestPageList::HeaderAndRecordChain()
{
    TQRPageList L;
    const QList<QByteArray> Pages = Fill(L, 3, false);
    const QByteArray S = StreamBytes(L);
    // Header: format 3, the value 40, the page count, compression flag, the filler of 'H'.
    QCOMPARE(qFromLittleEndian<quint16>(S.constData()), quint16(3));
    QCOMPARE(qFromLittleEndian<quint16>(S.constData() + 2), quint16(40));
    QCOMPARE(Int32At(S, 8), 1);
    QCOMPARE(S[25], '\0');
    QCOMPARE(S.mid(26, 100), QByteArray(100, 'H'));
    const double Created = qFromLittleEndian<double>(S.constData() + 16);
    QVERIFY(qAbs(Created - TQRFileHeader::ToDateTimeValue(QDateTime::currentDateTime())) < 1.0 / 24);

    qint64 Start = 128;
    for (int P = 1; P <= 3; ++P) {
        QCOMPARE(Int32At(S, Start), P);
        const qint64 Next = Int32At(S, Start + 4);
        QCOMPARE(Next, Start + 12 + Pages[P - 1].size());
        QCOMPARE(S.mid(Start + 8, Pages[P - 1].size()), Pages[P - 1]);
        QCOMPARE(Int32At(S, Next - 4), qint32(Start)); // RecordStart
        QCOMPARE(L.PageRecord(P).Start, Start);
        QCOMPARE(L.PageRecord(P).PictureSize, qint64(Pages[P - 1].size()));
        Start = Next;
    }
    QCOMPARE(Start, qint64(S.size()));
    // The last four bytes give the last page's start.
    QCOMPARE(qint64(Int32At(S, S.size() - 4)), L.PageRecord(3).Start);
}

void TestPageList::HeaderCountFollowsTheRun()
{
    TQRPageList L;
    Fill(L, 1, true);
    QCOMPARE(Int32At(StreamBytes(L), 8), 1);
    QCOMPARE(StreamBytes(L)[25], '\x01');
    L.AppendPage(test::MakePagePicture(2));
    L.AppendPage(test::MakePagePicture(3));
    QCOMPARE(Int32At(StreamBytes(L), 8), 1); // only the end of a run writes the final count
    L.WriteHeader();
    QCOMPARE(L.PageStream()->pos(), qint64(128));
    QCOMPARE(Int32At(StreamBytes(L), 8), 3);
    QCOMPARE(L.ReadPageBytes(2), test::MakePagePicture(2));
}

void TestPageList::ReadsInAnyOrder_data()
{
    QTest::addColumn<bool>("Compress");
    QTest::addColumn<QList<int>>("Order");
    QTest::newRow("plain 3,1,2,2,3") << false << QList<int>{3, 1, 2, 2, 3};
    QTest::newRow("compressed 3,1,2,2,3") << true << QList<int>{3, 1, 2, 2, 3};
    QTest::newRow("plain, backwards from the end") << false << QList<int>{5, 4, 3, 2, 1, 1, 5};
}

void TestPageList::ReadsInAnyOrder()
{
    QFETCH(bool, Compress);
    QFETCH(QList<int>, Order);
    TQRPageList L;
    int Last = 0;
    for (int N : Order)
        Last = std::max(Last, N);
    const QList<QByteArray> Pages = Fill(L, Last, Compress);
    QList<qint64> Ends;
    for (int N = 1; N <= Last; ++N)
        Ends.append(L.PageRecord(N).Next);
    for (int N : Order) {
        const auto Got = L.ReadPageBytes(N);
        QVERIFY(Got.has_value());
        QCOMPARE(*Got, Pages[N - 1]);
        // A read leaves the stream on the next record (or the end).
        QCOMPARE(L.PageStream()->pos(), Ends[N - 1]);
    }
}

void TestPageList::OutOfRangeReadsReturnNothing()
{
    TQRPageList L;
    QVERIFY(!L.ReadPageBytes(1).has_value()); // no stream, no pages
    Fill(L, 3, false);
    L.ReadPageBytes(2);
    const qint64 Pos = L.PageStream()->pos();
    QVERIFY(!L.ReadPageBytes(0).has_value());
    QVERIFY(!L.ReadPageBytes(4).has_value());
    QVERIFY(!L.ReadPageBytes(-7).has_value());
    QCOMPARE(L.PageStream()->pos(), Pos);
}

void TestPageList::RecordedPicturesComeBackWhole_data()
{
    QTest::addColumn<bool>("Compress");
    QTest::newRow("plain") << false;
    QTest::newRow("compressed") << true;
}

// Pages drawn on a metafile canvas, as a build makes them, come back as equal pictures.
void TestPageList::RecordedPicturesComeBackWhole()
{
    QFETCH(bool, Compress);
    TQRPageList L;
    L.SetPageStream(std::make_unique<TQRStream>(250000));
    L.SetCompressPages(Compress);
    QList<QByteArray> Drawn;
    for (int P = 1; P <= 3; ++P) {
        TMetafile Page;
        Page.SetWidth(794);
        Page.SetHeight(1123);
        {
            TMetafileCanvas Canvas(&Page);
            Canvas.Rectangle(38, 38, 756, 78);
            Canvas.TextOut(280, 46, QStringLiteral("TEST%1 \u9875").arg(P));
        }
        L.AppendPage(Page);
        Drawn.append(Page.SaveToBytes());
    }
    for (int N : {2, 3, 1}) {
        const std::unique_ptr<TMetafile> Got = L.ReadPage(N);
        QVERIFY(Got);
        QCOMPARE(Got->SaveToBytes(), Drawn[N - 1]);
        QCOMPARE(Got->Width(), 794);
        QCOMPARE(Got->Height(), 1123);
    }
    QVERIFY(!L.ReadPage(0));
    QVERIFY(!L.ReadPage(4));
}

void TestPageList::CompressedPayloadLayout()
{
    TQRPageList L;
    const QList<QByteArray> Pages = Fill(L, 2, true);
    const QByteArray S = StreamBytes(L);
    const qint64 Start = L.PageRecord(2).Start;
    const qint64 Next = L.PageRecord(2).Next;
    QCOMPARE(Int32At(S, Start + 8), qint32(Pages[1].size()));
    // A fresh decoder on the payload gives the picture back and uses up exactly the coded bytes.
    QByteArray Coded = S.mid(Start + 12, Next - 4 - (Start + 12));
    QVERIFY(Coded.size() < Pages[1].size());
    QBuffer In(&Coded);
    In.open(QIODevice::ReadOnly);
    TQRCompress Decoder(&In, false);
    QByteArray Back;
    for (int I = 0; I < Pages[1].size(); ++I)
        Back.append(static_cast<char>(Decoder.DecodeByte()));
    QCOMPARE(Back, Pages[1]);
    QCOMPARE(In.pos(), qint64(Coded.size()));
}

void TestPageList::PagesSurviveTheMoveToAFile()
{
    TQRPageList L;
    const QList<QByteArray> Pages = Fill(L, 40, false, 20000);
    QVERIFY(!L.PageStream()->HeldInMemory());
    for (int N : {40, 1, 17, 18, 2})
        QCOMPARE(*L.ReadPageBytes(N), Pages[N - 1]);
}

void TestPageList::FailedAppendLeavesTheStoreSound()
{
    QTemporaryDir Tmp;
    const QString NotAFolder = Tmp.filePath(QStringLiteral("plain-file"));
    QFile Plain(NotAFolder);
    QVERIFY(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    TQRPageList L;
    const QList<QByteArray> Pages = Fill(L, 2, false, 20000);
    QVERIFY(L.PageStream()->HeldInMemory());
    const qint64 Size = L.PageStream()->size();
    qputenv("TMPDIR", NotAFolder.toLocal8Bit());
    QVERIFY_THROWS_EXCEPTION(EPlatformError, L.AppendPage(test::MakePagePicture(3, 60)));
    qunsetenv("TMPDIR");
    QCOMPARE(L.StoredPageCount(), 2);
    QCOMPARE(L.PageStream()->size(), Size);
    // The next page continues a sound chain.
    const QByteArray Third = test::MakePagePicture(3, 60);
    L.AppendPage(Third);
    QCOMPARE(L.StoredPageCount(), 3);
    QCOMPARE(*L.ReadPageBytes(3), Third);
    QCOMPARE(*L.ReadPageBytes(1), Pages[0]);
    QCOMPARE(Int32At(StreamBytes(L), L.PageRecord(2).Start + 4), qint32(L.PageRecord(3).Start));
}

void TestPageList::RefusesInvalidPictures()
{
    TQRPageList L;
    QVERIFY_THROWS_EXCEPTION(EQRError, L.AppendPage(test::MakePagePicture(1))); // no stream yet
    Fill(L, 1, false);
    QByteArray Cut = test::MakePagePicture(2).chopped(20);
    QVERIFY_THROWS_EXCEPTION(EPlatformError, L.AppendPage(Cut));
    QVERIFY_THROWS_EXCEPTION(EPlatformError, L.AppendPage(QByteArray("not a picture")));
    QCOMPARE(L.StoredPageCount(), 1);
}

void TestPageList::OutlineFindsEntriesByTag()
{
    struct TNodes : TQROutlineNodes
    {
        QStringList Log;
        void BeginUpdate() override { Log << QStringLiteral("begin"); }
        void EndUpdate() override { Log << QStringLiteral("end"); }
        void Clear() override { Log << QStringLiteral("clear"); }
        void AddNode(const TQROutlineEntry& E) override { Log << E.Title; }
    } Nodes;
    TQRPageList L;
    TQROutline& O = L.Outline();
    QCOMPARE(O.FindEntry(5), std::make_pair(QRect(), 0));
    O.AddEntry({QString(60, 'x'), 0, QRect(1, 2, 3, 4), 7, 5});
    O.AddEntry({QStringLiteral("second"), 1, QRect(), 9, 5});
    QCOMPARE(O.OutlineEntries().first().Title.size(), 51);
    QCOMPARE(O.FindEntry(5), std::make_pair(QRect(1, 2, 3, 4), 7));
    O.AttachNodes(&Nodes);
    QCOMPARE(Nodes.Log, (QStringList{QStringLiteral("begin"), QStringLiteral("clear"), QString(51, 'x'),
                                     QStringLiteral("second"), QStringLiteral("end")}));
    O.ClearEntries();
    QCOMPARE(O.FindEntry(5).second, 0);
}

void TestPageList::ReadsWhileAnotherThreadAppends_data()
{
    QTest::addColumn<bool>("WriteBehind");
    QTest::newRow("each append writes its page") << false;
    QTest::newRow("pages written behind the appends") << true;
}

void TestPageList::ReadsWhileAnotherThreadAppends()
{
    // The page lock keeps a reader from seeing half-written records or moving the stream under an append,
    // also after the stream has moved to its file; a page handed to the writing thread is read only once
    // it is written.
    QFETCH(bool, WriteBehind);
    TQRPageList L;
    L.SetWriteBehind(WriteBehind);
    L.SetPageStream(std::make_unique<TQRStream>(50000));
    L.SetCompressPages(true);
    constexpr int Count = 150;
    QList<QByteArray> Pages;
    for (int P = 1; P <= Count; ++P)
        Pages.append(test::MakePagePicture(P, 4 + P % 9));
    std::atomic<bool> Done = false;
    std::atomic<int> Mismatches = 0;
    std::atomic<int> Reads = 0;
    std::unique_ptr<QThread> Reader(QThread::create([&] {
        quint32 Seed = 1;
        while (!Done.load() || Reads.load() < 200) {
            const qint32 Have = L.StoredPageCount();
            if (Have == 0)
                continue;
            Seed = Seed * 1103515245u + 12345u;
            const qint32 N = static_cast<qint32>(Seed % static_cast<quint32>(Have)) + 1;
            const auto Got = L.ReadPageBytes(N);
            if (!Got || *Got != Pages[N - 1])
                ++Mismatches;
            ++Reads;
        }
    }));
    Reader->start();
    for (const QByteArray& P : Pages)
        L.AppendPage(P);
    Done = true;
    QVERIFY(Reader->wait(60000));
    QCOMPARE(Mismatches.load(), 0);
    QVERIFY(!L.PageStream()->HeldInMemory());
}

void TestPageList::WritingBehindStoresTheSameBytes_data()
{
    QTest::addColumn<bool>("Compress");
    QTest::addColumn<qint32>("Limit");
    QTest::newRow("plain, in memory") << false << 10000000;
    QTest::newRow("plain, moved to a file") << false << 30000;
    QTest::newRow("compressed, moved to a file") << true << 20000;
}

// Pages written behind the appends make the same stream as pages each append writes, record by record
// (only the header's creation time differs), and read back whole in any order.
void TestPageList::WritingBehindStoresTheSameBytes()
{
    QFETCH(bool, Compress);
    QFETCH(qint32, Limit);
    TQRPageList Direct, Behind;
    const QList<QByteArray> Pages = Fill(Direct, 60, Compress, Limit, 12);
    Fill(Behind, 60, Compress, Limit, 12, true);
    QVERIFY(Behind.WriteBehind());
    Direct.WriteHeader();
    Behind.WriteHeader();
    QCOMPARE(Behind.StoredPageCount(), 60);
    QCOMPARE(Behind.PageStream()->HeldInMemory(), Direct.PageStream()->HeldInMemory());
    QByteArray A = StreamBytes(Direct), B = StreamBytes(Behind);
    QCOMPARE(B.size(), A.size());
    A.replace(16, 8, QByteArray(8, '\0'));
    B.replace(16, 8, QByteArray(8, '\0'));
    QVERIFY(A == B);
    for (const int N : {60, 1, 33, 34, 2, 59})
        QCOMPARE(*Behind.ReadPageBytes(N), Pages[N - 1]);
    // Turned off, the next append writes its page itself, after those handed over.
    Behind.SetWriteBehind(false);
    Behind.AppendPage(Pages[0]);
    QCOMPARE(Behind.StoredPageCount(), 61);
    QCOMPARE(*Behind.ReadPageBytes(61), Pages[0]);
}

// A page the writing thread cannot write is heard of at the next append or at the final header: the store
// ends before it, its earlier pages read back, and it takes no further pages (they would be numbered as
// the lost ones) until a fresh stream starts a fresh run.
void TestPageList::WritingBehindRaisesAFailedWriteLater()
{
    QTemporaryDir Tmp;
    const QString NotAFolder = Tmp.filePath(QStringLiteral("plain-file"));
    QFile Plain(NotAFolder);
    QVERIFY(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    TQRPageList L;
    const QList<QByteArray> Pages = Fill(L, 2, false, 20000, 30, true);
    QVERIFY(L.PageStream()->HeldInMemory());
    const qint64 Size = L.PageStream()->size();
    qputenv("TMPDIR", NotAFolder.toLocal8Bit());
    L.AppendPage(test::MakePagePicture(3, 60)); // handed over; its write moves the stream and fails
    QVERIFY_THROWS_EXCEPTION(EPlatformError, L.WriteHeader());
    qunsetenv("TMPDIR");
    QCOMPARE(L.StoredPageCount(), 2);
    QCOMPARE(L.PageStream()->size(), Size);
    QCOMPARE(*L.ReadPageBytes(2), Pages[1]);
    QCOMPARE(*L.ReadPageBytes(1), Pages[0]);
    QVERIFY_THROWS_EXCEPTION(EPlatformError, L.AppendPage(test::MakePagePicture(3, 60)));
    QCOMPARE(L.StoredPageCount(), 2);
    L.ResetCount();
    L.SetPageStream(std::make_unique<TQRStream>(20000));
    L.AppendPage(Pages[0]);
    QCOMPARE(*L.ReadPageBytes(1), Pages[0]);
}

void TestPageList::SavingWhileBuildingWritesTheSameFile_data()
{
    QTest::addColumn<bool>("WriteBehind");
    QTest::addColumn<qint32>("Limit");
    QTest::addColumn<int>("StartAt"); // pages stored when the save starts
    QTest::newRow("from the first page, in memory") << false << 10000000 << 1;
    QTest::newRow("from the first page, moved to a file") << false << 30000 << 1;
    QTest::newRow("midway, moved to a file, written behind") << true << 30000 << 25;
    QTest::newRow("from the first page, written behind") << true << 10000000 << 1;
}

// A save started while pages are added, finished after the run's final header, leaves exactly the file a
// save of the finished store makes.
void TestPageList::SavingWhileBuildingWritesTheSameFile()
{
    QFETCH(bool, WriteBehind);
    QFETCH(qint32, Limit);
    QFETCH(int, StartAt);
    QTemporaryDir Tmp;
    const QString During = Tmp.filePath(QStringLiteral("during.qrp"));
    const QString After = Tmp.filePath(QStringLiteral("after.qrp"));
    TQRPageList L;
    L.SetWriteBehind(WriteBehind);
    L.SetPageStream(std::make_unique<TQRStream>(Limit));
    QList<QByteArray> Pages;
    for (int P = 1; P <= 50; ++P) {
        Pages.append(test::MakePagePicture(P, 12));
        L.AppendPage(Pages.last());
        if (P == StartAt)
            L.BeginSaveAs(During);
    }
    L.WriteHeader();
    QVERIFY(!QFileInfo::exists(During)); // written under another name until it is complete
    L.SaveAsFile(During);
    L.SaveAsFile(After);
    QFile A(During), B(After);
    QVERIFY(A.open(QIODevice::ReadOnly) && B.open(QIODevice::ReadOnly));
    QVERIFY(A.readAll() == B.readAll());
    QCOMPARE(QFileInfo(During).size(), L.PageStream()->size());
}

// A run that ends before its save is finished (a fresh stream, a released one, the store gone) leaves no
// file behind, and a save to another name copies the store as ever.
void TestPageList::AnUnfinishedSaveLeavesNoFile()
{
    QTemporaryDir Tmp;
    const QString Path = Tmp.filePath(QStringLiteral("run.qrp"));
    {
        TQRPageList L;
        Fill(L, 3, false, 20000, 12, true);
        L.BeginSaveAs(Path);
        L.AppendPage(test::MakePagePicture(4, 12));
        L.SetPageStream(std::make_unique<TQRStream>(20000));
        L.ReleaseStream();
        Fill(L, 2, false, 20000, 12, true);
        L.BeginSaveAs(Path);
    }
    QCOMPARE(QDir(Tmp.path()).entryList(QDir::Files), QStringList());
    TQRPageList L;
    Fill(L, 3, false, 20000, 12, true);
    L.BeginSaveAs(Path);
    const QString Other = Tmp.filePath(QStringLiteral("other.qrp"));
    L.SaveAsFile(Other);
    QCOMPARE(QFileInfo(Other).size(), L.PageStream()->size());
    QCOMPARE(QDir(Tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("other.qrp")});
}

QTEST_MAIN(TestPageList)
#include "test_pagelist.moc"
