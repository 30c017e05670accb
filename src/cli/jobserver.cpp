// folio job-server: the process behind folio batch and folio worker that makes one report after another.
// It reads jobs from standard input, one JSON line each ({"id": 7, "args": ["render", ...]}), runs each as
// the command line it names, and answers each with one JSON line ({"id": 7, "exit": 0, "pages": 3,
// "error": "", "warnings": []}), after a first line {"ready": true} once it has started. Starting the
// program, Qt, fontconfig and the print plugin is paid once per process, and every definition is read from
// its file once and parsed afresh for each job.
//
// The reports are made one at a time, each in a process of its own per worker, rather than on threads of
// one process: the engine keeps process-wide state (the global expression environment and its activation
// count, the class registry, the run's page and time limits, the guard of input files), Qt's SQL
// connections belong to the thread that made them, and a job that brings its process down (a fault in a
// definition's handler, memory) takes only its own job with it.
#include "cli/command.h"
#include "platform/core/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace folio::cli {

namespace {

// What a failed command said, without the program's name in front: its first "folio ...: " line.
QString ErrorOf(const QString& Messages)
{
    static const QRegularExpression Head(QStringLiteral("^folio(?: [a-z-]+)*: "));
    for (const QString& L : Messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const auto M = Head.match(L); M.hasMatch())
            return L.mid(M.capturedLength());
    return Messages.trimmed();
}

bool WriteAll(int Fd, const QByteArray& Bytes)
{
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.constData() + Done, static_cast<size_t>(Bytes.size() - Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Done += N;
    }
    return true;
}

int RunJobServer(const QStringList& Args)
{
    if (!Args.isEmpty())
        throw EUsage(QStringLiteral("unexpected argument '%1'").arg(Args.first()));
    // The process that started this one decides when it ends: it dies with it (a worker killed outright
    // leaves no report half made behind it), and the signals that stop a worker reach the worker, which
    // lets the current job finish and then closes this process's input.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 1;
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    // Answers go to a descriptor of their own; whatever else writes to standard output (a library's
    // message) goes to standard error instead and cannot break a line of the protocol.
    std::fflush(stdout);
    const int Answers = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    // Started: a job's time limit runs from here, so that the start of a fresh process (the program, Qt,
    // a sanitizer's set-up on a busy machine) is never counted against the job it was started for.
    if (!WriteAll(Answers, QByteArray("{\"ready\":true}\n")))
        return 1;
    std::string Line;
    int C;
    while (true) {
        Line.clear();
        while ((C = std::fgetc(stdin)) != EOF && C != '\n')
            Line.push_back(static_cast<char>(C));
        if (Line.empty() && C == EOF)
            return 0;
        if (Line.empty())
            continue;
        const QJsonObject Job = QJsonDocument::fromJson(QByteArray::fromStdString(Line)).object();
        QStringList Words;
        for (const QJsonValue& V : Job.value(QStringLiteral("args")).toArray())
            Words << V.toString();
        // Each job starts afresh: the files an earlier job read are no inputs of this one.
        ForgetInputFiles();
        QString Messages;
        CaptureErr(&Messages);
        int Exit = Words.isEmpty() ? 2 : RunCommandLine(Words);
        // The job was made under a name of the caller's, which renames it into place afterwards; that place
        // must not be a file the job read (its definition, a table), which the command's own guard would
        // have refused.
        const QString Output = Job.value(QStringLiteral("output")).toString();
        if (Exit == 0 && !Output.isEmpty()) {
            try {
                // A folder of page images is replaced whole, and with it every image it holds.
                if (const QFileInfo Info(Output); Info.isDir() && !Info.isSymLink())
                    for (const QFileInfo& F : QDir(Output).entryInfoList(QDir::Files | QDir::Hidden))
                        RequireNotAnInput(F.filePath());
                else
                    RequireNotAnInput(Output);
            } catch (const std::exception& E) {
                Err(QStringLiteral("folio: %1\n").arg(QString::fromUtf8(E.what())));
                Exit = 1;
            }
        }
        CaptureErr(nullptr);
        QJsonObject Answer;
        Answer.insert(QStringLiteral("id"), Job.value(QStringLiteral("id")));
        Answer.insert(QStringLiteral("exit"), Exit);
        Answer.insert(QStringLiteral("pages"), Exit == 0 ? PagesOfLastBuild() : 0);
        if (Exit != 0)
            Answer.insert(QStringLiteral("error"),
                          Words.isEmpty() ? QStringLiteral("the job has no command") : ErrorOf(Messages));
        QJsonArray Warnings;
        for (const QString& L : Messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (L.contains(QLatin1String(": warning: ")))
                Warnings.append(L);
        if (!Warnings.isEmpty())
            Answer.insert(QStringLiteral("warnings"), Warnings);
        if (!WriteAll(Answers, QJsonDocument(Answer).toJson(QJsonDocument::Compact) + '\n'))
            return 1;
    }
}

const TCommandRegistration JobServer({QStringLiteral("job-server"), QStringLiteral("job-server"), QString(),
                                      RunJobServer});

} // namespace

} // namespace folio::cli
