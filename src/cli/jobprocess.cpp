// TJobProcess: starting the job server, talking to it and noticing when it ended.
#include "cli/jobprocess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstring>

namespace folio::cli {

TJobProcess::TJobProcess(QObject* Parent) : QObject(Parent) {}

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
    FJobs = 0;
    FPending.clear();
    FPendingErr.clear();
    FProcess->start();
}

void TJobProcess::Run(qint64 Id, const QStringList& CommandLine)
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
    FProcess->write(QJsonDocument(Job).toJson(QJsonDocument::Compact) + '\n');
}

void TJobProcess::Stop()
{
    if (!FProcess)
        return;
    QProcess* P = FProcess;
    P->closeWriteChannel();
    if (!P->waitForFinished(-1) && P->state() != QProcess::NotRunning) {
        P->kill();
        P->waitForFinished(-1);
    }
    // Ended may have run already, and dropped the process.
    if (FProcess == P) {
        P->disconnect(this);
        FProcess = nullptr;
        P->deleteLater();
    }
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
        if (!FBusy || A.value(QStringLiteral("id")).toInteger() != FId)
            continue;
        TJobOutcome O;
        O.Ok = A.value(QStringLiteral("exit")).toInt(-1) == 0;
        O.Pages = A.value(QStringLiteral("pages")).toInt();
        O.Error = A.value(QStringLiteral("error")).toString();
        for (const QJsonValue& W : A.value(QStringLiteral("warnings")).toArray())
            O.Warnings << W.toString();
        FBusy = false;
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
    QProcess* P = FProcess;
    FProcess = nullptr;
    if (P) {
        P->disconnect(this);
        P->deleteLater();
    }
    if (!FBusy)
        return;
    FBusy = false;
    TJobOutcome O;
    O.Error =
        Status == QProcess::CrashExit
            ? QStringLiteral("the process making the report ended abnormally (it crashed or was killed)")
            : QStringLiteral("the process making the report ended (exit code %1) before it was done")
                  .arg(ExitCode);
    Q_EMIT JobDone(FId, O);
}

} // namespace folio::cli
