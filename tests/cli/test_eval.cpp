// folio eval and folio functions, run as a program.
#include "support_cli.h"

#include <QtTest>

class TestEval : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Output is standard output: the result type in capitals, then the value. Exit 1 is an
    // evaluation error, still printed on standard output; exit 2 is a usage error with nothing
    // printed there.
    void eval_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<QString>("Output");
        QTest::addColumn<int>("ExitCode");
        QTest::newRow("integer") << QStringList{"eval", "1 + 2 * 3"} << "INTEGER 7\n" << 0;
        // en_US fixes the decimal point, so the row does not depend on the locale of the machine
        // running the test.
        QTest::newRow("float") << QStringList{"eval", "--locale", "en_US", "7 / 2"} << "FLOAT 3.5\n" << 0;
        // de_DE gives a comma as the decimal separator.
        QTest::newRow("locale separator")
            << QStringList{"eval", "--locale", "de_DE", "7 / 2"} << "FLOAT 3,5\n"
            << 0;
        QTest::newRow("string") << QStringList{"eval", "IF(1 = 1, 'yes', 'no')"} << "STRING yes\n" << 0;
        QTest::newRow("boolean") << QStringList{"eval", "NOT (1 = 2)"} << "BOOLEAN True\n" << 0;
        QTest::newRow("error") << QStringList{"eval", "8 / 0"} << "ERROR Cannot divide by 0\n" << 1;
        QTest::newRow("page total outside a double-pass build")
            << QStringList{"eval", "PAGECOUNT"} << "ERROR PAGECOUNT needs DoublePass\n"
            << 1;
        // The result is upper-cased, and the sharp s becomes "SS", so the output is longer than
        // the input.
        QTest::newRow("unicode") << QStringList{"eval", "UPPER('grüße')"}
                                 << QString::fromUtf8("STRING GRÜSSE\n") << 0;
        // After "--", "-1 + 3" is an expression, not an option.
        QTest::newRow("end of options") << QStringList{"eval", "--", "-1 + 3"} << "INTEGER 2\n" << 0;
        QTest::newRow("options before the end")
            << QStringList{"eval", "--locale", "de_DE", "--", "-7 / 2"} << "FLOAT -3,5\n"
            << 0;
        // "--locale" after the end is evaluated, with LOCALE read as a function name.
        QTest::newRow("option after the end is the expression")
            << QStringList{"eval", "--", "--locale"} << "ERROR Unknown function : LOCALE\n"
            << 1;
        // Only one expression is taken, so a second one is a usage error with empty standard
        // output.
        QTest::newRow("two expressions after the end") << QStringList{"eval", "--", "1", "2"} << "" << 2;
        QTest::newRow("sign after operator") << QStringList{"eval", "2 * -3"} << "INTEGER -6\n" << 0;
        QTest::newRow("float overflow")
            << QStringList{"eval", "1E308 * 10"} << "ERROR Floating point overflow\n"
            << 1;
        QTest::newRow("no expression") << QStringList{"eval"} << "" << 2;
        // An unknown locale name is a usage error, not an evaluation error.
        QTest::newRow("unknown locale") << QStringList{"eval", "--locale", "xx_NOPE", "1"} << "" << 2;
    }
    void eval()
    {
        QFETCH(QStringList, Args);
        QFETCH(QString, Output);
        QFETCH(int, ExitCode);
        FOLIO_RUN(R, Args);
        QCOMPARE(R.ExitCode, ExitCode);
        QCOMPARE(R.Out, Output);
        // A usage error must also put a message on standard error.
        if (ExitCode == 2)
            QVERIFY(!R.Err.isEmpty());
    }

    void functions()
    {
        FOLIO_RUN(R, {QStringLiteral("functions")});
        QCOMPARE(R.ExitCode, 0);
        const QString& Out = R.Out;
        const QStringList Lines = Out.split(QLatin1Char('\n'));
        // Each category heading must be a whole line of its own.
        for (const char* Category :
             {"Date & time", "Math & trig", "Statistical", "Logical", "Information", "Other"})
            QVERIFY2(Lines.contains(QString::fromLatin1(Category)), Category);
        // A function line is indented two spaces, then the signature, then spaces, then the
        // description.
        QVERIFY(Out.contains(
            QRegularExpression(QStringLiteral("\n  SQRT\\(<X>\\) +Returns square root of <X>\n"))));
        QVERIFY(Out.contains(
            QRegularExpression(QStringLiteral("\n  DIV\\(<X>, <Y>\\) +Integer division of <X> by <Y>\n"))));
        // Every function once: the 21 of the expression language and the engine's PAGECOUNT.
        QCOMPARE(Out.count(QStringLiteral("\n  ")), 22);
        QVERIFY(Out.contains(QRegularExpression(QStringLiteral(
            "\n  PAGECOUNT +Returns the number of pages of a report built with DoublePass\n"))));
        // TIME comes after the "Date & time" heading and before "Math & trig", so functions are
        // listed under their own category.
        QVERIFY(Out.indexOf(QStringLiteral("Date & time")) < Out.indexOf(QStringLiteral("  TIME")));
        QVERIFY(Out.indexOf(QStringLiteral("  TIME")) < Out.indexOf(QStringLiteral("Math & trig")));
    }
};

QTEST_GUILESS_MAIN(TestEval)
#include "test_eval.moc"
