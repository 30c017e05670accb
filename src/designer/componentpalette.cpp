// The palette of band kinds, controls and datasets.
#include "designer/componentpalette.h"

#include "designer/designactions.h"
#include "designer/paletteitems.h"

#include <QHeaderView>
#include <QMimeData>

namespace folio {

namespace {

// Only entries carry a key in this role; group headers have none, so an empty key marks a header.
constexpr int KeyRole = Qt::UserRole + 1;

} // namespace

TComponentPalette::TComponentPalette(TDesignActions* Actions, QWidget* Parent)
    : QTreeWidget(Parent), FActions(Actions)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    // Drag only: the palette gives entries but never accepts drops.
    setDragDropMode(QAbstractItemView::DragOnly);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    // Enter and double-click go through Activate; the object it returns is discarded here.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* Item) { Activate(Item); });
    Refill();
}

void TComponentPalette::Refill()
{
    // Clears first, so a refill rebuilds the groups instead of adding to them.
    clear();
    const auto Group = [this](const QString& Title, const QList<TPaletteItem>& Items) {
        auto* G = new QTreeWidgetItem(this, {Title});
        // Group headers are only enabled, not selectable or draggable.
        G->setFlags(Qt::ItemIsEnabled);
        QFont Bold = G->font(0);
        Bold.setBold(true);
        G->setFont(0, Bold);
        for (const TPaletteItem& I : Items) {
            auto* E = new QTreeWidgetItem(G, {I.Caption});
            E->setData(0, KeyRole, I.Key());
            // Controls and components get a tooltip with their class name; bands get one with
            // their caption.
            E->setToolTip(0, I.Kind == TPaletteItem::ikControl || I.Kind == TPaletteItem::ikComponent
                                 ? tr("%1: drag onto a band, or double-click to add it to the selected band")
                                       .arg(I.ClassName)
                                 : tr("%1 band: drag onto the page, or double-click").arg(I.Caption));
            E->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        G->setExpanded(true);
    };
    Group(tr("Bands"), TPaletteItems::Bands());
    Group(tr("Controls"), TPaletteItems::Controls());
    Group(tr("Data"), TPaletteItems::Components());
}

QTreeWidgetItem* TComponentPalette::Entry(const QString& Key) const
{
    // Walks every item, groups and entries alike, and returns the first whose key matches. The
    // const_cast is there because the iterator needs a non-const tree.
    for (QTreeWidgetItemIterator It(const_cast<TComponentPalette*>(this)); *It; ++It)
        if ((*It)->data(0, KeyRole).toString() == Key)
            return *It;
    return nullptr;
}

QObject* TComponentPalette::Activate(QTreeWidgetItem* Item)
{
    if (!Item)
        return nullptr;
    const TPaletteItem Entry = TPaletteItems::FromKey(Item->data(0, KeyRole).toString());
    // An entry that resolves to no class name adds nothing and returns null.
    if (Entry.ClassName.isEmpty())
        return nullptr;
    return FActions->Add(Entry);
}

QStringList TComponentPalette::mimeTypes() const
{
    // This must match the format that mimeData writes, or the view starts no drag.
    return {QStringLiteral("application/x-folio-palette")};
}

QMimeData* TComponentPalette::mimeData(const QList<QTreeWidgetItem*>& Items) const
{
    // Only the first dragged item counts; a group header has no key, so it starts no drag.
    if (Items.isEmpty() || Items.first()->data(0, KeyRole).toString().isEmpty())
        return nullptr;
    auto* Data = new QMimeData;
    Data->setData(QStringLiteral("application/x-folio-palette"),
                  Items.first()->data(0, KeyRole).toString().toUtf8());
    return Data;
}

} // namespace folio
