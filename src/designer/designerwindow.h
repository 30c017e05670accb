#pragma once
// TDesignerWindow: the designer's main window with the page, the docks, the menus and the toolbar.

#include "platform/core/visibility.h"
#include <QMainWindow>
#include <QMessageBox>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QUndoView;

namespace folio {

class TComponentPalette;
class TDataTree;
class TDesignActions;
class TDesignDocument;
class TDesignSurface;
class TPropertyEditor;
class TQRStandardPreview;

// The report designer: the design surface in the middle; the palette, the property editor, the data list
// and the undo history as dock widgets; menus, a toolbar and the shortcuts of Qt Designer (Ctrl+N, Ctrl+O,
// Ctrl+S, Ctrl+Shift+S, Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V, Del, Ctrl+A, Ctrl+R for the preview,
// Ctrl++ and Ctrl+- for the zoom). The title carries the file name and "*" while there are unsaved changes;
// closing with changes asks first.
class FOLIO_EXPORT TDesignerWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TDesignerWindow(QWidget* Parent = nullptr);
    ~TDesignerWindow() override;

    TDesignDocument* Document() const { return FDocument; }
    TDesignActions* Actions() const { return FActions.get(); }
    TDesignSurface* Surface() const { return FSurface; }
    TPropertyEditor* Properties() const { return FProperties; }
    TComponentPalette* Palette() const { return FPalette; }
    TDataTree* Data() const { return FData; }
    // An action by its object name ("actionSave", "actionUndo", "actionAlignLefts", ...).
    QAction* Action(const QString& Name) const;

    // Opens a file; a file that cannot be read is reported (message box) and false returned.
    bool OpenFile(const QString& FileName);
    bool Save();
    bool SaveAs(const QString& FileName);
    // The folder the preview and the data list read the tables from.
    void SetDataFolder(const QString& Folder);
    // Builds the edited report into a preview window (not saving). A fault is shown and its component
    // selected; the preview window, or null.
    TQRStandardPreview* Preview();
    // The last message shown to the user (refusals, faults), for the status bar and tests.
    QString LastMessage() const { return FLastMessage; }
    // The recent files, newest first.
    QStringList RecentFiles() const;

    // How the window asks (replaceable by tests): whether to save changes before closing or opening
    // another file (Save, Discard or Cancel), and where to save or what to open (empty: cancelled).
    static std::function<QMessageBox::StandardButton(QWidget*, const QString&)> AskSaveChanges;
    static std::function<QString(QWidget*, bool ForSave, const QString& Start)> AskFileName;
    // How messages are shown: a message box by default.
    static std::function<void(QWidget*, const QString&)> ShowMessage;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateActions();
    void CreateDocks();
    void UpdateTitle();
    void UpdateActions();
    void AddRecent(const QString& FileName);
    void FillRecentMenu();
    // Whether the changes may be dropped (saved first, or discarded); false when the user cancels.
    bool MayDiscard();
    void Say(const QString& Message);
    QAction* MakeAction(const QString& Name, const QString& Text, const QKeySequence& Key,
                        const std::function<void()>& Run, const QString& Icon = QString());

    TDesignDocument* FDocument;
    std::unique_ptr<TDesignActions> FActions;
    TDesignSurface* FSurface;
    QScrollArea* FScroll;
    TPropertyEditor* FProperties = nullptr;
    TComponentPalette* FPalette = nullptr;
    TDataTree* FData = nullptr;
    QUndoView* FHistory = nullptr;
    QMenu* FRecentMenu = nullptr;
    QLabel* FPosition = nullptr;
    QLabel* FZoomLabel = nullptr;
    QString FDataFolder;
    QString FLastMessage;
};

} // namespace folio
