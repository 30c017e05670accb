#pragma once
// The generated WHZZ.DBF that the report 1 benchmarks build over.

#include "platform/data/dbfwriter.h"

#include <QString>
#include <QStringList>

namespace folio::bench {

// Writes Records rows shaped like the sample table: bookkeeping remarks in GBK, of varying length.
inline void WriteReport1Table(const QString& Path, int Records)
{
    const QStringList Remarks = {QStringLiteral("提取现金备用"),    QStringLiteral("支付办公用品费"),
                                 QStringLiteral("收到货款"),        QStringLiteral("报销差旅费"),
                                 QStringLiteral("office supplies"), QStringLiteral("结转本年利润")};
    TDbfWriter W(Path,
                 {{QStringLiteral("DATE"), 'C', 6, 0},
                  {QStringLiteral("NO"), 'C', 5, 0},
                  {QStringLiteral("MARK"), 'C', 20, 0},
                  {QStringLiteral("MONEY"), 'N', 12, 2}},
                 936);
    for (int I = 0; I < Records; ++I)
        W.Append({QStringLiteral("981231"), QString::number(I % 100000).rightJustified(5, QLatin1Char('0')),
                  Remarks[I % Remarks.size()], (I % 100000) / 100.0});
    W.Close();
}

} // namespace folio::bench
