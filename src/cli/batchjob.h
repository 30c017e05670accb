#pragma once
// TBatchJob: one report to make, as a line of a jobs file (JSON) describes it, for folio batch and the queue.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace folio::cli {

// {"definition": "report1.qrd", "data": "DIR", "params": {"NAME": "VALUE"}, "output": "out/r1.pdf",
//  "format": "pdf", "timeout": 60}: data, params and timeout may be left out, format comes from the output's
// extension when absent.
// Relative paths are taken relative to the folder of the jobs file. A job without an output (the queue
// only) keeps its result in the queue's table and must name its format.
class TBatchJob
{
public:
    int Line = 0; // in the jobs file, from 1
    QString Definition;
    QString Data;
    QList<QPair<QString, QString>> Params;
    QString Output;
    QString Format;     // qrp, pdf, png, txt or csv
    double Timeout = 0; // seconds the job may take; 0: as the run says
    QString Error;      // why the line is no job (it then fails with this message)

    bool Valid() const { return Error.isEmpty(); }

    // Reads one line. BaseDir resolves relative paths; OutputRequired says whether a job must name its
    // output (a batch) or may leave it to the queue. A fault is kept in Error, never raised.
    static TBatchJob FromJson(const QByteArray& Line, int LineNumber, const QString& BaseDir,
                              bool OutputRequired);
    // The lines of a jobs file with something on them; raises EPlatformError naming the file when it cannot
    // be read.
    static QList<TBatchJob> ReadFile(const QString& FileName, bool OutputRequired);

    // The job as JSON again, its paths as given to FromJson after resolving.
    QJsonObject ToJson() const;
    // The command line of the tool that makes it into OutputPath (render for a saved report file, export for
    // the rest), with the run options Extra added.
    QStringList CommandLine(const QString& OutputPath, const QStringList& Extra = {}) const;
    // Whether a complete output of this job is already at its path: a saved report file that opens with its
    // pages, a PDF with its end marker, a text or CSV file, a folder of page images. Outputs are written
    // under a temporary name and renamed when whole, so a run that was interrupted leaves nothing here that
    // looks whole and is not.
    bool OutputIsWhole() const;
    // PNG makes an image a page: its output names a folder, made whole under a temporary name and renamed
    // into place, which holds NAME-1.png, NAME-2.png ... (NAME: the folder's name without ".png").
    bool OutputIsFolder() const { return Format == QLatin1String("png"); }
    // Where the tool writes when the job is made under the temporary name Made (a file, or a folder).
    QString MadeTarget(const QString& Made) const;
    // The number of page images in Folder when it holds nothing else (files NAME-N.png for a folder NAME
    // or NAME.png), else -1.
    static qsizetype PageImages(const QString& Folder);
    static constexpr int MaxTimeout = 7 * 24 * 3600;
    // The formats a job may ask for.
    static QStringList Formats();
};

} // namespace folio::cli
