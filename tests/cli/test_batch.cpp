// folio batch: many reports from a jobs file, in worker processes, with a results file and resuming.
#include "printer/pagelist.h"
#include "support_cli.h"
#include "support_shop.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QByteArray JobLine(int Customer, const QString& Output)
{
    return QStringLiteral(
               "{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": %1, "
               "\"SUFFIX\": \"\"}, \"output\": \"%2\"}\n")
        .arg(Customer)
        .arg(Output)
        .toUtf8();
}

// The results file's lines by the line of their job.
QHash<int, QJsonObject> ReadResults(const QString& FileName)
{
    QHash<int, QJsonObject> R;
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return R;
    for (const QByteArray& L : F.readAll().split('\n'))
        if (!L.isEmpty()) {
            const QJsonObject O = QJsonDocument::fromJson(L).object();
            R.insert(O.value(QStringLiteral("line")).toInt(), O);
        }
    return R;
}

int SavedPages(const QString& FileName)
{
    folio::TQRPageList Pages;
    Pages.OpenSavedFile(FileName);
    return Pages.StoredPageCount();
}

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString Path(const QString& Name) const { return FDir.filePath(Name); }

    void WriteJobs(const QByteArray& Text)
    {
        QFile F(Path(QStringLiteral("jobs.jsonl")));
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Text);
    }

    test::TCliRun Batch(const QStringList& More = {})
    {
        return test::RunFolioProcess(QStringList{QStringLiteral("batch"), Path(QStringLiteral("jobs.jsonl")),
                                                 QStringLiteral("--results"),
                                                 Path(QStringLiteral("results.jsonl"))} +
                                         More,
                                     {}, 240000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        test::MakeShop(FDir.path());
        QDir(FDir.path()).mkpath(QStringLiteral("out"));
    }

    // Every customer's statement has that customer's rows: the value reached each job's query, in
    // whichever worker made it.
    void parametersReachTheQuery()
    {
        QByteArray Jobs;
        for (int C = 1; C <= test::ShopCustomers; ++C)
            Jobs += JobLine(C, QStringLiteral("out/p%1.qrp").arg(C));
        WriteJobs(Jobs);
        const test::TCliRun R = Batch({QStringLiteral("--workers"), QStringLiteral("2")});
        QVERIFY2(R.Finished && R.ExitCode == 0, qPrintable(R.Err));
        QVERIFY2(R.Err.startsWith(QLatin1String("5 jobs: 5 done, 0 skipped, 0 failed")), qPrintable(R.Err));
        const auto Results = ReadResults(Path(QStringLiteral("results.jsonl")));
        QCOMPARE(Results.size(), test::ShopCustomers);
        for (int C = 1; C <= test::ShopCustomers; ++C) {
            QCOMPARE(Results[C].value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
            QCOMPARE(Results[C].value(QStringLiteral("pages")).toInt(), test::ShopPages(C));
            QCOMPARE(SavedPages(Path(QStringLiteral("out/p%1.qrp").arg(C))), test::ShopPages(C));
        }
    }

    // Run again after an interruption: whole outputs are skipped; a missing one, one cut short (as a
    // killed writer would leave it if it wrote in place) and one that is some other file are made again.
    // A temporary file left by a killed writer is nothing the run looks at.
    void resumeSkipsWholeOutputs()
    {
        QByteArray Jobs;
        for (int C = 1; C <= 4; ++C)
            Jobs += JobLine(C, QStringLiteral("out/s%1.%2").arg(C).arg(C % 2 ? "pdf" : "qrp"));
        WriteJobs(Jobs);
        const test::TCliRun First = Batch();
        QVERIFY2(First.Finished && First.ExitCode == 0, qPrintable(First.Err));
        QFile::remove(Path(QStringLiteral("out/s1.pdf")));
        {
            QFile Cut(Path(QStringLiteral("out/s3.pdf")));
            QVERIFY(Cut.open(QIODevice::ReadWrite));
            QVERIFY(Cut.resize(Cut.size() / 2));
            QFile Other(Path(QStringLiteral("out/s4.qrp")));
            QVERIFY(Other.open(QIODevice::WriteOnly | QIODevice::Truncate));
            Other.write("not a saved report");
            QFile Stray(Path(QStringLiteral("out/s2.qrp.AbCdEf")));
            QVERIFY(Stray.open(QIODevice::WriteOnly));
            Stray.write("%PDF-1.4 half");
        }
        const test::TCliRun Again = Batch();
        QVERIFY2(Again.Finished && Again.ExitCode == 0, qPrintable(Again.Err));
        QVERIFY2(Again.Err.startsWith(QLatin1String("4 jobs: 3 done, 1 skipped, 0 failed")),
                 qPrintable(Again.Err));
        const auto Results = ReadResults(Path(QStringLiteral("results.jsonl")));
        QCOMPARE(Results[2].value(QStringLiteral("outcome")).toString(), QStringLiteral("skipped"));
        for (int Line : {1, 3, 4}) {
            QCOMPARE(Results[Line].value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
            QCOMPARE(Results[Line].value(QStringLiteral("pages")).toInt(), test::ShopPages(Line));
        }
        QCOMPARE(SavedPages(Path(QStringLiteral("out/s4.qrp"))), test::ShopPages(4));
    }

    // PNG makes an image a page, so its output names a folder: made whole under a temporary name and renamed
    // into place, skipped on the next run, and replacing only a folder of page images (an empty one, or
    // images of an earlier run), never one with other files of the user's in it. Nothing temporary is left.
    void pageImagesGoToAFolder()
    {
        QDir Out(Path(QStringLiteral("png")));
        Out.removeRecursively();
        QVERIFY(Out.mkpath(QStringLiteral("empty")));
        QVERIFY(Out.mkpath(QStringLiteral("mine")));
        {
            QFile Mine(Out.filePath(QStringLiteral("mine/notes.txt")));
            QVERIFY(Mine.open(QIODevice::WriteOnly));
            Mine.write("the user's");
        }
        const auto Line = [](int Customer, const char* Output, const char* Format) {
            return QStringLiteral("{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": "
                                  "{\"CUSTOMER\": %1, \"SUFFIX\": \"\"}, \"output\": \"png/%2\"%3}\n")
                .arg(Customer)
                .arg(QLatin1String(Output), QLatin1String(Format))
                .toUtf8();
        };
        WriteJobs(Line(1, "c1", ", \"format\": \"png\"") + Line(2, "c2.png", "") +
                  Line(3, "empty", ", \"format\": \"png\"") + Line(4, "mine", ", \"format\": \"png\""));
        const test::TCliRun R = Batch({QStringLiteral("--workers"), QStringLiteral("2")});
        QVERIFY2(R.Finished && R.ExitCode == 1, qPrintable(R.Err));
        QVERIFY2(R.Err.contains(QLatin1String("jobs.jsonl:4: ") + Out.filePath(QStringLiteral("mine")) +
                                QLatin1String(": cannot put the report in place: there is a file or folder "
                                              "of that name that is not a folder of page images")),
                 qPrintable(R.Err));
        QVERIFY2(R.Err.contains(QLatin1String("4 jobs: 3 done, 0 skipped, 1 failed")), qPrintable(R.Err));
        const auto Images = [&](const QString& Folder) { return test::FolderEntries(Out.filePath(Folder)); };
        const auto Pages = test::PageImageNames;
        QCOMPARE(Images(QStringLiteral("c1")), Pages(QStringLiteral("c1"), test::ShopPages(1)));
        QCOMPARE(Images(QStringLiteral("c2.png")), Pages(QStringLiteral("c2"), test::ShopPages(2)));
        QCOMPARE(Images(QStringLiteral("empty")), Pages(QStringLiteral("empty"), test::ShopPages(3)));
        QCOMPARE(Images(QStringLiteral("mine")), QStringList{QStringLiteral("notes.txt")});
        QCOMPARE(Out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("c1"), QStringLiteral("c2.png"), QStringLiteral("empty"),
                              QStringLiteral("mine")}));
        QFile First(Out.filePath(QStringLiteral("c1/c1-1.png")));
        QVERIFY(First.open(QIODevice::ReadOnly));
        QCOMPARE(First.read(8), QByteArray("\x89PNG\r\n\x1a\n"));

        const test::TCliRun Again = Batch();
        QVERIFY2(Again.Err.contains(QLatin1String("4 jobs: 0 done, 3 skipped, 1 failed")),
                 qPrintable(Again.Err));
    }

    // A job that cannot be made is listed with its error, on standard error and in the results; the others
    // are made all the same.
    void failedJobsAreListed_data()
    {
        QTest::addColumn<QByteArray>("Job");
        QTest::addColumn<QString>("Error");
        QTest::newRow("a line that is no JSON") << QByteArray("{\"definition\": ") << "not JSON: ";
        QTest::newRow("a misspelt field")
            << QByteArray("{\"definition\": \"statement.qrd\", \"ouput\": \"out/f.pdf\"}")
            << "unknown field \"ouput\" (a job has definition, data, params, output, format, timeout)";
        QTest::newRow("a time limit that is no number of seconds")
            << QByteArray(
                   "{\"definition\": \"statement.qrd\", \"output\": \"out/f.pdf\", \"timeout\": \"1m\"}")
            << "\"timeout\" must be a number of seconds above 0, up to 604800";
        QTest::newRow("the output is the job's own definition")
            << QByteArray(
                   "{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": 2, "
                   "\"SUFFIX\": \"\"}, \"output\": \"statement.qrd\", \"format\": \"qrp\"}")
            << "statement.qrd: is an input of this run; an output never replaces an input";
        QTest::newRow("no output") << QByteArray("{\"definition\": \"statement.qrd\"}")
                                   << "the job names no \"output\"";
        QTest::newRow("an unknown format")
            << QByteArray("{\"definition\": \"statement.qrd\", \"output\": \"out/f.doc\"}")
            << "unknown format \"doc\" (qrp, pdf, png, txt, csv)";
        QTest::newRow("a parameter of the wrong type")
            << QByteArray("{\"definition\": \"statement.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": "
                          "\"two\"}, \"output\": \"out/f.pdf\"}")
            << "parameter CUSTOMER wants a whole number, not 'two'";
        QTest::newRow("a definition that does not parse")
            << QByteArray("{\"definition\": \"broken.qrd\", \"output\": \"out/f.pdf\"}")
            << "broken.qrd:4:1: expected ')' to close the list";
        QTest::newRow("the same output as another job")
            << QByteArray("{\"definition\": \"statement.qrd\", \"output\": \"out/f1.pdf\"}")
            << "out/f1.pdf is also the output of line 1";
    }
    void failedJobsAreListed()
    {
        QFETCH(QByteArray, Job);
        QFETCH(QString, Error);
        QFile Broken(Path(QStringLiteral("broken.qrd")));
        QVERIFY(Broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Broken.write("object R: TQRReport\n  Page.Values = (\nend\n");
        Broken.close();
        QFile::remove(Path(QStringLiteral("out/f1.pdf")));
        QFile::remove(Path(QStringLiteral("out/f3.pdf")));
        WriteJobs(JobLine(1, QStringLiteral("out/f1.pdf")) + Job + '\n' +
                  JobLine(3, QStringLiteral("out/f3.pdf")));
        const test::TCliRun R = Batch();
        QVERIFY(R.Finished);
        QCOMPARE(R.ExitCode, 1);
        QVERIFY2(R.Err.contains(QStringLiteral("jobs.jsonl:2: ")), qPrintable(R.Err));
        QVERIFY2(R.Err.contains(QLatin1String("3 jobs: 2 done, 0 skipped, 1 failed")), qPrintable(R.Err));
        const auto Results = ReadResults(Path(QStringLiteral("results.jsonl")));
        QCOMPARE(Results[2].value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
        const QString Said = Results[2].value(QStringLiteral("error")).toString();
        QVERIFY2(Said.startsWith(Error) || Said.contains(Error), qPrintable(Said));
        QVERIFY2(R.Err.contains(Said), qPrintable(R.Err));
        QCOMPARE(Results[1].value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
        QCOMPARE(Results[3].value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
        QVERIFY(QFile::exists(Path(QStringLiteral("out/f3.pdf"))));
        // Whatever failed, the files the jobs read are as they were.
        QFile Definition(Path(QStringLiteral("statement.qrd")));
        QVERIFY(Definition.open(QIODevice::ReadOnly));
        QCOMPARE(Definition.readAll(), test::ShopDefinition());
    }

    // A job still running at its time limit is stopped: it fails saying so, leaves nothing behind (no
    // output, no temporary file, no folder of its process), and the jobs after it are made by a fresh
    // process. The limit comes from --job-timeout or, first, from the job's own "timeout". It counts from
    // when the job's process is ready: the fresh process that replaces a stopped one may take longer to
    // start (under a sanitizer, on a busy machine) than the limit, and its jobs must not fail for that. The
    // run's limit leaves the good jobs room to be made there too.
    void jobsOverTheirTimeLimitAreStopped_data()
    {
        QTest::addColumn<QStringList>("Options");
        QTest::addColumn<QByteArray>("Limit");
        QTest::addColumn<int>("Seconds");
        QTest::newRow("the run's limit")
            << QStringList{QStringLiteral("--job-timeout"), QStringLiteral("8")} << QByteArray() << 8;
        QTest::newRow("the job's own limit before the run's")
            << QStringList{QStringLiteral("--job-timeout"), QStringLiteral("600")}
            << QByteArray(", \"timeout\": 1") << 1;
    }
    void jobsOverTheirTimeLimitAreStopped()
    {
        QFETCH(QStringList, Options);
        QFETCH(QByteArray, Limit);
        QFETCH(int, Seconds);
        const QString TimedOut = QStringLiteral("timed out after %1 s").arg(Seconds);
        QVERIFY(QFile::exists(test::MakeEndlessDefinition(FDir.path())));
        QDir Out(Path(QStringLiteral("limit")));
        Out.removeRecursively();
        QVERIFY(Out.mkpath(QStringLiteral(".")));
        WriteJobs("{\"definition\": \"endless.qrd\", \"data\": \".\", \"params\": {\"CUSTOMER\": 1, "
                  "\"SUFFIX\": \"\"}, \"output\": \"limit/endless.pdf\"" +
                  Limit + "}\n" + JobLine(2, QStringLiteral("limit/t2.qrp")) +
                  JobLine(3, QStringLiteral("limit/t3.pdf")));
        QTemporaryDir Temp;
        QVERIFY(Temp.isValid());
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("TMPDIR"), Temp.path());
        P.setProcessEnvironment(Env);
        QElapsedTimer Clock;
        Clock.start();
        P.start(QStringLiteral(FOLIO_CLI),
                QStringList{QStringLiteral("batch"), Path(QStringLiteral("jobs.jsonl")),
                            QStringLiteral("--workers"), QStringLiteral("1"), QStringLiteral("--results"),
                            Path(QStringLiteral("results.jsonl"))} +
                    Options);
        QVERIFY(P.waitForFinished(120000));
        const QString Err = QString::fromUtf8(P.readAllStandardError());
        QCOMPARE(P.exitCode(), 1);
        QVERIFY2(Clock.elapsed() < 60000, qPrintable(Err));
        QVERIFY2(Err.contains(QStringLiteral("jobs.jsonl:1: ") + TimedOut), qPrintable(Err));
        QVERIFY2(Err.contains(QLatin1String("3 jobs: 2 done, 0 skipped, 1 failed")), qPrintable(Err));
        const auto Results = ReadResults(Path(QStringLiteral("results.jsonl")));
        QCOMPARE(Results[1].value(QStringLiteral("error")).toString(), TimedOut);
        QCOMPARE(Results[2].value(QStringLiteral("pages")).toInt(), test::ShopPages(2));
        QCOMPARE(Results[3].value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
        QCOMPARE(Out.entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("t2.qrp"), QStringLiteral("t3.pdf")}));
        const QStringList Left =
            QDir(Temp.path()).entryList({QStringLiteral("folio-job-*")}, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(Left.isEmpty(), qPrintable(Left.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestBatch)
#include "test_batch.moc"
