#pragma once
// TDefinitionCommand: one undoable edit of a definition, kept as the text before and after it.

#include "platform/core/visibility.h"
#include <QByteArray>
#include <QList>
#include <QUndoCommand>

namespace folio {

class TDesignDocument;

// An edit recorded as the packed definition text before and after it and the selection at each end.
// Undo reads the text before into the document, redo the text after: any sequence of undos and redos
// gives back exactly the text each step wrote. The first redo (when the stack takes the command) does
// nothing, the edit being already done.
class FOLIO_EXPORT TDefinitionCommand : public QUndoCommand
{
public:
    TDefinitionCommand(TDesignDocument* Document, const QString& Description, const QByteArray& Before,
                       const QByteArray& After, const QList<QList<int>>& SelectionBefore,
                       const QList<QList<int>>& SelectionAfter, int MergeId);

    void undo() override;
    void redo() override;
    int id() const override { return FMergeId; }
    // A following edit of the same id (another arrow-key step) extends this one.
    bool mergeWith(const QUndoCommand* Other) override;

private:
    TDesignDocument* FDocument;
    QByteArray FBefore, FAfter;
    QList<QList<int>> FSelectionBefore, FSelectionAfter;
    int FMergeId;
    bool FDone = true;
};

} // namespace folio
