/*
 * Gives report windows their table handling: SetDatabaseDirectory points each stored data set at
 * one folder, and Report1BeforePrint, registered by name for definitions to refer to, opens the
 * window's table before printing or throws when the definition provides none.
 */
#include "reports/reportform.h"
#include "engine/handlers.h"
#include "platform/core/errors.h"

namespace folio {

TReportForm::TReportForm(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont(this)) {}

void TReportForm::SetDatabaseDirectory(const QString& Directory)
{
    // Only data sets that declare DatabaseName are set, since setProperty on any other component
    // would add a dynamic property instead.
    for (TComponent* C : StoredComponents())
        if (qobject_cast<TDataSet*>(C) && C->metaObject()->indexOfProperty("DatabaseName") >= 0)
            C->setProperty("DatabaseName", Directory);
}

void TReportForm::RegisterHandlers()
{
    RegisterHandler(QStringLiteral("Report1BeforePrint"), &TReportForm::Report1BeforePrint);
}

void TReportForm::Report1BeforePrint(TQRCustomReport* Sender, bool& PrintReport)
{
    if (TDataSet* T = Table())
        T->SetActive(true);
    else
        throw EPlatformError(Name(), QStringLiteral("Table '%1' not found").arg(TableName()));
}

} // namespace folio
