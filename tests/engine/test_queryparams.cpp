// Query parameters that follow the report's Functions: a date given as text binds the day it names as
// the locale writes it (the DATE function's own text among them), a time likewise, and text that is no
// date stops the run naming the query and the parameter.
#include "engine/controller.h"
#include "expr/environment.h"
#include "platform/core/errors.h"
#include "platform/data/fields.h"
#include "platform/sql/query.h"
#include "platform/text/format.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace folio;

namespace {

void Exec(TQuery& Q, const QString& Sql)
{
    Q.SetSQLText(Sql);
    Q.ExecSQL();
}

// A table of days, each naming itself: the days a test asks for and 16 December 1926 (the day a
// two-digit year read in the wrong century would find).
void CreateDays(TQuery& Q, const QList<QDate>& Days)
{
    Q.SetWritable(true); // the test's own data; a report's query reads only
    Exec(Q, QStringLiteral("CREATE TABLE days (day DATE, what VARCHAR(20))"));
    Q.SetSQLText(QStringLiteral("INSERT INTO days VALUES (:d, :w)"));
    QList<QDate> All = Days;
    if (!All.contains(QDate(1926, 12, 16)))
        All << QDate(1926, 12, 16);
    for (const QDate& D : All) {
        Q.ParamByName(QStringLiteral("d"))->SetAsDate(D);
        Q.ParamByName(QStringLiteral("w"))->SetAsString(D.toString(Qt::ISODate));
        Q.ExecSQL();
    }
}

} // namespace

class TestQueryParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitializeEvaluator(); }
    void cleanup()
    {
        SetFormatSettings(TFormatSettings());
        QLocale::setDefault(QLocale::c());
    }

    // The DATE function's text, and a date typed the locale's way, bind that day in each locale.
    void dateTextsBindTheirDay_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QDate>("Day");
        const QDate Today = QDate::currentDate();
        for (const char* L : {"en_US", "de_DE", "en_GB", "fr_FR", "ja_JP", "zh_CN", "ko_KR", "hu_HU", "nl_NL",
                              "ru_RU", "bg_BG", "ar_EG", "he_IL"})
            QTest::addRow("%s: DATE", L) << QString::fromLatin1(L) << "DATE" << Today;
        QTest::newRow("en_US: '12/16/26' is 2026") << "en_US"
                                                   << "'12/16/26'" << QDate(2026, 12, 16);
        QTest::newRow("de_DE: '16.12.26' is 2026") << "de_DE"
                                                   << "'16.12.26'" << QDate(2026, 12, 16);
        QTest::newRow("de_DE: a four-digit year as written") << "de_DE"
                                                             << "'16.12.1926'" << QDate(1926, 12, 16);
    }
    void dateTextsBindTheirDay()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Expression);
        QFETCH(QDate, Day);
        // The program runs with the system's locale in both the formatting settings and Qt's default.
        QLocale::setDefault(QLocale(Locale));
        SetFormatSettings(TFormatSettings::FromLocale(QLocale(Locale)));
        QTemporaryDir Dir;
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetDatabaseName(Dir.filePath(QStringLiteral("days.db")));
        CreateDays(Q, {Day});
        Q.SetSQLText(QStringLiteral("SELECT what FROM days WHERE day = :DAY"));
        Q.ParamByName(QStringLiteral("DAY"))->SetDataType(ftDate);
        TQREvEnvironment Functions;
        Functions.DefineEntry(QStringLiteral("DAY"), Expression);
        Functions.Activate(); // as a run activates the report's Functions
        try {
            RefreshQueryParameters(&Q, &Functions);
        } catch (const EPlatformError& E) {
            QFAIL(qPrintable(E.Message()));
        }
        QCOMPARE(Q.ParamByName(QStringLiteral("DAY"))->Value().toDate(), Day);
        QVERIFY(Q.Active());
        QCOMPARE(Q.FieldByName(QStringLiteral("what"))->AsString(), Day.toString(Qt::ISODate));
        Q.Next();
        QVERIFY(Q.Eof());
        QCOMPARE(Q.RecordCount(), 1);
    }

    // The TIME function's text binds the time it names.
    void timeTextBindsItsTime_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("ko_KR") << "ko_KR";
    }
    void timeTextBindsItsTime()
    {
        QFETCH(QString, Locale);
        QLocale::setDefault(QLocale(Locale));
        SetFormatSettings(TFormatSettings::FromLocale(QLocale(Locale)));
        QTemporaryDir Dir;
        TQuery Q;
        Q.SetDatabaseName(Dir.filePath(QStringLiteral("t.db")));
        Q.SetWritable(true);
        Exec(Q, QStringLiteral("CREATE TABLE t (x INTEGER)"));
        Q.SetSQLText(QStringLiteral("SELECT x FROM t WHERE :AT IS NOT NULL"));
        Q.ParamByName(QStringLiteral("AT"))->SetDataType(ftTime);
        TQREvEnvironment Functions;
        Functions.DefineEntry(QStringLiteral("AT"), QStringLiteral("TIME"));
        Functions.Activate();
        const QTime Before = QTime::currentTime();
        RefreshQueryParameters(&Q, &Functions);
        const QTime Bound = Q.ParamByName(QStringLiteral("AT"))->Value().toTime();
        QVERIFY(Bound.isValid());
        QVERIFY2(qAbs(Before.secsTo(Bound)) <= 2, qPrintable(Bound.toString()));
    }

    // Text that is no date stops the run with the query's and the parameter's names.
    void textThatIsNoDateIsRefused()
    {
        SetFormatSettings(TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US"))));
        QTemporaryDir Dir;
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetDatabaseName(Dir.filePath(QStringLiteral("days.db")));
        CreateDays(Q, {});
        Q.SetSQLText(QStringLiteral("SELECT what FROM days WHERE day = :DAY"));
        Q.ParamByName(QStringLiteral("DAY"))->SetDataType(ftDate);
        TQREvEnvironment Functions;
        Functions.DefineEntry(QStringLiteral("DAY"), QStringLiteral("'16.12.26'"));
        Functions.Activate();
        try {
            RefreshQueryParameters(&Q, &Functions);
            QFAIL("a date that is no date was bound");
        } catch (const EPlatformError& E) {
            QCOMPARE(E.Message(), QStringLiteral("Query1: parameter DAY: '16.12.26' is not a valid date"));
        }
    }
};

QTEST_GUILESS_MAIN(TestQueryParams)
#include "test_queryparams.moc"
