#pragma once
// The options that bound a report build, shared by the commands that build definitions.

#include <QString>
#include <QStringList>

namespace folio::cli {

// Bounds of a build (process-wide for the tool's one run): "--query-timeout SECONDS" (a statement's time
// limit, 0 for none; 300 by default) and "--max-pages N" (the pages one build may make; 1,000,000 by
// default). When Args[I] is one of them with its value, applies it, moves I past the value and returns true;
// a bad value leaves Why set.
bool ParseRunOption(const QStringList& Args, int& I, QString& Why);

// The usage text of those options.
QString RunOptionsUsage();

} // namespace folio::cli
