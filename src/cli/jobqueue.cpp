// TJobQueue: the statements of the job queue, sent through libpq.
//
// libpq rather than Qt's QPSQL driver: the connection string goes to the server's own client library as
// users write it for psql (key=value or URI, service files, PGPASSFILE), the parameters travel separately
// from the statement text (PQexecParams), bytea results need no escaping, and a connection the server ended
// is told apart from a failed statement.
#include "cli/jobqueue.h"

#include "platform/core/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>
#include <libpq-fe.h>
#include <type_traits>
#include <vector>

namespace folio::cli {

namespace {

// A result that frees itself.
struct TResult
{
    PGresult* R = nullptr;
    explicit TResult(PGresult* Result) : R(Result) {}
    ~TResult() { PQclear(R); }
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;
    int Rows() const { return PQntuples(R); }
    QString Text(int Row, int Col) const { return QString::fromUtf8(PQgetvalue(R, Row, Col)); }
    qint64 Integer(int Row, int Col) const { return Text(Row, Col).toLongLong(); }
    bool Null(int Row, int Col) const { return PQgetisnull(R, Row, Col) != 0; }
    qint64 Affected() const { return QByteArray(PQcmdTuples(R)).toLongLong(); }
};

// The table as version 1 made it; what later versions add comes in Upgrades, so that an older table is
// brought up to date by the same steps as a new one.
const char* const Schema[] = {
    "CREATE TABLE IF NOT EXISTS folio_jobs_schema (version integer NOT NULL)",
    "CREATE TABLE IF NOT EXISTS folio_jobs ("
    "  id bigserial PRIMARY KEY,"
    "  job jsonb NOT NULL,"
    "  state text NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'running', 'done', 'failed')),"
    "  attempts integer NOT NULL DEFAULT 0,"
    "  max_attempts integer NOT NULL DEFAULT 3 CHECK (max_attempts >= 1),"
    "  lease_token text,"
    "  lease_until timestamptz,"
    "  worker text,"
    "  error text,"
    "  pages integer,"
    "  result bytea,"
    "  added timestamptz NOT NULL DEFAULT now(),"
    "  finished timestamptz)",
    "CREATE INDEX IF NOT EXISTS folio_jobs_waiting ON folio_jobs (id) WHERE state IN ('queued', 'running')",
};

// Upgrades[V - 1] takes a table of version V to V + 1.
const QList<QList<const char*>> Upgrades = {
    // 2: a job's own time limit (NULL: the worker's --job-timeout), and the running jobs by the end of
    // their lease, so that finding the ones whose worker vanished reads those rows only, however many
    // finished jobs the table keeps.
    {"ALTER TABLE folio_jobs ADD COLUMN IF NOT EXISTS timeout_seconds double precision "
     "CHECK (timeout_seconds > 0)",
     "CREATE INDEX IF NOT EXISTS folio_jobs_leases ON folio_jobs (lease_until) WHERE state = 'running'"},
};

// The statements a worker runs for every job, prepared once per connection (named by their address).
//
// Taking: a job whose worker vanished with its last attempt ends failed, saying so, and the next job that
// is waiting (or whose lease ran out with attempts left) becomes this worker's. The two sets of rows never
// meet (attempts left or not).
const char* const TakeSql =
    "WITH expired AS (UPDATE folio_jobs SET state = 'failed', lease_token = NULL, lease_until = NULL, "
    "  finished = now(), error = 'attempt ' || attempts || ' of ' || max_attempts || ': the worker (' || "
    "  coalesce(worker, '?') || ') stopped before the job was done' || coalesce(' (before: ' || error || "
    "')', "
    "  '') "
    "  WHERE state = 'running' AND lease_until < now() AND attempts >= max_attempts RETURNING id), "
    "next AS (SELECT id, lease_token AS earlier FROM folio_jobs "
    "  WHERE (state = 'queued' OR (state = 'running' AND lease_until < now())) "
    "    AND attempts < max_attempts "
    "  ORDER BY id FOR UPDATE SKIP LOCKED LIMIT 1) "
    "UPDATE folio_jobs j SET state = 'running', attempts = j.attempts + 1, lease_token = $1, "
    "  lease_until = now() + make_interval(secs => $2), worker = $3 "
    "FROM next WHERE j.id = next.id "
    "RETURNING j.id, j.job::text, j.attempts, j.max_attempts, j.timeout_seconds, next.earlier";
// Ending a made job: the update takes the row lock and proves the lease in one step.
const char* const DoneSql = "UPDATE folio_jobs SET state = 'done', pages = $4, result = $5, error = NULL, "
                            "lease_token = NULL, lease_until = NULL, finished = now() "
                            "WHERE id = $1 AND lease_token = $2 AND state = $3";
const char* const FailedSql =
    "UPDATE folio_jobs SET state = CASE WHEN attempts >= max_attempts THEN 'failed' "
    "ELSE 'queued' END, error = $3, lease_token = NULL, lease_until = NULL, "
    "finished = CASE WHEN attempts >= max_attempts THEN now() END "
    "WHERE id = $1 AND lease_token = $2 AND state = 'running'";

// A statement's parameters as libpq takes them: text (a null QString is SQL NULL), or binary for bytea.
struct TParams
{
    std::vector<const char*> Values;
    std::vector<int> Lengths, Formats;
    TParams(const QList<QByteArray>& Params, const QList<bool>& Binary, const QList<bool>& Null)
    {
        for (qsizetype I = 0; I < Params.size(); ++I) {
            Values.push_back(Null.value(I) ? nullptr : Params[I].constData());
            Lengths.push_back(static_cast<int>(Params[I].size()));
            Formats.push_back(Binary.value(I) ? 1 : 0);
        }
    }
    int Count() const { return static_cast<int>(Values.size()); }
};

QByteArray StatementName(const char* Sql)
{
    return QByteArrayLiteral("folio_") + QByteArray::number(reinterpret_cast<quintptr>(Sql), 16);
}

QList<QByteArray> TakeParams(const QByteArray& Token, const QString& Worker, int LeaseSeconds)
{
    return {Token, QByteArray::number(LeaseSeconds), Worker.toUtf8()};
}

QList<QByteArray> DoneParams(const TQueuedJob& Job, int Pages, const QByteArray* Result)
{
    return {QByteArray::number(Job.Id), Job.Token.toUtf8(), QByteArrayLiteral("running"),
            QByteArray::number(Pages), Result ? *Result : QByteArray()};
}
const QList<bool> DoneBinary = {false, false, false, false, true};
QList<bool> DoneNull(const QByteArray* Result)
{
    return {false, false, false, false, Result == nullptr};
}

QList<QByteArray> FailedParams(const TQueuedJob& Job, const QString& Error)
{
    return {QByteArray::number(Job.Id), Job.Token.toUtf8(), Error.toUtf8()};
}

// Reads the row Take's statement returned into Job; false when there was none.
bool ReadTaken(const TResult& R, const QByteArray& Token, TQueuedJob& Job)
{
    if (R.Rows() == 0)
        return false;
    Job.Id = R.Integer(0, 0);
    Job.Job = TBatchJob::FromJson(R.Text(0, 1).toUtf8(), 0, QString(), false);
    Job.Attempt = static_cast<int>(R.Integer(0, 2));
    Job.MaxAttempts = static_cast<int>(R.Integer(0, 3));
    Job.Token = QString::fromUtf8(Token);
    if (!R.Null(0, 4))
        Job.Job.Timeout = R.Text(0, 4).toDouble();
    Job.Earlier = R.Null(0, 5) ? QString() : R.Text(0, 5);
    return true;
}

} // namespace

struct TJobQueue::TPrivate
{
    QString ConnInfo;
    QString Where; // the masked connection string, for messages
    QString ApplicationName;
    PGconn* Conn = nullptr;
    QSet<const char*> Prepared; // the statements this connection has planned already

    ~TPrivate()
    {
        if (Conn)
            PQfinish(Conn);
    }

    [[noreturn]] void Fail(const QString& What) const
    {
        QString Why = Conn ? QString::fromUtf8(PQerrorMessage(Conn)).trimmed() : QString();
        throw EPlatformError(Where, Why.isEmpty() ? What : What + QStringLiteral(": ") + Why);
    }

    void Connect()
    {
        if (Conn) {
            PQfinish(Conn);
            Conn = nullptr;
        }
        Prepared.clear();
        // The user's string comes last, so that what it says wins; a server that never answers does not
        // hold the worker for good.
        const QByteArray Info = ConnInfo.toUtf8(), App = ApplicationName.toUtf8();
        const char* Keys[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
        const char* Values[] = {"10", App.constData(), Info.constData(), nullptr};
        Conn = PQconnectdbParams(Keys, Values, 1);
        if (!Conn)
            throw EPlatformError(Where,
                                 QStringLiteral("cannot connect to the queue's database: out of memory"));
        if (PQstatus(Conn) != CONNECTION_OK)
            Fail(QStringLiteral("cannot connect to the queue's database"));
        // Notices ("relation already exists, skipping") are no news for the user.
        PQsetNoticeProcessor(
            Conn, [](void*, const char*) {}, nullptr);
    }

    // Runs a statement with text parameters (a null QString is SQL NULL); binary marks bytea ones. Reused
    // marks a statement a worker runs for every job: it is parsed and planned once per connection rather
    // than each time.
    std::unique_ptr<TResult> Exec(const char* Sql, const QList<QByteArray>& Params = {},
                                  const QList<bool>& Binary = {}, const QList<bool>& Null = {},
                                  bool Reused = false)
    {
        const TParams P(Params, Binary, Null);
        if (Reused)
            Prepare(Sql, P.Count());
        return Check(std::make_unique<TResult>(
            Reused ? PQexecPrepared(Conn, StatementName(Sql).constData(), P.Count(), P.Values.data(),
                                    P.Lengths.data(), P.Formats.data(), 0)
                   : PQexecParams(Conn, Sql, P.Count(), nullptr, P.Values.data(), P.Lengths.data(),
                                  P.Formats.data(), 0)));
    }

    void Prepare(const char* Sql, int Params)
    {
        if (Prepared.contains(Sql))
            return;
        Check(
            std::make_unique<TResult>(PQprepare(Conn, StatementName(Sql).constData(), Sql, Params, nullptr)));
        Prepared.insert(Sql);
    }

    // Pipeline mode: statements are sent one after another without waiting, each group ended by a Sync, and
    // their results read in the same order afterwards; one round trip for all of them.
    void Send(const char* Sql, const QList<QByteArray>& Params = {}, const QList<bool>& Binary = {},
              const QList<bool>& Null = {})
    {
        const TParams P(Params, Binary, Null);
        const bool Reused = Prepared.contains(Sql);
        const int Sent = Reused ? PQsendQueryPrepared(Conn, StatementName(Sql).constData(), P.Count(),
                                                      P.Values.data(), P.Lengths.data(), P.Formats.data(), 0)
                                : PQsendQueryParams(Conn, Sql, P.Count(), nullptr, P.Values.data(),
                                                    P.Lengths.data(), P.Formats.data(), 0);
        if (!Sent)
            Fail(QStringLiteral("cannot send a statement"));
    }

    void Sync()
    {
        if (!PQpipelineSync(Conn))
            Fail(QStringLiteral("cannot send a statement"));
    }

    // The result of the next statement sent; raises as Exec does when it failed (or was skipped after an
    // earlier one in its group failed).
    std::unique_ptr<TResult> Receive()
    {
        auto R = std::make_unique<TResult>(PQgetResult(Conn));
        if (!R->R)
            Fail(QStringLiteral("no answer from the server"));
        // The end of this statement's results.
        while (PGresult* More = PQgetResult(Conn))
            PQclear(More);
        if (PQresultStatus(R->R) == PGRES_PIPELINE_ABORTED)
            throw EPlatformError(Where, QStringLiteral("a statement before this one failed"));
        return Check(std::move(R));
    }

    void ReceiveSync()
    {
        const TResult R(PQgetResult(Conn));
        if (!R.R || PQresultStatus(R.R) != PGRES_PIPELINE_SYNC)
            Fail(QStringLiteral("the server's answers are out of step"));
    }

    // Leaves pipeline mode after a fault: the answers still due are read and dropped, and a transaction
    // left open is rolled back. A connection that broke is left as it is, to be made again.
    void AbandonPipeline(int SyncsDue)
    {
        if (PQstatus(Conn) != CONNECTION_OK)
            return;
        for (int Guard = 0; SyncsDue > 0 && Guard < 64; ++Guard) {
            PGresult* R = PQgetResult(Conn);
            if (!R)
                continue;
            if (PQresultStatus(R) == PGRES_PIPELINE_SYNC)
                --SyncsDue;
            PQclear(R);
        }
        PQexitPipelineMode(Conn);
        if (PQtransactionStatus(Conn) != PQTRANS_IDLE)
            PQclear(PQexec(Conn, "ROLLBACK"));
    }

    // Raises unless the statement succeeded; a connection that broke is said as such.
    std::unique_ptr<TResult> Check(std::unique_ptr<TResult> R)
    {
        const ExecStatusType S = PQresultStatus(R->R);
        if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK) {
            QString Why = QString::fromUtf8(PQresultErrorMessage(R->R)).trimmed();
            if (Why.isEmpty())
                Why = QString::fromUtf8(PQerrorMessage(Conn)).trimmed();
            if (PQstatus(Conn) != CONNECTION_OK)
                Why = QStringLiteral("the connection to the server was lost (%1)").arg(Why);
            throw EPlatformError(Where, Why);
        }
        return R;
    }

    // Runs Body in a transaction; rolls back when it raises.
    template <typename F> auto Transaction(F Body) -> decltype(Body())
    {
        Exec("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(Body())>) {
                Body();
                Exec("COMMIT");
            } else {
                auto Result = Body();
                Exec("COMMIT");
                return Result;
            }
        } catch (...) {
            if (PQstatus(Conn) == CONNECTION_OK)
                PQclear(PQexec(Conn, "ROLLBACK"));
            throw;
        }
    }
};

QString TJobQueue::Masked(const QString& ConnInfo)
{
    char* Error = nullptr;
    PQconninfoOption* Options = PQconninfoParse(ConnInfo.toUtf8().constData(), &Error);
    if (!Options) {
        if (Error)
            PQfreemem(Error);
        return QStringLiteral("(a connection string that does not parse)");
    }
    QStringList Parts;
    for (PQconninfoOption* O = Options; O->keyword; ++O)
        if (O->val && *O->val) {
            const QString Key = QString::fromUtf8(O->keyword);
            QString Value =
                Key == QLatin1String("password") ? QStringLiteral("****") : QString::fromUtf8(O->val);
            if (Value.isEmpty() || Value.contains(QLatin1Char(' ')) || Value.contains(QLatin1Char('\'')))
                Value = QLatin1Char('\'') +
                        Value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                            .replace(QLatin1Char('\''), QLatin1String("\\'")) +
                        QLatin1Char('\'');
            Parts << Key + QLatin1Char('=') + Value;
        }
    PQconninfoFree(Options);
    return Parts.isEmpty() ? QStringLiteral("(the default connection)") : Parts.join(QLatin1Char(' '));
}

TJobQueue::TJobQueue(const QString& ConnInfo, const QString& ApplicationName)
    : D(std::make_unique<TPrivate>())
{
    D->ConnInfo = ConnInfo;
    D->Where = Masked(ConnInfo);
    D->ApplicationName = ApplicationName;
    char* Error = nullptr;
    PQconninfoOption* Options = PQconninfoParse(ConnInfo.toUtf8().constData(), &Error);
    if (!Options) {
        // libpq's message may quote the string, password and all: say only what kind of fault it is.
        const QString Why = Error && QByteArray(Error).contains("missing \"=\"")
                                ? QStringLiteral("a word without \"=\"")
                                : QStringLiteral("not a libpq connection string or URI");
        if (Error)
            PQfreemem(Error);
        throw EPlatformError(QStringLiteral("--queue"),
                             QStringLiteral("the connection string does not parse (%1); "
                                            "write it as \"host=HOST dbname=DB "
                                            "user=USER\" or postgresql://USER@HOST/DB")
                                 .arg(Why));
    }
    PQconninfoFree(Options);
    D->Connect();
}

TJobQueue::~TJobQueue() = default;

bool TJobQueue::Connected() const
{
    return D->Conn && PQstatus(D->Conn) == CONNECTION_OK;
}

void TJobQueue::Reconnect()
{
    D->Connect();
}

int TJobQueue::Init()
{
    Q_ASSERT(Upgrades.size() == SchemaVersion - 1);
    return D->Transaction([&] {
        // Two machines setting up the same queue at once take turns.
        D->Exec("SELECT pg_advisory_xact_lock(7462383105)");
        for (const char* S : Schema)
            D->Exec(S);
        const auto V = D->Exec("SELECT max(version) FROM folio_jobs_schema");
        const bool Fresh = V->Null(0, 0);
        const int Version = Fresh ? 1 : static_cast<int>(V->Integer(0, 0));
        if (Version > SchemaVersion)
            throw EPlatformError(D->Where,
                                 QStringLiteral("the queue's table is of schema version %1, made by a "
                                                "newer folio; this one knows version %2")
                                     .arg(Version)
                                     .arg(SchemaVersion));
        for (int From = Version; From < SchemaVersion; ++From)
            for (const char* S : Upgrades[From - 1])
                D->Exec(S);
        D->Exec("DELETE FROM folio_jobs_schema");
        D->Exec("INSERT INTO folio_jobs_schema (version) VALUES ($1)", {QByteArray::number(SchemaVersion)});
        return Fresh ? 0 : Version;
    });
}

void TJobQueue::RequireSchema()
{
    const auto T = D->Exec("SELECT to_regclass('folio_jobs_schema') IS NOT NULL");
    if (T->Text(0, 0) != QLatin1String("t"))
        throw EPlatformError(D->Where, QStringLiteral("there is no job queue in this database; make it with "
                                                      "'folio queue init CONNINFO'"));
    const auto V = D->Exec("SELECT max(version) FROM folio_jobs_schema");
    if (V->Null(0, 0) || V->Integer(0, 0) != SchemaVersion)
        throw EPlatformError(D->Where, QStringLiteral("the queue's table is of schema version %1; this folio "
                                                      "knows version %2 (run 'folio queue init' with the "
                                                      "newer of the two)")
                                           .arg(V->Null(0, 0) ? QStringLiteral("(none)") : V->Text(0, 0))
                                           .arg(SchemaVersion));
}

QPair<qint64, qint64> TJobQueue::Add(const QList<TBatchJob>& Jobs, int MaxAttempts)
{
    return D->Transaction([&] {
        qint64 First = 0, Last = 0;
        for (const TBatchJob& J : Jobs) {
            // The time limit has a column of its own, which an operator may change for waiting jobs.
            QJsonObject Job = J.ToJson();
            Job.remove(QStringLiteral("timeout"));
            const auto R = D->Exec("INSERT INTO folio_jobs (job, max_attempts, timeout_seconds) "
                                   "VALUES ($1::jsonb, $2, $3) RETURNING id",
                                   {QJsonDocument(Job).toJson(QJsonDocument::Compact),
                                    QByteArray::number(MaxAttempts), QByteArray::number(J.Timeout, 'g', 17)},
                                   {}, {false, false, J.Timeout <= 0}, true);
            Last = R->Integer(0, 0);
            if (!First)
                First = Last;
        }
        return QPair<qint64, qint64>(First, Last);
    });
}

TQueueStatus TJobQueue::Status(int MaxFailures)
{
    TQueueStatus S;
    const auto Counts = D->Exec("SELECT state, count(*) FROM folio_jobs GROUP BY state");
    for (int I = 0; I < Counts->Rows(); ++I) {
        const QString State = Counts->Text(I, 0);
        const qint64 N = Counts->Integer(I, 1);
        if (State == QLatin1String("queued"))
            S.Queued = N;
        else if (State == QLatin1String("running"))
            S.Running = N;
        else if (State == QLatin1String("done"))
            S.Done = N;
        else if (State == QLatin1String("failed"))
            S.Failed = N;
    }
    const auto F =
        D->Exec("SELECT id, attempts, coalesce(job->>'output', ''), coalesce(error, '') FROM folio_jobs "
                "WHERE state = 'failed' ORDER BY id LIMIT $1",
                {QByteArray::number(MaxFailures)});
    for (int I = 0; I < F->Rows(); ++I)
        S.Failures.append(
            {F->Integer(I, 0), static_cast<int>(F->Integer(I, 1)), F->Text(I, 2), F->Text(I, 3)});
    return S;
}

qint64 TJobQueue::Retry(qint64 Id)
{
    return D
        ->Exec("UPDATE folio_jobs SET state = 'queued', attempts = 0, error = NULL, finished = NULL "
               "WHERE state = 'failed' AND ($1 = 0 OR id = $1)",
               {QByteArray::number(Id)})
        ->Affected();
}

qint64 TJobQueue::Purge(const QString& State)
{
    if (State == QLatin1String("all"))
        return D->Exec("DELETE FROM folio_jobs WHERE state <> 'running'")->Affected();
    return D->Exec("DELETE FROM folio_jobs WHERE state = $1", {State.toUtf8()})->Affected();
}

bool TJobQueue::Take(const QString& Worker, int LeaseSeconds, TQueuedJob& Job)
{
    const QByteArray Token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return ReadTaken(*D->Exec(TakeSql, TakeParams(Token, Worker, LeaseSeconds), {}, {}, true), Token, Job);
}

bool TJobQueue::Renew(const TQueuedJob& Job, int LeaseSeconds)
{
    return D->Exec("UPDATE folio_jobs SET lease_until = now() + make_interval(secs => $3) "
                   "WHERE id = $1 AND lease_token = $2 AND state = 'running'",
                   {QByteArray::number(Job.Id), Job.Token.toUtf8(), QByteArray::number(LeaseSeconds)}, {}, {},
                   true)
               ->Affected() == 1;
}

bool TJobQueue::FinishDone(const TQueuedJob& Job, int Pages, const QByteArray* Result,
                           const std::function<void()>& Commit)
{
    return D->Transaction([&] {
        if (D->Exec(DoneSql, DoneParams(Job, Pages, Result), DoneBinary, DoneNull(Result), true)
                ->Affected() == 0)
            return false;
        // The output takes its place while the row is locked and the state change is not yet committed: a
        // lease lost before this point leaves the output to the worker that holds it.
        if (Commit)
            Commit();
        return true;
    });
}

bool TJobQueue::FinishFailed(const TQueuedJob& Job, const QString& Error)
{
    return D->Exec(FailedSql, FailedParams(Job, Error), {}, {}, true)->Affected() == 1;
}

void TJobQueue::FinishAndTake(const TJobEnd& End, const std::function<void()>& Commit, const QString& Worker,
                              int LeaseSeconds, const std::function<void(const TQueuedJob&)>& Taken,
                              TJobStep& Step)
{
    const bool TakeNext = static_cast<bool>(Taken);
    const QByteArray Token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // Planned before the pipeline starts: preparing is a round trip of its own, once per connection.
    D->Prepare(TakeSql, 3);
    D->Prepare(DoneSql, 5);
    D->Prepare(FailedSql, 3);
    if (!PQenterPipelineMode(D->Conn))
        D->Fail(QStringLiteral("cannot send statements together"));
    int SyncsDue = 0;
    // One transaction takes the next job and ends the last, so that the server commits once a job. An output
    // to put in place is renamed after the ending's update has locked the row and proved the lease, and
    // before the commit, as in FinishDone; the savepoint lets a rename that failed undo the ending alone
    // and keep the job taken. Anything else (a failed job, a result kept in the table) commits at once.
    const bool Placing = End.Ok && End.Result == nullptr && Commit;
    try {
        D->Send("BEGIN");
        if (TakeNext)
            D->Send(TakeSql, TakeParams(Token, Worker, LeaseSeconds));
        if (Placing)
            D->Send("SAVEPOINT folio_placing");
        if (End.Ok)
            D->Send(DoneSql, DoneParams(*End.Job, End.Pages, End.Result), DoneBinary, DoneNull(End.Result));
        else
            D->Send(FailedSql, FailedParams(*End.Job, End.Error));
        if (!Placing)
            D->Send("COMMIT");
        D->Sync();
        ++SyncsDue;
        D->Receive();
        // The next job first, so that its process starts on it while the last one's ending is read. Should
        // the commit fail after all, the job goes back to the queue, and the process's work on it is given
        // up when it ends (its lease is unknown to the table), as with any lease lost.
        if (TakeNext) {
            const auto R = D->Receive();
            Step.TakeAnswered = true;
            TQueuedJob Next;
            Step.Taken = ReadTaken(*R, Token, Next);
            if (Step.Taken)
                Taken(Next);
        }
        if (Placing)
            D->Receive();
        const bool Held = D->Receive()->Affected() == 1;
        if (!Placing)
            D->Receive();
        D->ReceiveSync();
        --SyncsDue;
        if (!PQexitPipelineMode(D->Conn))
            D->Fail(QStringLiteral("the server's answers are out of step"));
        if (Placing && Held) {
            try {
                Commit();
            } catch (...) {
                // Not in place: the ending is undone and the job taken kept; the caller fails the attempt.
                D->Exec("ROLLBACK TO SAVEPOINT folio_placing");
                D->Exec("COMMIT");
                throw;
            }
        }
        if (Placing)
            D->Exec("COMMIT");
        Step.Ended = true;
        Step.Held = Held;
    } catch (...) {
        if (PQpipelineStatus(D->Conn) != PQ_PIPELINE_OFF)
            D->AbandonPipeline(SyncsDue);
        else if (PQstatus(D->Conn) == CONNECTION_OK && PQtransactionStatus(D->Conn) != PQTRANS_IDLE)
            PQclear(PQexec(D->Conn, "ROLLBACK"));
        throw;
    }
}

QByteArray TJobQueue::Result(qint64 Id, QString& Format)
{
    const auto R = D->Exec("SELECT state, job->>'format', result FROM folio_jobs WHERE id = $1",
                           {QByteArray::number(Id)});
    if (R->Rows() == 0)
        throw EPlatformError(D->Where, QStringLiteral("there is no job %1").arg(Id));
    if (R->Text(0, 0) != QLatin1String("done") || R->Null(0, 2))
        throw EPlatformError(
            D->Where,
            QStringLiteral("job %1 has no result in the table (it is %2)").arg(Id).arg(R->Text(0, 0)));
    Format = R->Text(0, 1);
    size_t Length = 0;
    unsigned char* Bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(R->R, 0, 2)), &Length);
    if (!Bytes)
        throw EPlatformError(D->Where, QStringLiteral("out of memory reading job %1's result").arg(Id));
    const QByteArray Out(reinterpret_cast<const char*>(Bytes), static_cast<qsizetype>(Length));
    PQfreemem(Bytes);
    return Out;
}

} // namespace folio::cli
