/*
 * Reads the options that bound a report build and stores them as process-wide state. It also
 * supplies their usage and help text. ApplyRunOptions has to run before any definition is built.
 * It replaces the stored parameter values and passes the timeout and page limit to static setters
 * on TQuery and TQRCustomReport. RunParameters hands out the same stored object, which stays empty
 * until ApplyRunOptions has filled it.
 */
#include "cli/runoptions.h"

#include "engine/report.h"
#include "platform/sql/query.h"

#include <limits>

namespace folio::cli {

QList<TOption> RunOptions()
{
    return {{{QStringLiteral("--query-timeout")}, QStringLiteral("SECONDS")},
            {{QStringLiteral("--max-pages")}, QStringLiteral("N")},
            {{QStringLiteral("--param")}, QStringLiteral("NAME=VALUE")}};
}

namespace {
TReportParameters& CurrentParameters()
{
    // A function-local static, created on first use and living for the whole process.
    static TReportParameters P;
    return P;
}
} // namespace

const TReportParameters& RunParameters()
{
    return CurrentParameters();
}

void ApplyRunOptions(const TArguments& Args)
{
    // The parameters are replaced, not merged. FromWords throws before the assignment, so a bad
    // word leaves the previous values in place.
    CurrentParameters() = TReportParameters::FromWords(Args.Values(QStringLiteral("--param")));
    // The bounds allow up to 24 * 3600 = 86400 seconds, one day. The 300 matches the default the
    // help text gives.
    TQuery::SetStatementTimeout(Args.IntValue(QStringLiteral("--query-timeout"), 0, 24 * 3600, 300));
    TQRCustomReport::SetMaxPages(
        Args.IntValue(QStringLiteral("--max-pages"), 1, std::numeric_limits<int>::max(), 1000000));
}

QString RunOptionsUsage()
{
    return QStringLiteral("[--query-timeout SECONDS] [--max-pages N] [--param NAME=VALUE]...");
}

QString RunOptionsHelp()
{
    return QStringLiteral("  --query-timeout SECONDS  end a query statement that runs longer (default 300,\n"
                          "                           0 for no limit)\n"
                          "  --max-pages N            stop a build that would make more pages (default\n"
                          "                           1000000)\n"
                          "  --param NAME=VALUE       give the definition's query parameter :NAME or its\n"
                          "                           report variable NAME this value (repeatable);\n"
                          "                           typed as the definition declares it\n");
}

} // namespace folio::cli
