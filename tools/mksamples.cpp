// folio-mksamples: writes the sample tables WHZZ.DBF (bookkeeping entries) and SSJ.DBF (stock items) in
// GBK into the folder given on the command line. Part of the build; the output is the same at every run.
#include "platform/core/errors.h"
#include "platform/data/dbfwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace folio;

namespace {

// A fixed linear congruential sequence: the same sample data on every machine.
struct TSequence
{
    // The fixed seed is what makes every run produce the same rows; any other starting value
    // changes every sample value.
    quint32 State = 19980101;
    // Advances the state modulo 2^32 through unsigned wraparound, drops the lowest 8 bits (the
    // least random ones in this kind of generator) and reduces the rest to 0..Range-1. Range must
    // not be zero.
    quint32 Next(quint32 Range)
    {
        State = State * 1103515245u + 12345u;
        return (State >> 8) % Range;
    }
};

// Writes 60 journal rows with numbers 00001 to 00060 and dates that rise strictly from 1998-01-03.
void WriteWhzz(const QDir& Dir)
{
    // Remarks of a small company's cash and bank journal; at most ten characters (20 bytes in GBK).
    const QStringList Remarks = {
        QStringLiteral("提取现金备用"),     QStringLiteral("支付办公用品费"),
        QStringLiteral("收到货款"),         QStringLiteral("报销差旅费"),
        QStringLiteral("购买原材料"),       QStringLiteral("支付水电费"),
        QStringLiteral("发放职工工资"),     QStringLiteral("缴纳增值税"),
        QStringLiteral("收到银行存款利息"), QStringLiteral("预付下季度房租"),
        QStringLiteral("收回应收账款"),     QStringLiteral("支付运输费"),
        QStringLiteral("购入固定资产"),     QStringLiteral("计提固定资产折旧"),
        QStringLiteral("结转产品销售成本"), QStringLiteral("支付广告宣传费"),
        QStringLiteral("收到投资款"),       QStringLiteral("归还短期借款"),
        QStringLiteral("支付业务招待费"),   QStringLiteral("购买打印纸"),
        QStringLiteral("支付电话费"),       QStringLiteral("报销市内交通费"),
        QStringLiteral("收到销售定金"),     QStringLiteral("支付财产保险费"),
        QStringLiteral("代扣个人所得税"),   QStringLiteral("支付银行手续费"),
        QStringLiteral("采购包装物"),       QStringLiteral("支付设备修理费"),
        QStringLiteral("收到出口退税"),     QStringLiteral("结转本年利润"),
    };
    TDbfWriter W(Dir.filePath(QStringLiteral("WHZZ.DBF")),
                 {{QStringLiteral("DATE"), 'C', 6, 0},
                  {QStringLiteral("NO"), 'C', 5, 0},
                  {QStringLiteral("MARK"), 'C', 20, 0},
                  {QStringLiteral("MONEY"), 'N', 12, 2}},
                 936);
    // A fixed header date, not today's, keeps the file identical from run to run.
    W.SetLastUpdate(QDate(1998, 12, 31));
    TSequence S;
    QDate Day(1998, 1, 3);
    // Each row calls Next three times, in the order remark, amount, date step. Reordering these
    // calls changes every later row.
    for (int I = 0; I < 60; ++I) {
        const QString Remark = Remarks[int(S.Next(quint32(Remarks.size())))];
        // Next(5000000) gives 0..4999999, so the amount runs from 10.00 up to 50009.99, which fits
        // the 12-wide field with 2 decimals.
        const double Money = double(S.Next(5000000) + 1000) / 100.0;
        // yyMMdd turns 1998-01-03 into "980103", six characters for the DATE field.
        W.Append({Day.toString(QStringLiteral("yyMMdd")),
                  QStringLiteral("%1").arg(I + 1, 5, 10, QLatin1Char('0')), Remark, Money});
        // The gap is 1 to 9 days, so later rows can fall in 1999.
        Day = Day.addDays(1 + int(S.Next(9)));
    }
    W.Close();
}

void WriteSsj(const QDir& Dir)
{
    const QStringList Names = {
        QStringLiteral("钢笔"),   QStringLiteral("圆珠笔"),   QStringLiteral("铅笔"),
        QStringLiteral("笔记本"), QStringLiteral("文件夹"),   QStringLiteral("订书机"),
        QStringLiteral("计算器"), QStringLiteral("墨水"),     QStringLiteral("复印纸"),
        QStringLiteral("信封"),   QStringLiteral("胶水"),     QStringLiteral("剪刀"),
        QStringLiteral("档案盒"), QStringLiteral("回形针"),   QStringLiteral("橡皮"),
        QStringLiteral("直尺"),   QStringLiteral("记账凭证"), QStringLiteral("账簿"),
        QStringLiteral("印台"),   QStringLiteral("传真纸"),   QStringLiteral("打印机色带"),
        QStringLiteral("软盘"),   QStringLiteral("电池"),     QStringLiteral("台历"),
        QStringLiteral("便笺"),   QStringLiteral("票据夹"),   QStringLiteral("公文包"),
        QStringLiteral("白板笔"), QStringLiteral("算盘"),     QStringLiteral("收据"),
    };
    TDbfWriter W(Dir.filePath(QStringLiteral("SSJ.DBF")),
                 {{QStringLiteral("PNO"), 'C', 8, 0},
                  {QStringLiteral("PNAME"), 'C', 20, 0},
                  {QStringLiteral("QTY"), 'N', 6, 0},
                  {QStringLiteral("PRICE"), 'N', 10, 2},
                  {QStringLiteral("INDATE"), 'D', 8, 0}},
                 936);
    W.SetLastUpdate(QDate(1998, 12, 31));
    TSequence S;
    // A separate seed gives the stock table its own sequence, independent of the journal's.
    S.State = 98;
    for (int I = 0; I < Names.size(); ++I) {
        // Price is 0.50 to 200.49.
        const double Price = double(S.Next(20000) + 50) / 100.0;
        // A braced list evaluates left to right, so the quantity (1 to 500) is drawn before the
        // date. Codes run P98001 to P98030, and the dates stay within 1998.
        W.Append({QStringLiteral("P98%1").arg(I + 1, 3, 10, QLatin1Char('0')), Names[I], int(S.Next(500)) + 1,
                  Price, QDate(1998, 1, 1).addDays(int(S.Next(365)))});
    }
    W.Close();
}

} // namespace

// Exit status is 2 for wrong usage, 1 for a folder or writing failure, and 0 on success.
int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments();
    if (Args.size() != 2) {
        std::fprintf(stderr, "usage: folio-mksamples FOLDER\n");
        return 2;
    }
    QDir Dir(Args[1]);
    // Creates the folder along with its parents, and also succeeds when the folder already exists.
    if (!Dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "folio-mksamples: cannot create %s\n", qPrintable(Args[1]));
        return 1;
    }
    // If WHZZ.DBF throws, SSJ.DBF is not written.
    try {
        WriteWhzz(Dir);
        WriteSsj(Dir);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "folio-mksamples: %s\n", E.what());
        return 1;
    }
    return 0;
}
