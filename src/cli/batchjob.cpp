// TBatchJob: reading job lines and turning them into command lines.
#include "cli/batchjob.h"

#include "export/pngexportfilter.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "printer/pagelist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace folio::cli {

namespace {

// An empty path stays empty, so a job without "data" does not become the jobs file's folder. A
// relative path is taken from BaseDir, e.g. "out/a.pdf" under /jobs gives /jobs/out/a.pdf.
QString Resolve(const QString& BaseDir, const QString& Path)
{
    return Path.isEmpty() || QFileInfo(Path).isAbsolute() ? Path : QDir(BaseDir).filePath(Path);
}

// A parameter's value as text: JSON texts, numbers and true/false are taken; the definition types it.
bool ValueText(const QJsonValue& V, QString& Text)
{
    // Null values, arrays and objects return false, and FromJson then refuses the job.
    switch (V.type()) {
    case QJsonValue::String:
        Text = V.toString();
        return true;
    case QJsonValue::Bool:
        Text = V.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    case QJsonValue::Double: {
        // 3.0 gives "3" and 2.5 gives "2.5". The bound keeps the cast within qint64 and below
        // 2^53, above which doubles stop holding every whole number, so 1e20 goes through 'g' and
        // comes out as "1e+20".
        const double D = V.toDouble();
        // Whole numbers without a fraction, so that a whole-number parameter takes them.
        if (D == std::floor(D) && std::abs(D) < 9.0e15)
            Text = QString::number(static_cast<qint64>(D));
        else
            Text = QString::number(D, 'g', 17);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// FromJson checks a format against this list, and its error message quotes the list in this order.
QStringList TBatchJob::Formats()
{
    return {QStringLiteral("qrp"), QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("txt"),
            QStringLiteral("csv")};
}

// Bad input never throws: the job comes back with Error set and Line kept for reporting. The
// checks run in order (JSON, object, known fields, text types, NUL, definition, output, params,
// timeout, format), the first failure ends the read, and paths are resolved only at the end.
TBatchJob TBatchJob::FromJson(const QByteArray& Line, int LineNumber, const QString& BaseDir,
                              bool OutputRequired)
{
    TBatchJob J;
    J.Line = LineNumber;
    QJsonParseError Parse;
    const QJsonDocument Doc = QJsonDocument::fromJson(Line, &Parse);
    if (Parse.error != QJsonParseError::NoError) {
        J.Error =
            QStringLiteral("not JSON: %1 at character %2").arg(Parse.errorString()).arg(Parse.offset + 1);
        return J;
    }
    if (!Doc.isObject()) {
        J.Error = QStringLiteral("a job is a JSON object {\"definition\": ..., \"output\": ...}");
        return J;
    }
    const QJsonObject O = Doc.object();
    static const QStringList Known{QStringLiteral("definition"), QStringLiteral("data"),
                                   QStringLiteral("params"),     QStringLiteral("output"),
                                   QStringLiteral("format"),     QStringLiteral("timeout")};
    for (auto It = O.begin(); It != O.end(); ++It)
        if (!Known.contains(It.key())) {
            J.Error = QStringLiteral("unknown field \"%1\" (a job has %2)")
                          .arg(It.key(), Known.join(QStringLiteral(", ")));
            return J;
        }
    for (const QString& Key : {QStringLiteral("definition"), QStringLiteral("data"), QStringLiteral("output"),
                               QStringLiteral("format")})
        if (O.contains(Key) && !O.value(Key).isString()) {
            J.Error = QStringLiteral("\"%1\" must be a text").arg(Key);
            return J;
        }
    J.Definition = O.value(QStringLiteral("definition")).toString();
    J.Data = O.value(QStringLiteral("data")).toString();
    J.Output = O.value(QStringLiteral("output")).toString();
    // Lower-cased, so "PDF" matches the list.
    J.Format = O.value(QStringLiteral("format")).toString().toLower();
    // A NUL would end the name early in the system's calls: "a.pdf\0x" is no name at all.
    for (const QString* S : {&J.Definition, &J.Data, &J.Output})
        if (S->contains(QChar(0))) {
            J.Error = QStringLiteral("a path holds a NUL character");
            return J;
        }
    if (J.Definition.isEmpty()) {
        J.Error = QStringLiteral("the job names no \"definition\"");
        return J;
    }
    // With OutputRequired false a job may lack an output, but it must then name its format and
    // cannot be PNG.
    if (J.Output.isEmpty() && OutputRequired) {
        J.Error = QStringLiteral("the job names no \"output\"");
        return J;
    }
    if (O.contains(QStringLiteral("params"))) {
        const QJsonValue P = O.value(QStringLiteral("params"));
        if (!P.isObject()) {
            J.Error = QStringLiteral("\"params\" must be an object {\"NAME\": \"VALUE\"}");
            return J;
        }
        const QJsonObject Params = P.toObject();
        for (auto It = Params.begin(); It != Params.end(); ++It) {
            QString Text;
            if (!ValueText(It.value(), Text)) {
                J.Error =
                    QStringLiteral("parameter %1: a value is a text, a number or true/false").arg(It.key());
                return J;
            }
            J.Params.append({It.key(), Text});
        }
    }
    if (O.contains(QStringLiteral("timeout"))) {
        // Seconds, as a number; a week is more than any report should take.
        const QJsonValue T = O.value(QStringLiteral("timeout"));
        // Written as !(> 0) so that 0 and negative numbers fail. Text such as "60" is not a number
        // here and is refused.
        if (!T.isDouble() || !(T.toDouble() > 0) || T.toDouble() > MaxTimeout) {
            J.Error =
                QStringLiteral("\"timeout\" must be a number of seconds above 0, up to %1").arg(MaxTimeout);
            return J;
        }
        J.Timeout = T.toDouble();
    }
    // Without "format" the output's suffix decides: "out/Report.PDF" gives "pdf".
    if (J.Format.isEmpty())
        J.Format = QFileInfo(J.Output).suffix().toLower();
    if (J.Format.isEmpty()) {
        J.Error = J.Output.isEmpty()
                      ? QStringLiteral("a job without \"output\" must name its \"format\"")
                      : QStringLiteral("cannot tell the format from \"%1\"; give \"format\"").arg(J.Output);
        return J;
    }
    if (!Formats().contains(J.Format)) {
        J.Error =
            QStringLiteral("unknown format \"%1\" (%2)").arg(J.Format, Formats().join(QStringLiteral(", ")));
        return J;
    }
    if (J.Format == QLatin1String("png") && J.Output.isEmpty()) {
        J.Error = QStringLiteral("PNG makes one file a page and needs an \"output\"");
        return J;
    }
    // Resolved after every check, so the error messages above show the paths as written.
    J.Definition = Resolve(BaseDir, J.Definition);
    J.Data = Resolve(BaseDir, J.Data);
    J.Output = Resolve(BaseDir, J.Output);
    return J;
}

// Every physical line, blank or overlong, advances Number, so a job's Line is its line in the
// file. Only a failure to open or read the file throws; bad lines become jobs with Error set.
QList<TBatchJob> TBatchJob::ReadFile(const QString& FileName, bool OutputRequired)
{
    RequireRegularFile(FileName);
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EPlatformError(FileName, F.errorString());
    const QString BaseDir = QFileInfo(FileName).absolutePath();
    QList<TBatchJob> Jobs;
    int Number = 0;
    // A line is a job; a jobs file of millions of lines is read as it goes, one line at a time, and a line
    // longer than a job can sensibly be is refused rather than held.
    constexpr qint64 MaxLine = 1024 * 1024;
    while (!F.atEnd()) {
        QByteArray Line = F.readLine(MaxLine + 1);
        ++Number;
        // A read of more than MaxLine bytes with no newline means an overlong line. The rest of it
        // is read and dropped in pieces up to its newline, and one error job stands for the whole
        // line.
        if (Line.size() > MaxLine && !Line.endsWith('\n')) {
            while (!F.atEnd() && !F.readLine(MaxLine).endsWith('\n')) {
            }
            TBatchJob J;
            J.Line = Number;
            J.Error = QStringLiteral("the line is longer than %1 bytes").arg(MaxLine);
            Jobs.append(J);
            continue;
        }
        // Lines of only white space are skipped but still counted.
        Line = Line.trimmed();
        if (Line.isEmpty())
            continue;
        Jobs.append(FromJson(Line, Number, BaseDir, OutputRequired));
    }
    if (F.error() != QFileDevice::NoError)
        throw EPlatformError(FileName, F.errorString());
    return Jobs;
}

// Definition and format are always written. Empty data and output, no params, and a Timeout of 0
// or less are left out, and parameter values go out as texts.
QJsonObject TBatchJob::ToJson() const
{
    QJsonObject O;
    O.insert(QStringLiteral("definition"), Definition);
    if (!Data.isEmpty())
        O.insert(QStringLiteral("data"), Data);
    if (!Params.isEmpty()) {
        QJsonObject P;
        for (const auto& [Name, Value] : Params)
            P.insert(Name, Value);
        O.insert(QStringLiteral("params"), P);
    }
    if (!Output.isEmpty())
        O.insert(QStringLiteral("output"), Output);
    O.insert(QStringLiteral("format"), Format);
    if (Timeout > 0)
        O.insert(QStringLiteral("timeout"), Timeout);
    return O;
}

// For format pdf, data /d and param N=3 this gives export --format pdf -o OUT --data /d --param
// N=3, then Extra, then -- and the definition. Format qrp uses render without --format.
QStringList TBatchJob::CommandLine(const QString& OutputPath, const QStringList& Extra) const
{
    QStringList A;
    if (Format == QLatin1String("qrp"))
        A << QStringLiteral("render");
    else
        A << QStringLiteral("export") << QStringLiteral("--format") << Format;
    A << QStringLiteral("-o") << OutputPath;
    if (!Data.isEmpty())
        A << QStringLiteral("--data") << Data;
    for (const auto& [Name, Value] : Params)
        A << QStringLiteral("--param") << Name + QLatin1Char('=') + Value;
    // After "--" a definition named "-x.qrd" stays a file.
    A << Extra << QStringLiteral("--") << Definition;
    return A;
}

// When the output is a folder, the made path is a folder and the target is the output's own name
// inside it: Output "pages" and Made "/tmp/x" give "/tmp/x/pages".
QString TBatchJob::MadeTarget(const QString& Made) const
{
    return OutputIsFolder() ? QDir(Made).filePath(QFileInfo(Output).fileName()) : Made;
}

// Returns -1 unless Folder is a real folder, not a link, whose every entry is a plain file that
// IsPageFileName accepts for Folder/<its own name>. Otherwise it returns the count, which is 0
// when the folder is empty.
qsizetype TBatchJob::PageImages(const QString& Folder)
{
    const QFileInfo Info(Folder);
    if (!Info.isDir() || Info.isSymLink())
        return -1;
    // The images an export to FOLDER/NAME writes, as MadeTarget has it.
    const QString Target = QDir(Folder).filePath(Info.fileName());
    const QFileInfoList Entries =
        QDir(Folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& E : Entries)
        if (!E.isFile() || E.isSymLink() || !TQRPNGExportFilter::IsPageFileName(Target, E.fileName()))
            return -1;
    return Entries.size();
}

// Judges whether an existing output looks finished. A page folder needs at least one image and a
// file must be non-empty; a qrp must open with stored pages, and a pdf must start with %PDF- and
// hold %%EOF near its end. Other formats need only a non-empty file.
bool TBatchJob::OutputIsWhole() const
{
    if (Output.isEmpty())
        return false;
    if (OutputIsFolder())
        return PageImages(Output) > 0;
    const QFileInfo Info(Output);
    if (!Info.isFile() || Info.size() == 0)
        return false;
    if (Format == QLatin1String("qrp")) {
        try {
            TQRPageList Pages;
            Pages.OpenSavedFile(Output);
            return Pages.StoredPageCount() > 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    if (Format == QLatin1String("pdf")) {
        QFile F(Output);
        if (!F.open(QIODevice::ReadOnly) || !F.read(5).startsWith("%PDF-"))
            return false;
        // Only the last 1024 bytes are searched: a 3000-byte file is read from 1976, and a shorter
        // one from the start.
        F.seek(std::max<qint64>(0, F.size() - 1024));
        return F.readAll().contains("%%EOF");
    }
    return true;
}

} // namespace folio::cli
