// folio queue init|add|status|retry|purge|result CONNINFO: managing the job queue's table.
#include "cli/batchjob.h"
#include "cli/command.h"
#include "cli/jobqueue.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <limits>

namespace folio::cli {

namespace {

// The application name every queue command passes to TJobQueue along with the connection string.
QString AppName()
{
    return QStringLiteral("folio queue");
}

int Init(const QStringList& Args)
{
    const TArguments A(Args, {});
    const QString ConnInfo = A.Words({QStringLiteral("CONNINFO")}).first();
    TJobQueue Q(ConnInfo, AppName());
    // Init returns the schema version it found before making or upgrading the table.
    const int Found = Q.Init();
    // The upgrade wording appears only for a found version above 0 and below the current one. A
    // fresh table or one already current gets the plain message. Init, add, retry, purge and
    // result report on standard error; only status writes to standard output.
    Err(Found > 0 && Found < TJobQueue::SchemaVersion
            ? QStringLiteral("the job queue is ready (schema version %1, upgraded from version %2)\n")
                  .arg(TJobQueue::SchemaVersion)
                  .arg(Found)
            : QStringLiteral("the job queue is ready (schema version %1)\n").arg(TJobQueue::SchemaVersion));
    return 0;
}

int Add(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--attempts")}, QStringLiteral("N")}});
    const QStringList W = A.Words({QStringLiteral("CONNINFO"), QStringLiteral("JOBS")});
    // Attempts must lie between 1 and 100; the default is 3.
    const int Attempts = A.IntValue(QStringLiteral("--attempts"), 1, 100, 3);
    const QList<TBatchJob> Jobs = TBatchJob::ReadFile(W[1], false);
    // The whole file or nothing: a queue half filled from a file with a fault in it is hard to mend.
    QStringList Faults;
    // Every bad line is collected before anything touches the database, so one fault keeps the
    // whole file out.
    for (const TBatchJob& J : Jobs)
        if (!J.Valid())
            Faults << QStringLiteral("%1:%2: %3").arg(W[1]).arg(J.Line).arg(J.Error);
    if (!Faults.isEmpty()) {
        // At most 20 faults are printed, then the count. With 25 bad lines out of 100, 20 lines
        // appear followed by "25 of 100 lines are no jobs".
        for (const QString& F : std::as_const(Faults).mid(0, 20))
            Err(QStringLiteral("folio queue add: %1\n").arg(F));
        Err(QStringLiteral("folio queue add: %1 of %2 lines are no jobs; nothing was added\n")
                .arg(Faults.size())
                .arg(Jobs.size()));
        return 1;
    }
    // The database is contacted only after the file has passed, and RequireSchema runs before any
    // write.
    TJobQueue Q(W[0], AppName());
    Q.RequireSchema();
    // An empty file succeeds without calling Add, so no id range is reported.
    if (Jobs.isEmpty()) {
        Err(QStringLiteral("0 jobs added\n"));
        return 0;
    }
    // Add returns the first and last ids it gave the jobs.
    const auto [First, Last] = Q.Add(Jobs, Attempts);
    Err(QStringLiteral("%1 jobs added (ids %2 to %3)\n").arg(Jobs.size()).arg(First).arg(Last));
    return 0;
}

int Status(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--failures")}, QStringLiteral("N")}});
    const QString ConnInfo = A.Words({QStringLiteral("CONNINFO")}).first();
    // --failures 0 lists no failed jobs but still counts them.
    const int Max = A.IntValue(QStringLiteral("--failures"), 0, 1000000, 20);
    TJobQueue Q(ConnInfo, AppName());
    Q.RequireSchema();
    const TQueueStatus S = Q.Status(Max);
    QString T = QStringLiteral("queued %1\nrunning %2\ndone %3\nfailed %4\n")
                    .arg(S.Queued)
                    .arg(S.Running)
                    .arg(S.Done)
                    .arg(S.Failed);
    // A failure's output path appears in parentheses only when it has one.
    for (const TQueueStatus::TFailure& F : S.Failures)
        T += QStringLiteral("job %1 failed after %2 attempt(s)%3: %4\n")
                 .arg(F.Id)
                 .arg(F.Attempts)
                 .arg(F.Output.isEmpty() ? QString() : QStringLiteral(" (") + F.Output + QLatin1Char(')'))
                 .arg(F.Error);
    // Failed jobs beyond the listed ones are summed. With 30 failed and --failures 20, twenty
    // lines are followed by "... and 10 more failed".
    if (S.Failed > S.Failures.size())
        T += QStringLiteral("... and %1 more failed\n").arg(S.Failed - S.Failures.size());
    Out(T);
    return 0;
}

int Retry(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--job")}, QStringLiteral("ID")}});
    const QString ConnInfo = A.Words({QStringLiteral("CONNINFO")}).first();
    // Without --job, Id is 0, which the help text gives as every failed job.
    const int Id = A.IntValue(QStringLiteral("--job"), 1, std::numeric_limits<int>::max(), 0);
    TJobQueue Q(ConnInfo, AppName());
    Q.RequireSchema();
    Err(QStringLiteral("%1 failed job(s) queued again\n").arg(Q.Retry(Id)));
    return 0;
}

int Purge(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--state")}, QStringLiteral("done|failed|all")}});
    const QString ConnInfo = A.Words({QStringLiteral("CONNINFO")}).first();
    // The state defaults to "done" and is checked before any connection is made.
    const QString State = A.Value(QStringLiteral("--state"), QStringLiteral("done"));
    if (State != QLatin1String("done") && State != QLatin1String("failed") && State != QLatin1String("all"))
        throw EUsage(QStringLiteral("--state wants done, failed or all, not '%1'").arg(State));
    TJobQueue Q(ConnInfo, AppName());
    Q.RequireSchema();
    Err(QStringLiteral("%1 job(s) removed\n").arg(Q.Purge(State)));
    return 0;
}

int Result(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("-o"), QStringLiteral("--output")}, QStringLiteral("FILE")}});
    const QStringList W = A.Words({QStringLiteral("CONNINFO"), QStringLiteral("ID")});
    // Required takes "-o" as the option's first name, so "--output" fills it too.
    const QString Output = A.Required(QStringLiteral("-o"));
    bool Ok = false;
    // The id is parsed as a 64-bit number and must be at least 1.
    const qint64 Id = W[1].toLongLong(&Ok);
    if (!Ok || Id < 1)
        throw EUsage(QStringLiteral("ID wants a job's number, not '%1'").arg(W[1]));
    TJobQueue Q(W[0], AppName());
    Q.RequireSchema();
    QString Format;
    // Result fills Format with the stored result's format, which the final message shows.
    const QByteArray Bytes = Q.Result(Id, Format);
    // The bytes go through TOutputFile, and Commit is called only after the whole write.
    TOutputFile F(Output);
    F.Write(Bytes);
    F.Commit();
    Err(QStringLiteral("%1 bytes (%2) to %3\n").arg(Bytes.size()).arg(Format, Output));
    return 0;
}

// Shared by every queue command's help text.
const QString ConnHelp =
    QStringLiteral("CONNINFO is a libpq connection string or URI: \"host=db1 dbname=reports\n"
                   "user=folio\" or postgresql://folio@db1/reports. The password comes from\n"
                   "PGPASSWORD, PGPASSFILE or ~/.pgpass, never from the command line; messages show\n"
                   "the connection string with any password masked.\n");

// Each queue subcommand registers under a two-word name, with its usage line, summary, entry point
// and help text.
const TCommandRegistration
    InitCommand({QStringLiteral("queue init"), QStringLiteral("queue init CONNINFO"),
                 QStringLiteral("make the job queue's table in a PostgreSQL database"), Init,
                 ConnHelp + QStringLiteral("\nMakes the table folio_jobs and records its "
                                           "schema version; an existing\nqueue of this "
                                           "version is left as it is, and one made by an\nolder "
                                           "folio is brought up to this version with its jobs.\n")});
const TCommandRegistration
    AddCommand({QStringLiteral("queue add"), QStringLiteral("queue add CONNINFO JOBS [--attempts N]"),
                QStringLiteral("add the jobs of a JSON-lines file to the job queue"), Add,
                QStringLiteral("JOBS has the lines folio batch reads; relative paths are made absolute from\n"
                               "the folder of JOBS, so workers on other machines must see the files at the\n"
                               "same paths (a shared folder). A job without \"output\" keeps its result in\n"
                               "the table (\"format\" says which); 'folio queue result' fetches it.\n\n"
                               "Options:\n"
                               "  --attempts N  tries before a job stays failed (default 3)\n\n") +
                    ConnHelp});
const TCommandRegistration
    StatusCommand({QStringLiteral("queue status"), QStringLiteral("queue status CONNINFO [--failures N]"),
                   QStringLiteral("count the queue's jobs by state and list the failed ones"), Status,
                   QStringLiteral("Options:\n"
                                  "  --failures N  list at most N failed jobs (default 20)\n\n") +
                       ConnHelp});
const TCommandRegistration RetryCommand({QStringLiteral("queue retry"),
                                         QStringLiteral("queue retry CONNINFO [--job ID]"),
                                         QStringLiteral("queue failed jobs again"), Retry,
                                         QStringLiteral("Options:\n"
                                                        "  --job ID  only this job (default: every failed "
                                                        "job)\n\n") +
                                             ConnHelp});
const TCommandRegistration PurgeCommand(
    {QStringLiteral("queue purge"), QStringLiteral("queue purge CONNINFO [--state done|failed|all]"),
     QStringLiteral("remove finished jobs from the queue"), Purge,
     QStringLiteral("Options:\n"
                    "  --state STATE  done (the default), failed, or all but the running ones\n\n") +
         ConnHelp});
const TCommandRegistration ResultCommand(
    {QStringLiteral("queue result"), QStringLiteral("queue result CONNINFO ID -o FILE"),
     QStringLiteral("write the result a job keeps in the queue's table to a file"), Result, ConnHelp});

} // namespace

} // namespace folio::cli
