#pragma once
// The options that bound a report build, shared by the commands that build definitions.

#include "cli/command.h"

namespace folio::cli {

// Bounds of a build (process-wide for the tool's one run): "--query-timeout SECONDS" (a statement's time
// limit, 0 for none; 300 by default) and "--max-pages N" (the pages one build may make; 1,000,000 by
// default).
QList<TOption> RunOptions();
// Applies the bounds given; a bad value raises EUsage.
void ApplyRunOptions(const TArguments& Args);

// The usage text of those options, and their lines for "folio help".
QString RunOptionsUsage();
QString RunOptionsHelp();

} // namespace folio::cli
