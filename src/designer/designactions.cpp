// The designer's edits, each one undoable edit of the document.
#include "designer/designactions.h"

#include "designer/definitiontext.h"
#include "designer/designdocument.h"
#include "designer/propertycommand.h"
#include "engine/band.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "engine/subdetail.h"
#include "platform/core/classregistry.h"
#include "platform/core/definitionparser.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/core/storedproperty.h"
#include "platform/core/writer.h"
#include "platform/data/dataset.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace folio {

namespace {

// Stops the current action by throwing, so it never returns. Inside the lambdas given to Edit and
// EditValues the throw ends the change partway. IsValuePath and Relink catch it to turn a bad path
// into false or a skip.
[[noreturn]] void Refuse(const QString& Reason)
{
    throw EPlatformError(QString(), Reason);
}

} // namespace

// Walks a dotted path one stored property at a time and returns the object that holds the last
// property together with that property. Every part before the last must be an object property with
// a non-null object. For example, "Bands.HasHeader" on a sub-detail steps into its Bands object
// and returns {that object, HasHeader}.
std::pair<QObject*, TStoredProperty> TDesignActions::ResolvePath(QObject* Object, const QString& Path)
{
    const QStringList Parts = Path.split(QLatin1Char('.'));
    QObject* O = Object;
    for (int I = 0; I < Parts.size(); ++I) {
        const auto P = TStoredProperty::Find(O->metaObject(), Parts[I]);
        // The message names the object, or its stored class name when it has no name, and the path
        // up to and including the part that failed. For example, "Font.Colr" is reported as
        // "Font.Colr".
        if (!P)
            Refuse(QStringLiteral("%1 has no property %2")
                       .arg(O->objectName().isEmpty() ? StoredClassName(O) : O->objectName(),
                            Parts.mid(0, I + 1).join(QLatin1Char('.'))));
        // The last part is returned whatever its kind, object properties included; callers such as
        // IsValuePath decide what they accept.
        if (I == Parts.size() - 1)
            return {O, *P};
        // A part in the middle must lead to an object that exists; otherwise there is nothing to
        // step into.
        if (P->Kind != TPropertyKind::pkObject || !P->GetObject(O))
            Refuse(QStringLiteral("%1 is not an object property")
                       .arg(Parts.mid(0, I + 1).join(QLatin1Char('.'))));
        O = P->GetObject(O);
    }
    Refuse(QStringLiteral("no property named"));
}

namespace {

// Gives the stem for new component names by dropping one leading 'T': "TQRLabel" becomes
// "QRLabel". A class name without the 'T' is used as it stands.
QString PrefixOf(const QString& ClassName)
{
    return ClassName.startsWith(QLatin1Char('T')) ? ClassName.mid(1) : ClassName;
}

// Whether Path names a single value of C (not a nested object), one a value edit can set back.
bool IsValuePath(TComponent* C, const QString& Path)
{
    // A path that does not resolve gives false rather than an error. SetProperties then leaves it
    // out of the watch list, and the set inside the edit refuses it with the real reason.
    try {
        const TPropertyKind Kind = TDesignActions::ResolvePath(C, Path).second.Kind;
        return Kind != TPropertyKind::pkObject && Kind != TPropertyKind::pkUnsupported;
    } catch (const EPlatformError&) {
        return false;
    }
}

bool IsIdentifier(const QString& Name)
{
    // Compiled once and anchored at both ends. "Label1" and "_x" match; "1abc", "a-b" and the
    // empty string do not.
    static const QRegularExpression Ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return Ident.match(Name).hasMatch();
}

} // namespace

TQRCustomReport* TDesignActions::Report() const
{
    // Null when the document holds no report; every caller checks for that.
    return FDocument->Report();
}

QList<TQRPrintable*> TDesignActions::SelectedControls() const
{
    // Keeps the selection order and drops bands, datasets and every other component that is not a
    // printable control.
    QList<TQRPrintable*> Controls;
    for (TComponent* C : FDocument->Selection())
        if (auto* P = qobject_cast<TQRPrintable*>(C))
            Controls << P;
    return Controls;
}

TQRCustomBand* TDesignActions::TargetBand() const
{
    // The selection is searched in order: the first selected band wins, or else the band of the
    // first selected control that sits on one. Controls with no parent band are passed over.
    for (TComponent* C : FDocument->Selection()) {
        if (auto* B = qobject_cast<TQRCustomBand*>(C))
            return B;
        if (auto* P = qobject_cast<TQRPrintable*>(C))
            if (TQRCustomBand* B = P->ParentBand())
                return B;
    }
    // With nothing usable selected, the fallback is the report's detail band, then its first band,
    // then null.
    TQRCustomReport* R = Report();
    if (!R)
        return nullptr;
    if (TQRCustomBand* Detail = R->FindBandOfType(rbDetail))
        return Detail;
    return R->BandList().isEmpty() ? nullptr : R->BandList().first();
}

bool TDesignActions::Snapping() const
{
    // Snapping needs a report, its SnapToGrid flag and a positive step. Callers then pass a step
    // of 0 when snapping is off.
    return Report() && Report()->SnapToGrid() && SnapStep() > 0;
}

long double TDesignActions::SnapStep() const
{
    // 0 without a report. Otherwise the step depends on the report's units.
    return Report() ? TControlGeometry::SnapStep(Report()->Units()) : 0;
}

// ---- Geometry ----

bool TDesignActions::EditControls(const QString& Description,
                                  const std::function<void(TQRPrintable*, int)>& Change, int MergeId)
{
    // Every selected control's bounds are watched, so the edit records each box before and after
    // Change runs. With no control selected nothing is recorded and false is returned.
    const QList<TQRPrintable*> Controls = SelectedControls();
    if (Controls.isEmpty())
        return false;
    QList<TDesignDocument::TWatch> Watch;
    for (TQRPrintable* P : Controls)
        Watch << TDesignDocument::TWatch{P, TPropertyCommand::BoundsProperty};
    return FDocument->EditValues(
        Description, Watch,
        [&] {
            // Change receives the index as well as the control, so Align can leave the reference
            // control (index 0) in place.
            for (int I = 0; I < Controls.size(); ++I)
                Change(Controls[I], I);
        },
        nullptr, MergeId);
}

// Shifts each selected control by the same amount with no snapping. For example, Left 100 with DX
// 5 becomes 105. With Merge set every step passes MergeKeyMove; otherwise it passes -1.
bool TDesignActions::MoveBy(long double DX, long double DY, bool Merge)
{
    return EditControls(
        QStringLiteral("Move"),
        [&](TQRPrintable* P, int) {
            TNativeRect R = TControlGeometry::Bounds(P);
            R.Left += DX;
            R.Top += DY;
            TControlGeometry::SetBounds(P, R);
        },
        Merge ? TDesignDocument::MergeKeyMove : -1);
}

// Grows or shrinks from the top-left corner; Left and Top stay put. Each side is held at
// MinimumLength at least: a Width of 10 with DW -20 ends at MinimumLength, not -10.
bool TDesignActions::ResizeBy(long double DW, long double DH, bool Merge)
{
    return EditControls(
        QStringLiteral("Resize"),
        [&](TQRPrintable* P, int) {
            TNativeRect R = TControlGeometry::Bounds(P);
            R.Width = std::max(R.Width + DW, TControlGeometry::MinimumLength);
            R.Height = std::max(R.Height + DH, TControlGeometry::MinimumLength);
            TControlGeometry::SetBounds(P, R);
        },
        Merge ? TDesignDocument::MergeKeyResize : -1);
}

bool TDesignActions::Align(TAlign How)
{
    // The first selected control is the reference the others line up with, so fewer than two
    // controls leaves nothing to align.
    const QList<TQRPrintable*> Controls = SelectedControls();
    if (Controls.size() < 2)
        return false;
    const TNativeRect Ref = TControlGeometry::Bounds(Controls.first());
    // Indexed by How, so the order of these names must follow the order of the TAlign values.
    static const char* const Names[] = {"Align Lefts",
                                        "Align Rights",
                                        "Align Tops",
                                        "Align Bottoms",
                                        "Align Centres Horizontally",
                                        "Align Centres Vertically"};
    return EditControls(QString::fromLatin1(Names[How]), [&](TQRPrintable* P, int I) {
        // The reference control keeps its box, although its bounds are still watched.
        if (I == 0)
            return;
        TNativeRect R = TControlGeometry::Bounds(P);
        switch (How) {
        case AlignLefts:
            R.Left = Ref.Left;
            break;
        case AlignRights:
            // Keeps the control's own width and moves it so the right edges meet. For example, a
            // reference at Left 100, Width 200 has its right edge at 300, so a control 50 wide
            // gets Left 250.
            R.Left = Ref.Right() - R.Width;
            break;
        case AlignTops:
            R.Top = Ref.Top;
            break;
        case AlignBottoms:
            R.Top = Ref.Bottom() - R.Height;
            break;
        case AlignCentresHorizontally:
            // Centres the control on the reference. With the reference at Left 100, Width 200 and
            // a control 50 wide: 100 + (200 - 50) / 2 = 175.
            R.Left = Ref.Left + (Ref.Width - R.Width) / 2;
            break;
        case AlignCentresVertically:
            R.Top = Ref.Top + (Ref.Height - R.Height) / 2;
            break;
        }
        TControlGeometry::SetBounds(P, R);
    });
}

bool TDesignActions::SameSize(bool Width, bool Height)
{
    const QList<TQRPrintable*> Controls = SelectedControls();
    if (Controls.size() < 2)
        return false;
    const TNativeRect Ref = TControlGeometry::Bounds(Controls.first());
    // The description follows the flags: both give "Same Size", Width alone gives "Same Width",
    // and any other case gives "Same Height".
    return EditControls(Width && Height ? QStringLiteral("Same Size")
                        : Width         ? QStringLiteral("Same Width")
                                        : QStringLiteral("Same Height"),
                        [&](TQRPrintable* P, int) {
                            TNativeRect R = TControlGeometry::Bounds(P);
                            if (Width)
                                R.Width = Ref.Width;
                            if (Height)
                                R.Height = Ref.Height;
                            TControlGeometry::SetBounds(P, R);
                        });
}

namespace {

QStringList SelectedNames(const TDesignDocument* Document)
{
    // Unnamed components are left out, because the text edits find blocks by name.
    QStringList Names;
    for (TComponent* C : Document->Selection())
        if (!C->Name().isEmpty())
            Names << C->Name();
    return Names;
}

} // namespace

bool TDesignActions::MoveToBand(const QList<QPair<TQRPrintable*, TNativeRect>>& Boxes, TQRCustomBand* Band,
                                QString* Error)
{
    // The band is found in the text by its name, so an unnamed band cannot receive controls.
    if (!Band || Band->Name().isEmpty() || Boxes.isEmpty())
        return false;
    // The controls are written with their new boxes, then their blocks move into the band's block: the
    // text carries everything they store, references included. The tree gets the boxes it had back at
    // once; the edit is the text.
    QList<TNativeRect> Kept;
    QString Written;
    try {
        for (const auto& [P, R] : Boxes) {
            // Each control gets its new box only for as long as the write takes. Kept grows one
            // entry at a time, so if the write throws partway only the controls already changed
            // are put back.
            Kept << TControlGeometry::Bounds(P);
            TControlGeometry::SetBounds(P, R);
        }
        Written = TWriter().Write(FDocument->Root());
    } catch (const std::exception&) {
        Written.clear();
    }
    // The tree is restored even when the write failed, so the document changes only through
    // ReplaceText below.
    for (qsizetype I = 0; I < Kept.size(); ++I)
        TControlGeometry::SetBounds(Boxes[I].first, Kept[I]);
    // Reports a failure both through Error, when the caller gave one, and through the document's
    // Refused signal.
    const auto Fail = [&](const QString& Message) {
        if (Error)
            *Error = Message;
        Q_EMIT FDocument->Refused(Message);
        return false;
    };
    if (Written.isEmpty())
        return Fail(QStringLiteral("the controls cannot be moved to %1").arg(Band->Name()));
    TDefinitionText Text(Written);
    QStringList Names;
    for (const auto& [P, R] : Boxes) {
        // Nothing to do when a single control is dropped on its own band. With several controls,
        // one already on the band still moves: its block goes to the end of the band's children.
        if (P->ParentBand() == Band && Boxes.size() == 1)
            return false;
        // TakeBlock removes the block from its old parent, and InsertInto then finds the band in
        // the text that no longer holds it. A control whose block is missing fails the whole move
        // before any text is replaced.
        const QString Block = Text.TakeBlock(P->Name());
        if (Block.isEmpty() || Text.InsertInto(Band->Name(), Block) == 0)
            return Fail(QStringLiteral("%1 cannot be moved to %2").arg(P->Name(), Band->Name()));
        Names << P->Name();
    }
    return FDocument->ReplaceText(QStringLiteral("Move to %1").arg(Band->Name()), Text.Text(), Names, Error);
}

bool TDesignActions::BringToFront()
{
    TDefinitionText Text(FDocument->Text());
    bool Moved = false;
    for (TQRPrintable* P : SelectedControls())
        Moved = Text.MoveBlock(P->Name(), true) || Moved;
    return Moved &&
           FDocument->ReplaceText(QStringLiteral("Bring to Front"), Text.Text(), SelectedNames(FDocument));
}

bool TDesignActions::SendToBack()
{
    TDefinitionText Text(FDocument->Text());
    bool Moved = false;
    // In reverse, so that the selected controls keep their order among themselves at the back.
    const QList<TQRPrintable*> Controls = SelectedControls();
    // Each block is placed right after the parent's properties, so the one moved last comes first.
    // For example, a selection A, B is moved as B then A and ends up A, B.
    for (auto It = Controls.rbegin(); It != Controls.rend(); ++It)
        Moved = Text.MoveBlock((*It)->Name(), false) || Moved;
    return Moved &&
           FDocument->ReplaceText(QStringLiteral("Send to Back"), Text.Text(), SelectedNames(FDocument));
}

// ---- Adding and removing ----

TComponent* TDesignActions::Add(const TPaletteItem& Item, TQRCustomBand* Band, QPointF At, QString* Error)
{
    TQRCustomReport* R = Report();
    TComponent* Created = nullptr;
    // The whole creation runs inside one edit, and any Refuse ends it. The created component is
    // returned only when the edit succeeds.
    const bool Done = FDocument->Edit(
        QStringLiteral("Add %1").arg(Item.Caption),
        [&] {
            switch (Item.Kind) {
            case TPaletteItem::ikBand:
            case TPaletteItem::ikBandClass:
            case TPaletteItem::ikChild: {
                if (!R)
                    Refuse(QStringLiteral("the definition holds no report to add a band to"));
                // A child band needs the band it follows. Plain bands get their BandType from the
                // palette item, and band-class items get neither.
                TQRCustomBand* Parent = Item.Kind == TPaletteItem::ikChild ? TargetBand() : nullptr;
                if (Item.Kind == TPaletteItem::ikChild && !Parent)
                    Refuse(QStringLiteral("select the band the child band follows"));
                auto* B = qobject_cast<TQRCustomBand*>(CreateComponent(Item.ClassName, R));
                if (!B)
                    Refuse(QStringLiteral("%1 is not a band class").arg(Item.ClassName));
                if (Item.Kind == TPaletteItem::ikBand)
                    B->setProperty("BandType", QVariant::fromValue(static_cast<TQRBandType>(Item.BandType)));
                // The link to the band it follows is set through the stored ParentBand property.
                if (Parent)
                    ResolvePath(B, QStringLiteral("ParentBand")).second.SetObject(B, Parent);
                B->SetName(FDocument->UniqueName(B->BandNamePrefix()));
                Created = B;
                break;
            }
            case TPaletteItem::ikSubDetailHeader:
            case TPaletteItem::ikSubDetailFooter: {
                // A selected sub-detail, or the band of a selected control if that is a
                // sub-detail, wins. Otherwise the first sub-detail among the report's bands is
                // used, and the loop stops at the first one found.
                TQRSubDetail* Sub = qobject_cast<TQRSubDetail*>(TargetBand());
                for (int I = 0; !Sub && R && I < R->BandList().size(); ++I)
                    Sub = qobject_cast<TQRSubDetail*>(R->BandList()[I]);
                if (!Sub)
                    Refuse(QStringLiteral("add a sub-detail band first: its header and footer belong to it"));
                const bool Header = Item.Kind == TPaletteItem::ikSubDetailHeader;
                const QString Path =
                    Header ? QStringLiteral("Bands.HasHeader") : QStringLiteral("Bands.HasFooter");
                auto [Holder, P] = ResolvePath(Sub, Path);
                // The flag is read as text and compared with "True" case-insensitively, so a
                // header or footer that is already on is refused instead of set twice.
                if (P.Get(Holder).Text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
                    Refuse(
                        QStringLiteral("%1 has a %2 already").arg(Sub->Name(), Header ? "header" : "footer"));
                P.Set(Holder, TDefValue::FromIdent(QStringLiteral("True")));
                // Read only after the flag is set, since the header or footer band is fetched from
                // the sub-detail once the flag is on.
                Created = Header ? Sub->HeaderBand() : Sub->FooterBand();
                break;
            }
            case TPaletteItem::ikControl: {
                // The band the control was dropped on comes first, then TargetBand().
                TQRCustomBand* Target = Band ? Band : TargetBand();
                if (!Target)
                    Refuse(QStringLiteral("add a band first: controls sit on bands"));
                auto* P = qobject_cast<TQRPrintable*>(CreateComponent(Item.ClassName, Target));
                if (!P)
                    Refuse(QStringLiteral("%1 is not a control class").arg(Item.ClassName));
                P->SetName(FDocument->UniqueName(PrefixOf(Item.ClassName)));
                // A new text shows its name until it is given one, as in every form designer.
                if (const auto Caption = TStoredProperty::Find(P->metaObject(), QStringLiteral("Caption"));
                    Caption && Caption->Kind == TPropertyKind::pkString)
                    Caption->Set(P, TDefValue::FromString(P->Name()));
                // The drop point is snapped when snapping is on (a step of 0 is passed otherwise).
                // The new control is given 250 by 50 in the report's native units.
                const long double Step = Snapping() ? SnapStep() : 0;
                TControlGeometry::SetBounds(
                    P, {TControlGeometry::Snap(At.x(), Step), TControlGeometry::Snap(At.y(), Step), 250, 50});
                Created = P;
                break;
            }
            case TPaletteItem::ikComponent: {
                // Components that are not bands or controls, such as datasets, are owned by the
                // root.
                TComponent* C = CreateComponent(Item.ClassName, FDocument->Root());
                if (!C)
                    Refuse(QStringLiteral("%1 is not registered").arg(Item.ClassName));
                C->SetName(FDocument->UniqueName(PrefixOf(Item.ClassName)));
                Created = C;
                break;
            }
            }
            // Each case either sets Created or refuses, so the new component is selected within
            // the same edit.
            FDocument->Select(Created);
        },
        Error);
    return Done ? Created : nullptr;
}

TComponent* TDesignActions::AddDataField(TQRCustomBand* Band, QPointF At, const QString& DataSet,
                                         const QString& Field, QString* Error)
{
    TComponent* Created = nullptr;
    const bool Done = FDocument->Edit(
        QStringLiteral("Add Field %1").arg(Field),
        [&] {
            if (!Band)
                Refuse(QStringLiteral("drop the field on a band"));
            // The class is looked up by its name, so a registry without TQRDBText refuses here.
            auto* P = qobject_cast<TQRPrintable*>(CreateComponent(QStringLiteral("TQRDBText"), Band));
            if (!P)
                Refuse(QStringLiteral("there is no data-field control class"));
            P->SetName(FDocument->UniqueName(QStringLiteral("QRDBText")));
            TComponent* Source = FDocument->FindByName(DataSet);
            auto [Holder, Ref] = ResolvePath(P, QStringLiteral("DataSet"));
            // The dataset must exist and be of the class the DataSet property accepts.
            if (!Source || !Source->metaObject()->inherits(Ref.ObjectClass))
                Refuse(QStringLiteral("the definition has no dataset %1").arg(DataSet));
            Ref.SetObject(Holder, Source);
            auto [FieldHolder, FieldProperty] = ResolvePath(P, QStringLiteral("DataField"));
            FieldProperty.Set(FieldHolder, TDefValue::FromString(Field));
            const long double Step = Snapping() ? SnapStep() : 0;
            // Keeps the control's default size and moves only its top-left corner to the snapped
            // drop point.
            TNativeRect R = TControlGeometry::Bounds(P);
            R.Left = TControlGeometry::Snap(At.x(), Step);
            R.Top = TControlGeometry::Snap(At.y(), Step);
            TControlGeometry::SetBounds(P, R);
            Created = P;
            FDocument->Select(P);
        },
        Error);
    return Done ? Created : nullptr;
}

bool TDesignActions::DeleteSelection()
{
    // The root and the report are never deleted, even when selected.
    QList<TComponent*> Doomed;
    for (TComponent* C : FDocument->Selection())
        if (C != FDocument->Root() && C != Report())
            Doomed << C;
    if (Doomed.isEmpty())
        return false;
    return FDocument->Edit(QStringLiteral("Delete"), [&] {
        // The selection is cleared first so that it keeps no component that is about to be freed.
        FDocument->SetSelection({});
        // Freed one by one through guarded pointers: freeing a band frees the controls on it.
        QList<QPointer<TComponent>> Guarded(Doomed.begin(), Doomed.end());
        // If a band and a control on it are both selected, freeing the band frees the control. Its
        // guarded pointer then reads null, and deleting null does nothing.
        for (const QPointer<TComponent>& C : Guarded)
            delete C.data();
    });
}

// ---- Clipboard ----

QString TDesignActions::CopyText() const
{
    // Blocks are cut from the document's current text by name, so each one carries everything the
    // component stores.
    const TDefinitionText Text(FDocument->Text());
    QList<TComponent*> Items;
    for (TQRPrintable* P : SelectedControls())
        Items << P;
    // Controls are preferred. Only when none is selected are other selected components (bands,
    // datasets) copied, the root and the report never.
    if (Items.isEmpty())
        for (TComponent* C : FDocument->Selection())
            if (C != FDocument->Root() && C != Report())
                Items << C;
    QStringList Blocks;
    for (TComponent* C : Items) {
        const QString Block = Text.Block(C->Name());
        if (!Block.isEmpty())
            Blocks << Block;
    }
    // Blocks are joined one per line with a trailing newline; the result is empty when nothing
    // could be copied.
    return Blocks.isEmpty() ? QString() : Blocks.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool TDesignActions::Paste(const QString& Text, QString* Error)
{
    // Used as the file name given to the parser and reader, and as the prefix of every message.
    static const QString Source = QStringLiteral("clipboard");
    const auto Fail = [&](const QString& Message) {
        if (Error)
            *Error = Message;
        Q_EMIT FDocument->Refused(Message);
        return false;
    };
    // Line and Column refer to the pasted text, giving for example "clipboard:3:5: reason". A line
    // of 0 gives a message with no position.
    const auto FailAt = [&](int Line, int Column, const QString& Reason) {
        return Fail(Line > 0 ? QStringLiteral("%1:%2:%3: %4").arg(Source).arg(Line).arg(Column).arg(Reason)
                             : QStringLiteral("%1: %2").arg(Source, Reason));
    };
    TQRCustomReport* R = Report();
    if (!R)
        return Fail(QStringLiteral("the definition holds no report to paste into"));
    // The pasted blocks are read as the children of one enclosing object, whose header is line 0 of the
    // pasted text.
    QStringList Lines = (QStringLiteral("object Clipboard: TComponent\n") + Text + QStringLiteral("\nend\n"))
                            .split(QLatin1Char('\n'));
    // The wrapper puts one line above the pasted text, so parser line L is pasted line L - 1.
    // Lines is kept so that names can be rewritten in place.
    TDefObject Parsed;
    try {
        Parsed = TDefinitionParser(Source, Lines.join(QLatin1Char('\n'))).Parse();
    } catch (const EDefinitionError& E) {
        // Past the pasted lines only the enclosing object is left open: an "end" is missing.
        if (E.Line() - 1 > Text.count(QLatin1Char('\n')) + 1)
            return Fail(
                QStringLiteral("%1: the text ends inside an object: an 'end' is missing").arg(Source));
        return FailAt(E.Line() - 1, E.Column(), E.Reason());
    }
    // A property at the wrapper's level means a bare property line outside any block.
    if (!Parsed.Properties.empty())
        return FailAt(Parsed.Properties.front().Where.Line - 1, Parsed.Properties.front().Where.Column,
                      QStringLiteral("expected 'object Name: TClass', found a property"));
    if (Parsed.Children.empty())
        return Fail(QStringLiteral("%1: the text holds no 'object Name: TClass ... end' block").arg(Source));

    // New names where a name is taken (or missing), so that the pasted components join the tree.
    QSet<QString> Taken;
    // Stored in lower case because names compare case-insensitively.
    for (TComponent* C : FDocument->AllComponents())
        Taken.insert(C->Name().toLower());
    QStringList NewNames;
    QHash<QString, QString> Renamed; // pasted components given new names: lower-case old name, new name
    // Visits each pasted object depth-first and fails on a class that is not registered. A missing
    // or taken name is replaced in the object's header line, where parser line L is index L - 1 of
    // Lines.
    std::function<bool(const TDefObject&, int)> Rename = [&](const TDefObject& O, int Depth) {
        if (!IsClassRegistered(O.ClassName))
            return FailAt(O.ClassAt.Line - 1, O.ClassAt.Column,
                          QStringLiteral("unknown class '%1'").arg(O.ClassName));
        QString Name = O.Name;
        if (Name.isEmpty() || Taken.contains(Name.toLower())) {
            // Takes the first free number: if QRLabel1 is taken and QRLabel2 is not, the name
            // becomes QRLabel2.
            for (int N = 1;; ++N) {
                Name = PrefixOf(O.ClassName) + QString::number(N);
                if (!Taken.contains(Name.toLower()))
                    break;
            }
            QString& Line = Lines[O.Where.Line - 1];
            // With an old name, only that name between the keyword and the colon is replaced, e.g.
            // "  object QRLabel1: TQRLabel" becomes "  object QRLabel2: TQRLabel". Without one,
            // "Name: " is put right after the keyword.
            const QRegularExpression Header(
                O.Name.isEmpty()
                    ? QStringLiteral("^(\\s*\\w+\\s+)()")
                    : QStringLiteral("^(\\s*\\w+\\s+)%1(\\s*:)").arg(QRegularExpression::escape(O.Name)));
            Line.replace(Header, O.Name.isEmpty() ? QStringLiteral("\\1") + Name + QStringLiteral(": ")
                                                  : QStringLiteral("\\1") + Name + QStringLiteral("\\2"));
        }
        // Recorded even when kept, so a second pasted component with the same name is renamed too.
        Taken.insert(Name.toLower());
        // Only changed names are mapped. An object without a name cannot be referred to, so it
        // needs no mapping.
        if (!O.Name.isEmpty() && Name != O.Name)
            Renamed.insert(O.Name.toLower(), Name);
        // Only top-level pieces are listed; children come along inside them.
        if (Depth == 0)
            NewNames << Name;
        for (const TDefObject& Child : O.Children)
            if (!Rename(Child, Depth + 1))
                return false;
        return true;
    };
    for (const TDefObject& O : Parsed.Children)
        if (!Rename(O, 0))
            return false;
    // References among the pasted components follow them to their new names (a copied child band and the
    // band it follows stay linked); references to components not pasted keep naming those.
    std::function<void(const TDefObject&)> Relink = [&](const TDefObject& O) {
        // Created at most once per object, and only when one of its values names a renamed
        // component. It has no owner and is freed on leaving.
        std::unique_ptr<TComponent> Sample;
        for (const TDefProperty& P : O.Properties) {
            if (P.Value.Kind != TDefValue::vaIdent)
                continue;
            const auto New = Renamed.constFind(P.Value.Text.toLower());
            if (New == Renamed.cend())
                continue;
            if (!Sample)
                Sample.reset(CreateComponent(O.ClassName, nullptr));
            if (!Sample)
                return;
            try {
                // Checks that the path really is a reference before rewriting, so an identifier
                // value of another kind that happens to match a renamed name is left alone.
                if (ResolvePath(Sample.get(), P.Path.join(QLatin1Char('.'))).second.Kind !=
                    TPropertyKind::pkReference)
                    continue;
            } catch (const EPlatformError&) {
                continue; // the reader names what is wrong with the line
            }
            QString& Line = Lines[P.ValueAt.Line - 1];
            const int At = P.ValueAt.Column - 1;
            // Rewrites only when the text at the recorded column is still the old name. The
            // replacement goes in at the same position in Lines.
            if (Line.mid(At, P.Value.Text.size()).compare(P.Value.Text, Qt::CaseInsensitive) == 0)
                Line.replace(At, P.Value.Text.size(), *New);
        }
        for (const TDefObject& Child : O.Children)
            Relink(Child);
    };
    for (const TDefObject& O : Parsed.Children)
        Relink(O);

    // Each top-level block goes where its kind belongs.
    TQRCustomBand* Band = TargetBand();
    struct TPiece
    {
        QString Parent;
        QString Text;
        int FirstLine; // in the pasted text
    };
    QList<TPiece> Controls, Bands, Others;
    for (size_t I = 0; I < Parsed.Children.size(); ++I) {
        const TDefObject& O = Parsed.Children[I];
        const int First = O.Where.Line - 1; // index in Lines
        // A block runs from its header to the next top-level header. The last one stops before the
        // wrapper's "end", at index size - 2 because the trailing newline leaves an empty last
        // element. For example, Lines [hdr, a, b, c, end, ""] gives mid(1, 3) = a, b, c.
        const int Next = I + 1 < Parsed.Children.size() ? Parsed.Children[I + 1].Where.Line - 1
                                                        : static_cast<int>(Lines.size()) - 2;
        const QString Block = Lines.mid(First, Next - First).join(QLatin1Char('\n'));
        // A throwaway instance, used only to tell which kind of piece this is.
        const std::unique_ptr<TComponent> Sample(CreateComponent(O.ClassName, nullptr));
        if (qobject_cast<TQRPrintable*>(Sample.get())) {
            if (!Band || Band->Name().isEmpty())
                return FailAt(O.Where.Line - 1, O.Where.Column,
                              QStringLiteral("there is no band to paste controls on"));
            // Controls need a named target band; bands go into the report; datasets go into the
            // root; anything else is refused.
            Controls << TPiece{Band->Name(), Block, First};
        } else if (qobject_cast<TQRCustomBand*>(Sample.get())) {
            Bands << TPiece{R->Name(), Block, First};
        } else if (qobject_cast<TDataSet*>(Sample.get())) {
            Others << TPiece{FDocument->Root()->Name(), Block, First};
        } else {
            return FailAt(O.Where.Line - 1, O.Where.Column,
                          QStringLiteral("a %1 cannot be pasted into a report").arg(O.ClassName));
        }
    }
    // Inserted from the innermost parent out (band, report, root): each insertion lies below the ones
    // before it, so the lines recorded for earlier pieces stay where they are.
    TDefinitionText Combined(FDocument->Text());
    struct TPlaced
    {
        int Start, Count, FirstLine;
    };
    QList<TPlaced> Placed;
    for (const QList<TPiece>* Group : {&Controls, &Bands, &Others})
        for (const TPiece& P : *Group) {
            const int Start = Combined.InsertInto(P.Parent, P.Text);
            if (Start == 0)
                return Fail(QStringLiteral("%1: cannot find %2 in the definition").arg(Source, P.Parent));
            // Records where the piece starts in the combined text, how many lines it spans and
            // where it began in the pasted text, so that a read error can be pointed back at the
            // pasted lines.
            Placed << TPlaced{Start, static_cast<int>(P.Text.count(QLatin1Char('\n'))) + 1, P.FirstLine};
        }
    const QString NewText = Combined.Text();
    try {
        // A trial read of the whole combined text, with activation held, whose result is freed at
        // once. The document changes only when this read succeeds.
        TReader Reader(Source);
        Reader.SetHoldActivation(true);
        std::unique_ptr<TComponent>(Reader.Read(NewText));
    } catch (const EDefinitionError& E) {
        for (const TPlaced& P : Placed)
            if (E.Line() >= P.Start && E.Line() < P.Start + P.Count)
                return FailAt(E.Line() - P.Start + P.FirstLine, E.Column(), E.Reason());
        return FailAt(0, 0, E.Reason());
    } catch (const EPlatformError& E) {
        return FailAt(0, 0, E.Reason());
    }
    return FDocument->ReplaceText(QStringLiteral("Paste"), NewText, NewNames, Error);
}

// ---- Properties ----

bool TDesignActions::SetProperty(const QList<TComponent*>& Components, const QString& Path,
                                 const TDefValue& Value, QString* Error)
{
    return SetProperties(Components, {{Path, Value}}, Error);
}

// Builds the watch list before any change: "Name" for renames, each path that resolves to a single
// value, and then the box of every control. Unresolvable and object paths are not watched; they
// are refused inside the edit.
bool TDesignActions::SetProperties(const QList<TComponent*>& Components,
                                   const QList<QPair<QString, TDefValue>>& Values, QString* Error)
{
    if (Components.isEmpty() || Values.isEmpty())
        return false;
    // The values set, then each control's box (a caption or font may size an auto-sized control).
    QList<TDesignDocument::TWatch> Watch;
    for (TComponent* C : Components)
        for (const auto& Value : Values)
            if (Value.first.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
                Watch << TDesignDocument::TWatch{C, QStringLiteral("Name")};
            else if (IsValuePath(C, Value.first))
                Watch << TDesignDocument::TWatch{C, Value.first};
    for (TComponent* C : Components)
        if (qobject_cast<TQRPrintable*>(C))
            Watch << TDesignDocument::TWatch{C, TPropertyCommand::BoundsProperty};
    return FDocument->EditValues(
        QStringLiteral("Set %1").arg(Values.first().first), Watch,
        [&] {
            for (const auto& [Path, Value] : Values) {
                if (Path.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0) {
                    // A rename needs exactly one component, a valid identifier after trimming, and
                    // a name no other component holds. Keeping a component's own name is allowed.
                    if (Components.size() != 1)
                        Refuse(QStringLiteral("names are given one component at a time"));
                    const QString Name = Value.Text.trimmed();
                    if (!IsIdentifier(Name))
                        Refuse(QStringLiteral("'%1' is not a valid component name").arg(Name));
                    TComponent* Other = FDocument->FindByName(Name);
                    if (Other && Other != Components.first())
                        Refuse(QStringLiteral("a component named '%1' exists already").arg(Name));
                    Components.first()->SetName(Name);
                    // Name is handled apart from ResolvePath and goes on to the next value.
                    continue;
                }
                for (TComponent* C : Components) {
                    auto [Holder, P] = ResolvePath(C, Path);
                    switch (P.Kind) {
                    case TPropertyKind::pkReference: {
                        // Non-empty text must name an existing component, and a component that is
                        // found must be of the class the reference accepts.
                        TComponent* Target = FDocument->FindByName(Value.Text);
                        if (!Value.Text.isEmpty() && !Target)
                            Refuse(QStringLiteral("there is no component named '%1'").arg(Value.Text));
                        if (Target && P.ObjectClass && !Target->metaObject()->inherits(P.ObjectClass))
                            Refuse(QStringLiteral("%1 is not a %2")
                                       .arg(Target->Name(), StoredClassName(P.ObjectClass)));
                        P.SetObject(Holder, Target);
                        break;
                    }
                    case TPropertyKind::pkObject:
                    case TPropertyKind::pkUnsupported:
                        // Refuse never returns, so these cases never fall through to the default.
                        Refuse(QStringLiteral("%1 cannot be set as a value").arg(Path));
                    default:
                        // Each component resolves the path itself, so one value can be set on
                        // several components whose holders differ.
                        P.Set(Holder, Value);
                    }
                }
            }
        },
        Error);
}

} // namespace folio
