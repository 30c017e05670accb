// An undoable edit kept as definition text.
#include "designer/definitioncommand.h"

#include "designer/designdocument.h"

namespace folio {

TDefinitionCommand::TDefinitionCommand(TDesignDocument* Document, const QString& Description,
                                       const QByteArray& Before, const QByteArray& After,
                                       const QList<QList<int>>& SelectionBefore,
                                       const QList<QList<int>>& SelectionAfter, int MergeId)
    : QUndoCommand(Description), FDocument(Document), FBefore(Before), FAfter(After),
      FSelectionBefore(SelectionBefore), FSelectionAfter(SelectionAfter), FMergeId(MergeId)
{
}

void TDefinitionCommand::undo()
{
    FDocument->Restore(FBefore, FSelectionBefore);
    FDone = false;
}

void TDefinitionCommand::redo()
{
    if (FDone)
        return;
    FDocument->Restore(FAfter, FSelectionAfter);
    FDone = true;
}

bool TDefinitionCommand::mergeWith(const QUndoCommand* Other)
{
    // A step kept as values (TPropertyCommand) shares the id but not the form: it stays apart.
    const auto* O = dynamic_cast<const TDefinitionCommand*>(Other);
    if (!O || O->FMergeId != FMergeId || FMergeId < 0)
        return false;
    FAfter = O->FAfter;
    FSelectionAfter = O->FSelectionAfter;
    return true;
}

} // namespace folio
