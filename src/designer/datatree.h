#pragma once
// TDataTree: the definition's datasets and their fields, read-only, fields dragged onto bands.

#include "expr/evaluator.h"
#include "platform/core/visibility.h"

#include <QTimer>
#include <QTreeWidget>
#include <memory>

namespace folio {

class TComponent;
class TDesignDocument;

// Lists each dataset of the definition with its fields: the declared (persistent) ones, and with a data
// folder the ones its table or query really has. The tables are opened on a private copy of the
// definition, read-only, so the document itself never opens anything. A field dragged onto a band becomes a
// data-field control bound to it. The list is read again only when an edit changes the datasets or their
// fields, not on every move of a control.
class FOLIO_EXPORT TDataTree : public QTreeWidget
{
    Q_OBJECT
public:
    TDataTree(TDesignDocument* Document, QWidget* Parent = nullptr);
    ~TDataTree() override;

    // The folder the tables and databases are read from (empty: none is opened).
    void SetDataFolder(const QString& Folder);
    QString DataFolder() const { return FDataFolder; }
    // Reads the datasets again now.
    void Refresh();
    // How many times the datasets were read (a refresh is a read of the whole definition).
    int RefreshCount() const { return FRefreshes; }
    // The datasets and fields as the definition stores them, one text (compared to see whether they changed).
    static QString DataSignature(TComponent* Root);
    // "DataSet.Field" for every field listed.
    QStringList FieldNames() const;
    // The opened datasets of the private copy (for checking expressions against real fields).
    TQRDataSetList* DataSets() { return &FDataSets; }

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& Items) const override;
    QStringList mimeTypes() const override;

private:
    TDesignDocument* FDocument;
    QString FDataFolder;
    std::unique_ptr<TComponent> FCopy; // the private copy whose tables are open
    TQRDataSetList FDataSets;
    QTimer FLater;
    QString FSignature; // DataSignature() of the last refresh
    int FRefreshes = 0;
};

} // namespace folio
