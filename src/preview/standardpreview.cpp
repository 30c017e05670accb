// TQRStandardPreview: the window, its opening, paging, keys, search, following the run and thumbnails.
#include "preview/standardpreview.h"

#include "preview/drawpageimage.h"
#include "preview/previewicons.h"
#include "preview/searchdlg.h"
#include "preview/thumbgrid.h"
#include "printer/printer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace folio {

// Set by Opening from the report title and written into status panel 2 by every UpdateStatus call.
// Because it is one global, each open window shows whichever value was set last.
QString PreviewTitleText;
// GoToPage holds this while it moves the thumbnail row. ThumbGridSelectCell then ignores the
// selection that the move causes, instead of changing the page a second time.
bool RowSetByCode = false;
// Held while the Up and Down keys change page and while ThumbGridSelectCell changes page.
// Selection notices that arrive in that time are ignored.
bool PagingInProgress = false;

namespace {
// Sets a flag for the life of the object.
struct TFlagScope
{
    bool& Flag;
    bool Old;
    // Keeping the previous value lets scopes nest. When an inner scope ends inside an outer one,
    // the flag stays true until the outer scope ends.
    explicit TFlagScope(bool& F) : Flag(F), Old(F) { Flag = true; }
    ~TFlagScope() { Flag = Old; }
};

// The integer at the front of a text: optional blanks, an optional sign, digits; 0 when there are none.
long long LeadingInteger(const QString& Text)
{
    // Worked examples: "  -12ab" skips the blanks, takes the minus, reads 12 and stops at 'a',
    // giving -12. "abc" and "" give 0.
    int I = 0;
    while (I < Text.size() && Text[I].isSpace())
        ++I;
    bool Negative = false;
    if (I < Text.size() && (Text[I] == QLatin1Char('-') || Text[I] == QLatin1Char('+')))
        Negative = Text[I++] == QLatin1Char('-');
    long long V = 0;
    for (; I < Text.size() && Text[I] >= QLatin1Char('0') && Text[I] <= QLatin1Char('9'); ++I)
        V = qMin<long long>(V * 10 + (Text[I].unicode() - '0'), 1LL << 40);
    return Negative ? -V : V;
}

} // namespace

// The order matters. BuildComponents creates every widget, FormCreate hooks the event filter and
// the grid resize, and the printer is stored before Opening because Opening reads it directly and
// through Report().
TQRStandardPreview::TQRStandardPreview(QWidget* Owner, TQRPrinter* Printer) : QMainWindow(Owner)
{
    setObjectName(QStringLiteral("QRStandardPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildComponents();
    FormCreate();
    FAttachedPrinter = Printer;
    Opening();
}

TQRStandardPreview::~TQRStandardPreview()
{
    // Removes the application-wide filter installed in FormCreate, so events stop reaching this
    // window once it is destroyed.
    qApp->removeEventFilter(this);
}

void TQRStandardPreview::BuildComponents()
{
    // The stored layout: 833 by 601, centred, staying on top, key preview, hints, button face.
    resize(833, 601);
    setBackgroundRole(QPalette::Button);
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(11);
    F.setStyleHint(QFont::SansSerif);
    setFont(F);
    // Only a default. When a report exists, Opening replaces it with the report's form style.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Actions start without text. Opening later copies each action's tooltip into its text. Image
    // is an index passed to PreviewIcon.
    auto AddButton = [this](const char* Name, int Image, bool Check = false) {
        auto* A = new QAction(PreviewIcon(Image), QString(), this);
        A->setObjectName(QLatin1String(Name));
        A->setCheckable(Check);
        ToolBar1->addAction(A);
        return A;
    };
    ToolBar1->addSeparator(); // ToolButton1
    // An exclusive group, so checking one zoom action unchecks the other two. ApplyInitialZoom
    // checks the one matching the starting zoom.
    FZoomGroup = new QActionGroup(this);
    FZoomGroup->setExclusive(true);
    ZoomFit = AddButton("ZoomFit", 0, true);
    ZoomToWidth = AddButton("ZoomToWidth", 2, true);
    Zoom100 = AddButton("Zoom100", 1, true);
    for (QAction* A : {ZoomFit, ZoomToWidth, Zoom100})
        FZoomGroup->addAction(A);
    ToolBar1->addSeparator(); // Spacer3
    FirstPage = AddButton("FirstPage", 3);
    PreviousPage = AddButton("PreviousPage", 4);
    nextPage = AddButton("nextPage", 5);
    LastPage = AddButton("LastPage", 6);
    ToolBar1->addSeparator(); // Spacer2
    GotoPageButton = AddButton("GotoPageButton", 12);
    FindButton = AddButton("FindButton", 11);
    ToolBar1->addSeparator(); // Spacer1
    PrintSetup = AddButton("PrintSetup", 7);
    Print = AddButton("Print", 8);
    // Stays disabled until the build is complete. Opening enables it when the build is already
    // complete, and QRPreviewPageAvailable enables it when completion arrives later.
    Print->setEnabled(false);
    ToolBar1->addSeparator(); // Spacer4
    SaveReport = AddButton("SaveReport", 10);
    LoadReport = AddButton("LoadReport", 9);
    // Only QRPreviewPageAvailable enables this, once the build reports complete.
    LoadReport->setEnabled(false);
    ToolBar1->addSeparator(); // Spacer5
    // A text button rather than an icon action. Opening gives it the caption "&Close" and its
    // tooltip.
    ExitButton = new QToolButton(ToolBar1);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    ExitButton->setAutoRaise(true);
    ExitButton->setMinimumSize(40, 22);
    ToolBar1->addWidget(ExitButton);

    connect(ZoomFit, &QAction::triggered, this, &TQRStandardPreview::ZoomToFitClick);
    connect(ZoomToWidth, &QAction::triggered, this, &TQRStandardPreview::ZoomToWidthClick);
    connect(Zoom100, &QAction::triggered, this, &TQRStandardPreview::ZoomTo100Click);
    connect(FirstPage, &QAction::triggered, this, &TQRStandardPreview::FirstPageClick);
    connect(PreviousPage, &QAction::triggered, this, &TQRStandardPreview::PrevPageClick);
    connect(nextPage, &QAction::triggered, this, &TQRStandardPreview::NextPageClick);
    connect(LastPage, &QAction::triggered, this, &TQRStandardPreview::LastPageClick);
    connect(GotoPageButton, &QAction::triggered, this, &TQRStandardPreview::GotoPageButtonClick);
    connect(FindButton, &QAction::triggered, this, &TQRStandardPreview::FindButtonClick);
    connect(PrintSetup, &QAction::triggered, this, &TQRStandardPreview::PrintSetupClick);
    connect(Print, &QAction::triggered, this, &TQRStandardPreview::PrintClick);
    connect(SaveReport, &QAction::triggered, this, &TQRStandardPreview::SaveClick);
    connect(LoadReport, &QAction::triggered, this, &TQRStandardPreview::LoadClick);
    connect(ExitButton, &QToolButton::clicked, this, &TQRStandardPreview::ExitClick);

    // Status bar: 0 the progress (right-justified, 40 wide), 1 the page, 2 the title.
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
    // Minimum widths for the progress, page and title panels. The title panel also gets stretch 1
    // in the loop, so it takes the rest of the bar.
    const int Widths[3] = {40, 120, 50};
    for (int I = 0; I < 3; ++I) {
        StatusPanels[I] = new QLabel(StatusBar);
        StatusPanels[I]->setObjectName(QStringLiteral("StatusPanel%1").arg(I));
        StatusPanels[I]->setMinimumWidth(Widths[I]);
        StatusPanels[I]->setFrameShape(QFrame::Panel);
        StatusPanels[I]->setFrameShadow(QFrame::Sunken);
        StatusBar->addWidget(StatusPanels[I], I == 2 ? 1 : 0);
    }
    StatusPanels[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Placeholder texts. UpdateStatus, the progress handler and UpdateActions overwrite or clear
    // them.
    StatusPanels[0]->setText(QStringLiteral("0%"));
    StatusPanels[1]->setText(tr("Page"));
    StatusPanels[2]->setText(QStringLiteral(" "));

    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(4);
    // The handle cannot be dragged far enough to collapse either the tabs or the page view to zero
    // width.
    Splitter2->setChildrenCollapsible(false);
    setCentralWidget(Splitter2);

    Tabs = new QTabWidget(Splitter2);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    // Both captions stay on the narrow panel, shortened if the font is wide, rather than behind scroll
    // arrows.
    Tabs->setUsesScrollButtons(false);
    Tabs->setElideMode(Qt::ElideRight);
    // The style's roomy tab margins would shorten both captions on a 193-pixel panel; narrower ones fit
    // them whole at the usual font sizes.
    Tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 5px; }"));
    TabThumbs = new QWidget;
    TabThumbs->setObjectName(QStringLiteral("TabThumbs"));
    auto* ThumbLayout = new QVBoxLayout(TabThumbs);
    ThumbLayout->setContentsMargins(0, 0, 0, 0);
    ThumbGrid = new TThumbGrid(TabThumbs);
    ThumbLayout->addWidget(ThumbGrid);
    TabSearchResult = new QWidget;
    TabSearchResult->setObjectName(QStringLiteral("TabSearchResult"));
    auto* SearchLayout = new QVBoxLayout(TabSearchResult);
    SearchLayout->setContentsMargins(0, 0, 0, 0);
    SearchLayout->setSpacing(0);
    GroupBox1 = new QGroupBox(TabSearchResult);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(41);
    // A heading over the text searched for, not a frame around it that would look like an input box.
    GroupBox1->setFlat(true);
    GroupBox1->setStyleSheet(
        QStringLiteral("QGroupBox#GroupBox1 { border: none; margin-top: 1.1em; }"
                       "QGroupBox#GroupBox1::title { subcontrol-origin: margin; left: 2px; }"));
    auto* GroupLayout = new QVBoxLayout(GroupBox1);
    GroupLayout->setContentsMargins(6, 2, 6, 2);
    SearchTextLabel = new QLabel(GroupBox1);
    SearchTextLabel->setObjectName(QStringLiteral("SearchTextLabel"));
    {
        QFont Bold = SearchTextLabel->font();
        Bold.setBold(true);
        SearchTextLabel->setFont(Bold);
    }
    GroupLayout->addWidget(SearchTextLabel);
    SearchLayout->addWidget(GroupBox1);
    SearchResultBox = new QListWidget(TabSearchResult);
    SearchResultBox->setObjectName(QStringLiteral("SearchResultBox"));
    // Enabled only by a search that finds at least one page.
    SearchResultBox->setEnabled(false);
    SearchLayout->addWidget(SearchResultBox);
    // Captions are left empty here and set through tr() in Opening.
    Tabs->addTab(TabThumbs, QString());
    Tabs->addTab(TabSearchResult, QString());
    Tabs->setCurrentWidget(TabThumbs);

    QRPreview = new TQRPreview(Splitter2);
    // Scroll steps of the page view. The Up and Down keys and the wheel move by the vertical one.
    QRPreview->SetHorzIncrement(52);
    QRPreview->SetVertIncrement(43);
    // Only a starting value. ApplyInitialZoom in Opening replaces it.
    QRPreview->SetZoom(70);
    Splitter2->addWidget(Tabs);
    Splitter2->addWidget(QRPreview);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // 833 matches the initial window width, so the page view starts at 640 pixels. Its stretch
    // factor gives it any later extra width.
    Splitter2->setSizes({193, 833 - 193});

    // The preview control and the grid call back through these lambdas into the member handlers
    // below.
    QRPreview->OnPageAvailable = [this](QObject* S, int N) { QRPreviewPageAvailable(S, N); };
    QRPreview->OnProgressUpdate = [this](QObject* S, int P) { QRPreviewProgressUpdate(S, P); };
    ThumbGrid->OnDrawCell = [this](QPainter& C, int Col, int Row, const QRect& R) {
        ThumbGridDrawCell(C, Col, Row, R);
    };
    ThumbGrid->OnSelectCell = [this](int Col, int Row) { ThumbGridSelectCell(Col, Row); };
    // Both a click and an activation (Enter or double-click) reach the same handler, which reads
    // the current item.
    connect(SearchResultBox, &QListWidget::itemClicked, this, &TQRStandardPreview::SearchResultBoxClick);
    connect(SearchResultBox, &QListWidget::itemActivated, this, &TQRStandardPreview::SearchResultBoxClick);
}

void TQRStandardPreview::FormCreate()
{
    // The window sees keys and wheel turns before its controls (key preview).
    qApp->installEventFilter(this);
    // Recomputes the thumbnail cell sizes whenever the grid changes size.
    ThumbGrid->OnResize = [this] { LayoutThumbnails(); };
}

void TQRStandardPreview::Opening()
{
    Tabs->setTabText(0, tr("ThumbNails"));
    Tabs->setTabText(1, tr("Search Results"));
    GroupBox1->setTitle(tr("Search Text"));
    ZoomFit->setToolTip(tr("Zoom to fit"));
    ZoomToWidth->setToolTip(tr("Zoom to width"));
    Zoom100->setToolTip(tr("100% Size"));
    FirstPage->setToolTip(tr("First page"));
    nextPage->setToolTip(tr("Next page"));
    PreviousPage->setToolTip(tr("Previous page"));
    LastPage->setToolTip(tr("Last page"));
    GotoPageButton->setToolTip(tr("Select a Page"));
    FindButton->setToolTip(tr("Search for Text"));
    PrintSetup->setToolTip(tr("Printer setup"));
    Print->setToolTip(tr("Print"));
    SaveReport->setToolTip(tr("Save report"));
    LoadReport->setToolTip(tr("Load report"));
    ExitButton->setToolTip(tr("Close Preview"));
    // Gives each toolbar action a caption equal to its tooltip.
    for (QAction* A : ToolBar1->actions())
        A->setText(A->toolTip());
    setWindowTitle(tr("Report Preview : "));
    ExitButton->setText(tr("&Close"));

    // Without a report, the window opens maximised at zoom 100, with thumbnails, search and
    // zoom-to-fit enabled.
    TQRPrinter* Printer = FAttachedPrinter;
    int ZoomValue = 100;
    Qt::WindowStates State = Qt::WindowMaximized;
    if (TQRCustomReport* R = Report()) {
        // Replaces the stay-on-top default from BuildComponents with the report's form style.
        setWindowFlag(Qt::WindowStaysOnTopHint, R->PrevFormStyle() == TFormStyle::fsStayOnTop);
        resize(R->PreviewWidth(), R->PreviewHeight());
        switch (R->PreviewInitialState()) {
        case TWindowState::wsMaximized:
            State = Qt::WindowMaximized;
            break;
        case TWindowState::wsMinimized:
            State = Qt::WindowMinimized;
            break;
        default:
            State = Qt::WindowNoState;
            break;
        }
        ShowThumbs = R->PrevShowThumbs();
        ShowSearch = R->PrevShowSearch();
        InitialZoom = R->PrevInitialZoom();
        PreviewTitleText = R->ReportTitle();
        if (Printer)
            Printer->SetJobTitle(R->ReportTitle());
        // Landscape decides the printer orientation set below and the height-to-width ratio of the
        // thumbnails.
        Landscape = R->Page() && R->Page()->Orientation() == TPrinterOrientation::poLandscape;
        ZoomValue = R->Zoom();
    } else {
        ShowThumbs = true;
        ShowSearch = true;
        InitialZoom = TQRZoomState::qrZoomToFit;
    }
    // Records the report's size before any maximised geometry is applied, so changeEvent can
    // return to it.
    FNormalSize = size();
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        const QRect Avail = Screen->availableGeometry();
        // Centres the normal-sized window on the primary screen's work area.
        move(Avail.center() - QPoint(width() / 2, height() / 2));
        // A maximised window also gets the work area itself, so that it fills the screen where no window
        // manager acts on the state (a bare X server); its normal size comes back when it is restored.
        if (State & Qt::WindowMaximized) {
            setGeometry(Avail);
            FRestoreNormalSize = true;
        }
    }
    setWindowState(State);

    QRPreview->AttachPrinter(Printer);
    if (Printer)
        Printer->TrySetOrientation(Landscape ? TPrinterOrientation::poLandscape
                                             : TPrinterOrientation::poPortrait);
    // Without a job title, the window keeps the bare "Report Preview : " title.
    if (Printer && !Printer->JobTitle().isEmpty())
        setWindowTitle(tr("Report Preview : ") + Printer->JobTitle());

    // Resets the threshold, so the first progress notice of 5% or more is shown.
    LastProgress = 0;
    // One row by default. It is replaced by the page count only when pages exist and the tabs are
    // shown.
    ThumbGrid->SetRowCount(1);
    // The tab panel is hidden only when both thumbnails and search are switched off.
    Tabs->setVisible(ShowThumbs || ShowSearch);
    try {
        if (!Tabs->isHidden() && Printer && Printer->PagesProduced() > 0)
            ThumbGrid->SetRowCount(Printer->PagesProduced());
        if (!Tabs->isHidden())
            Tabs->setTabVisible(0, ShowThumbs);
        FindButton->setVisible(ShowSearch);
        if (!ShowSearch && !Tabs->isHidden())
            Tabs->setTabVisible(1, false);
    } catch (...) {
        // Applying the switches may fail on odd settings; the window opens regardless.
    }
    if (ShowThumbs)
        Tabs->setCurrentWidget(TabThumbs);
    // ZoomValue is the report's zoom, or 100 without a report.
    ApplyInitialZoom(ZoomValue);
    if (Printer && Printer->OutputState() == TQROutputState::osComplete)
        Print->setEnabled(true);
    UpdateActions();
    LayoutThumbnails();
}

void TQRStandardPreview::UpdateActions()
{
    // The printer pointer is a QPointer, so a destroyed printer counts as having no pages.
    const bool HasPages = FAttachedPrinter && FAttachedPrinter->PagesProduced() > 0;
    FindButton->setEnabled(HasPages);
    if (!HasPages) {
        Print->setEnabled(false);
        SaveReport->setEnabled(false);
        // Neither a share of a build nor an empty thumbnail: the error box, if any, says what happened.
        StatusPanels[0]->clear();
    } else if (SaveReport->isVisible()) {
        SaveReport->setEnabled(true);
    }
    // Hiding the grid removes the thumbnail area entirely while there is nothing to draw.
    ThumbGrid->setVisible(HasPages);
}

void TQRStandardPreview::ApplyInitialZoom(int ZoomValue)
{
    switch (InitialZoom) {
    case TQRZoomState::qrZoomToFit:
        QRPreview->ApplyZoomToFit();
        ZoomFit->setChecked(true);
        break;
    case TQRZoomState::qrZoomToWidth:
        QRPreview->ApplyZoomToWidth();
        ZoomToWidth->setChecked(true);
        break;
    // Any other zoom state shows the report's own percentage. LayoutImage lays the page out at
    // that scale, as ZoomTo100Click also does after SetZoom.
    default:
        QRPreview->SetZoom(ZoomValue);
        QRPreview->LayoutImage();
        Zoom100->setChecked(true);
        break;
    }
}

TQRCustomReport* TQRStandardPreview::Report() const
{
    // Gives null without a printer or without a creator. The dynamic_cast also gives null when the
    // creator is not a TQRCustomReport.
    if (!FAttachedPrinter || !FAttachedPrinter->CreatorReport())
        return nullptr;
    return dynamic_cast<TQRCustomReport*>(FAttachedPrinter->CreatorReport());
}

// ---- status and paging

void TQRStandardPreview::UpdateStatus()
{
    // With 12 pages produced on page 3, the panel reads "Page 3 of 12".
    const int Produced = FAttachedPrinter ? FAttachedPrinter->PagesProduced() : 0;
    // "Page 1 of 0" would count pages that do not exist.
    if (Produced == 0)
        StatusPanels[1]->clear();
    else
        StatusPanels[1]->setText(tr("Page") + QLatin1Char(' ') + QString::number(QRPreview->PageNumber()) +
                                 QLatin1Char(' ') + tr("of") + QLatin1Char(' ') + QString::number(Produced));
    StatusPanels[2]->setText(PreviewTitleText);
}

void TQRStandardPreview::GoToPage(int N)
{
    // The number is passed to the preview control as given; Prev on page 1 passes 0.
    QRPreview->SetPageNumber(N);
    UpdateStatus();
    // The thumbnail row moves only for an existing, listed page. During a build with 5 pages
    // produced and 4 rows, GoToPage(5) changes the page but leaves the row where it was.
    if (FAttachedPrinter && N >= 1 && N <= FAttachedPrinter->PagesProduced() && N <= ThumbGrid->RowCount()) {
        TFlagScope Guard(RowSetByCode);
        ThumbGrid->SetRow(N - 1);
    }
}

void TQRStandardPreview::ZoomToFitClick()
{
    QCoreApplication::processEvents();
    QRPreview->ApplyZoomToFit();
}

void TQRStandardPreview::ZoomToWidthClick()
{
    QCoreApplication::processEvents();
    QRPreview->ApplyZoomToWidth();
}

void TQRStandardPreview::ZoomTo100Click()
{
    QCoreApplication::processEvents();
    QRPreview->SetZoom(100);
    QRPreview->LayoutImage();
}

void TQRStandardPreview::FirstPageClick()
{
    GoToPage(1);
}

void TQRStandardPreview::PrevPageClick()
{
    // Bounds are left to GoToPage and the preview control.
    GoToPage(QRPreview->PageNumber() - 1);
}

void TQRStandardPreview::NextPageClick()
{
    GoToPage(QRPreview->PageNumber() + 1);
}

void TQRStandardPreview::LastPageClick()
{
    if (!FAttachedPrinter)
        return;
    const int Produced = FAttachedPrinter->PagesProduced();
    // While the build runs, the last page that is certainly finished.
    GoToPage(FAttachedPrinter->OutputState() == TQROutputState::osComplete ? Produced : Produced - 1);
}

void TQRStandardPreview::GotoPageButtonClick()
{
    if (!FAttachedPrinter)
        return;
    const int Produced = FAttachedPrinter->PagesProduced();
    QInputDialog Box(this);
    Box.setObjectName(QStringLiteral("GotoPageBox"));
    Box.setInputMode(QInputDialog::TextInput);
    Box.setWindowTitle(tr("Select a page from 1 to %1").arg(Produced));
    Box.setLabelText(tr("Enter page number"));
    const QString Initial = QString::number(QRPreview->PageNumber());
    Box.setTextValue(Initial);
    // Cancel keeps the text the box started with.
    const QString Text = Box.exec() == QDialog::Accepted ? Box.textValue() : Initial;
    // "12abc" gives 12. "abc" gives 0, and any value outside 1 to Produced becomes page 1. With no
    // pages produced, every entry becomes 1.
    long long N = LeadingInteger(Text);
    if (N < 1 || N > Produced)
        N = 1;
    GoToPage(static_cast<int>(N));
}

// ---- search

bool TQRStandardPreview::AskSearchText(QString& Text, bool& MatchCase)
{
    TSearchDlg Dlg(this);
    Dlg.exec();
    // The dialog's Cancelled flag decides whether the search goes ahead, regardless of how exec
    // returned.
    if (Dlg.Cancelled)
        return false;
    Text = Dlg.SearchText();
    MatchCase = Dlg.MatchCase();
    return true;
}

void TQRStandardPreview::FindButtonClick()
{
    // There is no search while the build runs.
    if (!FAttachedPrinter || FAttachedPrinter->OutputState() == TQROutputState::osRunning)
        return;
    QString Text;
    bool MatchCase = false;
    if (!AskSearchText(Text, MatchCase))
        return;
    // An exception while reading or scanning pages shows an error box and leaves the list as far
    // as it had been filled.
    Guarded([&] {
        SearchResultBox->setEnabled(true);
        SearchTextLabel->setText(Text);
        SearchResultBox->clear();
        // The QPointer is checked again on each pass, so the loop stops if the printer is
        // destroyed part way.
        for (int N = 1; FAttachedPrinter && N <= FAttachedPrinter->PagesProduced(); ++N) {
            // Each page is fetched as its own metafile and released at the end of its pass.
            const std::unique_ptr<TMetafile> Page = FAttachedPrinter->StoredPage(N);
            if (PageContainsText(Text, Page.get(), MatchCase)) {
                auto* Item = new QListWidgetItem(tr("Page") + QLatin1Char(' ') + QString::number(N));
                // The page number travels in UserRole. The "No matching text" item carries none.
                Item->setData(Qt::UserRole, N);
                SearchResultBox->addItem(Item);
            }
        }
        if (SearchResultBox->count() == 0) {
            SearchResultBox->addItem(tr("No matching text"));
            // The placeholder sits in a disabled list, so it cannot be clicked.
            SearchResultBox->setEnabled(false);
        }
    });
}

void TQRStandardPreview::SearchResultBoxClick()
{
    // An item without a page number, or no selected item, leads to page 1.
    int N = 1;
    if (const QListWidgetItem* Item = SearchResultBox->currentItem(); Item && Item->isSelected())
        N = Item->data(Qt::UserRole).isValid() ? Item->data(Qt::UserRole).toInt() : 1;
    // A page that no longer exists also leads to page 1.
    if (!FAttachedPrinter || N < 1 || N > FAttachedPrinter->PagesProduced())
        N = 1;
    GoToPage(N);
}

void TQRStandardPreview::ExitClick()
{
    close();
}

void TQRStandardPreview::closeEvent(QCloseEvent* Event)
{
    // Closing is refused while the build runs. This covers the Close button, Escape and the
    // window's own close box alike.
    if (FAttachedPrinter && FAttachedPrinter->OutputState() == TQROutputState::osRunning) {
        Event->ignore();
        return;
    }
    Event->accept();
    // Tells the report, which may release the printer (which then detaches from the preview control).
    if (FAttachedPrinter)
        FAttachedPrinter->NotifyPreviewClosed();
    // Lets the events queued by the notice run before the window closes.
    QCoreApplication::processEvents();
}

void TQRStandardPreview::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    // Acts only for windows opened maximised.
    if (Event->type() != QEvent::WindowStateChange || !FRestoreNormalSize)
        return;
    const auto Old = static_cast<QWindowStateChangeEvent*>(Event)->oldState();
    // Example: a report sized 800 by 600 opened maximised fills the work area. On restore, the
    // window goes back to 800 by 600, centred. The flag is then cleared, so later restores are
    // left to the window system.
    if ((Old & Qt::WindowMaximized) && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        FRestoreNormalSize = false;
        resize(FNormalSize);
        if (const QScreen* Screen = screen())
            move(Screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void TQRStandardPreview::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    // The page is laid out again for every new window size.
    QRPreview->LayoutImage();
}

// ---- keys and wheel

bool TQRStandardPreview::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type T = Event->type();
    // Everything except key presses and wheel turns passes through untouched.
    if (T != QEvent::KeyPress && T != QEvent::Wheel)
        return false;
    auto* W = qobject_cast<QWidget*>(Watched);
    // Events belonging to other windows pass, including other preview windows and this window's
    // dialogs.
    if (!W || W->window() != this)
        return false;
    if (T == QEvent::KeyPress) {
        // Dialogs of the window handle their own keys.
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this)
            return false;
        auto* K = static_cast<QKeyEvent*>(Event);
        // Unused keys return false and reach the focused control.
        return FormKeyDown(K->key(), K->modifiers());
    }
    // The wheel over the page acts as the Up and Down keys.
    if (!QRPreview->isAncestorOf(W) && W != QRPreview)
        return false;
    const int Delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
    if (Delta > 0)
        FormKeyDown(Qt::Key_Up, Qt::NoModifier);
    else if (Delta < 0)
        FormKeyDown(Qt::Key_Down, Qt::NoModifier);
    // Every wheel turn over the page is consumed, even one with no vertical movement.
    return true;
}

bool TQRStandardPreview::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // Strips the keypad flag, so Ctrl+PageUp on the keypad counts as plain Ctrl.
    const Qt::KeyboardModifiers Mods = Shift & ~Qt::KeypadModifier;
    switch (Key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_PageUp:
        // Ctrl with no mouse button held jumps to the first page; anything else steps back one
        // page.
        if (Mods == Qt::ControlModifier && QGuiApplication::mouseButtons() == Qt::NoButton)
            FirstPageClick();
        else
            PrevPageClick();
        return true;
    case Qt::Key_PageDown:
        if (Mods == Qt::ControlModifier && QGuiApplication::mouseButtons() == Qt::NoButton)
            LastPageClick();
        else
            NextPageClick();
        return true;
    case Qt::Key_Home:
        FirstPageClick();
        return true;
    case Qt::Key_End:
        LastPageClick();
        return true;
    case Qt::Key_Up: {
        // Scrolls up one step while the new position stays above 0. At the top, it moves to the
        // previous page unless already on page 1.
        const int P = QRPreview->VertPosition() - QRPreview->VertIncrement();
        if (P > 0)
            QRPreview->SetVertPosition(P);
        else if (QRPreview->PageNumber() != 1) {
            {
                // The scope ends before the scroll position is set, so only the page change itself
                // runs under the flag.
                TFlagScope Guard(PagingInProgress);
                PrevPageClick();
            }
            // Near the bottom of the previous page.
            QRPreview->SetVertPosition(QRPreview->VertRange() - QRPreview->height() -
                                       QRPreview->VertIncrement());
        }
        return true;
    }
    case Qt::Key_Down: {
        const int P = QRPreview->VertPosition() + QRPreview->VertIncrement();
        // Scrolls down while the new position stays above the bottom-most one. Example: position
        // 600, increment 43, range 1200 and height 500 give 643, which is not below 700, so the
        // view scrolls. Past that point it moves to the next page.
        if (P < QRPreview->VertRange() - QRPreview->height())
            QRPreview->SetVertPosition(P);
        else {
            TFlagScope Guard(PagingInProgress);
            NextPageClick();
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- following the run

void TQRStandardPreview::QRPreviewPageAvailable(QObject*, int)
{
    if (!FAttachedPrinter)
        return;
    UpdateStatus();
    const int Produced = FAttachedPrinter->PagesProduced();
    // Repaints the thumbnails, so pages that have just been stored appear.
    ThumbGrid->viewport()->update();
    if (FAttachedPrinter->OutputState() != TQROutputState::osComplete) {
        // The page in production gets no thumbnail yet (set once: nothing is drawn in between).
        ThumbGrid->SetRowCount(Produced - 1);
        UpdateActions();
        return;
    }
    // Completion enables the printing, saving and loading tools and lists every page.
    PrintSetup->setEnabled(true);
    Print->setEnabled(true);
    SaveReport->setEnabled(true);
    LoadReport->setEnabled(true);
    ThumbGrid->SetRowCount(Produced);
    UpdateActions();
    QThread::msleep(100);
}

void TQRStandardPreview::QRPreviewProgressUpdate(QObject*, int Progress)
{
    // Shown only after a rise of at least 5 points. A run reporting 3, 5, 9, 10 shows 5% and then
    // 10%.
    if (Progress >= LastProgress + 5) {
        StatusPanels[0]->setText(QString::number(Progress) + QLatin1Char('%'));
        LastProgress = Progress;
    }
    // Both 0 and 100 clear the panel, so nothing shows outside a running build.
    if (Progress == 0 || Progress == 100)
        StatusPanels[0]->clear();
}

// ---- thumbnails

void TQRStandardPreview::LayoutThumbnails()
{
    if (!ThumbGrid)
        return;
    // The page number drawn above each thumbnail uses the grid's font, so its height comes from
    // that font.
    ThumbTextHeight = ThumbGrid->fontMetrics().height();
    // The cells stay clear of the grid's scroll bar.
    const int ColWidth = qMax(1, qMin(ThumbGrid->width() - 4, ThumbGrid->viewport()->width()));
    ThumbGrid->SetDefaultColWidth(ColWidth);
    ThumbImageWidth = ColWidth - 20;
    // Used when the printer has no positive paper size; only their ratio matters.
    long double W = 2100, L = 2970;
    if (FAttachedPrinter && FAttachedPrinter->PaperWidthValue() > 0 &&
        FAttachedPrinter->PaperLengthValue() > 0) {
        W = FAttachedPrinter->PaperWidthValue();
        L = FAttachedPrinter->PaperLengthValue();
    }
    // Portrait uses length over width and landscape uses width over length.
    const long double Ratio = Landscape ? W / L : L / W;
    // Example: width 155, ratio 2970/2100 and text height 13 give 219.2 - 13, rounded to 206.
    ThumbImageHeight = static_cast<int>(std::nearbyintl(ThumbImageWidth * Ratio - ThumbTextHeight));
    ThumbGrid->SetDefaultRowHeight(ThumbImageHeight);
    // Centres the image in its column: (175 - 155) / 2 = 10.
    ThumbOffsetX = static_cast<int>(std::nearbyint((ColWidth - ThumbImageWidth) / 2.0));
}

void TQRStandardPreview::ThumbGridDrawCell(QPainter& Canvas, int, int ARow, const QRect& Rect)
{
    // The page is fetched again on each paint. When the printer has no such page, only the number
    // is drawn.
    std::unique_ptr<TMetafile> Page;
    if (FAttachedPrinter)
        Page = FAttachedPrinter->StoredPage(ARow + 1);
    const int Right = Rect.left() + Rect.width(), Bottom = Rect.top() + Rect.height();
    if (Page) {
        // The image sits 10 pixels below the cell top and above its bottom, and stops 30 pixels
        // short of its right edge.
        const QRect Target(QPoint(Rect.left() + ThumbOffsetX, Rect.top() + 10),
                           QPoint(Right - 30 - 1, Bottom - 10 - 1));
        // Cells 4 pixels or smaller in either direction get no image.
        if (Target.width() > 4 && Target.height() > 4)
            DrawPageImage(Page.get(), Canvas, Target, true);
    }
    Canvas.setPen(Qt::black);
    // The number is drawn without a background box. Opaque mode is set again after the number is
    // drawn.
    Canvas.setBackgroundMode(Qt::TransparentMode);
    Canvas.setFont(ThumbGrid->font());
    Canvas.drawText(QRect(Rect.left() + 2, Rect.top() + 1, Rect.width(), ThumbTextHeight),
                    Qt::AlignLeft | Qt::AlignTop, QString::number(ARow + 1));
    Canvas.setBackgroundMode(Qt::OpaqueMode);
}

void TQRStandardPreview::ThumbGridSelectCell(int, int ARow)
{
    // Ignores selections caused by GoToPage or made during key paging.
    if (RowSetByCode || PagingInProgress)
        return;
    // The flag is held while the page changes, so any selection notice it triggers returns at
    // once.
    TFlagScope Guard(PagingInProgress);
    if (ARow + 1 != QRPreview->PageNumber())
        QRPreview->SetPageNumber(ARow + 1);
    UpdateStatus();
}

} // namespace folio
