// TQROutline: entry list and tree-view refill.
#include "printer/outline.h"

namespace folio {

void TQROutline::AddEntry(TQROutlineEntry Entry)
{
    // A title shorter than 51 characters is kept unchanged.
    Entry.Title.truncate(MaxTitleLength);
    FOutlineEntries.append(Entry);
    // The entry is stored whether or not nodes are attached, so a later AttachNodes still shows
    // it.
    if (FOutlineNodes)
        FOutlineNodes->AddNode(Entry);
}

void TQROutline::ClearEntries()
{
    // Attached nodes are left as they are.
    FOutlineEntries.clear();
}

void TQROutline::AttachNodes(TQROutlineNodes* Nodes)
{
    FOutlineNodes = Nodes;
    // A null argument only detaches the current nodes.
    if (!Nodes)
        return;
    Nodes->BeginUpdate();
    Nodes->Clear();
    for (const TQROutlineEntry& E : FOutlineEntries)
        Nodes->AddNode(E);
    Nodes->EndUpdate();
}

std::pair<QRect, qint32> TQROutline::FindEntry(qint32 Tag) const
{
    // Linear search; if several entries share a tag, the earliest added wins.
    for (const TQROutlineEntry& E : FOutlineEntries)
        if (E.NodeTag == Tag)
            return {E.Area, E.PageNumber};
    return {QRect(), 0};
}

} // namespace folio
