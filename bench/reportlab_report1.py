#!/usr/bin/python3
"""Report 1 of bench/compare made with ReportLab: the remarks of WHZZ.DBF (GBK) under the page heading
"TEST1", 25 rows to an A4 page with 10 mm margins, the layout of src/reports/report1.qrd. The heading is in
Liberation Sans and the remarks in WenQuanYi Zen Hei (member 0 of its TrueType collection), both embedded.
The table is read here, as Folio reads it.

    reportlab_report1.py FOLDER OUTPUT.pdf
"""
import os
import struct
import sys

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

LATIN = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
CJK = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
ROWS_PER_PAGE = 25
BAND = 10.583 * mm  # both bands are 105.83 tenths of a millimetre high


def remarks(path):
    """The MARK field of every record, decoded from GBK and trimmed like a string field."""
    with open(path, "rb") as f:
        head = f.read(32)
        count, header_len, record_len = struct.unpack("<IHH", head[4:12])
        fields = []
        offset = 1
        while True:
            d = f.read(32)
            if not d or d[0] == 0x0D:
                break
            name = d[:11].split(b"\0")[0].decode("ascii")
            fields.append((name, offset, d[16]))
            offset += d[16]
        at, length = next((o, n) for name, o, n in fields if name == "MARK")
        f.seek(header_len)
        for _ in range(count):
            record = f.read(record_len)
            if record[0:1] == b"*":
                continue
            yield record[at:at + length].decode("gbk", "replace").rstrip(" ")


def main():
    folder, out = sys.argv[1], sys.argv[2]
    pdfmetrics.registerFont(TTFont("LiberationSans", LATIN))
    pdfmetrics.registerFont(TTFont("WenQuanYiZenHei", CJK, subfontIndex=0))
    width, height = A4
    margin = 10 * mm
    c = canvas.Canvas(out, pagesize=A4, initialFontName="LiberationSans", initialFontSize=10)
    line, started = ROWS_PER_PAGE, False
    for text in remarks(os.path.join(folder, "WHZZ.DBF")):
        if line == ROWS_PER_PAGE:
            if started:
                c.showPage()
            started = True
            c.setFont("LiberationSans", 10)
            c.drawString(margin + 74.083 * mm, height - margin - 2.117 * mm - 9, "TEST1")
            c.setFont("WenQuanYiZenHei", 10)
            line = 0
        top = margin + BAND * (line + 1) + 4.233 * mm
        c.drawString(margin + 4.233 * mm, height - top - 9, text)
        line += 1
    c.showPage()
    c.save()


if __name__ == "__main__":
    main()
