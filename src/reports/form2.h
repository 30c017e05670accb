#pragma once
// The hidden window of report definition 1 (Report1 over Table1, "WHZZ.DBF").

#include "platform/core/visibility.h"
#include "reports/reportform.h"

namespace folio {

// Holds report definition 1; its content is read from report1.qrd.
class FOLIO_EXPORT TForm2 : public TReportForm
{
    Q_OBJECT
public:
    explicit TForm2(TComponent* AOwner = nullptr) : TReportForm(AOwner) {}
    QString TableName() const override { return QStringLiteral("Table1"); }
};

// The program's one Form2, set while it exists.
extern FOLIO_EXPORT TForm2* Form2;

} // namespace folio
