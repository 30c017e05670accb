#pragma once
// TQRCSVExportFilter: the detail rows of a report run as one CSV file.

#include "export/exportfilter.h"
#include "platform/core/visibility.h"

#include <QStringList>
#include <memory>

namespace folio {

class TOutputFile;

// One line per printed detail band, its texts as the cells in column order; RFC 4180 quoting, CRLF line
// ends, UTF-8 without a byte-order mark. The rows come from the report run (AddRow), not from pages: a
// stored page does not say which of its texts belong to detail bands, so AddPage refuses and the export of
// a saved report file fails with a message that says so.
//
// A spreadsheet opening the file takes a cell that begins with '=', '+', '-', '@', a tab or a carriage
// return as a formula, so a report's data could run formulas on the reader's machine: such cells, unless
// they are plain numbers ("-12.50"), get a leading apostrophe, which the spreadsheet shows as text.
// RawCells writes every cell as it is.
class FOLIO_EXPORT TQRCSVExportFilter : public TQRExportFilter
{
    Q_OBJECT
    Q_CLASSINFO("Description", "CSV file of the detail rows")
    Q_CLASSINFO("Extension", "csv")
public:
    Q_INVOKABLE explicit TQRCSVExportFilter(QObject* Parent = nullptr);
    ~TQRCSVExportFilter() override;

    void Start(const QString& FileName, const TQRExportOptions& Options) override;
    void AddPage(const TMetafile& Page, int PageNumber) override;
    void Finish() override;

    // Writes one detail row.
    void AddRow(const QStringList& Cells);
    int RowCount() const { return FRows; }

    // One CSV line of the cells, with its CRLF; Raw leaves cells that would start a formula as they are.
    static QByteArray Line(const QStringList& Cells, bool Raw = false);

    bool RawCells() const { return FRaw; }
    void SetRawCells(bool Value) { FRaw = Value; }

private:
    std::unique_ptr<TOutputFile> FOut;
    QByteArray FBuffer; // rows not yet written
    int FRows = 0;
    bool FRaw = false;
};

} // namespace folio
