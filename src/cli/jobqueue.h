#pragma once
// TJobQueue: the folio_jobs table of a PostgreSQL database, from which workers on many machines take jobs.

#include "cli/batchjob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace folio::cli {

// A job a worker holds: taken under a lease (a token and a time) that the worker renews while it works.
struct TQueuedJob
{
    qint64 Id = 0;
    TBatchJob Job;
    int Attempt = 0; // this one, from 1
    int MaxAttempts = 0;
    QString Token;   // the lease: only its holder may finish the job
    QString Earlier; // the lease of the attempt before, when it ran out (its worker vanished)
};

// How a worker's job ended, for TJobQueue::FinishAndTake: made (Pages; Result when it is kept in the
// table) or failed (Error).
struct TJobEnd
{
    const TQueuedJob* Job = nullptr;
    bool Ok = false;
    int Pages = 0;
    const QByteArray* Result = nullptr;
    QString Error;
};

// How far TJobQueue::FinishAndTake got, also when it raised part-way.
struct TJobStep
{
    bool TakeAnswered = false; // the server answered the take: Taken says whether a job came
    bool Taken = false;
    bool Ended = false; // the ending took effect (or was refused: Held false)
    bool Held = false;  // the lease still held, and the job ended as End said
};

// Counts by state and the failed jobs, for "folio queue status".
struct TQueueStatus
{
    qint64 Queued = 0, Running = 0, Done = 0, Failed = 0;
    struct TFailure
    {
        qint64 Id;
        int Attempts;
        QString Output, Error;
    };
    QList<TFailure> Failures; // the first ones, by id
};

// One connection to the queue's database through libpq. CONNINFO is a libpq connection string or URI
// ("host=db1 dbname=reports user=folio", "postgresql://folio@db1/reports"); the password comes from
// PGPASSWORD, PGPASSFILE or ~/.pgpass as libpq takes it, and no message shows a password (Masked()).
//
// Every job ends done exactly once: a job is taken with SELECT ... FOR UPDATE SKIP LOCKED, so two workers
// never take the same job at the same time; it is taken again only once its lease ran out; and finishing
// it is conditional on still holding the lease, in the same transaction as the row lock under which the
// output is renamed into place. Faults raise EPlatformError naming the masked connection string.
class TJobQueue
{
public:
    // Connects; ApplicationName shows in pg_stat_activity (a worker names its machine and process).
    TJobQueue(const QString& ConnInfo, const QString& ApplicationName);
    ~TJobQueue();
    TJobQueue(const TJobQueue&) = delete;
    TJobQueue& operator=(const TJobQueue&) = delete;

    static constexpr int SchemaVersion = 2;
    // The connection string with its password replaced by "****" (and nothing at all when it does not parse).
    static QString Masked(const QString& ConnInfo);

    // Whether the connection still works; Reconnect makes it again (after the server ended it).
    bool Connected() const;
    void Reconnect();

    // Creates the table and its schema record, or brings an existing one of an older version up to this one
    // (keeping its jobs); returns the version it found, 0 for a new table. Raises for a newer one.
    int Init();
    // Raises unless the table exists with the version this program knows.
    void RequireSchema();
    // Adds the jobs in one transaction; returns the first and last id.
    QPair<qint64, qint64> Add(const QList<TBatchJob>& Jobs, int MaxAttempts);
    TQueueStatus Status(int MaxFailures);
    // Queues failed jobs again with a fresh count of attempts (all, or the one of that id).
    qint64 Retry(qint64 Id = 0);
    // Removes the jobs of a state ("done", "failed", "all").
    qint64 Purge(const QString& State);

    // Takes the next job under a lease of LeaseSeconds; false when there is none. Jobs whose lease ran out
    // with no attempt left end failed first.
    bool Take(const QString& Worker, int LeaseSeconds, TQueuedJob& Job);
    // Extends the lease; false when it is no longer this worker's (it ran out and another took the job).
    bool Renew(const TQueuedJob& Job, int LeaseSeconds);
    // Ends a made job while the lease holds: Commit (renaming the output into place, or nothing) runs under
    // the job's row lock before the state changes; Result, when not null, is stored in the table. False
    // (and Commit not run) when the lease was lost.
    bool FinishDone(const TQueuedJob& Job, int Pages, const QByteArray* Result,
                    const std::function<void()>& Commit);
    // Ends a failed attempt: queued again while attempts are left, else failed with Error. False when the
    // lease was lost.
    bool FinishFailed(const TQueuedJob& Job, const QString& Error);
    // Ends a job as FinishDone or FinishFailed would, and takes the next one (when Taken is set), in one
    // transaction sent in one round trip through libpq's pipeline mode: a worker pays two round trips and one
    // commit a job where it paid four and two (one round trip for a failed job, or one whose result goes
    // into the table). Taken gets the new job as soon as it is known, before the ending is read. Commit runs
    // as in FinishDone, after which a second round trip commits; should Commit raise, the ending is undone
    // and the job taken kept. Raises on a fault, with Step saying what was done by then: a job handed to
    // Taken is the caller's to make (should the transaction have failed after all, its ending finds the
    // lease unknown, as with any lease lost), and an ending that did not take effect is still to do.
    void FinishAndTake(const TJobEnd& End, const std::function<void()>& Commit, const QString& Worker,
                       int LeaseSeconds, const std::function<void(const TQueuedJob&)>& Taken, TJobStep& Step);
    // The stored result of a job done into the table.
    QByteArray Result(qint64 Id, QString& Format);

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> D;
};

} // namespace folio::cli
