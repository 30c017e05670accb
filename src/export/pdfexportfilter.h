#pragma once
// TQRPDFExportFilter: stored pages to one PDF file, written straight from the pages' metafile records.

#include "export/exportfilter.h"
#include "platform/core/visibility.h"

#include <QSizeF>
#include <memory>

namespace folio {

// Each page becomes one PDF page of the picture's size (so paper size and orientation follow the report;
// a standard paper's exactly)
// with one content stream: text as glyph runs of embedded font subsets with ToUnicode maps (selectable and
// searchable, Chinese included, on machines without the fonts), lines, rectangles, ellipses and polygons
// as path operators, bitmaps as image objects. Pages are written to the file as they come; only the fonts
// wait for the end, when it is known which glyphs they need. A filter needs nothing of the user-interface
// thread: it may be run wholly on a thread of its own (TQRExportThread).
class FOLIO_EXPORT TQRPDFExportFilter : public TQRExportFilter
{
    Q_OBJECT
    Q_CLASSINFO("Description", "PDF document")
    Q_CLASSINFO("Extension", "pdf")
public:
    Q_INVOKABLE explicit TQRPDFExportFilter(QObject* Parent = nullptr);
    ~TQRPDFExportFilter() override;

    void Start(const QString& FileName, const TQRExportOptions& Options) override;
    void AddPage(const TMetafile& Page, int PageNumber) override;
    void Finish() override;

    // The PDF page size in points of a page picture WidthPixels by HeightPixels at 96 per inch: the exact
    // size of the standard paper it was made for, else three quarters of a point a pixel.
    static QSizeF PagePoints(int WidthPixels, int HeightPixels);

    struct TImpl;

private:
    std::unique_ptr<TImpl> F;
};

} // namespace folio
