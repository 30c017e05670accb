#pragma once
// TQROutline: outline entries kept beside the stored pages, and the tree view they can fill.

#include "platform/core/visibility.h"
#include <QList>
#include <QRect>
#include <QString>
#include <memory>

namespace folio {

// One outline entry: a title, its level, the area of the page it points at, the page and a node tag.
struct FOLIO_EXPORT TQROutlineEntry
{
    QString Title; // at most 51 characters
    qint32 Level = 0;
    QRect Area;
    qint32 PageNumber = 0;
    qint32 NodeTag = 0;
};

// The tree-view nodes an outline fills; the preview's outline view implements it.
class FOLIO_EXPORT TQROutlineNodes
{
public:
    virtual ~TQROutlineNodes() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Clear() = 0;
    virtual void AddNode(const TQROutlineEntry& Entry) = 0;
};

// The outline of a page store; nothing in the engine adds entries yet, so it normally stays empty.
class FOLIO_EXPORT TQROutline
{
public:
    static constexpr int MaxTitleLength = 51;

    // Adds an entry (the title is cut to 51 characters) and, when nodes are attached, a node for it.
    void AddEntry(TQROutlineEntry Entry);
    void ClearEntries();
    // Remembers the nodes and, when some are given, refills them from the entries in one update bracket.
    void AttachNodes(TQROutlineNodes* Nodes);
    // Area and page of the first entry with that node tag; page 0 and an empty area when none has it.
    std::pair<QRect, qint32> FindEntry(qint32 Tag) const;

    const QList<TQROutlineEntry>& OutlineEntries() const { return FOutlineEntries; }
    TQROutlineNodes* OutlineNodes() const { return FOutlineNodes; }

private:
    QList<TQROutlineEntry> FOutlineEntries;
    TQROutlineNodes* FOutlineNodes = nullptr; // not owned
};

} // namespace folio
