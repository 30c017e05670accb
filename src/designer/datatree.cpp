// The datasets and fields of the definition.
#include "designer/datatree.h"

#include "designer/designdocument.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/data/dataset.h"
#include "platform/data/table.h"
#include "platform/sql/query.h"

#include <QMimeData>

namespace folio {

namespace {

// Field items carry their dataset's name and field name; dataset rows carry neither, so an empty
// FieldRole marks a row that is not a field.
constexpr int DataSetRole = Qt::UserRole + 1;
constexpr int FieldRole = Qt::UserRole + 2;

// Walks the whole owner tree depth first, each parent before its children.
void CollectDataSets(TComponent* C, QList<TDataSet*>& Out)
{
    if (auto* D = qobject_cast<TDataSet*>(C))
        Out << D;
    for (TComponent* Child : C->OwnedComponents())
        CollectDataSets(Child, Out);
}

} // namespace

TDataTree::TDataTree(TDesignDocument* Document, QWidget* Parent) : QTreeWidget(Parent), FDocument(Document)
{
    setHeaderLabels({tr("Dataset / field"), tr("Type")});
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // The timer is single-shot and restarted by each differing edit, so a burst of edits gives one
    // refresh 250 ms after the last one.
    FLater.setSingleShot(true);
    FLater.setInterval(250);
    connect(&FLater, &QTimer::timeout, this, &TDataTree::Refresh);
    // Datasets come and go with edits; the tables are read again a moment after the last edit that
    // touched them (a move of a control leaves them alone).
    const auto Check = [this] {
        if (DataSignature(FDocument->Root()) != FSignature)
            FLater.start();
    };
    connect(FDocument, &TDesignDocument::Changed, this, Check);
    connect(FDocument, &TDesignDocument::Reloaded, this, Check);
    Refresh();
}

TDataTree::~TDataTree() = default;

void TDataTree::SetDataFolder(const QString& Folder)
{
    FDataFolder = Folder;
    // Refreshes at once, so the fields of the new folder show up.
    Refresh();
}

QString TDataTree::DataSignature(TComponent* Root)
{
    if (!Root)
        return QString();
    QList<TDataSet*> Sets;
    CollectDataSets(Root, Sets);
    QString Signature;
    for (TDataSet* D : Sets) {
        // A dataset written alone: its class, name, table, query and the fields it declares.
        try {
            Signature += TWriter().Write(D);
        } catch (const std::exception& E) {
            // A dataset that cannot be written still adds its name and the error, so the signature
            // differs from a successful write.
            Signature += D->Name() + QLatin1Char(' ') + QString::fromStdString(E.what()) + QLatin1Char('\n');
        }
        // Appends each declared field's name, class and field name.
        for (TField* F : D->PersistentFields())
            Signature +=
                QStringLiteral("%1 %2 %3\n")
                    .arg(F->Name(), QString::fromLatin1(F->metaObject()->className()), F->FieldName());
    }
    return Signature;
}

void TDataTree::Refresh()
{
    // A pending delayed refresh is made redundant by this one.
    FLater.stop();
    ++FRefreshes;
    // The signature is taken now, so later edits are compared against the state this refresh
    // shows.
    FSignature = DataSignature(FDocument->Root());
    clear();
    // FDataSets holds datasets owned by FCopy, so it is emptied before the copy is freed.
    FDataSets.clear();
    FCopy.reset();
    if (!FDocument->Root())
        return;
    try {
        TReader Reader(FDocument->DisplayName());
        // Reads the document's text into a separate tree with activation held, so reading it opens
        // nothing.
        Reader.SetHoldActivation(true);
        FCopy.reset(Reader.Read(FDocument->Text()));
    } catch (const std::exception&) {
        // Unreadable text leaves the tree empty.
        return;
    }
    QList<TDataSet*> Sets;
    CollectDataSets(FCopy.get(), Sets);
    for (TDataSet* D : Sets) {
        auto* Item = new QTreeWidgetItem(
            this,
            {D->Name(), QString::fromLatin1(D->metaObject()->className()).section(QStringLiteral("::"), -1)});
        Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QStringList Listed;
        const auto AddField = [&](const QString& Name, const QString& Type) {
            // Names already listed are skipped, ignoring case, so a declared field also found in
            // the opened table shows once.
            if (Listed.contains(Name, Qt::CaseInsensitive))
                return;
            Listed << Name;
            auto* F = new QTreeWidgetItem(Item, {Name, Type});
            F->setData(0, DataSetRole, D->Name());
            F->setData(0, FieldRole, Name);
            F->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            F->setToolTip(0, tr("Drag onto a band to print %1.%2").arg(D->Name(), Name));
        };
        for (TField* F : D->PersistentFields())
            AddField(F->FieldName(),
                     QString::fromLatin1(F->metaObject()->className()).section(QStringLiteral("::"), -1));
        if (!FDataFolder.isEmpty()) {
            // Opened on the private copy only, inside the data folder.
            try {
                // Lifts the hold only on the copy's dataset and points its table or query at the
                // data folder before opening it.
                D->SetActivationHeld(false);
                if (auto* T = qobject_cast<TTable*>(D))
                    T->SetDataFolder(FDataFolder);
                else if (auto* Q = qobject_cast<TQuery*>(D))
                    Q->SetDataFolder(FDataFolder);
                D->Open();
                for (int I = 0; I < D->FieldCount(); ++I)
                    AddField(D->Fields(I)->FieldName(),
                             QString::fromLatin1(D->Fields(I)->metaObject()->className())
                                 .section(QStringLiteral("::"), -1));
                // Only datasets that opened go into DataSets().
                FDataSets << D;
            } catch (const std::exception& E) {
                // A failed open shows a red child row with the message; the dataset stays listed
                // but is left out of DataSets().
                auto* Fault =
                    new QTreeWidgetItem(Item, {tr("cannot be opened"), QString::fromStdString(E.what())});
                Fault->setToolTip(1, QString::fromStdString(E.what()));
                Fault->setForeground(0, Qt::red);
            }
        }
        Item->setExpanded(true);
    }
    resizeColumnToContents(0);
}

QStringList TDataTree::FieldNames() const
{
    QStringList Names;
    // Every item with a field name counts, across all datasets, in tree order.
    for (QTreeWidgetItemIterator It(const_cast<TDataTree*>(this)); *It; ++It)
        if (!(*It)->data(0, FieldRole).toString().isEmpty())
            Names << (*It)->data(0, DataSetRole).toString() + QLatin1Char('.') +
                         (*It)->data(0, FieldRole).toString();
    return Names;
}

QStringList TDataTree::mimeTypes() const
{
    return {QStringLiteral("application/x-folio-field")};
}

QMimeData* TDataTree::mimeData(const QList<QTreeWidgetItem*>& Items) const
{
    // Only the first dragged item counts; dataset rows and error rows carry no field name, so they
    // start no drag.
    if (Items.isEmpty() || Items.first()->data(0, FieldRole).toString().isEmpty())
        return nullptr;
    auto* Data = new QMimeData;
    // The payload is the dataset name and field name separated by a newline; the plain text is the
    // field name alone, for targets that take only text.
    Data->setData(QStringLiteral("application/x-folio-field"),
                  (Items.first()->data(0, DataSetRole).toString() + QLatin1Char('\n') +
                   Items.first()->data(0, FieldRole).toString())
                      .toUtf8());
    Data->setText(Items.first()->data(0, FieldRole).toString());
    return Data;
}

} // namespace folio
