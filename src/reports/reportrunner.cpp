/*
 * Keeps one process-wide preview runner, created on first use with a default that only warns;
 * SetPreviewRunner replaces it and RunReportPreview calls whichever runner is installed.
 */
#include "reports/reportrunner.h"

#include <QDebug>

namespace folio {

namespace {
TPreviewRunner& Runner()
{
    static TPreviewRunner R = [](TComponent* Report) {
        qWarning().noquote() << "no report engine: cannot preview"
                             << (Report ? Report->Name() : QStringLiteral("a missing report"));
    };
    return R;
}
} // namespace

void SetPreviewRunner(TPreviewRunner R)
{
    Runner() = std::move(R);
}

void RunReportPreview(TComponent* Report)
{
    Runner()(Report);
}

} // namespace folio
