// Page text: the search over text records, text export in reading order, PNG pages written whole.
#include "export/pagetext.h"
#include "export/pngexportfilter.h"
#include "export/textexportfilter.h"
#include "platform/core/errors.h"
#include "support_export.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

// Cases for page search, text export and PNG export; output files go under FDir, a temporary
// folder.
class TestPageText : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    // Each row gives the printed text, the pattern, whether case must match and whether
    // PageContainsText should find it; a match may lie anywhere inside one text record.
    void SearchComparesWholeTextsWithCaseFolding_data()
    {
        QTest::addColumn<QString>("Printed");
        QTest::addColumn<QString>("Pattern");
        QTest::addColumn<bool>("MatchCase");
        QTest::addColumn<bool>("Found");
        QTest::newRow("capitals found without match case") << "GRAND TOTAL"
                                                           << "total" << false << true;
        QTest::newRow("capital initial found without match case") << "Total due"
                                                                  << "total" << false << true;
        QTest::newRow("capitals not found with match case") << "GRAND TOTAL"
                                                            << "total" << true << false;
        // With match case on, "total" is still found as a substring of "subtotal".
        QTest::newRow("lower case found with match case") << "subtotal"
                                                          << "total" << true << true;
        QTest::newRow("Chinese compared as whole characters") << "呼叫表一"
                                                              << "表一" << false << true;
        // Only the low bytes of 叫 (U+53EB) and 呼 (U+547C) would be 'K' and '|': no false match on them.
        QTest::newRow("no match on the low bytes of wide characters") << "呼叫"
                                                                      << "|K" << false << false;
        // Case folding covers accented letters as well, so "été" finds "ÉTÉ".
        QTest::newRow("accented letters fold") << "ÉTÉ"
                                               << "été" << false << true;
        // An empty pattern is found nowhere, even though every string contains it.
        QTest::newRow("empty pattern never matches") << "anything"
                                                     << "" << false << false;
    }
    void SearchComparesWholeTextsWithCaseFolding()
    {
        QFETCH(QString, Printed);
        QFETCH(QString, Pattern);
        QFETCH(bool, MatchCase);
        QFETCH(bool, Found);
        // The printed text is the second record, after "header", so the search has to look past
        // the first record.
        const TMetafile Page = MakeTextPage({{10, 10, QStringLiteral("header")}, {10, 40, Printed}});
        QCOMPARE(PageContainsText(Pattern, Page, MatchCase), Found);
    }

    // Records are searched one by one: a phrase split over two records is not found, though each
    // half is.
    void TextSplitOverTwoRecordsIsNotFound()
    {
        const TMetafile Page =
            MakeTextPage({{10, 10, QStringLiteral("Grand")}, {60, 10, QStringLiteral("total")}});
        QVERIFY(PageContainsText(QStringLiteral("grand"), Page, false));
        QVERIFY(!PageContainsText(QStringLiteral("grand total"), Page, false));
    }

    void ReadingOrderIsTopToBottomThenLeftToRight()
    {
        // Recorded out of order; "B" sits a few pixels lower than "A" but on the same line.
        const TMetafile Page = MakeTextPage({{300, 200, QStringLiteral("last")},
                                             {200, 52, QStringLiteral("B")},
                                             {10, 50, QStringLiteral("A")},
                                             {10, 200, QStringLiteral("first")},
                                             {10, 100, QStringLiteral("middle")}});
        // Texts whose y differ by a few pixels, 50 and 52, share a line and are joined by one
        // space in x order; lines then follow by y, 50, 100 and 200, each ending in a line feed.
        QCOMPARE(PageTextInReadingOrder(Page), QStringLiteral("A B\nmiddle\nfirst last\n"));
    }

    // Expected text: page one gives "one\n", the empty page adds nothing, one form feed goes
    // between each two pages and none after the last, so three pages give "one\n\f\f三 四\n".
    void TextExportSeparatesPagesWithOneFormFeed()
    {
        const QString Path = FDir.filePath(QStringLiteral("pages.txt"));
        TQRTextExportFilter Filter;
        Filter.Start(Path, TQRExportOptions());
        Filter.AddPage(MakeTextPage({{10, 10, QStringLiteral("one")}}), 1);
        Filter.AddPage(MakeTextPage({}), 2);
        // A form feed inside a page's text does not fake a page break: it reads as a space.
        Filter.AddPage(MakeTextPage({{10, 10, QStringLiteral("三\f四")}}), 3);
        // Pages are held back until Finish writes the file.
        QVERIFY(!QFile::exists(Path)); // nothing visible before the end
        Filter.Finish();
        QFile F(Path);
        QVERIFY(F.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(F.readAll()), QStringLiteral("one\n\f\f三 四\n"));
    }

    // The image size scales with Dpi from 794 x 1123 at 96: 192 doubles it, and 48 halves it to
    // 397 x 561.5, which the export gives as 562.
    void PngPagesAreNumberedAndSizedByResolution_data()
    {
        QTest::addColumn<int>("Dpi");
        QTest::addColumn<QSize>("Size");
        QTest::newRow("screen resolution") << 96 << QSize(794, 1123);
        QTest::newRow("double") << 192 << QSize(1588, 2246);
        QTest::newRow("low") << 48 << QSize(397, 562);
    }
    void PngPagesAreNumberedAndSizedByResolution()
    {
        QFETCH(int, Dpi);
        QFETCH(QSize, Size);
        const QString Path = FDir.filePath(QStringLiteral("page%1.png").arg(Dpi));
        TQRPNGExportFilter Filter;
        TQRExportOptions Options;
        Options.Dpi = Dpi;
        // With 10 as the last page number, page numbers are padded to two digits, so page 9 is
        // written as "-09".
        Options.LastPageNumber = 10;
        Filter.Start(Path, Options);
        Filter.AddPage(MakeTextPage({{10, 10, QStringLiteral("x")}}), 9);
        Filter.AddPage(MakeTextPage({{10, 10, QStringLiteral("y")}}), 10);
        Filter.Finish();
        const QString Base = FDir.filePath(QStringLiteral("page%1").arg(Dpi));
        const QImage Img(Base + QStringLiteral("-09.png"));
        QCOMPARE(Img.size(), Size);
        QVERIFY(QFile::exists(Base + QStringLiteral("-10.png")));
        // dotsPerMeterX times 0.0254 metres to the inch gives back the dots per inch, which must
        // equal Dpi.
        QCOMPARE(qRound(Img.dotsPerMeterX() * 0.0254), Dpi);
    }

    // The names an export's page images get, and nothing else, are known as its own: a folder of them can be
    // told from one with other files in it.
    void PngPageNamesAreKnownAsTheExportsOwn_data()
    {
        QTest::addColumn<QString>("Output");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<bool>("Own");
        // A page image is the output's base name, a hyphen, a page number made of digits only, and
        // ".png".
        QTest::newRow("a page") << "out/c17.png"
                                << "c17-1.png" << true;
        QTest::newRow("a padded page") << "out/c17.png"
                                       << "c17-012.png" << true;
        QTest::newRow("an output without .png names its pages the same") << "out/c17"
                                                                         << "c17-3.png" << true;
        QTest::newRow("no number") << "out/c17.png"
                                   << "c17-.png" << false;
        QTest::newRow("not a number") << "out/c17.png"
                                      << "c17-1a.png" << false;
        QTest::newRow("another output's page") << "out/c17.png"
                                               << "c18-1.png" << false;
        QTest::newRow("the output's own name") << "out/c17.png"
                                               << "c17.png" << false;
        QTest::newRow("another kind of file") << "out/c17.png"
                                              << "c17-1.txt" << false;
    }
    // IsPageFileName is called statically with the output path and a bare file name.
    void PngPageNamesAreKnownAsTheExportsOwn()
    {
        QFETCH(QString, Output);
        QFETCH(QString, Name);
        QFETCH(bool, Own);
        QCOMPARE(TQRPNGExportFilter::IsPageFileName(Output, Name), Own);
    }

    // An export that fails half-way leaves the images of the earlier export as they were, and none of its
    // own; one that finishes replaces them all.
    void PngExportReplacesTheEarlierSetWhole()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("set.png"));
        // Image(N) is the path where page N is expected, "set-N.png" beside "set.png".
        auto Image = [&](int N) { return Dir.filePath(QStringLiteral("set-%1.png").arg(N)); };
        // Bytes reads a file whole, or returns empty when the file cannot be opened, as for a
        // folder.
        auto Bytes = [](const QString& File) {
            QFile F(File);
            return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
        };
        TQRExportOptions Options;
        Options.LastPageNumber = 3;
        auto Export = [&](const QList<int>& Pages, const QString& Text) {
            TQRPNGExportFilter Filter;
            Filter.Start(Path, Options);
            for (int N : Pages)
                Filter.AddPage(MakeTextPage({{10, 10, Text}}), N);
            Filter.Finish();
        };
        // The earlier set has pages 1 and 3 only, both drawn with "old".
        Export({1, 3}, QStringLiteral("old"));
        const QByteArray Old1 = Bytes(Image(1)), Old3 = Bytes(Image(3));
        QVERIFY(!Old1.isEmpty());
        // Page 2's file name is taken by a folder, so the new export fails there.
        QVERIFY(QDir(Dir.path()).mkdir(QStringLiteral("set-2.png")));
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Export({1, 2, 3}, QStringLiteral("new")));
        // The failed export must leave set-1 and set-3 with their old bytes.
        QCOMPARE(Bytes(Image(1)), Old1);
        QCOMPARE(Bytes(Image(3)), Old3);
        // Nothing but the three names may be left in the folder, hidden files included, so the
        // failed export leaves no partial files behind.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("set-1.png"), QStringLiteral("set-2.png"),
                              QStringLiteral("set-3.png")}));
        // Removing the folder frees the name, so the same export can now finish.
        QVERIFY(QDir(Image(2)).removeRecursively());
        Export({1, 2, 3}, QStringLiteral("new"));
        QVERIFY(Bytes(Image(1)) != Old1);
        // Page 2 is now written as a file where the folder stood.
        QVERIFY(QFileInfo(Image(2)).isFile());
        QVERIFY(Bytes(Image(3)) != Old3);
    }
};

QTEST_MAIN(TestPageText)
#include "test_pagetext.moc"
