/*
 * Rewrites the references in formula text after line edits, block moves, sheet renames and copies.
 * The public functions each pass a callback to one shared routine, which tokenizes the text, asks
 * the callback about one reference at a time and splices the answers between the untouched pieces.
 * Since no tree is built, a formula that has valid tokens but does not parse is still rewritten.
 * Rows and columns count from 0 throughout.
 */
#include "formula/formularefs.h"

#include "formula/formulalexer.h"
#include "workbook/xls/xlsformula.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace formularefs {

namespace {

// Rebuilds the text with each reference replaced by what change gives: a
// new reference, or nothing for #REF!.
QString rewrite(const QString& formula,
                const std::function<std::optional<FormulaRef>(const FormulaRef&)>& change) {
    std::vector<FormulaToken> tokens;
    if (!formulalexer::tokenize(formula, &tokens, nullptr))
        return formula;
    QString out;
    qsizetype copied = 0;
    for (const FormulaToken& t : tokens) {
        if (t.kind != FormulaToken::Kind::Reference)
            continue;
        out += QStringView(formula).mid(copied, t.pos - copied);
        const auto r = change(t.ref);
        // The whole token is replaced, sheet prefix and both ends of an area included.
        if (!r)
            out += QStringLiteral("#REF!");
        else if (*r == t.ref)
            out += QStringView(formula).mid(t.pos, t.length);
        else
            out += r->toText();
        copied = t.pos + t.length;
    }
    out += QStringView(formula).mid(copied);
    return out;
}

// The lines lo..hi after the edit, or nothing when they are gone.
std::optional<std::pair<int, int>> moveSpan(int lo, int hi, int at, int count, int last) {
    if (count > 0) {
        if (lo >= at)
            lo += count;
        if (hi >= at)
            hi += count;
        if (lo > last)
            return std::nullopt;
        // Only the start decides whether the span is lost; an end pushed past the sheet is cut
        // back to the last line.
        return std::pair{lo, std::min(hi, last)};
    }
    const int n = -count;
    const int end = at + n - 1;
    if (lo >= at && hi <= end)
        return std::nullopt;
    // An end that lay among the deleted lines snaps to the nearest survivor. Deleting 3 lines at 3
    // removes 3..5: 4..8 becomes 3..5, and 1..4 becomes 1..2.
    const int newLo = lo < at ? lo : (lo > end ? lo - n : at);
    const int newHi = hi < at ? hi : (hi > end ? hi - n : at - 1);
    return std::pair{newLo, newHi};
}

} // namespace

QString adjust(const QString& formula, int formulaSheet, const LineEdit& edit,
               const std::function<int(const QString&)>& sheetIndex) {
    if (edit.count == 0)
        return formula;
    return rewrite(formula, [&](const FormulaRef& ref) -> std::optional<FormulaRef> {
        const int sheet = ref.hasSheet ? sheetIndex(ref.sheet) : formulaSheet;
        if (sheet != edit.sheet || (ref.wholeColumns && edit.rows))
            return ref; // whole columns keep every row
        FormulaRef r = ref;
        // The lines along the edit, and across it for the band.
        int& a1 = edit.rows ? r.row1 : r.column1;
        int& a2 = edit.rows ? r.row2 : r.column2;
        const int b1 = edit.rows ? r.column1 : r.row1;
        const int b2 = edit.rows ? r.column2 : r.row2;
        if (std::min(b1, b2) < edit.bandFirst || std::max(b1, b2) > edit.bandLast)
            return ref;
        const int last = edit.rows ? formulalexer::kLastRow : formulalexer::kLastColumn;
        const auto span = moveSpan(std::min(a1, a2), std::max(a1, a2), edit.at, edit.count, last);
        if (!span)
            return std::nullopt;
        // An area may be written backwards, as in A5:A1. The span was computed in ascending order,
        // so it is put back in the order the corners had.
        if (a1 <= a2) {
            a1 = span->first;
            a2 = span->second;
        } else {
            a2 = span->first;
            a1 = span->second;
        }
        return r;
    });
}

QString moveBlock(const QString& formula, int formulaSheet, int newSheet, const BlockMove& move,
                  const std::function<int(const QString&)>& sheetIndex,
                  const std::function<QString(int)>& sheetName) {
    return rewrite(formula, [&](const FormulaRef& ref) -> std::optional<FormulaRef> {
        const int sheet = ref.hasSheet ? sheetIndex(ref.sheet) : formulaSheet;
        if (ref.hasSheet && sheet < 0)
            return ref; // a sheet that is not there stays as written
        FormulaRef r = ref;
        int target = sheet;
        // Tested against the block's old position, so this must come before the shift. An area
        // that is only partly inside does not follow.
        const bool inside = sheet == move.fromSheet && std::min(r.row1, r.row2) >= move.firstRow &&
                            std::max(r.row1, r.row2) <= move.lastRow &&
                            std::min(r.column1, r.column2) >= move.firstColumn &&
                            std::max(r.column1, r.column2) <= move.lastColumn;
        if (inside) {
            target = move.toSheet;
            r.row1 += move.rows;
            r.row2 += move.rows;
            r.column1 += move.columns;
            r.column2 += move.columns;
            if (std::max(r.row1, r.row2) > formulalexer::kLastRow ||
                std::max(r.column1, r.column2) > formulalexer::kLastColumn)
                return std::nullopt;
        }
        // A reference without a prefix means the formula's own sheet, which is newSheet from now
        // on. If a formula moves from sheet 0 to sheet 1, a reference to a cell left behind has
        // target 0 and gains a prefix; one to a cell that moved along has target 1 and needs none.
        if ((r.hasSheet && target != sheet) || (!r.hasSheet && target != newSheet)) {
            r.hasSheet = true;
            r.sheet = sheetName(target);
            r.sheetPrefix = xlsformula::quoteSheet(r.sheet) + u'!';
        }
        return r;
    });
}

QString renameSheet(const QString& formula, const QString& oldName, const QString& newName) {
    return rewrite(formula, [&](const FormulaRef& ref) -> std::optional<FormulaRef> {
        if (!ref.hasSheet || ref.sheet.compare(oldName, Qt::CaseInsensitive) != 0)
            return ref;
        FormulaRef r = ref;
        // Name and prefix change together, so that the plain name and its quoted form agree.
        r.sheet = newName;
        r.sheetPrefix = xlsformula::quoteSheet(newName) + u'!';
        return r;
    });
}

QString offset(const QString& formula, int rows, int columns) {
    if (rows == 0 && columns == 0)
        return formula;
    return rewrite(formula, [&](const FormulaRef& ref) -> std::optional<FormulaRef> {
        FormulaRef r = ref;
        // Shifts one coordinate unless it is absolute, then reports whether it lies on the sheet.
        // Copied 2 rows down and 1 column right, A1 becomes B3 and $A1 becomes $A3; copied one row
        // up, A1 gets row -1 and is lost.
        auto move = [](int& v, bool absolute, int by, int last) {
            if (!absolute)
                v += by;
            return v >= 0 && v <= last;
        };
        bool ok = move(r.row1, r.absRow1, rows, formulalexer::kLastRow) &&
                  move(r.column1, r.absColumn1, columns, formulalexer::kLastColumn);
        if (r.isArea)
            ok = ok && move(r.row2, r.absRow2, rows, formulalexer::kLastRow) &&
                 move(r.column2, r.absColumn2, columns, formulalexer::kLastColumn);
        else {
            // A single cell keeps its second corner equal to the first, so it is mirrored rather
            // than shifted separately.
            r.row2 = r.row1;
            r.column2 = r.column1;
        }
        if (!ok)
            return std::nullopt;
        return r;
    });
}

} // namespace formularefs
