// folio render DEFINITION [--data DIR] -o FILE.QRP: builds a definition's report headlessly into a saved
// report file. folio definition paint DEFINITION -o FILE.png [--zoom N]: paints its design surface.
#include "cli/command.h"
#include "engine/report.h"
#include "expr/environment.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/core/reader.h"
#include "platform/data/dataset.h"
#include "printer/messages.h"
#include "printer/pagesink.h"
#include "printer/printer.h"
#include "reports/registration.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <memory>
#include <unistd.h>

namespace folio::cli {

namespace {

struct TArgs
{
    QString Definition;
    QString Output;
    QString Data;
    int Zoom = 100;
    bool Ok = false;
};

// Parses "FILE -o OUT [--data DIR] [--zoom N]" in any order; WithData/WithZoom say which options exist.
TArgs Parse(const QStringList& Args, bool WithData, bool WithZoom, const QString& Usage)
{
    TArgs A;
    for (int I = 0; I < Args.size(); ++I) {
        const QString& W = Args[I];
        const bool HasValue = I + 1 < Args.size();
        if ((W == QLatin1String("-o") || W == QLatin1String("--output")) && HasValue)
            A.Output = Args[++I];
        else if (WithData && W == QLatin1String("--data") && HasValue)
            A.Data = Args[++I];
        else if (WithZoom && W == QLatin1String("--zoom") && HasValue) {
            bool Number = false;
            A.Zoom = Args[++I].toInt(&Number);
            if (!Number || A.Zoom < 1 || A.Zoom > 300) {
                Err(QStringLiteral("folio: --zoom takes a percentage from 1 to 300\n"));
                return A;
            }
        } else if (!W.startsWith(QLatin1Char('-')) && A.Definition.isEmpty())
            A.Definition = W;
        else {
            Err(QStringLiteral("usage: folio %1\n").arg(Usage));
            return A;
        }
    }
    if (A.Definition.isEmpty() || A.Output.isEmpty()) {
        Err(QStringLiteral("usage: folio %1\n").arg(Usage));
        return A;
    }
    A.Ok = true;
    return A;
}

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

std::unique_ptr<TComponent> LoadDefinition(const QString& FileName, TQRCustomReport*& Report)
{
    RegisterFolioClasses();
    InitializeEvaluator();
    InitMeasurementSystem();
    RequireRegularFile(FileName);
    std::unique_ptr<TComponent> Root(TReader::ReadFile(FileName));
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
    // Takes the bar off the terminal, so that a message can start on a clean line.
    void Clear()
    {
        if (FShown)
            Err(QStringLiteral("\r\033[K"));
        FShown = false;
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

// Builds the definition's report into a page-store printer; Root keeps the components alive.
std::unique_ptr<TQRPrinter> Build(const QString& Definition, const QString& DataDir,
                                  std::unique_ptr<TComponent>& Root, QObject* Progress,
                                  const std::function<void(TQRCustomReport& Report)>& Prepare = {})
{
    TQRCustomReport* Report = nullptr;
    Root = LoadDefinition(Definition, Report);
    if (auto* Terminal = dynamic_cast<TTerminalProgress*>(Progress))
        Terminal->SetReport(Report);
    // Headless: the queue holds only progress, so it is pumped every 5 ms rather than after every record.
    TQRCustomReport::SetPumpInterval(5);
    if (!DataDir.isEmpty())
        ForEachDataSet(Root.get(), [&](TDataSet* D) {
            if (D->metaObject()->indexOfProperty("DatabaseName") >= 0)
                D->setProperty("DatabaseName", DataDir);
        });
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
    const QString Usage = QStringLiteral("render DEFINITION [--data DIR] -o FILE.QRP");
    const TArgs A = Parse(Args, true, false, Usage);
    if (!A.Ok)
        return 2;
    std::unique_ptr<TComponent> Root;
    TTerminalProgress Progress;
    Progress.SetSaveAs(A.Output);
    const auto Printer = Build(A.Definition, A.Data, Root, &Progress);
    Printer->SaveReportFile(A.Output);
    Out(QStringLiteral("%1 pages\n").arg(Printer->PagesProduced()));
    return 0;
}

} // namespace

void BuildDefinitionPages(const QString& Definition, const QString& DataDir,
                          const std::function<void(TQRPageList& Pages)>& Use,
                          const std::function<void(TQRCustomReport& Report)>& Prepare,
                          const TEachPage& EachPage)
{
    std::unique_ptr<TComponent> Root;
    TTerminalProgress Progress;
    Progress.SetEachPage(EachPage);
    const auto Printer = Build(Definition, DataDir, Root, &Progress, Prepare);
    Use(Printer->PageStore());
}

namespace {

int RunPaint(const QStringList& Args)
{
    const QString Usage = QStringLiteral("definition paint DEFINITION -o FILE.png [--zoom N]");
    const TArgs A = Parse(Args, false, true, Usage);
    if (!A.Ok)
        return 2;
    TQRCustomReport* Report = nullptr;
    const auto Root = LoadDefinition(A.Definition, Report);
    Report->SetZoom(A.Zoom);
    const QImage Image = Report->PaintDesignImage();
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    if (!Image.save(&Buffer, "PNG"))
        throw EPlatformError(A.Output, QStringLiteral("cannot encode the image"));
    TOutputFile File(A.Output);
    File.Write(Png);
    File.Commit();
    Out(QStringLiteral("%1 x %2 pixels\n").arg(Image.width()).arg(Image.height()));
    return 0;
}

const TCommandRegistration
    Render({QStringLiteral("render"), QStringLiteral("render DEFINITION [--data DIR] -o FILE.QRP"),
            QStringLiteral("build a definition's report into a saved report file"), RunRender});
const TCommandRegistration Paint({QStringLiteral("definition paint"),
                                  QStringLiteral("definition paint DEFINITION -o FILE.png [--zoom N]"),
                                  QStringLiteral("paint a definition's design surface into a PNG image"),
                                  RunPaint});

} // namespace

} // namespace folio::cli
