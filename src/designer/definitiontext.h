#pragma once
// TDefinitionText: finds, cuts and inserts object blocks in definition text as the writer writes it.

#include "platform/core/visibility.h"
#include <QString>
#include <QStringList>

namespace folio {

// Edits on the text of a definition in the writer's form (two spaces of indentation a level, each
// "object" block closed by "end" at its own indentation). The designer moves controls in the z-order,
// copies and pastes them this way: the text is the one form in which a control travels with everything it
// stores, references by name included.
class FOLIO_EXPORT TDefinitionText
{
public:
    explicit TDefinitionText(const QString& Text);

    QString Text() const { return FLines.join(QLatin1Char('\n')); }

    // The lines of the block "object Name: ..." (first and last line, the "end"), or false when there is no
    // such block. Names compare case-insensitively.
    bool FindBlock(const QString& Name, int& First, int& Last) const;
    // The block of Name without its indentation (ready for the clipboard), or empty.
    QString Block(const QString& Name) const;
    // Removes the block of Name and returns it as Block() does (empty, and nothing removed, when there is
    // no such block).
    QString TakeBlock(const QString& Name);
    // Moves the block of Name to the end of its parent's blocks (true) or right after the parent's
    // properties (false); false when there is no such block.
    bool MoveBlock(const QString& Name, bool ToEnd);
    // Inserts the blocks of Snippet (indented from column 1) as the last children of the block of Parent.
    // Returns the line (from 1) where the snippet starts, or 0 when there is no such block.
    int InsertInto(const QString& Parent, const QString& Snippet);

    // The indentation of a line in spaces.
    static int IndentOf(const QString& Line);
    // Snippet with every line indented by Spaces more (negative: less, never below column 1).
    static QString Reindent(const QString& Snippet, int Spaces);

private:
    int BlockEnd(int First) const;
    QStringList FLines;
};

} // namespace folio
