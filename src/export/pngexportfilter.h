#pragma once
// TQRPNGExportFilter: one PNG image per stored page at a chosen resolution.

#include "export/exportfilter.h"
#include "platform/core/visibility.h"

#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace folio {

// The file name given is a pattern: page N goes to "<base>-N.png" beside it, N padded with zeros to the
// width of the highest page number so that the files sort in page order. The new images replace the old
// ones only once all are written: an export that does not finish leaves the files of an earlier export as
// they were, and none of its own.
class FOLIO_EXPORT TQRPNGExportFilter : public TQRExportFilter
{
    Q_OBJECT
    Q_CLASSINFO("Description", "PNG images")
    Q_CLASSINFO("Extension", "png")
public:
    Q_INVOKABLE explicit TQRPNGExportFilter(QObject* Parent = nullptr);
    ~TQRPNGExportFilter() override;

    void Start(const QString& FileName, const TQRExportOptions& Options) override;
    void AddPage(const TMetafile& Page, int PageNumber) override;
    void Finish() override;

    // The file page PageNumber goes to.
    static QString PageFileName(const QString& FileName, int PageNumber, int LastPageNumber);
    // Whether Name (without a folder) is the name of one of the page images an export to FileName writes.
    static bool IsPageFileName(const QString& FileName, const QString& Name);

private:
    QString FFileName;
    TQRExportOptions FOptions;
    QStringList FWritten;                    // the target of each image written so far
    std::unique_ptr<QTemporaryDir> FStaging; // where they wait until the export finishes
    bool FFinished = false;
};

} // namespace folio
