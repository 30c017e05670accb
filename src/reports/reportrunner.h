#pragma once
// How the main window's buttons preview a report.

#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <functional>

namespace folio {

// Previews a report object and returns once the preview window is closed. The report engine installs its
// own at start-up (the report's RunPreview); until then a stand-in only says that no engine is present.
using TPreviewRunner = std::function<void(TComponent* Report)>;

FOLIO_EXPORT void SetPreviewRunner(TPreviewRunner Runner);
// Runs the installed runner; a null report (a window whose definition holds none) is passed on as well.
FOLIO_EXPORT void RunReportPreview(TComponent* Report);

} // namespace folio
