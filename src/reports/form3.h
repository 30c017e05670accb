#pragma once
// The hidden window of report definition 2 (Report1 over Table2, "SSJ.DBF").

#include "platform/core/visibility.h"
#include "reports/reportform.h"

namespace folio {

// Holds report definition 2; its content is read from report2.qrd.
class FOLIO_EXPORT TForm3 : public TReportForm
{
    Q_OBJECT
public:
    explicit TForm3(TComponent* AOwner = nullptr) : TReportForm(AOwner) {}
    QString TableName() const override { return QStringLiteral("Table2"); }
};

// The program's one Form3, set while it exists.
extern FOLIO_EXPORT TForm3* Form3;

} // namespace folio
