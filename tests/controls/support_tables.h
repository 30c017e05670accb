#pragma once
// Small dBase tables written for one test into a temporary folder, opened through TTable.

#include "platform/data/dbfwriter.h"
#include "platform/data/table.h"

#include <QTemporaryDir>
#include <memory>

namespace folio::test {

// Writes Name.DBF into Dir with the given columns and rows (GBK text) and returns a closed table on it.
inline std::unique_ptr<TTable> WriteTable(const QTemporaryDir& Dir, const QString& Name,
                                          const QList<TDbfFieldDef>& Fields,
                                          const QList<QList<QVariant>>& Rows, TComponent* Owner = nullptr)
{
    {
        TDbfWriter W(Dir.filePath(Name + QStringLiteral(".DBF")), Fields, 936);
        for (const QList<QVariant>& Row : Rows)
            W.Append(Row);
        W.Close();
    }
    auto Table = std::make_unique<TTable>(Owner);
    Table->SetDatabaseName(Dir.path());
    Table->SetTableName(Name + QStringLiteral(".DBF"));
    return Table;
}

} // namespace folio::test
