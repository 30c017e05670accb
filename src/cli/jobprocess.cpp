// TJobProcess: starting the job server, talking to it and noticing when it ended.
#include "cli/jobprocess.h"

#include "cli/batchjob.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace folio::cli {

void RemovePartialOutput(const QString& Made)
{
    if (Made.isEmpty())
        return;
    const QFileInfo Info(Made);
    if (Info.isDir() && !Info.isSymLink())
        QDir(Made).removeRecursively();
    else
        QFile::remove(Made);
    // QSaveFile writes through "NAME.XXXXXX"; a process killed in the middle leaves that behind. Made is a
    // name of the caller's own, so nothing else starts with it.
    const QDir Folder = Info.dir();
    for (const QString& Name :
         Folder.entryList({Info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
        QFile::remove(Folder.filePath(Name));
}

void PrepareMadeOutput(const TBatchJob& Job, const QString& Made)
{
    if (!Job.OutputIsFolder())
        return;
    // The name is this process's own: one already there is what an earlier process of the same number left.
    if (const QFileInfo Left(Made); Left.isDir() && !Left.isSymLink())
        QDir(Made).removeRecursively();
    if (!QDir().mkdir(Made))
        throw EPlatformError(Job.Output, QStringLiteral("cannot make the folder %1 beside it: %2")
                                             .arg(QFileInfo(Made).fileName(), SystemErrorText(errno)));
}

void PlaceOutput(const TBatchJob& Job, const QString& Made)
{
    const QByteArray From = QFile::encodeName(Made), To = QFile::encodeName(Job.Output);
    const auto Fail = [&](const QString& Why) {
        throw EPlatformError(Job.Output, QStringLiteral("cannot put the report in place: %1").arg(Why));
    };
    if (!Job.OutputIsFolder()) {
        if (::rename(From.constData(), To.constData()) != 0)
            Fail(SystemErrorText(errno));
        return;
    }
    // A folder is renamed only where there is none (a rename never replaces a folder that has something in
    // it), or swapped with the images of an earlier run, which then go with the temporary name. A file
    // system without these kinds of rename (NFS) gets the same in steps.
    const auto Unsupported = [] { return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP; };
    if (::renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (Unsupported()) {
        if (!QFileInfo::exists(Job.Output) && ::rename(From.constData(), To.constData()) == 0)
            return;
        errno = EEXIST;
    }
    if (errno != EEXIST && errno != ENOTEMPTY)
        Fail(SystemErrorText(errno));
    if (TBatchJob::PageImages(Job.Output) < 0)
        Fail(QStringLiteral("there is a file or folder of that name that is not a folder of page images "
                            "(NAME-1.png, NAME-2.png ...); it is left as it is"));
    if (::renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_EXCHANGE) == 0) {
        QDir(Made).removeRecursively();
        return;
    }
    if (!Unsupported())
        Fail(SystemErrorText(errno));
    const QByteArray Aside = From + ".old";
    if (::rename(To.constData(), Aside.constData()) != 0)
        Fail(SystemErrorText(errno));
    if (::rename(From.constData(), To.constData()) != 0) {
        const int Error = errno;
        ::rename(Aside.constData(), To.constData());
        Fail(SystemErrorText(Error));
    }
    QDir(QFile::decodeName(Aside)).removeRecursively();
}

TJobProcess::TJobProcess(QObject* Parent) : QObject(Parent)
{
    FLimit.setSingleShot(true);
    FLimit.setTimerType(Qt::CoarseTimer);
    connect(&FLimit, &QTimer::timeout, this, &TJobProcess::TimedOut);
}

TJobProcess::~TJobProcess()
{
    Stop();
}

void TJobProcess::Start()
{
    FProcess = new QProcess(this);
    FProcess->setProgram(QCoreApplication::applicationFilePath());
    FProcess->setArguments({QStringLiteral("job-server")});
    connect(FProcess, &QProcess::readyReadStandardOutput, this, &TJobProcess::ReadAnswers);
    connect(FProcess, &QProcess::readyReadStandardError, this, &TJobProcess::ReadErrors);
    connect(FProcess, &QProcess::finished, this, &TJobProcess::Ended);
    // A program that cannot be started never "finishes": its job fails all the same.
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError E) {
        if (E == QProcess::FailedToStart)
            QMetaObject::invokeMethod(
                this, [this] { Ended(-1, QProcess::CrashExit); }, Qt::QueuedConnection);
    });
    FTemp =
        std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("folio-job-XXXXXX")));
    if (FTemp->isValid()) {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("TMPDIR"), FTemp->path());
        FProcess->setProcessEnvironment(Env);
    }
    FJobs = 0;
    FReady = false;
    FPending.clear();
    FPendingErr.clear();
    FProcess->start();
}

void TJobProcess::Run(qint64 Id, const QStringList& CommandLine, double TimeoutSeconds, const QString& Output)
{
    if (FProcess && FJobs >= RecycleAfter)
        Stop();
    if (!FProcess)
        Start();
    FBusy = true;
    FId = Id;
    ++FJobs;
    QJsonObject Job;
    Job.insert(QStringLiteral("id"), Id);
    Job.insert(QStringLiteral("args"), QJsonArray::fromStringList(CommandLine));
    if (!Output.isEmpty())
        Job.insert(QStringLiteral("output"), Output);
    FTimeout = TimeoutSeconds;
    FLimit.stop();
    if (FReady)
        StartLimit();
    FProcess->write(QJsonDocument(Job).toJson(QJsonDocument::Compact) + '\n');
    // QProcess holds what it is given until the event loop runs again; a caller that goes on to other work
    // (a worker recording the last job in the database) would keep the child idle until then. The line fits
    // the pipe, which the child empties between jobs, so this returns at once.
    FProcess->waitForBytesWritten(1000);
}

void TJobProcess::StartLimit()
{
    if (FBusy && FTimeout > 0)
        FLimit.start(static_cast<int>(std::min(FTimeout * 1000.0, 2.0e9)));
}

void TJobProcess::Stop()
{
    FLimit.stop();
    if (!FProcess)
        return;
    QProcess* P = FProcess;
    P->closeWriteChannel();
    if (!P->waitForFinished(-1) && P->state() != QProcess::NotRunning) {
        P->kill();
        P->waitForFinished(-1);
    }
    // Ended may have run already, and dropped the process.
    if (FProcess == P)
        Drop();
}

void TJobProcess::Drop()
{
    QProcess* P = FProcess;
    FProcess = nullptr;
    if (P) {
        P->disconnect(this);
        P->deleteLater();
    }
    FTemp.reset();
}

void TJobProcess::ReadAnswers()
{
    if (!FProcess)
        return;
    FPending += FProcess->readAllStandardOutput();
    qsizetype End;
    while ((End = FPending.indexOf('\n')) >= 0) {
        const QByteArray Line = FPending.left(End);
        FPending.remove(0, End + 1);
        const QJsonObject A = QJsonDocument::fromJson(Line).object();
        if (A.value(QStringLiteral("ready")).toBool()) {
            // The child has started; the job it was given meanwhile has its time from now.
            FReady = true;
            StartLimit();
            continue;
        }
        if (!FBusy || A.value(QStringLiteral("id")).toInteger() != FId)
            continue;
        TJobOutcome O;
        O.Ok = A.value(QStringLiteral("exit")).toInt(-1) == 0;
        O.Pages = A.value(QStringLiteral("pages")).toInt();
        O.Error = A.value(QStringLiteral("error")).toString();
        for (const QJsonValue& W : A.value(QStringLiteral("warnings")).toArray())
            O.Warnings << W.toString();
        FBusy = false;
        FLimit.stop();
        Q_EMIT JobDone(FId, O);
    }
}

void TJobProcess::ReadErrors()
{
    if (!FProcess)
        return;
    FPendingErr += FProcess->readAllStandardError();
    qsizetype End;
    while ((End = FPendingErr.indexOf('\n')) >= 0) {
        const QString Line = QString::fromUtf8(FPendingErr.left(End));
        FPendingErr.remove(0, End + 1);
        Q_EMIT Said(Line);
    }
}

void TJobProcess::Ended(int ExitCode, QProcess::ExitStatus Status)
{
    // The last answer may still be in the pipe.
    ReadAnswers();
    ReadErrors();
    Drop();
    if (!FBusy)
        return;
    FBusy = false;
    FLimit.stop();
    TJobOutcome O;
    O.Error =
        Status == QProcess::CrashExit
            ? QStringLiteral("the process making the report ended abnormally (it crashed or was killed)")
            : QStringLiteral("the process making the report ended (exit code %1) before it was done")
                  .arg(ExitCode);
    Q_EMIT JobDone(FId, O);
}

void TJobProcess::TimedOut()
{
    if (!FBusy || !FProcess)
        return;
    // The child may be anywhere in the job (a query, a loop of a definition's): only killing it stops it
    // for sure. Its output was never renamed into place; what it wrote is the caller's to remove.
    FProcess->disconnect(this);
    FProcess->kill();
    FProcess->waitForFinished(10000);
    Drop();
    FBusy = false;
    TJobOutcome O;
    O.TimedOut = true;
    O.Error = QStringLiteral("timed out after %1 s").arg(FTimeout);
    Q_EMIT JobDone(FId, O);
}

} // namespace folio::cli
