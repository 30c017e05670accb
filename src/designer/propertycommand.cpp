// An undoable edit kept as the values it changed.
#include "designer/propertycommand.h"

#include "designer/controlgeometry.h"
#include "designer/designactions.h"
#include "designer/designdocument.h"
#include "engine/band.h"
#include "engine/printable.h"
#include "platform/core/errors.h"
#include "platform/core/writer.h"

namespace folio {

// Both names are in parentheses, so they can never equal a published path. Value and SetValue test
// for them before resolving a path.
const QString TPropertyCommand::BoundsProperty = QStringLiteral("(bounds)");
const QString TPropertyCommand::BandHeightProperty = QStringLiteral("(band height)");

TPropertyCommand::TPropertyCommand(TDesignDocument* Document, const QString& Description,
                                   const QList<TPropertyChange>& Changes,
                                   const QList<QList<int>>& SelectionBefore,
                                   const QList<QList<int>>& SelectionAfter, int MergeId)
    : QUndoCommand(Description), FDocument(Document), FChanges(Changes), FSelectionBefore(SelectionBefore),
      FSelectionAfter(SelectionAfter), FMergeId(MergeId)
{
}

void TPropertyCommand::undo()
{
    // Undo puts back the old values and the selection from before the edit. It then clears FDone
    // so that the next redo applies again.
    FDocument->ApplyChanges(FChanges, true, FSelectionBefore);
    FDone = false;
}

void TPropertyCommand::redo()
{
    // FDone starts true because the document has already made the edit when it pushes the command.
    // The push-time redo therefore does nothing, and only a redo after an undo sets the new
    // values.
    if (FDone)
        return;
    FDocument->ApplyChanges(FChanges, false, FSelectionAfter);
    FDone = true;
}

bool TPropertyCommand::mergeWith(const QUndoCommand* Other)
{
    const auto* O = dynamic_cast<const TPropertyCommand*>(Other);
    // A negative merge id never merges, even with another command carrying the same id.
    if (!O || O->FMergeId != FMergeId || FMergeId < 0)
        return false;
    // A value changed again keeps its first old value; a value changed only now joins with its own.
    for (const TPropertyChange& C : O->FChanges) {
        // Changes match by tree place and property. Take two arrow steps moving a control from 10
        // to 11 and then from 11 to 12: the merged change keeps Old 10 and takes New 12.
        auto It = std::find_if(FChanges.begin(), FChanges.end(), [&C](const TPropertyChange& Mine) {
            return Mine.Component == C.Component && Mine.Property == C.Property;
        });
        if (It != FChanges.end())
            It->New = C.New;
        else
            FChanges << C;
    }
    // The selection before stays that of the first edit, while the selection after becomes that of
    // the latest.
    FSelectionAfter = O->FSelectionAfter;
    return true;
}

TDefValue TPropertyCommand::Value(TComponent* Component, const QString& Property)
{
    if (Property == QLatin1String("Name"))
        return TDefValue::FromIdent(Component->Name());
    if (Property == BoundsProperty) {
        auto* P = qobject_cast<TQRPrintable*>(Component);
        if (!P)
            throw EPlatformError(QString(), QStringLiteral("%1 is not a control").arg(Component->Name()));
        // Bounds are recorded as four extended numbers in the order Left, Top, Width, Height, and
        // SetValue reads them back by that index.
        const TNativeRect R = TControlGeometry::Bounds(P);
        return TDefValue::FromList({TDefValue::FromExtended(R.Left), TDefValue::FromExtended(R.Top),
                                    TDefValue::FromExtended(R.Width), TDefValue::FromExtended(R.Height)});
    }
    if (Property == BandHeightProperty) {
        auto* B = qobject_cast<TQRCustomBand*>(Component);
        if (!B)
            throw EPlatformError(QString(), QStringLiteral("%1 is not a band").arg(Component->Name()));
        return TDefValue::FromExtended(TControlGeometry::BandHeight(B));
    }
    // Any other name resolves as a path, possibly nested like "Font.Style", to the object holding
    // its last part.
    auto [Holder, P] = TDesignActions::ResolvePath(Component, Property);
    if (P.Kind == TPropertyKind::pkReference) {
        // A reference is recorded by the target's object name, or empty for none, so the change
        // keeps no pointer to the component.
        const QObject* Target = P.GetObject(Holder);
        return TDefValue::FromIdent(Target ? Target->objectName() : QString());
    }
    if (P.Kind == TPropertyKind::pkObject || P.Kind == TPropertyKind::pkUnsupported)
        throw EPlatformError(QString(), QStringLiteral("%1 holds no single value").arg(Property));
    return P.Get(Holder);
}

void TPropertyCommand::SetValue(TDesignDocument* Document, TComponent* Component, const QString& Property,
                                const TDefValue& Value)
{
    if (Property == QLatin1String("Name")) {
        Component->SetName(Value.Text);
        return;
    }
    if (Property == BoundsProperty) {
        auto* P = qobject_cast<TQRPrintable*>(Component);
        // A bounds value must be a list of exactly four numbers, as Value records it.
        if (!P || Value.List.size() != 4)
            throw EPlatformError(QString(), QStringLiteral("no control box to set"));
        TControlGeometry::SetBounds(P, {Value.List[0].Extended, Value.List[1].Extended,
                                        Value.List[2].Extended, Value.List[3].Extended});
        return;
    }
    if (Property == BandHeightProperty) {
        auto* B = qobject_cast<TQRCustomBand*>(Component);
        if (!B)
            throw EPlatformError(QString(), QStringLiteral("no band height to set"));
        TControlGeometry::SetBandHeight(B, Value.Extended);
        return;
    }
    auto [Holder, P] = TDesignActions::ResolvePath(Component, Property);
    if (P.Kind == TPropertyKind::pkReference)
        P.SetObject(Holder, Value.Text.isEmpty() ? nullptr : Document->FindByName(Value.Text));
    else
        P.Set(Holder, Value);
}

bool TPropertyCommand::SameText(const TDefValue& A, const TDefValue& B)
{
    // Values of different kinds never count as alike, even when they would print the same text.
    if (A.Kind != B.Kind)
        return false;
    // Extended numbers compare exactly, so even a tiny shift of a box counts as a change.
    if (A.Kind == TDefValue::vaExtended)
        return A.Extended == B.Extended;
    // Lists compare item by item, recursing into nested lists.
    if (A.Kind == TDefValue::vaList) {
        if (A.List.size() != B.List.size())
            return false;
        for (qsizetype I = 0; I < A.List.size(); ++I)
            if (!SameText(A.List[I], B.List[I]))
                return false;
        return true;
    }
    // Every other kind compares by the text TWriter writes for it, so two sets with the same
    // members in a different order differ.
    return TWriter::FormatValue(A, 0) == TWriter::FormatValue(B, 0);
}

} // namespace folio
