#pragma once
// TJobProcess: one folio job-server process, to which folio batch and folio worker hand their jobs.

#include <QObject>
#include <QProcess>
#include <QStringList>

namespace folio::cli {

// What became of one job.
struct TJobOutcome
{
    bool Ok = false;
    int Pages = 0;
    QString Error;        // why it failed
    QStringList Warnings; // what could not be laid out as designed, with the definition's name
};

// Runs jobs one at a time in a child process of this program (started on the first job, and again after it
// ended). A job's answer comes as JobDone; should the child end in the middle of a job (a crash, a kill),
// the job ends as failed with the reason. After RecycleAfter jobs the child is replaced by a fresh one, so
// that what a long run leaks or fragments stays bounded.
class TJobProcess : public QObject
{
    Q_OBJECT
public:
    explicit TJobProcess(QObject* Parent = nullptr);
    ~TJobProcess() override;

    static constexpr int RecycleAfter = 500;

    bool Busy() const { return FBusy; }
    // Hands the command line of one job to the child; JobDone(Id, ...) follows.
    void Run(qint64 Id, const QStringList& CommandLine);
    // Closes the child's input and waits for it to end (it ends once its current job is done).
    void Stop();

Q_SIGNALS:
    void JobDone(qint64 Id, const folio::cli::TJobOutcome& Outcome);
    // A line the child wrote on its standard error (a library's complaint), for the caller to show.
    void Said(const QString& Line);

private:
    void Start();
    void ReadAnswers();
    void ReadErrors();
    void Ended(int ExitCode, QProcess::ExitStatus Status);

    QProcess* FProcess = nullptr;
    bool FBusy = false;
    qint64 FId = 0;
    int FJobs = 0; // jobs the current child was given
    QByteArray FPending, FPendingErr;
};

} // namespace folio::cli
