// The printed text of fields and expression values under masks.

#include "controls/printtext.h"
#include "platform/data/fields.h"
#include "platform/text/format.h"
#include "support_tables.h"

#include <QTest>

using namespace folio;
using namespace folio::test;

// Runs data-driven checks of three print-text helpers: field values under masks, memo text split
// into lines, and expression values under masks. Each *_data slot adds columns and rows, and the
// slot of the same name QFETCHes those columns by name and compares one row at a time.
class TestPrintText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test. It resets the format settings to the default TFormatSettings, so
    // that the separators and the currency form in the expected strings below hold.
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    // One record of every dBase column kind, printed through each field's own class.
    void FieldMasks_data()
    {
        // These names must match the QFETCH names in FieldMasks, or the fetch fails for that row.
        QTest::addColumn<QString>("Column");
        QTest::addColumn<QString>("Mask");
        QTest::addColumn<QString>("Expected");
        // 3.14159 through "0.00" keeps two decimals: 3.14.
        QTest::newRow("float with 0.00 rounds to two places") << "MONEY"
                                                              << "0.00"
                                                              << "3.14";
        QTest::newRow("float without mask prints its display text") << "MONEY"
                                                                    << ""
                                                                    << "3.14159";
        QTest::newRow("string field ignores the mask") << "MARK"
                                                       << "0.00"
                                                       << "abc";
        // NUM is a 'C' column, so "12.5" stays text even though it reads as a number.
        QTest::newRow("numeric string ignores the mask too") << "NUM"
                                                             << "0.00"
                                                             << "12.5";
        // 1234 through "#,##0.0" gets a grouping comma and one forced decimal place: "1,234.0".
        QTest::newRow("integer through FormatFloat") << "QTY"
                                                     << "#,##0.0"
                                                     << "1,234.0";
        QTest::newRow("date through FormatDateTime") << "DAY"
                                                     << "yyyy-mm-dd"
                                                     << "1998-03-07";
        // OK is an 'L' column, so the numeric mask has no effect and its display text "True"
        // prints.
        QTest::newRow("boolean with a mask prints its display text") << "OK"
                                                                     << "0.00"
                                                                     << "True";
    }

    void FieldMasks()
    {
        QFETCH(QString, Column);
        QFETCH(QString, Mask);
        QFETCH(QString, Expected);
        // Each row writes a fresh table into its own temporary directory, which is removed when
        // Dir goes out of scope.
        QTemporaryDir Dir;
        // A single record whose values follow the column order: MONEY, MARK, NUM, QTY, DAY, OK.
        auto Table = WriteTable(
            Dir, QStringLiteral("T"),
            {{QStringLiteral("MONEY"), 'N', 12, 5},
             {QStringLiteral("MARK"), 'C', 10, 0},
             {QStringLiteral("NUM"), 'C', 10, 0},
             {QStringLiteral("QTY"), 'N', 6, 0},
             {QStringLiteral("DAY"), 'D', 8, 0},
             {QStringLiteral("OK"), 'L', 1, 0}},
            {{3.14159, QStringLiteral("abc"), QStringLiteral("12.5"), 1234, QDate(1998, 3, 7), true}});
        Table->Open();
        TField* Field = Table->FieldByName(Column);
        QCOMPARE(QRFieldPrintText(*Field, Mask), Expected);
        // No column here is a memo column, so every row expects false.
        QVERIFY(!QRFieldHoldsMemo(*Field));
    }

    // An empty value prints empty through any mask: not as zero, and not as the date-time zero of 30
    // December 1899.
    void EmptyValuesPrintEmpty_data()
    {
        QTest::addColumn<QString>("Column");
        QTest::addColumn<QString>("Mask");
        QTest::newRow("date with a mask") << "DAY"
                                          << "dd mmm yyyy";
        QTest::newRow("date without a mask") << "DAY"
                                             << "";
        QTest::newRow("float with a mask") << "MONEY"
                                           << "0.00";
        QTest::newRow("integer with a mask") << "QTY"
                                             << "#,##0";
        QTest::newRow("logical with a mask") << "OK"
                                             << "0.00";
        QTest::newRow("string with a mask") << "MARK"
                                            << "0.00";
    }

    void EmptyValuesPrintEmpty()
    {
        QFETCH(QString, Column);
        QFETCH(QString, Mask);
        QTemporaryDir Dir;
        // The only record holds a null QVariant in every column.
        auto Table = WriteTable(Dir, QStringLiteral("T"),
                                {{QStringLiteral("MONEY"), 'N', 12, 5},
                                 {QStringLiteral("MARK"), 'C', 10, 0},
                                 {QStringLiteral("QTY"), 'N', 6, 0},
                                 {QStringLiteral("DAY"), 'D', 8, 0},
                                 {QStringLiteral("OK"), 'L', 1, 0}},
                                {{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
        Table->Open();
        TField* Field = Table->FieldByName(Column);
        // Confirms the value reached the field as null, so an empty result comes from the
        // print-text rule and not from a stored zero or blank.
        QVERIFY(Field->IsNull());
        QCOMPARE(QRFieldPrintText(*Field, Mask), QString());
    }

    void MemoLines_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QStringList>("Lines");
        // CR LF, a lone LF and a lone CR each end a line, and CR LF counts as one line end:
        // "a\r\nb\nc\rd" gives four lines.
        QTest::newRow("any line end splits") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
        // The line end after "b" gives no empty third line.
        QTest::newRow("a final line end adds no line") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("empty lines inside stay") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        // Empty text gives an empty list, not a list with one empty string.
        QTest::newRow("empty memo has no lines") << "" << QStringList{};
    }

    void MemoLines()
    {
        QFETCH(QString, Text);
        QFETCH(QStringList, Lines);
        QCOMPARE(QRMemoLines(Text), Lines);
    }

    void ValueMasks_data()
    {
        // The kind is stored as an int, and ValueMasks switches on it to build the matching value.
        QTest::addColumn<int>("Kind");
        QTest::addColumn<QString>("Mask");
        QTest::addColumn<QString>("Expected");
        QTest::newRow("integer, general format") << int(vkInteger) << ""
                                                 << "42";
        QTest::newRow("integer through the mask") << int(vkInteger) << "000"
                                                  << "042";
        // 1234.567 through "0.00" rounds to 1234.57, with no grouping because the mask has no
        // comma.
        QTest::newRow("float through the mask") << int(vkFloat) << "0.00"
                                                << "1234.57";
        // Under the default settings "%m" adds the currency symbol and grouping, and rounds to two
        // places.
        QTest::newRow("float with %m is money") << int(vkFloat) << "%m"
                                                << "$1,234.57";
        QTest::newRow("string as it is, mask or not") << int(vkString) << "0.00"
                                                      << "text";
        // An error value prints its message text, here with no mask.
        QTest::newRow("error prints its message") << int(vkError) << ""
                                                  << "Cannot divide by 0";
        QTest::newRow("boolean as True") << int(vkBoolean) << "0.00"
                                         << "True";
    }

    void ValueMasks()
    {
        QFETCH(int, Kind);
        QFETCH(QString, Mask);
        QFETCH(QString, Expected);
        // V is default-constructed, then replaced by the value of the row's kind.
        TQREvValue V;
        switch (Kind) {
        case vkInteger:
            V = TQREvValue::Integer(42);
            break;
        case vkFloat:
            V = TQREvValue::Float(1234.567);
            break;
        case vkString:
            V = TQREvValue::String(QStringLiteral("text"));
            break;
        case vkError:
            V = TQREvValue::Error(QStringLiteral("Cannot divide by 0"));
            break;
        // Only the boolean row reaches this branch, and any kind not listed above would fall here
        // too.
        default:
            V = TQREvValue::Boolean(true);
            break;
        }
        QCOMPARE(QRValuePrintText(V, Mask), Expected);
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestPrintText)
#include "test_printtext.moc"
