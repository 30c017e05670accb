// folio batch JOBS: makes every report a jobs file lists, several at once, in worker processes that each
// make one report after another.
#include "cli/batchjob.h"
#include "cli/command.h"
#include "cli/jobprocess.h"
#include "cli/progress.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace folio::cli {

namespace {

// The results file: one JSON line per job as it ends, flushed at once, so that what an interrupted run
// did stays on record.
class TResults
{
public:
    // An empty file name leaves FFile closed, so Write and Check then do nothing. Otherwise the
    // file is truncated, and a failure to open it raises before any worker starts, because this
    // constructor runs before the first job is dispatched.
    explicit TResults(const QString& FileName)
    {
        if (FileName.isEmpty())
            return;
        FFile.setFileName(FileName);
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EPlatformError(FileName, FFile.errorString());
    }
    // Each job gets exactly one line. Definition and output are omitted when empty, which can
    // happen for a line that failed to parse.
    void Write(const TBatchJob& Job, const QString& Outcome, int Pages, double Seconds, const QString& Error,
               const QStringList& Warnings = {})
    {
        if (!FFile.isOpen())
            return;
        QJsonObject O;
        O.insert(QStringLiteral("line"), Job.Line);
        if (!Job.Definition.isEmpty())
            O.insert(QStringLiteral("definition"), Job.Definition);
        if (!Job.Output.isEmpty())
            O.insert(QStringLiteral("output"), Job.Output);
        O.insert(QStringLiteral("outcome"), Outcome);
        O.insert(QStringLiteral("pages"), Pages);
        // Seconds are rounded to milliseconds. For example, 1.23456 becomes qRound(1234.56) =
        // 1235, which is written as 1.235.
        O.insert(QStringLiteral("seconds"), qRound(Seconds * 1000) / 1000.0);
        if (!Error.isEmpty())
            O.insert(QStringLiteral("error"), Error);
        if (!Warnings.isEmpty())
            O.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(Warnings));
        const QByteArray Line = QJsonDocument(O).toJson(QJsonDocument::Compact) + '\n';
        // Only the first write or flush fault is kept, and it is never raised here. The remaining
        // jobs keep running, and Check reports the fault at the end.
        if ((FFile.write(Line) != Line.size() || !FFile.flush()) && FError.isEmpty())
            FError = FFile.errorString();
    }
    // Raises the first write fault, once every job has ended (a full disk stops no report).
    void Check() const
    {
        if (!FError.isEmpty())
            throw EPlatformError(FFile.fileName(), QStringLiteral("cannot write the results: ") + FError);
    }

private:
    QFile FFile;
    QString FError;
};

int RunBatch(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--workers")}, QStringLiteral("N")},
                              {{QStringLiteral("--results")}, QStringLiteral("FILE")},
                              {{QStringLiteral("--query-timeout")}, QStringLiteral("SECONDS")},
                              {{QStringLiteral("--max-pages")}, QStringLiteral("N")},
                              {{QStringLiteral("--job-timeout")}, QStringLiteral("SECONDS")}});
    const QString JobsFile = A.Words({QStringLiteral("JOBS")}).first();
    // std::max keeps the default worker count at least 1.
    const int Workers =
        A.IntValue(QStringLiteral("--workers"), 1, 256, std::max(1, QThread::idealThreadCount()));
    // The bounds of a build go to every job as they were given.
    QStringList Extra;
    // Extra carries the option texts exactly as typed, so each job's own command line gets them
    // unchanged.
    for (const QString& O : {QStringLiteral("--query-timeout"), QStringLiteral("--max-pages")})
        if (A.Has(O))
            Extra << O << A.Value(O);
    // The returned values are dropped; these two calls are made only to check the values against
    // their bounds.
    A.IntValue(QStringLiteral("--query-timeout"), 0, 24 * 3600, 300);
    A.IntValue(QStringLiteral("--max-pages"), 1, std::numeric_limits<int>::max(), 1);
    // A job timeout of 0, the default, means no limit. The upper bound is MaxTimeout, which is
    // seven days in seconds (604800).
    const int JobTimeout = A.IntValue(QStringLiteral("--job-timeout"), 0, TBatchJob::MaxTimeout, 0);
    // With OutputRequired true, a line without an output comes back as an invalid job with Error
    // set. It is not raised.
    QList<TBatchJob> Jobs = TBatchJob::ReadFile(JobsFile, true);
    TResults Results(A.Value(QStringLiteral("--results")));

    QElapsedTimer Clock;
    Clock.start();
    // Progress counts Finished, which is done plus skipped plus failed. Every path that ends a job
    // therefore calls Note.
    TProgress Progress(static_cast<int>(Jobs.size()), QStringLiteral("jobs"));
    int Done = 0, Skipped = 0, Failed = 0, Finished = 0;
    const auto Note = [&] {
        Progress.SetNote(Failed > 0 ? QStringLiteral("%1 failed").arg(Failed) : QString());
        Progress.Step(Finished);
    };
    // A failed job is written with 0 pages and reported as, for example, "folio batch: jobs.txt:7:
    // message".
    const auto Fail = [&](const TBatchJob& Job, const QString& Error, double Seconds) {
        ++Failed;
        ++Finished;
        Results.Write(Job, QStringLiteral("failed"), 0, Seconds, Error);
        Progress.Say(QStringLiteral("folio batch: %1:%2: %3\n")
                         .arg(QDir::toNativeSeparators(JobsFile))
                         .arg(Job.Line)
                         .arg(Error));
        Note();
    };

    // Jobs that cannot run, and those whose output is already whole, end before any worker starts.
    QList<int> Pending;
    QHash<QString, int> Outputs; // output path -> line of the job that makes it
    // Jobs are checked in file order. The duplicate check comes before the whole-output check, so
    // a later line naming the same output fails even when that output already exists.
    for (int I = 0; I < Jobs.size(); ++I) {
        const TBatchJob& J = Jobs[I];
        if (!J.Valid()) {
            Fail(J, J.Error, 0);
            continue;
        }
        // Paths are compared in absolute form, so "out/r1.pdf" and "./out/r1.pdf" are recognised
        // as the same output. The first line that names an output keeps it.
        const QString Key = QFileInfo(J.Output).absoluteFilePath();
        if (const auto It = Outputs.constFind(Key); It != Outputs.constEnd()) {
            Fail(J, QStringLiteral("%1 is also the output of line %2").arg(J.Output).arg(*It), 0);
            continue;
        }
        Outputs.insert(Key, J.Line);
        // A job with a whole output is skipped and never run. This is what makes running an
        // interrupted batch again continue where it stopped.
        if (J.OutputIsWhole()) {
            ++Skipped;
            ++Finished;
            Results.Write(J, QStringLiteral("skipped"), 0, 0, QString());
            continue;
        }
        // Pending holds indices into Jobs, and Dispatch hands them out in this order.
        Pending.append(I);
    }
    Note();

    std::vector<std::unique_ptr<TJobProcess>> Pool;
    QList<QElapsedTimer> Started(Jobs.size());
    QList<QString> Made(Jobs.size());
    QEventLoop Loop;
    qsizetype Next = 0;
    int Running = 0;
    // Dispatch gives worker P the next pending job. Once all jobs have been handed out it does
    // nothing, and that worker stays idle. Running is raised before anything can fail, so the
    // JobDone handler always has a matching decrement.
    const auto Dispatch = [&](TJobProcess& P) {
        if (Next >= Pending.size())
            return;
        const int I = Pending[Next++];
        const TBatchJob& J = Jobs[I];
        Started[I].start();
        ++Running;
        // Made under a name of this run's own next to the output (one file system, so the rename is
        // atomic), and renamed into place when whole; what a job that failed or was stopped left behind
        // can then be found and removed. A folder of page images is made the same way.
        const QFileInfo Out(J.Output);
        // For example, output out/r1.pdf, process 4242 and format pdf give
        // out/.r1.pdf.folio-4242.pdf.
        Made[I] = Out.dir().filePath(QStringLiteral(".%1.folio-%2.%3")
                                         .arg(Out.fileName())
                                         .arg(QCoreApplication::applicationPid())
                                         .arg(J.Format));
        try {
            PrepareMadeOutput(J, Made[I]);
        } catch (const EPlatformError& E) {
            // Ended from the event loop, as a job the process failed would be.
            QTimer::singleShot(0, &P, [&P, I, Why = QString::fromUtf8(E.what())] {
                TJobOutcome O;
                O.Error = Why;
                Q_EMIT P.JobDone(I, O);
            });
            return;
        }
        // The job's own timeout takes precedence over --job-timeout.
        P.Run(I, J.CommandLine(J.MadeTarget(Made[I]), Extra), J.Timeout > 0 ? J.Timeout : JobTimeout,
              J.Output);
    };
    // No more processes are started than there are pending jobs. When nothing is pending, Count is
    // 0 and the loop is never entered.
    const int Count = static_cast<int>(std::min<qsizetype>(Workers, Pending.size()));
    for (int W = 0; W < Count; ++W) {
        Pool.push_back(std::make_unique<TJobProcess>());
        TJobProcess* P = Pool.back().get();
        QObject::connect(P, &TJobProcess::Said, P, [&](const QString& Line) { Progress.Say(Line + '\n'); });
        // Id is the job's index into Jobs. An output that the process reported as made still fails
        // if PlaceOutput cannot put it in place.
        QObject::connect(P, &TJobProcess::JobDone, P, [&, P](qint64 Id, const TJobOutcome& Outcome) {
            const int I = static_cast<int>(Id);
            const TBatchJob& J = Jobs[I];
            const double Seconds = Started[I].elapsed() / 1000.0;
            TJobOutcome O = Outcome;
            // A message about the temporary name is about the output.
            O.Error.replace(Made[I], J.Output);
            if (O.Ok) {
                try {
                    PlaceOutput(J, Made[I]);
                } catch (const EPlatformError& E) {
                    O.Ok = false;
                    O.Error = QString::fromUtf8(E.what());
                }
            }
            // The temporary output is removed after any failure, whether the process failed or the
            // rename did.
            if (!O.Ok)
                RemovePartialOutput(Made[I]);
            // Running is lowered before Dispatch hands this worker its next job. If the check came
            // before that handoff, the run could quit with a job still running.
            --Running;
            if (O.Ok) {
                ++Done;
                ++Finished;
                Results.Write(J, QStringLiteral("done"), O.Pages, Seconds, QString(), O.Warnings);
                for (const QString& W : O.Warnings)
                    Progress.Say(W + '\n');
                Note();
            } else
                Fail(J, O.Error, Seconds);
            Dispatch(*P);
            if (Running == 0)
                Loop.quit();
        });
    }
    for (auto& P : Pool)
        Dispatch(*P);
    // The loop is entered only when some job was handed out. That includes jobs whose failure was
    // queued by the singleShot above.
    if (Running > 0)
        Loop.exec();
    // The processes are destroyed only after every job has ended.
    Pool.clear();
    Progress.Done();
    const double Seconds = Clock.elapsed() / 1000.0;
    // For example, 8 jobs done in 4.0 s give 2.0 reports/s. The Seconds > 0 test avoids dividing
    // by zero.
    Err(QStringLiteral("%1 jobs: %2 done, %3 skipped, %4 failed in %5 s (%6 reports/s)\n")
            .arg(Jobs.size())
            .arg(Done)
            .arg(Skipped)
            .arg(Failed)
            .arg(Seconds, 0, 'f', 1)
            .arg(Seconds > 0 ? Done / Seconds : 0.0, 0, 'f', 1));
    // A write fault in the results file is raised only after every job has ended and the summary
    // has been printed.
    Results.Check();
    // Skipped jobs do not count as failures; only failed jobs make the exit code 1.
    return Failed > 0 ? 1 : 0;
}

const TCommandRegistration Batch(
    {QStringLiteral("batch"),
     QStringLiteral("batch JOBS [--workers N] [--results FILE] [--job-timeout SECONDS] [--query-timeout "
                    "SECONDS] [--max-pages N]"),
     QStringLiteral("make every report a jobs file lists, several at once"), RunBatch,
     QStringLiteral(
         "JOBS is a file of JSON lines, one job a line:\n"
         "  {\"definition\": \"report1.qrd\", \"data\": \"DIR\", \"params\": {\"NAME\": \"VALUE\"},\n"
         "   \"output\": \"out/r1.pdf\", \"format\": \"pdf\", \"timeout\": 60}\n"
         "data, params and timeout may be left out; format (qrp, pdf, png, txt, csv)\n"
         "comes from the output's extension when absent. Relative paths are taken from\n"
         "the folder of JOBS. A PNG job's output names a folder, which gets an image a\n"
         "page (out/c17 holds c17-1.png, c17-2.png ...).\n\n"
         "Options:\n"
         "  --workers N              reports made at once, each by a process that makes\n"
         "                           one after another (default: the number of cores)\n"
         "  --results FILE           write one JSON line per job: its line, outcome (done,\n"
         "                           skipped, failed), pages, seconds and error\n"
         "  --job-timeout SECONDS    stop a job still running after SECONDS (its process\n"
         "                           is killed and replaced); the job fails with \"timed\n"
         "                           out\". A job's own \"timeout\" wins. Default 0: no limit\n"
         "  --query-timeout SECONDS  as for render, for every job\n"
         "  --max-pages N            as for render, for every job\n\n"
         "A job whose output is already there and whole is skipped, so a run that was\n"
         "interrupted is simply run again. Outputs are written under a temporary name and\n"
         "renamed when whole. A failing job is said on standard error and never stops\n"
         "the others; the exit code is 1 when any job failed.\n")});

} // namespace

} // namespace folio::cli
