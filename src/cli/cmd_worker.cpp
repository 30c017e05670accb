// folio worker --queue CONNINFO: takes jobs from the PostgreSQL job queue and makes them, until stopped.
#include "cli/command.h"
#include "cli/jobprocess.h"
#include "cli/jobqueue.h"
#include "platform/core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace folio::cli {

namespace {

std::atomic<bool> StopAsked{false};

void AskStop(int)
{
    StopAsked = true;
}

QString HostName()
{
    char Name[256] = {};
    if (::gethostname(Name, sizeof Name - 1) != 0)
        return QStringLiteral("localhost");
    return QString::fromLocal8Bit(Name);
}

// A worker that vanished after putting a job's output in place and before the table recorded it leaves the
// job to be taken again. So that the next attempt does not make the report a second time (a report that
// prints the time would then change under whoever already read it), every output is marked, before it is
// renamed into place, with the lease it was made under and its pages: an extended attribute, which goes
// with the file and, unlike a file beside it, cannot be left behind apart from it. Where the file system has
// no such attributes, the job is made again as before.
const char* const PlacedMark = "user.folio.placed";

void MarkPlaced(const QString& Made, const QString& Token, int Pages)
{
    const QByteArray Value = Token.toUtf8() + ' ' + QByteArray::number(Pages);
    ::lsetxattr(QFile::encodeName(Made).constData(), PlacedMark, Value.constData(),
                static_cast<size_t>(Value.size()), 0);
}

// Whether Output was put in place under the lease Token; Pages gets its pages.
bool PlacedUnder(const QString& Output, const QString& Token, int& Pages)
{
    char Value[128];
    const ssize_t N = ::lgetxattr(QFile::encodeName(Output).constData(), PlacedMark, Value, sizeof Value);
    if (N <= 0)
        return false;
    const QList<QByteArray> Parts = QByteArray(Value, N).split(' ');
    bool Number = false;
    Pages = Parts.size() == 2 ? Parts[1].toInt(&Number) : 0;
    return Number && Pages > 0 && Parts[0] == Token.toUtf8();
}

// One worker thread's slot: the job it holds and where that job's output is being made.
struct TSlot
{
    std::unique_ptr<TJobProcess> Process;
    std::optional<TQueuedJob> Job;
    QString Made;        // the file the job server writes: next to the output, or in the temporary folder
    bool Placed = false; // the output was put in place by the attempt before
    QElapsedTimer Clock;
};

class TWorker
{
public:
    TWorker(const QString& ConnInfo, int Threads, int Lease, int Poll, int JobTimeout,
            const QStringList& Extra)
        : FConnInfo(ConnInfo), FLease(Lease), FPoll(Poll), FJobTimeout(JobTimeout), FExtra(Extra),
          FName(QStringLiteral("%1:%2").arg(HostName()).arg(::getpid())),
          FQueue(ConnInfo, QStringLiteral("folio worker %1").arg(FName))
    {
        FQueue.RequireSchema();
        for (int I = 0; I < Threads; ++I) {
            auto S = std::make_unique<TSlot>();
            S->Process = std::make_unique<TJobProcess>();
            TSlot* Slot = S.get();
            QObject::connect(Slot->Process.get(), &TJobProcess::JobDone, Slot->Process.get(),
                             [this, Slot](qint64, const TJobOutcome& O) { Finished(*Slot, O); });
            QObject::connect(Slot->Process.get(), &TJobProcess::Said, Slot->Process.get(),
                             [](const QString& Line) { Err(Line + QLatin1Char('\n')); });
            FSlots.push_back(std::move(S));
        }
    }

    int Run()
    {
        Say(QStringLiteral("working on %1 with %2 thread(s), lease %3 s")
                .arg(TJobQueue::Masked(FConnInfo))
                .arg(FSlots.size())
                .arg(FLease));
        QTimer Poll, Renew, Stop;
        QObject::connect(&Poll, &QTimer::timeout, [this] { Fill(); });
        QObject::connect(&Renew, &QTimer::timeout, [this] { RenewLeases(); });
        QObject::connect(&Stop, &QTimer::timeout, [this] {
            if (StopAsked && !FStopping) {
                FStopping = true;
                Say(QStringLiteral("stopping once the current job(s) are done"));
            }
            if (FStopping && Busy() == 0)
                FLoop.quit();
        });
        Poll.start(FPoll * 1000);
        Renew.start(std::max(1, FLease * 1000 / 3));
        Stop.start(100);
        QTimer::singleShot(0, [this] { Fill(); });
        FLoop.exec();
        for (auto& S : FSlots)
            S->Process->Stop();
        Say(QStringLiteral("stopped: %1 done, %2 failed").arg(FDone).arg(FFailed));
        return 0;
    }

private:
    void Say(const QString& Text) const { Err(QStringLiteral("folio worker: %1\n").arg(Text)); }

    int Busy() const
    {
        int N = 0;
        for (const auto& S : FSlots)
            N += S->Job.has_value();
        return N;
    }

    // Runs Body against the database; a connection the server ended is made again once and Body tried
    // again. Other faults are said, and the caller goes on (the next tick tries again).
    template <typename F> bool Talk(const QString& What, F Body)
    {
        for (int Try = 0; Try < 2; ++Try) {
            try {
                if (!FQueue.Connected()) {
                    FQueue.Reconnect();
                    Say(QStringLiteral("the connection to the queue was lost; connected again"));
                }
                Body();
                return true;
            } catch (const std::exception& E) {
                if (Try == 0 && !FQueue.Connected())
                    continue;
                Say(QStringLiteral("%1: %2").arg(What, QString::fromUtf8(E.what())));
                return false;
            }
        }
        return false;
    }

    // Gives every idle thread a job while there are some.
    void Fill()
    {
        if (FStopping || StopAsked)
            return;
        for (auto& S : FSlots) {
            if (S->Job)
                continue;
            TQueuedJob J;
            bool Got = false;
            if (!Talk(QStringLiteral("taking a job"), [&] { Got = FQueue.Take(FName, FLease, J); }) || !Got)
                return;
            Start(*S, J);
        }
    }

    void Start(TSlot& S, const TQueuedJob& J)
    {
        S.Job = J;
        S.Clock.start();
        if (!J.Job.Valid()) {
            // Ended from the event loop: a run of such jobs must not nest one call in another.
            TJobOutcome O;
            O.Error = J.Job.Error;
            QTimer::singleShot(0, [this, &S, O] { Finished(S, O); });
            return;
        }
        // The attempt before put the output in place and vanished before recording it: the job is done.
        if (int Pages = 0;
            !J.Earlier.isEmpty() && !J.Job.Output.isEmpty() && PlacedUnder(J.Job.Output, J.Earlier, Pages)) {
            S.Made.clear();
            S.Placed = true;
            TJobOutcome O;
            O.Ok = true;
            O.Pages = Pages;
            QTimer::singleShot(0, [this, &S, O] { Finished(S, O); });
            return;
        }
        // Made under a name of this attempt's own, next to the output so that the rename stays on one file
        // system; renamed into place only while the lease holds.
        const QString Tag = QStringLiteral(".folio-%1-%2.%3").arg(J.Id).arg(J.Token.left(8), J.Job.Format);
        if (J.Job.Output.isEmpty())
            S.Made = QDir(QDir::tempPath()).filePath(QStringLiteral("folio-job") + Tag);
        else {
            const QFileInfo Out(J.Job.Output);
            S.Made = Out.dir().filePath(QLatin1Char('.') + Out.fileName() + Tag);
        }
        try {
            PrepareMadeOutput(J.Job, S.Made);
        } catch (const EPlatformError& E) {
            TJobOutcome O;
            O.Error = QString::fromUtf8(E.what());
            QTimer::singleShot(0, [this, &S, O] { Finished(S, O); });
            return;
        }
        S.Process->Run(J.Id, J.Job.CommandLine(J.Job.MadeTarget(S.Made), FExtra),
                       J.Job.Timeout > 0 ? J.Job.Timeout : FJobTimeout, J.Job.Output);
    }

    void Finished(TSlot& S, const TJobOutcome& Outcome)
    {
        const TQueuedJob J = *S.Job;
        TJobOutcome O = Outcome;
        // A message about the temporary name is about the output.
        if (!S.Made.isEmpty())
            O.Error.replace(S.Made, J.Job.Output.isEmpty() ? QStringLiteral("the result") : J.Job.Output);
        const double Seconds = S.Clock.elapsed() / 1000.0;
        const QString Made = S.Made, Output = J.Job.Output;
        const bool Placed = S.Placed;
        S.Job.reset();
        S.Made.clear();
        S.Placed = false;
        const bool IntoTable = J.Job.Output.isEmpty();
        QByteArray Bytes;
        if (O.Ok && IntoTable) {
            QFile F(Made);
            if (F.open(QIODevice::ReadOnly))
                Bytes = F.readAll();
        }
        // Should the connection break after the rename and before the commit, the second try finds the
        // report in place already.
        bool Renamed = false;
        QString PlaceError;
        const auto Commit = [&] {
            if (IntoTable || Renamed || Placed)
                return;
            try {
                MarkPlaced(Made, J.Token, O.Pages);
                PlaceOutput(J.Job, Made);
            } catch (const EPlatformError& E) {
                PlaceError = QString::fromUtf8(E.what());
                throw;
            }
            Renamed = true;
        };
        // The thread's next job is taken in the same round trip as this one is ended, and handed to its
        // process before the ending is read, so that the process works while the database is talked to.
        TJobStep Step;
        const bool TakeNext = !FStopping && !StopAsked;
        TJobEnd End;
        End.Job = &J;
        End.Ok = O.Ok;
        End.Pages = O.Pages;
        End.Result = O.Ok && IntoTable ? &Bytes : nullptr;
        End.Error = O.Error;
        try {
            if (FQueue.Connected())
                FQueue.FinishAndTake(End, Commit, FName, FLease,
                                     TakeNext ? std::function<void(const TQueuedJob&)>(
                                                    [this, &S](const TQueuedJob& Next) { Start(S, Next); })
                                              : nullptr,
                                     Step);
        } catch (const std::exception& E) {
            // Said below when the one-at-a-time path fails too.
            Q_UNUSED(E);
        }
        bool Held = Step.Held;
        if (!Step.Ended) {
            // What did not take effect is done one statement at a time, connecting again when the server
            // ended the connection.
            if (O.Ok && PlaceError.isEmpty())
                Talk(QStringLiteral("finishing job %1").arg(J.Id),
                     [&] { Held = FQueue.FinishDone(J, O.Pages, IntoTable ? &Bytes : nullptr, Commit); });
            if (!O.Ok || !PlaceError.isEmpty())
                Talk(QStringLiteral("failing job %1").arg(J.Id),
                     [&] { Held = FQueue.FinishFailed(J, O.Ok ? PlaceError : O.Error); });
        }
        if (!Step.TakeAnswered)
            Fill();
        if (Held && O.Ok && PlaceError.isEmpty()) {
            ++FDone;
            if (Placed)
                Say(QStringLiteral("job %1 done: %2 pages to %3, put in place by the attempt before, whose "
                                   "worker stopped before recording it")
                        .arg(J.Id)
                        .arg(O.Pages)
                        .arg(Output));
            else
                Say(QStringLiteral("job %1 done: %2 pages to %3 in %4 s")
                        .arg(J.Id)
                        .arg(O.Pages)
                        .arg(IntoTable ? QStringLiteral("the table") : Output)
                        .arg(Seconds, 0, 'f', 2));
        } else if (Held) {
            ++FFailed;
            Say(QStringLiteral("job %1 failed (attempt %2 of %3): %4")
                    .arg(J.Id)
                    .arg(J.Attempt)
                    .arg(J.MaxAttempts)
                    .arg(O.Ok ? PlaceError : O.Error));
        } else
            Say(QStringLiteral("job %1 was given up: its lease ran out and it is another worker's now")
                    .arg(J.Id));
        // A result kept in the table was read from its file, which goes; a job that failed, was stopped or
        // was given up leaves nothing behind. (Looking for what a killed writer left is a listing of the
        // output's folder, which a job that went well is spared: a run of thousands would pay for it on every
        // job.)
        if (Held && O.Ok && PlaceError.isEmpty()) {
            if (IntoTable)
                QFile::remove(Made);
        } else
            RemovePartialOutput(Made);
    }

    void RenewLeases()
    {
        for (auto& S : FSlots)
            if (S->Job) {
                bool Held = true;
                if (Talk(QStringLiteral("renewing the lease of job %1").arg(S->Job->Id),
                         [&] { Held = FQueue.Renew(*S->Job, FLease); }) &&
                    !Held)
                    Say(QStringLiteral("job %1: the lease ran out while it was being made").arg(S->Job->Id));
            }
    }

    QString FConnInfo;
    int FLease, FPoll, FJobTimeout;
    QStringList FExtra;
    QString FName;
    TJobQueue FQueue;
    std::vector<std::unique_ptr<TSlot>> FSlots;
    QEventLoop FLoop;
    bool FStopping = false;
    int FDone = 0, FFailed = 0;
};

int RunWorker(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--queue")}, QStringLiteral("CONNINFO")},
                              {{QStringLiteral("--threads")}, QStringLiteral("N")},
                              {{QStringLiteral("--lease")}, QStringLiteral("SECONDS")},
                              {{QStringLiteral("--poll")}, QStringLiteral("SECONDS")},
                              {{QStringLiteral("--job-timeout")}, QStringLiteral("SECONDS")},
                              {{QStringLiteral("--query-timeout")}, QStringLiteral("SECONDS")},
                              {{QStringLiteral("--max-pages")}, QStringLiteral("N")}});
    A.Words({});
    const QString ConnInfo = A.Required(QStringLiteral("--queue"));
    const int Threads = A.IntValue(QStringLiteral("--threads"), 1, 256, 1);
    const int Lease = A.IntValue(QStringLiteral("--lease"), 2, 24 * 3600, 60);
    const int Poll = A.IntValue(QStringLiteral("--poll"), 1, 3600, 2);
    const int JobTimeout = A.IntValue(QStringLiteral("--job-timeout"), 0, TBatchJob::MaxTimeout, 0);
    QStringList Extra;
    A.IntValue(QStringLiteral("--query-timeout"), 0, 24 * 3600, 300);
    A.IntValue(QStringLiteral("--max-pages"), 1, std::numeric_limits<int>::max(), 1);
    for (const QString& O : {QStringLiteral("--query-timeout"), QStringLiteral("--max-pages")})
        if (A.Has(O))
            Extra << O << A.Value(O);
    // Stopping waits for the jobs in hand: a service manager's SIGTERM (or Ctrl-C) ends the worker once
    // they are done, and their leases are never left to run out.
    struct sigaction Action = {};
    Action.sa_handler = AskStop;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGTERM, &Action, nullptr);
    sigaction(SIGINT, &Action, nullptr);
    TWorker W(ConnInfo, Threads, Lease, Poll, JobTimeout, Extra);
    return W.Run();
}

const TCommandRegistration
    Worker({QStringLiteral("worker"),
            QStringLiteral("worker --queue CONNINFO [--threads N] [--lease SECONDS] [--poll SECONDS] "
                           "[--job-timeout SECONDS] [--query-timeout SECONDS] [--max-pages N]"),
            QStringLiteral("take jobs from a PostgreSQL job queue and make them, until stopped"), RunWorker,
            QStringLiteral("Options:\n"
                           "  --queue CONNINFO         the queue's database, as for 'folio queue'\n"
                           "  --threads N              jobs made at once, each by a process of its own\n"
                           "                           (default 1)\n"
                           "  --lease SECONDS          how long a job stays this worker's without word from\n"
                           "                           it (default 60); renewed every third of it, and\n"
                           "                           taken by another worker once it ran out\n"
                           "  --poll SECONDS           how often an idle worker looks for jobs (default 2)\n"
                           "  --job-timeout SECONDS    stop a job still running after SECONDS (its process\n"
                           "                           is killed and replaced): the attempt fails with\n"
                           "                           \"timed out\". A job's own \"timeout\" wins. Default\n"
                           "                           0: no limit\n"
                           "  --query-timeout SECONDS  as for render, for every job\n"
                           "  --max-pages N            as for render, for every job\n\n"
                           "A failed job is tried again, by any worker, until its attempts are used up;\n"
                           "it then stays failed with its error ('folio queue status' lists it). SIGTERM\n"
                           "or Ctrl-C stops the worker once its current jobs are done. Each job is said\n"
                           "on standard error as it ends.\n")});

} // namespace

} // namespace folio::cli
