// folio export / search: stored pages of a saved report file to PDF, PNG or text; finding text on pages.
#include "cli/command.h"
#include "cli/detailrows.h"
#include "cli/progress.h"
#include "cli/runoptions.h"
#include "export/csvexportfilter.h"
#include "export/exportfilter.h"
#include "export/exportthread.h"
#include "export/pagetext.h"
#include "export/pdfexportfilter.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/metafile.h"
#include "printer/pagelist.h"

#include <QFileInfo>
#include <algorithm>

namespace folio::cli {

namespace {

const QString ExportUsage = QStringLiteral("export INPUT.QRP -o OUTPUT [--format pdf|png|txt|csv] [--pages "
                                           "3-5] [--dpi N] [--data DIR] [--csv-raw] ") +
                            RunOptionsUsage();
const QString SearchUsage = QStringLiteral("search FILE.QRP TEXT [--match-case]");

int Usage(const QString& Why, const QString& Line)
{
    Err(QStringLiteral("folio: %1\nusage: folio %2\n").arg(Why, Line));
    return 2;
}

// "3-5", "7", "2-", "-4" and lists of them separated by commas, each within 1..Count, in the order given.
bool ParsePages(const QString& Text, int Count, QList<int>& Pages, QString& Why)
{
    for (const QString& Part : Text.split(QLatin1Char(','))) {
        const QString P = Part.trimmed();
        const qsizetype Dash = P.indexOf(QLatin1Char('-'));
        bool Ok1 = true, Ok2 = true;
        int From, To;
        if (Dash < 0)
            From = To = P.toInt(&Ok1);
        else {
            From = Dash == 0 ? 1 : P.left(Dash).toInt(&Ok1);
            To = Dash == P.size() - 1 ? Count : P.mid(Dash + 1).toInt(&Ok2);
        }
        if (P.isEmpty() || !Ok1 || !Ok2 || From < 1 || To < From) {
            Why = QStringLiteral("--pages wants ranges such as 3-5 or 2,4-6, not '%1'").arg(Text);
            return false;
        }
        if (To > Count) {
            Why = QStringLiteral("--pages %1: the report has %2 page(s)").arg(Text).arg(Count);
            return false;
        }
        for (int N = From; N <= To; ++N)
            Pages.append(N);
    }
    return true;
}

// Opens a saved report file as a read-only page store.
void OpenReport(TQRPageList& Pages, const QString& Path)
{
    RequireRegularFile(Path);
    Pages.OpenSavedFile(Path);
}

int ExportStoredPages(TQRPageList& Pages, const QString& Input, const QString& Output,
                      const QString& PageText, int Dpi, std::unique_ptr<TQRExportFilter>& Filter);

// PDF of a whole definition: each page goes to the writer's thread as the build stores it, so that writing
// overlaps building and no page is read back. The store still takes every page; should its count end up
// different from the pages handed over, the PDF is written again from the store.
int ExportWhileBuilding(const QString& Input, const QString& Output, const QString& DataDir,
                        const QString& Format, int Dpi, std::unique_ptr<TQRExportFilter>& Filter)
{
    TQRExportOptions Options;
    Options.Dpi = Dpi;
    auto Writer = std::make_unique<TQRExportThread>(std::move(Filter), Output, Options);
    int Handed = 0, Result = 0;
    bool InOrder = true;
    BuildDefinitionPages(
        Input, DataDir,
        [&](TQRPageList& Pages) {
            const int Count = Pages.StoredPageCount();
            if (Count < 1) {
                Writer.reset(); // removes what was written
                Err(QStringLiteral("folio: %1: the report has no pages\n").arg(Input));
                Result = 1;
            } else if (InOrder && Count == Handed) {
                Writer->Finish();
            } else {
                Writer.reset();
                Filter = CreateExportFilter(Format);
                Result = ExportStoredPages(Pages, Input, Output, QString(), Dpi, Filter);
            }
        },
        {},
        [&](const TMetafile& Page, int PageNumber) {
            InOrder = InOrder && PageNumber == Handed + 1;
            ++Handed;
            if (InOrder)
                Writer->AddPage(Page, PageNumber);
        });
    return Result;
}

// CSV: the rows of the detail band, caught while the definition is built; the pages are not read.
int ExportDetailRows(const QString& Input, const QString& Output, const QString& DataDir, bool IsDefinition,
                     const QString& PageText, TQRCSVExportFilter& Csv,
                     std::unique_ptr<TQRExportFilter>& Filter)
{
    if (!IsDefinition) {
        Err(QStringLiteral("folio: %1: CSV export needs the report definition (.qrd): a saved report file "
                           "holds only pages, which do not say which texts are detail rows\n")
                .arg(Input));
        return 1;
    }
    if (!PageText.isEmpty())
        return Usage(QStringLiteral("--pages does not apply to CSV, which holds every detail row"),
                     ExportUsage);
    try {
        BuildDefinitionPages(
            Input, DataDir, [&](TQRPageList&) { Csv.Finish(); },
            [&](TQRCustomReport& Report) {
                CaptureDetailRows(Report, Input, [&](const QStringList& Cells) { Csv.AddRow(Cells); });
                Csv.Start(Output, TQRExportOptions());
            });
    } catch (...) {
        Filter.reset(); // removes what an unfinished export wrote
        throw;
    }
    return 0;
}

int Export(const QStringList& Args)
{
    QString Input, Output, Format, PageText, DataDir;
    int Dpi = 96;
    bool CsvRaw = false;
    for (int I = 0; I < Args.size(); ++I) {
        const QString& A = Args[I];
        const bool HasValue = I + 1 < Args.size();
        QString Why;
        if (ParseRunOption(Args, I, Why)) {
            if (!Why.isEmpty())
                return Usage(Why, ExportUsage);
        } else if ((A == QLatin1String("-o") || A == QLatin1String("--output")) && HasValue)
            Output = Args[++I];
        else if (A == QLatin1String("--format") && HasValue)
            Format = Args[++I].toLower();
        else if (A == QLatin1String("--pages") && HasValue)
            PageText = Args[++I];
        else if (A == QLatin1String("--data") && HasValue)
            DataDir = Args[++I];
        else if (A == QLatin1String("--csv-raw"))
            CsvRaw = true;
        else if (A == QLatin1String("--dpi") && HasValue) {
            bool Ok = false;
            Dpi = Args[++I].toInt(&Ok);
            if (!Ok || Dpi < 1 || Dpi > 2400)
                return Usage(
                    QStringLiteral("--dpi wants a whole number from 1 to 2400, not '%1'").arg(Args[I]),
                    ExportUsage);
        } else if (Input.isEmpty() && !A.startsWith(QLatin1Char('-')))
            Input = A;
        else
            return Usage(QStringLiteral("unexpected argument '%1'").arg(A), ExportUsage);
    }
    if (Input.isEmpty() || Output.isEmpty())
        return Usage(QStringLiteral("export needs an input file and -o OUTPUT"), ExportUsage);
    // Refused before anything is read or built: writing over the input itself.
    NoteInputFile(Input);
    RequireNotAnInput(Output);
    RegisterExportFilters();
    if (Format.isEmpty())
        Format = QFileInfo(Output).suffix().toLower();
    std::unique_ptr<TQRExportFilter> Filter = CreateExportFilter(Format);
    if (!Filter)
        return Usage(Format.isEmpty()
                         ? QStringLiteral("cannot tell the format from '%1'; give --format").arg(Output)
                         : QStringLiteral("unknown format '%1'").arg(Format),
                     ExportUsage);
    // A definition is built first; a saved report file is read as it is.
    const bool IsDefinition =
        QFileInfo(Input).suffix().compare(QLatin1String("qrd"), Qt::CaseInsensitive) == 0;
    if (auto* Csv = qobject_cast<TQRCSVExportFilter*>(Filter.get())) {
        Csv->SetRawCells(CsvRaw);
        return ExportDetailRows(Input, Output, DataDir, IsDefinition, PageText, *Csv, Filter);
    }
    if (IsDefinition && PageText.isEmpty() && qobject_cast<TQRPDFExportFilter*>(Filter.get()))
        return ExportWhileBuilding(Input, Output, DataDir, Format, Dpi, Filter);
    int Result = 0;
    const auto ExportFrom = [&](TQRPageList& Pages) {
        Result = ExportStoredPages(Pages, Input, Output, PageText, Dpi, Filter);
    };
    if (IsDefinition) {
        BuildDefinitionPages(Input, DataDir, ExportFrom);
    } else {
        TQRPageList Pages;
        OpenReport(Pages, Input);
        ExportFrom(Pages);
    }
    return Result;
}

int ExportStoredPages(TQRPageList& Pages, const QString& Input, const QString& Output,
                      const QString& PageText, int Dpi, std::unique_ptr<TQRExportFilter>& Filter)
{
    const int Count = Pages.StoredPageCount();
    if (Count < 1) {
        Err(QStringLiteral("folio: %1: the report has no pages\n").arg(Input));
        return 1;
    }
    QList<int> Numbers;
    if (PageText.isEmpty())
        for (int N = 1; N <= Count; ++N)
            Numbers.append(N);
    else {
        QString Why;
        if (!ParsePages(PageText, Count, Numbers, Why))
            return Usage(Why, ExportUsage);
    }
    TQRExportOptions Options;
    Options.Dpi = Dpi;
    TProgress Progress(static_cast<int>(Numbers.size()));
    if (qobject_cast<TQRPDFExportFilter*>(Filter.get())) {
        // Reading and checking the next pages overlaps converting the earlier ones.
        Options.LastPageNumber = *std::max_element(Numbers.begin(), Numbers.end());
        TQRExportThread Writer(std::move(Filter), Output, Options);
        int Done = 0;
        for (int N : std::as_const(Numbers)) {
            if (const std::unique_ptr<TMetafile> Page = Pages.ReadPage(N)) {
                Writer.AddPage(*Page, N);
                Progress.Step(++Done);
            }
        }
        Writer.Finish();
        Progress.Done();
        return 0;
    }
    try {
        ExportPages(Pages, Numbers, *Filter, Output, Options, [&](int Done) { Progress.Step(Done); });
    } catch (...) {
        Progress.Done();
        Filter.reset(); // removes what an unfinished export wrote
        throw;
    }
    Progress.Done();
    return 0;
}

int Search(const QStringList& Args)
{
    QString File, Text;
    bool MatchCase = false, HaveText = false;
    for (const QString& A : Args) {
        if (A == QLatin1String("--match-case"))
            MatchCase = true;
        else if (File.isEmpty())
            File = A;
        else if (!HaveText) {
            Text = A;
            HaveText = true;
        } else
            return Usage(QStringLiteral("unexpected argument '%1'").arg(A), SearchUsage);
    }
    if (File.isEmpty() || !HaveText)
        return Usage(QStringLiteral("search needs a file and a text"), SearchUsage);
    TQRPageList Pages;
    OpenReport(Pages, File);
    const int Count = Pages.StoredPageCount();
    TProgress Progress(Count);
    QString Found;
    for (int N = 1; N <= Count; ++N) {
        const std::unique_ptr<TMetafile> Page = Pages.ReadPage(N);
        if (Page && PageContainsText(Text, *Page, MatchCase))
            Found += QStringLiteral("Page %1\n").arg(N);
        Progress.Step(N);
    }
    Progress.Done();
    Out(Found.isEmpty() ? QStringLiteral("No matching text\n") : Found);
    return 0;
}

const TCommandRegistration ExportCommand(TCommand{
    QStringLiteral("export"), ExportUsage,
    QStringLiteral("write the pages of a saved report as PDF, PNG images "
                   "or text"),
    Export});
const TCommandRegistration SearchCommand(TCommand{
    QStringLiteral("search"), SearchUsage,
    QStringLiteral("list the pages that contain a text, as the preview's "
                   "search does"),
    Search});

} // namespace

} // namespace folio::cli
