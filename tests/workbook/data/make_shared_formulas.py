# Writes shared_formulas.xls: a workbook laid out record by record as a
# spreadsheet program saves a column filled down, so the reader is tried on
# bytes that our own writer never makes. Run it again after changing it:
#     python3 tests/workbook/data/make_shared_formulas.py
# The file is one sheet, "Foglio1":
#     A1:A4  1, 2, 3, 4                  (numbers)
#     E1     100
#     B1:B4  =A1*2+$E$1 filled down      (shared formula: relative and absolute cells)
#     C1:C4  =SUM($A$1:A1) filled down   (shared formula over a growing block)
#     D1:D2  =A1&"x" filled down         (shared formula giving text: STRING after SHRFMLA)
#     F1:F2  {=A1:A2*10}                 (array formula over two cells)
# Each formula cell carries the value a spreadsheet program saved with it.
# Records follow the published BIFF8 layout: FORMULA cells of a shared group
# hold only tExp (row and column of the group's first cell); the SHRFMLA
# record after the first of them holds the tokens, where tRefN and tAreaN
# give relative rows and columns as offsets from the cell that uses them
# (16-bit signed rows, 8-bit signed columns). An array formula is the same
# with an ARRAY record and ordinary references.
# LibreOffice Calc 7.4 reads this file with the formulas above (checked by
# converting it with soffice --convert-to fods). shared_formulas_calc.xls is
# this file opened and saved again by it:
#     soffice --headless --convert-to 'xls:MS Excel 97' --outdir OUT shared_formulas.xls
import os
import struct


def rec(kind, body):
    return struct.pack('<HH', kind, len(body)) + body


def text_body(s):
    # A BIFF8 unicode string with a 16-bit count, compressed characters.
    return struct.pack('<HB', len(s), 0) + s.encode('latin-1')


def short_text(s):
    return struct.pack('<BB', len(s), 0) + s.encode('latin-1')


def number(r, c, v):
    return rec(0x0203, struct.pack('<HHHd', r, c, 15, v))


def formula(r, c, value, tokens, shared):
    if isinstance(value, str):
        result = struct.pack('<BBBBBBH', 0, 0, 0, 0, 0, 0, 0xFFFF)
    else:
        result = struct.pack('<d', value)
    flags = 0x0002 | (0x0008 if shared else 0)  # recalculate; part of a shared group
    return rec(0x0006, struct.pack('<HHH', r, c, 15) + result +
               struct.pack('<HIH', flags, 0, len(tokens)) + tokens)


def texp(r, c):
    return struct.pack('<BHH', 0x01, r, c)


def string(s):
    return rec(0x0207, text_body(s))


def shrfmla(r1, r2, c1, c2, uses, tokens):
    return rec(0x04BC, struct.pack('<HHBBBBH', r1, r2, c1, c2, 0, uses, len(tokens)) + tokens)


def array(r1, r2, c1, c2, tokens):
    return rec(0x0221, struct.pack('<HHBBHIH', r1, r2, c1, c2, 0x0002, 0, len(tokens)) + tokens)


REL_ROW, REL_COL = 0x8000, 0x4000


def ref_n(drow, dcol):  # tRefN, value class, both relative
    return struct.pack('<BHH', 0x4C, drow & 0xFFFF, (dcol & 0xFF) | REL_ROW | REL_COL)


def ref_abs(row, col):  # tRef, value class, both absolute
    return struct.pack('<BHH', 0x44, row, col)


def area_n(r1, r2, c1, c2):  # tAreaN, reference class; each field as given
    return struct.pack('<BHHHH', 0x2D, *(v & 0xFFFF for v in (r1, r2)), *(c1, c2))


def area_array(r1, r2, c1, c2):  # tArea, array class, relative flags set
    return struct.pack('<BHHHH', 0x65, r1, r2, c1 | REL_ROW | REL_COL, c2 | REL_ROW | REL_COL)


T_INT = lambda v: struct.pack('<BH', 0x1E, v)
T_ADD, T_MUL, T_CONCAT = b'\x03', b'\x05', b'\x08'
T_STR = lambda s: b'\x17' + short_text(s)
SUM1 = struct.pack('<BBH', 0x42, 1, 4)  # tFuncVarV SUM with one argument

b_tokens = ref_n(0, -1) + T_INT(2) + T_MUL + ref_abs(0, 4) + T_ADD
# $A$1:A1 seen from column C: first corner absolute, second one row 0, column -2.
c_tokens = area_n(0, 0, 0, ((-2) & 0xFF) | REL_ROW | REL_COL) + SUM1
d_tokens = ref_n(0, -3) + T_STR('x') + T_CONCAT
f_tokens = area_array(0, 1, 0, 0) + T_INT(10) + T_MUL


def sheet_stream():
    cells = b''
    for r in range(4):
        a = r + 1
        cells += number(r, 0, a)
        if r == 0:
            cells += formula(0, 1, a * 2 + 100, texp(0, 1), True)
            cells += shrfmla(0, 3, 1, 1, 4, b_tokens)
            cells += formula(0, 2, 1, texp(0, 2), True)
            cells += shrfmla(0, 3, 2, 2, 4, c_tokens)
            cells += formula(0, 3, '1x', texp(0, 3), True)
            cells += shrfmla(0, 1, 3, 3, 2, d_tokens)
            cells += string('1x')
            cells += number(0, 4, 100)
            cells += formula(0, 5, 10, texp(0, 5), False)
            cells += array(0, 1, 5, 5, f_tokens)
        else:
            cells += formula(r, 1, a * 2 + 100, texp(0, 1), True)
            cells += formula(r, 2, a * (a + 1) / 2, texp(0, 2), True)
            if r == 1:
                cells += formula(1, 3, '2x', texp(0, 3), True)
                cells += string('2x')
                cells += formula(1, 5, 20, texp(0, 5), False)
    return (rec(0x0809, struct.pack('<HHHHII', 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 6)) +
            rec(0x0200, struct.pack('<IIHHH', 0, 4, 0, 6, 0)) + cells +
            rec(0x023E, struct.pack('<HHHHHHHI', 0x06B6, 0, 0, 0x40, 0, 0, 0, 0)) +
            rec(0x000A, b''))


def globals_stream(sheet_at):
    font = rec(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) +
               short_text('Arial'))
    style_xf = rec(0x00E0, struct.pack('<HHHBBBBIIH', 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0, 0x20C0))
    cell_xf = rec(0x00E0, struct.pack('<HHHBBBBIIH', 0, 0, 0x0001, 0x20, 0, 0, 0, 0, 0, 0x20C0))
    out = rec(0x0809, struct.pack('<HHHHII', 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 6))
    out += rec(0x0042, struct.pack('<H', 1200))  # CODEPAGE
    out += rec(0x003D, struct.pack('<HHHHHHHHH', 0, 0, 0x4000, 0x3000, 0x38, 0, 0, 1, 600))
    out += font * 5
    out += style_xf * 15 + cell_xf
    out += rec(0x0293, struct.pack('<HBB', 0x8000, 0, 0xFF))  # STYLE: Normal
    bound = rec(0x0085, struct.pack('<IBB', sheet_at, 0, 0) + short_text('Foglio1'))
    return out, bound


def workbook_stream():
    head, bound = globals_stream(0)
    glob_len = len(head) + len(bound) + 4  # + EOF
    head, bound = globals_stream(glob_len)
    stream = head + bound + rec(0x000A, b'') + sheet_stream()
    # Padding keeps the stream out of the compound file's small-stream area.
    return stream + b'\0' * max(0, 4096 - len(stream))


def compound_file(name, data):
    sector = 512
    nsect = (len(data) + sector - 1) // sector
    assert nsect + 2 <= 128, 'one allocation sector is enough for this file'
    END, FREE, FATSECT, NONE = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
    fat = [FATSECT, END] + [3 + i for i in range(nsect - 1)] + [END]
    fat += [FREE] * (128 - len(fat))
    header = (bytes.fromhex('D0CF11E0A1B11AE1') + b'\0' * 16 +
              struct.pack('<HHHHH', 0x003E, 0x0003, 0xFFFE, 9, 6) + b'\0' * 6 +
              struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, END, 0, END, 0) +
              struct.pack('<I', 0) + struct.pack('<I', FREE) * 108)

    def entry(n, kind, child, start, size):
        raw = n.encode('utf-16-le') + b'\0\0'
        return (raw.ljust(64, b'\0') + struct.pack('<HBB', len(raw), kind, 1) +
                struct.pack('<III', NONE, NONE, child) + b'\0' * 16 + struct.pack('<I', 0) +
                b'\0' * 16 + struct.pack('<III', start, size, 0))

    empty = b'\0' * 64 + struct.pack('<HBB', 0, 0, 0) + struct.pack('<III', NONE, NONE, NONE) + \
        b'\0' * 16 + struct.pack('<I', 0) + b'\0' * 16 + struct.pack('<III', 0, 0, 0)
    directory = entry('Root Entry', 5, 1, END, 0) + entry(name, 2, NONE, 2, len(data)) + empty * 2
    body = data + b'\0' * (nsect * sector - len(data))
    return header + struct.pack('<128I', *fat) + directory + body


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'shared_formulas.xls'), 'wb') as f:
        f.write(compound_file('Workbook', workbook_stream()))
