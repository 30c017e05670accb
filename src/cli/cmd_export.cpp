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
#include "export/pngexportfilter.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/metafile.h"
#include "printer/pagelist.h"

#include <QFileInfo>
#include <algorithm>

namespace folio::cli {

namespace {

// The usage line ends with the shared run options, matching the option list that Export below
// appends with RunOptions().
const QString ExportUsage =
    QStringLiteral("export INPUT -o OUTPUT [--format pdf|png|txt|csv] [--pages 3-5] [--dpi N] [--data DIR] "
                   "[--csv-raw] ") +
    RunOptionsUsage();
const QString SearchUsage = QStringLiteral("search FILE.QRP TEXT [--match-case]");

// What an export wrote, on standard error so that the output stays the file's alone: "3 pages to x.pdf";
// for images the first and the last file.
void SayWritten(const QList<int>& Numbers, const QString& Output, bool Images)
{
    // With no page numbers recorded there is nothing to report, and no line is written.
    if (Numbers.isEmpty())
        return;
    QString Where = Output;
    if (Images) {
        // The highest number, not the last one, is passed to PageFileName, because ParsePages
        // keeps the order given: for --pages 5,2 Numbers is [5, 2] and Last is 5.
        const int Last = *std::max_element(Numbers.begin(), Numbers.end());
        Where = TQRPNGExportFilter::PageFileName(Output, Numbers.first(), Last);
        // For several images both ends are named: the file of the first number given, " .. ", then
        // the file of the last number given.
        if (Numbers.size() > 1)
            Where += QStringLiteral(" .. ") + TQRPNGExportFilter::PageFileName(Output, Numbers.last(), Last);
    }
    // The first arg fills %1 with the count and the two-string arg fills %2 and %3, so [4] gives
    // "1 page to OUT" and [1, 2, 3] gives "3 pages to OUT".
    Err(QStringLiteral("%1 %2 to %3\n")
            .arg(Numbers.size())
            .arg(Numbers.size() == 1 ? QStringLiteral("page") : QStringLiteral("pages"), Where));
}

// "3-5", "7", "2-", "-4" and lists of them separated by commas, each within 1..Count, in the order given.
bool ParsePages(const QString& Text, int Count, QList<int>& Pages, QString& Why)
{
    // Each comma-separated part is read on its own and its pages appended. With Count 10: "7"
    // gives 7, "2-" gives 2..10, "-4" gives 1..4.
    for (const QString& Part : Text.split(QLatin1Char(','))) {
        const QString P = Part.trimmed();
        const qsizetype Dash = P.indexOf(QLatin1Char('-'));
        bool Ok1 = true, Ok2 = true;
        int From, To;
        if (Dash < 0)
            From = To = P.toInt(&Ok1);
        else {
            // A missing left side means page 1 and a missing right side means Count, so a lone "-"
            // (the dash is both first and last) selects the whole report.
            From = Dash == 0 ? 1 : P.left(Dash).toInt(&Ok1);
            To = Dash == P.size() - 1 ? Count : P.mid(Dash + 1).toInt(&Ok2);
        }
        // An empty part (as in "1,,3" or a trailing comma), text that is not a number, page 0 and
        // a reversed range such as "5-3" all get the same format message.
        if (P.isEmpty() || !Ok1 || !Ok2 || From < 1 || To < From) {
            Why = QStringLiteral("--pages wants ranges such as 3-5 or 2,4-6, not '%1'").arg(Text);
            return false;
        }
        // The upper bound is checked apart from the format so that the message can give the
        // report's page count: with Count 4, "3-9" is refused here.
        if (To > Count) {
            Why = QStringLiteral("--pages %1: the report has %2 page(s)").arg(Text).arg(Count);
            return false;
        }
        // Overlaps and repeats are not merged: "1-3,2" appends 1, 2, 3, 2, and page 2 is exported
        // twice.
        for (int N = From; N <= To; ++N)
            Pages.append(N);
    }
    // Pages is appended to, not cleared; the caller passes an empty list.
    return true;
}

// Opens a saved report file as a read-only page store.
void OpenReport(TQRPageList& Pages, const QString& Path)
{
    // The path must be a regular file before the page store is asked to open it.
    RequireRegularFile(Path);
    Pages.OpenSavedFile(Path);
}

// Writes the stored pages that PageText names (all when empty) through Filter; Written receives their
// numbers. Returns the exit code.
int ExportStoredPages(TQRPageList& Pages, const QString& Input, const QString& Output,
                      const QString& PageText, int Dpi, std::unique_ptr<TQRExportFilter>& Filter,
                      QList<int>& Written);

// PDF of a whole definition: each page goes to the writer's thread as the build stores it, so that writing
// overlaps building and no page is read back. The store still takes every page; should its count end up
// different from the pages handed over, the PDF is written again from the store.
int ExportWhileBuilding(const QString& Input, const QString& Output, const QString& DataDir,
                        const QString& Format, int Dpi, std::unique_ptr<TQRExportFilter>& Filter,
                        QList<int>& Written)
{
    // The writer thread owns the filter from here on, so Filter is empty until the fallback branch
    // makes a new one.
    TQRExportOptions Options;
    Options.Dpi = Dpi;
    auto Writer = std::make_unique<TQRExportThread>(std::move(Filter), Output, Options);
    // Handed counts every page the build reports, and InOrder stays true only while each page
    // arrives numbered Handed + 1.
    int Handed = 0, Result = 0;
    bool InOrder = true;
    // The build calls the first lambda once with the finished store and the last lambda for each
    // page as it is stored; {} leaves the report callback unused.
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
                for (int N = 1; N <= Count; ++N)
                    Written.append(N);
            } else {
                // Otherwise the streamed output is dropped and, because the first filter was moved
                // into the writer, a fresh one for the same format writes every stored page (an
                // empty page text) from the store.
                Writer.reset();
                Filter = CreateExportFilter(Format);
                Result = ExportStoredPages(Pages, Input, Output, QString(), Dpi, Filter, Written);
            }
        },
        {},
        [&](const TMetafile& Page, int PageNumber) {
            // Once a page breaks the order, no later page is handed over: after 1, 2 and then 4,
            // InOrder is false for page 4 and everything after it, and the fallback above writes
            // the PDF.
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
    // A saved report file is refused with exit code 1 rather than a usage error, since the options
    // themselves were valid.
    if (!IsDefinition) {
        Err(QStringLiteral("folio: %1: CSV export needs the report definition (.qrd): a saved report file "
                           "holds only pages, which do not say which texts are detail rows\n")
                .arg(Input));
        return 1;
    }
    // --pages is a usage error here because the CSV holds rows, not pages.
    if (!PageText.isEmpty())
        throw EUsage(QStringLiteral("--pages does not apply to CSV, which holds every detail row"));
    try {
        // Finished while the build's inputs are still known, so that one of them is never replaced.
        BuildDefinitionPages(
            Input, DataDir, [&](TQRPageList&) { Csv.Finish(); },
            [&](TQRCustomReport& Report) {
                // The report callback sets up row capture so that each detail row's cells go to
                // the CSV; only then is the CSV file started. The page callback finishes it.
                CaptureDetailRows(Report, Input, [&](const QStringList& Cells) { Csv.AddRow(Cells); });
                Csv.Start(Output, TQRExportOptions());
            });
    } catch (...) {
        // Csv is the object Filter owns, so resetting Filter also destroys the CSV filter before
        // the error goes on.
        Filter.reset(); // removes what an unfinished export wrote
        throw;
    }
    // The summary counts rows, not pages: "1 row to OUT" or "12 rows to OUT".
    Err(QStringLiteral("%1 %2 to %3\n")
            .arg(Csv.RowCount())
            .arg(Csv.RowCount() == 1 ? QStringLiteral("row") : QStringLiteral("rows"), Output));
    return 0;
}

int Export(const QStringList& Args)
{
    // The export's own options come first, followed by the shared run options, which
    // ApplyRunOptions puts into effect before any file is touched.
    const TArguments A(
        Args, QList<TOption>{{{QStringLiteral("-o"), QStringLiteral("--output")}, QStringLiteral("OUTPUT")},
                             {{QStringLiteral("--format")}, QStringLiteral("pdf|png|txt|csv")},
                             {{QStringLiteral("--pages")}, QStringLiteral("3-5")},
                             {{QStringLiteral("--dpi")}, QStringLiteral("N")},
                             {{QStringLiteral("--data")}, QStringLiteral("DIR")},
                             {{QStringLiteral("--csv-raw")}, QString()}} +
                  RunOptions());
    ApplyRunOptions(A);
    const QString Input = A.Words({QStringLiteral("INPUT")}).first();
    const QString Output = A.Required(QStringLiteral("-o"));
    const QString PageText = A.Value(QStringLiteral("--pages"));
    const QString DataDir = A.Value(QStringLiteral("--data"));
    // --dpi must lie between 1 and 2400 and is 96 when not given. The same value goes to the PDF
    // path's options as well.
    const int Dpi = A.IntValue(QStringLiteral("--dpi"), 1, 2400, 96);
    QString Format = A.Value(QStringLiteral("--format")).toLower();
    // Refused before anything is read or built: writing over the input itself.
    NoteInputFile(Input);
    RequireNotAnInput(Output);
    // The filters must be registered before CreateExportFilter can find one by name.
    RegisterExportFilters();
    // Without --format the output's extension chooses, in any case: "out.PDF" gives "pdf". An
    // output with no extension leaves Format empty, and the message then asks for --format.
    if (Format.isEmpty())
        Format = QFileInfo(Output).suffix().toLower();
    std::unique_ptr<TQRExportFilter> Filter = CreateExportFilter(Format);
    if (!Filter)
        throw EUsage(Format.isEmpty()
                         ? QStringLiteral("cannot tell the format from '%1'; give --format").arg(Output)
                         : QStringLiteral("unknown format '%1'").arg(Format));
    // Whether PNG images are written is noted now, because Filter is moved into a writer or reset
    // before SayWritten runs.
    const bool Images = qobject_cast<TQRPNGExportFilter*>(Filter.get()) != nullptr;
    // A definition is built first; a saved report file is read as it is.
    const bool IsDefinition =
        QFileInfo(Input).suffix().compare(QLatin1String("qrd"), Qt::CaseInsensitive) == 0;
    // CSV leaves before the page paths: it reads detail rows from the build and never reads pages.
    if (auto* Csv = qobject_cast<TQRCSVExportFilter*>(Filter.get())) {
        Csv->SetRawCells(A.Has(QStringLiteral("--csv-raw")));
        return ExportDetailRows(Input, Output, DataDir, IsDefinition, PageText, *Csv, Filter);
    }
    int Result = 0;
    QList<int> Written;
    // Pages are streamed while building only for a whole PDF of a definition. A page selection,
    // another format or a saved report file goes through the page store.
    if (IsDefinition && PageText.isEmpty() && qobject_cast<TQRPDFExportFilter*>(Filter.get())) {
        Result = ExportWhileBuilding(Input, Output, DataDir, Format, Dpi, Filter, Written);
    } else {
        // The same export runs on the store either way: the one a build produces, or the one
        // opened from a saved file.
        const auto ExportFrom = [&](TQRPageList& Pages) {
            Result = ExportStoredPages(Pages, Input, Output, PageText, Dpi, Filter, Written);
        };
        if (IsDefinition) {
            BuildDefinitionPages(Input, DataDir, ExportFrom);
        } else {
            TQRPageList Pages;
            OpenReport(Pages, Input);
            ExportFrom(Pages);
        }
    }
    // Said once the build's progress bar is gone.
    if (Result == 0)
        SayWritten(Written, Output, Images);
    return Result;
}

int ExportStoredPages(TQRPageList& Pages, const QString& Input, const QString& Output,
                      const QString& PageText, int Dpi, std::unique_ptr<TQRExportFilter>& Filter,
                      QList<int>& Written)
{
    // An empty store exits with 1 before --pages is parsed, so a range given for an empty report
    // is not reported as wrong.
    const int Count = Pages.StoredPageCount();
    if (Count < 1) {
        Err(QStringLiteral("folio: %1: the report has no pages\n").arg(Input));
        return 1;
    }
    QList<int> Numbers;
    // Without --pages every stored page is exported, from 1 to Count in order.
    if (PageText.isEmpty())
        for (int N = 1; N <= Count; ++N)
            Numbers.append(N);
    else {
        QString Why;
        // A bad range is a usage error, thrown after the report was opened, since the check needs
        // its page count.
        if (!ParsePages(PageText, Count, Numbers, Why))
            throw EUsage(Why);
    }
    TQRExportOptions Options;
    Options.Dpi = Dpi;
    // Progress counts the selected pages, including repeats, not the stored ones.
    TProgress Progress(static_cast<int>(Numbers.size()));
    if (qobject_cast<TQRPDFExportFilter*>(Filter.get())) {
        // Reading and checking the next pages overlaps converting the earlier ones.
        Options.LastPageNumber = *std::max_element(Numbers.begin(), Numbers.end());
        TQRExportThread Writer(std::move(Filter), Output, Options);
        int Done = 0;
        for (int N : std::as_const(Numbers)) {
            // A page for which ReadPage gives nothing is not handed to the writer, and no progress
            // step is taken for it.
            if (const std::unique_ptr<TMetafile> Page = Pages.ReadPage(N)) {
                Writer.AddPage(*Page, N);
                Progress.Step(++Done);
            }
        }
        Writer.Finish();
        Progress.Done();
        Written = Numbers;
        return 0;
    }
    try {
        // The other formats convert the pages on this thread. ExportPages reports how many pages
        // are done, and that count drives the progress bar.
        ExportPages(Pages, Numbers, *Filter, Output, Options, [&](int Done) { Progress.Step(Done); });
    } catch (...) {
        // The progress bar is closed before the error goes on, so that the error message is not
        // printed over it.
        Progress.Done();
        Filter.reset(); // removes what an unfinished export wrote
        throw;
    }
    Progress.Done();
    Written = Numbers;
    return 0;
}

int Search(const QStringList& Args)
{
    // --match-case takes no value; without it the search ignores case.
    const TArguments A(Args, {{{QStringLiteral("--match-case")}, QString()}});
    const QStringList Words = A.Words({QStringLiteral("FILE.QRP"), QStringLiteral("TEXT")});
    const QString File = Words[0], Text = Words[1];
    const bool MatchCase = A.Has(QStringLiteral("--match-case"));
    TQRPageList Pages;
    OpenReport(Pages, File);
    const int Count = Pages.StoredPageCount();
    TProgress Progress(Count);
    QString Found;
    // Every stored page is read in turn. A page that cannot be read is skipped but still counts as
    // a progress step.
    for (int N = 1; N <= Count; ++N) {
        const std::unique_ptr<TMetafile> Page = Pages.ReadPage(N);
        if (Page && PageContainsText(Text, *Page, MatchCase))
            Found += QStringLiteral("Page %1\n").arg(N);
        Progress.Step(N);
    }
    Progress.Done();
    Out(Found.isEmpty() ? QStringLiteral("No matching text\n") : Found);
    // As grep: 1 when nothing matched, so that scripts can test for it.
    return Found.isEmpty() ? 1 : 0;
}

// INPUT may be a definition or a saved report file; Export tells them apart by the .qrd extension.
const TCommandRegistration ExportCommand(TCommand{
    QStringLiteral("export"), ExportUsage,
    QStringLiteral(
        "write the pages of a saved report file, or of a definition built over its tables, as PDF, "
        "PNG images, text or CSV"),
    Export,
    QStringLiteral("INPUT is a saved report file (.QRP) or a report definition (.qrd), which is\n"
                   "built first.\n\n"
                   "Options:\n"
                   "  -o, --output OUTPUT  the file to write; its extension chooses the format\n"
                   "  --format FORMAT      pdf, png (one image a page: OUT-1.png, OUT-2.png ...),\n"
                   "                       txt (page texts in reading order, a form feed between\n"
                   "                       pages) or csv (the detail rows of a definition's run)\n"
                   "  --pages RANGES       only these pages: 3-5, 7, 2-, -4 or lists such as 1,3-5\n"
                   "  --dpi N              resolution of PNG images, 1 to 2400 (default 96)\n"
                   "  --data DIR           read a definition's tables from DIR (the shipped\n"
                   "                       definitions need it: build-<preset>/share/folio/data);\n"
                   "                       every file the definition names must then lie inside DIR\n"
                   "  --csv-raw            write CSV cells as they are (by default a cell that a\n"
                   "                       spreadsheet would run as a formula gets a leading ')\n") +
        RunOptionsHelp() +
        QStringLiteral("\n"
                       "Says \"N pages to OUTPUT\" on standard error when done; a failed export leaves no\n"
                       "output file behind.\n")});
// Search works only on saved report files: OpenReport opens FILE.QRP as a page store and builds
// nothing.
const TCommandRegistration SearchCommand(TCommand{
    QStringLiteral("search"), SearchUsage,
    QStringLiteral("list the pages that contain a text, as the preview's search does"), Search,
    QStringLiteral("Options:\n"
                   "  --match-case  tell capitals from small letters\n\n"
                   "Prints one \"Page N\" line for each page whose text records contain TEXT, or\n"
                   "\"No matching text\". Exits with 0 when a page matched and 1 when none did.\n")});

} // namespace

} // namespace folio::cli
