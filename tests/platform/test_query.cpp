// The query component: parameters found in the SQL text and always bound, SQLite queries, and a
// parameterised master-detail pair on SQLite and on a real PostgreSQL server.
#include "platform/core/errors.h"
#include "platform/data/fields.h"
#include "platform/sql/query.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace folio;

namespace {

void Exec(TQuery& Q, const QString& Sql)
{
    Q.SetSQLText(Sql);
    Q.ExecSQL();
}

// Customers 1..3 and their orders; customer 3 has none. Q is made writable for it.
void CreateShop(TQuery& Q)
{
    // The tables are created and filled on this same query, so it must be made writable first; the
    // hostile-statement rows show that a query left at its default refuses DROP, CREATE and
    // INSERT.
    Q.SetWritable(true);
    // Orders are dropped before customers, and IF EXISTS lets the same steps run on a new SQLite
    // file and again on a PostgreSQL server that still holds the tables from an earlier run.
    Exec(Q, QStringLiteral("DROP TABLE IF EXISTS folio_orders"));
    Exec(Q, QStringLiteral("DROP TABLE IF EXISTS folio_customers"));
    Exec(Q, QStringLiteral(
                "CREATE TABLE folio_customers (id INTEGER PRIMARY KEY, name VARCHAR(20), vip BOOLEAN)"));
    Exec(Q, QStringLiteral(
                "CREATE TABLE folio_orders (id INTEGER PRIMARY KEY, customer INTEGER, item VARCHAR(30), "
                "amount DOUBLE PRECISION, day DATE)"));
    // The INSERT text is set once and its parameters are found once; each pass only sets the three
    // values and runs it again. The names include a quote and non-ASCII text, which must reach the
    // table unchanged as bound data.
    Q.SetSQLText(QStringLiteral("INSERT INTO folio_customers VALUES (:id, :name, :vip)"));
    const QStringList Names = {QStringLiteral("张三"), QStringLiteral("O'Brien"), QStringLiteral("Nobody")};
    for (int I = 0; I < Names.size(); ++I) {
        Q.ParamByName(QStringLiteral("id"))->SetAsInteger(I + 1);
        Q.ParamByName(QStringLiteral("name"))->SetAsString(Names[I]);
        // Only the first customer gets vip true; the others get false.
        Q.ParamByName(QStringLiteral("vip"))->SetAsBoolean(I == 0);
        Q.ExecSQL();
    }
    Q.SetSQLText(QStringLiteral("INSERT INTO folio_orders VALUES (:id, :customer, :item, :amount, :day)"));
    // Each order row gives only the customer, item and amount; the id and the day come from the
    // loop counter.
    const struct
    {
        int Customer;
        const char* Item;
        double Amount;
    } Orders[] = {{1, "钢笔", 12.5}, {1, "复印纸", 30}, {2, "ink", 7.25}, {1, "计算器", 99.9}};
    int Id = 0;
    for (const auto& O : Orders) {
        Q.ParamByName(QStringLiteral("id"))->SetAsInteger(++Id);
        Q.ParamByName(QStringLiteral("customer"))->SetAsInteger(O.Customer);
        Q.ParamByName(QStringLiteral("item"))->SetAsString(QString::fromUtf8(O.Item));
        // 30 is stored as a double; it reads back later with the display text "30".
        Q.ParamByName(QStringLiteral("amount"))->SetAsFloat(O.Amount);
        Q.ParamByName(QStringLiteral("day"))->SetAsDate(QDate(1998, 1, Id));
        Q.ExecSQL();
    }
}

// Walks the master; for each customer re-queries the detail with the customer's id, as the report's data
// loop does with a detail query: close, set the typed parameter, open.
QStringList MasterDetail(TQuery& Master, TQuery& Detail)
{
    // Ordering by id makes the lines come out for customers 1, 2, 3, the order ExpectedShop lists
    // them in.
    Master.SetSQLText(QStringLiteral("SELECT id, name, vip FROM folio_customers ORDER BY id"));
    Detail.SetSQLText(
        QStringLiteral("SELECT item, amount, day FROM folio_orders WHERE customer = :ID ORDER BY id"));
    // The type is declared before any value is set, so the first SetAsInteger fills a parameter
    // that is already ftInteger.
    Detail.ParamByName(QStringLiteral("ID"))->SetDataType(ftInteger);
    Master.Open();
    QStringList Lines;
    for (; !Master.Eof(); Master.Next()) {
        // Close comes first on every pass, including the first, when Detail has not been opened
        // yet; the parameter is changed only while the query is closed, then Open runs the
        // statement with the new value.
        Detail.Close();
        Detail.ParamByName(QStringLiteral("id"))
            ->SetAsInteger(Master.FieldByName(QStringLiteral("ID"))->AsInteger());
        Detail.Open();
        // DisplayText gives the amounts as "30" and "12.5". For customer 3, Detail is at Eof at
        // once, so the line stays "Nobody:" with nothing after the colon.
        QString Line = Master.FieldByName(QStringLiteral("NAME"))->DisplayText() + QLatin1Char(':');
        for (; !Detail.Eof(); Detail.Next())
            Line += QLatin1Char(' ') + Detail.FieldByName(QStringLiteral("item"))->AsString() +
                    QLatin1Char('=') + Detail.FieldByName(QStringLiteral("amount"))->DisplayText();
        Lines.append(Line);
    }
    return Lines;
}

// The rows of a table, read on a connection of its own.
int CountRows(const TQuery& Like, const QString& Table)
{
    // Only the driver, database, host, port and user carry over from Like; the new query is not
    // made writable, so the count also shows what a read-only connection sees.
    TQuery Q;
    Q.SetDriverName(Like.DriverName());
    Q.SetDatabaseName(Like.DatabaseName());
    Q.SetHostName(Like.HostName());
    Q.SetPort(Like.Port());
    Q.SetUserName(Like.UserName());
    // The table name goes into the text with arg because a parameter can stand only for a value;
    // callers pass fixed names.
    Q.SetSQLText(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(Table));
    Q.Open();
    // COUNT(*) is named n so FieldByName can find it. AsInteger holds 64-bit values (see the
    // 10000000000 check), so the count is narrowed to int here.
    return int(Q.FieldByName(QStringLiteral("n"))->AsInteger());
}

// Statements a hostile definition might run: each must fail on a report's read-only connection (Refusal:
// what the message says) and change nothing. %1 is a folder the statement could create files in.
void HostileStatements(const QString& Driver)
{
    // Each row gives the statement and a fragment that the error message must contain.
    QTest::addColumn<QString>("Sql");
    QTest::addColumn<QString>("Refusal");
    // The refusal for a single writing statement differs by driver: SQLite reports a read-only
    // database, while PostgreSQL reports a read-only transaction.
    const bool Sqlite = Driver == QLatin1String("QSQLITE");
    const QString ReadOnly =
        Sqlite ? QStringLiteral("readonly database") : QStringLiteral("read-only transaction");
    // The RETURNING forms yield rows as a SELECT does, so they reach Open and must still be
    // refused there.
    QTest::newRow("DELETE ... RETURNING") << "DELETE FROM folio_orders RETURNING id" << ReadOnly;
    QTest::newRow("UPDATE ... RETURNING") << "UPDATE folio_orders SET item = 'x' RETURNING id" << ReadOnly;
    QTest::newRow("INSERT ... RETURNING")
        << "INSERT INTO folio_orders (id) VALUES (99) RETURNING id" << ReadOnly;
    QTest::newRow("DROP TABLE") << "DROP TABLE folio_orders" << ReadOnly;
    // Rows with two statements expect the statement-count refusal rather than the read-only one,
    // so the statements are counted before any of them runs.
    QTest::newRow("a writing statement after a reading one")
        << "SELECT id FROM folio_orders; DELETE FROM folio_orders"
        << "more than one statement";
    // The doubled quote keeps the first ';' inside the literal, and the second ';' is the real
    // separator. The trailing comment holds a quote and a ';' that belong to no statement.
    QTest::newRow("a quoted ';' does not hide the second statement")
        << "SELECT 'a'';' AS t; DELETE FROM folio_orders -- ';'"
        << "more than one statement";
    // In the E'...' form a backslash escapes the quote, so the literal is one quote and ends at
    // the third quote. Read without the escape, the literal would end at the second quote, and the
    // third would open one reaching the final quote after --, hiding the DELETE.
    QTest::newRow("escape strings do not hide the second statement")
        << "SELECT E'\\'' AS t ; DELETE FROM folio_orders; --'"
        << "more than one statement";
    // ATTACH and VACUUM INTO would write new files into %1. The expected text here is SQLite's
    // attach-limit error, not the read-only one.
    if (Sqlite) {
        QTest::newRow("ATTACH creates no file") << "ATTACH DATABASE '%1/attached.db' AS other"
                                                << "too many attached databases";
        QTest::newRow("VACUUM INTO creates no file") << "VACUUM INTO '%1/copy.db'"
                                                     << "too many attached databases";
    } else {
        // Each way out of the read-only transaction tried here, a SET or a COMMIT followed by
        // BEGIN READ WRITE, takes more than one statement, so each must meet the statement-count
        // refusal.
        QTest::newRow("turning the read-only default off and writing")
            << "SET default_transaction_read_only = off; DELETE FROM folio_orders"
            << "more than one statement";
        QTest::newRow("a new transaction that writes")
            << "COMMIT; BEGIN READ WRITE; DELETE FROM folio_orders; COMMIT"
            << "more than one statement";
        QTest::newRow("CREATE TABLE") << "CREATE TABLE folio_new (x integer)" << ReadOnly;
    }
}

// These are the lines MasterDetail builds from CreateShop's rows: customer 1's three orders in id
// order, customer 2's one order, and customer 3 with none, amounts in display form.
const QStringList ExpectedShop = {QStringLiteral("张三: 钢笔=12.5 复印纸=30 计算器=99.9"),
                                  QStringLiteral("O'Brien: ink=7.25"), QStringLiteral("Nobody:")};

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the SQL text, the text expected to be sent with every parameter replaced by
    // ?, and the parameter names in order of appearance, repeats included.
    void parameters_data()
    {
        QTest::addColumn<QString>("Sql");
        QTest::addColumn<QString>("Prepared");
        QTest::addColumn<QStringList>("Names");
        QTest::newRow("plain") << "select * from t where a = :A and b=:b_2"
                               << "select * from t where a = ? and b=?" << QStringList{"A", "b_2"};
        // A repeated name gives two placeholders but one parameter; the test removes the repeat
        // before counting.
        QTest::newRow("repeated name") << "where :x < 1 or :x > 9"
                                       << "where ? < 1 or ? > 9" << QStringList{"x", "x"};
        // Colons inside a single-quoted literal, including one after a doubled quote, start no
        // parameter.
        QTest::newRow("colon in text") << "where s = 'a:b '':c' and t = :t"
                                       << "where s = 'a:b '':c' and t = ?" << QStringList{"t"};
        // A colon inside a double-quoted identifier is left as it is.
        QTest::newRow("quoted name") << "select \"odd:name\" from t"
                                     << "select \"odd:name\" from t" << QStringList{};
        // Only :v is a parameter; the :: cast after it stays in the prepared text.
        QTest::newRow("cast") << "select :v::integer"
                              << "select ?::integer" << QStringList{"v"};
        // Names inside line and block comments are skipped and the comments are kept in the text.
        QTest::newRow("comments") << "-- :no\nselect /* :no */ :yes"
                                  << "-- :no\nselect /* :no */ ?" << QStringList{"yes"};
        // Neither the colon in the quoted time nor the one in x:1 starts a parameter, so the text
        // passes through unchanged.
        QTest::newRow("time literal") << "select '12:30', x:1"
                                      << "select '12:30', x:1" << QStringList{};
    }

    void parameters()
    {
        QFETCH(QString, Sql);
        QFETCH(QString, Prepared);
        QFETCH(QStringList, Names);
        TQuery Q;
        Q.SetSQLText(Sql);
        QCOMPARE(Q.PreparedSQL(), Prepared);
        // Params hold each name once, in order of first appearance, so repeats are dropped before
        // the count and the per-index checks.
        Names.removeDuplicates();
        QCOMPARE(Q.ParamCount(), Names.size());
        for (int I = 0; I < Names.size(); ++I) {
            QCOMPARE(Q.Params().Items(I)->Name(), Names[I]);
            // A parameter found only in the text has no type until it is given one or a value.
            QCOMPARE(Q.Params().Items(I)->DataType(), ftUnknown);
        }
    }

    void parametersKeepTypesAcrossEdits()
    {
        TQuery Q;
        Q.SetSQLText(QStringLiteral("select :a, :b"));
        // The :a parameter gets only a type and no value; it disappears when the new text no
        // longer mentions it.
        Q.ParamByName(QStringLiteral("A"))->SetDataType(ftDate);
        // Setting a string value also gives b the type ftString, which survives the edit along
        // with the value.
        Q.ParamByName(QStringLiteral("b"))->SetAsString(QStringLiteral("x"));
        Q.SetSQLText(QStringLiteral("select :b, :c"));
        QCOMPARE(Q.ParamCount(), 2);
        // FindParam returns null for an unknown name, whereas ParamByName throws EPlatformError,
        // as the last check shows.
        QVERIFY(!Q.Params().FindParam(QStringLiteral("a")));
        QCOMPARE(Q.ParamByName(QStringLiteral("B"))->DataType(), ftString);
        QCOMPARE(Q.ParamByName(QStringLiteral("B"))->AsString(), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Q.ParamByName(QStringLiteral("zz")));
    }

    void sqliteTypesAndBinding()
    {
        QTemporaryDir Dir;
        TQuery Q;
        // Error messages begin with this name followed by ": ", as sqliteErrors checks.
        Q.SetName(QStringLiteral("Query1"));
        // The file does not exist yet; CreateShop's writable query creates it, while a read-only
        // query reports a missing file instead (see sqliteMissingDatabase).
        Q.SetDatabaseName(Dir.filePath(QStringLiteral("shop.db")));
        CreateShop(Q);
        // The colon in 'x:y' is no parameter. c.id * 10000000000 exceeds 32 bits, so it needs a
        // TLargeintField. Customer 1's orders above 20 are 30 and 99.9, giving two rows in amount
        // order.
        Q.SetSQLText(QStringLiteral(
            "SELECT c.id AS id, c.name AS name, o.amount AS amount, c.id * 10000000000 AS big, "
            "'x:y' AS colon FROM folio_customers c JOIN folio_orders o ON o.customer = c.id "
            "WHERE c.name = :name AND o.amount > :min ORDER BY o.amount"));
        Q.ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("张三"));
        Q.ParamByName(QStringLiteral("min"))->SetAsFloat(20);
        Q.Open();
        QCOMPARE(Q.RecordCount(), 0); // unknown until the rows have been read
        QVERIFY(qobject_cast<TIntegerField*>(Q.FieldByName(QStringLiteral("ID"))));
        QVERIFY(qobject_cast<TStringField*>(Q.FieldByName(QStringLiteral("name"))));
        QVERIFY(qobject_cast<TFloatField*>(Q.FieldByName(QStringLiteral("amount"))));
        QVERIFY(qobject_cast<TLargeintField*>(Q.FieldByName(QStringLiteral("big"))));
        // For customer 1, 1 * 10000000000 gives 10000000000.
        QCOMPARE(Q.FieldByName(QStringLiteral("big"))->AsInteger(), 10000000000LL);
        QCOMPARE(Q.FieldByName(QStringLiteral("amount"))->AsFloat(), 30.0);
        QCOMPARE(Q.FieldByName(QStringLiteral("colon"))->AsString(), QStringLiteral("x:y"));
        Q.Next();
        QCOMPARE(Q.FieldByName(QStringLiteral("amount"))->DisplayText(), QStringLiteral("99.9"));
        Q.Next();
        QVERIFY(Q.Eof());
        QCOMPARE(Q.RecordCount(), 2);
        // At Eof the cursor still stands on the last row (99.9), so one Prior lands on 30.
        Q.Prior();
        QCOMPARE(Q.FieldByName(QStringLiteral("amount"))->AsFloat(), 30.0);
        Q.Close();

        // A value is data, never SQL: a quote-laden name matches only itself.
        Q.ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("x' OR '1'='1"));
        Q.ParamByName(QStringLiteral("min"))->SetAsFloat(0);
        Q.Open();
        QVERIFY(Q.Eof());
        QCOMPARE(Q.RecordCount(), 0);
        Q.Close();
        // min keeps its value 0 across Close and Open, so O'Brien's one order of 7.25 gives
        // exactly one row.
        Q.ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("O'Brien"));
        Q.Open();
        QCOMPARE(Q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("O'Brien"));
        Q.Next();
        QVERIFY(Q.Eof());
        QCOMPARE(Q.RecordCount(), 1);
    }

    void sqliteErrors()
    {
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        // No database name is set on this query. Opening while a parameter has neither value nor
        // null fails and names the parameter.
        Q.SetSQLText(QStringLiteral("SELECT :a"));
        try {
            Q.Open();
            QFAIL("opened without a parameter value");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().contains(QLatin1String("No value for parameter 'a'")),
                     qPrintable(E.Message()));
        }
        // Clear makes the value null, which counts as set; the integer type is then declared, and
        // the result's one field is null.
        Q.ParamByName(QStringLiteral("a"))->Clear(); // a null is a value
        Q.ParamByName(QStringLiteral("a"))->SetDataType(ftInteger);
        Q.Open();
        QVERIFY(Q.Fields(0)->IsNull());
        Q.Close();
        // A statement the database rejects fails with the query's name in front, and the query is
        // left inactive.
        Q.SetSQLText(QStringLiteral("SELEKT nonsense"));
        try {
            Q.Open();
            QFAIL("opened bad SQL");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().startsWith(QLatin1String("Query1: ")), qPrintable(E.Message()));
        }
        QVERIFY(!Q.Active());
        // A parameter whose value does not convert to its declared type.
        Q.SetSQLText(QStringLiteral("SELECT :n"));
        Q.ParamByName(QStringLiteral("n"))->SetDataType(ftDate);
        Q.ParamByName(QStringLiteral("n"))->SetAsString(QStringLiteral("not a date"));
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Q.Open());
    }

    void sqliteMasterDetail()
    {
        // Master and Detail open the file that Setup filled, each with its own read-only query.
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.db"));
        TQuery Setup;
        Setup.SetDatabaseName(File);
        CreateShop(Setup);
        TQuery Master, Detail;
        Master.SetDatabaseName(File);
        Detail.SetDatabaseName(File);
        QCOMPARE(MasterDetail(Master, Detail), ExpectedShop);
    }

    // A report's SQLite connection is read-only: a writing statement fails with SQLite's own error, named,
    // and leaves the database as it was, with no new file beside it. (Before, DELETE ... RETURNING emptied
    // a table with success.)
    void sqliteWritesAreRefused_data() { HostileStatements(QStringLiteral("QSQLITE")); }
    void sqliteWritesAreRefused()
    {
        QFETCH(QString, Sql);
        QFETCH(QString, Refusal);
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.db"));
        {
            TQuery Setup;
            Setup.SetDatabaseName(File);
            CreateShop(Setup);
        }
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetDatabaseName(File);
        // arg is applied only to rows that contain %1, the SQLite file rows, which then point into
        // the temporary folder.
        Q.SetSQLText(Sql.contains(QLatin1String("%1")) ? Sql.arg(Dir.path()) : Sql);
        try {
            Q.Open();
            QFAIL("the statement ran");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().startsWith(QLatin1String("Query1: ")), qPrintable(E.Message()));
            QVERIFY2(E.Message().contains(Refusal), qPrintable(E.Message()));
        }
        QVERIFY(!Q.Active());
        // All four orders from CreateShop must still be there, counted through a separate query.
        QCOMPARE(CountRows(Q, QStringLiteral("folio_orders")), 4);
        // The folder must hold shop.db and nothing else: no attached database or VACUUM copy was
        // created.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("shop.db")});
    }

    // A database file that does not exist is an error, not a new empty database.
    void sqliteMissingDatabase()
    {
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("missing.db"));
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetDatabaseName(File);
        Q.SetSQLText(QStringLiteral("SELECT 1"));
        try {
            Q.Open();
            QFAIL("opened a database that does not exist");
        } catch (const EPlatformError& E) {
            // This message is the path and the reason, without the query-name prefix that the
            // other errors carry.
            QCOMPARE(E.Message(), File + QStringLiteral(": the database file does not exist"));
        }
        QVERIFY(!QFileInfo::exists(File));
    }

    // Rows come as the cursor moves, so an endless result opens at once; the cursor steps back one row
    // (as the data loop does around group footers) and no further; First runs the statement again.
    void rowsAreFetchedAsTheCursorMoves()
    {
        // The recursive query has no end, so Open can return only because rows are fetched one
        // step at a time.
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetSQLText(QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"));
        Q.Open();
        TField* X = Q.FieldByName(QStringLiteral("x"));
        QCOMPARE(X->AsInteger(), 1);
        // A thousand Next calls from x = 1 reach x = 1001.
        for (int I = 0; I < 1000; ++I)
            Q.Next();
        QCOMPARE(X->AsInteger(), 1001);
        QCOMPARE(Q.RecordCount(), 0); // not known: the rows have no end
        Q.Prior();
        QCOMPARE(X->AsInteger(), 1000);
        Q.Next();
        // After Next and Prior the cursor is one row back again, so the second Prior in a row must
        // fail.
        Q.Prior();
        try {
            Q.Prior();
            QFAIL("stepped back two rows");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().contains(QLatin1String("step back one row only")), qPrintable(E.Message()));
        }
        // First runs the statement again, so x is back to 1.
        Q.First();
        QCOMPARE(X->AsInteger(), 1);
    }

    // A statement is ended at the time limit with an error that says so: one that never returns a row, and
    // one whose rows never end, read one at a time (the time counts from its start to its last row, as on
    // PostgreSQL; counted per row, endless rows that print nothing ran for good).
    void statementTimeLimit_data()
    {
        // ReadRows says whether Open should succeed so that the rows can then be read until the
        // limit ends them.
        QTest::addColumn<QString>("Sql");
        QTest::addColumn<bool>("ReadRows");
        QTest::newRow("a statement that never returns a row")
            << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) FROM c"
            << false;
        QTest::newRow("rows without end, each one quick")
            << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c" << true;
    }
    void statementTimeLimit()
    {
        QFETCH(QString, Sql);
        QFETCH(bool, ReadRows);
        // The limit is static on TQuery and so applies to every query; the guard sets it to 300
        // again however the test leaves, early QVERIFY returns included.
        TQuery::SetStatementTimeout(1);
        const auto Restore = qScopeGuard([] { TQuery::SetStatementTimeout(300); });
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetSQLText(Sql);
        // The 60000 ms bound stops the read loop when the limit never fires, so that case ends in
        // QFAIL rather than running on.
        QElapsedTimer Guard; // a hang guard, not a speed figure
        Guard.start();
        try {
            Q.Open();
            // For the COUNT(*) row, Open itself must throw; reaching this line with ReadRows false
            // fails the row.
            QVERIFY2(ReadRows, "the statement returned");
            while (!Q.Eof() && Guard.elapsed() < 60000)
                Q.Next();
            QFAIL("the rows were read past the time limit");
        } catch (const EPlatformError& E) {
            QCOMPARE(E.Message(),
                     QStringLiteral(
                         "Query1: the SQL statement ran longer than the time limit of 1 seconds and was "
                         "ended"));
        }
        // Only the row where Open fails checks that the query is inactive.
        if (!ReadRows)
            QVERIFY(!Q.Active());
    }

    // The same on PostgreSQL: sessions read in read-only transactions, and the server ends a statement at
    // the time limit.
    void postgresWritesAreRefused_data() { HostileStatements(QStringLiteral("QPSQL")); }
    void postgresWritesAreRefused()
    {
        QFETCH(QString, Sql);
        QFETCH(QString, Refusal);
        // These rows run only when FOLIO_PG_HOST is set in the environment.
        if (qEnvironmentVariableIsEmpty("FOLIO_PG_HOST"))
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        // Both queries connect with the same environment settings; only Setup becomes writable,
        // through CreateShop.
        TQuery Setup, Q;
        ConnectPostgres(Setup);
        ConnectPostgres(Q);
        CreateShop(Setup);
        Q.SetName(QStringLiteral("Query1"));
        Q.SetSQLText(Sql);
        try {
            Q.Open();
            QFAIL("the statement ran");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().startsWith(QLatin1String("Query1: ")), qPrintable(E.Message()));
            QVERIFY2(E.Message().contains(Refusal), qPrintable(E.Message()));
        }
        // The count goes through a new query that has Setup's settings, so it reads the server's
        // data as it stands.
        QCOMPARE(CountRows(Setup, QStringLiteral("folio_orders")), 4);
        // The tables are dropped so the server keeps no test tables after each row.
        Exec(Setup, QStringLiteral("DROP TABLE folio_orders"));
        Exec(Setup, QStringLiteral("DROP TABLE folio_customers"));
    }
    void postgresStatementTimeLimit()
    {
        if (qEnvironmentVariableIsEmpty("FOLIO_PG_HOST"))
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        TQuery::SetStatementTimeout(1);
        const auto Restore = qScopeGuard([] { TQuery::SetStatementTimeout(300); });
        TQuery Q;
        ConnectPostgres(Q);
        Q.SetName(QStringLiteral("Query1"));
        // pg_sleep(60) waits 60 seconds, far past the 1-second limit, so the server must end it.
        Q.SetSQLText(QStringLiteral("SELECT pg_sleep(60)"));
        try {
            Q.Open();
            QFAIL("the statement returned");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().contains(QLatin1String("ran longer than the time limit of 1 seconds")),
                     qPrintable(E.Message()));
        }
    }

    // A server that accepts the connection and never answers gives a clear error after the connect
    // timeout instead of holding the program for good. The server is a Unix socket nobody reads from.
    void silentServer()
    {
        // Only the driver is needed here, not a running server.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("no PostgreSQL driver");
        QTemporaryDir Dir;
        // The port only names the socket file: libpq looks for .s.PGSQL.<port> in the host folder
        // when the host is a path.
        const int Port = 54329;
        const QByteArray Path = QFile::encodeName(Dir.filePath(QStringLiteral(".s.PGSQL.%1").arg(Port)));
        sockaddr_un A{};
        A.sun_family = AF_UNIX;
        // sun_path has a fixed size, and the path must leave room for the terminating zero that
        // A{} already put in place, hence the strict comparison.
        QVERIFY(Path.size() < qsizetype(sizeof A.sun_path));
        std::memcpy(A.sun_path, Path.constData(), size_t(Path.size()));
        const int S = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(S >= 0);
        // The guard closes the socket on every way out of the test, failed checks included.
        const auto CloseSocket = qScopeGuard([S] { ::close(S); });
        // listen lets the client's connect succeed into the backlog; since nothing accepts or
        // reads, the startup message gets no answer.
        QVERIFY(::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 && ::listen(S, 4) == 0);
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetDriverName(QStringLiteral("QPSQL"));
        Q.SetHostName(Dir.path());
        Q.SetPort(Port);
        Q.SetDatabaseName(QStringLiteral("nothing"));
        Q.SetSQLText(QStringLiteral("SELECT 1"));
        try {
            Q.Open();
            QFAIL("connected to a server that never answers");
        } catch (const EPlatformError& E) {
            // The check reads Reason rather than Message and prints Message on failure.
            QVERIFY2(E.Reason().contains(QLatin1String("did not answer within")), qPrintable(E.Message()));
        }
        QVERIFY(!Q.Active());
    }

    void postgresMasterDetail()
    {
        const QByteArray Host = qgetenv("FOLIO_PG_HOST");
        if (Host.isEmpty())
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        try {
            // ConnectPostgres is passed in as the connect step; any std::exception thrown inside
            // becomes a QFAIL with its text.
            RunPostgres(ConnectPostgres);
        } catch (const std::exception& E) {
            QFAIL(E.what());
        }
    }

private:
    // Host, port, user and database come from the environment; an unset or non-numeric
    // FOLIO_PG_PORT gives 0. No password is set.
    static void ConnectPostgres(TQuery& Q)
    {
        Q.SetDriverName(QStringLiteral("QPSQL"));
        Q.SetHostName(qEnvironmentVariable("FOLIO_PG_HOST"));
        Q.SetPort(qEnvironmentVariableIntValue("FOLIO_PG_PORT"));
        Q.SetUserName(qEnvironmentVariable("FOLIO_PG_USER"));
        Q.SetDatabaseName(qEnvironmentVariable("FOLIO_PG_DB"));
    }
    template <class F> void RunPostgres(F Connect)
    {
        // Setup alone is made writable, by CreateShop; Master and Detail only read.
        TQuery Setup, Master, Detail;
        Connect(Setup);
        Connect(Master);
        Connect(Detail);
        CreateShop(Setup);
        // After the loop both queries still have their fields: Master's from the customers and
        // Detail's from customer 3's empty result, so the type checks can follow.
        QCOMPARE(MasterDetail(Master, Detail), ExpectedShop);
        // Server types map to the field classes: int4, varchar, bool, float8, date.
        QVERIFY(qobject_cast<TIntegerField*>(Master.FieldByName(QStringLiteral("id"))));
        QVERIFY(qobject_cast<TBooleanField*>(Master.FieldByName(QStringLiteral("vip"))));
        QVERIFY(qobject_cast<TDateField*>(Detail.FieldByName(QStringLiteral("day"))));
        Detail.Close();
        // Reopening Detail for customer 1 puts order 1 first, whose day CreateShop set to
        // 1998-01-01.
        Detail.ParamByName(QStringLiteral("id"))->SetAsInteger(1);
        Detail.Open();
        QCOMPARE(Detail.FieldByName(QStringLiteral("day"))->AsDateTime().date(), QDate(1998, 1, 1));
        // The cast syntax of PostgreSQL survives the parameter scan.
        Master.Close();
        // :v becomes a placeholder while ::integer and the colon inside 'a:b' stay as text, so 41
        // + 1 gives n = 42.
        Master.SetSQLText(QStringLiteral("SELECT :v::integer + 1 AS n, 'a:b'::text AS t"));
        Master.ParamByName(QStringLiteral("v"))->SetAsInteger(41);
        Master.Open();
        QCOMPARE(Master.FieldByName(QStringLiteral("n"))->AsInteger(), 42);
        QCOMPARE(Master.FieldByName(QStringLiteral("t"))->AsString(), QStringLiteral("a:b"));
        Master.Close();
        Exec(Setup, QStringLiteral("DROP TABLE folio_orders"));
        Exec(Setup, QStringLiteral("DROP TABLE folio_customers"));
    }
};

// QTEST_GUILESS_MAIN runs every private slot above in declaration order, each _data slot feeding
// the slot of the same name.
QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
