#pragma once
// A small shop for the tests of parameters, batches and the job queue: an SQLite database whose customer N
// has N x 40 rows, and a statement definition over it that takes the customer as a parameter.

#include "platform/sql/query.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace test {

// Rows per page of the statement: a 10 mm title and 10 mm rows on 277 mm.
constexpr int ShopCustomers = 5;

// The statement: CUSTOMER is a report variable declared whole ('0') and the query's parameter, so it is
// typed; GREETING is a text variable; SUFFIX is read by the title without being declared; WHO is a query
// parameter without a declared type.
inline QByteArray ShopDefinition(const QByteArray& Where = "customer = :CUSTOMER")
{
    return "object Statement: TQRReport\n"
           "  DataSet = Rows\n"
           "  Page.Values = (100 2970 100 2100 100 100 0)\n"
           "  Page.PaperSize = A4\n"
           "  Functions.Strings = (\n"
           "    'CUSTOMER'\n"
           "    'GREETING')\n"
           "  Functions.DATA = (\n"
           "    '0'\n"
           "    '''Dear''')\n"
           "  object Rows: TQuery\n"
           "    DatabaseName = 'shop.db'\n"
           "    SQL.Strings = (\n"
           "      'SELECT name FROM rows WHERE " +
           Where +
           " ORDER BY id')\n"
           "  end\n"
           "  object TitleBand: TQRBand\n"
           "    Size.Values = (100 1900)\n"
           "    BandType = rbTitle\n"
           "    object Title: TQRExpr\n"
           "      Size.Values = (50 0 10 1500)\n"
           "      Expression = 'GREETING + '' customer '' + STR(CUSTOMER) + SUFFIX'\n"
           "    end\n"
           "  end\n"
           "  object DetailBand: TQRBand\n"
           "    Size.Values = (100 1900)\n"
           "    BandType = rbDetail\n"
           "    object Name: TQRDBText\n"
           "      Size.Values = (50 100 5 600)\n"
           "      DataSet = Rows\n"
           "      DataField = 'name'\n"
           "    end\n"
           "  end\n"
           "end\n";
}

// Pages of customer N's statement: its N x 40 rows after the title, 27 to a page.
inline int ShopPages(int Customer)
{
    return (Customer * 40 + 1 + 26) / 27;
}

// Writes shop.db and statement.qrd (with Where as the query's condition) into Dir; returns the definition.
inline QString MakeShop(const QString& Dir, const QByteArray& Where = "customer = :CUSTOMER")
{
    const QString Db = QDir(Dir).filePath(QStringLiteral("shop.db"));
    if (!QFile::exists(Db)) {
        folio::TQuery Q;
        Q.SetDatabaseName(Db);
        Q.SetWritable(true);
        Q.SetSQLText(
            QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY, customer INTEGER, name TEXT)"));
        Q.ExecSQL();
        Q.SetSQLText(QStringLiteral("BEGIN"));
        Q.ExecSQL();
        int Id = 0;
        for (int C = 1; C <= ShopCustomers; ++C)
            for (int I = 0; I < C * 40; ++I) {
                Q.SetSQLText(QStringLiteral("INSERT INTO rows VALUES (:id, :customer, :name)"));
                Q.ParamByName(QStringLiteral("id"))->SetAsInteger(++Id);
                Q.ParamByName(QStringLiteral("customer"))->SetAsInteger(C);
                Q.ParamByName(QStringLiteral("name"))
                    ->SetAsString(QStringLiteral("row %1 of %2").arg(I).arg(C));
                Q.ExecSQL();
            }
        Q.SetSQLText(QStringLiteral("COMMIT"));
        Q.ExecSQL();
    }
    const QString Def = QDir(Dir).filePath(QStringLiteral("statement.qrd"));
    QFile F(Def);
    if (F.open(QIODevice::WriteOnly))
        F.write(ShopDefinition(Where));
    return Def;
}

// Writes Dir/endless.qrd: the statement over a query without end, so that its report never finishes (for
// time limits). Returns its path.
inline QString MakeEndlessDefinition(const QString& Dir)
{
    const QString Def = QDir(Dir).filePath(QStringLiteral("endless.qrd"));
    QFile F(Def);
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        F.write(ShopDefinition().replace(
            "SELECT name FROM rows WHERE customer = :CUSTOMER ORDER BY id",
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT ''row '' || x AS name "
            "FROM c"));
    return Def;
}

} // namespace test
