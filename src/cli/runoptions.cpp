#include "cli/runoptions.h"

#include "engine/report.h"
#include "platform/sql/query.h"

#include <limits>

namespace folio::cli {

QList<TOption> RunOptions()
{
    return {{{QStringLiteral("--query-timeout")}, QStringLiteral("SECONDS")},
            {{QStringLiteral("--max-pages")}, QStringLiteral("N")}};
}

void ApplyRunOptions(const TArguments& Args)
{
    TQuery::SetStatementTimeout(Args.IntValue(QStringLiteral("--query-timeout"), 0, 24 * 3600, 300));
    TQRCustomReport::SetMaxPages(
        Args.IntValue(QStringLiteral("--max-pages"), 1, std::numeric_limits<int>::max(), 1000000));
}

QString RunOptionsUsage()
{
    return QStringLiteral("[--query-timeout SECONDS] [--max-pages N]");
}

QString RunOptionsHelp()
{
    return QStringLiteral("  --query-timeout SECONDS  end a query statement that runs longer (default 300,\n"
                          "                           0 for no limit)\n"
                          "  --max-pages N            stop a build that would make more pages (default\n"
                          "                           1000000)\n");
}

} // namespace folio::cli
