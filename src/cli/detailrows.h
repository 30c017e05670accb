#pragma once
// CaptureDetailRows: the printed texts of a report's detail band, row by row, during a build.

#include <QStringList>
#include <functional>

namespace folio {
class TQRCustomReport;
}

namespace folio::cli {

// Hands Row the texts of each print of the report's one detail band, in column order (left to right, then
// top to bottom), as they were printed. Any AfterPrint handler the definition names still runs. Raises,
// naming Definition, when the report has no detail band or more than one: its rows are then not one table.
void CaptureDetailRows(TQRCustomReport& Report, const QString& Definition,
                       std::function<void(const QStringList& Cells)> Row);

} // namespace folio::cli
