#!/usr/bin/python3
"""Writes the dBase fixture tables of the platform tests with an independent writer (python3-dbf, Debian's
package), so the reader is checked against files it did not write itself. The dBase IV memo table is laid
out byte by byte here because python3-dbf writes no dBase IV memo blocks.

Run from this folder: /usr/bin/python3 make_fixtures.py
"""
import datetime
import os
import struct

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def remove(*names):
    for n in names:
        for variant in (n, n.lower(), n.upper()):
            p = path(variant)
            if os.path.exists(p):
                os.remove(p)


def make(name, spec, rows, dbf_type='db3', codepage='cp1252', deleted=()):
    remove(name)
    t = dbf.Table(path(name), spec, dbf_type=dbf_type, codepage=codepage)
    t.open(dbf.READ_WRITE)
    for i, row in enumerate(rows):
        t.append(row)
        if i in deleted:
            dbf.delete(t[-1])
    t.close()


# dBase III with every dBase III type, a memo file, blank values and a deleted record.
make('db3types.dbf',
     'NAME C(10); AMOUNT N(8,2); QTY N(5,0); BORN D; ACTIVE L; NOTES M',
     [('Alice', 1234.5, 7, datetime.date(1998, 1, 5), True, 'first line\r\nsecond line'),
      ('Bob', -0.25, 0, datetime.date(2000, 2, 29), False, ''),
      ('Gone', 1, 1, datetime.date(2001, 1, 1), True, 'deleted'),
      (None, None, None, None, None, None),
      ('Zed', 99999.99, 99999, datetime.date(1999, 12, 31), True, 'x' * 600)],
     deleted=(2,))

# One text column per code page, the language-driver byte set by the writer.
CODEPAGES = [
    ('cp936.dbf', 'cp936', '提取现金备用'),
    ('cp950.dbf', 'cp950', '繁體中文測試'),
    ('cp1252.dbf', 'cp1252', 'Café naïve €5'),
    ('cp437.dbf', 'cp437', 'Grüße ½ ░▒▓'),
    ('cp850.dbf', 'cp850', 'Ñandú Ø ÿ'),
    ('cp866.dbf', 'cp866', 'Привет, мир'),
    ('cp1251.dbf', 'cp1251', 'Съешь же ещё'),
    ('utf8.dbf', 'utf8', '混合 ümlaut ✓'),
]
for name, cp, text in CODEPAGES:
    make(name, 'TEXT C(30)', [(text,), ('plain ascii',)], codepage=cp)

# Visual FoxPro: binary integer, double, currency, date-time, nullable columns and an .fpt memo.
make('vfptypes.dbf',
     'ID I; RATE B; PRICE Y; STAMP T; NAME C(12) null; NOTE M; FLAG L; DAY D; PIC G',
     [(1, 2.5, dbf.Decimal('12.3456'), datetime.datetime(2020, 5, 17, 13, 45, 30), 'Foxy', 'memo text ' * 10,
       True, datetime.date(2020, 5, 17), b'\x00\x01\x02binary'),
      (-7, -1e-7, dbf.Decimal('-0.5'), None, None, '', False, None, b''),
      (2147483646, 1e20, dbf.Decimal('123456789.1234'), datetime.datetime(1899, 12, 30, 0, 0, 1), 'Last',
       'déjà vu', None, datetime.date(1970, 1, 1), b'')],
     dbf_type='vfp')

# FoxPro 2 with an .fpt memo.
make('fp2memo.dbf', 'CODE C(4); BODY M',
     [('A1', 'FoxPro memo'), ('B2', 'line one\r\nline two'), ('C3', '')], dbf_type='fp')

# Empty tables: no records at all, and only deleted ones.
make('empty.dbf', 'NAME C(10); VALUE N(6,1)', [])
make('alldel.dbf', 'NAME C(10)', [('a',), ('b',)], deleted=(0, 1))


def db4_memo():
    """dBase IV table (version 0x8B) whose .dbt holds blocks with the FF FF 08 00 header."""
    remove('db4memo.dbf', 'db4memo.dbt')
    memos = [b'dBase IV memo', b'', 'zweite Zeile\r\nüber'.encode('cp1252')]
    block = 512
    dbt = bytearray(block)
    pointers = []
    next_block = 1
    for m in memos:
        if not m:
            pointers.append(b' ' * 10)
            continue
        pointers.append(b'%10d' % next_block)
        data = b'\xff\xff\x08\x00' + struct.pack('<I', len(m) + 8) + m
        data += b'\x00' * (-len(data) % block)
        dbt += data
        next_block += len(data) // block
    struct.pack_into('<I', dbt, 0, next_block)
    struct.pack_into('<H', dbt, 20, block)
    fields = [(b'KEY', b'C', 5), (b'TEXT', b'M', 10)]
    reclen = 1 + sum(f[2] for f in fields)
    header = bytearray(32)
    header[0] = 0x8B
    header[1:4] = bytes([99, 3, 15])
    struct.pack_into('<IHH', header, 4, len(memos), 32 + 32 * len(fields) + 1, reclen)
    header[29] = 0x03
    for name, typ, length in fields:
        d = bytearray(32)
        d[0:len(name)] = name
        d[11:12] = typ
        d[16] = length
        header += d
    header += b'\x0d'
    body = bytearray()
    for i, p in enumerate(pointers):
        body += b' ' + (b'K%d' % i).ljust(5) + p
    with open(path('db4memo.dbf'), 'wb') as f:
        f.write(header + body + b'\x1a')
    with open(path('db4memo.dbt'), 'wb') as f:
        f.write(dbt)


db4_memo()
