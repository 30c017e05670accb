// folio definition check / print, run as a program.
#include "support_cli.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

class TestDefinitionCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    // Writes Text to Name in the test's temporary folder and returns the full path; qFatal ends
    // the whole test run if the file cannot be opened. The QFile closes as it goes out of scope on
    // return, so the bytes are on disk before a caller starts the tool.
    QString Write(const QString& Name, const QByteArray& Text)
    {
        QFile F(FDir.filePath(Name));
        if (!F.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(F.fileName()));
        F.write(Text);
        return F.fileName();
    }

    struct TRun
    {
        int Exit;
        QString Out, Err;
    };
    // Like the dbf helper, but with no subcommand put in front: Args is the whole command line. A
    // run that does not finish normally is recorded as a failure, and the captured output is still
    // returned.
    static TRun Run(const QStringList& Args)
    {
        const test::TCliRun R = test::RunFolioProcess(Args);
        if (!R.Finished)
            QTest::qFail("folio did not finish normally", __FILE__, __LINE__);
        return {R.ExitCode, R.Out, R.Err};
    }

    // A one-form definition with plain properties only. print must give it back byte for byte, and
    // check reduces it to one line.
    static const QByteArray Form;

private Q_SLOTS:
    void checkPrintsTheTree()
    {
        const TRun R = Run(
            {QStringLiteral("definition"), QStringLiteral("check"), Write(QStringLiteral("ok.qrd"), Form)});
        QCOMPARE(R.Exit, 0);
        // check writes one line per object, as "name: class".
        QCOMPARE(R.Out, QStringLiteral("Form2: TForm2\n"));
    }

    void printWritesTheSameText()
    {
        const TRun R = Run(
            {QStringLiteral("definition"), QStringLiteral("print"), Write(QStringLiteral("ok.qrd"), Form)});
        QCOMPARE(R.Exit, 0);
        // The compare is on bytes, so line endings and encoding count too.
        QCOMPARE(R.Out.toUtf8(), Form);
    }

    // Checking or printing a definition opens no table, connects nowhere and runs no SQL, whatever its
    // datasets' stored Active says: a query that would drop a table leaves the database as it was, one
    // aimed at a new database file creates none, and a table whose memo file is a FIFO does not block.
    // The stored Active is kept and written back as read.
    void readingRunsNothing_data()
    {
        QTest::addColumn<QString>("Command");
        QTest::newRow("check") << "check";
        QTest::newRow("print") << "print";
    }
    void readingRunsNothing()
    {
        QFETCH(QString, Command);
        // A folder of its own, so the database, the table copy and the FIFO stay apart from FDir's
        // files.
        QTemporaryDir Dir;
        const QString Accounts = Dir.filePath(QStringLiteral("accounts.db"));
        {
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            Db.setDatabaseName(Accounts);
            QVERIFY(Db.open());
            QSqlQuery Q(Db);
            QVERIFY(Q.exec(QStringLiteral("CREATE TABLE accounts (id INTEGER)")));
            QVERIFY(Q.exec(QStringLiteral("INSERT INTO accounts VALUES (42)")));
            Db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        QVERIFY(QFile::copy(QStringLiteral(FOLIO_SOURCE_DIR "/tests/platform/data/db3types.dbf"),
                            Dir.filePath(QStringLiteral("DB3TYPES.DBF"))));
        // Opening a FIFO for reading waits for a writer. A tool that opened the table's memo file
        // would hang here instead of exiting.
        QCOMPARE(::mkfifo(QFile::encodeName(Dir.filePath(QStringLiteral("DB3TYPES.DBT"))).constData(), 0600),
                 0);
        // SQLite creates a database file when it opens one that does not exist, so this file would
        // appear if Query2 were connected.
        const QString NewDb = Dir.filePath(QStringLiteral("new.db"));
        // Three datasets, each stored with Active = True: Query1 holds a DROP on the accounts
        // database, Query2 a CREATE aimed at new.db, and Table1 names the copied table in Dir.
        const QByteArray Text = "object Form2: TForm2\n"
                                "  object Query1: TQuery\n"
                                "    Active = True\n"
                                "    DatabaseName = '" +
                                Accounts.toUtf8() +
                                "'\n"
                                "    SQL.Strings = (\n"
                                "      'DROP TABLE accounts')\n"
                                "  end\n"
                                "  object Query2: TQuery\n"
                                "    Active = True\n"
                                "    DatabaseName = '" +
                                NewDb.toUtf8() +
                                "'\n"
                                "    SQL.Strings = (\n"
                                "      'CREATE TABLE t (x INTEGER)')\n"
                                "  end\n"
                                "  object Table1: TTable\n"
                                "    Active = True\n"
                                "    DatabaseName = '" +
                                Dir.path().toUtf8() +
                                "'\n"
                                "    TableName = 'DB3TYPES.DBF'\n"
                                "  end\n"
                                "end\n";
        const TRun R =
            Run({QStringLiteral("definition"), Command, Write(QStringLiteral("active.qrd"), Text)});
        // Standard error must be empty as well, so even a warning about a dataset fails the test.
        QCOMPARE(R.Err, QString());
        QCOMPARE(R.Exit, 0);
        // print writes each stored Active back unchanged, one line for each of the three datasets.
        // check must still list the table.
        if (Command == QLatin1String("print"))
            QCOMPARE(R.Out.count(QLatin1String("    Active = True\n")), 3);
        else
            QVERIFY2(R.Out.contains(QLatin1String("Table1: TTable")), qPrintable(R.Out));
        QVERIFY(!QFileInfo::exists(NewDb));
        {
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after"));
            Db.setDatabaseName(Accounts);
            QVERIFY(Db.open());
            QSqlQuery Q(Db);
            QVERIFY2(Q.exec(QStringLiteral("SELECT id FROM accounts")), qPrintable(Q.lastError().text()));
            QVERIFY(Q.next());
            // The row inserted above is still there, so the DROP TABLE never ran.
            QCOMPARE(Q.value(0).toInt(), 42);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("after"));
    }

    void faults_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Exit");
        QTest::addColumn<QString>("Error");
        // The data function runs before any of its rows, so these files are in FDir when faults()
        // runs.
        const QString Bad =
            Write(QStringLiteral("bad.qrd"), "object Form2: TForm2\n  object X: TFoo\n  end\nend\n");
        QTest::newRow("unknown class") << QStringList({"definition", "check", Bad}) << 1
                                       << "folio: " + Bad + ":2:13: unknown class 'TFoo'\n";
        const QString Missing = FDir.filePath(QStringLiteral("missing.qrd"));
        QTest::newRow("missing file") << QStringList({"definition", "check", Missing}) << 1
                                      << "folio: " + Missing + ": No such file or directory\n";
        const QString Fifo = FDir.filePath(QStringLiteral("fifo.qrd"));
        // mkfifo fails on a path that already exists, hence the check before it; qFatal stops the
        // run if the FIFO cannot be made.
        if (!QFileInfo::exists(Fifo) && ::mkfifo(QFile::encodeName(Fifo).constData(), 0600) != 0)
            qFatal("cannot make a FIFO");
        QTest::newRow("a FIFO") << QStringList({"definition", "check", Fifo}) << 1
                                << "folio: " + Fifo + ": is not a regular file\n";
        QTest::newRow("a directory") << QStringList({"definition", "print", FDir.path()}) << 1
                                     << "folio: " + FDir.path() + ": is not a regular file\n";
        // A missing argument is a usage error, exit 2 with the usage lines, as against exit 1 for
        // a file that cannot be used.
        QTest::newRow("no file named")
            << QStringList({"definition", "check"}) << 2
            << "folio definition check: missing FILE\nusage: folio definition check FILE\n"
               "see 'folio help definition check'\n";
        const QString Text = Write(QStringLiteral("notes.txt"), "Remember the milk.\n");
        // A text file that does not start with 'object' is named as a file of another kind.
        QTest::newRow("a file of another kind")
            << QStringList({"definition", "check", Text}) << 1
            << "folio: " + Text + " is not a report definition (it does not start with 'object')\n";
    }
    void faults()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, Exit);
        QFETCH(QString, Error);
        const TRun R = Run(Args);
        QCOMPARE(R.Exit, Exit);
        // Every fault leaves standard output empty, and standard error must equal the message
        // exactly, prefix and final newline included.
        QVERIFY(R.Out.isEmpty());
        QCOMPARE(R.Err, Error);
    }
};

const QByteArray TestDefinitionCommand::Form = "object Form2: TForm2\n"
                                               "  Left = 196\n"
                                               "  Top = 127\n"
                                               "  Width = 928\n"
                                               "  Height = 480\n"
                                               "  Caption = 'Form2'\n"
                                               "  Color = clBtnFace\n"
                                               "  Font.Charset = DEFAULT_CHARSET\n"
                                               "  Font.Color = clWindowText\n"
                                               "  Font.Height = -11\n"
                                               "  Font.Name = 'MS Sans Serif'\n"
                                               "  Font.Style = []\n"
                                               "  Scaled = False\n"
                                               "  PixelsPerInch = 96\n"
                                               "end\n";

QTEST_GUILESS_MAIN(TestDefinitionCommand)
#include "test_definition.moc"
