// folio render DEFINITION [--data DIR] -o FILE.QRP: builds a definition's report headlessly into a saved
// report file. folio definition paint DEFINITION -o FILE.png [--zoom N]: paints its design surface.
#include "cli/command.h"
#include "cli/runoptions.h"
#include "engine/report.h"
#include "expr/environment.h"
#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/core/reader.h"
#include "platform/data/dataset.h"
#include "platform/data/table.h"
#include "platform/sql/query.h"
#include "printer/messages.h"
#include "printer/pagesink.h"
#include "printer/printer.h"
#include "reports/registration.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <memory>
#include <new>
#include <unistd.h>

namespace folio::cli {

namespace {

int LastBuildPages = 0;

// The first report object of a definition's tree, parents first.
TQRCustomReport* FindReport(TComponent* C)
{
    if (auto* R = qobject_cast<TQRCustomReport*>(C))
        return R;
    for (QObject* O : C->children())
        if (auto* Child = qobject_cast<TComponent*>(O))
            if (TQRCustomReport* R = FindReport(Child))
                return R;
    return nullptr;
}

void ForEachDataSet(TComponent* C, const std::function<void(TDataSet*)>& Visit)
{
    if (auto* D = qobject_cast<TDataSet*>(C))
        Visit(D);
    for (QObject* O : C->children())
        if (auto* Child = qobject_cast<TComponent*>(O))
            ForEachDataSet(Child, Visit);
}

// The text of a definition, read from its file once per process and parsed again for every build, so that
// a process making many reports from one definition reads it once and each build gets a fresh copy of its
// components. A file that changed (size, time or file) is read again.
QString DefinitionText(const QString& FileName)
{
    struct TCached
    {
        QDateTime Modified;
        qint64 Size = -1;
        QString Canonical;
        QString Text;
    };
    static QHash<QString, TCached> Cache;
    const QFileInfo Info(FileName);
    const QString Key = Info.absoluteFilePath();
    const auto Found = Cache.constFind(Key);
    if (Found != Cache.constEnd() && Found->Modified == Info.lastModified() && Found->Size == Info.size() &&
        Found->Canonical == Info.canonicalFilePath()) {
        NoteInputFile(FileName);
        return Found->Text;
    }
    TCached Entry{Info.lastModified(), Info.size(), Info.canonicalFilePath(),
                  TReader::ReadFileText(FileName)};
    // A long batch over many definitions keeps the last few hundred.
    if (Cache.size() >= 256)
        Cache.clear();
    Cache.insert(Key, Entry);
    return Entry.Text;
}

std::unique_ptr<TComponent> LoadDefinition(const QString& FileName, TQRCustomReport*& Report)
{
    RegisterFolioClasses();
    InitializeEvaluator();
    InitMeasurementSystem();
    RequireRegularFile(FileName);
    RequireDefinitionFile(FileName);
    TReader Reader(FileName);
    std::unique_ptr<TComponent> Root(Reader.Read(DefinitionText(FileName)));
    Report = FindReport(Root.get());
    if (!Report)
        throw EPlatformError(FileName, QStringLiteral("the definition holds no report"));
    return Root;
}

// Shows the build's progress on a terminal (the printer's progress messages) as a bar with the pages made
// so far and pages per second; nothing otherwise. Redrawn at most ten times a second. Hands each stored page
// to EachPage when one is set; with a file to save to, starts saving the page store there once the first
// page is stored, so that the file is written while the report is built.
class TTerminalProgress : public QObject, public TQRPageSink
{
public:
    TTerminalProgress() : FTerminal(isatty(STDERR_FILENO)) { FClock.start(); }
    ~TTerminalProgress() override { Clear(); }
    // Takes the bar off the terminal, so that what is said next starts on a clean line.
    void Clear()
    {
        if (FShown)
            Err(QStringLiteral("\r\033[K"));
        FShown = false;
        FTerminal = false;
    }
    void SetReport(TQRCustomReport* Report) { FReport = Report; }
    void SetEachPage(TEachPage EachPage) { FEachPage = std::move(EachPage); }
    void SetSaveAs(const QString& Path) { FSaveAs = Path; }
    void PageStored(const TMetafile& Page, int PageNumber) override
    {
        if (PageNumber == 1 && !FSaveAs.isEmpty() && FReport && FReport->ReportPrinter())
            FReport->ReportPrinter()->PageStore().BeginSaveAs(FSaveAs);
        if (FEachPage)
            FEachPage(Page, PageNumber);
    }

protected:
    bool event(QEvent* E) override
    {
        if (TQRMessage::MessageOf(E) == QRMessageProgress) {
            const auto Percent = static_cast<TQRMessage*>(E)->WParam();
            const qint64 Now = FClock.elapsed();
            if (FTerminal && Percent != FLast && Now - FLastDraw >= 100) {
                const TQRPrinter* Printer = FReport ? FReport->ReportPrinter() : nullptr;
                const int Pages = Printer ? Printer->PagesProduced() : 0;
                constexpr int Width = 30;
                const int Filled = static_cast<int>(std::clamp<qintptr>(Percent, 0, 100) * Width / 100);
                Err(QStringLiteral("\r[%1%2] %3 %  %4 pages  %5 pages/s ")
                        .arg(QString(Filled, QLatin1Char('#')), QString(Width - Filled, QLatin1Char('.')))
                        .arg(Percent)
                        .arg(Pages)
                        .arg(Now > 0 ? qint64(Pages) * 1000 / Now : 0));
                FShown = true;
                FLast = Percent;
                FLastDraw = Now;
            }
            return true;
        }
        return QObject::event(E);
    }

private:
    bool FTerminal;
    bool FShown = false;
    qintptr FLast = -1;
    QElapsedTimer FClock;
    qint64 FLastDraw = 0; // the first draw waits a tenth of a second, so that short builds show nothing
    TQRCustomReport* FReport = nullptr;
    TEachPage FEachPage;
    QString FSaveAs;
};

// Runs Body, naming the definition in front of any failure it raises, whatever part of the definition
// failed (a query, a table, a handler, the output it was to write).
template <typename F> auto NamingDefinition(const QString& Definition, F Body) -> decltype(Body())
{
    try {
        return Body();
    } catch (const EDefinitionError&) {
        throw;
    } catch (const EOutputIsInput& E) {
        if (E.FileName() == Definition)
            throw;
        throw EOutputIsInput(Definition, E.Message());
    } catch (const EPlatformError& E) {
        if (E.FileName() == Definition)
            throw;
        throw EPlatformError(Definition, E.Message());
    } catch (const EQRError& E) {
        throw EPlatformError(Definition, E.Message());
    } catch (const std::bad_alloc&) {
        // The sizes outside input decides are checked where they are used; this is whatever was left.
        throw EPlatformError(Definition,
                             QStringLiteral("the report needs more memory than this machine gives"));
    }
}

// Builds the definition's report into a page-store printer; Root keeps the components alive.
std::unique_ptr<TQRPrinter> Build(const QString& Definition, const QString& DataDir,
                                  std::unique_ptr<TComponent>& Root, QObject* Progress,
                                  const std::function<void(TQRCustomReport& Report)>& Prepare = {})
{
    TQRCustomReport* Report = nullptr;
    LastBuildPages = 0;
    Root = LoadDefinition(Definition, Report);
    if (auto* Terminal = dynamic_cast<TTerminalProgress*>(Progress))
        Terminal->SetReport(Report);
    // Headless: the queue holds only progress, so it is pumped every 5 ms rather than after every record.
    TQRCustomReport::SetPumpInterval(5);
    // With a data folder every file the definition names is taken inside it, and only there.
    if (!DataDir.isEmpty()) {
        RequireFolder(DataDir, QStringLiteral("--data"));
        ForEachDataSet(Root.get(), [&](TDataSet* D) {
            if (auto* T = qobject_cast<TTable*>(D))
                T->SetDataFolder(DataDir);
            else if (auto* Q = qobject_cast<TQuery*>(D))
                Q->SetDataFolder(DataDir);
        });
    } else
        // A definition names the table folder of the machine it was made on; where that folder is missing
        // here, the user has to say where the tables are.
        ForEachDataSet(Root.get(), [&](TDataSet* D) {
            auto* T = qobject_cast<TTable*>(D);
            if (!T)
                return;
            const QString Folder = T->DatabaseName();
            // A name with a NUL is no file name at all: the table's open says so.
            if (Folder.contains(QChar(0)) || T->TableName().contains(QChar(0)))
                return;
            const QString File = T->TableFileName();
            if (!Folder.isEmpty() && !File.isEmpty() && !QFileInfo(File).dir().exists())
                throw EPlatformError(
                    Definition, QStringLiteral("the table folder %1 that the definition names for %2 does "
                                               "not exist here; give the folder of the tables with --data "
                                               "DIR")
                                    .arg(Folder, D->Name()));
        });
    // Before anything opens: a query's parameters must have their values when it first runs.
    RunParameters().ApplyTo(*Root, *Report);
    // The report's own table is opened here when no handler of the definition does it.
    if (auto* R = qobject_cast<TQRReport*>(Report))
        if (R->DataSet() && !R->DataSet()->Active())
            R->DataSet()->Open();
    if (Prepare)
        Prepare(*Report);
    auto Printer = Report->BuildToPageStore(Progress);
    QCoreApplication::processEvents();
    if (!Printer)
        throw EPlatformError(Definition, QStringLiteral("the report is already being built"));
    LastBuildPages = Printer->PagesProduced();
    // What could not be laid out as designed is said, not hidden: the pages were made regardless.
    if (!Report->RunWarnings().isEmpty())
        if (auto* Terminal = dynamic_cast<TTerminalProgress*>(Progress))
            Terminal->Clear();
    for (const QString& Warning : Report->RunWarnings())
        Err(QStringLiteral("%1: warning: %2\n").arg(Definition, Warning));
    return Printer;
}

int RunRender(const QStringList& Args)
{
    const TArguments A(
        Args, QList<TOption>{{{QStringLiteral("-o"), QStringLiteral("--output")}, QStringLiteral("FILE.QRP")},
                             {{QStringLiteral("--data")}, QStringLiteral("DIR")}} +
                  RunOptions());
    const QString Definition = A.Words({QStringLiteral("DEFINITION")}).first();
    const QString Output = A.Required(QStringLiteral("-o"));
    ApplyRunOptions(A);
    return NamingDefinition(Definition, [&] {
        // Refused before the build: writing the report over its own definition.
        NoteInputFile(Definition);
        RequireNotAnInput(Output);
        std::unique_ptr<TComponent> Root;
        TTerminalProgress Progress;
        Progress.SetSaveAs(Output);
        const auto Printer = Build(Definition, A.Value(QStringLiteral("--data")), Root, &Progress);
        Printer->SaveReportFile(Output);
        Progress.Clear();
        Err(QStringLiteral("%1 pages to %2\n").arg(Printer->PagesProduced()).arg(Output));
        return 0;
    });
}

} // namespace

int PagesOfLastBuild()
{
    return LastBuildPages;
}

void BuildDefinitionPages(const QString& Definition, const QString& DataDir,
                          const std::function<void(TQRPageList& Pages)>& Use,
                          const std::function<void(TQRCustomReport& Report)>& Prepare,
                          const TEachPage& EachPage)
{
    NamingDefinition(Definition, [&] {
        std::unique_ptr<TComponent> Root;
        TTerminalProgress Progress;
        Progress.SetEachPage(EachPage);
        const auto Printer = Build(Definition, DataDir, Root, &Progress, Prepare);
        Use(Printer->PageStore());
    });
}

namespace {

int RunPaint(const QStringList& Args)
{
    const TArguments A(Args,
                       {{{QStringLiteral("-o"), QStringLiteral("--output")}, QStringLiteral("FILE.png")},
                        {{QStringLiteral("--zoom")}, QStringLiteral("N")}});
    const QString Definition = A.Words({QStringLiteral("DEFINITION")}).first();
    const QString Output = A.Required(QStringLiteral("-o"));
    const int Zoom = A.IntValue(QStringLiteral("--zoom"), 1, 300, 100);
    return NamingDefinition(Definition, [&] {
        NoteInputFile(Definition);
        RequireNotAnInput(Output);
        TQRCustomReport* Report = nullptr;
        const auto Root = LoadDefinition(Definition, Report);
        Report->SetZoom(Zoom);
        const QImage Image = Report->PaintDesignImage();
        QByteArray Png;
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        if (!Image.save(&Buffer, "PNG"))
            throw EPlatformError(Output, QStringLiteral("cannot encode the image"));
        TOutputFile File(Output);
        File.Write(Png);
        File.Commit();
        Err(QStringLiteral("%1 x %2 pixels to %3\n").arg(Image.width()).arg(Image.height()).arg(Output));
        return 0;
    });
}

const TCommandRegistration Render(
    {QStringLiteral("render"),
     QStringLiteral("render DEFINITION [--data DIR] -o FILE.QRP %1").arg(RunOptionsUsage()),
     QStringLiteral("build a definition's report into a saved report file"), RunRender,
     QStringLiteral("Options:\n"
                    "  -o, --output FILE.QRP  the saved report file to write\n"
                    "  --data DIR             read the tables from DIR instead of "
                    "the folder the\n"
                    "                         definition names (the shipped "
                    "definitions name\n"
                    "                         d:/user/vemb/98; their sample tables "
                    "are in\n"
                    "                         build-<preset>/share/folio/data);\n"
                    "                         every file the definition names must\n"
                    "                         then lie inside DIR\n") +
         RunOptionsHelp() + QStringLiteral("\nSays \"N pages to FILE.QRP\" on standard error when done.\n")});
const TCommandRegistration Paint({QStringLiteral("definition paint"),
                                  QStringLiteral("definition paint DEFINITION -o FILE.png [--zoom N]"),
                                  QStringLiteral("paint a definition's design surface into a PNG image"),
                                  RunPaint,
                                  QStringLiteral("Options:\n"
                                                 "  -o, --output FILE.png  the image to write\n"
                                                 "  --zoom N               the zoom in percent, 1 to 300 "
                                                 "(default 100)\n")});

} // namespace

} // namespace folio::cli
