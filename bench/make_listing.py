#!/usr/bin/python3
"""Writes the listing of bench/compare for Folio: LISTING.DBF with ROWS records of one text field, and
listing.qrd, a report definition over it with a page header (a title and a rule) on every page and one
detail line per record, 25 to an A4 page with 20 mm margins (the layout of reportlab_listing.py).

    make_listing.py ROWS FOLDER
"""
import os
import struct
import sys

FIELD = 20  # characters of the NAME field

DEFINITION = """object Listing: TQRReport
  DataSet = ListingTable
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Arial'
  Font.Style = []
  Page.Columns = 1
  Page.Orientation = poPortrait
  Page.PaperSize = A4
  Page.Values = (
    200.000000000000000000
    2970.000000000000000000
    200.000000000000000000
    2100.000000000000000000
    200.000000000000000000
    200.000000000000000000
    0.000000000000000000)
  Units = MM
  object ListingTable: TTable
    DatabaseName = '.'
    TableName = 'LISTING.DBF'
  end
  object PageHeaderBand1: TQRBand
    Height = 40
    Size.Values = (
      105.833333333333300000
      1700.000000000000000000)
    BandType = rbPageHeader
    object TitleLabel: TQRLabel
      Left = 0
      Top = 0
      Width = 60
      Height = 22
      Size.Values = (
        58.208333333333330000
        0.000000000000000000
        0.000000000000000000
        158.750000000000000000)
      Caption = 'Listing'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -19
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      FontSize = 14
    end
    object RuleShape: TQRShape
      Left = 0
      Top = 26
      Width = 642
      Height = 4
      Size.Values = (
        10.583333333333330000
        0.000000000000000000
        68.791666666666670000
        1698.625000000000000000)
      Shape = qrsHorLine
    end
  end
  object DetailBand1: TQRBand
    Height = 36
    Size.Values = (
      95.250000000000000000
      1700.000000000000000000)
    BandType = rbDetail
    object NameText: TQRDBText
      Left = 0
      Top = 8
      Width = 120
      Height = 17
      Size.Values = (
        44.979166666666666664
        0.000000000000000000
        21.166666666666666666
        317.500000000000000000)
      DataSet = ListingTable
      DataField = 'NAME'
      FontSize = 10
    end
  end
end
"""


def write_dbf(path, rows):
    header_len = 32 + 32 + 1
    record_len = 1 + FIELD
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBBIHH20x", 0x03, 126, 12, 15, rows, header_len, record_len))
        f.write(struct.pack("<11sc4xBB14x", b"NAME", b"C", FIELD, 0))
        f.write(b"\r")
        chunk = []
        for n in range(1, rows + 1):
            chunk.append(b" " + ("Record %d" % n).encode("ascii").ljust(FIELD))
            if len(chunk) == 65536:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))
        f.write(b"\x1a")


def main():
    rows, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    write_dbf(os.path.join(folder, "LISTING.DBF"), rows)
    with open(os.path.join(folder, "listing.qrd"), "w", encoding="utf-8") as f:
        f.write(DEFINITION)


if __name__ == "__main__":
    main()
