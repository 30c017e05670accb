#pragma once
// The test print server's capture queue (scripts/cups-start.sh, FOLIO_CUPS_CAPTURE): the document and the
// options each job left for the printer, and whether the server still has jobs or has completed any.

#include "pdfqueue.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace folio::test {

// One job as the printer would have received it.
struct TCapturedJob
{
    QString Document;               // the PDF the printer gets
    QMap<QString, QString> Options; // the job's options ("InputSlot" -> "Manual"; a bare option maps to "")
    int Copies = 0;                 // the copies the backend is told to make itself
};

// The jobs the capture queue kept, by their document's file name (job-N.pdf).
inline QStringList CapturedDocuments(const QString& Folder)
{
    return QDir(Folder).entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
}

// Waits until the server has no job waiting or printing on any queue; false when it still has after 90 s.
inline bool WaitForIdleServer()
{
    QElapsedTimer T;
    T.start();
    while (T.elapsed() < 90000) {
        if (Tool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty())
            return true;
        QThread::msleep(200);
    }
    return false;
}

// The ids of the jobs the server completed on a queue ("Capture-3").
inline QStringList CompletedJobs(const QString& Queue)
{
    QStringList Ids;
    const QStringList Lines =
        Tool(QStringLiteral("lpstat"),
             {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), Queue})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& L : Lines)
        Ids << L.section(QLatin1Char(' '), 0, 0);
    return Ids;
}

// Waits for a job the capture queue kept that was not among Before; an empty Document when none came.
inline TCapturedJob WaitForCapturedJob(const QString& Folder, const QStringList& Before)
{
    TCapturedJob Job;
    if (!WaitForIdleServer())
        return Job;
    for (const QString& F : CapturedDocuments(Folder)) {
        if (Before.contains(F))
            continue;
        Job.Document = QDir(Folder).filePath(F);
        QFile Options(Job.Document.chopped(4) + QStringLiteral(".options"));
        if (!Options.open(QIODevice::ReadOnly))
            return Job;
        for (const QString& Line : QString::fromUtf8(Options.readAll()).split(QLatin1Char('\n'))) {
            if (Line.startsWith(QLatin1String("copies=")))
                Job.Copies = Line.mid(7).toInt();
            if (!Line.startsWith(QLatin1String("options=")))
                continue;
            static const QRegularExpression Space(QStringLiteral("\\s+"));
            for (const QString& O : Line.mid(8).split(Space, Qt::SkipEmptyParts))
                Job.Options.insert(O.section(QLatin1Char('='), 0, 0), O.section(QLatin1Char('='), 1));
        }
        return Job;
    }
    return Job;
}

// The text of each page of a PDF.
inline QStringList PdfPageTexts(const QString& Path)
{
    QStringList Pages =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!Pages.isEmpty() && Pages.last().trimmed().isEmpty())
        Pages.removeLast();
    return Pages;
}

} // namespace folio::test
