// The designer's main window.
#include "designer/designerwindow.h"

#include "designer/componentpalette.h"
#include "designer/datatree.h"
#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "designer/designsurface.h"
#include "designer/expressioneditor.h"
#include "designer/propertyeditor.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/core/storedproperty.h"
#include "platform/data/dataset.h"
#include "platform/data/table.h"
#include "platform/sql/query.h"
#include "preview/standardpreview.h"
#include "printer/printer.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUndoView>

namespace folio {

namespace {

// Builds the report designer's main window: a scroll area holding the design surface, four docks,
// the menus and three toolbars, all created in the constructor and wired to one design document
// and its action set. Menu and shortcut commands go into TDesignActions, and the document's
// selection and change signals come back into UpdateActions and UpdateTitle, which find the
// actions by object name. File commands pass through MayDiscard before the document is replaced,
// and each successful open or save is pushed onto a recent-file list kept in QSettings. The
// preview builds a separate copy of the definition after checking its expressions and data fields;
// the dialogs it uses are replaceable static function objects.
const QString DefinitionMime = QStringLiteral("application/x-folio-definition");
// Upper bound on the recent-file list; AddRecent trims anything beyond it.
constexpr int MaxRecent = 8;

// Depth-first, root first: the root always lands at index 0, followed by each subtree in ownership
// order.
void CollectAll(TComponent* C, QList<TComponent*>& Out)
{
    Out << C;
    for (TComponent* Child : C->OwnedComponents())
        CollectAll(Child, Out);
}

// Small drawn icons for the layout commands, which no icon theme names.
QIcon DrawnIcon(const QString& Kind)
{
    // 16x16 to match the toolbar icon size set at the end of CreateActions; the transparent fill
    // keeps the unpainted area see-through.
    QPixmap P(16, 16);
    P.fill(Qt::transparent);
    QPainter G(&P);
    const QColor Box(70, 110, 180), Line(30, 30, 30);
    const auto Bar = [&](int X, int Y, int W, int H) { G.fillRect(X, Y, W, H, Box); };
    G.setPen(Line);
    // In the alignment icons the dark line marks the shared edge or centre and the two blue bars
    // of different length stand for the controls lined up against it.
    if (Kind == QLatin1String("left")) {
        G.drawLine(1, 0, 1, 15);
        Bar(2, 2, 10, 4);
        Bar(2, 9, 6, 4);
    } else if (Kind == QLatin1String("right")) {
        G.drawLine(14, 0, 14, 15);
        Bar(4, 2, 10, 4);
        Bar(8, 9, 6, 4);
    } else if (Kind == QLatin1String("top")) {
        G.drawLine(0, 1, 15, 1);
        Bar(2, 2, 4, 10);
        Bar(9, 2, 4, 6);
    } else if (Kind == QLatin1String("bottom")) {
        G.drawLine(0, 14, 15, 14);
        Bar(2, 4, 4, 10);
        Bar(9, 8, 4, 6);
    } else if (Kind == QLatin1String("hcentre")) {
        G.drawLine(7, 0, 7, 15);
        Bar(2, 2, 11, 4);
        Bar(4, 9, 7, 4);
    } else if (Kind == QLatin1String("vcentre")) {
        G.drawLine(0, 7, 15, 7);
        Bar(2, 2, 4, 11);
        Bar(9, 4, 4, 7);
    } else if (Kind == QLatin1String("width")) {
        Bar(2, 2, 12, 4);
        Bar(2, 9, 12, 4);
    } else if (Kind == QLatin1String("height")) {
        Bar(2, 2, 4, 12);
        Bar(9, 2, 4, 12);
    } else if (Kind == QLatin1String("front")) {
        // The grey square is painted first, so the blue one drawn over it reads as in front;
        // "back" reverses the painting order.
        G.fillRect(1, 1, 9, 9, QColor(180, 180, 180));
        Bar(6, 6, 9, 9);
    } else if (Kind == QLatin1String("back")) {
        Bar(1, 1, 9, 9);
        G.fillRect(6, 6, 9, 9, QColor(180, 180, 180));
    } else if (Kind == QLatin1String("grid")) {
        // Dots at 1, 5, 9 and 13 on each axis: a 4 by 4 grid of sixteen 2-pixel dots. A Kind that
        // matches no branch yields a fully transparent icon.
        for (int I = 1; I < 16; I += 4)
            for (int J = 1; J < 16; J += 4)
                G.fillRect(I, J, 2, 2, Line);
    }
    return QIcon(P);
}

} // namespace

// Default prompt, with Save as the default button; MayDiscard treats any answer other than Save or
// Discard as a cancel.
std::function<QMessageBox::StandardButton(QWidget*, const QString&)> TDesignerWindow::AskSaveChanges =
    [](QWidget* Parent, const QString& Name) {
        return QMessageBox::question(Parent, QObject::tr("Folio Designer"),
                                     QObject::tr("%1 has unsaved changes. Save them?").arg(Name),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    };
// The bool picks a save dialog or an open dialog; Start is the starting folder or file, and an
// empty result means the user cancelled.
std::function<QString(QWidget*, bool, const QString&)> TDesignerWindow::AskFileName =
    [](QWidget* Parent, bool ForSave, const QString& Start) {
        const QString Filter = QObject::tr("Report definitions (*.qrd);;All files (*)");
        return ForSave
                   ? QFileDialog::getSaveFileName(Parent, QObject::tr("Save Definition As"), Start, Filter)
                   : QFileDialog::getOpenFileName(Parent, QObject::tr("Open Definition"), Start, Filter);
    };
// Every user-facing message from Say ends here, after it has been recorded and put on the status
// bar.
std::function<void(QWidget*, const QString&)> TDesignerWindow::ShowMessage = [](QWidget* Parent,
                                                                                const QString& Message) {
    QMessageBox::warning(Parent, QObject::tr("Folio Designer"), Message);
};

// FDocument is a child of the window, and FActions is built on it before the body runs, so both
// exist when the surface and the docks are created.
TDesignerWindow::TDesignerWindow(QWidget* Parent)
    : QMainWindow(Parent), FDocument(new TDesignDocument(this)),
      FActions(std::make_unique<TDesignActions>(FDocument))
{
    setObjectName(QStringLiteral("DesignerWindow"));
    // Created without a parent; setWidget hands ownership to the scroll area.
    FSurface = new TDesignSurface(FDocument, FActions.get());
    FScroll = new QScrollArea(this);
    FScroll->setWidget(FSurface);
    // The surface keeps its own size (the page at the current zoom) and the scroll area adds
    // scroll bars instead of stretching it.
    FScroll->setWidgetResizable(false);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Mid);
    setCentralWidget(FScroll);
    // Docks must come before the actions: the View menu collects the dock toggle actions with
    // findChildren, and the connections below use FProperties and FData.
    CreateDocks();
    CreateActions();
    FPosition = new QLabel(this);
    FZoomLabel = new QLabel(this);
    statusBar()->addPermanentWidget(FPosition);
    statusBar()->addPermanentWidget(FZoomLabel);
    connect(FSurface, &TDesignSurface::PositionChanged, FPosition, &QLabel::setText);
    connect(FSurface, &TDesignSurface::ZoomChanged, this,
            [this](int Z) { FZoomLabel->setText(tr("%1 %").arg(Z)); });
    // ZoomChanged only fires on a change, so the label is given the starting zoom here.
    FZoomLabel->setText(tr("%1 %").arg(FSurface->ViewZoom()));
    connect(FDocument, &TDesignDocument::ModifiedChanged, this, &TDesignerWindow::UpdateTitle);
    connect(FDocument, &TDesignDocument::FileNameChanged, this, &TDesignerWindow::UpdateTitle);
    connect(FDocument, &TDesignDocument::Refused, this, &TDesignerWindow::Say);
    // Refusals from the document and from the property editor are reported the same way as every
    // other message.
    connect(FProperties, &TPropertyEditor::Refused, this, &TDesignerWindow::Say);
    connect(FDocument, &TDesignDocument::SelectionChanged, this, &TDesignerWindow::UpdateActions);
    connect(FDocument, &TDesignDocument::Changed, this, &TDesignerWindow::UpdateActions);
    // The property editor calls this to edit an expression: a modal editor offered the field names
    // and datasets from the data tree, returning nullopt when it is cancelled.
    FProperties->SetExpressionDialog(
        [this](const QString& Title, const QString& Expression) -> std::optional<QString> {
            TExpressionEditor Editor(Title, Expression, FData->FieldNames(), FData->DataSets(), this);
            if (Editor.exec() != QDialog::Accepted)
                return std::nullopt;
            return Editor.Expression();
        });
    resize(1280, 860);
    UpdateTitle();
    // Runs last because it looks up the actions by name, which exist only once CreateActions has
    // run.
    UpdateActions();
}

TDesignerWindow::~TDesignerWindow()
{
    // The document outlives this part of the window (it is a child): it must not call back into it.
    FDocument->disconnect(this);
    // Blocking also silences the document towards every other receiver, such as the surface and
    // the docks, while the window's children are destroyed.
    FDocument->blockSignals(true);
}

void TDesignerWindow::CreateDocks()
{
    // Tabbed docks let Data and Undo History share one area.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    const auto Dock = [this](const QString& Name, const QString& Title, QWidget* Content,
                             Qt::DockWidgetArea Area) {
        auto* D = new QDockWidget(Title, this);
        // Object names are what QMainWindow::saveState and restoreState use to identify docks.
        D->setObjectName(Name);
        D->setWidget(Content);
        addDockWidget(Area, D);
        return D;
    };
    FPalette = new TComponentPalette(FActions.get(), this);
    FProperties = new TPropertyEditor(FDocument, FActions.get(), this);
    FData = new TDataTree(FDocument, this);
    FHistory = new QUndoView(FDocument->UndoStack(), this);
    FHistory->setEmptyLabel(tr("<opened>"));
    auto* PaletteDock =
        Dock(QStringLiteral("PaletteDock"), tr("Widget Box"), FPalette, Qt::LeftDockWidgetArea);
    auto* Props =
        Dock(QStringLiteral("PropertyDock"), tr("Property Editor"), FProperties, Qt::RightDockWidgetArea);
    auto* Data = Dock(QStringLiteral("DataDock"), tr("Data"), FData, Qt::RightDockWidgetArea);
    auto* History =
        Dock(QStringLiteral("HistoryDock"), tr("Undo History"), FHistory, Qt::RightDockWidgetArea);
    // The Data and History docks share one slot as tabs, and raise puts the Data tab in front.
    tabifyDockWidget(Data, History);
    Data->raise();
    // Splits the right column vertically: the property editor takes 560 and the Data/History tabs
    // 240.
    resizeDocks({Props, Data}, {560, 240}, Qt::Vertical);
    // Wide enough for the values beside the property names.
    resizeDocks({PaletteDock, Props}, {190, 340}, Qt::Horizontal);
    FProperties->setMinimumWidth(300);
}

QAction* TDesignerWindow::MakeAction(const QString& Name, const QString& Text, const QKeySequence& Key,
                                     const std::function<void()>& Run, const QString& Icon)
{
    // Parented to the window, so Action can find it later through findChild by its object name.
    auto* A = new QAction(Text, this);
    A->setObjectName(Name);
    if (!Key.isEmpty())
        A->setShortcut(Key);
    // An icon name starting with ':' selects a drawn icon by the text after it, e.g. ":left" calls
    // DrawnIcon("left"); any other name is looked up in the icon theme.
    if (!Icon.isEmpty())
        A->setIcon(Icon.startsWith(QLatin1Char(':')) ? DrawnIcon(Icon.mid(1)) : QIcon::fromTheme(Icon));
    // The window is the context object, so the connection ends when the window is destroyed.
    connect(A, &QAction::triggered, this, Run);
    return A;
}

void TDesignerWindow::CreateActions()
{
    QStyle* S = style();
    // Style pixmaps serve as fallbacks where the icon theme has no matching icon.
    const auto Std = [S](QStyle::StandardPixmap P) { return S->standardIcon(P); };

    QMenu* File = menuBar()->addMenu(tr("&File"));
    QAction* New = MakeAction(QStringLiteral("actionNew"), tr("&New"), QKeySequence::New, [this] {
        if (!MayDiscard())
            return;
        // A failure of New is reported and the current document stays as it was, since MayDiscard
        // has already allowed dropping it.
        try {
            FDocument->New();
        } catch (const std::exception& E) {
            Say(QString::fromStdString(E.what()));
        }
    });
    New->setIcon(QIcon::fromTheme(QStringLiteral("document-new"), Std(QStyle::SP_FileIcon)));
    QAction* Open = MakeAction(QStringLiteral("actionOpen"), tr("&Open..."), QKeySequence::Open, [this] {
        if (!MayDiscard())
            return;
        // The dialog opens in the folder of the current file.
        const QString Name = AskFileName(this, false, QFileInfo(FDocument->FileName()).path());
        if (!Name.isEmpty())
            OpenFile(Name);
    });
    Open->setIcon(QIcon::fromTheme(QStringLiteral("document-open"), Std(QStyle::SP_DialogOpenButton)));
    QAction* SaveA =
        MakeAction(QStringLiteral("actionSave"), tr("&Save"), QKeySequence::Save, [this] { Save(); });
    SaveA->setIcon(QIcon::fromTheme(QStringLiteral("document-save"), Std(QStyle::SP_DialogSaveButton)));
    QAction* SaveAsA = MakeAction(QStringLiteral("actionSaveAs"), tr("Save &As..."),
                                  QKeySequence(tr("Ctrl+Shift+S")), [this] {
                                      // Unlike Save, Save As always asks, starting from the
                                      // current file name.
                                      const QString Name = AskFileName(this, true, FDocument->FileName());
                                      if (!Name.isEmpty())
                                          SaveAs(Name);
                                  });
    QAction* PreviewA = MakeAction(QStringLiteral("actionPreview"), tr("&Preview..."),
                                   QKeySequence(tr("Ctrl+R")), [this] { Preview(); });
    PreviewA->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print-preview"), Std(QStyle::SP_FileDialogContentsView)));
    QAction* Quit =
        MakeAction(QStringLiteral("actionQuit"), tr("&Quit"), QKeySequence::Quit, [this] { close(); });
    File->addActions({New, Open});
    FRecentMenu = File->addMenu(tr("Open &Recent"));
    FRecentMenu->setObjectName(QStringLiteral("menuRecent"));
    File->addSeparator();
    File->addActions({SaveA, SaveAsA});
    File->addSeparator();
    File->addAction(PreviewA);
    File->addSeparator();
    File->addAction(Quit);
    FillRecentMenu();

    QMenu* Edit = menuBar()->addMenu(tr("&Edit"));
    // The undo stack's own actions keep their text and enabled state in step with the stack.
    QAction* Undo = FDocument->UndoStack()->createUndoAction(this, tr("&Undo"));
    Undo->setObjectName(QStringLiteral("actionUndo"));
    Undo->setShortcut(QKeySequence::Undo);
    Undo->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), Std(QStyle::SP_ArrowBack)));
    QAction* Redo = FDocument->UndoStack()->createRedoAction(this, tr("&Redo"));
    Redo->setObjectName(QStringLiteral("actionRedo"));
    Redo->setShortcuts({QKeySequence(tr("Ctrl+Y")), QKeySequence(tr("Ctrl+Shift+Z"))});
    Redo->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), Std(QStyle::SP_ArrowForward)));
    QAction* Copy = MakeAction(QStringLiteral("actionCopy"), tr("&Copy"), QKeySequence::Copy, [this] {
        const QString Text = FActions->CopyText();
        if (Text.isEmpty())
            return;
        // The clipboard takes ownership of the mime data.
        auto* Data = new QMimeData;
        Data->setText(Text);
        // The same text goes out both as plain text and under the designer's own format, so Paste
        // can tell a definition apart from arbitrary text.
        Data->setData(DefinitionMime, Text.toUtf8());
        QApplication::clipboard()->setMimeData(Data);
    });
    Copy->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    QAction* Cut = MakeAction(QStringLiteral("actionCut"), tr("Cu&t"), QKeySequence::Cut, [this, Copy] {
        // Copies first, then deletes the selection.
        Copy->trigger();
        FActions->DeleteSelection();
    });
    Cut->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut")));
    QAction* Paste = MakeAction(QStringLiteral("actionPaste"), tr("&Paste"), QKeySequence::Paste, [this] {
        const QMimeData* Data = QApplication::clipboard()->mimeData();
        // The designer's own format is preferred; otherwise plain clipboard text is passed on to
        // Paste as well.
        const QString Text = Data && Data->hasFormat(DefinitionMime)
                                 ? QString::fromUtf8(Data->data(DefinitionMime))
                                 : QApplication::clipboard()->text();
        // Blank or whitespace-only text is ignored.
        if (!Text.trimmed().isEmpty())
            FActions->Paste(Text);
    });
    Paste->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    QAction* Delete = MakeAction(QStringLiteral("actionDelete"), tr("&Delete"), QKeySequence::Delete,
                                 [this] { FActions->DeleteSelection(); });
    Delete->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete"), Std(QStyle::SP_TrashIcon)));
    // The surface takes Del itself (so it never reaches a line being edited in the property editor).
    Delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Attached to the surface as well as the menu, so the widget-with-children context confines
    // the shortcut to the surface and its children.
    FSurface->addAction(Delete);
    QAction* SelectAll =
        MakeAction(QStringLiteral("actionSelectAll"), tr("Select &All"), QKeySequence::SelectAll, [this] {
            // Every control of the band in hand.
            if (TQRCustomBand* B = FActions->TargetBand()) {
                QList<TComponent*> All;
                for (TQRPrintable* P : B->ChildPrintables())
                    All << P;
                // Replaces the selection with the band's printables; without a target band nothing
                // changes.
                FDocument->SetSelection(All);
            }
        });
    SelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FSurface->addAction(SelectAll);
    Edit->addActions({Undo, Redo});
    Edit->addSeparator();
    Edit->addActions({Cut, Copy, Paste, Delete});
    Edit->addSeparator();
    Edit->addAction(SelectAll);

    QMenu* Format = menuBar()->addMenu(tr("F&orm"));
    // The alignment actions have no shortcut; each captures its TAlign value and passes it to
    // TDesignActions::Align.
    const auto AlignAction = [this](const QString& Name, const QString& Text, TDesignActions::TAlign How,
                                    const QString& Icon) {
        return MakeAction(
            Name, Text, QKeySequence(), [this, How] { FActions->Align(How); }, Icon);
    };
    QList<QAction*> Aligns{AlignAction(QStringLiteral("actionAlignLefts"), tr("Align &Lefts"),
                                       TDesignActions::AlignLefts, QStringLiteral(":left")),
                           AlignAction(QStringLiteral("actionAlignCentresH"),
                                       tr("Align Centres &Horizontally"),
                                       TDesignActions::AlignCentresHorizontally, QStringLiteral(":hcentre")),
                           AlignAction(QStringLiteral("actionAlignRights"), tr("Align &Rights"),
                                       TDesignActions::AlignRights, QStringLiteral(":right")),
                           AlignAction(QStringLiteral("actionAlignTops"), tr("Align &Tops"),
                                       TDesignActions::AlignTops, QStringLiteral(":top")),
                           AlignAction(QStringLiteral("actionAlignCentresV"), tr("Align Centres &Vertically"),
                                       TDesignActions::AlignCentresVertically, QStringLiteral(":vcentre")),
                           AlignAction(QStringLiteral("actionAlignBottoms"), tr("Align &Bottoms"),
                                       TDesignActions::AlignBottoms, QStringLiteral(":bottom"))};
    QAction* SameWidth = MakeAction(
        QStringLiteral("actionSameWidth"), tr("Same &Width"), QKeySequence(),
        [this] { FActions->SameSize(true, false); }, QStringLiteral(":width"));
    QAction* SameHeight = MakeAction(
        QStringLiteral("actionSameHeight"), tr("Same H&eight"), QKeySequence(),
        [this] { FActions->SameSize(false, true); }, QStringLiteral(":height"));
    QAction* Front = MakeAction(
        QStringLiteral("actionBringToFront"), tr("Bring to &Front"), QKeySequence(tr("Ctrl+]")),
        [this] { FActions->BringToFront(); }, QStringLiteral(":front"));
    QAction* Back = MakeAction(
        QStringLiteral("actionSendToBack"), tr("Send to &Back"), QKeySequence(tr("Ctrl+[")),
        [this] { FActions->SendToBack(); }, QStringLiteral(":back"));
    // The empty handler is only a placeholder; the checkable toggle is handled by the connection
    // below.
    QAction* Snap = MakeAction(
        QStringLiteral("actionSnapToGrid"), tr("&Snap to Grid"), QKeySequence(), [] {},
        QStringLiteral(":grid"));
    Snap->setCheckable(true);
    // Writes the report's SnapToGrid property through the action set, as "True" or "False" from
    // the new checked state; nothing happens when there is no report.
    connect(Snap, &QAction::triggered, this, [this](bool On) {
        if (TQRCustomReport* R = FDocument->Report())
            FActions->SetProperty(
                {R}, QStringLiteral("SnapToGrid"),
                TDefValue::FromIdent(On ? QStringLiteral("True") : QStringLiteral("False")));
    });
    QMenu* AlignMenu = Format->addMenu(tr("&Align"));
    AlignMenu->addActions(Aligns);
    Format->addActions({SameWidth, SameHeight});
    Format->addSeparator();
    Format->addActions({Front, Back});
    Format->addSeparator();
    Format->addAction(Snap);

    QMenu* View = menuBar()->addMenu(tr("&View"));
    // Zoom steps by 25 percentage points per command.
    QAction* ZoomIn = MakeAction(QStringLiteral("actionZoomIn"), tr("Zoom &In"), QKeySequence::ZoomIn,
                                 [this] { FSurface->SetViewZoom(FSurface->ViewZoom() + 25); });
    ZoomIn->setIcon(QIcon::fromTheme(QStringLiteral("zoom-in")));
    QAction* ZoomOut = MakeAction(QStringLiteral("actionZoomOut"), tr("Zoom &Out"), QKeySequence::ZoomOut,
                                  [this] { FSurface->SetViewZoom(FSurface->ViewZoom() - 25); });
    ZoomOut->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out")));
    QAction* Zoom100 = MakeAction(QStringLiteral("actionZoom100"), tr("&Actual Size"),
                                  QKeySequence(tr("Ctrl+0")), [this] { FSurface->SetViewZoom(100); });
    Zoom100->setIcon(QIcon::fromTheme(QStringLiteral("zoom-original")));
    View->addActions({ZoomIn, ZoomOut, Zoom100});
    View->addSeparator();
    // One toggle per dock created in CreateDocks, so a closed dock can be shown again.
    for (QDockWidget* D : findChildren<QDockWidget*>())
        View->addAction(D->toggleViewAction());

    QToolBar* Bar = addToolBar(tr("File"));
    // Toolbars are named for the same reason as the docks: state saving needs object names.
    Bar->setObjectName(QStringLiteral("FileToolBar"));
    Bar->addActions({New, Open, SaveA});
    Bar->addSeparator();
    Bar->addActions({Undo, Redo});
    Bar->addSeparator();
    Bar->addActions({Cut, Copy, Paste, Delete});
    QToolBar* Layout = addToolBar(tr("Form"));
    Layout->setObjectName(QStringLiteral("FormToolBar"));
    Layout->addActions(Aligns);
    Layout->addSeparator();
    Layout->addActions({SameWidth, SameHeight, Front, Back});
    Layout->addSeparator();
    Layout->addAction(Snap);
    QToolBar* Views = addToolBar(tr("View"));
    Views->setObjectName(QStringLiteral("ViewToolBar"));
    Views->addActions({ZoomOut, Zoom100, ZoomIn});
    Views->addSeparator();
    Views->addAction(PreviewA);
    // 16x16 matches the drawn icons from DrawnIcon.
    for (QToolBar* T : {Bar, Layout, Views})
        T->setIconSize(QSize(16, 16));
}

QAction* TDesignerWindow::Action(const QString& Name) const
{
    // Searches all descendants; returns null for an unknown name, which UpdateActions relies on by
    // checking each result.
    return findChild<QAction*>(Name);
}

void TDesignerWindow::UpdateTitle()
{
    // Qt replaces the "[*]" placeholder with '*' only while the window is marked modified.
    setWindowTitle(QStringLiteral("%1[*] - Folio Designer").arg(FDocument->DisplayName()));
    setWindowModified(FDocument->IsModified());
}

void TDesignerWindow::UpdateActions()
{
    // Controls counts only selected controls, while Any counts every selected component, such as a
    // band or a dataset.
    const int Controls = static_cast<int>(FActions->SelectedControls().size());
    const bool Any = !FDocument->Selection().isEmpty();
    // Aligning and sizing need at least two controls, one to take the measure from; e.g. one
    // selected control leaves these eight disabled.
    for (const char* Name :
         {"actionAlignLefts", "actionAlignCentresH", "actionAlignRights", "actionAlignTops",
          "actionAlignCentresV", "actionAlignBottoms", "actionSameWidth", "actionSameHeight"})
        if (QAction* A = Action(QString::fromLatin1(Name)))
            A->setEnabled(Controls >= 2);
    // Changing the z-order works on a single control.
    for (const char* Name : {"actionBringToFront", "actionSendToBack"})
        if (QAction* A = Action(QString::fromLatin1(Name)))
            A->setEnabled(Controls >= 1);
    // Cut, copy and delete follow any selection; Paste is never disabled here.
    for (const char* Name : {"actionCut", "actionCopy", "actionDelete"})
        if (QAction* A = Action(QString::fromLatin1(Name)))
            A->setEnabled(Any);
    if (QAction* Snap = Action(QStringLiteral("actionSnapToGrid"))) {
        const TQRCustomReport* R = FDocument->Report();
        Snap->setEnabled(R != nullptr);
        // The checked state is read back from the report, so undo or reopening keeps the toggle in
        // step.
        Snap->setChecked(R && R->SnapToGrid());
    }
}

void TDesignerWindow::Say(const QString& Message)
{
    // Kept before showing, so LastMessage already holds the text while the message box is open.
    FLastMessage = Message;
    statusBar()->showMessage(Message, 10000);
    // The status bar text lasts 10 seconds; ShowMessage adds the message box, or whatever replaced
    // it.
    ShowMessage(this, Message);
}

// ---- Files ----

bool TDesignerWindow::OpenFile(const QString& FileName)
{
    try {
        FDocument->Open(FileName);
    } catch (const std::exception& E) {
        // A platform error carries its own message; any other exception falls back to what().
        const auto* P = dynamic_cast<const EPlatformError*>(&E);
        Say(P ? P->Message() : QString::fromStdString(E.what()));
        return false;
    }
    // Uses the document's file name after opening rather than the argument.
    AddRecent(FDocument->FileName());
    statusBar()->showMessage(tr("Opened %1").arg(FDocument->FileName()), 5000);
    return true;
}

bool TDesignerWindow::Save()
{
    // A document that was never saved asks for a name; an empty answer counts as cancelled and
    // returns false.
    if (FDocument->FileName().isEmpty()) {
        const QString Name = AskFileName(this, true, QString());
        return !Name.isEmpty() && SaveAs(Name);
    }
    // A plain save writes back to the current file through SaveAs, so both share error reporting
    // and the recent list.
    return SaveAs(FDocument->FileName());
}

bool TDesignerWindow::SaveAs(const QString& FileName)
{
    try {
        FDocument->SaveAs(FileName);
    } catch (const std::exception& E) {
        const auto* P = dynamic_cast<const EPlatformError*>(&E);
        Say(P ? P->Message() : QString::fromStdString(E.what()));
        return false;
    }
    AddRecent(FDocument->FileName());
    statusBar()->showMessage(tr("Saved %1").arg(FDocument->FileName()), 5000);
    return true;
}

bool TDesignerWindow::MayDiscard()
{
    if (!FDocument->IsModified())
        return true;
    // Save discards only if saving succeeds, so a failed or cancelled save also stops the close or
    // open.
    switch (AskSaveChanges(this, FDocument->DisplayName())) {
    case QMessageBox::Save:
        return Save();
    case QMessageBox::Discard:
        return true;
    // Cancel, and any other button, keeps the changes and the current document.
    default:
        return false;
    }
}

void TDesignerWindow::closeEvent(QCloseEvent* Event)
{
    // Ignoring the event keeps the window open.
    if (MayDiscard())
        Event->accept();
    else
        Event->ignore();
}

QStringList TDesignerWindow::RecentFiles() const
{
    // A default-constructed QSettings, read fresh each time; an absent key gives an empty list.
    return QSettings().value(QStringLiteral("recentFiles")).toStringList();
}

void TDesignerWindow::AddRecent(const QString& FileName)
{
    QStringList Files = RecentFiles();
    // Removing any existing copy first keeps the list free of duplicates.
    Files.removeAll(FileName);
    Files.prepend(FileName);
    // E.g. the list a, b, c with b added becomes b, a, c; a ninth new name pushes the oldest one
    // off the end.
    while (Files.size() > MaxRecent)
        Files.removeLast();
    QSettings().setValue(QStringLiteral("recentFiles"), Files);
    FillRecentMenu();
}

void TDesignerWindow::FillRecentMenu()
{
    // Rebuilt from scratch on every change, dropping the old actions and their connections.
    FRecentMenu->clear();
    const QStringList Files = RecentFiles();
    for (int I = 0; I < Files.size(); ++I) {
        const QString File = Files[I];
        QAction* A =
            FRecentMenu->addAction(QStringLiteral("&%1 %2").arg(I + 1).arg(QFileInfo(File).fileName()));
        A->setToolTip(File);
        // File is captured by value, so each entry opens its own path even after the list changes.
        connect(A, &QAction::triggered, this, [this, File] {
            if (MayDiscard())
                OpenFile(File);
        });
    }
    // An empty list leaves the submenu disabled.
    FRecentMenu->setEnabled(!Files.isEmpty());
}

void TDesignerWindow::SetDataFolder(const QString& Folder)
{
    FDataFolder = Folder;
    // The data list gets the folder at once; the preview reads FDataFolder on each run.
    FData->SetDataFolder(Folder);
}

// ---- Preview ----

TQRStandardPreview* TDesignerWindow::Preview()
{
    // The report runs on a private copy of the definition as it stands, so nothing the run does (opening
    // tables, counting pages) reaches the document, and nothing needs saving first.
    std::unique_ptr<TComponent> Copy;
    try {
        // The display name is passed to the reader, so messages from a failed read name the
        // definition.
        TReader Reader(FDocument->DisplayName());
        // Held activation keeps the copy's datasets closed while it is read; each is released
        // below, once its folder is set.
        Reader.SetHoldActivation(true);
        Copy.reset(Reader.Read(FDocument->Text()));
    } catch (const std::exception& E) {
        Say(QString::fromStdString(E.what()));
        return nullptr;
    }
    QList<TComponent*> All;
    // Collecting in pre-order makes the first report found the outermost one, the root itself when
    // it is a report.
    CollectAll(Copy.get(), All);
    TQRCustomReport* Report = nullptr;
    for (TComponent* C : All)
        if (!Report)
            Report = qobject_cast<TQRCustomReport*>(C);
    if (!Report) {
        Say(tr("The definition holds no report."));
        return nullptr;
    }
    // A fault of the run is shown with the component it comes from selected.
    const auto Fault = [this](const QString& Name, const QString& Message) -> TQRStandardPreview* {
        // Name comes from the copy, and the copy was read from the document's own text, so the
        // same name selects the matching component in the document; an empty or unknown name
        // selects nothing.
        if (TComponent* C = FDocument->FindByName(Name))
            FDocument->Select(C);
        Say(Name.isEmpty() ? Message : QStringLiteral("%1: %2").arg(Name, Message));
        return nullptr;
    };
    // Every dataset of the copy, opened or not; only the active ones are passed to the expression
    // check.
    TQRDataSetList DataSets;
    for (TComponent* C : All)
        if (auto* D = qobject_cast<TDataSet*>(C)) {
            // Releases the hold set while reading.
            D->SetActivationHeld(false);
            // Without a data folder, tables and queries keep the folder they were read with.
            if (!FDataFolder.isEmpty()) {
                if (auto* T = qobject_cast<TTable*>(D))
                    T->SetDataFolder(FDataFolder);
                else if (auto* Q = qobject_cast<TQuery*>(D))
                    Q->SetDataFolder(FDataFolder);
            }
            DataSets << D;
        }
    // Only a TQRReport has a master dataset; it is opened here so the checks below see its fields,
    // and a failure is charged to the dataset by name.
    if (auto* R = qobject_cast<TQRReport*>(Report); R && R->DataSet() && !R->DataSet()->Active()) {
        try {
            R->DataSet()->Open();
        } catch (const std::exception& E) {
            return Fault(R->DataSet()->Name(), QString::fromStdString(E.what()));
        }
    }
    // What the run would only print as an error text is found before it: expressions that do not compile
    // and data fields their dataset does not have.
    TQRDataSetList Open;
    for (TDataSet* D : DataSets)
        if (D->Active())
            Open << D;
    for (TComponent* C : All) {
        // Only published string properties are checked; other kinds are skipped.
        for (const TStoredProperty& P : TStoredProperty::Published(C->metaObject())) {
            if (P.Kind != TPropertyKind::pkString)
                continue;
            const QString Value = C->property(P.Meta.name()).toString();
            // Any string property whose name ends in "Expression" and is not blank is compiled
            // against the open datasets and the report's functions; the first error stops the
            // preview.
            if (P.Name().endsWith(QLatin1String("Expression")) && !Value.trimmed().isEmpty()) {
                const TExpressionCheck Check =
                    TExpressionCheck::Check(Value, &Open, Report->Functions(), false);
                if (!Check.Message.isEmpty())
                    return Fault(C->Name(), tr("%1 '%2': %3").arg(P.Name(), Value, Check.Message));
            }
            // A DataField is checked only when the component has a DataSet property pointing at an
            // active dataset; otherwise it is let through.
            if (P.Name() == QLatin1String("DataField") && !Value.isEmpty()) {
                const auto Source = TStoredProperty::Find(C->metaObject(), QStringLiteral("DataSet"));
                auto* D = Source ? qobject_cast<TDataSet*>(Source->GetObject(C)) : nullptr;
                if (D && D->Active() && !D->FindField(Value))
                    return Fault(C->Name(), tr("unknown field '%1' in %2").arg(Value, D->Name()));
            }
        }
    }
    std::unique_ptr<TQRPrinter> Printer;
    try {
        // A null printer, rather than an exception, means a build is already running.
        Printer = Report->BuildToPageStore();
    } catch (const std::exception& E) {
        const auto* P = dynamic_cast<const EPlatformError*>(&E);
        const QString Message = P ? P->Message() : QString::fromStdString(E.what());
        // The component the message names, when it names one.
        QString Name;
        // The longest name found inside the message wins, so with components Band and Band1 a
        // message about Band1 picks Band1; if none matches, Name stays empty and only the message
        // is shown.
        for (TComponent* C : FDocument->AllComponents())
            if (!C->Name().isEmpty() && Message.contains(C->Name()) && C->Name().size() > Name.size())
                Name = C->Name();
        return Fault(Name, Message);
    }
    if (!Printer)
        return Fault(QString(), tr("the report is being built already"));
    // Run warnings are joined with "; " and shown on the status bar for 10 seconds without
    // stopping the preview.
    if (!Report->RunWarnings().isEmpty())
        statusBar()->showMessage(Report->RunWarnings().join(QStringLiteral("; ")), 10000);
    // The preview window has no parent and frees itself when closed, so it can stay open
    // independently of the designer.
    auto* Window = new TQRStandardPreview(nullptr, Printer.get());
    Window->setAttribute(Qt::WA_DeleteOnClose);
    // The window keeps the copy and its pages for as long as it is open.
    struct THolder : QObject
    {
        std::unique_ptr<TComponent> Root;    // freed last
        std::unique_ptr<TQRPrinter> Printer; // freed first: its pages came from the report
    };
    auto* Holder = new THolder;
    // As a child of the window, the holder is destroyed with it, taking the pages and the copied
    // definition along.
    Holder->setParent(Window);
    Holder->Printer = std::move(Printer);
    Holder->Root = std::move(Copy);
    Window->show();
    // Called after show, once the pages are in place; the window itself is returned to the caller.
    Window->UpdateStatus();
    return Window;
}

} // namespace folio
