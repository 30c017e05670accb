// Line breaking of text controls: carriage returns, word wrap at spaces and hyphens, cut words, AutoSize
// and WordWrap off. Widths come from a fixed-pitch stand-in: 10 pixels a character plus the extra pixel
// the measuring device adds, so "one-" (4 characters) is 41 pixels wide.

#include "controls/linebreaker.h"

#include <QTest>

using namespace folio;

namespace {
int FixedPitch(const QString& Text)
{
    return 10 * int(Text.size()) + 1;
}

QStringList Break(const QString& Text, int Width, bool AutoSize, bool WordWrap)
{
    QStringList Lines;
    TQRLineBreaker Breaker(Lines, FixedPitch, Width, AutoSize, WordWrap);
    Breaker.AppendSourceLine(Text);
    return Lines;
}
} // namespace

class TestLineBreaker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void Lines_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("Width");
        QTest::addColumn<bool>("AutoSize");
        QTest::addColumn<bool>("WordWrap");
        QTest::addColumn<QStringList>("Expected");

        const QString CR = QStringLiteral("\r");
        QTest::newRow("autosize keeps the whole line whatever the width")
            << "TEST1 with blanks" << 30 << true << true << QStringList{"TEST1 with blanks"};
        QTest::newRow("trailing CR LF gives a second, empty line")
            << "TEST1\r\n"
            << 30 << true << true << QStringList{"TEST1", ""};
        QTest::newRow("line feeds alone are dropped")
            << "ab\ncd" << 100 << true << true << QStringList{"abcd"};
        QTest::newRow("each carriage return starts a line, wrapped or not")
            << "a\r\rb" << 100 << false << true << QStringList{"a", "", "b"};
        QTest::newRow("empty text is one empty line") << "" << 100 << false << true << QStringList{""};
        QTest::newRow("wraps after the hyphen")
            << "one-two" << 41 << false << true << QStringList{"one-", "two"};
        QTest::newRow("wraps after the blank, which stays on the line")
            << "aaa bbb ccc" << 81 << false << true << QStringList{"aaa bbb ", "ccc"};
        QTest::newRow("a fitting text stays one line")
            << "aaa bbb" << 71 << false << true << QStringList{"aaa bbb"};
        // The cut word goes out as a line of its own and the (empty) line after it ends the source line.
        QTest::newRow("one word too wide is cut, nothing wraps")
            << "abcdefgh" << 45 << false << true << QStringList{"abcd", ""};
        QTest::newRow("cutting stops before the character that reaches the width")
            << "abcdefgh" << 41 << false << true << QStringList{"abc", ""};
        QTest::newRow("a too wide word after others gets its own cut line")
            << "ab abcdefgh cd" << 61 << false << true << QStringList{"ab ", "abcdef", "cd"};
        QTest::newRow("word wrap off prints up to the first wrap")
            << "aaa bbb ccc" << 81 << false << false << QStringList{"aaa bbb "};
        QTest::newRow("word wrap off ends each source line apart")
            << "aaa bbb\rccc ddd" << 41 << false << false << QStringList{"aaa ", "ccc "};
        QTest::newRow("zero width cuts every word to nothing")
            << "ab cd" << 0 << false << true << QStringList{"", "", ""};
    }

    void Lines()
    {
        QFETCH(QString, Text);
        QFETCH(int, Width);
        QFETCH(bool, AutoSize);
        QFETCH(bool, WordWrap);
        QFETCH(QStringList, Expected);
        QCOMPARE(Break(Text, Width, AutoSize, WordWrap), Expected);
    }

    void Words_data()
    {
        QTest::addColumn<QString>("Line");
        QTest::addColumn<QStringList>("Words");
        QTest::newRow("blank and hyphen end words and stay with them")
            << "one two-three" << QStringList{"one ", "two-", "three"};
        QTest::newRow("runs of blanks are words of their own") << "a  b" << QStringList{"a ", " ", "b"};
        QTest::newRow("a trailing break leaves no empty word") << "a-" << QStringList{"a-"};
        QTest::newRow("no text, no words") << "" << QStringList{};
    }

    void Words()
    {
        QFETCH(QString, Line);
        QFETCH(QStringList, Words);
        QCOMPARE(TQRLineBreaker::SplitWords(Line), Words);
    }

    // A character outside the basic plane is moved and cut as a whole.
    void SurrogatePairsStayWhole()
    {
        const QString Wide = QString::fromUcs4(U"\U00020000\U00020001\U00020002");
        // Each pair counts as two characters for the stand-in: 20 pixels.
        const QStringList Lines = Break(Wide, 45, false, true);
        QCOMPARE(Lines, (QStringList{QString::fromUcs4(U"\U00020000\U00020001"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestLineBreaker)
#include "test_linebreaker.moc"
