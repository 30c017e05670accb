// The designer's document: the component tree, its text, undo, selection and file.
#include "designer/designdocument.h"

#include "designer/definitioncommand.h"
#include "designer/designactions.h"
#include "designer/propertycommand.h"
#include "engine/designmessages.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "expr/qrerror.h"
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"

#include <QFileInfo>
#include <QSet>

namespace folio {

namespace {

// Searches depth-first in ownership order, the component itself first, so a report root is
// returned at once and otherwise the first report met under it wins.
TQRCustomReport* FirstReport(TComponent* C)
{
    if (!C)
        return nullptr;
    if (auto* R = qobject_cast<TQRCustomReport*>(C))
        return R;
    for (TComponent* Child : C->OwnedComponents())
        if (TQRCustomReport* R = FirstReport(Child))
            return R;
    return nullptr;
}

// Lists C and everything it owns in preorder, each owner before its components, which gives
// AllComponents its parents-first order.
void Collect(TComponent* C, QList<TComponent*>& Out)
{
    Out << C;
    for (TComponent* Child : C->OwnedComponents())
        Collect(Child, Out);
}

// The text of an error raised while editing.
QString ErrorText(const std::exception& E)
{
    // Platform and query errors carry their own message; any other exception falls back to what().
    if (const auto* P = dynamic_cast<const EPlatformError*>(&E))
        return P->Message();
    if (const auto* Q = dynamic_cast<const EQRError*>(&E))
        return Q->Message();
    return QString::fromStdString(E.what());
}

} // namespace

TDesignDocument::TDesignDocument(QObject* Parent) : QObject(Parent)
{
    // The undo stack's clean state is the saved state, so leaving it reports the document as
    // modified and returning to it (undo back to the save point) reports it unmodified.
    connect(&FUndo, &QUndoStack::cleanChanged, this, [this](bool Clean) { Q_EMIT ModifiedChanged(!Clean); });
}

TDesignDocument::~TDesignDocument()
{
    // The commands refer to the document; they go first, telling no one (the views may be half gone).
    blockSignals(true);
    // Clearing the stack deletes the commands; with the stack's signals blocked, its cleanChanged
    // no longer reaches ModifiedChanged.
    FUndo.blockSignals(true);
    FUndo.clear();
}

// ---- Content ----

void TDesignDocument::New()
{
    // The root is owned here until Replace takes the tree read back from its text; this first tree
    // is freed when the function returns.
    std::unique_ptr<TComponent> Root(CreateComponent(QStringLiteral("TQRReport"), nullptr));
    auto* Report = qobject_cast<TQRCustomReport*>(Root.get());
    if (!Report)
        throw EPlatformError(QString(), QStringLiteral("the report classes are not registered"));
    Report->SetName(QStringLiteral("Report1"));
    Report->Bands()->SetHasPageHeader(true);
    Report->Bands()->SetHasDetail(true);
    // Read back from its own text, so that the new document is in the form every later edit writes.
    const QString Text = TWriter().Write(Root.get());
    // The tree that is read back, not the one built, becomes the document, so Text() and the tree
    // agree from the start.
    Replace(ReadText(Text, QString()), Text);
    FFileName.clear();
    // Clearing and then marking clean makes a fresh document unmodified with nothing to undo; Open
    // and OpenText do the same.
    FUndo.clear();
    FUndo.setClean();
    Q_EMIT FileNameChanged(FFileName);
    Q_EMIT Reloaded();
    Q_EMIT Changed();
}

void TDesignDocument::Open(const QString& FileName)
{
    // Held activation: the designer shows a definition; it opens no table and runs no query.
    std::unique_ptr<TComponent> Root(TReader::ReadFile(FileName, nullptr, {}, nullptr, true));
    // The text is written from the tree just read rather than taken from the file, so later edits
    // compare against the form the writer produces.
    const QString Text = TWriter().Write(Root.get());
    Replace(std::move(Root), Text);
    FFileName = QFileInfo(FileName).absoluteFilePath();
    FUndo.clear();
    FUndo.setClean();
    Q_EMIT FileNameChanged(FFileName);
    Q_EMIT Reloaded();
    Q_EMIT Changed();
}

void TDesignDocument::OpenText(const QString& Text, const QString& FileName)
{
    std::unique_ptr<TComponent> Root = ReadText(Text, FileName);
    const QString Written = TWriter().Write(Root.get());
    Replace(std::move(Root), Written);
    FFileName.clear();
    FUndo.clear();
    FUndo.setClean();
    Q_EMIT FileNameChanged(FFileName);
    Q_EMIT Reloaded();
    Q_EMIT Changed();
}

void TDesignDocument::Save()
{
    if (FFileName.isEmpty())
        throw EPlatformError(QString(), QStringLiteral("the definition has no file name yet; use Save As"));
    SaveAs(FFileName);
}

void TDesignDocument::SaveAs(const QString& FileName)
{
    // The text goes to a temporary file beside the target, renamed over it once whole and synced.
    TOutputFile File(FileName);
    // Commit is what puts the file in place; a throw from Write or Commit leaves FFileName and the
    // clean state untouched.
    File.Write(FText.toUtf8());
    File.Commit();
    const QString Absolute = QFileInfo(FileName).absoluteFilePath();
    // FileNameChanged is emitted only when the absolute path really differs, so Save to the same
    // file emits only ModifiedChanged through setClean.
    const bool Renamed = Absolute != FFileName;
    FFileName = Absolute;
    FUndo.setClean();
    if (Renamed)
        Q_EMIT FileNameChanged(FFileName);
}

TQRCustomReport* TDesignDocument::Report() const
{
    // Looked up on each call because the root is replaced by undo and redo.
    return FirstReport(FRoot.get());
}

QString TDesignDocument::DisplayName() const
{
    return FFileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(FFileName).fileName();
}

std::unique_ptr<TComponent> TDesignDocument::ReadText(const QString& Text, const QString& FileName) const
{
    // The reader names the text "Untitled" in its messages when no file name is known.
    TReader Reader(FileName.isEmpty() ? QStringLiteral("Untitled") : FileName);
    Reader.SetHoldActivation(true);
    return std::unique_ptr<TComponent>(Reader.Read(Text));
}

void TDesignDocument::Replace(std::unique_ptr<TComponent> Root, const QString& Text)
{
    // Selected components belong to the old tree; callers reselect by path after this.
    FSelection.clear();
    // A drag in progress worked on the old tree: it ends with it.
    FLive = false;
    FLiveWatch.clear();
    FLiveBefore.clear();
    FLiveTexts.clear();
    // Every tree the document holds is marked as designing before it becomes visible.
    Root->SetDesigning(true);
    // The old tree goes only after the new one is in place: views asked to repaint meanwhile see a whole
    // tree.
    std::unique_ptr<TComponent> Old = std::move(FRoot);
    FRoot = std::move(Root);
    FText = Text;
    // The packed form belongs to the old text; Packed() rebuilds it when a text edit needs it.
    FPacked.clear();
    Old.reset();
}

void TDesignDocument::Restore(const QByteArray& Packed, const QList<QList<int>>& Paths)
{
    const QString Text = Unpack(Packed);
    Replace(ReadText(Text, FFileName), Text);
    // Set after Replace, which clears it, so the document shares the command's packed bytes
    // instead of packing the same text again.
    FPacked = Packed;
    SetSelectionPaths(Paths);
    Q_EMIT Reloaded();
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

QByteArray TDesignDocument::Pack(const QString& Text)
{
    // Definition text repeats itself line by line: packed, a long undo history of a large definition
    // stays small.
    return qCompress(Text.toUtf8(), 1);
}

QString TDesignDocument::Unpack(const QByteArray& Packed)
{
    return QString::fromUtf8(qUncompress(Packed));
}

// ---- Selection ----

QList<TComponent*> TDesignDocument::Selection() const
{
    QList<TComponent*> Result;
    // QPointer turns a freed component into null, and components being destroyed are skipped as
    // well.
    for (const QPointer<TComponent>& C : FSelection)
        if (C && !C->Destroying())
            Result << C.data();
    return Result;
}

bool TDesignDocument::IsSelected(TComponent* Component) const
{
    for (const QPointer<TComponent>& C : FSelection)
        if (C.data() == Component)
            return Component != nullptr;
    return false;
}

void TDesignDocument::SetSelection(const QList<TComponent*>& Components)
{
    QList<QPointer<TComponent>> Next;
    QSet<TComponent*> Seen;
    for (TComponent* C : Components) {
        if (!C || Seen.contains(C))
            continue;
        // Only components of this document's tree.
        TComponent* Up = C;
        // Walks up the owners: reaching the root keeps C (the root itself passes at once), running
        // out of owners drops it as belonging to another tree.
        while (Up && Up != FRoot.get())
            Up = Up->Owner();
        if (!Up)
            continue;
        Seen.insert(C);
        Next << C;
    }
    // No SelectionChanged when the list is the same in the same order; a reordering counts as a
    // change.
    if (Next == FSelection)
        return;
    FSelection = Next;
    Q_EMIT SelectionChanged();
}

QList<QList<int>> TDesignDocument::SelectionPaths() const
{
    QList<QList<int>> Paths;
    for (TComponent* C : Selection())
        Paths << PathOf(C);
    return Paths;
}

void TDesignDocument::SetSelectionPaths(const QList<QList<int>>& Paths)
{
    QList<TComponent*> Components;
    for (const QList<int>& P : Paths)
        if (TComponent* C = AtPath(P))
            Components << C;
    SetSelection(Components);
}

// ---- Editing ----

bool TDesignDocument::Edit(const QString& Description, const std::function<void()>& Change, QString* Error,
                           int MergeId)
{
    // No watched values, so every such edit is kept as text.
    return EditValues(Description, {}, Change, Error, MergeId);
}

bool TDesignDocument::EditValues(const QString& Description, const QList<TWatch>& Watch,
                                 const std::function<void()>& Change, QString* Error, int MergeId)
{
    if (!FRoot)
        return false;
    // The selection is kept as paths because a failed edit replaces the tree and pointers would
    // dangle.
    const QList<QList<int>> SelectionBefore = SelectionPaths();
    QList<std::optional<TDefValue>> Before;
    QStringList BeforeTexts;
    QStringList Messages;
    // Design messages from the engine are collected instead of shown while Change runs; the
    // previous sink is put back after the try block, whether Change threw or not.
    const TQRDesignMessageSink Kept =
        SetDesignMessageSink([&Messages](const QString& Message) { Messages << Message; });
    QString Failure;
    QString After;
    try {
        Before = ValuesOf(Watch);
        BeforeTexts = ControlTexts(Watch);
        Change();
        After = TWriter().Write(FRoot.get());
    } catch (const std::exception& E) {
        Failure = ErrorText(E);
    }
    SetDesignMessageSink(Kept);
    // A change that raised nothing but made the engine complain still counts as refused, its
    // messages joined one per line.
    if (Failure.isEmpty() && !Messages.isEmpty())
        Failure = Messages.join(QLatin1Char('\n'));
    if (!Failure.isEmpty()) {
        // Whatever the change did before it failed is undone by reading the text it started from.
        Replace(ReadText(FText, FFileName), FText);
        SetSelectionPaths(SelectionBefore);
        Q_EMIT Reloaded();
        Q_EMIT Changed();
        Q_EMIT SelectionChanged();
        if (Error)
            *Error = Failure;
        Q_EMIT Refused(Failure);
        return false;
    }
    // A change that writes the same text records nothing and still succeeds.
    if (After != FText)
        Commit(Description, After, Watch, Before, BeforeTexts, SelectionBefore, MergeId);
    return true;
}

QList<std::optional<TDefValue>> TDesignDocument::ValuesOf(const QList<TWatch>& Watch) const
{
    QList<std::optional<TDefValue>> Values;
    for (const TWatch& W : Watch)
        Values << (W.Component ? std::optional<TDefValue>(TPropertyCommand::Value(W.Component, W.Property))
                               : std::nullopt);
    return Values;
}

QStringList TDesignDocument::ControlTexts(const QList<TWatch>& Watch) const
{
    QStringList Texts;
    QList<TComponent*> Seen;
    try {
        for (const TWatch& W : Watch) {
            // Any watch that is not a plain control value makes the whole result empty, which
            // tells Commit to compare whole definitions.
            if (!qobject_cast<TQRPrintable*>(W.Component.data()) || W.Property == QLatin1String("Name"))
                return {};
            if (W.Property != TPropertyCommand::BoundsProperty &&
                TDesignActions::ResolvePath(W.Component, W.Property).second.Kind ==
                    TPropertyKind::pkReference)
                return {};
            // A control watched for several properties is written once, so the lists before and
            // after line up one text per control.
            if (Seen.contains(W.Component.data()))
                continue;
            Seen << W.Component.data();
            Texts << TWriter().Write(W.Component);
        }
    } catch (const std::exception&) {
        return {};
    }
    return Texts;
}

void TDesignDocument::Commit(const QString& Description, const QString& After, const QList<TWatch>& Watch,
                             const QList<std::optional<TDefValue>>& Before, const QStringList& BeforeTexts,
                             const QList<QList<int>>& SelectionBefore, int MergeId)
{
    QList<TPropertyChange> Changes;
    // Before must have one entry per watch; an empty watch list goes straight to a text edit.
    bool Valued = !Watch.isEmpty() && Before.size() == Watch.size();
    try {
        for (qsizetype I = 0; Valued && I < Watch.size(); ++I) {
            const QList<int> Path = PathOf(Watch[I].Component);
            // A watched component gone or moved elsewhere in the tree: the edit was more than values.
            if (!Before[I] || Path.isEmpty() || AtPath(Path) != Watch[I].Component) {
                Valued = false;
                break;
            }
            const TDefValue Now = TPropertyCommand::Value(Watch[I].Component, Watch[I].Property);
            // Only values whose text really changed are recorded; if none did, the edit is kept as
            // text.
            if (!TPropertyCommand::SameText(*Before[I], Now))
                Changes << TPropertyChange{Path, Watch[I].Property, *Before[I], Now};
        }
    } catch (const std::exception&) {
        Valued = false;
    }
    if (Valued && !Changes.isEmpty()) {
        // The values must account for the whole edit: set back they give the text before, set again the
        // text after. A setter that changes something unwatched (an auto-sized width, another band's
        // link) fails this, and the edit is kept as text instead.
        const QList<QList<int>> SelectionAfter = SelectionPaths();
        bool Exact = false;
        try {
            if (BeforeTexts.isEmpty()) {
                // Undo first: the tree must write exactly the text before; only then is redo tried
                // and compared with After. For example, a caption change that also widens an
                // auto-sized control with only the caption watched does not write the same text
                // when set back, and falls to text.
                SetValues(Changes, true);
                if (TWriter().Write(FRoot.get()) == FText) {
                    SetValues(Changes, false);
                    Exact = TWriter().Write(FRoot.get()) == After;
                }
            } else {
                const QStringList AfterTexts = ControlTexts(Watch);
                SetValues(Changes, true);
                if (ControlTexts(Watch) == BeforeTexts) {
                    SetValues(Changes, false);
                    Exact = ControlTexts(Watch) == AfterTexts;
                }
            }
        } catch (const std::exception&) {
            Exact = false;
        }
        if (Exact) {
            // The value command needs no packed text, so FPacked is just cleared.
            FText = After;
            FPacked.clear();
            FUndo.push(
                new TPropertyCommand(this, Description, Changes, SelectionBefore, SelectionAfter, MergeId));
            Q_EMIT Changed();
            return;
        }
        // The tree may be anywhere between the two ends now: it is read again from the text after.
        Replace(ReadText(After, FFileName), FText);
        SetSelectionPaths(SelectionAfter);
        Q_EMIT Reloaded();
        Q_EMIT SelectionChanged();
    }
    Record(Description, After, SelectionBefore, MergeId);
}

void TDesignDocument::SetValues(const QList<TPropertyChange>& Changes, bool Undo)
{
    // In the order recorded both ways: a control's box is watched after the values that may size it (an
    // auto-sized caption), so that it comes last and lands exactly.
    const TQRDesignMessageSink Kept = SetDesignMessageSink([](const QString&) {});
    try {
        for (const TPropertyChange& C : Changes) {
            TComponent* Component = AtPath(C.Component);
            if (!Component)
                throw EPlatformError(QString(), QStringLiteral("a changed component is missing"));
            TPropertyCommand::SetValue(this, Component, C.Property, Undo ? C.Old : C.New);
        }
    } catch (...) {
        SetDesignMessageSink(Kept);
        throw;
    }
    SetDesignMessageSink(Kept);
}

void TDesignDocument::ApplyChanges(const QList<TPropertyChange>& Changes, bool Undo,
                                   const QList<QList<int>>& Paths)
{
    try {
        SetValues(Changes, Undo);
    } catch (const std::exception& E) {
        // A refusal is reported but the text is still rewritten from the tree, so FText follows
        // whatever values were set.
        Q_EMIT Refused(ErrorText(E));
    }
    FText = TWriter().Write(FRoot.get());
    FPacked.clear();
    SetSelectionPaths(Paths);
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

bool TDesignDocument::ReplaceText(const QString& Description, const QString& Text, const QStringList& Select,
                                  QString* Error)
{
    const QList<QList<int>> SelectionBefore = SelectionPaths();
    std::unique_ptr<TComponent> Root;
    try {
        // Reading the new text is the only step that can refuse, and it happens before the current
        // tree is touched.
        Root = ReadText(Text, FFileName);
    } catch (const std::exception& E) {
        const QString Failure = ErrorText(E);
        if (Error)
            *Error = Failure;
        Q_EMIT Refused(Failure);
        return false;
    }
    const QString After = TWriter().Write(Root.get());
    // The comparison is on the written form, so text that differs only in layout from the current
    // definition records nothing.
    if (After == FText)
        return true;
    // FText is left as the old text so Record packs it as the before state and then sets it to
    // After.
    Replace(std::move(Root), FText);
    QList<TComponent*> Selected;
    for (const QString& Name : Select)
        if (TComponent* C = FindByName(Name))
            Selected << C;
    SetSelection(Selected);
    Q_EMIT Reloaded();
    Record(Description, After, SelectionBefore, -1);
    Q_EMIT SelectionChanged();
    return true;
}

QByteArray TDesignDocument::Packed()
{
    // Packed lazily and cached until FText changes.
    if (FPacked.isEmpty())
        FPacked = Pack(FText);
    return FPacked;
}

void TDesignDocument::Record(const QString& Description, const QString& After,
                             const QList<QList<int>>& SelectionBefore, int MergeId)
{
    // Before is taken before FText moves on; the command keeps both packed ends, and the document
    // keeps the after bytes in FPacked.
    const QByteArray Before = Packed();
    FText = After;
    FPacked = Pack(After);
    FUndo.push(new TDefinitionCommand(this, Description, Before, FPacked, SelectionBefore, SelectionPaths(),
                                      MergeId));
    Q_EMIT Changed();
}

void TDesignDocument::BeginLiveEdit(const QList<TWatch>& Watch)
{
    FLive = true;
    FLiveSelection = SelectionPaths();
    FLiveWatch = Watch;
    try {
        // A failure while reading the values clears the live watch state, so FinishLiveEdit keeps
        // the drag as text.
        FLiveBefore = ValuesOf(Watch);
        FLiveTexts = ControlTexts(Watch);
    } catch (const std::exception&) {
        FLiveWatch.clear();
        FLiveBefore.clear();
        FLiveTexts.clear();
    }
}

bool TDesignDocument::FinishLiveEdit(const QString& Description)
{
    // Without a BeginLiveEdit, and when the drag left the text as it was, nothing is recorded and
    // false is returned.
    if (!FLive)
        return false;
    FLive = false;
    const QString After = TWriter().Write(FRoot.get());
    if (After == FText)
        return false;
    Commit(Description, After, FLiveWatch, FLiveBefore, FLiveTexts, FLiveSelection, -1);
    return true;
}

void TDesignDocument::CancelLiveEdit()
{
    if (!FLive)
        return;
    FLive = false;
    // The watched values set back are enough when they give the text the edit started from.
    bool Back = !FLiveWatch.isEmpty() && FLiveBefore.size() == FLiveWatch.size();
    try {
        for (qsizetype I = 0; Back && I < FLiveWatch.size(); ++I)
            if (FLiveBefore[I] && FLiveWatch[I].Component)
                TPropertyCommand::SetValue(this, FLiveWatch[I].Component, FLiveWatch[I].Property,
                                           *FLiveBefore[I]);
        Back = Back && TWriter().Write(FRoot.get()) == FText;
    } catch (const std::exception&) {
        Back = false;
    }
    if (Back) {
        SetSelectionPaths(FLiveSelection);
        Q_EMIT Changed();
        Q_EMIT SelectionChanged();
        return;
    }
    // Otherwise the tree is read again from the text of before the drag, which invalidates
    // component pointers.
    Replace(ReadText(FText, FFileName), FText);
    SetSelectionPaths(FLiveSelection);
    Q_EMIT Reloaded();
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

QString TDesignDocument::UniqueName(const QString& Prefix) const
{
    QSet<QString> Taken;
    // Names are compared in lower case, so with "Label1" and "label2" taken, the prefix "Label"
    // gives "Label3".
    for (TComponent* C : AllComponents())
        Taken.insert(C->Name().toLower());
    // Ends because the tree holds finitely many names.
    for (int N = 1;; ++N) {
        const QString Name = Prefix + QString::number(N);
        if (!Taken.contains(Name.toLower()))
            return Name;
    }
}

TComponent* TDesignDocument::FindByName(const QString& Name) const
{
    // An empty name matches nothing, even a component without a name.
    if (Name.isEmpty())
        return nullptr;
    for (TComponent* C : AllComponents())
        if (C->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return C;
    return nullptr;
}

QList<TComponent*> TDesignDocument::AllComponents() const
{
    QList<TComponent*> Out;
    // An empty document gives an empty list.
    if (FRoot)
        Collect(FRoot.get(), Out);
    return Out;
}

QList<int> TDesignDocument::PathOf(TComponent* Component) const
{
    QList<int> Path;
    // Builds the path leaf to root by prepending: a component that is the third owned by the
    // root's second component gives [1, 2]; the root gives an empty path.
    for (TComponent* C = Component; C && C != FRoot.get(); C = C->Owner()) {
        TComponent* Owner = C->Owner();
        // A component whose owner chain ends before the root is not in this tree and gets an empty
        // path.
        if (!Owner)
            return {};
        Path.prepend(static_cast<int>(Owner->OwnedComponents().indexOf(C)));
    }
    return Path;
}

TComponent* TDesignDocument::AtPath(const QList<int>& Path) const
{
    TComponent* C = FRoot.get();
    for (int I : Path) {
        if (!C)
            return nullptr;
        const QList<TComponent*> Owned = C->OwnedComponents();
        // An index outside the owner's list makes the rest of the path null; an empty path gives
        // the root.
        C = I >= 0 && I < Owned.size() ? Owned[I] : nullptr;
    }
    return C;
}

} // namespace folio
