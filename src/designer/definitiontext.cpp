// Object blocks in definition text.
#include "designer/definitiontext.h"

#include <QRegularExpression>

namespace folio {

// The text is kept as lines split on '\n', and every edit works on whole lines.
TDefinitionText::TDefinitionText(const QString& Text) : FLines(Text.split(QLatin1Char('\n'))) {}

int TDefinitionText::IndentOf(const QString& Line)
{
    // Counts only leading spaces; a tab ends the count.
    int I = 0;
    while (I < Line.size() && Line[I] == QLatin1Char(' '))
        ++I;
    return I;
}

QString TDefinitionText::Reindent(const QString& Snippet, int Spaces)
{
    QStringList Lines = Snippet.split(QLatin1Char('\n'));
    for (QString& L : Lines) {
        // Blank or space-only lines become empty and get no indent.
        if (L.trimmed().isEmpty()) {
            L.clear();
            continue;
        }
        // A positive count adds spaces. A negative one removes at most the line's own leading
        // spaces: -4 on a line indented 2 removes 2.
        if (Spaces >= 0)
            L.prepend(QString(Spaces, QLatin1Char(' ')));
        else
            L.remove(0, std::min(-Spaces, IndentOf(L)));
    }
    return Lines.join(QLatin1Char('\n'));
}

bool TDefinitionText::FindBlock(const QString& Name, int& First, int& Last) const
{
    if (Name.isEmpty())
        return false;
    // Matches a header such as "object Name:" or "inherited Name:", ignoring case, with the name
    // escaped; the first matching line wins.
    const QRegularExpression Header(
        QStringLiteral("^\\s*(object|inherited|inline)\\s+%1\\s*:").arg(QRegularExpression::escape(Name)),
        QRegularExpression::CaseInsensitiveOption);
    for (int I = 0; I < FLines.size(); ++I)
        if (Header.match(FLines[I]).hasMatch()) {
            const int End = BlockEnd(I);
            // A header with no closing end gives false, and First and Last are left alone.
            if (End < 0)
                return false;
            First = I;
            Last = End;
            return true;
        }
    return false;
}

// The closing line is "end" in any case at exactly the header's indent; nested ends sit deeper and
// are passed over. Returns -1 if there is none.
int TDefinitionText::BlockEnd(int First) const
{
    const QString End = QString(IndentOf(FLines[First]), QLatin1Char(' ')) + QStringLiteral("end");
    for (int I = First + 1; I < FLines.size(); ++I)
        if (FLines[I].trimmed().compare(QStringLiteral("end"), Qt::CaseInsensitive) == 0 &&
            IndentOf(FLines[I]) == IndentOf(FLines[First]))
            return I;
    return -1;
}

QString TDefinitionText::Block(const QString& Name) const
{
    int First = 0, Last = 0;
    if (!FindBlock(Name, First, Last))
        return QString();
    // The block comes back shifted so that its header starts at column 0.
    return Reindent(FLines.mid(First, Last - First + 1).join(QLatin1Char('\n')), -IndentOf(FLines[First]));
}

QString TDefinitionText::TakeBlock(const QString& Name)
{
    int First = 0, Last = 0;
    if (!FindBlock(Name, First, Last))
        return QString();
    // The text is read before the lines are erased, because Block searches FLines.
    const QString Taken = Block(Name);
    FLines.erase(FLines.begin() + First, FLines.begin() + Last + 1);
    return Taken;
}

bool TDefinitionText::MoveBlock(const QString& Name, bool ToEnd)
{
    int First = 0, Last = 0;
    if (!FindBlock(Name, First, Last))
        return false;
    const int Indent = IndentOf(FLines[First]);
    // The parent: the nearest line above that opens a block one level out.
    int Parent = First - 1;
    // Only "object" headers count as parents here, not "inherited" or "inline" ones.
    while (Parent >= 0 &&
           !(IndentOf(FLines[Parent]) < Indent &&
             FLines[Parent].trimmed().startsWith(QStringLiteral("object "), Qt::CaseInsensitive)))
        --Parent;
    if (Parent < 0)
        return false;
    const int ParentEnd = BlockEnd(Parent);
    if (ParentEnd < 0)
        return false;
    const QStringList Moved = FLines.mid(First, Last - First + 1);
    QStringList Lines = FLines;
    Lines.erase(Lines.begin() + First, Lines.begin() + Last + 1);
    int At;
    if (ToEnd) {
        // With the block removed, the parent's end has moved up by the block's length, so this
        // index lands on the end line and the block becomes the last child: a parent end at 20
        // with a 5-line block gives 15.
        At = ParentEnd - static_cast<int>(Moved.size());
    } else {
        // After the parent's own properties: the first child block of the parent.
        At = Parent + 1;
        // If the parent has no other child block, this stops at the parent's end line.
        while (At < Lines.size() &&
               !(IndentOf(Lines[At]) == Indent &&
                 Lines[At].trimmed().startsWith(QStringLiteral("object "), Qt::CaseInsensitive)) &&
               !(IndentOf(Lines[At]) < Indent))
            ++At;
    }
    for (int I = 0; I < Moved.size(); ++I)
        Lines.insert(At + I, Moved[I]);
    // FLines is replaced only once the move is complete; every failure above returns with it
    // unchanged.
    FLines = Lines;
    return true;
}

int TDefinitionText::InsertInto(const QString& Parent, const QString& Snippet)
{
    int First = 0, Last = 0;
    if (!FindBlock(Parent, First, Last))
        return 0;
    // The snippet is indented two spaces deeper than the parent's header and inserted before the
    // parent's end line, so it becomes the last child.
    const QStringList Inserted = Reindent(Snippet, IndentOf(FLines[First]) + 2).split(QLatin1Char('\n'));
    for (int I = 0; I < Inserted.size(); ++I)
        FLines.insert(Last + I, Inserted[I]);
    // The inserted block's first line, counted from 1; 0 when the parent is not found.
    return Last + 1;
}

} // namespace folio
