# Lists what python3-xlrd reads in a workbook, one fact per line, for the
# tests to compare with what was written.
import sys
import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
kinds = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}
out = []
for sh in book.sheets():
    out.append("sheet\t%s" % sh.name)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                value = repr(float(value))
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                value = xlrd.error_text_from_code.get(value, value)
            out.append("cell\t%d\t%d\t%s\t%s" % (r, c, kinds[cell.ctype], value))
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            fmt = book.format_map[xf.format_key].format_str
            out.append("font\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%s\t%d" % (
                r, c, font.name, font.height, font.bold, font.italic, font.underline_type,
                fmt, xf.alignment.hor_align))
            if font.colour_index not in (0x7FFF, 32767):
                rgb = book.colour_map.get(font.colour_index)
                if rgb is not None:
                    out.append("colour\t%d\t%d\t#%02x%02x%02x" % ((r, c) + tuple(rgb)))
    for c, info in sorted(sh.colinfo_map.items()):
        out.append("width\t%d\t%d\t%d" % (c, info.width, info.hidden))
    for r, info in sorted(sh.rowinfo_map.items()):
        if info.height_mismatch or info.hidden:
            out.append("height\t%d\t%d\t%d" % (r, info.height, info.hidden))
for n in book.name_obj_list:
    # Each area as sheet!first row:row after:first column:column after.
    areas = []
    if n.result is not None and n.result.kind == xlrd.oREF:
        for ref in n.result.value:
            s0, s1, r0, r1, c0, c1 = ref.coords
            areas.append("%s!%d:%d:%d:%d" % (book.sheet_by_index(s0).name, r0, r1, c0, c1))
    out.append("name\t%s\t%d\t%s" % (n.name, n.scope, ",".join(areas) or "?"))
sys.stdout.write("\n".join(out) + "\n")
