# Writes new_functions_calc.xls: a grading sheet as LibreOffice Calc saves
# it in the binary format, with columns filled down (shared formulas),
# booleans, and the functions a teacher's sheet uses. The sheet is written
# here as a flat OpenDocument file and LibreOffice converts it, so the
# workbook's bytes are LibreOffice's own. Run it again after changing it
# (it needs soffice; the tests do not):
#     python3 tests/workbook/data/make_new_functions.py
# The file is one sheet, "Foglio1":
#     A1:A5  Anna, Bruno, Carla, Dario, Elena      (texts)
#     B1:B5  3, 7, 5, 7, 1                         (numbers)
#     C1:C5  TRUE, FALSE, TRUE, TRUE, FALSE        (booleans)
#     D1:H5  the formulas of FILLED, filled down   (shared formulas)
#     J1:J.. one formula of CASES a row
# new_functions_test.cpp lists the same formulas as this program spells them.
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import quoteattr

NAMES = ["Anna", "Bruno", "Carla", "Dario", "Elena"]
SCORES = [3, 7, 5, 7, 1]
FLAGS = [True, False, True, True, False]
# In OpenFormula syntax: {r} is the row.
FILLED = [
    "[.B{r}]*2",
    "[.B{r}]>4",
    "RANK([.B{r}];[.$B$1:.$B$5])",
    "IFERROR(1/([.B{r}]-7);\"x\")",
    "NOT([.C{r}])",
]
CASES = [
    "VLOOKUP(\"Carla\";[.A1:.B5];2;FALSE())",
    "HLOOKUP(7;[.B2:.D3];2;FALSE())",
    "INDEX([.A1:.B5];4;1)",
    "MATCH(5;[.B1:.B5];0)",
    "SUMIF([.B1:.B5];\">4\")",
    "SUMIF([.A1:.A5];\"Carla\";[.B1:.B5])",
    "COUNTIF([.B1:.B5];7)",
    "AVERAGEIF([.B1:.B5];\">2\")",
    "AVERAGEIF([.A1:.A5];\"<>Anna\";[.B1:.B5])",
    "RANK(5;[.B1:.B5];1)",
    "LARGE([.B1:.B5];2)",
    "SMALL([.B1:.B5];2)",
    "STDEV([.B1:.B5])",
    "VAR([.B1:.B5])",
    "ISNA(MATCH(9;[.B1:.B5];0))",
    "NA()",
    "IFERROR(1/0;\"x\")",
    "IFERROR(VLOOKUP(\"Zeno\";[.A1:.B5];2;FALSE());\"assente\")",
    "ROW([.B3])",
    "COLUMN([.C1])",
    "ROW()",
    "TODAY()-TODAY()",
    "NOW()>=TODAY()",
    "YEAR(DATE(2024;3;15))",
    "MONTH(DATE(2024;3;15))",
    "DAY(DATE(2024;3;15))",
    "TEXT([.B2];\"0\")",
    "SUM([.B:.B])",
    "SUM([.$B:.$C])",
    "COUNTA([.A:.A])",
    "VLOOKUP(\"Elena\";[.A:.B];2;FALSE())",
    "COUNTIF([.C:.C];TRUE())",
    "SUM([.C1:.C5])",
    "COUNT([.C1:.C5])",
    "AND([.C1];[.C3])",
]


def cell(formula=None, attrs=''):
    a = attrs
    if formula is not None:
        a += ' table:formula=%s' % quoteattr('of:=' + formula)
    return '<table:table-cell%s/>' % a


def flat_document():
    rows = []
    for i in range(max(5, len(CASES))):
        r = i + 1
        cells = []
        if i < 5:
            cells.append('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                         '</table:table-cell>' % NAMES[i])
            cells.append(cell(attrs=' office:value-type="float" office:value="%d"' % SCORES[i]))
            cells.append(cell(attrs=' table:style-name="Bool" office:value-type="boolean"'
                              ' office:boolean-value="%s"' % ('true' if FLAGS[i] else 'false')))
            cells += [cell(f.format(r=r)) for f in FILLED]
            cells.append(cell())
        else:
            cells.append('<table:table-cell table:number-columns-repeated="9"/>')
        if i < len(CASES):
            cells.append(cell(CASES[i]))
        rows.append('<table:table-row>%s</table:table-row>' % ''.join(cells))
    return '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:boolean-style style:name="BoolFormat"><number:boolean/></number:boolean-style>
<style:style style:name="Bool" style:family="table-cell" style:data-style-name="BoolFormat"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Foglio1">%s</table:table>
</office:spreadsheet></office:body></office:document>
''' % '\n'.join(rows)


if __name__ == '__main__':
    soffice = shutil.which('soffice')
    if not soffice:
        sys.exit('soffice (LibreOffice) is needed to write the file')
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, 'new_functions_calc.fods')
        with open(source, 'w', encoding='utf-8') as f:
            f.write(flat_document())
        subprocess.run([soffice, '-env:UserInstallation=file://' + os.path.join(tmp, 'profile'),
                        '--headless', '--convert-to', 'xls:MS Excel 97', '--outdir', here,
                        source], check=True, stdout=subprocess.DEVNULL)
