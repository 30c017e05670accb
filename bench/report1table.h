#pragma once
// The generated WHZZ.DBF that the report 1 benchmarks build over.

#include "platform/data/dbfwriter.h"

#include <QString>
#include <QStringList>

namespace folio::bench {

// The remark of record N in a ledger whose remarks differ on every row (bench/make_report1.py writes the
// same): a bookkeeping word and a number, one row in ten with a Latin word.
inline QString LedgerRemark(int N)
{
    static const char16_t* const Words[] = {
        u"提取现金",     u"支付办公用品费", u"收到货款",     u"报销差旅费", u"结转本年利润", u"办公用品",
        u"房租",         u"水电费",         u"工资",         u"福利费",     u"银行手续费",   u"利息收入",
        u"预付账款",     u"应收账款",       u"应付账款",     u"采购原材料", u"销售商品",     u"固定资产",
        u"折旧",         u"税金",           u"增值税",       u"所得税",     u"印花税",       u"运输费",
        u"广告费",       u"招待费",         u"通讯费",       u"保险费",     u"维修费",       u"租赁费",
        u"咨询费",       u"培训费",         u"会议费",       u"邮寄费",     u"材料款",       u"设备款",
        u"押金",         u"备用金",         u"借款",         u"还款",       u"投资收益",     u"营业外收入",
        u"营业外支出",   u"管理费用",       u"销售费用",     u"财务费用",   u"生产成本",     u"制造费用",
        u"库存商品",     u"原材料",         u"低值易耗品",   u"在建工程",   u"无形资产",     u"长期待摊费用",
        u"短期借款",     u"长期借款",       u"实收资本",     u"资本公积",   u"盈余公积",     u"未分配利润",
        u"主营业务收入", u"其他业务收入",   u"主营业务成本", u"其他应收款", u"其他应付款",   u"应付职工薪酬",
        u"应交税费",     u"加油费",         u"过路费",       u"停车费",     u"快递费",       u"打印纸",
        u"电脑",         u"打印机",         u"办公桌椅",     u"茶叶",       u"报刊费",       u"物业费",
        u"取暖费"};
    static const char* const Latin[] = {"Office", "Taxi", "Hotel", "Visa", "Lease", "Bank", "Fuel", "Print"};
    constexpr int WordCount = sizeof Words / sizeof Words[0];
    const QString Word = QString::fromUtf16(Words[(qint64(N) * 7) % WordCount]);
    const qint64 Number = (qint64(N) * 7919 + 13) % 100000;
    if (N % 10 == 3)
        return QStringLiteral("%1 %2%3").arg(QLatin1String(Latin[N % 8]), Word.left(4)).arg(Number % 1000);
    return QStringLiteral("%1 %2").arg(Word).arg(Number);
}

// Writes Records rows shaped like the sample table: bookkeeping remarks in GBK, of varying length; six
// remarks over and over, or with Ledger a remark of its own on every row (LedgerRemark).
inline void WriteReport1Table(const QString& Path, int Records, bool Ledger = false)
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
                  Ledger ? LedgerRemark(I) : Remarks[I % Remarks.size()], (I % 100000) / 100.0});
    W.Close();
}

} // namespace folio::bench
