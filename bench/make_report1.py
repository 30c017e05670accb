#!/usr/bin/python3
"""Writes the table of report 1 for bench/compare: WHZZ.DBF in GBK (code page 936) with ROWS records of a
date, a voucher number, a remark and an amount, shaped like a ledger. Every remark is a bookkeeping word and
a number, so no two neighbouring rows print the same text; one row in ten mixes a Latin word in.

    make_report1.py ROWS FOLDER

The definition is the program's own (src/reports/report1.qrd), built with --data FOLDER.
"""
import os
import struct
import sys

WORDS = (
    "提取现金 支付办公用品费 收到货款 报销差旅费 结转本年利润 办公用品 房租 水电费 工资 福利费 银行手续费 "
    "利息收入 预付账款 应收账款 应付账款 采购原材料 销售商品 固定资产 折旧 税金 增值税 所得税 印花税 运输费 "
    "广告费 招待费 通讯费 保险费 维修费 租赁费 咨询费 培训费 会议费 邮寄费 材料款 设备款 押金 备用金 借款 还款 "
    "投资收益 营业外收入 营业外支出 管理费用 销售费用 财务费用 生产成本 制造费用 库存商品 原材料 低值易耗品 "
    "在建工程 无形资产 长期待摊费用 短期借款 长期借款 实收资本 资本公积 盈余公积 未分配利润 主营业务收入 "
    "其他业务收入 主营业务成本 其他应收款 其他应付款 应付职工薪酬 应交税费 加油费 过路费 停车费 快递费 打印纸 "
    "电脑 打印机 办公桌椅 茶叶 报刊费 物业费 取暖费").split()
LATIN = ["Office", "Taxi", "Hotel", "Visa", "Lease", "Bank", "Fuel", "Print"]

FIELDS = [("DATE", "C", 6, 0), ("NO", "C", 5, 0), ("MARK", "C", 20, 0), ("MONEY", "N", 12, 2)]


def remark(n):
    word = WORDS[(n * 7) % len(WORDS)]
    number = (n * 7919 + 13) % 100000
    if n % 10 == 3:
        return "%s %s%d" % (LATIN[n % len(LATIN)], word[:4], number % 1000)
    return "%s %d" % (word, number)


def write_dbf(path, rows):
    header_len = 32 + 32 * len(FIELDS) + 1
    record_len = 1 + sum(f[2] for f in FIELDS)
    with open(path, "wb") as f:
        # Language driver 0x7A: the table's text is GBK.
        f.write(struct.pack("<BBBBIHH17xB2x", 0x03, 126, 12, 31, rows, header_len, record_len, 0x7A))
        for name, kind, length, decimals in FIELDS:
            f.write(struct.pack("<11sc4xBB14x", name.encode("ascii"), kind.encode("ascii"), length, decimals))
        f.write(b"\r")
        chunk = []
        for n in range(rows):
            mark = remark(n).encode("gbk")[:20].ljust(20)
            money = ("%.2f" % ((n % 100000) / 100.0)).encode("ascii").rjust(12)
            chunk.append(b" 981231" + ("%05d" % (n % 100000)).encode("ascii") + mark + money)
            if len(chunk) == 65536:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))
        f.write(b"\x1a")


def main():
    rows, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    write_dbf(os.path.join(folder, "WHZZ.DBF"), rows)


if __name__ == "__main__":
    main()
