/*
 * Shows page thumbnails as a one-column QTableView over a model that holds nothing but a row
 * count. The delegate draws selection and focus and hands the cell itself to OnDrawCell. Changes
 * of the current row reach OnSelectCell, and resizes reach OnResize after the view has laid itself
 * out. SetRowCount keeps the selected row within range without reporting that move to the owner.
 */
#include "preview/thumbgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace folio {

// Rows without data: the grid only needs their number.
class TThumbGrid::TModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Starts at one row, matching the grid's minimum of one.
    int Rows = 1;
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : Rows;
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : 1;
    }
    // Cells hold no data: the delegate asks the owner to draw them.
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    void SetRows(int Value)
    {
        // Rows are added and removed at the end rather than the model reset: a reset makes the header walk
        // every row, and a running report changes the count with each page of tens of thousands.
        if (Value > Rows) {
            // Going from 3 rows to 5 inserts rows 3 and 4; going from 5 to 2 removes rows 2 to 4.
            beginInsertRows(QModelIndex(), Rows, Value - 1);
            Rows = Value;
            endInsertRows();
        } else if (Value < Rows) {
            beginRemoveRows(QModelIndex(), Value, Rows - 1);
            Rows = Value;
            endRemoveRows();
        }
    }
};

// Hands each cell to the grid's owner after the selection and focus have been drawn.
class TThumbGrid::TDelegate : public QStyledItemDelegate
{
public:
    TDelegate(TThumbGrid* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // Saving and restoring the painter keeps pens and brushes the owner sets from leaking into
        // other cells.
        Painter->save();
        if (Option.state & QStyle::State_Selected)
            Painter->fillRect(Option.rect, Option.palette.highlight().color().lighter(170));
        if (FGrid->OnDrawCell)
            FGrid->OnDrawCell(*Painter, Index.column(), Index.row(), Option.rect);
        if (Option.state & QStyle::State_HasFocus) {
            Painter->setPen(QPen(Option.palette.highlight().color(), 1, Qt::DotLine));
            Painter->setBrush(Qt::NoBrush);
            // Shrunk by one pixel so the 1-pixel dotted frame lies wholly inside the cell.
            Painter->drawRect(Option.rect.adjusted(0, 0, -1, -1));
        }
        Painter->restore();
    }

private:
    TThumbGrid* FGrid;
};

TThumbGrid::TThumbGrid(QWidget* Parent) : QTableView(Parent), FModel(new TModel(this))
{
    setObjectName(QStringLiteral("ThumbGrid"));
    setModel(FModel);
    setItemDelegate(new TDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A minimum of 1 lets SetDefaultRowHeight and SetDefaultColWidth shrink sections down to 1
    // pixel.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetDefaultRowHeight(90);
    SetDefaultColWidth(90);
    setBackgroundRole(QPalette::Button);
    QPalette Pal = palette();
    // The empty area below the last row takes the button colour, the same as the view's
    // background.
    Pal.setColor(QPalette::Base, Pal.color(QPalette::Button));
    setPalette(Pal);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current, const QModelIndex&) {
                // Only a valid index is passed on; the column is always 0 in this one-column
                // model.
                if (Current.isValid() && OnSelectCell)
                    OnSelectCell(Current.column(), Current.row());
            });
}

int TThumbGrid::RowCount() const
{
    return FModel->Rows;
}

void TThumbGrid::SetRowCount(int Value)
{
    // The current row is read before the count changes, because removing rows can move or clear
    // it.
    const int Keep = Row();
    // With the selection model silenced, the reselection below does not call OnSelectCell.
    const QSignalBlocker Block(selectionModel());
    FModel->SetRows(qMax(1, Value));
    // The kept row is clamped to the new range. Row 7 with the count set to 5 becomes row 4, and a
    // count of 0 is raised to 1.
    const QModelIndex I = FModel->index(qBound(0, Keep, FModel->Rows - 1), 0);
    selectionModel()->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TThumbGrid::Row() const
{
    const QModelIndex I = currentIndex();
    // Reports 0 when there is no current row.
    return I.isValid() ? I.row() : 0;
}

void TThumbGrid::SetRow(int Value)
{
    // An out-of-range row is ignored. A valid one is not silenced, so OnSelectCell hears of it
    // when it differs from the current row.
    if (Value < 0 || Value >= FModel->Rows)
        return;
    const QModelIndex I = FModel->index(Value, 0);
    selectionModel()->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(I);
}

int TThumbGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TThumbGrid::SetDefaultRowHeight(int Value)
{
    verticalHeader()->setDefaultSectionSize(qMax(1, Value));
}

int TThumbGrid::DefaultColWidth() const
{
    return horizontalHeader()->defaultSectionSize();
}

void TThumbGrid::SetDefaultColWidth(int Value)
{
    horizontalHeader()->setDefaultSectionSize(qMax(1, Value));
    // The default size only affects sections made later; column 0 already exists, so it is resized
    // directly.
    horizontalHeader()->resizeSection(0, qMax(1, Value));
}

void TThumbGrid::resizeEvent(QResizeEvent* Event)
{
    // The base handler runs first, so OnResize sees the new viewport size.
    QTableView::resizeEvent(Event);
    if (OnResize)
        OnResize();
}

} // namespace folio
