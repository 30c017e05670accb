// from-definition: runs a report from a definition file written by hand (orders.qrd next to the program).
// The definition's query has a parameter; the command line gives its value, which the report also shows
// in its title. The report goes to the default printer, or to a file with -o (PDF or a saved report file).
//
//   from-definition DEFINITION.qrd --param NAME=VALUE... [--database FILE.db] [-o OUT.pdf|OUT.qrp]

#include "engine/report.h"
#include "engine/unitbase.h"
#include "export/exportfilter.h"
#include "expr/environment.h"
#include "expr/evvalue.h"
#include "platform/core/reader.h"
#include "platform/data/dataset.h"
#include "platform/sql/query.h"
#include "printer/printer.h"
#include "reports/registration.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <memory>

using namespace folio;

namespace {

// The report of a definition: the root itself or the first report among its components.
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

void ForEachQuery(TComponent* C, const std::function<void(TQuery*)>& Visit)
{
    if (auto* Q = qobject_cast<TQuery*>(C))
        Visit(Q);
    for (QObject* O : C->children())
        if (auto* Child = qobject_cast<TComponent*>(O))
            ForEachQuery(Child, Visit);
}

int Usage()
{
    std::fprintf(stderr, "usage: from-definition DEFINITION.qrd --param NAME=VALUE... [--database FILE.db] "
                         "[-o OUT.pdf|OUT.qrp]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Printing and PDF need fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    QString Definition, Database, Output;
    QList<QPair<QString, QString>> Params;
    for (int I = 0; I < Args.size(); ++I) {
        const QString& A = Args[I];
        const bool HasValue = I + 1 < Args.size();
        if (A == QLatin1String("--param") && HasValue) {
            const QString P = Args[++I];
            const int Eq = P.indexOf(QLatin1Char('='));
            if (Eq <= 0)
                return Usage();
            Params.append({P.left(Eq), P.mid(Eq + 1)});
        } else if (A == QLatin1String("--database") && HasValue) {
            Database = Args[++I];
        } else if (A == QLatin1String("-o") && HasValue) {
            Output = Args[++I];
        } else if (!A.startsWith(QLatin1Char('-')) && Definition.isEmpty()) {
            Definition = A;
        } else {
            return Usage();
        }
    }
    if (Definition.isEmpty())
        return Usage();

    // [start-up]
    // The engine's start-up: the expression library, page measures, every class a definition may name,
    // and the export filters.
    InitializeEvaluator();
    InitMeasurementSystem();
    RegisterFolioClasses();
    RegisterExportFilters();
    // [start-up]
    int Status = 0;
    try {
        // [load]
        std::unique_ptr<TComponent> Root(TReader::ReadFile(Definition));
        TQRCustomReport* Report = FindReport(Root.get());
        if (!Report)
            throw std::runtime_error(
                qPrintable(Definition + QStringLiteral(": the definition holds no report")));
        // [load]

        // [parameters]
        // Each value becomes a variable of the report (so that expressions can print it) and the value of
        // the queries' parameter of that name. A database file named in the definition without a folder is
        // looked for next to the definition.
        const QDir DefinitionDir = QFileInfo(Definition).absoluteDir();
        // The value is given as a value, never spliced into expression text, so that no quote in it can
        // change what the expression says.
        for (const auto& [Name, Value] : Params)
            Report->SetVariableValue(Name, TQREvValue::String(Value));
        ForEachQuery(Root.get(), [&](TQuery* Q) {
            if (!Database.isEmpty())
                Q->SetDatabaseName(Database);
            else if (QFileInfo(Q->DatabaseName()).isRelative())
                Q->SetDatabaseName(DefinitionDir.filePath(Q->DatabaseName()));
            // SQLite would make an empty database where the file is missing.
            if (Q->DriverName() == QLatin1String("QSQLITE") && !QFileInfo::exists(Q->DatabaseName()))
                throw std::runtime_error(
                    qPrintable(Q->DatabaseName() +
                               QStringLiteral(": no such database (the listing example makes one)")));
            for (const auto& [Name, Value] : Params)
                if (Q->Params().FindParam(Name))
                    Q->ParamByName(Name)->SetAsString(Value);
        });
        // [parameters]

        // [output]
        auto* Listing = qobject_cast<TQRReport*>(Report);
        if (Listing && Listing->DataSet())
            Listing->DataSet()->Open();
        std::unique_ptr<TQRPrinter> Pages = Report->BuildToPageStore();
        if (!Pages)
            throw std::runtime_error("the report is already being built");
        if (Output.isEmpty()) {
            if (!Pages->PrintersAvailable())
                throw std::runtime_error("no printer is set up; give -o FILE to save the report instead");
            Pages->PrintStoredPages();
        } else if (Output.endsWith(QLatin1String(".qrp"), Qt::CaseInsensitive)) {
            Pages->SaveReportFile(Output);
        } else {
            std::unique_ptr<TQRExportFilter> Filter = CreateExportFilter(QFileInfo(Output).suffix());
            if (!Filter)
                throw std::runtime_error(
                    qPrintable(Output + QStringLiteral(": no export filter for this kind of file")));
            QList<int> Numbers;
            for (int N = 1; N <= Pages->PagesProduced(); ++N)
                Numbers.append(N);
            TQRExportOptions Options;
            Options.LastPageNumber = Pages->PagesProduced();
            ExportPages(Pages->PageStore(), Numbers, *Filter, Output, Options);
        }
        // [output]
        if (Output.isEmpty())
            std::fprintf(stderr, "from-definition: %d pages sent to the printer\n", Pages->PagesProduced());
        else
            std::fprintf(stderr, "from-definition: %d pages to %s\n", Pages->PagesProduced(),
                         qPrintable(Output));
    } catch (const std::exception& E) {
        std::fprintf(stderr, "from-definition: %s\n", E.what());
        Status = 1;
    }
    FinalizeEvaluator();
    return Status;
}
