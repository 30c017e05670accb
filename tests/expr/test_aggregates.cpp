// Aggregates: SUM, AVERAGE, MIN, MAX and COUNT step only when the owner accumulates, read their state
// when computed, start over when cleared, and an environment entry's aggregates keep to themselves.
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "platform/text/formatsettings.h"
#include "support_dataset.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

class TestAggregates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Number text follows the C locale, so a float total prints with a full stop, as in 3.75.
    void initTestCase() { SetFormatSettings(TFormatSettings::FromLocale(QLocale::c())); }

    // One Accumulate per record of X, then the value.
    void steps_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QVariantList>("Values");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        QTest::newRow("sum integers") << "SUM(X)" << QVariantList{1, 2, 3} << "INTEGER"
                                      << "6";
        QTest::newRow("sum floats") << "SUM(X)" << QVariantList{1.5, 2.25} << "FLOAT"
                                    << "3.75";
        QTest::newRow("sum string") << "SUM(X)" << QVariantList{QStringLiteral("a")} << "ERROR"
                                    << "";
        // A string in any record, not only the first, leaves the total in error.
        QTest::newRow("sum later string") << "SUM(X)" << QVariantList{1, QStringLiteral("a"), 2} << "ERROR"
                                          << "";
        // Booleans are skipped: 1 + 2 gives 3, and the kind stays integer.
        QTest::newRow("sum ignores booleans") << "SUM(X)" << QVariantList{1, true, 2} << "INTEGER"
                                              << "3";
        // A float after an integer goes to the hidden float total.
        QTest::newRow("sum mixed kinds") << "SUM(X)" << QVariantList{1, 2.5, 4} << "INTEGER"
                                         << "5";
        // Integer totals wrap at 32 bits: 2147483647 + 1 reads as -2147483648.
        QTest::newRow("sum wraps") << "SUM(X)" << QVariantList{2147483647, 1} << "INTEGER"
                                   << "-2147483648";
        // SUM takes exactly one argument; a second one turns the result into an error.
        QTest::newRow("sum two arguments") << "SUM(X, 1)" << QVariantList{1, 2} << "ERROR"
                                           << "";
        // Booleans order false before true, so MIN gives False and MAX gives True.
        QTest::newRow("min booleans") << "MIN(X)" << QVariantList{true, false, true} << "BOOLEAN"
                                      << "False";
        QTest::newRow("max booleans") << "MAX(X)" << QVariantList{true, false, true} << "BOOLEAN"
                                      << "True";
        QTest::newRow("max integers") << "MAX(X)" << QVariantList{3, 7, 5} << "INTEGER"
                                      << "7";
        QTest::newRow("min integers") << "MIN(X)" << QVariantList{3, 7, -5} << "INTEGER"
                                      << "-5";
        QTest::newRow("max floats") << "MAX(X)" << QVariantList{0.5, 0.25} << "FLOAT"
                                    << "0.5";
        QTest::newRow("max strings") << "MAX(X)"
                                     << QVariantList{QStringLiteral("b"), QStringLiteral("c"),
                                                     QStringLiteral("a")}
                                     << "STRING"
                                     << "c";
        // Strings compare by code unit, so uppercase 'B' sorts before 'a'.
        QTest::newRow("min strings ordinal")
            << "MIN(X)" << QVariantList{QStringLiteral("a"), QStringLiteral("B")} << "STRING"
            << "B";
        // The first record divides by 0. That error is kept even though the second record gives 1.
        QTest::newRow("max keeps error") << "MAX(1 / X)" << QVariantList{0, 1} << "ERROR"
                                         << "Cannot divide by 0";
        // AVERAGE is a float even over integers: (1 + 2) / 2 = 1.5.
        QTest::newRow("average") << "AVERAGE(X)" << QVariantList{1, 2} << "FLOAT"
                                 << "1.5";
        QTest::newRow("average floats") << "AVERAGE(X)" << QVariantList{1.0, 2.0, 6.0} << "FLOAT"
                                        << "3";
        QTest::newRow("average string") << "AVERAGE(X)" << QVariantList{QStringLiteral("a")} << "ERROR"
                                        << "";
        QTest::newRow("count") << "COUNT" << QVariantList{1, 2, 3} << "INTEGER"
                               << "3";
        QTest::newRow("count with argument") << "COUNT(X)" << QVariantList{1, 2} << "ERROR"
                                             << "COUNT - Too many arguments";
        // The result is 6 / 2. Division always yields a float, which prints as 3.
        QTest::newRow("sum over count") << "SUM(X) / COUNT" << QVariantList{2, 4} << "FLOAT"
                                        << "3";
        // Both SUMs step on every Accumulate, whichever branch IF takes. The first SUM holds 1 + 3
        // = 4, and on the last record X = 3 > 2 selects it. If only the chosen branch stepped, the
        // result would be 3.
        QTest::newRow("both branches step")
            << "IF(X > 2, SUM(X), SUM(X * 10))" << QVariantList{1, 3} << "INTEGER"
            << "4";
        // INT truncates each value before it is summed: 1 + 2 = 3.
        QTest::newRow("aggregate of a call") << "SUM(INT(X))" << QVariantList{1.7, 2.2} << "INTEGER"
                                             << "3";
    }
    void steps()
    {
        QFETCH(QString, Expression);
        QFETCH(QVariantList, Values);
        QFETCH(QString, Kind);
        QFETCH(QString, Text);
        TMemoryDataSet T(QStringLiteral("Table1"));
        // The field is ftUnknown, so each row's value keeps its own kind, whether integer, float,
        // string or boolean.
        T.AddField(QStringLiteral("X"), ftUnknown);
        for (const QVariant& V : Values)
            T.AddRow({V});
        T.Open();
        TQRDataSetList List{&T};
        TQREvaluator E;
        E.SetSourceDataSets(&List);
        E.Compile(Expression);
        // Starts from cleared aggregate state, so the fresh integer-zero state plays no part in
        // the results.
        E.ClearAggregates();
        // Accumulate runs once per record and reads X from the row under the cursor.
        for (; !T.Eof(); T.Next())
            E.Accumulate();
        // At Eof the cursor is one past the end, where every cell is null; non-aggregate parts
        // such as the IF condition need the last row's value.
        T.Prior(); // back on the last record
        const TQREvValue V = E.Compute();
        // The kind name and the printed text are checked separately; an error's text is its
        // message, which is empty for some failures.
        QCOMPARE(QREvKindName(V.ValueKind), Kind);
        QCOMPARE(QREvValueText(V), Text);
    }

    // Computing for display never steps; each Accumulate adds one step; clearing starts over.
    void computeAccumulateClear()
    {
        TMemoryDataSet T(QStringLiteral("Table1"));
        T.AddField(QStringLiteral("X"), ftInteger);
        T.AddRow({5});
        T.Open();
        TQRDataSetList List{&T};
        TQREvaluator Sum, Average, Count;
        for (TQREvaluator* E : {&Sum, &Average, &Count})
            E->SetSourceDataSets(&List);
        Sum.Compile(QStringLiteral("SUM(X)"));
        Average.Compile(QStringLiteral("AVERAGE(X)"));
        Count.Compile(QStringLiteral("COUNT"));
        // Before any ClearAggregates, AVERAGE reads as integer 0. After a clear it reads as float
        // 0.0, as checked further down.
        QCOMPARE(Average.Compute().ValueKind, vkInteger); // a fresh AVERAGE, before any reset
        for (TQREvaluator* E : {&Sum, &Average, &Count}) {
            QVERIFY(E->HasAggregate());
            E->ClearAggregates();
            // Two steps over the single row X = 5 give SUM 10, COUNT 2 and AVERAGE 10 / 2 = 5.0.
            E->Accumulate();
            E->Accumulate();
        }
        QCOMPARE(Sum.Compute().IntValue, 10);
        // Computing twice gives the same total, so Compute only reads the state and never steps
        // it.
        QCOMPARE(Sum.Compute().IntValue, 10);
        QCOMPARE(Count.Compute().IntValue, 2);
        QCOMPARE(Count.Compute().IntValue, 2);
        QCOMPARE(Average.Compute().FloatValue, 5.0);
        // A third step on Sum alone adds 5 more, giving 15; the other evaluators are unaffected.
        Sum.Accumulate();
        QCOMPARE(Sum.Compute().IntValue, 15);

        for (TQREvaluator* E : {&Sum, &Average, &Count})
            E->ClearAggregates();
        // After clearing, SUM is integer 0 and COUNT is 0, while AVERAGE is float 0.0.
        QCOMPARE(Sum.Compute().ValueKind, vkInteger);
        QCOMPARE(Sum.Compute().IntValue, 0);
        QCOMPARE(Count.Compute().IntValue, 0);
        const TQREvValue A = Average.Compute();
        QCOMPARE(A.ValueKind, vkFloat);
        QCOMPARE(A.FloatValue, 0.0);
        Sum.Accumulate();
        // Clearing does not stop later steps: one Accumulate brings SUM back to 5.
        QCOMPARE(Sum.Compute().IntValue, 5);
    }

    // Two uses of SUM in one expression keep separate totals.
    void separateTotals()
    {
        TMemoryDataSet T(QStringLiteral("Table1"));
        T.AddField(QStringLiteral("X"), ftInteger);
        T.AddRow({2});
        T.Open();
        TQRDataSetList List{&T};
        TQREvaluator E;
        E.SetSourceDataSets(&List);
        // With X = 2 and two steps, the first SUM holds 4 and the second holds 2 * 2 * 2 = 8, so
        // the result is 4 * 100 + 8 = 408. A shared total would give a different result.
        E.Compile(QStringLiteral("SUM(X) * 100 + SUM(X * 2)"));
        E.Accumulate();
        E.Accumulate();
        QCOMPARE(E.Compute().IntValue, 408);
    }

    // An entry's aggregates belong to the entry's own queue: the outer expression neither steps nor
    // clears them, and the entry does not make the outer expression an aggregate.
    void entryAggregatesKeepToThemselves()
    {
        TMemoryDataSet T(QStringLiteral("Table1"));
        T.AddField(QStringLiteral("X"), ftInteger);
        T.AddRow({3});
        T.Open();
        TQRDataSetList List{&T};
        TQREvEnvironment Env;
        Env.SetSourceDataSets(&List);
        // The entry's SUM lives in the entry's own inner evaluator, not in any evaluator that
        // refers to it.
        Env.DefineEntry(QStringLiteral("Total"), QStringLiteral("SUM(X)"));
        Env.Activate();

        TQREvaluator Outer;
        Outer.SetSourceDataSets(&List);
        Outer.SetLocalEnvironment(&Env);
        // TOTAL finds the entry defined as Total, because entry names are matched regardless of
        // case.
        Outer.Compile(QStringLiteral("TOTAL + SUM(X)"));
        // The outer SUM alone makes Outer an aggregate, since Plain, which refers only to the
        // entry, is not one.
        QVERIFY(Outer.HasAggregate());
        TQREvaluator Plain;
        Plain.SetLocalEnvironment(&Env);
        Plain.Compile(QStringLiteral("TOTAL * 2"));
        QVERIFY(!Plain.HasAggregate());

        Outer.Accumulate();
        Outer.Accumulate();
        // Two outer steps give the outer SUM 3 + 3 = 6, and the entry's total adds 0.
        QCOMPARE(Outer.Compute().IntValue, 6); // the entry's SUM never stepped

        // Stepping the entry's inner evaluator once makes its total 3, so Outer reads 3 + 6 = 9.
        Env.Objects(0)->InnerEvaluator()->Accumulate();
        QCOMPARE(Outer.Compute().IntValue, 9);
        Outer.ClearAggregates();
        // The clear zeroes only the outer SUM, which leaves 3 + 0.
        QCOMPARE(Outer.Compute().IntValue, 3); // the entry's total survives the outer clear
        Env.Objects(0)->ResetAggregate();
        // ResetAggregate brings the entry's total back to 0, seen through Plain as 0 * 2.
        QCOMPARE(Plain.Compute().IntValue, 0);
        Outer.Discard();
        Plain.Discard();
        Env.Deactivate();
    }
};

QTEST_GUILESS_MAIN(TestAggregates)
#include "test_aggregates.moc"
