// Saved report files: save and load, older headers, damaged files, the paper guess, the save filter.
#include "platform/core/errors.h"
#include "platform/graphics/metafile.h"
#include "printer/compress.h"
#include "printer/exportfilterlibrary.h"
#include "printer/pagelist.h"
#include "printer/papersizes.h"
#include "printer/reportfileerror.h"
#include "support_pages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using test::BuildReportFile;
using test::MakePagePicture;
using test::PutInt32;

namespace {
// Returns an empty array when the file cannot be opened, so a comparison with it fails instead of
// ending the test.
QByteArray ReadAll(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return F.readAll();
}

// Truncate matters because DamagedFiles writes every row to the same path: a shorter file must not
// keep the tail of the previous row's file.
void WriteAll(const QString& Path, const QByteArray& Bytes)
{
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
}

// Builds a compressed page as the tests expect it on disk: a 4-byte length of the plain picture,
// then the coder's output. The length is put into the four zero bytes first and the buffer is then
// opened for appending, so the coder writes behind it; DamagedFiles later overwrites that length
// to make a page claim a wrong size.
QByteArray Compressed(const QByteArray& Picture)
{
    QByteArray Out(4, '\0');
    PutInt32(Out, 0, static_cast<qint32>(Picture.size()));
    QBuffer B(&Out);
    B.open(QIODevice::WriteOnly | QIODevice::Append);
    TQRCompress Coder(&B, true);
    for (char C : Picture)
        Coder.EncodeByte(static_cast<quint8>(C));
    // The coder is flushed before the buffer is returned, so Out holds all of the coder's output.
    Coder.Flush();
    return Out;
}
} // namespace

class TestSavedFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void SaveAndLoadGiveTheSamePages();
    void CompressedRoundTripOfManyPages();
    void OlderHeaders_data();
    void OlderHeaders();
    void UnloadableFiles_data();
    void UnloadableFiles();
    void SavingIsWholeOrNothing();
    void DamagedFiles_data();
    void DamagedFiles();
    void PaperGuess_data();
    void PaperGuess();
    void SaveFilter();

private:
    // One temporary folder serves every test; each test or row uses its own file name inside it,
    // except DamagedFiles, which reuses one name.
    QTemporaryDir FTmp;
};

void TestSavedFile::SaveAndLoadGiveTheSamePages()
{
    const QString Path = FTmp.filePath(QStringLiteral("three.QRP"));
    QList<QByteArray> Pages;
    QByteArray StreamBytes;
    {
        // The list lives in its own block, so it is destroyed before the saved file is opened
        // again.
        TQRPageList L;
        L.SetPageStream(std::make_unique<TQRStream>());
        // Pages keeps each picture so that the pages read back can be compared with what went in.
        for (int P = 1; P <= 3; ++P) {
            Pages.append(MakePagePicture(P));
            L.AppendPage(Pages.last());
        }
        L.WriteHeader();
        L.ReadPageBytes(2); // the stream may stand anywhere when saving
        L.SaveAsFile(Path);
        // Saving leaves the stream at its end, whatever position it had before.
        QCOMPARE(L.PageStream()->pos(), L.PageStream()->size());
        QBuffer B(&StreamBytes);
        B.open(QIODevice::WriteOnly);
        L.PageStream()->CopyTo(B);
    }
    QCOMPARE(ReadAll(Path), StreamBytes); // byte for byte, creation time included
    {
        TQRPageList L;
        L.OpenSavedFile(Path);
        QCOMPARE(L.StoredPageCount(), 3);
        QCOMPARE(L.HeaderLength(), 128);
        QVERIFY(!L.CompressPages());
        QCOMPARE(L.PageStream()->pos(), L.PageStream()->size()); // the last page was read
        // Reading in the order 1, 3, 2 shows that pages are reached by number, not by reading on.
        for (int N : {1, 3, 2})
            QCOMPARE(*L.ReadPageBytes(N), Pages[N - 1]);
        QVERIFY(L.Header().CreatedDateTime().isValid());
        // A loaded file takes no new pages: appending throws and the count stays 3.
        QVERIFY_THROWS_EXCEPTION(EPlatformError, L.AppendPage(MakePagePicture(4)));
        QCOMPARE(L.StoredPageCount(), 3);
    }
    QVERIFY(QFile::exists(Path)); // a loaded file is never deleted
}

void TestSavedFile::CompressedRoundTripOfManyPages()
{
    const QString Path = FTmp.filePath(QStringLiteral("compressed.QRP"));
    QList<QByteArray> Pages;
    qint64 PlainBytes = 0;
    {
        TQRPageList L;
        // The stream is made with 100000 and, once 300 pages are stored, no longer reports being
        // held in memory, so this save starts from a stream not held in memory.
        L.SetPageStream(std::make_unique<TQRStream>(100000));
        L.SetCompressPages(true);
        for (int P = 1; P <= 300; ++P) {
            // The second argument runs from 5 to 60 as P goes through its remainders by 56, and
            // every seventh page is landscape, 2970 by 2100 instead of 2100 by 2970.
            Pages.append(MakePagePicture(P, 5 + P % 56, P % 7 == 0 ? 2970 : 2100, P % 7 == 0 ? 2100 : 2970));
            PlainBytes += Pages.last().size();
            L.AppendPage(Pages.last());
        }
        L.WriteHeader();
        QVERIFY(!L.PageStream()->HeldInMemory());
        L.SaveAsFile(Path);
    }
    // The saved file must be less than half the size of the plain pictures it holds.
    QVERIFY(QFileInfo(Path).size() < PlainBytes / 2);
    TQRPageList L; // starts with compression off: the header's flag decides
    L.OpenSavedFile(Path);
    QVERIFY(L.CompressPages());
    QCOMPARE(L.StoredPageCount(), 300);
    for (int N = 1; N <= 300; ++N)
        QCOMPARE(*L.ReadPageBytes(N), Pages[N - 1]);
}

void TestSavedFile::OlderHeaders_data()
{
    // Length is the header length written into the built file; Compressed says whether the pages
    // are stored compressed under the header's flag.
    QTest::addColumn<int>("Length");
    QTest::addColumn<bool>("Compressed");
    QTest::newRow("124-byte header") << 124 << false;
    QTest::newRow("96-byte header") << 96 << false;
    QTest::newRow("128-byte header") << 128 << false;
    // A compressed first page matches no probe and is taken as the current header.
    QTest::newRow("128-byte header, compressed") << 128 << true;
    QTest::newRow("124-byte header, compression flag at 21") << 124 << true;
}

void TestSavedFile::OlderHeaders()
{
    QFETCH(int, Length);
    QFETCH(bool, Compressed);
    const QList<QByteArray> Pages{MakePagePicture(1), MakePagePicture(2, 12)};
    QList<QByteArray> Payloads;
    for (const QByteArray& P : Pages)
        Payloads.append(Compressed ? ::Compressed(P) : P);
    const QByteArray File = BuildReportFile(Length, 2, Payloads, Compressed);
    const QString Path = FTmp.filePath(QStringLiteral("old-%1-%2.QRP").arg(Length).arg(Compressed));
    WriteAll(Path, File);

    TQRPageList L;
    // A compressed 124-byte file is not recognised as such (its first page hides the probe).
    const int Expected = Compressed ? 128 : Length;
    // The 124-byte compressed file must fail to load, and the failed open must leave the list with
    // no page stream.
    if (Compressed && Length == 124) {
        QVERIFY_THROWS_EXCEPTION(EReportFileError, L.OpenSavedFile(Path));
        QVERIFY(!L.PageStream());
        return;
    }
    L.OpenSavedFile(Path);
    QCOMPARE(L.HeaderLength(), Expected);
    QCOMPARE(L.StoredPageCount(), 2);
    QCOMPARE(L.CompressPages(), Compressed);
    // The first record starts right behind the header, so its start equals the written header
    // length.
    QCOMPARE(L.PageRecord(1).Start, qint64(Length));
    QCOMPARE(L.Header().Format, quint16(3));
    for (int N : {2, 1})
        QCOMPARE(*L.ReadPageBytes(N), Pages[N - 1]);
}

void TestSavedFile::UnloadableFiles_data()
{
    // A null QByteArray asks for a folder; QByteArray("") is empty but not null, so the first row
    // writes an empty file instead.
    QTest::addColumn<QByteArray>("File"); // empty: the path is a folder
    QTest::addColumn<QString>("Reason");
    QTest::newRow("empty file") << QByteArray("")
                                << QStringLiteral("Stream read error: recognising the header needs the 4 "
                                                  "bytes at offset 173, but the file is empty");
    // A 128-byte header with no pages ends at offset 128, so recognising the header cannot read
    // the bytes it needs.
    QTest::newRow("header without pages")
        << BuildReportFile(128, 0, {})
        << QStringLiteral(
               "Stream read error: recognising the header needs the 4 bytes at offset 173, but the "
               "file ends at offset 128");
    QTest::newRow("a folder") << QByteArray() << QStringLiteral("is not a regular file");
    // The last page's header is sound but a record behind it is not: loading checks the whole picture.
    QByteArray Broken = MakePagePicture(2);
    PutInt32(Broken, 108 + 4, 7);
    QTest::newRow("last page is a broken picture")
        << BuildReportFile(128, 2, {MakePagePicture(1), Broken}) << QStringLiteral("Metafile is not valid");
}

void TestSavedFile::UnloadableFiles()
{
    QFETCH(QByteArray, File);
    QFETCH(QString, Reason);
    // The data tag goes into the path so that each row has its own file or folder.
    const QString Path = FTmp.filePath(QStringLiteral("unloadable-%1.QRP").arg(QTest::currentDataTag()));
    if (File.isNull())
        QVERIFY(QDir().mkpath(Path));
    else
        WriteAll(Path, File);
    TQRPageList L;
    try {
        L.OpenSavedFile(Path);
        QFAIL("the file should not load");
    } catch (const EPlatformError& E) {
        // The reason must hold the expected text, and the message must start with the path so that
        // it names the file.
        QVERIFY2(E.Reason().contains(Reason), qPrintable(E.Message()));
        QVERIFY2(E.Message().startsWith(Path), qPrintable(E.Message()));
    }
    // A failed open leaves the list with no page stream and no pages.
    QVERIFY(!L.PageStream());
    QCOMPARE(L.StoredPageCount(), 0);
}

void TestSavedFile::SavingIsWholeOrNothing()
{
    TQRPageList L;
    L.SetPageStream(std::make_unique<TQRStream>());
    for (int N = 1; N <= 2; ++N)
        L.AppendPage(MakePagePicture(N));
    L.WriteHeader();
    // Saving over the very file that is loaded keeps it whole.
    const QString Path = FTmp.filePath(QStringLiteral("self.QRP"));
    L.SaveAsFile(Path);
    TQRPageList Loaded;
    Loaded.OpenSavedFile(Path);
    // Loaded saves over the file it was opened from; afterwards the file still has the size of the
    // original stream and Loaded still reads page 2 whole.
    Loaded.SaveAsFile(Path);
    QCOMPARE(QFileInfo(Path).size(), L.PageStream()->size());
    QCOMPARE(*Loaded.ReadPageBytes(2), MakePagePicture(2));
    // A save that cannot be made leaves nothing behind.
    const QString Missing = FTmp.filePath(QStringLiteral("no-such-folder/x.QRP"));
    // A save into a folder that does not exist throws, and no file is left at that path.
    QVERIFY_THROWS_EXCEPTION(EPlatformError, L.SaveAsFile(Missing));
    QVERIFY(!QFileInfo::exists(Missing));
    // Exactly one file with self in its name remains, so saving over the loaded file leaves no
    // second copy beside it.
    QCOMPARE(QDir(FTmp.path()).entryList(QDir::Files).filter(QStringLiteral("self")).size(), 1);
}

void TestSavedFile::DamagedFiles_data()
{
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<QString>("Detail");
    const QByteArray P1 = MakePagePicture(1);
    const QByteArray P2 = MakePagePicture(2);
    const QByteArray Good = BuildReportFile(128, 2, {P1, P2});
    // The second record starts after the 128-byte header and the first record, which is its
    // picture plus 12 bytes; the rows below find the page number at a record's start, its link 4
    // bytes in, and the last record's start offset in the file's last 4 bytes.
    const qint64 Second = 128 + 12 + P1.size();

    QTest::newRow("count larger than the records")
        << BuildReportFile(128, 5, {P1, P2})
        << QStringLiteral("the header counts 5 pages but the file holds only 2");
    // 0x7fffffff is 2147483647, the number the message must name.
    QTest::newRow("huge count") << BuildReportFile(128, 0x7fffffff, {P1, P2})
                                << QStringLiteral(
                                       "the header counts 2147483647 pages but the file holds only 2");
    // A negative count is reported without comparing it with the records.
    QTest::newRow("negative count") << BuildReportFile(128, -4, {P1})
                                    << QStringLiteral("the header counts -4 pages");
    // Cutting 10 bytes makes the last record end at Good.size(), the length of the uncut file,
    // which is beyond the shortened file.
    QTest::newRow("file cut inside the last record")
        << Good.left(Good.size() - 10)
        << QStringLiteral("ends at offset %1, beyond the end of the file").arg(Good.size());
    // Second + 6 keeps the second page's number and half of its link.
    QTest::newRow("file cut inside the record fields")
        << Good.left(Second + 6) << QStringLiteral("ends beyond the end of the file");
    {
        QByteArray F = Good;
        PutInt32(F, Second + 4, 128); // points back at page 1
        QTest::newRow("link pointing backwards") << F << QStringLiteral("links backwards, to offset 128");
    }
    {
        QByteArray F = Good;
        PutInt32(F, Second + 4, static_cast<qint32>(Second)); // points at itself
        QTest::newRow("link pointing at its own record") << F << QStringLiteral("links backwards");
    }
    {
        QByteArray F = Good;
        // 0x7ffffff0 is 2147483632, the offset the message must name.
        PutInt32(F, 128 + 4, 0x7ffffff0);
        QTest::newRow("link beyond the file")
            << F << QStringLiteral("ends at offset 2147483632, beyond the end");
    }
    {
        QByteArray F = Good;
        PutInt32(F, F.size() - 4, 12345);
        QTest::newRow("record start that does not match")
            << F << QStringLiteral("ends with the start offset 12345");
    }
    {
        QByteArray F = Good;
        // Writing 7 where the second record keeps its page number breaks the sequence 1, 2.
        PutInt32(F, Second, 7);
        QTest::newRow("page number out of sequence")
            << F << QStringLiteral("holds page 7 where page 2 belongs");
    }
    {
        QByteArray Bad = P2;
        Bad[40] = 'X'; // no " EMF" signature
        QTest::newRow("picture that is not a metafile")
            << BuildReportFile(128, 2, {P1, Bad}) << QStringLiteral("page 2: Metafile is not valid");
    }
    {
        QByteArray Bad = P2;
        // The picture's own size field is made 100 bytes larger than the picture, so it no longer
        // fits its record.
        PutInt32(Bad, 48, static_cast<qint32>(P2.size() + 100));
        QTest::newRow("picture longer than its record")
            << BuildReportFile(128, 2, {P1, Bad}) << QStringLiteral("the picture says it is");
    }
    {
        QByteArray C = Compressed(P2);
        // The length in front of the compressed picture is set to 2147483647, more than the record
        // can hold.
        PutInt32(C, 0, 0x7fffffff);
        QTest::newRow("compressed length beyond what a record holds")
            << BuildReportFile(128, 2, {Compressed(P1), C}, true)
            << QStringLiteral("claims 2147483647 bytes");
    }
    {
        QByteArray C = Compressed(P2);
        PutInt32(C, 0, -1);
        QTest::newRow("negative compressed length")
            << BuildReportFile(128, 2, {Compressed(P1), C}, true) << QStringLiteral("claims -1 bytes");
    }
    {
        QByteArray C = Compressed(P2);
        QTest::newRow("compressed picture cut short")
            << BuildReportFile(128, 2, {Compressed(P1), C.left(C.size() / 2)}, true)
            << QStringLiteral("cannot be decoded");
    }
    {
        // Sixteen spare zero bytes after the compressed picture leave part of its record unfilled.
        QByteArray C = Compressed(P2) + QByteArray(16, '\0');
        QTest::newRow("compressed picture with bytes to spare")
            << BuildReportFile(128, 2, {Compressed(P1), C}, true)
            << QStringLiteral("does not fill its record");
    }
    // Plain pages under a compression flag are read as compressed and fail on page 2.
    QTest::newRow("plain pages under a compression flag")
        << BuildReportFile(128, 2, {P1, P2}, true) << QStringLiteral("compressed picture of page 2");
}

void TestSavedFile::DamagedFiles()
{
    QFETCH(QByteArray, File);
    QFETCH(QString, Detail);
    // Every row writes to the same file, which WriteAll truncates each time.
    const QString Path = FTmp.filePath(QStringLiteral("damaged.QRP"));
    WriteAll(Path, File);
    TQRPageList L;
    try {
        L.OpenSavedFile(Path);
        QFAIL("a damaged file should not load");
    } catch (const EReportFileError& E) {
        // Both the file name and the message prefix must name the path, and the detail must hold
        // the row's text.
        QCOMPARE(E.ReportFile(), Path);
        QVERIFY2(E.Message().startsWith(Path + QStringLiteral(" is not a valid report file: ")),
                 qPrintable(E.Message()));
        QVERIFY2(E.Detail().contains(Detail), qPrintable(E.Detail()));
    }
    // As with unloadable files, a damaged file leaves the list empty.
    QVERIFY(!L.PageStream());
    QCOMPARE(L.StoredPageCount(), 0);
}

void TestSavedFile::PaperGuess_data()
{
    // Widths and heights are in tenths of a millimetre; Matches lists each paper that fits, in
    // order, with the orientation it fits in.
    QTest::addColumn<int>("WidthTenths");
    QTest::addColumn<int>("HeightTenths");
    QTest::addColumn<QList<TQRPaperMatch>>("Matches");
    using P = TQRPaperSize;
    const auto Port = TPrinterOrientation::poPortrait;
    const auto Land = TPrinterOrientation::poLandscape;
    QTest::newRow("A4 portrait matches A4 and then A4Small")
        << 2100 << 2970 << QList<TQRPaperMatch>{{P::A4, Port}, {P::A4Small, Port}};
    QTest::newRow("A4 landscape") << 2970 << 2100 << QList<TQRPaperMatch>{{P::A4, Land}, {P::A4Small, Land}};
    // Ledger is stored wider than long, so a landscape Tabloid page also matches it upright.
    QTest::newRow("Tabloid-sized page")
        << 2794 << 4318 << QList<TQRPaperMatch>{{P::Tabloid, Port}, {P::Ledger, Land}, {P::qr11X17, Port}};
    // A size that matches no paper gives an empty list, not an error.
    QTest::newRow("no paper of that size") << 1000 << 1000 << QList<TQRPaperMatch>{};
}

void TestSavedFile::PaperGuess()
{
    QFETCH(int, WidthTenths);
    QFETCH(int, HeightTenths);
    QFETCH(QList<TQRPaperMatch>, Matches);
    // The page picture is built with the row's size and only its header is read back; the frame
    // size it gives is what is matched.
    const auto H = PeekEmfHeader(MakePagePicture(1, 1, WidthTenths, HeightTenths));
    QVERIFY(H.has_value());
    QCOMPARE(PaperMatches(EmfFrameSize(*H).width(), EmfFrameSize(*H).height(), 96), Matches);
}

void TestSavedFile::SaveFilter()
{
    // The report file entry comes first and is written without a space before the bracket, unlike
    // added filters.
    QCOMPARE(BuildSaveFilter(), QStringLiteral("Report file(*.QRP)|*.QRP"));
    // The filter library is shared: the filter added here shows in the next BuildSaveFilter call.
    QRExportFilterLibrary().AddFilter(
        {&QObject::staticMetaObject, QStringLiteral("Text file"), QStringLiteral("TXT")});
    QCOMPARE(BuildSaveFilter(), QStringLiteral("Report file(*.QRP)|*.QRP|Text file (*.TXT)|*.TXT"));
    // Removing the filter restores the single entry, so the shared library is left as the test
    // found it.
    QRExportFilterLibrary().RemoveFilter(&QObject::staticMetaObject);
    QCOMPARE(BuildSaveFilter(), QStringLiteral("Report file(*.QRP)|*.QRP"));
}

QTEST_GUILESS_MAIN(TestSavedFile)
#include "test_savedfile.moc"
