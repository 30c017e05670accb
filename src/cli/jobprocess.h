#pragma once
// TJobProcess: one folio job-server process, to which folio batch and folio worker hand their jobs.

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace folio::cli {

// What became of one job.
struct TJobOutcome
{
    bool Ok = false;
    int Pages = 0;
    QString Error;         // why it failed
    QStringList Warnings;  // what could not be laid out as designed, with the definition's name
    bool TimedOut = false; // stopped at its time limit
};

class TBatchJob;

// Removes what a job that did not succeed left of its output Made: the file (or folder, with what is in it)
// and the temporary files it is written through (Made.XXXXXX).
void RemovePartialOutput(const QString& Made);
// Makes the folder a job whose output is a folder is made in (under its temporary name Made).
void PrepareMadeOutput(const TBatchJob& Job, const QString& Made);
// Puts the whole output Made in the job's place, in one step: a file is renamed over the old one; a folder
// of page images takes the place of the old folder, which must hold page images only (and is removed), so
// that no folder of the user's is ever replaced. Raises EPlatformError naming the output.
void PlaceOutput(const TBatchJob& Job, const QString& Made);

// Runs jobs one at a time in a child process of this program (started on the first job, and again after it
// ended). A job's answer comes as JobDone; should the child end in the middle of a job (a crash, a kill),
// the job ends as failed with the reason. A job still running at its time limit (counted from when the
// child is ready, not from its start) is stopped by killing the child, and fails saying so; the next job gets
// a fresh child. After RecycleAfter jobs the child is replaced by a fresh one, so that what a long run leaks
// or fragments stays bounded. Each child has a temporary folder of its own (TMPDIR), removed with it, so that
// a child killed in the middle of a job leaves none of its temporary files (pages kept on disk) behind.
class TJobProcess : public QObject
{
    Q_OBJECT
public:
    explicit TJobProcess(QObject* Parent = nullptr);
    ~TJobProcess() override;

    static constexpr int RecycleAfter = 500;

    bool Busy() const { return FBusy; }
    // Hands the command line of one job to the child; JobDone(Id, ...) follows. TimeoutSeconds > 0 limits
    // the job's time. Output, when given, is where the caller will put what the job made: the job fails
    // should that be one of the job's own input files (the child knows which files it read).
    void Run(qint64 Id, const QStringList& CommandLine, double TimeoutSeconds = 0,
             const QString& Output = QString());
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
    void TimedOut();
    void StartLimit();

    void Drop();

    QProcess* FProcess = nullptr;
    std::unique_ptr<QTemporaryDir> FTemp;
    bool FBusy = false;
    qint64 FId = 0;
    double FTimeout = 0;
    QTimer FLimit;       // the current job's time limit, running once the child said it is ready
    bool FReady = false; // the child has started and reads jobs
    int FJobs = 0;       // jobs the current child was given
    QByteArray FPending, FPendingErr;
};

} // namespace folio::cli
