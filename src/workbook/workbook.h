#pragma once

#include "workbook/worksheet.h"

#include <QString>
#include <vector>

// DESIGN: the workbook is plain data. Sheets hold cells by value (each with
// its own format), so the results export, the file reader and the editor
// all work on the same few structures; the .xls writer folds equal fonts
// and formats into the file's shared tables, and the reader unfolds them.
// Print area and print titles live on their sheet; the file keeps them as
// built-in names, which the reader and writer translate.

// A name given to a reference or a formula (Totale = Foglio1!$F$3).
struct DefinedName {
    QString name;
    QString formula; // without "=", as in a cell
    int sheet = -1;  // the sheet it belongs to, or -1 for the whole workbook
    bool hidden = false;
    friend bool operator==(const DefinedName&, const DefinedName&) = default;
};

class Workbook {
public:
    // One empty sheet, "Foglio1".
    Workbook();

    std::vector<Worksheet> sheets;
    int activeSheet = 0;
    std::vector<DefinedName> names;
    bool date1904 = false; // dates count from 1904 instead of 1900
    // The standard font: the file's first font, and the font of cells
    // typed where there was none.
    CellFont defaultFont;

    Worksheet& sheet(int index) { return sheets.at(std::size_t(index)); }
    const Worksheet& sheet(int index) const { return sheets.at(std::size_t(index)); }
    int sheetCount() const { return int(sheets.size()); }
    // The index of the sheet with this name (ignoring case), or -1.
    int sheetIndex(const QString& name) const;
    // Appends an empty sheet with a name not yet used ("Foglio2", ...). The
    // sheets may move: references to other sheets are then no longer good.
    Worksheet& addSheet(const QString& name = QString());

    // Back to one empty sheet.
    void clear();

    friend bool operator==(const Workbook&, const Workbook&) = default;
};
