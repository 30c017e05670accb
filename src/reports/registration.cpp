#include "reports/registration.h"

#include "controls/controlclasses.h"
#include "engine/engineclasses.h"
#include "platform/core/classregistry.h"
#include "platform/data/dataclasses.h"
#include "platform/sql/sqlclasses.h"
#include "reports/form2.h"
#include "reports/form3.h"

namespace folio {

// The report windows themselves: definitions name them as their root class.
static void RegisterReportClasses()
{
    RegisterClass<TForm2>(QStringLiteral("TForm2"));
    RegisterClass<TForm3>(QStringLiteral("TForm3"));
}

void RegisterFolioClasses()
{
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    // One call per library, lower layers first.
    RegisterDataClasses();
    RegisterSqlClasses();
    RegisterEngineClasses();
    RegisterControlClasses();
    RegisterReportClasses();
}

} // namespace folio
