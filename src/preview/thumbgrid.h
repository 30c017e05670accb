#pragma once
// TThumbGrid: the owner-drawn one-column grid of page thumbnails in the preview window.

#include "platform/core/visibility.h"
#include <QTableView>
#include <functional>

namespace folio {

// A grid of RowCount rows in one column whose cells the owner paints (OnDrawCell) and whose selection
// the owner hears of (OnSelectCell). Never fewer than one row.
class FOLIO_EXPORT TThumbGrid : public QTableView
{
    Q_OBJECT
public:
    using TDrawCellEvent = std::function<void(QPainter& Canvas, int ACol, int ARow, const QRect& Rect)>;
    using TSelectCellEvent = std::function<void(int ACol, int ARow)>;

    explicit TThumbGrid(QWidget* Parent = nullptr);

    int RowCount() const;
    void SetRowCount(int Value);
    // The selected row (0-based).
    int Row() const;
    void SetRow(int Value);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int Value);
    int DefaultColWidth() const;
    void SetDefaultColWidth(int Value);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    class TModel;
    class TDelegate;
    TModel* FModel;
};

} // namespace folio
