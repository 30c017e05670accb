#pragma once
// TQRStandardPreview: the preview window with toolbar, thumbnails, search results, page view and status bar.

#include "platform/core/visibility.h"
#include "preview/preview.h"
#include "printer/exportfilterlibrary.h"
#include "printer/printer.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <exception>

class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace folio {

class TQRPrinter;
class TThumbGrid;

// The report title of the preview being opened, or the file name of the last loaded file (status panel 2).
extern FOLIO_EXPORT QString PreviewTitleText;
// Re-entry guards between page changes and thumbnail selection, shared by every preview window.
extern FOLIO_EXPORT bool RowSetByCode;
extern FOLIO_EXPORT bool PagingInProgress;

// The window in which the user looks at a prepared report. It follows a running build through its
// preview control's page-available and progress notices; Print and Load wait until the build is complete,
// and the window refuses to close while the build runs.
class FOLIO_EXPORT TQRStandardPreview : public QMainWindow
{
    Q_OBJECT
public:
    TQRStandardPreview(QWidget* Owner, TQRPrinter* Printer);
    ~TQRStandardPreview() override;

    // ---- components
    QToolBar* ToolBar1 = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QTabWidget* Tabs = nullptr;
    QWidget* TabThumbs = nullptr;
    TThumbGrid* ThumbGrid = nullptr;
    QWidget* TabSearchResult = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* SearchTextLabel = nullptr;
    QListWidget* SearchResultBox = nullptr;
    QSplitter* Splitter2 = nullptr;
    TQRPreview* QRPreview = nullptr;

    QAction* ZoomFit = nullptr;
    QAction* ZoomToWidth = nullptr;
    QAction* Zoom100 = nullptr;
    QAction* FirstPage = nullptr;
    QAction* PreviousPage = nullptr;
    QAction* nextPage = nullptr;
    QAction* LastPage = nullptr;
    QAction* GotoPageButton = nullptr;
    QAction* FindButton = nullptr;
    QAction* PrintSetup = nullptr;
    QAction* Print = nullptr;
    QAction* SaveReport = nullptr;
    QAction* LoadReport = nullptr;
    QToolButton* ExitButton = nullptr;

    // ---- fields
    TQRPrinter* AttachedPrinter() const { return FAttachedPrinter; }
    bool Landscape = false;
    int LastProgress = 0;
    int ThumbTextHeight = 0;
    int ThumbImageHeight = 0;
    int ThumbImageWidth = 0;
    int ThumbOffsetX = 0;
    bool ShowThumbs = true;
    bool ShowSearch = true;
    TQRZoomState InitialZoom = TQRZoomState::qrZoomToFit;

    // ---- operations
    void UpdateStatus();
    void GoToPage(int N);
    void LayoutThumbnails();
    // Asks for a search text; false when the user cancelled.
    bool AskSearchText(QString& Text, bool& MatchCase);

    // ---- handlers
    void ZoomToFitClick();
    void ZoomToWidthClick();
    void ZoomTo100Click();
    void FirstPageClick();
    void PrevPageClick();
    void NextPageClick();
    void LastPageClick();
    void GotoPageButtonClick();
    void FindButtonClick();
    void SearchResultBoxClick();
    void PrintSetupClick();
    void PrintClick();
    void SaveClick();
    void LoadClick();
    void ExitClick();
    // Handles a key as the window sees it before the focused control; true when it was used.
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void QRPreviewPageAvailable(QObject* Sender, int PageNum);
    void QRPreviewProgressUpdate(QObject* Sender, int Progress);
    void ThumbGridDrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect);
    void ThumbGridSelectCell(int ACol, int ARow);

    // The report of the attached printer, when a report made it.
    TQRCustomReport* Report() const;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Shows a failure of a handler the way the application shows its errors, and goes on.
    template <typename F> void Guarded(F&& Action)
    {
        try {
            Action();
        } catch (const std::exception& E) {
            QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                                  QString::fromUtf8(E.what()));
        }
    }
    // Enables what needs pages (save, print, search, the thumbnails) only while there are any: a window whose
    // build failed, or has not produced a page yet, offers nothing to act on and shows no page count.
    void UpdateActions();
    // The folder the save and load dialogs open in: the one last chosen in either.
    static QString& LastFolder();

    void FormCreate();
    void BuildComponents();
    void Opening();
    void ApplyInitialZoom(int ZoomValue);
    // Writes every stored page through the export filter of Entry into Path.
    void ExportReport(const TQRExportFilterEntry& Entry, const QString& Path);

    QPointer<TQRPrinter> FAttachedPrinter;
    QActionGroup* FZoomGroup = nullptr;
    QSize FNormalSize;               // the report's preview width and height
    bool FRestoreNormalSize = false; // opened maximised: restoring goes back to FNormalSize
};

} // namespace folio
