#!/usr/bin/python3
"""The listing of bench/compare made with ReportLab: per page a header line and a rule, then 25 rows.

Same paper (A4), margins (20 mm) and font face (Liberation Sans, embedded) as the listing Folio records.
    reportlab_listing.py ROWS OUTPUT.pdf
"""
import sys

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONTS = "/usr/share/fonts/truetype/liberation2/"
ROWS_PER_PAGE = 25
ROW = 27  # points: 36 pixels at 96 per inch


def main():
    rows, out = int(sys.argv[1]), sys.argv[2]
    pdfmetrics.registerFont(TTFont("LiberationSans", FONTS + "LiberationSans-Regular.ttf"))
    pdfmetrics.registerFont(TTFont("LiberationSans-Bold", FONTS + "LiberationSans-Bold.ttf"))
    width, height = A4
    margin = 20 * mm
    c = canvas.Canvas(out, pagesize=A4, initialFontName="LiberationSans", initialFontSize=10)
    row, page = 0, 0
    while row < rows:
        page += 1
        c.setFont("LiberationSans-Bold", 14)
        c.drawString(margin, height - margin - 14, "Listing")
        c.line(margin, height - margin - 21, width - margin, height - margin - 21)
        c.setFont("LiberationSans", 10)
        for line in range(ROWS_PER_PAGE):
            if row >= rows:
                break
            row += 1
            c.drawString(margin, height - margin - 30 - 10 - line * ROW, "Record %d" % row)
        c.showPage()
    c.save()


if __name__ == "__main__":
    main()
