#pragma once

#include <QString>
#include <QStringList>

// Rows of tab-separated text as a spreadsheet program saves them. A cell that
// holds a tab, a line break or a double quote (or any text cell, when the
// program is set to quote every text cell) is written inside double quotes,
// each quote of its text doubled: Chi disse "Veni" is saved as
// "Chi disse ""Veni""". Any other cell is written as it stands.
namespace sheetrows {

// A row read from the lines of a file.
struct Row {
    QStringList cells;   // each cell as the teacher typed it
    qsizetype lines = 0; // lines of the file the row takes (more than 1 when a
                         // quoted cell holds line breaks); 0 past the end
};

// The spreadsheet's quoting taken off one cell: a cell that begins and ends
// with a double quote, and whose inner quotes all come in pairs, is the text
// inside with each pair read as one quote. Any other cell stays as it is.
QString unquoted(const QString& cell);

// The row that starts at lines[first]. A cell that begins with a quote runs to
// its closing quote, which must be followed by a tab or the end of the line;
// in between it may hold tabs and, over up to kMaxLinesPerCell lines, line
// breaks (read back as "\n"). A quoted cell that would run over a tab or a
// line end and also hold a "|" is no cell: a bar between tabs is the layout
// of a bank, so such a cell is taken as it stands, up to its next tab.
Row readRow(const QStringList& lines, qsizetype first);

// The cells of the row joined with nothing between them: the row without its
// separating tabs, quoting taken off. *used gets Row::lines.
QString joinedRow(const QStringList& lines, qsizetype first, qsizetype* used);

constexpr qsizetype kMaxLinesPerCell = 50;

} // namespace sheetrows
