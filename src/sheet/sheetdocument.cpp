/*
 * Edits a workbook in place and keeps three things in step with it: the formula engine, a base
 * copy holding the workbook as of the last history step, and the undo stack. An edit opens a Step,
 * changes cells and their engine entries, then calls changed() if only cells were touched, or
 * reset() if lines, sheets or references shifted. When the outermost Step closes, the difference
 * between base and workbook becomes one undo command, which applyStep plays back or forth. Rows,
 * columns and sheets count from 0. Typed text enters through parseValue; inputText and formatValue
 * give text back for editing and display.
 */
#include "sheet/sheetdocument.h"

#include "formula/formulaparser.h"
#include "formula/formularefs.h"
#include "sheet/workbookdiff.h"
#include "workbook/numberformat.h"
#include "workbook/workbook.h"
#include "workbook/xls/xlsformula.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

QLocale plainLocale() {
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

std::function<int(const QString&)> sheetIndexOf(const Workbook& book) {
    // The lambda keeps a reference to the book and looks the name up at each call, so it sees the
    // sheets as they are then and must not outlive the book.
    return [&book](const QString& name) { return book.sheetIndex(name); };
}

} // namespace

// One step of the edit history: what the edit changed in the workbook.
class WorkbookChangeCommand : public QUndoCommand {
public:
    WorkbookChangeCommand(SheetDocument& doc, WorkbookDiff diff, const QString& what)
        : QUndoCommand(what), m_doc(doc), m_diff(std::move(diff)) {}
    void undo() override { m_doc.applyStep(m_diff, false); }
    void redo() override {
        // Pushed after the edit was made: the first redo has nothing to do.
        if (std::exchange(m_pushed, false))
            return;
        m_doc.applyStep(m_diff, true);
    }

private:
    SheetDocument& m_doc;
    WorkbookDiff m_diff;
    // Starts true for the redo() that QUndoStack::push() makes at once; the exchange turns it
    // false, so later redos do apply the diff.
    bool m_pushed = true;
};

SheetDocument::SheetDocument(Workbook& book, QObject* parent)
    : QObject(parent), m_book(book), m_cells(book) {
    // Recalculation may change stored values, so it comes before the base copy is taken; otherwise
    // those values would turn up in the first recorded step.
    reset();
    startHistory();
    connect(&m_history, &QUndoStack::cleanChanged, this, &SheetDocument::tellModified);
}

SheetDocument::~SheetDocument() {
    // The history empties itself as it goes: nothing is left to tell.
    disconnect(&m_history, nullptr, this, nullptr);
}

void SheetDocument::tellModified() {
    const bool modified = isModified();
    if (modified == m_toldModified)
        return;
    m_toldModified = modified;
    emit modifiedChanged(modified);
}

void SheetDocument::startHistory() {
    m_history.clear();
    m_base = std::make_unique<Workbook>(m_book);
    m_dirty = false;
    m_history.setClean();
    tellModified();
}

void SheetDocument::markSaved() {
    // What was saved is what the next step starts from (values the
    // formulas gave since the last step included).
    *m_base = m_book;
    m_dirty = false;
    m_history.setClean();
    tellModified();
}

// Takes up changes already made to the workbook. recordStep turns what the diff can see into an
// undo step; if the document still counts as unmodified after that, m_dirty marks it until the
// next save or new history.
void SheetDocument::markModified() {
    recordStep(QStringLiteral("Modifica"));
    if (!isModified())
        m_dirty = true;
    tellModified();
}

// Compares the workbook with the base copy, so an edit need not say what it changed. Nothing is
// pushed while a Step is open or when the two are equal; an edit refused before it touched
// anything therefore leaves no entry.
void SheetDocument::recordStep(const QString& what) {
    if (m_stepDepth > 0)
        return;
    WorkbookDiff diff = WorkbookDiff::between(*m_base, m_book);
    if (diff.empty())
        return;
    // The base must match the workbook again before the next comparison, or this step's changes
    // would be recorded twice. This has to happen before the diff is moved into the command.
    if (diff.wholeBook())
        *m_base = m_book;
    else
        diff.apply(*m_base, true);
    m_history.push(new WorkbookChangeCommand(*this, std::move(diff), what));
}

// Steps nest, and only the outermost one records, under its own label. replaceAll opens one,
// replaceIn a second and setInput a third for each cell: the depth goes 1, 2, 3 and back, and the
// whole replacement becomes a single undo entry. Recording in the destructor covers early returns
// too.
SheetDocument::Step::Step(SheetDocument& doc, QString what) : m_doc(doc), m_what(std::move(what)) {
    ++m_doc.m_stepDepth;
}

SheetDocument::Step::~Step() {
    if (--m_doc.m_stepDepth == 0)
        m_doc.recordStep(m_what);
}

// Carries out an undo (forward false) or a redo. The diff goes to the workbook and the base alike:
// if the base stayed behind, the next edit would record the undone change as its own.
void SheetDocument::applyStep(const WorkbookDiff& diff, bool forward) {
    diff.apply(m_book, forward);
    diff.apply(*m_base, forward);
    // The sheet that changed comes into view.
    const int active = m_book.activeSheet;
    // After a diff of the whole book the index stays as the diff left it; the clamp then covers a
    // step that took sheets away.
    if (const int sheet = diff.firstSheet(); sheet >= 0 && !diff.wholeBook())
        m_book.activeSheet = sheet;
    m_book.activeSheet = std::clamp(m_book.activeSheet, 0, m_book.sheetCount() - 1);
    if (!diff.cellsOnly()) {
        reset();
        for (int s = 0; s < m_book.sheetCount(); ++s)
            emit cellsChanged(s);
        return;
    }
    // Only cells changed: their formulas again, and what reads them.
    std::vector<CellKey> keys;
    diff.forEachCell([&](int sheet, int row, int column) {
        const CellKey k{sheet, row, column};
        keys.push_back(k);
        // The old formula leaves the engine before the cell is looked at, since the step may have
        // turned a formula into a constant or removed the cell.
        m_engine.removeFormula(k);
        if (const SheetCell* c = m_book.sheet(sheet).cell(row, column); c && c->isFormula())
            // As when the workbook was read: the value it had stays for a
            // formula this program cannot work out.
            m_engine.setFormula(k, c->formula, m_cells, true);
    });
    if (m_book.activeSheet != active)
        emit structureChanged();
    changed(diff.firstSheet(), keys);
    // changed() has told the first sheet and those the recalculation reached; this adds the
    // others. Comparing neighbours gives one signal per sheet as long as the diff lists its cells
    // sheet by sheet.
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i].sheet != keys[i - 1].sheet)
            emit cellsChanged(keys[i].sheet);
}

// Passes each cell formula and each defined name through rewrite, along with the sheet it belongs
// to. Only the texts change: the engine still holds the old formulas, so a caller has to follow
// with reset(), as moveLines, renameSheet and paste do.
void SheetDocument::rewriteFormulas(
    const std::function<QString(const QString& formula, int sheet)>& rewrite) {
    for (int s = 0; s < m_book.sheetCount(); ++s) {
        Worksheet& w = m_book.sheet(s);
        std::vector<quint32> formulas;
        for (const auto& [key, cell] : w.cells())
            if (cell.isFormula())
                formulas.push_back(key);
        for (quint32 key : formulas) {
            SheetCell& c = w.cellAt(Worksheet::rowOf(key), Worksheet::columnOf(key));
            c.formula = rewrite(c.formula, s);
        }
    }
    for (DefinedName& n : m_book.names)
        n.formula = rewrite(n.formula, n.sheet);
}

// Rebuilds the engine from the workbook. Its keys hold sheet, row and column numbers, so after
// lines or sheets have shifted, updating single cells would leave formulas registered under their
// old places. Recalculation waits until the last formula is in, because a formula may read cells
// further on.
void SheetDocument::reset() {
    m_engine.clear();
    for (int s = 0; s < m_book.sheetCount(); ++s)
        for (const auto& [key, cell] : m_book.sheet(s).cells())
            if (cell.isFormula())
                // Formulas already in the workbook keep a value this program
                // cannot work out.
                m_engine.setFormula({s, Worksheet::rowOf(key), Worksheet::columnOf(key)},
                                    cell.formula, m_cells, true);
    m_engine.recalculateAll(m_cells);
    emit structureChanged();
}

void SheetDocument::recalculate() {
    m_engine.recalculateAll(m_cells);
    for (int s = 0; s < m_book.sheetCount(); ++s)
        emit cellsChanged(s);
}

// Closes an edit that touched only the listed cells. The caller has already updated the cells and
// their entries in the engine; this recalculates what depends on them.
void SheetDocument::changed(int sheet, const std::vector<CellKey>& cells) {
    const auto done = m_engine.recalculate(m_cells, cells);
    for (const auto& cycle : m_engine.lastCycles()) {
        // A cycle is reported only if an edited cell is part of it; otherwise an old cycle could
        // be announced again by edits to other cells.
        if (std::none_of(cycle.begin(), cycle.end(), [&](const CellKey& k) {
                return std::find(cells.begin(), cells.end(), k) != cells.end();
            }))
            continue;
        QStringList names;
        for (const CellKey& k : cycle)
            names << xlsformula::quoteSheet(m_book.sheet(k.sheet).name()) + u'!' +
                         CellRange::cellName(k.row, k.column);
        emit circularReference(names);
    }
    // The edited sheet is told even when no formula was recalculated; the others are added once
    // each as results turn up on them.
    std::vector<int> sheets{sheet};
    for (const CellKey& k : done)
        if (std::find(sheets.begin(), sheets.end(), k.sheet) == sheets.end())
            sheets.push_back(k.sheet);
    for (int s : sheets)
        emit cellsChanged(s);
}

// Tries the readings in a fixed order: truth words, error texts, the locale's number form, the
// form with ".", and last plain text. The order matters where two fit: under an Italian locale
// "1.234" is 1234, since the grouped form comes first, while "1.5" fails there and is read as 1.5.
// Text that matches nothing keeps its outer blanks.
CellValue SheetDocument::parseValue(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return CellValue::ofText(text);
    for (const auto& [word, value] : {std::pair{u"VERO", true}, std::pair{u"FALSO", false},
                                      std::pair{u"TRUE", true}, std::pair{u"FALSE", false}})
        if (t.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return CellValue::ofBoolean(value);
    if (const int code = CellValue::errorCode(t); code >= 0)
        return CellValue::ofError(quint8(code));

    // The number in the plain form ("-1234.5e3"), or nothing.
    auto plainNumber = [](const QString& sign, const QString& whole, const QString& fraction,
                          const QString& exponent, bool percent) -> std::optional<double> {
        // The patterns let both digit parts be absent, so a lone "-", "%" or "e5" gets this far
        // and is turned away here.
        if (whole.isEmpty() && fraction.isEmpty())
            return std::nullopt;
        QString plain = sign + (whole.isEmpty() ? QStringLiteral("0") : whole);
        if (!fraction.isEmpty())
            plain += u'.' + fraction;
        if (!exponent.isEmpty())
            plain += u'e' + exponent;
        bool ok = false;
        double d = QLocale::c().toDouble(plain, &ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return percent ? d / 100 : d;
    };
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QString digits = QStringLiteral("[0-9]");
    // The user's form: groups of three only, then the decimal separator.
    const QRegularExpression local(
        QStringLiteral("^([-+]?)(%1{1,3}(?:%2%1{3})+|%1*)(?:%3(%1*))?(?:[eE]([-+]?%1+))?(%?)$")
            .arg(digits, QRegularExpression::escape(group), QRegularExpression::escape(point)));
    // Group separators are removed only after the pattern has checked their places: under an
    // Italian locale "1.234.567,8" passes and "12.34,5" does not.
    if (const auto m = local.match(t); m.hasMatch())
        if (const auto d = plainNumber(m.captured(1), m.captured(2).remove(group), m.captured(3),
                                       m.captured(4), !m.captured(5).isEmpty()))
            return CellValue::ofNumber(*d);
    // The plain form, "." as the point, no groups.
    static const QRegularExpression plain(
        QStringLiteral("^([-+]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([-+]?[0-9]+))?(%?)$"));
    if (const auto m = plain.match(t); m.hasMatch())
        if (const auto d = plainNumber(m.captured(1), m.captured(2), m.captured(3), m.captured(4),
                                       !m.captured(5).isEmpty()))
            return CellValue::ofNumber(*d);
    return CellValue::ofText(text);
}

// Enters text as if typed: "=" with something after it is a formula, a lone "=" is ordinary text,
// and an empty text empties the cell. A formula that does not parse is refused before the sheet is
// touched. A place outside the sheet returns false without setting error.
bool SheetDocument::setInput(int sheet, int row, int column, const QString& text, QString* error) {
    const Step step(*this, QStringLiteral("Digitazione"));
    if (sheet < 0 || sheet >= m_book.sheetCount() || !Worksheet::validCell(row, column))
        return false;
    Worksheet& ws = m_book.sheet(sheet);
    const CellKey key{sheet, row, column};
    // A full copy, since the cell is overwritten before the engine can tell whether the new
    // formula is acceptable.
    std::optional<SheetCell> before;
    if (const SheetCell* c = ws.cell(row, column))
        before = *c;
    if (text.startsWith(u'=') && text.size() > 1) {
        QString why;
        const QString formula = formulaparser::canonical(text.mid(1).trimmed());
        if (!formulaparser::parse(formula, &why)) {
            if (error)
                *error = why;
            return false;
        }
        if (!ws.cell(row, column))
            ws.cellAt(row, column).format.font = m_book.defaultFont;
        SheetCell& c = ws.cellAt(row, column);
        c.formula = formula;
        m_engine.setFormula(key, formula, m_cells);
    } else {
        // A constant takes the place of any formula; without this the engine would go on computing
        // a value for the cell.
        m_engine.removeFormula(key);
        const SheetCell* old = ws.cell(row, column);
        if (text.isEmpty()) {
            // Cells made by typing get the workbook's default font, so one with just that font and
            // nothing more counts as unformatted and is removed. A cell with any other formatting
            // stays, empty.
            CellFormat standard;
            standard.font = m_book.defaultFont;
            if (old && (old->format == CellFormat() || old->format == standard))
                ws.clearCell(row, column);
            else if (old)
                ws.setValue(row, column, CellValue());
        } else {
            if (!old) // a new cell is written in the standard font
                ws.cellAt(row, column).format.font = m_book.defaultFont;
            const CellValue value = parseValue(text);
            ws.setValue(row, column, value);
            // A percentage typed into a cell of no format shows as one.
            SheetCell& c = ws.cellAt(row, column);
            if (value.isNumber() && text.trimmed().endsWith(u'%') &&
                c.format.numberFormat == QLatin1String("General"))
                c.format.numberFormat = value.number * 100 == std::round(value.number * 100)
                                            ? QStringLiteral("0%")
                                            : QStringLiteral("0.00%");
        }
    }
    changed(sheet, {key});
    // The check comes after the recalculation, so by now the formula is both in the cell and in
    // the engine, and both have to be put back.
    if (m_engine.tooConnected()) {
        // The cell as it was: its formula would link more than the engine keeps.
        m_engine.removeFormula(key);
        if (before) {
            ws.setCell(row, column, *before);
            if (before->isFormula())
                m_engine.setFormula(key, before->formula, m_cells, true);
        } else {
            ws.clearCell(row, column);
        }
        // A second recalculation, because the refused formula may already have reached the cells
        // that read this one.
        changed(sheet, {key});
        if (error)
            *error = QStringLiteral("Le formule leggerebbero l'una dall'altra più di %L1 volte: "
                                    "la cella resta com'era.")
                         .arg(qulonglong(FormulaEngine::kMaxLinks));
        return false;
    }
    return true;
}

// The text for editing a cell, meant to go back through setInput. Formulas come in Italian form
// behind "=", numbers with up to 15 significant digits and no groups: 1234.5 gives "1234,5" under
// an Italian locale, whatever the cell's number format.
QString SheetDocument::inputText(int sheet, int row, int column) const {
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return QString();
    const SheetCell* c = m_book.sheet(sheet).cell(row, column);
    if (!c)
        return QString();
    if (c->isFormula())
        return u'=' + formulaparser::italian(c->formula);
    switch (c->value.type) {
    case CellValue::Type::Number:
        return plainLocale().toString(c->value.number, 'g', 15);
    case CellValue::Type::Text:
        return c->value.text;
    case CellValue::Type::Boolean:
        return c->value.boolean ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    case CellValue::Type::Error:
        return CellValue::errorText(c->value.error);
    default:
        return QString();
    }
}

// Only numbers depend on the format; the other types have one text each. A number takes the first
// case that fits: formats made of plain zeros are handled here, other special formats go to
// numberformat::format, and General comes last.
QString SheetDocument::formatValue(const CellValue& value, const QString& numberFormat,
                                   bool date1904) {
    switch (value.type) {
    case CellValue::Type::Empty:
        return QString();
    case CellValue::Type::Text:
        return value.text;
    case CellValue::Type::Boolean:
        return value.boolean ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    case CellValue::Type::Error:
        return CellValue::errorText(value.error);
    case CellValue::Type::Number:
        break;
    }
    const double v = value.number;
    QLocale l = QLocale::system();
    QString f = numberFormat;
    f.remove(u'"');
    // The sign is cut off for matching and put back at the end. With "0.0%", the value 0.125 is
    // matched against "0.0", gets one decimal and shows as 12.5% (with the locale's separator).
    const bool percent = f.endsWith(u'%');
    if (percent)
        f.chop(1);
    // The first group asks for thousands separators, the third holds the zeros that count the
    // decimals: "#,##0.00" gives grouping and two decimals, "0" neither.
    static const QRegularExpression fixed(QStringLiteral("^(#,##)?0(\\.(0+))?$"));
    const auto m = fixed.match(f);
    if (m.hasMatch()) {
        if (!m.hasCaptured(1) || m.captured(1).isEmpty())
            l.setNumberOptions(QLocale::OmitGroupSeparator);
        const int decimals = int(m.captured(3).size());
        return l.toString(percent ? v * 100 : v, 'f', decimals) +
               (percent ? QStringLiteral("%") : QString());
    }
    // Any other format but General and text ("@"): dates, times, currencies.
    if (!numberFormat.isEmpty() && numberFormat != QLatin1String("General") &&
        numberFormat != QLatin1String("@"))
        return numberformat::format(v, numberFormat, QLocale::system(), date1904);
    // General: up to ten significant digits, as a cell of standard width shows.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Negative zero compares equal to 0 as well, so it shows without a sign.
    if (v == 0)
        return QStringLiteral("0");
    return l.toString(v, 'g', 10).replace(u'e', u'E');
}

// Finds the longest General form of a number that fits accepts, giving up one significant digit at
// a time from 15. With room for six characters, 3.14159265 becomes 3.1416.
QString SheetDocument::fitGeneral(double value, const std::function<bool(const QString&)>& fits) {
    if (value == 0)
        return QStringLiteral("0");
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString last;
    for (int digits = 15; digits >= 1; --digits) {
        const QString text = l.toString(value, 'g', digits).replace(u'e', u'E');
        // Fewer digits often give the same text: 0.5 reads alike from 15 digits down to 1, and
        // fits is asked only once.
        if (text == last)
            continue;
        if (fits(text))
            return text;
        last = text;
    }
    // Nothing fits: as many "#" as the room takes.
    QString hashes = QStringLiteral("#");
    // At least one "#" comes back, even where none fits. The loop ends only when fits says no, so
    // fits must refuse a text that is long enough.
    while (fits(hashes + u'#'))
        hashes += u'#';
    return hashes;
}

QString SheetDocument::displayText(int sheet, int row, int column) const {
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return QString();
    const SheetCell* c = m_book.sheet(sheet).cell(row, column);
    return c ? formatValue(c->value, c->format.numberFormat, m_book.date1904) : QString();
}

// ClearKind::Contents takes value and formula, ClearKind::Formats the format, and any other kind
// both. Only stored cells are visited, so selecting whole columns costs no more than a walk over
// the cells in use.
void SheetDocument::clear(int sheet, const CellRange& range, ClearKind kind) {
    const Step step(*this, QStringLiteral("Cancella"));
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return;
    Worksheet& ws = m_book.sheet(sheet);
    std::vector<CellKey> keys;
    std::vector<quint32> inRange;
    // The keys are gathered first because the loop below removes cells from the map this one
    // walks.
    for (const auto& [key, cell] : ws.cells())
        if (range.contains(Worksheet::rowOf(key), Worksheet::columnOf(key)))
            inRange.push_back(key);
    for (quint32 key : inRange) {
        const int r = Worksheet::rowOf(key);
        const int c = Worksheet::columnOf(key);
        const CellKey k{sheet, r, c};
        keys.push_back(k);
        SheetCell& cell = ws.cellAt(r, c);
        if (kind != ClearKind::Formats) {
            m_engine.removeFormula(k);
            cell.formula.clear();
            cell.value = CellValue();
        }
        if (kind != ClearKind::Contents)
            cell.format = CellFormat();
        if (cell.value.isEmpty() && !cell.isFormula() && cell.format == CellFormat())
            ws.clearCell(r, c);
    }
    if (keys.empty())
        return;
    changed(sheet, keys);
}

// Copies the first row of the range into the rows below it. A range of one row takes the row above
// as its source instead; the top row of the sheet has none above, so nothing happens.
void SheetDocument::fillDown(int sheet, const CellRange& range) {
    const Step step(*this, QStringLiteral("Riempi in giù"));
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return;
    Worksheet& ws = m_book.sheet(sheet);
    int source = range.firstRow;
    int from = range.firstRow + 1;
    if (range.firstRow == range.lastRow) {
        if (range.firstRow == 0)
            return;
        source = range.firstRow - 1;
        from = range.firstRow;
    }
    std::vector<CellKey> keys;
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
        const SheetCell* s = ws.cell(source, c);
        // Copied by value: writing cells in the loop could otherwise pull the source out from
        // under the pointer. An empty source clears the cells below it.
        const std::optional<SheetCell> top = s ? std::optional(*s) : std::nullopt;
        for (int r = from; r <= range.lastRow; ++r) {
            const CellKey k{sheet, r, c};
            m_engine.removeFormula(k);
            keys.push_back(k);
            if (!top) {
                ws.clearCell(r, c);
                continue;
            }
            SheetCell copy = *top;
            if (copy.isFormula()) {
                copy.formula = formularefs::offset(copy.formula, r - source, 0);
                m_engine.setFormula(k, copy.formula, m_cells);
            }
            ws.setCell(r, c, copy);
        }
    }
    changed(sheet, keys);
}

// The counterpart of fillDown for columns: the first column is the source, or the one to its left
// when the range is a single column wide.
void SheetDocument::fillRight(int sheet, const CellRange& range) {
    const Step step(*this, QStringLiteral("Riempi a destra"));
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return;
    Worksheet& ws = m_book.sheet(sheet);
    int source = range.firstColumn;
    int from = range.firstColumn + 1;
    if (range.firstColumn == range.lastColumn) {
        if (range.firstColumn == 0)
            return;
        source = range.firstColumn - 1;
        from = range.firstColumn;
    }
    std::vector<CellKey> keys;
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        const SheetCell* s = ws.cell(r, source);
        const std::optional<SheetCell> left = s ? std::optional(*s) : std::nullopt;
        for (int c = from; c <= range.lastColumn; ++c) {
            const CellKey k{sheet, r, c};
            m_engine.removeFormula(k);
            keys.push_back(k);
            if (!left) {
                ws.clearCell(r, c);
                continue;
            }
            SheetCell copy = *left;
            if (copy.isFormula()) {
                // The offset counts from the source column, not from the previous copy, so each
                // cell is derived from the same original.
                copy.formula = formularefs::offset(copy.formula, 0, c - source);
                m_engine.setFormula(k, copy.formula, m_cells);
            }
            ws.setCell(r, c, copy);
        }
    }
    changed(sheet, keys);
}

// Inserts (count > 0) or deletes (count < 0) lines from first on, within a band across them: for
// rows the band is a span of columns, for columns a span of rows. Whole-line edits pass the full
// band, cell edits only the side of their range. The checks come before the first change, so a
// false return leaves the sheet as it was.
bool SheetDocument::moveLines(int sheet, bool rows, int first, int count, int bandFirst,
                              int bandLast, QString* error) {
    if (sheet < 0 || sheet >= m_book.sheetCount() || count == 0)
        return false;
    Worksheet& ws = m_book.sheet(sheet);
    const int limit = rows ? kRows : kColumns;
    // along is the position in the direction of movement, across the position within the band;
    // with these two the cell loops need not tell rows from columns.
    auto along = [rows](quint32 key) {
        return rows ? Worksheet::rowOf(key) : Worksheet::columnOf(key);
    };
    auto across = [rows](quint32 key) {
        return rows ? Worksheet::columnOf(key) : Worksheet::rowOf(key);
    };
    if (count > 0) {
        // One stored cell of the band that would pass the edge is enough to refuse: with a limit
        // of 100 and count 3, a cell at 97 stops the insertion, while one at 96 goes to 99.
        for (const auto& [key, cell] : ws.cells())
            if (across(key) >= bandFirst && across(key) <= bandLast && along(key) >= first &&
                along(key) + count >= limit) {
                if (error)
                    *error = QStringLiteral("Impossibile inserire: le celle non vuote in fondo "
                                            "al foglio ne uscirebbero.");
                return false;
            }
    }
    const int deleted = count < 0 ? -count : 0;
    // Cells are taken out and put back in separate passes, because old and new places overlap:
    // when one row is inserted, row 4 would land on row 5 before row 5 had moved.
    std::vector<std::pair<quint32, SheetCell>> moved;
    std::vector<quint32> gone;
    for (const auto& [key, cell] : ws.cells()) {
        const int a = along(key);
        const int b = across(key);
        if (b < bandFirst || b > bandLast || a < first)
            continue;
        gone.push_back(key);
        if (count < 0 && a < first + deleted)
            continue;
        const int na = count > 0 ? a + count : a - deleted;
        moved.emplace_back(rows ? Worksheet::key(na, b) : Worksheet::key(b, na), cell);
    }
    for (quint32 key : gone)
        ws.clearCell(Worksheet::rowOf(key), Worksheet::columnOf(key));
    for (auto& [key, cell] : moved)
        ws.setCell(Worksheet::rowOf(key), Worksheet::columnOf(key), std::move(cell));

    // Line settings, row breaks and the print area belong to full lines, so shifting only part of
    // a line leaves them alone.
    const bool wholeLines = bandFirst <= 0 && bandLast >= (rows ? kColumns : kRows) - 1;
    if (wholeLines) {
        // Renumbers the settings kept per line as the cells were; those on deleted lines or pushed
        // past the edge are dropped.
        auto shiftMap = [&](auto& map) {
            std::remove_reference_t<decltype(map)> out;
            for (auto& [line, info] : map) {
                if (line < first)
                    out[line] = info;
                else if (count > 0 && line + count < limit)
                    out[line + count] = info;
                else if (count < 0 && line >= first + deleted)
                    out[line - deleted] = info;
            }
            map = std::move(out);
        };
        if (rows) {
            shiftMap(ws.rows);
            std::set<int> breaks;
            for (int b : ws.rowBreaks)
                if (b < first)
                    breaks.insert(b);
                else if (count > 0)
                    breaks.insert(b + count);
                else if (b >= first + deleted)
                    breaks.insert(b - deleted);
            ws.rowBreaks = breaks;
        } else {
            shiftMap(ws.columns);
        }
        if (ws.printArea) {
            // The print area follows as a reference would.
            const QString moved =
                formularefs::adjust(ws.printArea->toText(), sheet,
                                    {sheet, rows, first, count, 0, rows ? kColumns - 1 : kRows - 1},
                                    sheetIndexOf(m_book));
            // If the adjusted text is no longer a range, the print area becomes unset.
            ws.printArea = CellRange::parse(moved);
        }
    }

    // Every formula of the workbook, and every name, follows the cells.
    const formularefs::LineEdit edit{sheet, rows, first, count, bandFirst, bandLast};
    // Done after the cells have moved, so each formula is rewritten once, at its new place.
    rewriteFormulas([&](const QString& formula, int s) {
        return formularefs::adjust(formula, s, edit, sheetIndexOf(m_book));
    });
    // The cells a drawing object reads (a chart's data) follow as well; a
    // block whose lines were all deleted leaves the object without data.
    for (DrawingObject& o : ws.objects)
        if (o.source)
            o.source = CellRange::parse(
                formularefs::adjust(o.source->toText(), sheet, edit, sheetIndexOf(m_book)));
    reset();
    return true;
}

namespace {

// Drawing objects move with the whole lines they lie on; the part of one
// that lay on deleted lines closes up.
void moveObjects(Worksheet& ws, bool rows, int first, int count) {
    // Positions count lines and may lie inside one, so they are fractions. Deleting two rows from
    // row 3 on takes 6.5 to 4.5, while 4.2, on a deleted row, closes up to 3.
    auto shift = [&](double& pos) {
        if (pos < first)
            return;
        if (count > 0)
            pos += count;
        else
            pos = pos >= first - count ? pos + count : first;
    };
    for (DrawingObject& o : ws.objects) {
        // Both edges go through the same shift, so an object lying across the edit stretches or
        // shrinks, and one wholly behind it just moves.
        shift(rows ? o.top : o.left);
        shift(rows ? o.bottom : o.right);
    }
}

} // namespace

// The Step is opened here because moveLines opens none: moving the cells and moving the drawing
// objects then end in one undo entry.
bool SheetDocument::insertRows(int sheet, int first, int count, QString* error) {
    const Step step(*this, QStringLiteral("Inserisci righe"));
    if (!moveLines(sheet, true, first, count, 0, kColumns - 1, error))
        return false;
    moveObjects(m_book.sheet(sheet), true, first, count);
    return true;
}

// A negative count makes moveLines delete. It has no message to give in that case, hence the null
// error; false means a sheet that does not exist or a count of 0.
bool SheetDocument::deleteRows(int sheet, int first, int count) {
    const Step step(*this, QStringLiteral("Elimina righe"));
    if (!moveLines(sheet, true, first, -count, 0, kColumns - 1, nullptr))
        return false;
    moveObjects(m_book.sheet(sheet), true, first, -count);
    return true;
}

bool SheetDocument::insertColumns(int sheet, int first, int count, QString* error) {
    const Step step(*this, QStringLiteral("Inserisci colonne"));
    if (!moveLines(sheet, false, first, count, 0, kRows - 1, error))
        return false;
    moveObjects(m_book.sheet(sheet), false, first, count);
    return true;
}

bool SheetDocument::deleteColumns(int sheet, int first, int count) {
    const Step step(*this, QStringLiteral("Elimina colonne"));
    if (!moveLines(sheet, false, first, -count, 0, kRows - 1, nullptr))
        return false;
    moveObjects(m_book.sheet(sheet), false, first, -count);
    return true;
}

// One side of the range becomes the count, the other the band. For B2:C4 shifted down, three lines
// go in at row 1 (from 0) within columns 1 to 2, and the other columns stay put.
bool SheetDocument::insertCells(int sheet, const CellRange& r, bool shiftDown, QString* error) {
    const Step step(*this, QStringLiteral("Inserisci celle"));
    if (shiftDown)
        return moveLines(sheet, true, r.firstRow, r.lastRow - r.firstRow + 1, r.firstColumn,
                         r.lastColumn, error);
    return moveLines(sheet, false, r.firstColumn, r.lastColumn - r.firstColumn + 1, r.firstRow,
                     r.lastRow, error);
}

bool SheetDocument::deleteCells(int sheet, const CellRange& r, bool shiftUp) {
    const Step step(*this, QStringLiteral("Elimina celle"));
    if (shiftUp)
        return moveLines(sheet, true, r.firstRow, -(r.lastRow - r.firstRow + 1), r.firstColumn,
                         r.lastColumn, nullptr);
    return moveLines(sheet, false, r.firstColumn, -(r.lastColumn - r.firstColumn + 1), r.firstRow,
                     r.lastRow, nullptr);
}

namespace {

// Sort order of values: numbers, texts (ignoring case), booleans, errors;
// empty cells go last whichever the direction.
int compareForSort(const CellValue& a, const CellValue& b) {
    // The rank settles a comparison between different types; only equal ranks go on to compare the
    // values.
    auto rank = [](const CellValue& v) {
        switch (v.type) {
        case CellValue::Type::Number:
            return 0;
        case CellValue::Type::Text:
            return 1;
        case CellValue::Type::Boolean:
            return 2;
        case CellValue::Type::Error:
            return 3;
        default:
            return 4;
        }
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    switch (a.type) {
    case CellValue::Type::Number:
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    case CellValue::Type::Text: {
        const int c = QString::localeAwareCompare(a.text.toLower(), b.text.toLower());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case CellValue::Type::Boolean:
        return int(a.boolean) - int(b.boolean);
    case CellValue::Type::Error:
        return int(a.error) - int(b.error);
    default:
        return 0;
    }
}

} // namespace

// Sorts the lines of the range by up to three keys. The cells are copied to a table, a list of
// indexes is sorted, and the lines are written back from the copy, so no cell is read after it was
// overwritten. A key's line is a column of the sheet (a row when columns are sorted), not a
// position within the range.
void SheetDocument::sort(int sheet, const CellRange& range, bool byRows,
                         const std::array<SortKey, 3>& keys) {
    const Step step(*this, QStringLiteral("Ordina"));
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return;
    Worksheet& ws = m_book.sheet(sheet);
    // Lines are the rows sorted (byRows) or the columns sorted.
    const int firstLine = byRows ? range.firstRow : range.firstColumn;
    const int lastLine = byRows ? range.lastRow : range.lastColumn;
    const int firstCross = byRows ? range.firstColumn : range.firstRow;
    const int lastCross = byRows ? range.lastColumn : range.lastRow;
    const int lines = lastLine - firstLine + 1;
    const int width = lastCross - firstCross + 1;
    if (lines < 2)
        return;
    auto at = [&](int line, int cross) -> std::optional<SheetCell> {
        const SheetCell* c = byRows ? ws.cell(line, cross) : ws.cell(cross, line);
        return c ? std::optional(*c) : std::nullopt;
    };
    std::vector<std::vector<std::optional<SheetCell>>> table(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < width; ++j)
            table[std::size_t(i)].push_back(at(firstLine + i, firstCross + j));
    // After the sort, order[i] names the old line that ends up at place i: values 30, 10, 20 in
    // ascending order give 1, 2, 0.
    std::vector<int> order(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i)
        order[std::size_t(i)] = i;
    // A key outside the range gives an empty value for every line, so it decides nothing.
    auto keyValue = [&](int i, int line) {
        const int j = line - firstCross;
        if (j < 0 || j >= width)
            return CellValue();
        const auto& c = table[std::size_t(i)][std::size_t(j)];
        return c ? c->value : CellValue();
    };
    // Stable, so lines equal on every key in use keep the order they had.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const SortKey& k : keys) {
            if (k.line < 0)
                continue;
            const CellValue va = keyValue(a, k.line);
            const CellValue vb = keyValue(b, k.line);
            // Settled before the direction is looked at; left to compareForSort, empty cells would
            // come first in descending order.
            if (va.isEmpty() != vb.isEmpty())
                return vb.isEmpty();
            const int c = compareForSort(va, vb);
            if (c != 0)
                return k.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<CellKey> changedKeys;
    for (int i = 0; i < lines; ++i) {
        const int from = order[std::size_t(i)];
        for (int j = 0; j < width; ++j) {
            const int row = byRows ? firstLine + i : firstCross + j;
            const int column = byRows ? firstCross + j : firstLine + i;
            auto cell = table[std::size_t(from)][std::size_t(j)];
            const CellKey k{sheet, row, column};
            changedKeys.push_back(k);
            m_engine.removeFormula(k);
            if (!cell) {
                ws.clearCell(row, column);
                continue;
            }
            if (cell->isFormula()) {
                // A formula moves with its row, as if copied there.
                const int by = i - from;
                cell->formula = byRows ? formularefs::offset(cell->formula, by, 0)
                                       : formularefs::offset(cell->formula, 0, by);
                m_engine.setFormula(k, cell->formula, m_cells);
            }
            ws.setCell(row, column, *cell);
        }
    }
    changed(sheet, changedKeys);
}

int SheetDocument::insertSheet(int index) {
    const Step step(*this, QStringLiteral("Inserisci foglio"));
    index = std::clamp(index, 0, m_book.sheetCount());
    QString name;
    // Starts from the number of sheets there will be and counts on while the name is taken: with
    // two sheets, Foglio3, then Foglio4. The empty name gets the loop into its first round.
    for (int n = m_book.sheetCount() + 1; name.isEmpty() || m_book.sheetIndex(name) >= 0; ++n)
        name = QStringLiteral("Foglio%1").arg(n);
    m_book.sheets.insert(m_book.sheets.begin() + index, Worksheet(name));
    // Names bound to a sheet hold its index, so those at or behind the new sheet move up by one; a
    // negative index stays as it is. The active sheet follows in the same way.
    for (DefinedName& n : m_book.names)
        if (n.sheet >= index)
            ++n.sheet;
    if (m_book.activeSheet >= index)
        ++m_book.activeSheet;
    reset();
    return index;
}

bool SheetDocument::deleteSheet(int index, QString* error) {
    const Step step(*this, QStringLiteral("Elimina foglio"));
    if (index < 0 || index >= m_book.sheetCount())
        return false;
    if (m_book.sheetCount() <= 1) {
        if (error)
            *error =
                QStringLiteral("Impossibile eliminare l'unico foglio della cartella di lavoro.");
        return false;
    }
    const QString name = m_book.sheet(index).name();
    m_book.sheets.erase(m_book.sheets.begin() + index);
    // The names of the deleted sheet go before the later ones move down; the other way round,
    // names of the next sheet would take over the deleted index and be erased with them.
    std::erase_if(m_book.names, [index](const DefinedName& n) { return n.sheet == index; });
    for (DefinedName& n : m_book.names)
        if (n.sheet > index)
            --n.sheet;
    // With three sheets and the last one active, deleting the first gives 1, still the same sheet;
    // deleting the last leaves 2, which is clamped to 1.
    m_book.activeSheet = std::clamp(m_book.activeSheet - (m_book.activeSheet > index ? 1 : 0), 0,
                                    m_book.sheetCount() - 1);
    reset(); // formulas naming the sheet now give #REF!
    return true;
}

bool SheetDocument::renameSheet(int index, const QString& name, QString* error) {
    const Step step(*this, QStringLiteral("Rinomina foglio"));
    const QString n = name.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\']"));
    if (index < 0 || index >= m_book.sheetCount())
        return false;
    if (n.isEmpty() || n.size() > 31 || n.contains(bad)) {
        if (error)
            *error = QStringLiteral("Nome di foglio non valido: da 1 a 31 caratteri, senza "
                                    "[ ] : * ? / \\ '.");
        return false;
    }
    const int other = m_book.sheetIndex(n);
    // Finding the sheet itself is no clash, so it may be given its own name again.
    if (other >= 0 && other != index) {
        if (error)
            *error = QStringLiteral("Esiste già un foglio con il nome %1.").arg(n);
        return false;
    }
    // Formulas and names that name the sheet follow it.
    const QString old = m_book.sheet(index).name();
    // The search needs the old name, which is copied out before setName replaces it.
    rewriteFormulas(
        [&](const QString& formula, int) { return formularefs::renameSheet(formula, old, n); });
    m_book.sheet(index).setName(n);
    reset();
    return true;
}

// Fields are parted by tabs and rows end in CR LF, a form pasteText reads back. Tabs and line
// feeds inside a cell become blanks, or they would split it into more cells.
QString SheetDocument::copyText(int sheet, const CellRange& range) const {
    QStringList lines;
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        QStringList fields;
        for (int c = range.firstColumn; c <= range.lastColumn; ++c)
            fields << displayText(sheet, r, c).replace(u'\t', u' ').replace(u'\n', u' ');
        lines << fields.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Takes the cells by value, row by row, along with their shown text, so the clip does not depend
// on later changes to them. cut only marks the clip: the cells leave their place in paste().
SheetDocument::Clip SheetDocument::copy(int sheet, const CellRange& range, bool cut) const {
    Clip clip;
    clip.sheet = sheet;
    clip.from = range;
    clip.rows = range.lastRow - range.firstRow + 1;
    clip.columns = range.lastColumn - range.firstColumn + 1;
    clip.cut = cut;
    clip.text = copyText(sheet, range);
    const Worksheet& ws = m_book.sheet(sheet);
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            const SheetCell* cell = ws.cell(r, c);
            clip.cells.push_back(cell ? std::optional(*cell) : std::nullopt);
        }
    return clip;
}

// A copied block shifts its relative references by the distance travelled, while a cut one goes
// through moveBlock, which redirects what points into the block.
bool SheetDocument::paste(int sheet, int row, int column, const Clip& clip, QString* error) {
    const Step step(*this, QStringLiteral("Incolla"));
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return false;
    if (row + clip.rows > kRows || column + clip.columns > kColumns) {
        if (error)
            *error = QStringLiteral("Le celle da incollare non entrano nel foglio.");
        return false;
    }
    // A cut whose sheet index no longer exists is pasted like a copy.
    const bool move = clip.cut && clip.sheet >= 0 && clip.sheet < m_book.sheetCount();
    std::vector<std::optional<SheetCell>> cells = clip.cells;
    if (move) {
        // Cells that move take the references to them along: every formula
        // and name that points into the block now points where it went.
        const formularefs::BlockMove m{clip.sheet,
                                       clip.from.firstRow,
                                       clip.from.firstColumn,
                                       clip.from.lastRow,
                                       clip.from.lastColumn,
                                       sheet,
                                       row - clip.from.firstRow,
                                       column - clip.from.firstColumn};
        auto nameOf = [this](int s) { return m_book.sheet(s).name(); };
        // The block's own formulas change sheet, so they are given both the old one and the new;
        // formulas in the workbook stay where they are, hence s twice below.
        for (auto& cell : cells)
            if (cell && cell->isFormula())
                cell->formula = formularefs::moveBlock(cell->formula, clip.sheet, sheet, m,
                                                       sheetIndexOf(m_book), nameOf);
        rewriteFormulas([&](const QString& formula, int s) {
            return formularefs::moveBlock(formula, s, s, m, sheetIndexOf(m_book), nameOf);
        });
        // The cut cells leave their place first.
        Worksheet& from = m_book.sheet(clip.sheet);
        // Clearing before writing matters when the block moves onto part of itself; the other way
        // round, cells just pasted would be erased.
        for (int r = clip.from.firstRow; r <= clip.from.lastRow; ++r)
            for (int c = clip.from.firstColumn; c <= clip.from.lastColumn; ++c)
                from.clearCell(r, c);
    }
    Worksheet& ws = m_book.sheet(sheet);
    std::size_t i = 0;
    for (int r = 0; r < clip.rows; ++r)
        for (int c = 0; c < clip.columns; ++c, ++i) {
            const int at = row + r, ac = column + c;
            const auto& cell = cells[i];
            if (!cell) {
                ws.clearCell(at, ac);
                continue;
            }
            SheetCell copy = *cell;
            if (copy.isFormula() && !move)
                copy.formula = formularefs::offset(copy.formula, row - clip.from.firstRow,
                                                   column - clip.from.firstColumn);
            ws.setCell(at, ac, copy);
        }
    // Formulas anywhere may have changed: register them all again.
    reset();
    for (int s = 0; s < m_book.sheetCount(); ++s)
        emit cellsChanged(s);
    return true;
}

// Pastes tab-separated text, one line per row. The block is checked against the edges of the sheet
// first, with the longest line as its width; shorter lines leave the cells beyond their end
// untouched.
bool SheetDocument::pasteText(int sheet, int row, int column, const QString& text, QString* error) {
    const Step step(*this, QStringLiteral("Incolla"));
    if (sheet < 0 || sheet >= m_book.sheetCount())
        return false;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Only one line end is dropped, the one closing the last row, so two rows with a line end
    // after each give two rows and not three.
    if (t.endsWith(u'\n'))
        t.chop(1);
    const QStringList lines = t.split(u'\n');
    int width = 0;
    for (const QString& l : lines)
        width = std::max(width, int(l.count(u'\t')) + 1);
    if (row + int(lines.size()) > kRows || column + width > kColumns) {
        if (error)
            *error = QStringLiteral("Le celle da incollare non entrano nel foglio.");
        return false;
    }
    Worksheet& ws = m_book.sheet(sheet);
    std::vector<CellKey> keys;
    for (int r = 0; r < int(lines.size()); ++r) {
        const QStringList fields = lines[r].split(u'\t');
        for (int c = 0; c < int(fields.size()); ++c) {
            const CellKey k{sheet, row + r, column + c};
            keys.push_back(k);
            m_engine.removeFormula(k);
            const QString& f = fields[c];
            // Unlike in setInput, a formula that does not parse does not stop the paste: it goes
            // on to parseValue as ordinary input.
            if (f.startsWith(u'=') && f.size() > 1 && formulaparser::parse(f.mid(1))) {
                const QString formula = formulaparser::canonical(f.mid(1));
                ws.cellAt(k.row, k.column).formula = formula;
                m_engine.setFormula(k, formula, m_cells);
            } else if (f.isEmpty()) {
                if (const SheetCell* old = ws.cell(k.row, k.column);
                    old && !(old->format == CellFormat()))
                    ws.setValue(k.row, k.column, CellValue());
                else
                    ws.clearCell(k.row, k.column);
            } else {
                ws.setValue(k.row, k.column, parseValue(f));
            }
        }
    }
    changed(sheet, keys);
    return true;
}

bool SheetDocument::matches(const QString& text, const QString& what, const FindOptions& o) const {
    const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return o.wholeCell ? text.compare(what, cs) == 0 : text.contains(what, cs);
}

// Gives the next hit after the given cell, by rows or by columns. The hits are gathered and sorted
// first, as the order asked for need not be that of the map. Only stored cells are searched.
std::optional<std::pair<int, int>> SheetDocument::find(int sheet, int row, int column,
                                                       const QString& what,
                                                       const FindOptions& o) const {
    if (what.isEmpty() || sheet < 0 || sheet >= m_book.sheetCount())
        return std::nullopt;
    const Worksheet& ws = m_book.sheet(sheet);
    std::vector<std::pair<int, int>> hits;
    for (const auto& [key, cell] : ws.cells()) {
        const int r = Worksheet::rowOf(key);
        const int c = Worksheet::columnOf(key);
        const QString text =
            o.inFormulas && cell.isFormula() ? u'=' + cell.formula : displayText(sheet, r, c);
        if (matches(text, what, o))
            hits.emplace_back(r, c);
    }
    if (hits.empty())
        return std::nullopt;
    // Swapping the pair makes the comparison go by column first: D1 comes after B7 when searching
    // by columns, but before it by rows.
    auto order = [&](const std::pair<int, int>& p) {
        return o.byColumns ? std::pair(p.second, p.first) : p;
    };
    std::sort(hits.begin(), hits.end(),
              [&](const auto& a, const auto& b) { return order(a) < order(b); });
    const auto here = order({row, column});
    // Strictly after, so that repeated searches move on from the cell found last; a lone hit is
    // reached again by wrapping round.
    for (const auto& h : hits)
        if (order(h) > here)
            return h;
    return hits.front(); // wrap round
}

// Works on the text inputText gives, formulas included, and enters the result as if typed. A
// replacement can therefore change the type of a cell; one that makes a formula unreadable is
// refused by setInput, and the result is false.
bool SheetDocument::replaceIn(int sheet, int row, int column, const QString& what,
                              const QString& with, const FindOptions& o) {
    const Step step(*this, QStringLiteral("Sostituisci"));
    const QString input = inputText(sheet, row, column);
    if (what.isEmpty() || !matches(input, what, o))
        return false;
    QString replaced = input;
    if (o.wholeCell)
        replaced = with;
    else
        replaced.replace(what, with, o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return setInput(sheet, row, column, replaced);
}

int SheetDocument::replaceAll(int sheet, const QString& what, const QString& with,
                              const FindOptions& o) {
    const Step step(*this, QStringLiteral("Sostituisci tutto"));
    if (what.isEmpty() || sheet < 0 || sheet >= m_book.sheetCount())
        return 0;
    // The places are listed beforehand because setInput may remove cells from the map being
    // walked. The count below covers only the cells where the new text was accepted.
    std::vector<std::pair<int, int>> cells;
    for (const auto& [key, cell] : m_book.sheet(sheet).cells())
        cells.emplace_back(Worksheet::rowOf(key), Worksheet::columnOf(key));
    int count = 0;
    for (const auto& [r, c] : cells)
        if (replaceIn(sheet, r, c, what, with, o))
            ++count;
    return count;
}
