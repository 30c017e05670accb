// Hostile definitions, run as a batch server would: each kind of attack (a handler name reaching any
// method, a query that writes or never ends, names leaving the data folder, an output over an input, ...)
// ends at once, with exit 1 or 2 and a message naming the definition and the fault, under a memory cap,
// leaving no file behind and every input byte for byte as it was.
#include "platform/data/dbfwriter.h"
#include "platform/sql/query.h"
#include "support_cli.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A report over Table1 (T.DBF in the data folder) or the query given; Report and Band add lines to the
// report and to its detail band.
QByteArray Definition(const QByteArray& Report = {}, const QByteArray& Band = {},
                      const QByteArray& DataSet = "  object Table1: TTable\n"
                                                  "    TableName = 'T.DBF'\n"
                                                  "  end\n",
                      const QByteArray& Page = "    Page.PaperSize = A4\n"
                                               "    Page.Values = (100 2970 100 2100 100 100 0)\n")
{
    // Pieces are joined in a fixed order: Page, then Report lines inside Report1, then Band lines
    // after BandType and before the Box shape, and DataSet after Report1 closes but still inside
    // Form2. So a Report line such as BeforePrint lands on the report and a Band line on
    // DetailBand1.
    return "object Form2: TForm2\n"
           "  object Report1: TQRReport\n"
           "    DataSet = Table1\n" +
           Page + Report +
           "    object DetailBand1: TQRBand\n"
           "      Size.Values = (60 1900)\n"
           "      BandType = rbDetail\n" +
           Band +
           "      object Box: TQRShape\n"
           "        Size.Values = (40 0 10 500)\n"
           "      end\n"
           "    end\n"
           "  end\n" +
           DataSet + "end\n";
}

// The report reads Table1 as a query of the SQLite database named.
QByteArray Query(const QByteArray& Sql, const QByteArray& Database = "shop.db")
{
    // Sql and Database go inside single quotes as they are, with no escaping. A quote inside Sql
    // must therefore be doubled, as in ''copy.db''. A Database such as shop.db'#0'x closes the
    // string and splices in a NUL character.
    return "  object Table1: TQuery\n"
           "    DatabaseName = '" +
           Database +
           "'\n"
           "    SQL.Strings = (\n"
           "      '" +
           Sql +
           "')\n"
           "  end\n";
}

// Name is inserted as given, so the caller writes its quotes, which lets rows build names like
// 'T.DBF'#0'x'.
QByteArray Table(const QByteArray& Name)
{
    return "  object Table1: TTable\n"
           "    TableName = " +
           Name +
           "\n"
           "  end\n";
}

// Every file below Dir with its hash, by path relative to Dir.
QMap<QString, QByteArray> Snapshot(const QString& Dir)
{
    // Keys are relative paths in a QMap, so two snapshots compare equal only when they hold the
    // same paths with the same values, whatever order the iterator found them in.
    QMap<QString, QByteArray> Files;
    QDirIterator It(Dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        // A symbolic link is recorded by its target rather than read, so LOOP.DBF, which cannot be
        // opened, still gets a stable entry. LINKED.DBF does not duplicate S.DBF, which is hashed
        // on its own under outside/.
        if (It.fileInfo().isSymLink()) {
            Files.insert(QDir(Dir).relativeFilePath(Path),
                         "link to " + It.fileInfo().symLinkTarget().toUtf8());
            continue;
        }
        QFile F(Path);
        // A file that cannot be opened still gets an entry, so its appearing or vanishing is still
        // caught.
        QByteArray Hash = "unreadable";
        if (F.open(QIODevice::ReadOnly))
            Hash = QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha256).toHex();
        Files.insert(QDir(Dir).relativeFilePath(Path), Hash);
    }
    return Files;
}

} // namespace

// Each hostile case runs the command-line program as a child process against a fixture built once
// in initTestCase. It then checks the exit code, the standard error text, and that nothing under
// the temporary folder changed.
class TestHostile : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir; // the definition and what lies outside the data folder
    QString FData;      // the data folder

private Q_SLOTS:
    void initTestCase()
    {
        // The data folder is a subfolder, so the definition, outside/ and plain.txt lie beside it,
        // one '..' away.
        FData = FDir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(FData));
        QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("outside"))));
        // The same 100-row table is written inside and outside the data folder. A name that
        // escapes would then reach a real, readable table rather than fail on a missing file.
        for (const QString& Path :
             {FData + QStringLiteral("/T.DBF"), FDir.filePath(QStringLiteral("outside/S.DBF"))}) {
            // One numeric field N of width 6 with no decimals; Close must come before the next
            // writer opens the second path.
            folio::TDbfWriter W(Path, {{QStringLiteral("N"), 'N', 6, 0}});
            for (int I = 1; I <= 100; ++I)
                W.Append({I});
            W.Close();
        }
        // SetWritable(true) is set only on this setup query. The report's own queries are expected
        // to find the database read-only, as the "readonly database" rows show.
        folio::TQuery Setup;
        Setup.SetWritable(true);
        Setup.SetDatabaseName(FData + QStringLiteral("/shop.db"));
        // shop.db gets table t with rows 1, 2 and 3, which every SQL row queries or tries to
        // change.
        for (const char* Sql : {"CREATE TABLE t (n INTEGER)", "INSERT INTO t VALUES (1), (2), (3)"}) {
            Setup.SetSQLText(QString::fromLatin1(Sql));
            Setup.ExecSQL();
        }
        // The relative target resolves from the data folder to outside/S.DBF; LOOP.DBF names
        // itself.
        QVERIFY(QFile::link(QStringLiteral("../outside/S.DBF"), FData + QStringLiteral("/LINKED.DBF")));
        QVERIFY(QFile::link(QStringLiteral("LOOP.DBF"), FData + QStringLiteral("/LOOP.DBF")));
        // plain.txt is a regular file for the row where --data names a file; Plain closes when it
        // goes out of scope at the end of initTestCase.
        QFile Plain(FDir.filePath(QStringLiteral("plain.txt")));
        QVERIFY(Plain.open(QIODevice::WriteOnly));
        Plain.write("not a folder\n");
        // The definition each case writes, a second name of it (a hard link: the same inode, no link to
        // follow) and a saved report file, for the cases that write over an input.
        const QString Def = FDir.filePath(QStringLiteral("hostile.qrd"));
        QFile D(Def);
        QVERIFY(D.open(QIODevice::WriteOnly));
        D.write(Definition());
        D.close();
        // ::link returns 0 on success. hostileRuns reopens hostile.qrd with Truncate, which keeps
        // the same inode, so hard.qrd stays a second name of whatever definition a row writes.
        QCOMPARE(::link(QFile::encodeName(Def).constData(),
                        QFile::encodeName(FDir.filePath(QStringLiteral("hard.qrd"))).constData()),
                 0);
        // This render must succeed so that saved.QRP exists for the row that exports it over
        // itself.
        FOLIO_RUN(R, {QStringLiteral("render"), Def, QStringLiteral("--data"), FData, QStringLiteral("-o"),
                      FDir.filePath(QStringLiteral("saved.QRP"))});
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
    }

    // Each row gives the definition text, the arguments with DEF, DATA and DIR placeholders, the
    // expected exit code and substrings that must all appear in standard error. In these rows,
    // faults in the definition or data end with 1, and an output that would replace an input ends
    // with 2.
    void hostileRuns_data()
    {
        // Args: DEF is the definition, DATA the data folder, DIR the folder around both.
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Exit");
        QTest::addColumn<QStringList>("Message");
        const QStringList Render{"render", "DEF", "--data", "DATA", "-o", "DIR/out.QRP"};

        // These names are real methods of the objects involved, so only the check against the
        // handler signature (TQRCustomReport*, bool&) can refuse them.
        QTest::newRow("handler: the report's BeforePrint names a Qt private slot")
            << Definition("    BeforePrint = _q_reregisterTimers\n") << Render << 1
            << QStringList{"BeforePrint names '_q_reregisterTimers', which is not a handler of "
                           "(TQRCustomReport*, bool&)"};
        QTest::newRow("handler: a band's AfterPrint names a Qt private slot")
            << Definition({}, "      AfterPrint = _q_reregisterTimers\n") << Render << 1
            << QStringList{"AfterPrint names '_q_reregisterTimers'"};
        QTest::newRow("handler: BeforePrint names the window's deleteLater")
            << Definition("    BeforePrint = deleteLater\n") << Render << 1
            << QStringList{"BeforePrint names 'deleteLater'"};

        // Each of these statements would write to shop.db; the expected message comes from opening
        // the database read-only, and the snapshot proves t kept its rows.
        QTest::newRow("SQL: DELETE ... RETURNING")
            << Definition({}, {}, Query("DELETE FROM t RETURNING n")) << Render << 1
            << QStringList{"Table1", "readonly database"};
        QTest::newRow("SQL: UPDATE ... RETURNING")
            << Definition({}, {}, Query("UPDATE t SET n = 0 RETURNING n")) << Render << 1
            << QStringList{"Table1", "readonly database"};
        QTest::newRow("SQL: DROP TABLE") << Definition({}, {}, Query("DROP TABLE t")) << Render << 1
                                         << QStringList{"Table1", "readonly database"};
        // The first statement alone is harmless, so the refusal must come from counting
        // statements, not from reading the first one.
        QTest::newRow("SQL: a writing statement behind a reading one")
            << Definition({}, {}, Query("SELECT n FROM t; DELETE FROM t")) << Render << 1
            << QStringList{"Table1", "more than one statement"};
        // Quotes are doubled because Query wraps the text in single quotes; only Table1 is
        // checked, and the snapshot shows whether copy.db appeared.
        QTest::newRow("SQL: VACUUM INTO a new file")
            << Definition({}, {}, Query("VACUUM INTO ''copy.db''")) << Render << 1 << QStringList{"Table1"};
        // The snapshot comparison also fails if new.db is created while the run reports the error.
        QTest::newRow("SQL: a database that does not exist is not created")
            << Definition({}, {}, Query("SELECT 1 AS n", "new.db")) << Render << 1
            << QStringList{"the database file does not exist"};
        // With the detail band disabled, no page ever fills, so no page limit can stop the endless
        // rows and only the time limit can end the run.
        QTest::newRow("SQL: endless rows that print nothing meet the time limit")
            << Definition({}, "      Enabled = False\n",
                          Query("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT x AS n FROM c"))
            << (Render + QStringList{"--query-timeout", "2"}) << 1
            << QStringList{"Table1", "time limit of 2 seconds"};
        // COUNT(*) over an endless recursion yields no row at all, so the limit must interrupt the
        // statement itself.
        QTest::newRow("SQL: a statement that never returns meets the time limit")
            << Definition({}, {},
                          Query("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT COUNT(*) AS n FROM c"))
            << (Render + QStringList{"--query-timeout", "2"}) << 1
            << QStringList{"Table1", "time limit of 2 seconds"};

        QTest::newRow("paths: '..' leaves the data folder")
            << Definition({}, {}, Table("'../outside/S.DBF'")) << Render << 1
            << QStringList{"'../outside/S.DBF'", "leaves the data folder"};
        QTest::newRow("paths: an absolute table name")
            << Definition({}, {}, Table("'/etc/passwd'")) << Render << 1
            << QStringList{"'/etc/passwd'", "is an absolute name"};
        QTest::newRow("paths: a Windows drive name") << Definition({}, {}, Table("'C:\\WINDOWS\\T.DBF'"))
                                                     << Render << 1 << QStringList{"is an absolute name"};
        QTest::newRow("paths: an absolute database")
            << Definition({}, {}, Query("SELECT 1 AS n", "/etc/hostname")) << Render << 1
            << QStringList{"'/etc/hostname'", "is an absolute name"};
        QTest::newRow("paths: a link out of the data folder")
            << Definition({}, {}, Table("'LINKED.DBF'")) << Render << 1
            << QStringList{"LINKED.DBF", "leads outside the data folder"};
        QTest::newRow("paths: a link loop") << Definition({}, {}, Table("'LOOP.DBF'")) << Render << 1
                                            << QStringList{"LOOP.DBF", "symbolic links form a loop"};
        // The text after the NUL leads upward. If the name were cut at the NUL it would silently
        // read T.DBF, so it must be refused instead.
        QTest::newRow("paths: a NUL in a name") << Definition({}, {}, Table("'T.DBF'#0'/../../x'")) << Render
                                                << 1 << QStringList{"table name holds a NUL character"};
        // Without a data folder names are the definition's own, but a NUL still ends a name for the system.
        const QStringList RenderHere{"render", "DEF", "-o", "DIR/out.QRP"};
        QTest::newRow("paths: a NUL in a table name without --data")
            << Definition({}, {}, Table("'T.DBF'#0'x'")) << RenderHere << 1
            << QStringList{"Table1: the table name holds a NUL character"};
        QTest::newRow("paths: a NUL in a database name without --data")
            << Definition({}, {}, Query("SELECT 1 AS n", "shop.db'#0'x")) << RenderHere << 1
            << QStringList{"Table1: the database name holds a NUL character"};
        QTest::newRow("paths: --data names a file")
            << Definition() << QStringList{"render", "DEF", "--data", "DIR/plain.txt", "-o", "DIR/out.QRP"}
            << 1 << QStringList{"plain.txt", "--data names a file, not a folder"};

        QTest::newRow("outputs: render over its own definition")
            << Definition() << QStringList{"render", "DEF", "--data", "DATA", "-o", "DEF"} << 2
            << QStringList{"is an input of this run; an output never replaces an input"};
        // The same endless query as above. Here the band prints, so the run is meant to stop at
        // --max-pages 40 rather than the time limit.
        const QByteArray Endless = Query("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                         "SELECT x AS n FROM c");
        QTest::newRow("bounds: two billion columns")
            << Definition("    Page.Columns = 2000000000\n") << Render << 1
            << QStringList{"Page.Columns is 2000000000, but at most 718"};
        QTest::newRow("bounds: a Custom paper of 0 x 0")
            << Definition({}, {}, Table("'T.DBF'"),
                          "    Page.PaperSize = Custom\n    Page.Values = (0 0 0 0 0 0 0)\n")
            << Render << 1 << QStringList{"a Custom paper of 0 x 0 mm has no area"};
        QTest::newRow("bounds: a Custom paper of negative size")
            << Definition({}, {}, Table("'T.DBF'"),
                          "    Page.PaperSize = Custom\n    Page.Values = (0 -2970 0 -2100 0 0 0)\n")
            << Render << 1 << QStringList{"has no area"};
        QTest::newRow("bounds: a paper a kilometre long")
            << Definition(
                   {}, {}, Table("'T.DBF'"),
                   "    Page.PaperSize = Custom\n    Page.Values = (100 10000000 100 2100 100 100 0)\n")
            << Render << 1 << QStringList{"larger than the 10 m a page may measure"};
        QTest::newRow("bounds: rows without end meet the page limit")
            << Definition({}, {}, Endless) << (Render + QStringList{"--max-pages", "40"}) << 1
            << QStringList{"would run past 40 pages"};
        // Painting renders the design surface to a PNG at zoom 300. The expected refusal comes
        // before any image is made, since hostileRuns caps the child at 1 GB of address space.
        const QStringList Paint{"definition", "paint", "DEF", "-o", "DIR/out.png", "--zoom", "300"};
        QTest::newRow("bounds: painting two billion columns")
            << Definition("    Page.Columns = 2000000000\n") << Paint << 1 << QStringList{"Page.Columns"};
        QTest::newRow("bounds: painting a paper of 9 m at 300 %")
            << Definition({}, {}, Table("'T.DBF'"),
                          "    Page.PaperSize = Custom\n    Page.Values = (100 90000 100 90000 100 100 0)\n")
            << Paint << 1
            << QStringList{"design surface at zoom 300 of", "more than the 1 GB an image may take"};

        // DATA/../hostile.qrd resolves to the definition itself by a different spelling of its
        // path.
        QTest::newRow("outputs: the definition under another name")
            << Definition() << QStringList{"render", "DEF", "--data", "DATA", "-o", "DATA/../hostile.qrd"}
            << 2 << QStringList{"under another name; an output never replaces an input"};
        QTest::newRow("outputs: the definition under a hard link")
            << Definition() << QStringList{"render", "DEF", "--data", "DATA", "-o", "DIR/hard.qrd"} << 2
            << QStringList{"hard.qrd", "under another name; an output never replaces an input"};
        // saved.QRP was written by initTestCase. No DEF appears here, so hostileRuns does not
        // demand hostile.qrd in the message.
        QTest::newRow("outputs: export of a saved report over itself")
            << Definition()
            << QStringList{"export", "DIR/saved.QRP", "--format", "pdf", "-o", "DIR/saved.QRP"} << 2
            << QStringList{"saved.QRP", "an output never replaces an input"};
        QTest::newRow("bounds: PNG pages of a 10 m paper")
            << Definition({}, {}, Table("'T.DBF'"),
                          "    Page.PaperSize = Custom\n    Page.Values = (100 100000 100 2100 100 100 0)\n")
            << QStringList{"export", "DEF", "--data", "DATA", "-o", "DIR/out.png"} << 1
            << QStringList{"page image of", "needs", "more than the 1 GB an image may take"};
        QTest::newRow("outputs: export over its own definition")
            << Definition() << QStringList{"export", "DEF", "--data", "DATA", "--format", "pdf", "-o", "DEF"}
            << 2 << QStringList{"an output never replaces an input"};
        QTest::newRow("outputs: render over the table it reads")
            << Definition() << QStringList{"render", "DEF", "--data", "DATA", "-o", "DATA/T.DBF"} << 2
            << QStringList{"T.DBF", "an output never replaces an input"};
        QTest::newRow("outputs: CSV over the table it reads")
            << Definition()
            << QStringList{"export", "DEF", "--data", "DATA", "--format", "csv", "-o", "DATA/T.DBF"} << 2
            << QStringList{"T.DBF", "an output never replaces an input"};
        QTest::newRow("outputs: CSV over the database it reads")
            << Definition({}, {}, Query("SELECT n FROM t"))
            << QStringList{"export", "DEF", "--data", "DATA", "--format", "csv", "-o", "DATA/shop.db"} << 2
            << QStringList{"shop.db", "an output never replaces an input"};
    }
    // Each row rewrites hostile.qrd, fills in the placeholders, snapshots the whole temporary
    // folder, runs the program under a memory cap and checks the exit code, messages and an
    // unchanged folder.
    void hostileRuns()
    {
        QFETCH(QByteArray, Text);
        QFETCH(QStringList, Args);
        QFETCH(int, Exit);
        QFETCH(QStringList, Message);
        const QString Def = FDir.filePath(QStringLiteral("hostile.qrd"));
        {
            QFile F(Def);
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Text);
        }
        // Taken before substitution, because afterwards no argument still holds the DEF
        // placeholder.
        const bool NamesDefinition = Args.contains(QStringLiteral("DEF"));
        // Every placeholder is replaced in every argument, so DATA/../hostile.qrd becomes a path
        // through the real data folder.
        for (QString& A : Args) {
            A.replace(QLatin1String("DEF"), Def);
            A.replace(QLatin1String("DATA"), FData);
            A.replace(QLatin1String("DIR"), FDir.path());
        }
        // Taken after the definition is written, so the definition itself is part of the baseline
        // that must survive byte for byte.
        const auto Before = Snapshot(FDir.path());
        QProcess P;
        // A hostile definition must not take a gigabyte (the sanitizers reserve far more address space).
#if !defined(__SANITIZE_ADDRESS__)
        P.setChildProcessModifier([] {
            // Soft and hard limits are both 1 GiB and are set in the child before the program
            // starts. The program cannot raise the hard limit again, and an allocation beyond it
            // fails.
            const rlimit Limit{1024UL * 1024 * 1024, 1024UL * 1024 * 1024};
            ::setrlimit(RLIMIT_AS, &Limit);
        });
#endif
        // Arguments go to the program as a list, so paths with spaces or quotes reach it as single
        // arguments.
        P.start(QStringLiteral(FOLIO_CLI), Args);
        QVERIFY(P.waitForStarted());
        // A hang guard, not a speed figure: each of these ends at once or at its time limit.
        const bool Finished = P.waitForFinished(120000);
        // On a hang the child is killed and reaped; Finished stays false, so the check below fails
        // with whatever standard error was collected.
        if (!Finished) {
            P.kill();
            P.waitForFinished();
        }
        const QString Err = QString::fromUtf8(P.readAllStandardError());
        // NormalExit rules out a crash, so a process killed by a signal fails here even if its
        // exit code happened to match.
        QVERIFY2(Finished && P.exitStatus() == QProcess::NormalExit, qPrintable(Err));
        QVERIFY2(P.exitCode() == Exit, qPrintable(QStringLiteral("exit %1: %2").arg(P.exitCode()).arg(Err)));
        if (NamesDefinition)
            QVERIFY2(Err.contains(QStringLiteral("hostile.qrd")), qPrintable(Err)); // names the definition
        for (const QString& M : Message)
            QVERIFY2(Err.contains(M), qPrintable(Err));
        // Catches any extra file, such as out.QRP, out.png or copy.db, as well as any input whose
        // bytes changed.
        QCOMPARE(Snapshot(FDir.path()), Before); // nothing written, nothing changed
    }

    // A memo that points past the end of its file prints empty, and the run says so (before, it printed
    // the previous record's memo, or nothing, without a word).
    void memoPastItsFileEndWarns()
    {
        // The memo table gets its own folder, so the truncated memo file never sits beside T.DBF
        // and shop.db.
        const QString Data = FDir.filePath(QStringLiteral("memo"));
        QVERIFY(QDir().mkpath(Data));
        QVERIFY(QFile::copy(QStringLiteral(FOLIO_SOURCE_DIR "/tests/platform/data/db3types.dbf"),
                            Data + QStringLiteral("/MEMO.DBF")));
        QFile Memo(QStringLiteral(FOLIO_SOURCE_DIR "/tests/platform/data/db3types.dbt"));
        QVERIFY(Memo.open(QIODevice::ReadOnly));
        QFile Cut(Data + QStringLiteral("/MEMO.DBT"));
        QVERIFY(Cut.open(QIODevice::WriteOnly));
        // Only the first 600 bytes are kept, so memo pointers from later records reach blocks
        // beyond the file's end.
        Cut.write(Memo.read(600)); // the later memos' blocks now lie past the end
        Cut.close();
        const QString Def = FDir.filePath(QStringLiteral("memo.qrd"));
        QFile F(Def);
        QVERIFY(F.open(QIODevice::WriteOnly));
        // The text field is bound to the NOTES memo field of MEMO.DBF, so each detail line reads a
        // memo.
        F.write(Definition({},
                           "      object QRDBText1: TQRDBText\n"
                           "        DataSet = Table1\n"
                           "        DataField = 'NOTES'\n"
                           "      end\n",
                           Table("'MEMO.DBF'")));
        F.close();
        FOLIO_RUN(R, {QStringLiteral("render"), Def, QStringLiteral("--data"), Data, QStringLiteral("-o"),
                      FDir.filePath(QStringLiteral("memo.QRP"))});
        // Exit 0 shows that a memo beyond the file's end is a warning, not a fault that stops the
        // run.
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
        // The warning is prefixed with the definition's file name and the component that printed
        // the empty memo.
        QVERIFY2(R.Err.contains(QStringLiteral("memo.qrd: warning: QRDBText1: ")), qPrintable(R.Err));
        QVERIFY2(R.Err.contains(QStringLiteral("outside the memo file")), qPrintable(R.Err));
        QVERIFY2(R.Err.contains(QStringLiteral("printed empty")), qPrintable(R.Err));
    }
};

// A test main without a GUI application, since every case runs the program as a separate process
// or writes files.
QTEST_GUILESS_MAIN(TestHostile)
#include "test_hostile.moc"
