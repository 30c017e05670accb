// TQRStandardPreview: printer setup, print, save and load, the handlers that reach the printer and files.
#include "export/exportfilter.h"
#include "platform/printing/printer.h"
#include "preview/printsetup.h"
#include "preview/standardpreview.h"
#include "preview/thumbgrid.h"
#include "printer/exportfilterlibrary.h"
#include "printer/printer.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>

namespace folio {

namespace {
// "desc|pattern|desc|pattern" file types as Qt name filters.
QString QtNameFilters(const QString& Filter)
{
    // Splits on '|' and takes the parts two at a time as description and pattern; an odd last part
    // is dropped. A description without '(' gets its pattern appended, so "Report
    // file(*.QRP)|*.QRP|Text|*.txt" becomes "Report file(*.QRP);;Text (*.txt)".
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Out;
    for (int I = 0; I + 1 < Parts.size(); I += 2) {
        QString Desc = Parts[I];
        if (!Desc.contains(QLatin1Char('(')))
            Desc += QStringLiteral(" (") + Parts[I + 1] + QLatin1Char(')');
        Out << Desc;
    }
    return Out.join(QStringLiteral(";;"));
}
} // namespace

// ---- printer setup, print, save, load

void TQRStandardPreview::PrintSetupClick()
{
    TQRCustomReport* R = Report();
    // Nothing is done without a report or an attached printer.
    if (!R || !FAttachedPrinter)
        return;
    Guarded([&] {
        SharedPrinter().Refresh();
        RunPrintSetup(*R);
        // The third argument is true only when the pages come from a running report rather than a
        // loaded file.
        ApplyPrintSetup(*R, *FAttachedPrinter, !PagesFromFile());
    });
}

QString& TQRStandardPreview::LastFolder()
{
    // One folder is shared by every preview window's save and load dialogs; it stays empty until
    // the first file is chosen.
    static QString Folder;
    return Folder;
}

void TQRStandardPreview::PrintClick()
{
    if (!FAttachedPrinter)
        return;
    Guarded([&] {
        // Without any printer the print would do nothing and say nothing: the device says why, in the words
        // Printer setup shows ("There is no default printer currently selected").
        TPrinter& Device = SharedPrinter();
        Device.Refresh();
        if (Device.Printers().isEmpty())
            static_cast<void>(Device.PrinterIndex());
        // Only a TQRReport whose pages were not loaded from a file is run again; a loaded file, or
        // any other report kind, prints the pages already stored.
        if (auto* R = dynamic_cast<TQRReport*>(Report()); R && !PagesFromFile())
            R->RunPrint();
        else
            FAttachedPrinter->PrintStoredPages();
    });
}

void TQRStandardPreview::SaveClick()
{
    if (!FAttachedPrinter)
        return;
    QFileDialog Dlg(this, tr("Save report"));
    Dlg.setObjectName(QStringLiteral("SaveDialog"));
    Dlg.setAcceptMode(QFileDialog::AcceptSave);
    Dlg.setFileMode(QFileDialog::AnyFile);
    // The default suffix starts as the report file's and is switched when the user picks another
    // file type.
    Dlg.setDefaultSuffix(QStringLiteral("QRP"));
    if (!LastFolder().isEmpty())
        Dlg.setDirectory(LastFolder());
    const QString Filters = QtNameFilters(BuildSaveFilter());
    Dlg.setNameFilters(Filters.split(QStringLiteral(";;")));
    // The report file comes first; each registered export filter after it, in the library's order.
    const QList<TQRExportFilterEntry> Entries = QRExportFilterLibrary().FilterEntries();
    // Maps a dialog filter to an export entry by its position: the report file at 0 gives -1, and
    // the filter at position 2 gives Entries[1]. A filter not in the list gives -2, so every
    // negative result means the report file.
    auto EntryOf = [&](const QString& NameFilter) -> int {
        return static_cast<int>(Dlg.nameFilters().indexOf(NameFilter)) - 1;
    };
    connect(&Dlg, &QFileDialog::filterSelected, &Dlg, [&](const QString& NameFilter) {
        const int E = EntryOf(NameFilter);
        Dlg.setDefaultSuffix(E >= 0 && E < Entries.size() ? Entries[E].Extension : QStringLiteral("QRP"));
    });
    // Overwrite confirmation is the dialog's default.
    if (Dlg.exec() != QDialog::Accepted || Dlg.selectedFiles().isEmpty())
        return;
    const QString Path = Dlg.selectedFiles().first();
    // The folder is remembered even if the save fails later.
    LastFolder() = QFileInfo(Path).absolutePath();
    const int E = EntryOf(Dlg.selectedNameFilter());
    Guarded([&] {
        if (E >= 0 && E < Entries.size())
            ExportReport(Entries[E], Path);
        else
            FAttachedPrinter->SaveReportFile(Path);
    });
}

void TQRStandardPreview::ExportReport(const TQRExportFilterEntry& Entry, const QString& Path)
{
    // As with the report file, nothing is written before the run is complete.
    if (!FAttachedPrinter || FAttachedPrinter->OutputState() != TQROutputState::osComplete)
        return;
    std::unique_ptr<TQRExportFilter> Filter = CreateExportFilter(Entry.Extension);
    if (!Filter)
        return;
    // Pages are numbered from 1: with 3 pages produced the list is {1, 2, 3}, and with none it is
    // empty.
    QList<int> Numbers;
    for (int N = 1; N <= FAttachedPrinter->PagesProduced(); ++N)
        Numbers.append(N);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back however ExportPages ends, including by an exception.
    struct TRestoreCursor
    {
        ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } Restore;
    ExportPages(FAttachedPrinter->PageStore(), Numbers, *Filter, Path, TQRExportOptions{});
}

void TQRStandardPreview::LoadClick()
{
    if (!FAttachedPrinter)
        return;
    QFileDialog Dlg(this, tr("Load report"));
    Dlg.setObjectName(QStringLiteral("LoadDialog"));
    Dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile lets a name be typed that matches no file, so the check after the dialog rejects
    // names that are missing or not regular files.
    Dlg.setFileMode(QFileDialog::AnyFile);
    Dlg.setNameFilter(tr("Report file") + QStringLiteral(" (*.QRP)"));
    if (!LastFolder().isEmpty())
        Dlg.setDirectory(LastFolder());
    if (Dlg.exec() != QDialog::Accepted || Dlg.selectedFiles().isEmpty())
        return;
    const QString Path = Dlg.selectedFiles().first();
    // The folder is remembered before the file is checked, so a missing file's folder is still
    // offered next time.
    LastFolder() = QFileInfo(Path).absolutePath();
    if (!QFileInfo(Path).isFile()) {
        QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), tr("File does not exist"));
        return;
    }
    Guarded([&] {
        // Loading comes first: the orientation, page count and thumbnails below are read from the
        // newly loaded pages.
        FAttachedPrinter->LoadSavedReport(Path);
        PreviewTitleText = Path;
        QRPreview->SetPageNumber(1);
        QRPreview->PageImage()->ShowPage(1);
        Landscape = FAttachedPrinter->CurrentOrientation() == TPrinterOrientation::poLandscape;
        QRPreview->LayoutImage();
        QRPreviewPageAvailable(QRPreview, 1);
        ThumbGrid->SetRow(0);
        // From here on, printing sends the stored pages instead of running the report, and the
        // save action is switched off and hidden.
        SetPagesFromFile(true);
        Print->setEnabled(true);
        SaveReport->setEnabled(false);
        SaveReport->setVisible(false);
        // The results of an earlier search belong to the pages that were replaced.
        SearchResultBox->clear();
        SearchResultBox->setEnabled(false);
        SearchTextLabel->clear();
        UpdateActions();
        LayoutThumbnails();
    });
}

} // namespace folio
