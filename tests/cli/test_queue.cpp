// folio queue and folio worker against the throwaway PostgreSQL server: jobs shared by worker processes
// that are killed or cut off on the way, each job done exactly once.
#include "printer/pagelist.h"
#include "support_cli.h"
#include "support_shop.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/xattr.h>

namespace {

bool HaveServer()
{
    return !qEnvironmentVariableIsEmpty("FOLIO_PG_HOST");
}

// The queue of this test lives in a schema of its own, so that nothing else in the database is touched.
const QString Schema = QStringLiteral("folio_queue_test_%1").arg(QCoreApplication::applicationPid());

QString ConnInfo(const QString& InSchema = Schema)
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 options='-c search_path=%5'")
        .arg(qEnvironmentVariable("FOLIO_PG_HOST"), qEnvironmentVariable("FOLIO_PG_PORT"),
             qEnvironmentVariable("FOLIO_PG_USER"), qEnvironmentVariable("FOLIO_PG_DB"), InSchema);
}

// A writing connection of the test's own, to look into the table and to cut workers off.
std::unique_ptr<folio::TQuery> Sql(const QString& Text)
{
    auto Q = std::make_unique<folio::TQuery>();
    Q->SetDriverName(QStringLiteral("QPSQL"));
    Q->SetHostName(qEnvironmentVariable("FOLIO_PG_HOST"));
    Q->SetPort(qEnvironmentVariableIntValue("FOLIO_PG_PORT"));
    Q->SetUserName(qEnvironmentVariable("FOLIO_PG_USER"));
    Q->SetDatabaseName(qEnvironmentVariable("FOLIO_PG_DB"));
    Q->SetWritable(true);
    Q->SetSQLText(Text);
    if (Text.startsWith(QLatin1String("SELECT")))
        Q->Open();
    else
        Q->ExecSQL();
    return Q;
}

qint64 Count(const QString& Where)
{
    return Sql(QStringLiteral("SELECT count(*) AS n FROM %1.folio_jobs WHERE %2").arg(Schema, Where))
        ->FieldByName(QStringLiteral("n"))
        ->AsInteger();
}

// Pages of a PDF: its page objects.
int PdfPages(const QString& FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray B = F.readAll();
    if (!B.startsWith("%PDF-") || !B.right(1024).contains("%%EOF"))
        return -1;
    static const QRegularExpression Page(QStringLiteral("/Type\\s*/Page[^s]"));
    return static_cast<int>(QString::fromLatin1(B).count(Page));
}

int SavedPages(const QString& FileName)
{
    try {
        folio::TQRPageList Pages;
        Pages.OpenSavedFile(FileName);
        return Pages.StoredPageCount();
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

class TestQueue : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString Path(const QString& Name) const { return FDir.filePath(Name); }

    // An empty queue of this version in the test's schema.
    void EmptyQueue()
    {
        FOLIO_RUN(Init, {QStringLiteral("queue"), QStringLiteral("init"), ConnInfo()});
        QVERIFY2(Init.ExitCode == 0, qPrintable(Init.Err));
        FOLIO_RUN(Purge, {QStringLiteral("queue"), QStringLiteral("purge"), ConnInfo(),
                          QStringLiteral("--state"), QStringLiteral("all")});
        QVERIFY2(Purge.ExitCode == 0, qPrintable(Purge.Err));
    }

    // Runs one worker (polling every second, with the options More) until no job waits or runs, then stops it
    // as a service manager would; Said gets what it said.
    void WorkUntilEmpty(const QString& LogName, QString& Said, const QStringList& More = {})
    {
        QProcess Worker;
        Worker.setStandardErrorFile(Path(LogName));
        Worker.start(QStringLiteral(FOLIO_CLI),
                     QStringList{QStringLiteral("worker"), QStringLiteral("--queue"), ConnInfo(),
                                 QStringLiteral("--poll"), QStringLiteral("1")} +
                         More);
        QVERIFY(Worker.waitForStarted());
        QElapsedTimer Clock;
        Clock.start();
        while (Count(QStringLiteral("state IN ('queued', 'running')")) > 0 && Clock.elapsed() < 120000)
            QTest::qWait(200);
        Worker.terminate();
        QVERIFY(Worker.waitForFinished(60000));
        QFile Log(Path(LogName));
        QVERIFY(Log.open(QIODevice::ReadOnly));
        Said = QString::fromUtf8(Log.readAll());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        if (!HaveServer())
            return;
        test::MakeShop(FDir.path());
        Sql(QStringLiteral("CREATE SCHEMA %1").arg(Schema));
    }

    void cleanupTestCase()
    {
        if (HaveServer()) {
            Sql(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
            Sql(QStringLiteral("DROP SCHEMA IF EXISTS %1_old CASCADE").arg(Schema));
        }
    }

    // No message shows a password, whether the string does not parse or the server cannot be reached.
    void passwordsAreNeverShown_data()
    {
        QTest::addColumn<QString>("ConnInfo");
        QTest::addColumn<QString>("Said");
        QTest::newRow("an unreachable server")
            << "host=127.0.0.1 port=1 dbname=x user=u password=hunter2 connect_timeout=2"
            << "folio: user=u password=**** connect_timeout=2 dbname=x host=127.0.0.1 port=1: cannot connect "
               "to the "
               "queue's database";
        QTest::newRow("a URI")
            << "postgresql://u:hunter2@127.0.0.1:1/x?connect_timeout=2"
            << "folio: user=u password=**** connect_timeout=2 dbname=x host=127.0.0.1 port=1: cannot connect";
        QTest::newRow("a string that does not parse")
            << "host=127.0.0.1 password=hunter2 nonsense"
            << "folio: --queue: the connection string does not parse (a word without \"=\")";
    }
    void passwordsAreNeverShown()
    {
        QFETCH(QString, ConnInfo);
        QFETCH(QString, Said);
        FOLIO_RUN(R, {QStringLiteral("queue"), QStringLiteral("status"), ConnInfo});
        QCOMPARE(R.ExitCode, 1);
        QVERIFY2(R.Err.startsWith(Said), qPrintable(R.Err));
        QVERIFY2(!R.Err.contains(QLatin1String("hunter2")) && !R.Out.contains(QLatin1String("hunter2")),
                 qPrintable(R.Err));
    }

    // 500 jobs and a poison one, four worker processes; one is killed outright while it holds a job, and the
    // server ends another's connection. Every job ends done exactly once with the pages of its customer;
    // the poison job ends failed with its parse error after its attempts, and blocked nothing.
    void everyJobIsDoneExactlyOnce()
    {
        if (!HaveServer())
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        constexpr int Jobs = 500;
        QDir(FDir.path()).mkpath(QStringLiteral("out"));
        {
            QFile Broken(Path(QStringLiteral("broken.qrd")));
            QVERIFY(Broken.open(QIODevice::WriteOnly));
            Broken.write("object R: TQRReport\n  Page.Values = (\nend\n");
            QFile F(Path(QStringLiteral("jobs.jsonl")));
            QVERIFY(F.open(QIODevice::WriteOnly));
            for (int I = 1; I <= Jobs; ++I) {
                if (I == 7)
                    F.write("{\"definition\": \"broken.qrd\", \"output\": \"out/poison.pdf\"}\n");
                F.write(QStringLiteral("{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": "
                                       "{\"CUSTOMER\": %1, \"SUFFIX\": \"\"}, \"output\": \"out/j%2.%3\"}\n")
                            .arg(I % test::ShopCustomers + 1)
                            .arg(I)
                            .arg(I % 5 == 0 ? "pdf" : "qrp")
                            .toUtf8());
            }
        }
        FOLIO_RUN(Init, {QStringLiteral("queue"), QStringLiteral("init"), ConnInfo()});
        QVERIFY2(Init.ExitCode == 0, qPrintable(Init.Err));
        FOLIO_RUN(Add,
                  {QStringLiteral("queue"), QStringLiteral("add"), ConnInfo(),
                   Path(QStringLiteral("jobs.jsonl")), QStringLiteral("--attempts"), QStringLiteral("3")});
        QVERIFY2(Add.ExitCode == 0, qPrintable(Add.Err));
        QCOMPARE(Add.Err, QStringLiteral("%1 jobs added (ids 1 to %1)\n").arg(Jobs + 1));

        // Short leases, so that the killed worker's job is taken again soon.
        std::vector<std::unique_ptr<QProcess>> Workers;
        for (int W = 0; W < 4; ++W) {
            auto P = std::make_unique<QProcess>();
            P->setStandardErrorFile(Path(QStringLiteral("worker%1.log").arg(W)));
            P->start(QStringLiteral(FOLIO_CLI), {QStringLiteral("worker"), QStringLiteral("--queue"),
                                                 ConnInfo(), QStringLiteral("--lease"), QStringLiteral("3"),
                                                 QStringLiteral("--poll"), QStringLiteral("1")});
            QVERIFY(P->waitForStarted());
            Workers.push_back(std::move(P));
        }
        const auto Holding = [&](int W) {
            return Count(
                QStringLiteral("state = 'running' AND worker LIKE '%:%1'").arg(Workers[W]->processId()));
        };
        QElapsedTimer Clock;
        Clock.start();
        constexpr qint64 Limit = 15 * 60 * 1000;
        // Worker 0 dies with a job in hand once the run is under way.
        while (!(Count(QStringLiteral("state = 'done'")) >= 20 && Holding(0) > 0) && Clock.elapsed() < Limit)
            QTest::qWait(100);
        QVERIFY2(Holding(0) > 0, "worker 0 never held a job");
        ::kill(static_cast<pid_t>(Workers[0]->processId()), SIGKILL);
        // The server ends worker 1's connection; it connects again and goes on.
        while (Count(QStringLiteral("state = 'done'")) < 100 && Clock.elapsed() < Limit)
            QTest::qWait(100);
        const auto Ended =
            Sql(QStringLiteral("SELECT count(pg_terminate_backend(pid)) AS n FROM pg_stat_activity "
                               "WHERE application_name LIKE 'folio worker %:%1'")
                    .arg(Workers[1]->processId()));
        QCOMPARE(Ended->FieldByName(QStringLiteral("n"))->AsInteger(), 1);
        while (Count(QStringLiteral("state IN ('queued', 'running')")) > 0 && Clock.elapsed() < Limit)
            QTest::qWait(200);
        QCOMPARE(Count(QStringLiteral("state IN ('queued', 'running')")), 0);

        // The others stop cleanly on SIGTERM.
        for (int W = 1; W < 4; ++W)
            Workers[W]->terminate();
        for (int W = 0; W < 4; ++W)
            QVERIFY(Workers[W]->state() == QProcess::NotRunning || Workers[W]->waitForFinished(60000));
        for (int W = 1; W < 4; ++W) {
            QCOMPARE(Workers[W]->exitStatus(), QProcess::NormalExit);
            QCOMPARE(Workers[W]->exitCode(), 0);
        }

        QCOMPARE(Count(QStringLiteral("state = 'done'")), qint64(Jobs));
        QCOMPARE(Count(QStringLiteral("state = 'failed'")), qint64(1));
        const auto Poison = Sql(
            QStringLiteral("SELECT attempts, error FROM %1.folio_jobs WHERE state = 'failed'").arg(Schema));
        QCOMPARE(Poison->FieldByName(QStringLiteral("attempts"))->AsInteger(), 3);
        QVERIFY2(Poison->FieldByName(QStringLiteral("error"))
                     ->AsString()
                     .contains(QLatin1String("broken.qrd:4:1: expected ')' to close the list")),
                 qPrintable(Poison->FieldByName(QStringLiteral("error"))->AsString()));

        // No job was said done twice, by one worker or two, and every output is whole with its customer's
        // pages.
        QHash<int, int> DoneSaid;
        QString Logs;
        static const QRegularExpression Done(
            QStringLiteral("^folio worker: job (\\d+) done: (\\d+) pages to (\\S+)"),
            QRegularExpression::MultilineOption);
        for (int W = 0; W < 4; ++W) {
            QFile Log(Path(QStringLiteral("worker%1.log").arg(W)));
            QVERIFY(Log.open(QIODevice::ReadOnly));
            const QString Text = QString::fromUtf8(Log.readAll());
            Logs += Text;
            for (auto It = Done.globalMatch(Text); It.hasNext();)
                ++DoneSaid[It.next().captured(1).toInt()];
        }
        // (The killed worker may have finished a job and died before saying so.)
        QVERIFY2(DoneSaid.size() >= Jobs - 1, qPrintable(QString::number(DoneSaid.size())));
        for (auto It = DoneSaid.cbegin(); It != DoneSaid.cend(); ++It)
            QVERIFY2(It.value() == 1,
                     qPrintable(QStringLiteral("job %1 done %2 times").arg(It.key()).arg(It.value())));
        QVERIFY2(Logs.contains(QLatin1String("folio worker: stopped:")), qPrintable(Logs));
        for (int I = 1; I <= Jobs; ++I) {
            const int Customer = I % test::ShopCustomers + 1;
            const QString Out = Path(QStringLiteral("out/j%1.%2").arg(I).arg(I % 5 == 0 ? "pdf" : "qrp"));
            const int Pages = I % 5 == 0 ? PdfPages(Out) : SavedPages(Out);
            QVERIFY2(Pages == test::ShopPages(Customer), qPrintable(QStringLiteral("%1: %2 pages, not %3")
                                                                        .arg(Out)
                                                                        .arg(Pages)
                                                                        .arg(test::ShopPages(Customer))));
        }
        QVERIFY(!QFile::exists(Path(QStringLiteral("out/poison.pdf"))));
        FOLIO_RUN(Status, {QStringLiteral("queue"), QStringLiteral("status"), ConnInfo()});
        QVERIFY2(Status.Out.startsWith(
                     QStringLiteral("queued 0\nrunning 0\ndone %1\nfailed 1\njob 7 failed after 3 "
                                    "attempt(s)")
                         .arg(Jobs)),
                 qPrintable(Status.Out));
    }

    // A job still running at its time limit (its own "timeout" before the worker's --job-timeout) is
    // stopped, and the attempt fails saying so; it is tried again while attempts are left and then stays
    // failed, leaving no output. A job whose output would replace its own definition fails and the
    // definition stays as it was. The others are done meanwhile.
    void jobsOverTheirTimeLimitFailEachAttempt()
    {
        if (!HaveServer())
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        EmptyQueue();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::exists(test::MakeEndlessDefinition(FDir.path())));
        QDir Out(Path(QStringLiteral("limit")));
        QVERIFY(Out.mkpath(QStringLiteral(".")));
        {
            QFile F(Path(QStringLiteral("limit.jsonl")));
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("{\"definition\": \"endless.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": 1, "
                    "\"SUFFIX\": \"\"}, "
                    "\"output\": \"limit/endless.pdf\", \"timeout\": 1}\n"
                    "{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": 2, "
                    "\"SUFFIX\": \"\"}, \"output\": \"limit/c2.qrp\"}\n"
                    "{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": 3, "
                    "\"SUFFIX\": \"\"}, \"output\": \"statement.qrd\", \"format\": \"qrp\"}\n"
                    "{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": 4, "
                    "\"SUFFIX\": \"\"}, \"output\": \"limit/c4.pdf\"}\n");
        }
        FOLIO_RUN(Add,
                  {QStringLiteral("queue"), QStringLiteral("add"), ConnInfo(),
                   Path(QStringLiteral("limit.jsonl")), QStringLiteral("--attempts"), QStringLiteral("2")});
        QVERIFY2(Add.ExitCode == 0, qPrintable(Add.Err));
        QString Said;
        WorkUntilEmpty(QStringLiteral("limit.log"), Said,
                       {QStringLiteral("--job-timeout"), QStringLiteral("600")});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Count(QStringLiteral("state IN ('queued', 'running')")), qint64(0));
        const auto Rows =
            Sql(QStringLiteral("SELECT string_agg(state || ' ' || attempts || ' ' || coalesce(error, ''), "
                               "'|' ORDER BY id) AS s FROM %1.folio_jobs")
                    .arg(Schema));
        const QStringList States = Rows->FieldByName(QStringLiteral("s"))->AsString().split(QLatin1Char('|'));
        QCOMPARE(States.size(), 4);
        QCOMPARE(States[0], QStringLiteral("failed 2 timed out after 1 s"));
        QCOMPARE(States[1], QStringLiteral("done 1 "));
        QVERIFY2(
            States[2].startsWith(QLatin1String("failed 2 ")) &&
                States[2].endsWith(QLatin1String("statement.qrd: is an input of this run; an output never "
                                                 "replaces an input")),
            qPrintable(States[2]));
        QCOMPARE(States[3], QStringLiteral("done 1 "));
        QVERIFY2(Said.contains(QLatin1String("failed (attempt 1 of 2): timed out after 1 s")),
                 qPrintable(Said));
        QCOMPARE(Out.entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("c2.qrp"), QStringLiteral("c4.pdf")}));
        QFile Definition(Path(QStringLiteral("statement.qrd")));
        QVERIFY(Definition.open(QIODevice::ReadOnly));
        QCOMPARE(Definition.readAll(), test::ShopDefinition());
    }

    // A PNG job's output is a folder of page images. A worker makes it whole and puts it in place; a folder
    // of images already there (an earlier attempt's) is replaced whole, while a folder holding anything else
    // is left as it is and the job fails saying so. A PNG job must name its output.
    void pageImagesGoToAFolder()
    {
        if (!HaveServer())
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        EmptyQueue();
        if (QTest::currentTestFailed())
            return;
        QDir Out(Path(QStringLiteral("png")));
        QVERIFY(Out.mkpath(QStringLiteral("old")));
        QVERIFY(Out.mkpath(QStringLiteral("mine")));
        for (const char* Name : {"old/old-1.png", "old/old-9.png", "mine/notes.txt"}) {
            QFile F(Out.filePath(QLatin1String(Name)));
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("not an image");
        }
        const auto Line = [](int Customer, const char* Output) {
            return QStringLiteral("{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": "
                                  "{\"CUSTOMER\": %1, \"SUFFIX\": \"\"}, \"format\": \"png\"%2}\n")
                .arg(Customer)
                .arg(QLatin1String(Output))
                .toUtf8();
        };
        {
            QFile F(Path(QStringLiteral("png.jsonl")));
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Line(1, ""));
        }
        FOLIO_RUN(NoOutput, {QStringLiteral("queue"), QStringLiteral("add"), ConnInfo(),
                             Path(QStringLiteral("png.jsonl"))});
        QCOMPARE(NoOutput.ExitCode, 1);
        QVERIFY2(NoOutput.Err.contains(QLatin1String("png.jsonl:1: PNG makes one file a page and needs an "
                                                     "\"output\"")),
                 qPrintable(NoOutput.Err));
        {
            QFile F(Path(QStringLiteral("png.jsonl")));
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The job that cannot be put in place first: the job taken as it ended stays taken.
            F.write(Line(3, ", \"output\": \"png/mine\"") + Line(1, ", \"output\": \"png/new\"") +
                    Line(2, ", \"output\": \"png/old\""));
        }
        FOLIO_RUN(Add,
                  {QStringLiteral("queue"), QStringLiteral("add"), ConnInfo(),
                   Path(QStringLiteral("png.jsonl")), QStringLiteral("--attempts"), QStringLiteral("1")});
        QVERIFY2(Add.ExitCode == 0, qPrintable(Add.Err));
        QString Said;
        WorkUntilEmpty(QStringLiteral("png.log"), Said);
        if (QTest::currentTestFailed())
            return;
        const auto Rows = Sql(QStringLiteral("SELECT string_agg(state || ' ' || coalesce(pages, 0) || ' ' || "
                                             "coalesce(error, ''), '|' ORDER BY id) AS s FROM %1.folio_jobs")
                                  .arg(Schema));
        const QStringList States = Rows->FieldByName(QStringLiteral("s"))->AsString().split(QLatin1Char('|'));
        QCOMPARE(States.size(), 3);
        QCOMPARE(States[1], QStringLiteral("done %1 ").arg(test::ShopPages(1)));
        QCOMPARE(States[2], QStringLiteral("done %1 ").arg(test::ShopPages(2)));
        QVERIFY2(
            States[0].startsWith(QLatin1String("failed 0 ") + Out.filePath(QStringLiteral("mine")) +
                                 QLatin1String(": cannot put the report in place: there is a file or "
                                               "folder of that name that is not a folder of page images")),
            qPrintable(States[0]));
        QVERIFY2(!Said.contains(QLatin1String("given up")), qPrintable(Said));
        const auto Entries = [&](const QString& Folder) { return test::FolderEntries(Out.filePath(Folder)); };
        const auto Pages = test::PageImageNames;
        QCOMPARE(Entries(QStringLiteral("new")), Pages(QStringLiteral("new"), test::ShopPages(1)));
        QCOMPARE(Entries(QStringLiteral("old")), Pages(QStringLiteral("old"), test::ShopPages(2)));
        QCOMPARE(Entries(QStringLiteral("mine")), QStringList{QStringLiteral("notes.txt")});
        QCOMPARE(Entries(QString()),
                 QStringList({QStringLiteral("mine"), QStringLiteral("new"), QStringLiteral("old")}));
        QFile First(Out.filePath(QStringLiteral("old/old-1.png")));
        QVERIFY(First.open(QIODevice::ReadOnly));
        QCOMPARE(First.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
    }

    // A worker that vanished after putting an output in place and before the table recorded it leaves the
    // job to be taken again once its lease runs out. The next attempt finds the output marked with that lease
    // and records the job done with its pages, without making the report again; an output marked by any
    // other lease (or not at all) is made again.
    void anOutputPutInPlaceIsNotMadeAgain()
    {
        if (!HaveServer())
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        EmptyQueue();
        if (QTest::currentTestFailed())
            return;
        QDir Out(Path(QStringLiteral("placed")));
        QVERIFY(Out.mkpath(QStringLiteral(".")));
        const QByteArray Before("made by the attempt before");
        for (const auto& [Name, Mark] :
             {std::pair{"a.qrp", "lease-a 7"}, std::pair{"b.qrp", "lease-other 7"}}) {
            QFile F(Out.filePath(QLatin1String(Name)));
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write(Before);
            F.close();
            if (::setxattr(QFile::encodeName(F.fileName()).constData(), "user.folio.placed", Mark,
                           std::strlen(Mark), 0) != 0)
                QSKIP("the file system keeps no extended attributes");
        }
        {
            QFile F(Path(QStringLiteral("placed.jsonl")));
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (const auto& [Customer, Name] : {std::pair{1, "a"}, std::pair{2, "b"}})
                F.write(
                    QStringLiteral("{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": "
                                   "{\"CUSTOMER\": %1, \"SUFFIX\": \"\"}, \"output\": \"placed/%2.qrp\"}\n")
                        .arg(Customer)
                        .arg(QLatin1String(Name))
                        .toUtf8());
        }
        FOLIO_RUN(Add, {QStringLiteral("queue"), QStringLiteral("add"), ConnInfo(),
                        Path(QStringLiteral("placed.jsonl"))});
        QVERIFY2(Add.ExitCode == 0, qPrintable(Add.Err));
        // As the vanished worker left them: running, under a lease that ran out.
        Sql(QStringLiteral(
                "UPDATE %1.folio_jobs SET state = 'running', attempts = 1, worker = 'gone:1', "
                "lease_until = now() - interval '1 second', lease_token = CASE WHEN job->>'output' "
                "LIKE '%a.qrp' THEN 'lease-a' ELSE 'lease-b' END")
                .arg(Schema));
        QString Said;
        WorkUntilEmpty(QStringLiteral("placed.log"), Said);
        if (QTest::currentTestFailed())
            return;
        const auto Rows =
            Sql(QStringLiteral("SELECT string_agg(state || ' ' || attempts || ' ' || pages, '|' "
                               "ORDER BY id) AS s FROM %1.folio_jobs")
                    .arg(Schema));
        QCOMPARE(Rows->FieldByName(QStringLiteral("s"))->AsString(),
                 QStringLiteral("done 2 7|done 2 %1").arg(test::ShopPages(2)));
        QFile A(Out.filePath(QStringLiteral("a.qrp")));
        QVERIFY(A.open(QIODevice::ReadOnly));
        QCOMPARE(A.readAll(), Before);
        QCOMPARE(SavedPages(Out.filePath(QStringLiteral("b.qrp"))), test::ShopPages(2));
        QVERIFY2(Said.contains(QLatin1String("put in place by the attempt before")), qPrintable(Said));
    }

    // A queue made by an older folio is brought up to this version by init, its jobs kept; a newer one is
    // left alone with a message.
    void initUpgradesAnOlderQueue()
    {
        if (!HaveServer())
            QSKIP("no PostgreSQL server (FOLIO_PG_HOST is not set; scripts/pg-start.sh starts one)");
        const QString Old = Schema + QStringLiteral("_old");
        Sql(QStringLiteral("CREATE SCHEMA %1").arg(Old));
        // The tables as the first version made them, with a job waiting.
        Sql(QStringLiteral("CREATE TABLE %1.folio_jobs_schema (version integer NOT NULL)").arg(Old));
        Sql(QStringLiteral("INSERT INTO %1.folio_jobs_schema VALUES (1)").arg(Old));
        Sql(QStringLiteral(
                "CREATE TABLE %1.folio_jobs (id bigserial PRIMARY KEY, job jsonb NOT NULL, state text "
                "NOT NULL DEFAULT 'queued', attempts integer NOT NULL DEFAULT 0, max_attempts integer "
                "NOT NULL DEFAULT 3, lease_token text, lease_until timestamptz, worker text, error "
                "text, pages integer, result bytea, added timestamptz NOT NULL DEFAULT now(), "
                "finished timestamptz)")
                .arg(Old));
        Sql(QStringLiteral("INSERT INTO %1.folio_jobs (job) VALUES ('{\"definition\": \"a.qrd\", \"output\": "
                           "\"/tmp/a.pdf\", \"format\": \"pdf\"}')")
                .arg(Old));
        FOLIO_RUN(Before, {QStringLiteral("queue"), QStringLiteral("status"), ConnInfo(Old)});
        QCOMPARE(Before.ExitCode, 1);
        QVERIFY2(Before.Err.contains(
                     QLatin1String("the queue's table is of schema version 1; this folio knows "
                                   "version 2 (run 'folio queue init' with the newer of the two)")),
                 qPrintable(Before.Err));
        FOLIO_RUN(Init, {QStringLiteral("queue"), QStringLiteral("init"), ConnInfo(Old)});
        QCOMPARE(Init.Err,
                 QStringLiteral("the job queue is ready (schema version 2, upgraded from version 1)\n"));
        FOLIO_RUN(Status, {QStringLiteral("queue"), QStringLiteral("status"), ConnInfo(Old)});
        QVERIFY2(Status.ExitCode == 0, qPrintable(Status.Err));
        QCOMPARE(Status.Out, QStringLiteral("queued 1\nrunning 0\ndone 0\nfailed 0\n"));
        FOLIO_RUN(Again, {QStringLiteral("queue"), QStringLiteral("init"), ConnInfo(Old)});
        QCOMPARE(Again.Err, QStringLiteral("the job queue is ready (schema version 2)\n"));
        Sql(QStringLiteral("UPDATE %1.folio_jobs_schema SET version = 3").arg(Old));
        FOLIO_RUN(Newer, {QStringLiteral("queue"), QStringLiteral("init"), ConnInfo(Old)});
        QCOMPARE(Newer.ExitCode, 1);
        QVERIFY2(Newer.Err.contains(
                     QLatin1String("the queue's table is of schema version 3, made by a newer folio; "
                                   "this one knows version 2")),
                 qPrintable(Newer.Err));
    }
};

QTEST_GUILESS_MAIN(TestQueue)
#include "test_queue.moc"
