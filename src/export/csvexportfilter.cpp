// TQRCSVExportFilter: quoting, buffered writing, and the refusal of stored pages.
#include "export/csvexportfilter.h"

#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <QRegularExpression>

namespace folio {

namespace {
constexpr qsizetype FlushAt = 1 << 16;

// Whether a spreadsheet would read the cell as a formula: it starts with one of = + - @ tab CR and is not a
// plain number (a sign, digits with points or commas, an exponent).
bool StartsFormula(const QString& Cell)
{
    if (Cell.isEmpty())
        return false;
    const QChar C = Cell.front();
    if (C != QLatin1Char('=') && C != QLatin1Char('+') && C != QLatin1Char('-') && C != QLatin1Char('@') &&
        C != QLatin1Char('\t') && C != QLatin1Char('\r'))
        return false;
    static const QRegularExpression Number(QStringLiteral("^[+-]?[0-9.,]*[0-9][0-9.,]*([eE][+-]?[0-9]+)?$"));
    return !Number.match(Cell).hasMatch();
}
} // namespace

TQRCSVExportFilter::TQRCSVExportFilter(QObject* Parent) : TQRExportFilter(Parent) {}

TQRCSVExportFilter::~TQRCSVExportFilter() = default;

void TQRCSVExportFilter::Start(const QString& FileName, const TQRExportOptions&)
{
    FOut = std::make_unique<TOutputFile>(FileName);
    FBuffer.clear();
    FRows = 0;
}

void TQRCSVExportFilter::AddPage(const TMetafile&, int)
{
    throw EPlatformError(FOut ? FOut->FileName() : QString(),
                         QStringLiteral("CSV export needs the report definition: a saved report file holds "
                                        "only pages, which do not say which texts are detail rows"));
}

QByteArray TQRCSVExportFilter::Line(const QStringList& Cells, bool Raw)
{
    QByteArray B;
    for (qsizetype I = 0; I < Cells.size(); ++I) {
        if (I > 0)
            B.append(',');
        const QByteArray Cell =
            (!Raw && StartsFormula(Cells[I]) ? QStringLiteral("'") : QString()).toUtf8() + Cells[I].toUtf8();
        // A cell is quoted when it holds a separator, a quote or a line break; quotes inside are doubled.
        if (Cell.contains(',') || Cell.contains('"') || Cell.contains('\n') || Cell.contains('\r')) {
            B.append('"');
            for (char C : Cell) {
                if (C == '"')
                    B.append('"');
                B.append(C);
            }
            B.append('"');
        } else
            B.append(Cell);
    }
    B.append("\r\n");
    return B;
}

void TQRCSVExportFilter::AddRow(const QStringList& Cells)
{
    if (!FOut)
        throw EPlatformError(QString(), QStringLiteral("CSV export not started"));
    FBuffer.append(Line(Cells, FRaw));
    ++FRows;
    if (FBuffer.size() >= FlushAt) {
        FOut->Write(FBuffer);
        FBuffer.clear();
    }
}

void TQRCSVExportFilter::Finish()
{
    if (!FOut)
        throw EPlatformError(QString(), QStringLiteral("CSV export not started"));
    FOut->Write(FBuffer);
    FBuffer.clear();
    FOut->Commit();
}

} // namespace folio
