// Text search over page pictures: whole Unicode text, case folding, the empty text, the dialog's buttons.

#include "preview/searchdlg.h"
#include "support_preview.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace folio;
using namespace folio::test;

class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void PageContainsText_data();
    void PageContainsText();
    void EightBitRecordsAreSearched();
    void DialogButtons();
};

void TestSearch::PageContainsText_data()
{
    QTest::addColumn<QStringList>("Lines");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("MatchCase");
    QTest::addColumn<bool>("Found");

    // The three spellings cover the cases: all capitals, a capital initial and lower case. With
    // match case on, only the lower-case line holds "total".
    const QStringList Capitals{QStringLiteral("GRAND TOTAL 12")};
    const QStringList Initial{QStringLiteral("Total of page")};
    const QStringList Lower{QStringLiteral("subtotal")};
    QTest::newRow("capitals found without match case") << Capitals << "total" << false << true;
    QTest::newRow("capital initial found without match case") << Initial << "total" << false << true;
    QTest::newRow("capitals not found with match case") << Capitals << "total" << true << false;
    QTest::newRow("capital initial not found with match case") << Initial << "total" << true << false;
    QTest::newRow("lower case found with match case") << Lower << "total" << true << true;
    // An empty search text gives false, even though every string contains the empty string.
    QTest::newRow("empty text never matches") << Lower << "" << false << false;
    // Each list entry is its own output and matching is done per output. A phrase split over two
    // entries is therefore missed.
    QTest::newRow("text across two outputs is not found")
        << QStringList{QStringLiteral("GRAND"), QStringLiteral("TOTAL")} << "GRAND TOTAL" << false << false;
    QTest::newRow("any later record can match")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("the word")} << "word" << true
        << true;
    // Chinese text is compared whole: a word is found, and a different word whose characters share the
    // low byte of each 16-bit unit is not (表 is U+8868, 蕨 is U+8568; 一 U+4E00, 踀 U+8E00).
    QTest::newRow("Chinese word found")
        << QStringList{QStringLiteral("呼叫表一 page 1")} << "表一" << false << true;
    QTest::newRow("Chinese word with the same low bytes not found")
        << QStringList{QStringLiteral("呼叫表一")} << QStringLiteral("\u8568\u8E00") << false << false;
    QTest::newRow("Latin letter not matched by a Chinese character sharing its low byte")
        << QStringList{QStringLiteral("\u8868")} << "h" << false << false;
    // Case folding is not limited to ASCII: "ärger" finds "ÄRGER" when match case is off.
    QTest::newRow("case folding beyond ASCII")
        << QStringList{QStringLiteral("STRASSE ÄRGER")} << QStringLiteral("ärger") << false << true;
}

void TestSearch::PageContainsText()
{
    QFETCH(QStringList, Lines);
    QFETCH(QString, Text);
    QFETCH(bool, MatchCase);
    QFETCH(bool, Found);
    const auto Page = MakeTextPage(Lines);
    QCOMPARE(folio::PageContainsText(Text, Page.get(), MatchCase), Found);
    // SearchBusy must be clear again after every search returns, whether or not it found anything.
    QVERIFY(!SearchBusy);
}

void TestSearch::EightBitRecordsAreSearched()
{
    const auto Page = MakeAnsiTextPage("Summary line");
    int Ansi = 0;
    // Counts the records of type 83 to confirm the page holds exactly one. The searches below then
    // go through that kind of record.
    for (int I = 0; I < Page->RecordCount(); ++I)
        Ansi += Page->Record(I).Type == 83;
    QCOMPARE(Ansi, 1);
    QVERIFY(folio::PageContainsText(QStringLiteral("SUMMARY"), Page.get(), false));
    // With match case on, "SUMMARY" does not find "Summary line", so this kind of record is
    // compared with case like any other.
    QVERIFY(!folio::PageContainsText(QStringLiteral("SUMMARY"), Page.get(), true));
    // A null page gives false.
    QVERIFY(!folio::PageContainsText(QStringLiteral("x"), nullptr, false));
}

void TestSearch::DialogButtons()
{
    TSearchDlg Dlg;
    QCOMPARE(Dlg.windowTitle(), QStringLiteral("Search for Text"));
    QCOMPARE(Dlg.size(), QSize(305, 118));
    QCOMPARE(Dlg.SpeedButton1->text(), QStringLiteral("Cancel"));
    QCOMPARE(Dlg.SpeedButton2->text(), QStringLiteral("Search"));
    QCOMPARE(Dlg.CheckBox1->text(), QStringLiteral("Match case"));
    QVERIFY(!Dlg.Cancelled);

    Dlg.Edit1->setText(QStringLiteral("表一"));
    Dlg.CheckBox1->setChecked(true);
    // exec blocks until the dialog closes, so the click is queued with a zero timer and runs
    // inside the dialog's own event loop.
    QTimer::singleShot(0, Dlg.SpeedButton2, &QPushButton::click);
    Dlg.exec();
    // After Search, the typed text and the Match case box are read back through SearchText and
    // MatchCase.
    QVERIFY(!Dlg.Cancelled);
    QCOMPARE(Dlg.SearchText(), QStringLiteral("表一"));
    QVERIFY(Dlg.MatchCase());

    QTimer::singleShot(0, Dlg.SpeedButton1, &QPushButton::click);
    Dlg.exec();
    // Cancelled stays true until the next closing, so the plain close below shows that closing
    // sets it back to false.
    QVERIFY(Dlg.Cancelled);

    // Closing the window another way counts as Search; Esc is Cancel.
    QTimer::singleShot(0, &Dlg, &QWidget::close);
    Dlg.exec();
    QVERIFY(!Dlg.Cancelled);
    QTimer::singleShot(0, &Dlg, [&] { QTest::keyClick(&Dlg, Qt::Key_Escape); });
    Dlg.exec();
    QVERIFY(Dlg.Cancelled);
}

QTEST_MAIN(TestSearch)
#include "test_search.moc"
