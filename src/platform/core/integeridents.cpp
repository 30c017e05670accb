/*
 * Keeps a process-wide table of named identifier maps: RegisterIntegerIdents stores or replaces a
 * map under its name, and FindIntegerIdents returns a pointer into the table, or null when the
 * name is unknown.
 */
#include "platform/core/integeridents.h"

#include <QHash>

namespace folio {

namespace {
QHash<QString, TIntegerIdents>& Maps()
{
    static QHash<QString, TIntegerIdents> M;
    return M;
}
} // namespace

void RegisterIntegerIdents(const QString& MapName, TIntegerIdents Map)
{
    Maps().insert(MapName, std::move(Map));
}

const TIntegerIdents* FindIntegerIdents(const QString& MapName)
{
    auto It = Maps().constFind(MapName);
    return It == Maps().constEnd() ? nullptr : &*It;
}

} // namespace folio
