#pragma once
// Runs the folio tool as a program and collects what it printed; every run is checked to have finished.

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QtTest>

namespace test {

// What one run of the tool gave.
struct TCliRun
{
    bool Finished = false;
    int ExitCode = -1;
    QString Out;
    QString Err;
};

inline TCliRun RunFolioProcess(const QStringList& Args, const QByteArray& Input = {}, int TimeoutMs = 60000)
{
    TCliRun R;
    QProcess P;
    P.start(QStringLiteral(FOLIO_CLI), Args);
    if (!P.waitForStarted(TimeoutMs))
        return R;
    if (!Input.isEmpty())
        P.write(Input);
    P.closeWriteChannel();
    R.Finished = P.waitForFinished(TimeoutMs) && P.exitStatus() == QProcess::NormalExit;
    if (!R.Finished && P.state() != QProcess::NotRunning) {
        P.kill();
        P.waitForFinished();
    }
    R.ExitCode = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

// What a folder holds, hidden entries too, by name.
inline QStringList FolderEntries(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The images a PNG output folder Name of N pages holds.
inline QStringList PageImageNames(const QString& Name, int Pages)
{
    QStringList L;
    for (int I = 1; I <= Pages; ++I)
        L << QStringLiteral("%1-%2.png").arg(Name).arg(I);
    return L;
}

} // namespace test

// Runs the tool with Args into the TCliRun variable Run and fails the test unless it finished normally (no
// hang, no crash).
#define FOLIO_RUN(Run, ...)                                                                                  \
    const ::test::TCliRun Run = ::test::RunFolioProcess(__VA_ARGS__);                                        \
    QVERIFY2(Run.Finished, qPrintable(QStringLiteral("folio did not finish normally; stderr:\n") + Run.Err))
