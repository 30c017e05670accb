// The property table: rows from the published properties, editors by kind.
#include "designer/propertyeditor.h"

#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "engine/report.h"
#include "platform/core/component.h"
#include "platform/core/definitionparser.h"
#include "platform/core/errors.h"
#include "platform/core/handlerregistry.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMetaClassInfo>
#include <QMetaEnum>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace folio {

namespace {

QString ClassInfo(const QObject* O, const QByteArray& Key)
{
    // Gives the class info value stored under Key on O's meta-object, or an empty string when the
    // class declares none.
    const int I = O->metaObject()->indexOfClassInfo(Key.constData());
    return I < 0 ? QString() : QString::fromUtf8(O->metaObject()->classInfo(I).value());
}

// A colour's sample for its row, outlined so that white shows on white rows and black on a dark theme.
QIcon ColorSwatch(const QColor& Color)
{
    QPixmap Swatch(12, 12);
    Swatch.fill(Color);
    QPainter P(&Swatch);
    // Dark colours (lightness under 96) get a gray outline and lighter ones a dark gray one.
    P.setPen(QColor(Color.lightness() < 96 ? Qt::gray : Qt::darkGray));
    // The rectangle ends one pixel short of the width and height, so the whole outline stays
    // inside the 12 by 12 pixmap.
    P.drawRect(0, 0, Swatch.width() - 1, Swatch.height() - 1);
    return QIcon(Swatch);
}

std::optional<QStringList> LinesDialog(const QString& Title, const QStringList& Lines)
{
    QDialog D;
    D.setWindowTitle(Title);
    auto* Edit = new QPlainTextEdit(&D);
    Edit->setPlainText(Lines.join(QLatin1Char('\n')));
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &D);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &D, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &D, &QDialog::reject);
    auto* Layout = new QVBoxLayout(&D);
    Layout->addWidget(Edit);
    Layout->addWidget(Buttons);
    D.resize(480, 320);
    // Cancel gives nullopt, so a caller can tell it apart from an accepted empty list.
    if (D.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList Result = Edit->toPlainText().split(QLatin1Char('\n'));
    // Trailing empty lines are dropped, so text ending in a newline adds no empty item, and an
    // emptied editor gives an empty list (split turns "" into one empty string, which is removed
    // here).
    while (!Result.isEmpty() && Result.last().isEmpty())
        Result.removeLast();
    return Result;
}

} // namespace

// These four function objects are static and assignable, so the dialogs they open can be swapped
// out. Each one gives nullopt when the user cancels.
std::function<std::optional<QColor>(const QColor&)> TPropertyEditor::ChooseColor =
    [](const QColor& Initial) -> std::optional<QColor> {
    const QColor C = QColorDialog::getColor(Initial, nullptr, QObject::tr("Colour"));
    // QColorDialog returns an invalid colour on cancel, which becomes nullopt.
    return C.isValid() ? std::optional<QColor>(C) : std::nullopt;
};
std::function<std::optional<QFont>(const QFont&)> TPropertyEditor::ChooseFont =
    [](const QFont& Initial) -> std::optional<QFont> {
    bool Ok = false;
    const QFont F = QFontDialog::getFont(&Ok, Initial, nullptr, QObject::tr("Font"));
    return Ok ? std::optional<QFont>(F) : std::nullopt;
};
std::function<std::optional<QStringList>(const QString&, const QStringList&)> TPropertyEditor::EditLines =
    LinesDialog;
std::function<std::optional<QString>(const QString&, const QString&)> TPropertyEditor::EditExpression =
    [](const QString& Title, const QString& Expression) -> std::optional<QString> {
    bool Ok = false;
    // The default expression editor is a plain multi-line input box titled with the property path.
    // RunDialog uses FExpressionDialog instead when one is set.
    const QString Text = QInputDialog::getMultiLineText(nullptr, Title, Title, Expression, &Ok);
    return Ok ? std::optional<QString>(Text) : std::nullopt;
};

// The in-place editors of the value column.
class TPropertyDelegate : public QStyledItemDelegate
{
public:
    explicit TPropertyDelegate(TPropertyEditor* Editor) : QStyledItemDelegate(Editor), FEditor(Editor) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override
    {
        // Only the value column edits. Rows without a path, and set member rows (those with a
        // MemberRole), get no editor; members are toggled by their check box.
        if (Index.column() != 1)
            return nullptr;
        const QString Path = Index.siblingAtColumn(0).data(TPropertyEditor::PathRole).toString();
        if (Path.isEmpty() ||
            !Index.siblingAtColumn(0).data(TPropertyEditor::MemberRole).toString().isEmpty())
            return nullptr;
        const TPropertyKind Kind = FEditor->KindOf(Path);
        const QStringList Choices = FEditor->Choices(Path);
        // A property with a fixed list of values (booleans, enums, references, handler names) gets
        // a combo box, preset to the text that all edited components share.
        if (!Choices.isEmpty()) {
            auto* Box = new QComboBox(Parent);
            Box->addItems(Choices);
            Box->setCurrentText(FEditor->ValueText(Path));
            return Box;
        }
        const bool Dialog = FEditor->HasDialog(Path);
        // Binaries, sets and objects without a dialog cannot be typed. Sets are edited through
        // their member rows instead.
        if (Kind == TPropertyKind::pkBinary || (Kind == TPropertyKind::pkObject && !Dialog) ||
            Kind == TPropertyKind::pkSet)
            return nullptr;
        auto* Line = new QLineEdit(Parent);
        Line->setFrame(false);
        // Fonts and string lists are edited in their dialogs only.
        Line->setReadOnly(Kind == TPropertyKind::pkObject || Kind == TPropertyKind::pkStringList);
        // A property without a dialog gets a bare line edit. The rest get the line plus a "…"
        // button in one widget that hands its focus to the line.
        if (!Dialog)
            return Line;
        auto* Box = new QWidget(Parent);
        auto* Layout = new QHBoxLayout(Box);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->setSpacing(0);
        Layout->addWidget(Line);
        auto* More = new QToolButton(Box);
        More->setText(QStringLiteral("…"));
        More->setToolTip(QObject::tr("Open the editor of %1").arg(Path));
        Layout->addWidget(More);
        Box->setFocusProxy(Line);
        // A QPointer, so the delayed call does nothing if the property editor is gone by the time
        // it runs.
        QPointer<TPropertyEditor> Editor = FEditor;
        QObject::connect(More, &QToolButton::clicked, Box, [Editor, Path] {
            // After the in-place editor has closed: the dialog's edit rebuilds the rows.
            QTimer::singleShot(0, Editor, [Editor, Path] {
                if (Editor)
                    Editor->RunDialog(Path);
            });
        });
        return Box;
    }

    void setEditorData(QWidget* Widget, const QModelIndex& Index) const override
    {
        const QString Path = Index.siblingAtColumn(0).data(TPropertyEditor::PathRole).toString();
        // In the composite widget the line edit is a child. A non-editable combo box has no line
        // edit, so neither branch applies and it keeps the text createEditor chose.
        if (auto* Line = Widget->findChild<QLineEdit*>(); Line && !qobject_cast<QLineEdit*>(Widget))
            Line->setText(FEditor->ValueText(Path));
        else if (auto* L = qobject_cast<QLineEdit*>(Widget))
            L->setText(FEditor->ValueText(Path));
    }

    void setModelData(QWidget* Widget, QAbstractItemModel*, const QModelIndex& Index) const override
    {
        const QString Path = Index.siblingAtColumn(0).data(TPropertyEditor::PathRole).toString();
        QString Text;
        bool ReadOnly = false;
        // The text comes either from the combo box or from the line edit, whether bare or inside
        // the composite widget.
        if (auto* Box = qobject_cast<QComboBox*>(Widget)) {
            Text = Box->currentText();
        } else {
            auto* Line = qobject_cast<QLineEdit*>(Widget);
            if (!Line)
                Line = Widget->findChild<QLineEdit*>();
            if (!Line)
                return;
            Text = Line->text();
            ReadOnly = Line->isReadOnly();
        }
        // Read-only lines (fonts, string lists) and unchanged text make no edit, so opening and
        // closing an editor records nothing.
        if (ReadOnly || Text == FEditor->ValueText(Path))
            return;
        // Applied once the editor has closed: the edit rebuilds the rows under it.
        QPointer<TPropertyEditor> Editor = FEditor;
        QTimer::singleShot(0, Editor, [Editor, Path, Text] {
            if (Editor)
                Editor->ApplyText(Path, Text);
        });
    }

private:
    TPropertyEditor* FEditor;
};

TPropertyEditor::TPropertyEditor(TDesignDocument* Document, TDesignActions* Actions, QWidget* Parent)
    : QTreeWidget(Parent), FDocument(Document), FActions(Actions)
{
    setColumnCount(2);
    setHeaderLabels({tr("Property"), tr("Value")});
    setAlternatingRowColors(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    // Any trigger starts editing, so a single click in the value column opens its editor.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setItemDelegate(new TPropertyDelegate(this));
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->resizeSection(0, 150);
    // Only member check boxes lead on to an edit. FBuilding filters out the item changes made
    // during Rebuild.
    connect(this, &QTreeWidget::itemChanged, this, &TPropertyEditor::OnItemChanged);
    // Queued: an edit made from one of the rows must not free that row under the editor that made it.
    connect(FDocument, &TDesignDocument::SelectionChanged, this, &TPropertyEditor::Rebuild,
            Qt::QueuedConnection);
    connect(FDocument, &TDesignDocument::Changed, this, &TPropertyEditor::Rebuild, Qt::QueuedConnection);
    connect(FDocument, &TDesignDocument::Reloaded, this, &TPropertyEditor::Rebuild, Qt::QueuedConnection);
    // Fills the rows at once for the current selection.
    Rebuild();
}

QList<TComponent*> TPropertyEditor::Edited() const
{
    // With nothing selected the report is edited, or failing that the root component. The list is
    // empty only when the document has neither.
    QList<TComponent*> S = FDocument->Selection();
    if (S.isEmpty()) {
        if (TComponent* R = FDocument->Report())
            S << R;
        else if (FDocument->Root())
            S << FDocument->Root();
    }
    return S;
}

std::optional<TPropertyEditor::TRowInfo> TPropertyEditor::Info(const QString& Path) const
{
    // The path resolves on the first edited component only. "Name", and any path that fails to
    // resolve, give nullopt.
    const QList<TComponent*> E = Edited();
    if (E.isEmpty() || Path == QLatin1String("Name"))
        return std::nullopt;
    try {
        auto [Holder, P] = TDesignActions::ResolvePath(E.first(), Path);
        TRowInfo Row{P, Path};
        // An integer property counts as a colour when its holder's class info "idents:" plus the
        // property name reads "TColor".
        Row.Color = P.Kind == TPropertyKind::pkInteger &&
                    ClassInfo(Holder, "idents:" + QByteArray(P.Meta.name())) == QLatin1String("TColor");
        // A string property whose own name ends with "Expression" opens the expression editor.
        Row.Expression = P.Kind == TPropertyKind::pkString && P.Name().endsWith(QLatin1String("Expression"));
        return Row;
    } catch (const EPlatformError&) {
        return std::nullopt;
    }
}

TPropertyKind TPropertyEditor::KindOf(const QString& Path) const
{
    // "Name" counts as a plain string even though Info gives no row for it.
    if (Path == QLatin1String("Name"))
        return TPropertyKind::pkString;
    const auto I = Info(Path);
    return I ? I->Property.Kind : TPropertyKind::pkUnsupported;
}

bool TPropertyEditor::Shared(const QString& Path, TPropertyKind Kind) const
{
    // A path is shown only if it resolves to the same kind on every edited component. A path that
    // fails to resolve on any of them hides the row.
    for (TComponent* C : Edited()) {
        try {
            if (TDesignActions::ResolvePath(C, Path).second.Kind != Kind)
                return false;
        } catch (const EPlatformError&) {
            return false;
        }
    }
    return true;
}

// Gives the text every edited component shows for Path, or an empty string as soon as two differ:
// captions "A" and "B" give "", while "A" and "A" give "A". HolderOut receives the holder of the
// first component only.
QString TPropertyEditor::CommonText(const QString& Path, QObject** HolderOut) const
{
    QString Common;
    bool First = true;
    for (TComponent* C : Edited()) {
        QString Text;
        if (Path == QLatin1String("Name")) {
            Text = C->Name();
        } else {
            try {
                auto [Holder, P] = TDesignActions::ResolvePath(C, Path);
                if (HolderOut && First)
                    *HolderOut = Holder;
                switch (P.Kind) {
                case TPropertyKind::pkObject:
                    // A font object shows as name and size, e.g. "Arial, 10 pt". Other objects
                    // show no text.
                    if (auto* F = qobject_cast<TFont*>(P.GetObject(Holder)))
                        Text = QStringLiteral("%1, %2 pt").arg(F->Name()).arg(F->Size());
                    break;
                case TPropertyKind::pkReference: {
                    QObject* Target = P.GetObject(Holder);
                    Text = Target ? Target->objectName() : QString();
                    break;
                }
                case TPropertyKind::pkUnsupported:
                    break;
                default: {
                    const TDefValue V = P.Get(Holder);
                    switch (V.Kind) {
                    case TDefValue::vaString:
                    case TDefValue::vaIdent:
                        Text = V.Text;
                        break;
                    case TDefValue::vaInteger:
                        Text = QString::number(V.Integer);
                        break;
                    case TDefValue::vaExtended:
                        // Extended values print with up to ten significant digits.
                        Text = QString::number(static_cast<double>(V.Extended), 'g', 10);
                        break;
                    case TDefValue::vaSet:
                        // Sets show bracketed and comma-separated, e.g. "[fsBold, fsItalic]",
                        // which is the form AddRows splits to tick the members.
                        Text = QLatin1Char('[') + V.Set.join(QStringLiteral(", ")) + QLatin1Char(']');
                        break;
                    case TDefValue::vaList: {
                        QStringList Lines;
                        for (const TDefValue& Item : V.List)
                            Lines << Item.Text;
                        // String lists show on one line, joined by a return sign.
                        Text = Lines.join(QStringLiteral(" ⏎ "));
                        break;
                    }
                    case TDefValue::vaBinary:
                        Text = tr("(%1 bytes)").arg(V.Binary.size());
                        break;
                    case TDefValue::vaNull:
                        break;
                    }
                }
                }
            } catch (const std::exception&) {
                // A read that fails shows as empty, and that empty text still takes part in the
                // comparison with the other components.
                Text.clear();
            }
        }
        if (First)
            Common = Text;
        else if (Common != Text)
            return QString();
        First = false;
    }
    return Common;
}

QString TPropertyEditor::ValueText(const QString& Path) const
{
    return CommonText(Path);
}

QStringList TPropertyEditor::Choices(const QString& Path) const
{
    const auto I = Info(Path);
    if (!I)
        return {};
    const TStoredProperty& P = I->Property;
    switch (P.Kind) {
    case TPropertyKind::pkBoolean:
        return {QStringLiteral("False"), QStringLiteral("True")};
    case TPropertyKind::pkEnum: {
        QStringList Keys;
        const QMetaEnum E = P.Meta.enumerator();
        for (int K = 0; K < E.keyCount(); ++K)
            Keys << QString::fromLatin1(E.key(K));
        return Keys;
    }
    case TPropertyKind::pkReference: {
        // Components of the class the reference takes, other than the ones being edited.
        QStringList Names{QString()};
        const QList<TComponent*> E = Edited();
        for (TComponent* C : FDocument->AllComponents())
            if (!C->Name().isEmpty() && !E.contains(C) && P.ObjectClass &&
                C->metaObject()->inherits(P.ObjectClass))
                Names << C->Name();
        return Names;
    }
    case TPropertyKind::pkIdent: {
        const QList<TComponent*> E = Edited();
        // Handler names are those THandlerRegistry lists for the holder under the signature
        // declared for this property. The empty first entry removes the handler.
        QObject* Holder = TDesignActions::ResolvePath(E.first(), Path).first;
        const QString Signature = THandlerRegistry::DeclaredSignature(Holder->metaObject(), P.Meta.name());
        return QStringList{QString()} + THandlerRegistry::Names(Holder, Signature);
    }
    default:
        return {};
    }
}

bool TPropertyEditor::HasDialog(const QString& Path) const
{
    const auto I = Info(Path);
    if (!I)
        return false;
    // Colours, expressions and string lists get a "…" button, and so do objects only when they are
    // fonts.
    if (I->Color || I->Expression || I->Property.Kind == TPropertyKind::pkStringList)
        return true;
    return I->Property.Kind == TPropertyKind::pkObject && I->Property.ObjectClass &&
           I->Property.ObjectClass->inherits(&TFont::staticMetaObject);
}

// ---- Rows ----

void TPropertyEditor::Rebuild()
{
    if (state() == QAbstractItemView::EditingState)
        return; // the edit in progress rebuilds once applied
    // Expanded rows and the current row are remembered by path, so they can be restored after
    // clear() frees every item.
    QSet<QString> Expanded;
    for (QTreeWidgetItemIterator It(this); *It; ++It)
        if ((*It)->isExpanded())
            Expanded.insert((*It)->data(0, PathRole).toString());
    const QString Current = currentItem() ? currentItem()->data(0, PathRole).toString() : QString();
    // FBuilding keeps OnItemChanged from treating the check states set below as user edits.
    FBuilding = true;
    clear();
    const QList<TComponent*> E = Edited();
    if (!E.isEmpty()) {
        // The Name row is shown only when exactly one component is edited.
        if (E.size() == 1) {
            auto* Name = new QTreeWidgetItem(this, {QStringLiteral("Name"), E.first()->Name()});
            Name->setData(0, PathRole, QStringLiteral("Name"));
            Name->setFlags(Name->flags() | Qt::ItemIsEditable);
        }
        // Rows come from the first component's published properties, and Shared drops any that the
        // others do not hold alike.
        AddRows(nullptr, E.first(), QString(), 0);
    }
    for (QTreeWidgetItemIterator It(this); *It; ++It) {
        const QString Path = (*It)->data(0, PathRole).toString();
        if (Expanded.contains(Path))
            (*It)->setExpanded(true);
        // Member rows share their set's path, so only the set row itself is made current again.
        if (!Current.isEmpty() && Path == Current && (*It)->data(0, MemberRole).toString().isEmpty())
            setCurrentItem(*It);
    }
    FBuilding = false;
}

void TPropertyEditor::AddRows(QTreeWidgetItem* Parent, QObject* Sample, const QString& Prefix, int Depth)
{
    for (const TStoredProperty& P : TStoredProperty::Published(Sample->metaObject())) {
        if (P.Kind == TPropertyKind::pkUnsupported)
            continue;
        const QString Path = Prefix + P.Name();
        if (!Shared(Path, P.Kind))
            continue;
        auto* Item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(this);
        Item->setText(0, P.Name());
        Item->setData(0, PathRole, Path);
        Item->setData(0, KindRole, static_cast<int>(P.Kind));
        QObject* Holder = nullptr;
        Item->setText(1, CommonText(Path, &Holder));
        Item->setToolTip(0, Path);
        // Binaries and sets are never made editable as text.
        if (P.Kind != TPropertyKind::pkBinary && P.Kind != TPropertyKind::pkSet)
            Item->setFlags(Item->flags() | Qt::ItemIsEditable);
        if (P.Kind == TPropertyKind::pkObject) {
            QObject* Nested = Holder ? P.GetObject(Holder) : nullptr;
            // A nested object such as a font gets its own child rows with paths like "Font.Name".
            // Recursion goes at most three levels below the top.
            if (Nested && Depth < 3)
                AddRows(Item, Nested, Path + QLatin1Char('.'), Depth + 1);
            QFont Bold = Item->font(0);
            Bold.setBold(true);
            Item->setFont(0, Bold);
        } else if (P.Kind == TPropertyKind::pkSet) {
            const QMetaEnum E = P.Meta.enumerator();
            const QString Value = Item->text(1);
            // The set text "[a, b]" loses its brackets and is split, giving the members to tick. A
            // mixed selection has empty text and so ticks none.
            const QStringList On =
                Value.mid(1, Value.size() - 2).split(QStringLiteral(", "), Qt::SkipEmptyParts);
            for (int K = 0; K < E.keyCount(); ++K) {
                const QString Key = QString::fromLatin1(E.key(K));
                auto* Member = new QTreeWidgetItem(Item, {Key});
                Member->setData(0, PathRole, Path);
                Member->setData(0, MemberRole, Key);
                // Member rows are checkable but not editable, so their changes arrive only through
                // OnItemChanged.
                Member->setFlags((Member->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
                Member->setCheckState(1, On.contains(Key, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
            }
        } else if (const auto I = Info(Path); I && I->Color) {
            bool Ok = false;
            // The text is a number when every component shares the colour. When it is empty
            // because the components differ, the swatch shows the first component's colour
            // instead.
            const int Value = Item->text(1).toInt(&Ok);
            TColor Color = static_cast<TColor>(Value);
            if (!Ok && Holder)
                Color = static_cast<TColor>(Holder->property(P.Meta.name()).toInt());
            Item->setIcon(1, ColorSwatch(QColor::fromRgb(ColorToQRgb(Color))));
        }
    }
}

QTreeWidgetItem* TPropertyEditor::Row(const QString& Path) const
{
    // Finds the row of a path, skipping the member rows that share it, or gives nullptr when there
    // is none.
    for (QTreeWidgetItemIterator It(const_cast<TPropertyEditor*>(this)); *It; ++It)
        if ((*It)->data(0, PathRole).toString() == Path && (*It)->data(0, MemberRole).toString().isEmpty())
            return *It;
    return nullptr;
}

void TPropertyEditor::OnItemChanged(QTreeWidgetItem* Item, int Column)
{
    if (FBuilding || Column != 1)
        return;
    const QString Member = Item->data(0, MemberRole).toString();
    if (Member.isEmpty())
        return;
    const QString Path = Item->data(0, PathRole).toString();
    const bool On = Item->checkState(1) == Qt::Checked;
    // The edit is applied after the signal returns, since it rebuilds the rows and frees this
    // item.
    QTimer::singleShot(0, this, [this, Path, Member, On] { ApplyMember(Path, Member, On); });
}

// ---- Applying ----

bool TPropertyEditor::ApplyText(const QString& Path, const QString& Text)
{
    const TPropertyKind Kind = KindOf(Path);
    TDefValue Value;
    switch (Kind) {
    case TPropertyKind::pkString:
        Value = TDefValue::FromString(Text);
        break;
    case TPropertyKind::pkIdent:
    case TPropertyKind::pkReference:
        // Identifier and reference names are trimmed before use.
        Value = TDefValue::FromIdent(Text.trimmed());
        break;
    case TPropertyKind::pkStringList: {
        QList<TDefValue> Lines;
        // A typed string list is split at each newline into one string per line.
        for (const QString& L : Text.split(QLatin1Char('\n')))
            Lines << TDefValue::FromString(L);
        Value = TDefValue::FromList(Lines);
        break;
    }
    case TPropertyKind::pkUnsupported:
    case TPropertyKind::pkObject:
    case TPropertyKind::pkBinary:
        Q_EMIT Refused(tr("%1 cannot be typed in").arg(Path));
        return false;
    default:
        // Numbers, identifiers and sets as the definition text spells them.
        try {
            // Empty text is refused rather than parsed. Any other text is parsed as a value in the
            // definition's spelling, e.g. "12" as an integer or "[fsBold]" as a set.
            if (Text.trimmed().isEmpty())
                throw EPlatformError(QString(), tr("no value given"));
            Value = TDefinitionParser(Path, Text.trimmed()).ParseValue();
        } catch (const EPlatformError& E) {
            Q_EMIT Refused(tr("'%1' is not a value for %2: %3").arg(Text, Path, E.Reason()));
            return false;
        }
    }
    QString Error;
    // The value is set on all edited components together. Refused is emitted only when SetProperty
    // gives a reason.
    const bool Done = FActions->SetProperty(Edited(), Path, Value, &Error);
    if (!Done && !Error.isEmpty())
        Q_EMIT Refused(Error);
    return Done;
}

bool TPropertyEditor::ApplyMember(const QString& Path, const QString& Member, bool On)
{
    const QList<TComponent*> E = Edited();
    if (E.isEmpty())
        return false;
    QStringList Members;
    try {
        auto [Holder, P] = TDesignActions::ResolvePath(E.first(), Path);
        // The set is read from the first edited component, so with a mixed selection every
        // component gets that set with one member toggled.
        Members = P.Get(Holder).Set;
    } catch (const std::exception&) {
        return false;
    }
    // The member is removed case-insensitively and added back only when on, so it appears at most
    // once, at the end.
    Members.removeIf([&](const QString& M) { return M.compare(Member, Qt::CaseInsensitive) == 0; });
    if (On)
        Members << Member;
    QString Error;
    const bool Done = FActions->SetProperty(E, Path, TDefValue::FromSet(Members), &Error);
    if (!Done && !Error.isEmpty())
        Q_EMIT Refused(Error);
    return Done;
}

bool TPropertyEditor::RunDialog(const QString& Path)
{
    const auto I = Info(Path);
    const QList<TComponent*> E = Edited();
    if (!I || E.isEmpty())
        return false;
    // Each dialog starts from the first edited component's value, and its result goes to all of
    // them.
    QObject* Holder = TDesignActions::ResolvePath(E.first(), Path).first;
    QString Error;
    bool Done = false;
    if (I->Color) {
        // TColor is converted to QColor for the dialog, and the choice is stored back as an
        // integer TColor.
        const auto Chosen = ChooseColor(QColor::fromRgb(
            ColorToQRgb(static_cast<TColor>(Holder->property(I->Property.Meta.name()).toInt()))));
        if (!Chosen)
            return false;
        Done = FActions->SetProperty(
            E, Path, TDefValue::FromInteger(static_cast<qint64>(QColorToColor(*Chosen))), &Error);
    } else if (I->Expression) {
        const QString Current = Holder->property(I->Property.Meta.name()).toString();
        // FExpressionDialog, when set, replaces the static EditExpression.
        const auto Text =
            FExpressionDialog ? FExpressionDialog(Path, Current) : EditExpression(Path, Current);
        if (!Text)
            return false;
        Done = FActions->SetProperty(E, Path, TDefValue::FromString(*Text), &Error);
    } else if (I->Property.Kind == TPropertyKind::pkStringList) {
        const auto Lines = EditLines(Path, Holder->property(I->Property.Meta.name()).toStringList());
        if (!Lines)
            return false;
        QList<TDefValue> Items;
        for (const QString& L : *Lines)
            Items << TDefValue::FromString(L);
        Done = FActions->SetProperty(E, Path, TDefValue::FromList(Items), &Error);
    } else if (auto* F = qobject_cast<TFont*>(I->Property.GetObject(Holder))) {
        QFont Initial(F->Name(), F->Size());
        Initial.setBold(F->Style().testFlag(TFont::fsBold));
        Initial.setItalic(F->Style().testFlag(TFont::fsItalic));
        Initial.setUnderline(F->Style().testFlag(TFont::fsUnderline));
        Initial.setStrikeOut(F->Style().testFlag(TFont::fsStrikeOut));
        const auto Chosen = ChooseFont(Initial);
        if (!Chosen)
            return false;
        QStringList Style;
        if (Chosen->bold())
            Style << QStringLiteral("fsBold");
        if (Chosen->italic())
            Style << QStringLiteral("fsItalic");
        if (Chosen->underline())
            Style << QStringLiteral("fsUnderline");
        if (Chosen->strikeOut())
            Style << QStringLiteral("fsStrikeOut");
        const int Points =
            Chosen->pointSize() > 0 ? Chosen->pointSize() : std::max(1, Chosen->pixelSize() * 72 / 96);
        // Name, size and style are set through one SetProperties call.
        Done = FActions->SetProperties(
            E,
            {{Path + QStringLiteral(".Name"), TDefValue::FromString(Chosen->family())},
             {Path + QStringLiteral(".Size"), TDefValue::FromInteger(Points)},
             {Path + QStringLiteral(".Style"), TDefValue::FromSet(Style)}},
            &Error);
    } else {
        return false;
    }
    if (!Done && !Error.isEmpty())
        Q_EMIT Refused(Error);
    return Done;
}

} // namespace folio
