#pragma once
// The options that bound a report build, shared by the commands that build definitions.

#include "cli/command.h"
#include "cli/reportparameters.h"

namespace folio::cli {

// Bounds of a build (process-wide for the tool's one run): "--query-timeout SECONDS" (a statement's time
// limit, 0 for none; 300 by default) and "--max-pages N" (the pages one build may make; 1,000,000 by
// default); and its values: "--param NAME=VALUE", as often as needed.
QList<TOption> RunOptions();
// Applies the bounds and keeps the values given; a bad value raises EUsage.
void ApplyRunOptions(const TArguments& Args);
// The values of the current run, which every build of a definition takes.
const TReportParameters& RunParameters();

// The usage text of those options, and their lines for "folio help".
QString RunOptionsUsage();
QString RunOptionsHelp();

} // namespace folio::cli
