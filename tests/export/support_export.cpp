/*
 * Builds export-test inputs. MakeTextPage records texts onto a metafile canvas, WriteReportFile
 * turns those pages into a saved report file, and Poppler runs an external command-line tool on
 * the output and returns what it printed.
 */
#include "support_export.h"

#include "platform/graphics/metafilecanvas.h"
#include "printer/pagelist.h"
#include "printer/stream.h"

#include <QProcess>
#include <QtTest>

namespace folio::test {

TMetafile MakeTextPage(const QList<TPageText>& Texts, int Width, int Height)
{
    TMetafile Picture;
    Picture.SetWidth(Width);
    Picture.SetHeight(Height);
    // Every text uses the same font, set once before drawing. Close ends recording before the
    // picture is returned.
    TMetafileCanvas Canvas(&Picture);
    Canvas.Font()->SetName(QStringLiteral("Arial"));
    Canvas.Font()->SetSize(10);
    for (const TPageText& T : Texts)
        Canvas.TextOut(T.X, T.Y, T.Text);
    Canvas.Close();
    return Picture;
}

void WriteReportFile(const QString& Path, const QList<TMetafile>& Pages)
{
    TQRPageList List;
    // Each call starts from a fresh stream. All pages are appended before the header is written
    // and the file saved.
    List.SetPageStream(std::make_unique<TQRStream>());
    for (const TMetafile& P : Pages)
        List.AppendPage(P);
    List.WriteHeader();
    List.SaveAsFile(Path);
}

QString Poppler(const QString& Tool, const QStringList& Args)
{
    QProcess P;
    P.start(Tool, Args);
    // A timeout after 60 seconds, a crash or a nonzero exit code all count as failure and return
    // an empty string.
    if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(Tool), P.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(P.readAllStandardOutput());
}

} // namespace folio::test
