// The field classes: texts of numbers, conversions between value kinds and their errors.
#include "platform/core/errors.h"
#include "platform/data/fields.h"
#include "platform/sql/query.h"

#include <QtTest>

using namespace folio;

class TestFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other tests and makes the C locale the default, so expected texts such
    // as "1234.5" don't depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void floatText_data()
    {
        QTest::addColumn<double>("Value");
        QTest::addColumn<QString>("Text");
        QTest::newRow("whole") << 30.0 << "30";
        QTest::newRow("trailing zeros dropped") << 1234.50 << "1234.5";
        // As a double, 0.1 + 0.2 is 0.30000000000000004; with at most 15 significant digits it
        // rounds to 0.3.
        QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -0.25 << "-0.25";
        QTest::newRow("small") << 0.0001 << "0.0001";
        // 0.0001 is the smallest value shown in fixed form; one decade lower switches to exponent
        // form.
        QTest::newRow("smaller") << 0.00001 << "1E-5";
        QTest::newRow("large") << 1e20 << "1E20";
        // 123456789012345678 has 18 digits. Rounded to 15 significant digits it is
        // 1.23456789012346, and having more integer digits than that puts it in exponent form. The
        // 15-digit row below stays fixed.
        QTest::newRow("16 digits") << 123456789012345678.0 << "1.23456789012346E17";
        QTest::newRow("15 digits") << 999999999999999.0 << "999999999999999";
    }

    void floatText()
    {
        QFETCH(double, Value);
        QFETCH(QString, Text);
        QCOMPARE(FloatText(Value), Text);
    }

    void conversions()
    {
        TQuery Q;
        Q.SetName(QStringLiteral("Q"));
        // A SELECT of literals gives one row with one column per value kind, including a text that
        // isn't a number and a NULL.
        Q.SetSQLText(QStringLiteral(
            "SELECT '42' AS s, 'abc' AS bad, 2.5 AS f, 3.5 AS g, 7 AS i, 'Yes' AS y, NULL AS n"));
        Q.Open();
        QCOMPARE(Q.FieldByName(QStringLiteral("s"))->AsInteger(), 42);
        QCOMPARE(Q.FieldByName(QStringLiteral("s"))->AsFloat(), 42.0);
        // Uses a try block instead of QVERIFY_THROWS_EXCEPTION so that the message text, with the
        // value and the field's name, is checked too.
        try {
            Q.FieldByName(QStringLiteral("bad"))->AsInteger();
            QFAIL("'abc' read as an integer");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().contains(QLatin1String("'abc' is not a valid integer value for field bad")),
                     qPrintable(E.Message()));
        }
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Q.FieldByName(QStringLiteral("bad"))->AsFloat());
        // Floats read as integers round half to even.
        QCOMPARE(Q.FieldByName(QStringLiteral("f"))->AsInteger(), 2);
        // 2.5 goes down to 2 and 3.5 goes up to 4, landing on the even neighbour in both cases.
        QCOMPARE(Q.FieldByName(QStringLiteral("g"))->AsInteger(), 4);
        QCOMPARE(Q.FieldByName(QStringLiteral("i"))->AsString(), QStringLiteral("7"));
        QCOMPARE(Q.FieldByName(QStringLiteral("y"))->AsBoolean(), true);
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Q.FieldByName(QStringLiteral("f"))->AsDateTime());
        // A NULL field reads as an empty string and as 0 instead of throwing.
        TField* N = Q.FieldByName(QStringLiteral("n"));
        QVERIFY(N->IsNull());
        QCOMPARE(N->AsString(), QString());
        QCOMPARE(N->AsInteger(), 0);
    }

    void classesAndTypes_data()
    {
        QTest::addColumn<int>("Type");
        QTest::addColumn<QString>("Class");
        QTest::newRow("string") << int(ftString) << "TStringField";
        QTest::newRow("smallint") << int(ftSmallint) << "TSmallintField";
        QTest::newRow("integer") << int(ftInteger) << "TIntegerField";
        QTest::newRow("word") << int(ftWord) << "TWordField";
        QTest::newRow("largeint") << int(ftLargeint) << "TLargeintField";
        QTest::newRow("float") << int(ftFloat) << "TFloatField";
        QTest::newRow("currency") << int(ftCurrency) << "TCurrencyField";
        QTest::newRow("bcd") << int(ftBCD) << "TBCDField";
        QTest::newRow("boolean") << int(ftBoolean) << "TBooleanField";
        QTest::newRow("date") << int(ftDate) << "TDateField";
        QTest::newRow("time") << int(ftTime) << "TTimeField";
        QTest::newRow("datetime") << int(ftDateTime) << "TDateTimeField";
        QTest::newRow("memo") << int(ftMemo) << "TMemoField";
        QTest::newRow("blob") << int(ftBlob) << "TBlobField";
    }

    void classesAndTypes()
    {
        QFETCH(int, Type);
        QFETCH(QString, Class);
        // The unique_ptr owns the created field, so each data row deletes its own.
        std::unique_ptr<TField> F(CreateFieldForType(TFieldType(Type)));
        QVERIFY(F);
        QCOMPARE(FieldClassName(TFieldType(Type)), Class);
        // Checks the round trip: the created field reports the type it was created for.
        QCOMPARE(int(F->DataType()), Type);
    }

    void familyBases()
    {
        // Code that asks "is it an integer field" or "a memo or blob" finds the narrower classes too.
        TSmallintField S;
        TWordField W;
        TCurrencyField C;
        TMemoField M;
        TDateField D;
        // qobject_cast follows the QObject class hierarchy, so each check passes only if the
        // narrower class derives from the wider one.
        QVERIFY(qobject_cast<TIntegerField*>(&S));
        QVERIFY(qobject_cast<TIntegerField*>(&W));
        QVERIFY(qobject_cast<TFloatField*>(&C));
        QVERIFY(qobject_cast<TBlobField*>(&M));
        QVERIFY(qobject_cast<TDateTimeField*>(&D));
    }
};

QTEST_GUILESS_MAIN(TestFields)
#include "test_fields.moc"
