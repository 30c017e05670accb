// CSV export: RFC 4180 quoting of each cell, CRLF rows in UTF-8, and no file from stored pages or an
// unfinished export.
#include "export/csvexportfilter.h"
#include "platform/core/errors.h"
#include "support_export.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

// QtTest cases for the CSV filter; every file they write goes under FDir, a temporary folder that
// is removed with the test object.
class TestCsvExport : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    // Each row pairs the cells given to Line with the exact bytes expected back: a cell is quoted
    // only for a comma, a double quote, a line feed or a carriage return, and every line ends in
    // CRLF.
    void CellsAreQuotedOnlyWhenTheyMustBe_data()
    {
        QTest::addColumn<QStringList>("Cells");
        QTest::addColumn<QByteArray>("Line");
        QTest::newRow("plain cells as they are")
            << QStringList{"P98001", "12.50"} << QByteArray("P98001,12.50\r\n");
        QTest::newRow("a comma quotes the cell") << QStringList{"a,b", "c"} << QByteArray("\"a,b\",c\r\n");
        QTest::newRow("quotes are doubled inside quotes")
            << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
        QTest::newRow("a line feed quotes the cell")
            << QStringList{"two\nlines"} << QByteArray("\"two\nlines\"\r\n");
        QTest::newRow("a carriage return quotes the cell")
            << QStringList{"x\ry"} << QByteArray("\"x\ry\"\r\n");
        QTest::newRow("spaces are kept unquoted")
            << QStringList{" lead", "trail "} << QByteArray(" lead,trail \r\n");
        // Three cells give two commas, so an empty first or last cell still keeps its separator.
        QTest::newRow("empty cells keep their place") << QStringList{"", "b", ""} << QByteArray(",b,\r\n");
        QTest::newRow("Chinese in UTF-8")
            << QStringList{QStringLiteral("收到货款")} << QStringLiteral("收到货款\r\n").toUtf8();
    }
    // Line is called statically, so quoting is checked without opening any file.
    void CellsAreQuotedOnlyWhenTheyMustBe()
    {
        QFETCH(QStringList, Cells);
        QFETCH(QByteArray, Line);
        QCOMPARE(TQRCSVExportFilter::Line(Cells), Line);
    }

    // A cell a spreadsheet would run as a formula gets a leading apostrophe; plain numbers and cells that
    // only contain such characters stay as they are; raw cells are written as given.
    void CellsThatWouldBeFormulas_data()
    {
        QTest::addColumn<QString>("Cell");
        QTest::addColumn<QByteArray>("Safe");
        QTest::newRow("'=' starts a formula") << "=1+1" << QByteArray("'=1+1\r\n");
        QTest::newRow("a formula that calls a program")
            << "=cmd|' /C calc'!A0" << QByteArray("'=cmd|' /C calc'!A0\r\n");
        QTest::newRow("'+' starts a formula") << "+A1" << QByteArray("'+A1\r\n");
        QTest::newRow("'-' starts a formula") << "-2+3" << QByteArray("'-2+3\r\n");
        QTest::newRow("'@' starts a formula") << "@SUM(A1)" << QByteArray("'@SUM(A1)\r\n");
        QTest::newRow("a leading tab") << "\t=1" << QByteArray("'\t=1\r\n");
        // The carriage return both earns the apostrophe, as a leading control character, and
        // forces quotes, so the apostrophe ends up inside them.
        QTest::newRow("a leading carriage return is quoted too") << "\r=1" << QByteArray("\"'\r=1\"\r\n");
        QTest::newRow("a quoted cell keeps the apostrophe inside the quotes")
            << "=HYPERLINK(\"x\",\"y\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"\r\n");
        QTest::newRow("a negative number stays a number") << "-12.50" << QByteArray("-12.50\r\n");
        QTest::newRow("a signed number with an exponent") << "+1.5e-3" << QByteArray("+1.5e-3\r\n");
        // A grouped amount still counts as a number and gets no apostrophe, but its comma quotes
        // it.
        QTest::newRow("a negative amount with grouping") << "-1,234.50" << QByteArray("\"-1,234.50\"\r\n");
        // A sign with no digits after it is treated as the start of a formula.
        QTest::newRow("a lone minus is no number") << "-" << QByteArray("'-\r\n");
        QTest::newRow("'=' inside a cell is harmless") << "a=b" << QByteArray("a=b\r\n");
    }
    void CellsThatWouldBeFormulas()
    {
        QFETCH(QString, Cell);
        QFETCH(QByteArray, Safe);
        QCOMPARE(TQRCSVExportFilter::Line({Cell}), Safe);
        // The second argument asks for the raw form, which leaves out the apostrophe but keeps the
        // quoting.
        QByteArray Raw = TQRCSVExportFilter::Line({Cell}, true);
        QCOMPARE(Raw.replace("'", ""), QByteArray(Safe).replace("'", "")); // raw: without the apostrophe
        // Needed beside the line above: for "=cmd|' /C calc'!A0" the replace also strips the
        // cell's own two apostrophes, so only this count shows that raw mode added none.
        QVERIFY(TQRCSVExportFilter::Line({Cell}, true).count('\'') == Cell.count(QLatin1Char('\'')));
    }

    void RowsAreWrittenWholeOrNotAtAll()
    {
        const QString Path = FDir.filePath(QStringLiteral("rows.csv"));
        {
            TQRCSVExportFilter Unfinished;
            Unfinished.Start(Path, TQRExportOptions());
            Unfinished.AddRow({QStringLiteral("a")});
        }
        // The filter was destroyed after Start and AddRow but without Finish, so nothing may exist
        // at the path.
        QVERIFY(!QFile::exists(Path));

        TQRCSVExportFilter Filter;
        Filter.Start(Path, TQRExportOptions());
        // Stored pages do not say which texts are detail rows: refused, naming the file.
        try {
            // The same filter goes on after the refusal, and the rows below must still be written.
            Filter.AddPage(MakeTextPage({{10, 10, QStringLiteral("x")}}), 1);
            QFAIL("a page was taken");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Reason().contains(QStringLiteral("needs the report definition")),
                     qPrintable(E.Reason()));
        }
        for (int I = 1; I <= 20000; ++I) // past the write buffer
            Filter.AddRow({QString::number(I), QStringLiteral("行 %1").arg(I)});
        Filter.Finish();
        QFile F(Path);
        QVERIFY(F.open(QIODevice::ReadOnly));
        const QList<QByteArray> Lines = F.readAll().split('\n');
        // Splitting on the line feed alone leaves an empty piece after the final CRLF, so 20000
        // rows give 20001 pieces, each row keeping its carriage return.
        QCOMPARE(Lines.size(), 20001); // the last CRLF ends the last row
        QCOMPARE(Lines.first(), QStringLiteral("1,行 1\r").toUtf8());
        // Index 19999 is the 20000th row, the last one written.
        QCOMPARE(Lines[19999], QStringLiteral("20000,行 20000\r").toUtf8());
        QCOMPARE(Filter.RowCount(), 20000);
    }
};

QTEST_MAIN(TestCsvExport)
#include "test_csvexport.moc"
