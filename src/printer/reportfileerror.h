#pragma once
// The error raised for a saved report file whose content is damaged or hostile.

#include "platform/core/errors.h"
#include "platform/core/visibility.h"

namespace folio {

// "FILE is not a valid report file: REASON"; ReportFile() and FileName() name the file, Detail() and
// Reason() give the reason.
class FOLIO_EXPORT EReportFileError : public EPlatformError
{
public:
    EReportFileError(const QString& FileName, const QString& Detail)
        : EPlatformError(FileName, Detail,
                         FileName + QStringLiteral(" is not a valid report file: ") + Detail),
          FReportFile(FileName), FDetail(Detail)
    {
    }
    QString ReportFile() const { return FReportFile; }
    QString Detail() const { return FDetail; }

private:
    QString FReportFile;
    QString FDetail;
};

} // namespace folio
