#pragma once
// The CUPS PDF queue from tests: running the spooler's tools and waiting for the PDF a job writes.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace folio::test {

// Output of a helper program, or an empty string when it cannot run.
inline QString Tool(const QString& Program, const QStringList& Args)
{
    QProcess P;
    P.start(Program, Args);
    if (!P.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(P.readAllStandardOutput());
}

inline QStringList PdfFiles(const QString& Folder)
{
    return QDir(Folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Waits until the queue "PDF" is empty and a PDF that was not there before is written; returns its path.
inline QString WaitForNewPdf(const QString& Folder, const QStringList& Before)
{
    QElapsedTimer T;
    T.start();
    while (T.elapsed() < 90000) {
        QThread::msleep(300);
        if (!Tool(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("PDF")})
                 .trimmed()
                 .isEmpty())
            continue;
        for (const QString& F : PdfFiles(Folder)) {
            const QString Path = QDir(Folder).filePath(F);
            if (!Before.contains(F) && QFileInfo(Path).size() > 0)
                return Path;
        }
    }
    return QString();
}

} // namespace folio::test
