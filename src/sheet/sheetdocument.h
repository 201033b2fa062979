#pragma once

#include "formula/formulaengine.h"
#include "workbook/cellrange.h"
#include "workbook/sheetcell.h"
#include "workbook/workbookcells.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Workbook;
class WorkbookDiff;

// DESIGN: what the spreadsheet editor does to a workbook, without a window:
// typing into cells, formulas kept recalculated, clearing, filling, moving
// lines and cells with the references that follow them, sorting, sheets,
// the clipboard as tab-separated text, find and replace. Rows and columns
// count from 0 here; the editor's sheet is kRows x kColumns. The workbook
// belongs to the caller; after it is replaced wholesale, call reset() and
// startHistory().
//
// Every change is one step of the edit history (history()): an edit of the
// document's own, or one a window makes on the workbook inside a Step (or
// followed by recordStep()). A step keeps what differs in the workbook from
// before the edit, so undoing and redoing give back exactly the workbook
// that was; the formulas are then recalculated. Unsaved changes follow the
// history: undoing back to the saved state makes the workbook clean again.
class SheetDocument : public QObject {
    Q_OBJECT
public:
    static constexpr int kRows = 16384;
    static constexpr int kColumns = 256;

    explicit SheetDocument(Workbook& book, QObject* parent = nullptr);
    ~SheetDocument() override;

    Workbook& book() { return m_book; }
    const Workbook& book() const { return m_book; }

    // Registers every formula again and recalculates them all: after the
    // workbook was read, replaced, or changed behind the document's back.
    void reset();
    // Every formula again (F9).
    void recalculate();
    // True when the formulas read one another more often than the engine
    // follows (FormulaEngine::kMaxLinks): nothing is then recalculated.
    bool tooConnected() { return m_engine.tooConnected(); }

    // Typing into a cell: "=..." is a formula, an empty text empties the
    // cell (its format stays), anything else is read by parseValue; a
    // percentage gives a cell of no format a percent format. False, with
    // the reason, for a formula that does not read; the cell is then
    // unchanged.
    bool setInput(int sheet, int row, int column, const QString& text, QString* error = nullptr);
    // What editing the cell starts from: "=SUM(A1:A3)", "7,5", "testo".
    QString inputText(int sheet, int row, int column) const;
    // What the cell shows: its value in its number format.
    QString displayText(int sheet, int row, int column) const;
    // A value in a number format (see numberformat), dates counted from
    // 1904 when date1904.
    static QString formatValue(const CellValue& value, const QString& numberFormat,
                               bool date1904 = false);
    // A number in the General format in the room of its column, as
    // spreadsheet programs fit it: every digit up to fifteen when they fit,
    // then fewer digits and the exponent form, and "#" across the cell when
    // nothing fits. fits tells whether a text fits.
    static QString fitGeneral(double value, const std::function<bool(const QString&)>& fits);
    // A typed text as a cell value, by one rule in every language, with
    // the separators of the user's (locale):
    // - VERO, FALSO, TRUE, FALSE in any case are booleans; an error's text
    //   (#DIV/0!) is that error;
    // - a number is an optional sign, digits with the locale's decimal
    //   separator, its group separator only between groups of three digits,
    //   an optional exponent and an optional "%" (a hundredth): under
    //   Italian settings "1.234,5", "1,5e3", "50%";
    // - failing that, the plain form with "." as the point and no groups is
    //   a number too: "2.5" is 2.5 in every language, while under Italian
    //   settings "2.675" and "12.000" are groups of three: 2675 and 12000;
    // - anything else is the text as typed.
    // Only typing depends on the language: a text already in a cell never
    // becomes a number by the settings of the machine that opens it.
    static CellValue parseValue(const QString& text, const QLocale& locale = QLocale::system());

    enum class ClearKind { All = 1, Formats = 2, Contents = 3 };
    void clear(int sheet, const CellRange& range, ClearKind kind);

    // Copies the top row (the left column) of the range over the rest of
    // it; a range of one row (column) takes the row above (column left).
    void fillDown(int sheet, const CellRange& range);
    void fillRight(int sheet, const CellRange& range);

    // Whole lines. False, with the reason, when cells that are not empty
    // would fall off the sheet, or no line is left.
    bool insertRows(int sheet, int first, int count, QString* error = nullptr);
    bool deleteRows(int sheet, int first, int count);
    bool insertColumns(int sheet, int first, int count, QString* error = nullptr);
    bool deleteColumns(int sheet, int first, int count);
    // Cells of a block, the cells below (to the right) moving along.
    bool insertCells(int sheet, const CellRange& range, bool shiftDown, QString* error = nullptr);
    bool deleteCells(int sheet, const CellRange& range, bool shiftUp);

    // A sort key: a column (a row, sorting columns) of the sheet, from 0.
    struct SortKey {
        int line = -1; // -1: unused
        bool ascending = true;
    };
    // Sorts the rows of the range (its columns when byRows is false) by up
    // to three keys; empty cells go last; equal rows keep their order.
    void sort(int sheet, const CellRange& range, bool byRows, const std::array<SortKey, 3>& keys);

    // Sheets. insertSheet puts a new empty sheet at index and gives it; the
    // last sheet cannot be deleted.
    int insertSheet(int index);
    bool deleteSheet(int index, QString* error = nullptr);
    bool renameSheet(int index, const QString& name, QString* error = nullptr);

    // The clipboard: the cells of a range as tab-separated lines of what
    // they show, and the cells themselves for a paste within the program.
    QString copyText(int sheet, const CellRange& range) const;
    struct Clip {
        int rows = 0;
        int columns = 0;
        int sheet = 0;
        CellRange from;
        std::vector<std::optional<SheetCell>> cells; // row by row
        QString text;                                // what went to the system clipboard
        bool cut = false;
    };
    Clip copy(int sheet, const CellRange& range, bool cut) const;
    // Pastes at (row, column): a clip, or a tab-separated text typed cell by
    // cell. False, with the reason, when it would not fit on the sheet.
    bool paste(int sheet, int row, int column, const Clip& clip, QString* error = nullptr);
    bool pasteText(int sheet, int row, int column, const QString& text, QString* error = nullptr);

    // Find: the next cell after (row, column), row by row and wrapping,
    // whose shown text (or formula) holds the text.
    struct FindOptions {
        bool matchCase = false;
        bool wholeCell = false;
        bool inFormulas = true;
        bool byColumns = false;
    };
    std::optional<std::pair<int, int>> find(int sheet, int row, int column, const QString& what,
                                            const FindOptions& options) const;
    // Replaces in one cell; true when it changed.
    bool replaceIn(int sheet, int row, int column, const QString& what, const QString& with,
                   const FindOptions& options);
    int replaceAll(int sheet, const QString& what, const QString& with, const FindOptions& options);

    // The edit history; its texts name the edits ("Incolla", "Ordina").
    QUndoStack& history() { return m_history; }
    // A new history for the workbook as it is now (after it was read).
    void startHistory();
    // Everything the workbook's content changed since the last step becomes
    // one step named what; nothing when nothing changed. Inside a Step the
    // outermost Step records instead.
    void recordStep(const QString& what);
    // Makes what is done in its lifetime one step: a user action made of
    // several edits is undone at once.
    class Step {
    public:
        Step(SheetDocument& doc, QString what);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        SheetDocument& m_doc;
        QString m_what;
    };

    // True when the workbook differs from the last one saved (or read).
    bool isModified() const { return m_dirty || !m_history.isClean(); }
    void markSaved();
    // Records what changed as a step; a change the history cannot see (or
    // none) still leaves the workbook unsaved.
    void markModified();

signals:
    // Cells of a sheet changed (their values, formulas or formats).
    void cellsChanged(int sheet);
    // Sheets, lines or sizes changed: views start again.
    void structureChanged();
    // A change closed a circle of formulas that read one another: their
    // cells, "Foglio1!A1".
    void circularReference(const QStringList& cells);
    // The unsaved-changes state changed.
    void modifiedChanged(bool modified);

private:
    void changed(int sheet, const std::vector<CellKey>& cells);
    // Every formula of the workbook, and every name's, replaced by what
    // rewrite makes of it; sheet is the one the formula or name belongs to.
    void rewriteFormulas(const std::function<QString(const QString& formula, int sheet)>& rewrite);
    bool moveLines(int sheet, bool rows, int first, int count, int bandFirst, int bandLast,
                   QString* error);
    bool matches(const QString& text, const QString& what, const FindOptions& o) const;

    friend class WorkbookChangeCommand;
    // Undo (forward false) or redo of a step.
    void applyStep(const WorkbookDiff& diff, bool forward);
    void tellModified();

    Workbook& m_book;
    WorkbookCells m_cells;
    FormulaEngine m_engine;
    QUndoStack m_history;
    // The workbook as the last step left it: the next step is what differs.
    std::unique_ptr<Workbook> m_base;
    int m_stepDepth = 0;
    bool m_dirty = false; // changed outside the history since the last save
    bool m_toldModified = false;
};
