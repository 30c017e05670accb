#pragma once
// TQRTextExportFilter: the page texts in reading order as one UTF-8 text file.

#include "export/exportfilter.h"
#include "platform/core/visibility.h"

#include <memory>

namespace folio {

class TOutputFile;

// Each page's texts line by line (see PageTextInReadingOrder); one form feed between two pages.
class FOLIO_EXPORT TQRTextExportFilter : public TQRExportFilter
{
    Q_OBJECT
    Q_CLASSINFO("Description", "Text file")
    Q_CLASSINFO("Extension", "txt")
public:
    Q_INVOKABLE explicit TQRTextExportFilter(QObject* Parent = nullptr);
    ~TQRTextExportFilter() override;

    void Start(const QString& FileName, const TQRExportOptions& Options) override;
    void AddPage(const TMetafile& Page, int PageNumber) override;
    void Finish() override;

private:
    std::unique_ptr<TOutputFile> FOut;
    int FPages = 0;
};

} // namespace folio
