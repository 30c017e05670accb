#pragma once
// TPropertyCommand: one undoable edit kept as the values it changed on components that stay in place.

#include "platform/core/defvalue.h"
#include "platform/core/visibility.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

namespace folio {

class TComponent;
class TDesignDocument;

// One value an edit changed: the component (its place in the tree), the property and the value before and
// after. Properties are published paths as the definition text spells them ("Caption", "Font.Style",
// "DataSet" with the name of the component referred to) or "Name"; BoundsProperty is a control's box in
// native units and BandHeightProperty a band's height, kept as exact numbers so that a move written back
// gives the very digits it had.
struct FOLIO_EXPORT TPropertyChange
{
    QList<int> Component;
    QString Property;
    TDefValue Old;
    TDefValue New;
};

// An edit that moved, sized or set properties of components without adding or removing any: undo sets the
// old values back on the live tree and redo the new ones, so neither reads the definition again. The
// document records one only after checking that both directions give back the exact text of each end;
// any other edit is kept as whole text (TDefinitionCommand).
class FOLIO_EXPORT TPropertyCommand : public QUndoCommand
{
public:
    TPropertyCommand(TDesignDocument* Document, const QString& Description,
                     const QList<TPropertyChange>& Changes, const QList<QList<int>>& SelectionBefore,
                     const QList<QList<int>>& SelectionAfter, int MergeId);

    void undo() override;
    void redo() override;
    int id() const override { return FMergeId; }
    // A following edit of the same id (another arrow-key step) extends this one.
    bool mergeWith(const QUndoCommand* Other) override;

    const QList<TPropertyChange>& Changes() const { return FChanges; }

    static const QString BoundsProperty;
    static const QString BandHeightProperty;
    // The value of Property on Component as a change records it; raises EPlatformError for a path that
    // names no value.
    static TDefValue Value(TComponent* Component, const QString& Property);
    // Sets it (references by the name of a component of Document's tree).
    static void SetValue(TDesignDocument* Document, TComponent* Component, const QString& Property,
                         const TDefValue& Value);
    // Whether two values are spelled alike in the definition text (strictly: a set keeps its order).
    static bool SameText(const TDefValue& A, const TDefValue& B);

private:
    TDesignDocument* FDocument;
    QList<TPropertyChange> FChanges;
    QList<QList<int>> FSelectionBefore, FSelectionAfter;
    int FMergeId;
    bool FDone = true;
};

} // namespace folio
