#pragma once
// TPropertyEditor: the table of the selected components' published properties, edited in place.

#include "platform/core/defvalue.h"
#include "platform/core/storedproperty.h"
#include "platform/core/visibility.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <optional>

namespace folio {

class TComponent;
class TDesignActions;
class TDesignDocument;

// Lists the published properties of the selection from the class registry's metadata (no code for any
// one class), nested objects (Font, Frame, Page, Size) as expandable rows, and edits them in place:
// enumerations and booleans as choices, sets as check lists, colours and fonts with their dialogs,
// numbers as typed (lengths in the report's unit), references as choices of the components that fit,
// events as the handlers registered for them, string lists and expressions in their own editors. With
// several components selected the rows are the properties they share; a value they do not share shows
// empty. A value the engine refuses changes nothing and shows why (the document's Refused signal).
class FOLIO_EXPORT TPropertyEditor : public QTreeWidget
{
    Q_OBJECT
public:
    enum TRole { PathRole = Qt::UserRole + 1, KindRole, MemberRole };

    TPropertyEditor(TDesignDocument* Document, TDesignActions* Actions, QWidget* Parent = nullptr);

    // Rebuilds the rows for the current selection (kept expanded where they were).
    void Rebuild();
    // The row of a property path ("Font.Name"), or null.
    QTreeWidgetItem* Row(const QString& Path) const;
    // The text a row shows for its value.
    QString ValueText(const QString& Path) const;
    // The kind of the property a row edits.
    TPropertyKind KindOf(const QString& Path) const;
    // The choices a row offers (enumerations, booleans, references, events); empty for typed values.
    QStringList Choices(const QString& Path) const;
    // The components being edited (the selection, or the report when nothing is selected).
    QList<TComponent*> Edited() const;

    // Applies a value as typed or chosen in a row (the text form of the kind: 12.5, clRed, True, a name);
    // strings are taken as they are. False (and nothing changed) when refused.
    bool ApplyText(const QString& Path, const QString& Text);
    // Checks or clears one member of a set row.
    bool ApplyMember(const QString& Path, const QString& Member, bool On);
    // Runs the row's dialog (colour, font, lines, expression) and applies its result.
    bool RunDialog(const QString& Path);
    // Whether a row has a dialog.
    bool HasDialog(const QString& Path) const;

    // The dialogs, replaceable (by tests, or a program with its own): each returns nothing when cancelled.
    static std::function<std::optional<QColor>(const QColor& Initial)> ChooseColor;
    static std::function<std::optional<QFont>(const QFont& Initial)> ChooseFont;
    static std::function<std::optional<QStringList>(const QString& Title, const QStringList& Lines)>
        EditLines;
    static std::function<std::optional<QString>(const QString& Title, const QString& Expression)>
        EditExpression;

    // This editor's own expression dialog (a window offers the fields of its data list), used instead of
    // EditExpression when set.
    void SetExpressionDialog(
        std::function<std::optional<QString>(const QString& Title, const QString& Expression)> Dialog)
    {
        FExpressionDialog = std::move(Dialog);
    }

Q_SIGNALS:
    // A value was refused; Message says why.
    void Refused(const QString& Message);

private:
    friend class TPropertyDelegate;
    struct TRowInfo
    {
        TStoredProperty Property;
        QString Path;
        bool Color = false;
        bool Expression = false;
    };
    void AddRows(QTreeWidgetItem* Parent, QObject* Sample, const QString& Prefix, int Depth);
    bool Shared(const QString& Path, TPropertyKind Kind) const;
    std::optional<TRowInfo> Info(const QString& Path) const;
    // The value of Path on each edited component as the row shows it, empty when they differ.
    QString CommonText(const QString& Path, QObject** Holder = nullptr) const;
    void OnItemChanged(QTreeWidgetItem* Item, int Column);

    TDesignDocument* FDocument;
    TDesignActions* FActions;
    bool FBuilding = false;
    std::function<std::optional<QString>(const QString&, const QString&)> FExpressionDialog;
};

} // namespace folio
