#include "core/sheetrows.h"

#include <optional>

namespace sheetrows {

namespace {

struct Quoted {
    QString text;
    qsizetype end = 0; // just after the closing quote
};

// The quoted cell that begins at text[start] (a quote). The text grows by the
// following lines of the file while the cell is open; *taken counts them.
// Nothing when the cell is not a quoted one: text and *taken are then as they
// were.
std::optional<Quoted> quotedCell(QString& text, qsizetype start, const QStringList& lines,
                                 qsizetype* taken) {
    const qsizetype textBefore = text.size();
    const qsizetype takenBefore = *taken;
    auto fail = [&]() -> std::optional<Quoted> {
        text.truncate(textBefore);
        *taken = takenBefore;
        return std::nullopt;
    };

    Quoted cell;
    bool spans = false; // runs over a tab or a line end
    bool bar = false;
    qsizetype extraLines = 0;
    qsizetype j = start + 1;
    for (;;) {
        if (j >= text.size()) {
            if (bar || extraLines + 1 >= kMaxLinesPerCell || *taken >= lines.size())
                return fail();
            text += u'\n';
            text += lines.at(*taken);
            ++*taken;
            ++extraLines;
            continue;
        }
        const QChar c = text.at(j);
        if (c == u'"') {
            if (j + 1 < text.size() && text.at(j + 1) == u'"') {
                cell.text += u'"';
                j += 2;
                continue;
            }
            if (j + 1 < text.size() && text.at(j + 1) != u'\t')
                return fail(); // a lone quote inside: not the spreadsheet's quoting
            cell.end = j + 1;
            return cell;
        }
        if (c == u'\t' || c == u'\n')
            spans = true;
        else if (c == u'|')
            bar = true;
        if (spans && bar)
            return fail();
        cell.text += c;
        ++j;
    }
}

} // namespace

QString unquoted(const QString& cell) {
    if (cell.size() < 2 || !cell.startsWith(u'"') || !cell.endsWith(u'"'))
        return cell;
    QString text;
    text.reserve(cell.size() - 2);
    for (qsizetype j = 1; j < cell.size() - 1; ++j) {
        const QChar c = cell.at(j);
        if (c == u'"') {
            if (j + 1 >= cell.size() - 1 || cell.at(j + 1) != u'"')
                return cell;
            ++j;
        }
        text += c;
    }
    return text;
}

Row readRow(const QStringList& lines, qsizetype first) {
    Row row;
    if (first < 0 || first >= lines.size())
        return row;
    QString text = lines.at(first);
    qsizetype taken = first + 1; // index of the next line not yet in text
    qsizetype pos = 0;
    for (;;) {
        std::optional<Quoted> quoted;
        if (pos < text.size() && text.at(pos) == u'"')
            quoted = quotedCell(text, pos, lines, &taken);
        if (quoted) {
            row.cells.append(quoted->text);
            pos = quoted->end;
        } else {
            qsizetype tab = text.indexOf(u'\t', pos);
            if (tab < 0)
                tab = text.size();
            row.cells.append(text.mid(pos, tab - pos));
            pos = tab;
        }
        if (pos >= text.size())
            break;
        ++pos; // the tab after the cell
    }
    row.lines = taken - first;
    return row;
}

QString joinedRow(const QStringList& lines, qsizetype first, qsizetype* used) {
    if (first >= 0 && first < lines.size() && !lines.at(first).contains(u'"')) {
        // No quoting anywhere on the line: only the tabs go.
        QString text = lines.at(first);
        text.remove(u'\t');
        *used = 1;
        return text;
    }
    const Row row = readRow(lines, first);
    *used = row.lines;
    return row.cells.join(QString());
}

} // namespace sheetrows
