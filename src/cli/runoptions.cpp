#include "cli/runoptions.h"

#include "engine/report.h"
#include "platform/sql/query.h"

namespace folio::cli {

bool ParseRunOption(const QStringList& Args, int& I, QString& Why)
{
    const QString& Name = Args[I];
    if (Name != QLatin1String("--query-timeout") && Name != QLatin1String("--max-pages"))
        return false;
    if (I + 1 >= Args.size()) {
        Why = QStringLiteral("%1 needs a value").arg(Name);
        return true;
    }
    const QString Value = Args[++I];
    bool Number = false;
    const int N = Value.toInt(&Number);
    if (Name == QLatin1String("--max-pages")) {
        if (!Number || N < 1) {
            Why = QStringLiteral("--max-pages takes a number of pages from 1, not '%1'").arg(Value);
            return true;
        }
        TQRCustomReport::SetMaxPages(N);
        return true;
    }
    if (!Number || N < 0 || N > 24 * 3600) {
        Why = QStringLiteral("--query-timeout takes seconds from 0 (no limit) to 86400, not '%1'").arg(Value);
        return true;
    }
    TQuery::SetStatementTimeout(N);
    return true;
}

QString RunOptionsUsage()
{
    return QStringLiteral("[--query-timeout SECONDS] [--max-pages N]");
}

} // namespace folio::cli
