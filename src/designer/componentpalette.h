#pragma once
// TComponentPalette: the palette of band kinds, controls and datasets, dragged onto the page or activated.

#include "platform/core/visibility.h"
#include <QTreeWidget>

namespace folio {

class TDesignActions;

// The palette: "Bands", "Controls" and "Data" groups from TPaletteItems (controls and datasets from the
// class registry). An entry dragged onto the page is dropped there; activated (double-click, Enter) it is
// added to the selected band, or the report.
class FOLIO_EXPORT TComponentPalette : public QTreeWidget
{
    Q_OBJECT
public:
    TComponentPalette(TDesignActions* Actions, QWidget* Parent = nullptr);

    // Fills the groups again (classes registered since are added).
    void Refill();
    // The entry of a palette key, or null.
    QTreeWidgetItem* Entry(const QString& Key) const;
    // Adds the entry as activating it does; the new component, or null.
    QObject* Activate(QTreeWidgetItem* Item);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& Items) const override;
    QStringList mimeTypes() const override;

private:
    TDesignActions* FActions;
};

} // namespace folio
