#include "reports/registration.h"

#include "controls/controlclasses.h"
#include "engine/engineclasses.h"
#include "engine/report.h"
#include "platform/core/classregistry.h"
#include "platform/data/dataclasses.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/sql/sqlclasses.h"
#include "preview/standardpreviewinterface.h"
#include "reports/form2.h"
#include "reports/form3.h"
#include "reports/reportrunner.h"

#include <QDebug>

namespace folio {

// The report windows themselves: definitions name them as their root class.
static void RegisterReportClasses()
{
    RegisterClass<TForm2>(QStringLiteral("TForm2"));
    RegisterClass<TForm3>(QStringLiteral("TForm3"));
    TReportForm::RegisterHandlers();
}

void RegisterFolioClasses()
{
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    // One call per library, lower layers first.
    RegisterColorIdents();
    RegisterCharsetIdents();
    RegisterDataClasses();
    RegisterSqlClasses();
    RegisterEngineClasses();
    RegisterControlClasses();
    RegisterReportClasses();
    // Reports are previewed in the standard preview window; the main window's buttons run RunPreview.
    RegisterPreviewClasses();
    SetPreviewRunner([](TComponent* Report) {
        if (auto* R = qobject_cast<TQRCustomReport*>(Report))
            R->RunPreview();
        else
            qWarning().noquote() << "no report to preview" << (Report ? Report->Name() : QString());
    });
}

} // namespace folio
