#pragma once
// TQRPDFExportFilter: stored pages to one PDF file, written straight from the pages' metafile records.

#include "export/exportfilter.h"

#include <memory>

namespace folio {

// Each page becomes one PDF page of the picture's size (so paper size and orientation follow the report)
// with one content stream: text as glyph runs of embedded font subsets with ToUnicode maps (selectable and
// searchable, Chinese included, on machines without the fonts), lines, rectangles, ellipses and polygons
// as path operators, bitmaps as image objects. Pages are written to the file as they come; only the fonts
// wait for the end, when it is known which glyphs they need. A filter needs nothing of the user-interface
// thread: it may be run wholly on a thread of its own (TQRExportThread).
class TQRPDFExportFilter : public TQRExportFilter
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

    struct TImpl;

private:
    std::unique_ptr<TImpl> F;
};

} // namespace folio
