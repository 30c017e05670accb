#pragma once
// TDesignDocument: one definition being edited, with its undo stack, selection, file name and state.

#include "platform/core/component.h"
#include "platform/core/defvalue.h"
#include "platform/core/visibility.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>

namespace folio {

class TQRCustomReport;
struct TPropertyChange;

// The model of the designer (no widget): the component tree of one definition, the definition text it
// writes, the selection, the file it came from and whether it changed since. Every edit runs through
// Edit() (or EditValues()) as one undo command, so that undoing any sequence of edits gives back the exact
// text and redoing it gives the exact edited text. Edits that add, remove or reorder components are kept
// as the text before and after, and their undo and redo read that text into a fresh tree (Reloaded), so
// views must not keep component pointers across that signal; the selection survives as positions in the
// tree. Edits that only set values (moves, sizes, properties) are kept as those values and set them back
// on the same tree.
class FOLIO_EXPORT TDesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit TDesignDocument(QObject* Parent = nullptr);
    ~TDesignDocument() override;

    // ---- Content ----

    // A new untitled report: page header and detail band on an A4 page in the locale's unit.
    void New();
    // Reads a definition file. A file that cannot be read raises EDefinitionError (file, line, column,
    // reason) and leaves the document as it was.
    void Open(const QString& FileName);
    // Reads definition text as an untitled document (FileName names the text in messages only).
    void OpenText(const QString& Text, const QString& FileName = QString());
    // Writes the definition to FileName() (SaveAs to another): through a temporary file renamed over the
    // target, so a failed save leaves the old file whole. Raises EPlatformError naming the file.
    void Save();
    void SaveAs(const QString& FileName);

    TComponent* Root() const { return FRoot.get(); }
    // The first report object of the tree (the one the surface shows), or null.
    TQRCustomReport* Report() const;
    // The definition text as it would be saved now.
    const QString& Text() const { return FText; }
    QString FileName() const { return FFileName; }
    // The name shown in titles: the file name without folder, or "Untitled".
    QString DisplayName() const;
    bool IsModified() const { return !FUndo.isClean(); }
    QUndoStack* UndoStack() { return &FUndo; }

    // ---- Selection ----

    // The selected components that still exist, in the order they were selected.
    QList<TComponent*> Selection() const;
    // Selects exactly these components (unknown and repeated ones are dropped).
    void SetSelection(const QList<TComponent*>& Components);
    void Select(TComponent* Component)
    {
        SetSelection(Component ? QList<TComponent*>{Component} : QList<TComponent*>{});
    }
    bool IsSelected(TComponent* Component) const;

    // ---- Editing ----

    // Runs Change on the tree as one undoable edit named Description. When Change raises an error, or the
    // engine refuses a value with a design message ("Circular linking not allowed"), the tree is put back
    // as it was, nothing is recorded, Refused(message) is emitted and false returned (the message also in
    // *Error). An edit that leaves the text as it was records nothing and returns true. Edits with the same
    // MergeId (>= 0) in a row merge into one command (arrow-key moves).
    bool Edit(const QString& Description, const std::function<void()>& Change, QString* Error = nullptr,
              int MergeId = -1);
    // A value an edit may change: a property of a component (see TPropertyChange for the names).
    struct TWatch
    {
        QPointer<TComponent> Component; // an edit that frees it is no value edit
        QString Property;
    };
    // Edit() of a change that only sets the watched values (moves, sizes, property values): undone and redone
    // by setting the values again, without reading the definition, when that gives back the exact text of
    // both ends; otherwise kept as text as Edit() keeps it.
    bool EditValues(const QString& Description, const QList<TWatch>& Watch,
                    const std::function<void()>& Change, QString* Error = nullptr, int MergeId = -1);
    // Replaces the whole definition by Text as one undoable edit (paste, z-order), then selects the
    // components named in Select. Text that cannot be read changes nothing: refused with the reader's
    // message.
    bool ReplaceText(const QString& Description, const QString& Text, const QStringList& Select,
                     QString* Error = nullptr);
    // Starts an edit applied in steps on the live tree (a mouse drag): the views repaint between steps;
    // FinishEdit records it as one command, CancelEdit puts the tree back.
    // Watch: the values the steps change (kept as a value edit, see EditValues), or empty (kept as text).
    void BeginLiveEdit(const QList<TWatch>& Watch = {});
    bool LiveEditing() const { return FLive; }
    bool FinishLiveEdit(const QString& Description);
    void CancelLiveEdit();

    // A name for a new component: Prefix and the smallest number from 1 that no component of the tree has.
    QString UniqueName(const QString& Prefix) const;
    // The component of the tree with that name (case-insensitive), or null.
    TComponent* FindByName(const QString& Name) const;
    // Every component of the tree, parents first (the root included).
    QList<TComponent*> AllComponents() const;

    // Where a component sits in the tree (its index among its owner's components at each level), and the
    // component at such a place. Both the same across undo and redo, which rebuild the same tree.
    QList<int> PathOf(TComponent* Component) const;
    TComponent* AtPath(const QList<int>& Path) const;

    // The edit ids that merge.
    enum TMergeId { MergeKeyMove = 1, MergeKeyResize = 2 };

Q_SIGNALS:
    // The tree was replaced (open, undo, redo): component pointers held before are invalid.
    void Reloaded();
    // The definition text changed (any edit, undo or redo).
    void Changed();
    void SelectionChanged();
    void ModifiedChanged(bool Modified);
    void FileNameChanged(const QString& FileName);
    // An edit was refused; Message says why.
    void Refused(const QString& Message);

private:
    friend class TDefinitionCommand;
    friend class TPropertyCommand;
    // Sets the old (Undo) or new values of Changes on the tree (undo, redo of a value edit) and selects the
    // components at Paths.
    void ApplyChanges(const QList<TPropertyChange>& Changes, bool Undo, const QList<QList<int>>& Paths);
    // Sets the old (Undo) or new values of Changes.
    void SetValues(const QList<TPropertyChange>& Changes, bool Undo);
    // The watched values now (null for a component gone).
    QList<std::optional<TDefValue>> ValuesOf(const QList<TWatch>& Watch) const;
    // Records an edit that left the tree writing After: as a value edit when the watched values changed
    // (from Before) account for the whole difference, else as text.
    // BeforeTexts: ControlTexts() before the edit.
    void Commit(const QString& Description, const QString& After, const QList<TWatch>& Watch,
                const QList<std::optional<TDefValue>>& Before, const QStringList& BeforeTexts,
                const QList<QList<int>>& SelectionBefore, int MergeId);
    // The text of each control watched, when the values watched are plain values of controls only: setting
    // those changes nothing outside the control, so the control's own text checks a value edit as well as
    // the whole definition does, at a fraction of its cost. Empty when the whole text must be compared
    // (names, references, bands, the report: their values show elsewhere too).
    QStringList ControlTexts(const QList<TWatch>& Watch) const;
    // FText packed (packed when first needed: value edits never need it).
    QByteArray Packed();
    // Replaces the tree by the packed text (undo, redo) and selects the components at Paths.
    void Restore(const QByteArray& Packed, const QList<QList<int>>& Paths);
    std::unique_ptr<TComponent> ReadText(const QString& Text, const QString& FileName) const;
    void Replace(std::unique_ptr<TComponent> Root, const QString& Text);
    QList<QList<int>> SelectionPaths() const;
    void SetSelectionPaths(const QList<QList<int>>& Paths);
    void Record(const QString& Description, const QString& After, const QList<QList<int>>& SelectionBefore,
                int MergeId);
    static QByteArray Pack(const QString& Text);
    static QString Unpack(const QByteArray& Packed);

    std::unique_ptr<TComponent> FRoot;
    QString FText;
    QByteArray FPacked; // FText packed, shared with the undo command that made it; empty until needed
    QString FFileName;
    QUndoStack FUndo;
    QList<QPointer<TComponent>> FSelection; // an edit may free a selected component
    bool FLive = false;
    QList<QList<int>> FLiveSelection;
    QList<TWatch> FLiveWatch;
    QList<std::optional<TDefValue>> FLiveBefore;
    QStringList FLiveTexts;
};

} // namespace folio
