/*
 * Loads and saves a workbook as an Excel file or as tab-separated text. Reading tells the two
 * apart by the first bytes, since both may be named .xls; writing goes by the type the caller
 * passes. The text form carries only the active sheet's values, so formulas, formats and other
 * sheets are not in it.
 */
#include "workbook/workbookfile.h"

#include "core/textfile.h"
#include "formula/formulavalue.h"
#include "sheet/sheetdocument.h"
#include "workbook/workbook.h"
#include "workbook/xls/compoundfile.h"
#include "workbook/xls/xlsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace workbookfile {

// The order is tied to typeAt() and filterIndexOf(), which take Excel as 0 and text as 1.
QStringList saveFilters() {
    return {QStringLiteral("Cartella di lavoro Excel (*.xls)"),
            QStringLiteral("Testo separato da tabulazioni (*.xls *.txt)")};
}

// Any index but 1, even a negative one, means Excel.
int typeAt(int filterIndex) { return filterIndex == 1 ? kTabbedText : kExcel; }

int filterIndexOf(int type) { return type == kTabbedText ? 1 : 0; }

QStringList toTabbedText(const Workbook& book) {
    // The index is clamped because sheet() throws when it is out of range; the book needs at least
    // one sheet.
    const Worksheet& ws = book.sheet(std::clamp(book.activeSheet, 0, book.sheetCount() - 1));
    QStringList lines;
    const auto used = ws.usedRange();
    if (!used)
        return lines;
    // Rows and columns count from 0 and not from the start of the used range, so cells keep their
    // places when read back.
    for (int r = 0; r <= used->lastRow; ++r) {
        QStringList fields;
        // The last column with text, or -1. Empty fields after it are cut off, and a row without
        // text becomes an empty line.
        int last = -1;
        for (int c = 0; c <= used->lastColumn; ++c) {
            const SheetCell* cell = ws.cell(r, c);
            QString text;
            if (cell) {
                if (cell->value.type == CellValue::Type::Number)
                    // Plain digits with "." whatever the desktop: the file's own rule.
                    text = FormulaValue::numberText(cell->value.number);
                else
                    text = SheetDocument::formatValue(cell->value, QStringLiteral("General"));
                text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
            }
            if (!text.isEmpty())
                last = c;
            fields << text;
        }
        lines << QStringList(fields.mid(0, last + 1)).join(u'\t');
    }
    return lines;
}

void fromTabbedText(const QStringList& lines, Workbook* book) {
    // Filled apart and moved into place at the end, so nothing of the old workbook remains, its
    // names and other sheets included.
    Workbook b;
    Worksheet& ws = b.sheet(0);
    // Lines and fields beyond the grid's limits are left out without an error.
    for (int r = 0; r < int(lines.size()) && r < SheetDocument::kRows; ++r) {
        const QStringList fields = lines[r].split(u'\t');
        for (int c = 0; c < int(fields.size()) && c < SheetDocument::kColumns; ++c) {
            const QString& f = fields[c];
            if (f.isEmpty())
                continue;
            // A field is a number only when it reads back exactly so: "007"
            // or "1.50" stay texts and are written as they were.
            bool ok = false;
            const double d = QLocale::c().toDouble(f, &ok);
            if (ok && FormulaValue::numberText(d) == f)
                ws.setValue(r, c, CellValue::ofNumber(d));
            else
                ws.setValue(r, c, CellValue::ofText(f));
        }
    }
    *book = std::move(b);
}

bool read(const QString& path, Workbook* book, int* type, QString* error, QStringList* notes) {
    if (const QString why = textfile::notPlainFileReason(path); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("Impossibile aprire il file %1: %2").arg(path, why);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Impossibile aprire il file %1.").arg(path);
        return false;
    }
    // Eight bytes are enough to know the type. The file is closed again because the readers below
    // take the path.
    const QByteArray head = f.read(8);
    f.close();
    if (compoundfile::hasSignature(head)) {
        // The caller's workbook is replaced only after reading has succeeded, here and for text
        // below, so a failed load leaves it as it was.
        auto read = XlsReader::read(path, error, notes);
        if (!read)
            return false;
        *book = std::move(*read);
        if (type)
            *type = kExcel;
        return true;
    }
    // Whatever lacks the compound file signature is read as text, whatever its name.
    const auto lines = textfile::readLines(path);
    if (!lines) {
        if (error)
            *error = QStringLiteral("Impossibile leggere il file %1.").arg(path);
        return false;
    }
    fromTabbedText(*lines, book);
    if (type)
        *type = kTabbedText;
    return true;
}

bool write(const Workbook& book, const QString& path, int type, QString* error) {
    // Every type other than tabbed text goes to the Excel writer.
    if (type == kTabbedText) {
        if (!textfile::writeLines(path, toTabbedText(book))) {
            if (error)
                *error = QStringLiteral("Impossibile scrivere il file %1.").arg(path);
            return false;
        }
        return true;
    }
    XlsWriter writer(book);
    return writer.write(path, error);
}

} // namespace workbookfile
