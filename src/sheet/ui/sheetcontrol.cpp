/*
 * Puts a formula bar, a grid and a row of sheet tabs around one workbook and turns the user's
 * actions into changes of it. Commands read the selection from the grid and change the sheet
 * through the document object, or directly and then mostly record an undo step themselves. The
 * document's signals bring tabs, line sizes, formula bar and drawing layer up to date. Row and
 * column arguments count from 1, while model, document and worksheet count from 0, so methods
 * convert at their border. The sheet in view is the model's; setActiveSheet keeps the workbook's
 * active sheet and the current tab equal to it.
 */
#include "sheet/ui/sheetcontrol.h"

#include "core/ui.h"
#include "formula/formulalexer.h"
#include "sheet/ui/drawinglayer.h"
#include "sheet/ui/frozenpanes.h"
#include "sheet/ui/sheetmodel.h"
#include "sheet/ui/sheettable.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The row height of a sheet in pixels: twips at 15 a pixel.
int rowPixels(int twips, int zoom) { return std::max(1, twips * zoom / 100 / 15); }

} // namespace

// The order of construction matters. The model is set before the selection model is connected,
// because setModel gives the table a new one. The frozen panes and the drawing layer need the
// finished table, and the tabs must exist before setActiveSheet can make one of them current.
SheetControl::SheetControl(Workbook& book, Ui& ui, QWidget* parent)
    : QWidget(parent), m_book(book), m_ui(ui), m_doc(std::make_unique<SheetDocument>(book)) {
    setObjectName(QStringLiteral("ss"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_formulaBar = new QWidget(this);
    m_formulaBar->setObjectName(QStringLiteral("formulaBar"));
    auto* bar = new QHBoxLayout(m_formulaBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_nameBox = new QLineEdit(m_formulaBar);
    m_nameBox->setObjectName(QStringLiteral("nameBox"));
    m_nameBox->setFixedWidth(80);
    m_nameBox->setAccessibleName(QStringLiteral("Casella del nome"));
    auto* fx = new QLabel(QStringLiteral("="), m_formulaBar);
    m_formula = new QLineEdit(m_formulaBar);
    m_formula->setObjectName(QStringLiteral("formulaEdit"));
    m_formula->setAccessibleName(QStringLiteral("Contenuto della cella"));
    bar->addWidget(m_nameBox);
    bar->addWidget(fx);
    bar->addWidget(m_formula, 1);
    layout->addWidget(m_formulaBar);

    m_model = new SheetModel(*m_doc, this);
    m_table = new SheetTable(this);
    m_table->setObjectName(QStringLiteral("grid"));
    m_table->setModel(m_model);
    // The document starting its views again (an undone step, a paste) keeps
    // the cursor and the selection where they were; another sheet does not.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keptSelection.clear();
        m_keptCurrent.reset();
        if (m_switchingSheet || !m_table->currentIndex().isValid())
            return;
        // Positions are kept as plain numbers, since a QModelIndex does not outlive the reset.
        // When the lambda returned above, m_keptCurrent is empty and the modelReset handler
        // restores nothing.
        m_keptCurrent = {m_table->currentIndex().row(), m_table->currentIndex().column()};
        for (const QItemSelectionRange& r : m_table->selectionModel()->selection())
            m_keptSelection.push_back({r.top(), r.left(), r.bottom(), r.right()});
    });
    // A view drops its cursor and selection on a model reset, and slots run in the order they were
    // connected. This one is connected after setModel, so it runs after the view's own and its
    // restored selection stays.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_keptCurrent)
            return;
        const QModelIndex current = m_model->index(m_keptCurrent->first, m_keptCurrent->second);
        // NoUpdate moves the cursor without touching the selection, which may have several ranges
        // and is replaced in one call below.
        m_table->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        QItemSelection selection;
        for (const CellRange& r : m_keptSelection)
            selection.select(m_model->index(r.firstRow, r.firstColumn),
                             m_model->index(r.lastRow, r.lastColumn));
        m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    });
    m_table->lastUsedCell = [this] {
        const auto used = m_book.sheet(activeSheet()).usedRange();
        // The point carries the column as x and the row as y, both from 0; an empty sheet gives
        // the first cell.
        return used ? QPoint(used->lastColumn, used->lastRow) : QPoint(0, 0);
    };
    layout->addWidget(m_table, 1);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tabs);

    connect(m_model, &SheetModel::inputRefused, this, [this](const QString& why) {
        tell(QStringLiteral("Formula non valida: %1.").arg(why));
    });
    // Goes through ClearSelection, so the protection check applies and selected objects are
    // deleted in place of cells.
    connect(m_table, &SheetTable::clearRequested, this, [this] { ClearSelection(3); });
    // The switch of sheet comes before rebuildTabs, which takes its current tab from the model.
    // The view is applied again even without a switch, because rows, columns or sizes of the same
    // sheet may have changed.
    connect(m_doc.get(), &SheetDocument::structureChanged, this, [this] {
        // An undone step brings its sheet into view.
        if (m_book.activeSheet != m_model->sheet())
            setActiveSheet(m_book.activeSheet);
        rebuildTabs();
        applySheetView();
        refreshFormulaBar(); // the cell under the cursor may be another now
    });
    connect(m_doc.get(), &SheetDocument::circularReference, this, [this](const QStringList& cells) {
        tell(QStringLiteral("Riferimento circolare: le formule di %1 si leggono a vicenda e "
                            "mostrano #CIRC! finché il cerchio non è interrotto.")
                 .arg(cells.join(QStringLiteral(", "))));
    });
    // fitRows measures the sheet in view, so a change on another sheet does not call it; that
    // sheet is fitted when setActiveSheet shows it.
    connect(m_doc.get(), &SheetDocument::cellsChanged, this, [this](int sheet) {
        refreshFormulaBar();
        if (sheet == activeSheet())
            fitRows();
    });
    // The flag keeps out changes the control makes itself, and the index is -1 when the last tab
    // has been removed.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_rebuildingTabs && index >= 0)
            setActiveSheet(index);
    });
    connect(m_formula, &QLineEdit::returnPressed, this, [this] {
        commitFormulaBar();
        m_table->setFocus();
    });
    connect(m_nameBox, &QLineEdit::returnPressed, this, [this] { goToNameBox(); });
    m_formula->installEventFilter(this);

    // The table keeps its selection model for the whole life of the control.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_layer) // going to a cell leaves the objects
            m_layer->clearSelection();
        refreshFormulaBar();
        emit selectionChanged();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SheetControl::selectionChanged);
    m_table->setTextElideMode(Qt::ElideNone);
    m_frozen = new FrozenPanes(m_table);
    m_layer = new DrawingLayer(*this, m_table);
    // A drawing mode lasts for one object: it is switched off before the signal, so a listener
    // that asks already sees no drawing in progress.
    connect(m_layer, &DrawingLayer::drawn, this, [this](int id) {
        m_drawingMode = kNoDrawing;
        emit objectDrawn(id);
    });
    // Cells and objects share one selectionChanged signal, so a listener need not know which kind
    // was selected.
    connect(m_layer, &DrawingLayer::selectionChanged, this, &SheetControl::selectionChanged);
    connect(m_doc.get(), &SheetDocument::structureChanged, m_layer, &DrawingLayer::prune);
    connect(m_doc.get(), &SheetDocument::cellsChanged, m_layer, qOverload<>(&QWidget::update));

    rebuildTabs();
    setActiveSheet(m_book.activeSheet);
    setFocusProxy(m_table);
}

SheetControl::~SheetControl() = default;

// Call this after the contents of the workbook have been replaced in place, as m_book is a
// reference fixed at construction. The kept clip, the object selection and the first frozen lines
// belong to the former contents and go first; the history starts again only after the document has
// been reset.
void SheetControl::workbookReplaced() {
    m_clip.reset();
    m_layer->clearSelection();
    m_freezeFirst.clear();
    m_doc->reset();
    m_doc->startHistory(); // the steps were the other workbook's
    setActiveSheet(m_book.activeSheet);
}

int SheetControl::activeSheet() const { return m_model->sheet(); }

void SheetControl::setActiveSheet(int sheet) {
    // Takes an index from 0 and moves one out of range to the nearest sheet. The workbook must
    // have at least one sheet, or the upper bound of the clamp would lie below the lower.
    sheet = std::clamp(sheet, 0, m_book.sheetCount() - 1);
    // Object ids are looked up in the sheet in view, so a selection must not be carried over to
    // another sheet.
    if (m_layer && m_model->sheet() != sheet)
        m_layer->clearSelection();
    m_book.activeSheet = sheet;
    if (m_model->sheet() != sheet) {
        // setSheet may reset the model; the flag tells the reset handler not to bring the old
        // sheet's cursor and selection onto the new one.
        m_switchingSheet = true;
        m_model->setSheet(sheet);
        m_switchingSheet = false;
    }
    if (m_tabs->currentIndex() != sheet) {
        // Without the flag the tab bar's currentChanged would call setActiveSheet again from
        // inside itself.
        m_rebuildingTabs = true;
        m_tabs->setCurrentIndex(sheet);
        m_rebuildingTabs = false;
    }
    // Runs even when the index is unchanged: after workbookReplaced the same index can stand for a
    // quite different sheet.
    applySheetView();
    if (!m_table->currentIndex().isValid())
        m_table->setCurrentIndex(m_model->index(0, 0));
    refreshFormulaBar();
}

// Removing and adding tabs makes the bar emit currentChanged for tabs that are only passing by,
// hence the flag around the whole rebuild. The model may still point past the end after a
// deletion, so its index is clamped.
void SheetControl::rebuildTabs() {
    m_rebuildingTabs = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int i = 0; i < m_book.sheetCount(); ++i)
        m_tabs->addTab(m_book.sheet(i).name());
    m_tabs->setCurrentIndex(std::clamp(m_model->sheet(), 0, m_book.sheetCount() - 1));
    m_rebuildingTabs = false;
}

// Turns a width in 1/256 of a digit into pixels, rounded to the nearest, plus 5 pixels for any
// width above zero. With a digit 7 pixels wide, 2560 gives (17920 + 128) / 256 = 70, plus 5 = 75.
// A width of 0 stays 0.
int SheetControl::pixelsForWidth(int width) const {
    const QFontMetrics fm(m_table->font());
    const int digit = fm.horizontalAdvance(u'0');
    return std::max(0, (width * digit + 128) / 256 + (width > 0 ? 5 : 0));
}

// Carries everything the sheet says about its look and its protection over to the widgets. The
// font must come first, because pixelsForWidth measures the table's font; this is also how the
// zoom reaches the column widths. Default sizes come before the lines that have their own.
void SheetControl::applySheetView() {
    const Worksheet& ws = m_book.sheet(activeSheet());
    // The grid writes in the workbook's standard font, enlarged with the zoom.
    QFont f(m_book.defaultFont.name);
    // The floor of one point keeps the size above zero, which setPointSizeF requires, at a small
    // zoom.
    f.setPointSizeF(std::max(1.0, m_book.defaultFont.pointSize() * ws.zoom / 100.0));
    m_table->setFont(f);
    m_model->setReadOnly(ws.protectedSheet);
    m_table->setEditTriggers(ws.protectedSheet ? QAbstractItemView::NoEditTriggers
                                               : QAbstractItemView::DoubleClicked |
                                                     QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed);
    m_formula->setReadOnly(ws.protectedSheet);
    m_table->setGridlines(ws.showGridlines);
    QHeaderView* h = m_table->horizontalHeader();
    QHeaderView* v = m_table->verticalHeader();
    h->setDefaultSectionSize(pixelsForWidth(ws.defaultColumnWidth * 256));
    // Lowers the header's own minimum, which would otherwise hold low rows, or rows at a small
    // zoom, at a greater height.
    v->setMinimumSectionSize(1);
    // Heights are twips scaled by the zoom: 255 twips give 17 pixels at 100 percent and 34 at 200.
    v->setDefaultSectionSize(rowPixels(ws.defaultRowHeight, ws.zoom));
    // Only the lines that differ from the defaults are set one by one.
    for (int c = 0; c < kColumns; ++c) {
        const auto it = ws.columns.find(c);
        if (it == ws.columns.end()) {
            // A column without an entry goes back to the default width and is shown, since the
            // sheet seen before may have resized or hidden it.
            if (h->sectionSize(c) != h->defaultSectionSize())
                h->resizeSection(c, h->defaultSectionSize());
            m_table->setColumnHidden(c, false);
            continue;
        }
        h->resizeSection(c, pixelsForWidth(ws.columnWidth(c)));
        m_table->setColumnHidden(c, it->second.hidden);
    }
    // Rows hidden by the sheet shown before come back first; the loop below hides those of this
    // sheet.
    for (int r = 0; r < kRows; ++r)
        if (m_table->isRowHidden(r))
            m_table->setRowHidden(r, false);
    for (const auto& [r, info] : ws.rows) {
        // Stopping here relies on the rows being held in rising order.
        if (r >= kRows)
            break;
        m_table->setRowHeight(r, rowPixels(ws.rowHeight(r), ws.zoom));
        m_table->setRowHidden(r, info.hidden);
    }
    fitRows();
    applyFreeze();
}

// Makes rows taller for cells whose font does not fit the default height, and lowers them again
// when that font is gone. m_grownRows remembers what the last run enlarged, so only those rows
// need to be compared with the new set. Rows with a height of their own are left alone.
void SheetControl::fitRows() {
    const Worksheet& ws = m_book.sheet(activeSheet());
    auto ownHeight = [&ws](int r) {
        // An entry alone does not mean a set height: it can exist for a hidden row, and a negative
        // height stands for none.
        const auto it = ws.rows.find(r);
        return it != ws.rows.end() && it->second.height >= 0;
    };
    std::set<int> grown;
    for (const auto& [key, cell] : ws.cells()) {
        const int r = Worksheet::rowOf(key);
        // Cell keys are ordered by row first, so no later cell can lie within the grid.
        if (r >= kRows)
            break;
        if (!ownHeight(r) && Worksheet::fittedHeight(cell.format.font) > ws.defaultRowHeight)
            grown.insert(r);
    }
    // After a change of sheet this set still names the former sheet's rows, which get the new
    // sheet's default height here.
    for (int r : m_grownRows)
        if (!grown.count(r) && !ownHeight(r))
            m_table->setRowHeight(r, rowPixels(ws.defaultRowHeight, ws.zoom));
    for (int r : grown)
        m_table->setRowHeight(r, rowPixels(ws.rowHeight(r), ws.zoom));
    m_grownRows = std::move(grown);
}

void SheetControl::applyFreeze() {
    if (!m_frozen)
        return;
    // The first lines are converted to count from 0, while the two counts are passed as they are.
    m_frozen->set(FreezeFirstRow() - 1, FreezeRowCount(), FreezeFirstColumn() - 1,
                  FreezeColumnCount());
}

void SheetControl::refreshFormulaBar() {
    const QModelIndex c = m_table->currentIndex();
    if (!c.isValid()) {
        m_nameBox->clear();
        m_formula->clear();
        return;
    }
    m_nameBox->setText(formulalexer::columnName(c.column()) + QString::number(c.row() + 1));
    // While the user is typing in the bar its text is left alone, so a change arriving from the
    // document does not overwrite it. The name box is refreshed either way.
    if (!m_formula->hasFocus())
        m_formula->setText(m_doc->inputText(activeSheet(), c.row(), c.column()));
}

// Writes the bar's text into the active cell, not into the whole selection. Refused input is
// reported and returns before the refresh, so the typed text is not replaced here.
void SheetControl::commitFormulaBar() {
    const QModelIndex c = m_table->currentIndex();
    if (!c.isValid() || !editable())
        return;
    QString why;
    if (!m_doc->setInput(activeSheet(), c.row(), c.column(), m_formula->text(), &why)) {
        tell(QStringLiteral("Formula non valida: %1.").arg(why));
        return;
    }
    // The focus has to go first, because refreshFormulaBar skips the text of a bar that has it and
    // the cell's stored input would not be shown.
    m_formula->clearFocus();
    refreshFormulaBar();
}

void SheetControl::goToNameBox() {
    if (!setSelectionText(m_nameBox->text()))
        tell(QStringLiteral("Riferimento non valido: %1").arg(m_nameBox->text()));
    m_table->setFocus();
}

void SheetControl::tell(const QString& text) { m_ui.message(text); }

// Guard for commands that change the sheet: it tells the user why nothing happens, so it belongs
// at the start of an action. BeginCellEdit and CanPaste ask SheetProtected instead, which shows no
// message.
bool SheetControl::editable() {
    if (!SheetProtected())
        return true;
    tell(QStringLiteral("Il foglio è protetto: togliere la protezione per modificarlo."));
    return false;
}

// Selection --------------------------------------------------------------

int SheetControl::SelectionCount() const {
    if (SelectedObjectCount() > 0)
        return 0; // objects are selected, not cells
    const int n = int(m_table->selectionModel()->selection().size());
    // The active cell counts as selected; with neither, nothing is.
    return n > 0 || m_table->currentIndex().isValid() ? std::max(n, 1) : 0;
}

// Gives a range of the selection, counted from 1 with both ends included. An index outside the
// list gives the active cell, or the first cell when there is none, so callers have a usable range
// even when SelectionCount counts only the cursor.
RangeRef SheetControl::SelectionRange(int index) const {
    const QItemSelection sel = m_table->selectionModel()->selection();
    if (index < 0 || index >= sel.size()) {
        const QModelIndex c = m_table->currentIndex();
        const int r = c.isValid() ? c.row() + 1 : 1;
        const int col = c.isValid() ? c.column() + 1 : 1;
        return {r, col, r, col};
    }
    const QItemSelectionRange& s = sel.at(index);
    return {s.top() + 1, s.left() + 1, s.bottom() + 1, s.right() + 1};
}

// The first selected range, counted from 0. It ignores further ranges and looks at cells even
// while objects are selected, so a command that must not do so has to check SelectionCount first.
CellRange SheetControl::range0() const {
    const RangeRef r = SelectionRange(0);
    return {r.FirstRow - 1, r.FirstColumn - 1, r.LastRow - 1, r.LastColumn - 1};
}

// Joins the ranges with commas. While objects are selected the count is 0 and the text is empty.
QString SheetControl::SelectionText() const {
    QStringList parts;
    for (int i = 0; i < SelectionCount(); ++i) {
        const RangeRef r = SelectionRange(i);
        parts << CellRange{r.FirstRow - 1, r.FirstColumn - 1, r.LastRow - 1, r.LastColumn - 1}
                     .toText();
    }
    return parts.join(u',');
}

bool SheetControl::setSelectionText(const QString& text) {
    const auto r = CellRange::parse(text.trimmed());
    // A text that is no range, or one that reaches below the grid, is refused before cursor or
    // selection has moved.
    if (!r || r->lastRow >= kRows)
        return false;
    QItemSelection sel(m_model->index(r->firstRow, r->firstColumn),
                       m_model->index(r->lastRow, r->lastColumn));
    // The cursor goes to the range's first cell without changing the selection; the next call then
    // selects the whole range, leaving that cell active.
    m_table->selectionModel()->setCurrentIndex(m_model->index(r->firstRow, r->firstColumn),
                                               QItemSelectionModel::NoUpdate);
    m_table->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_table->scrollTo(m_model->index(r->firstRow, r->firstColumn));
    refreshFormulaBar();
    return true;
}

// Sheets --------------------------------------------------------------------

int SheetControl::SheetCount() const { return m_book.sheetCount(); }

// The argument counts sheets from 1, unlike activeSheet and setActiveSheet, which count from 0.
bool SheetControl::SheetSelected(int sheet) const { return sheet - 1 == activeSheet(); }

void SheetControl::InsertSheet() {
    const int at = m_doc->insertSheet(activeSheet());
    setActiveSheet(at);
}

bool SheetControl::DeleteSheet(QString* error) {
    const int sheet = activeSheet();
    if (!m_doc->deleteSheet(sheet, error))
        return false;
    // The sheet that moved into the gap is shown, or the new last one: deleting index 2 of three
    // sheets leaves two, and min(2, 1) shows index 1.
    setActiveSheet(std::min(sheet, m_book.sheetCount() - 1));
    return true;
}

// Active cell ---------------------------------------------------------------

int SheetControl::ActiveRow() const {
    const QModelIndex c = m_table->currentIndex();
    return c.isValid() ? c.row() + 1 : 1;
}

int SheetControl::ActiveColumn() const {
    const QModelIndex c = m_table->currentIndex();
    return c.isValid() ? c.column() + 1 : 1;
}

// Takes a position from 1 and moves one outside the grid to its nearest edge rather than refusing
// it.
void SheetControl::setActiveCell(int row, int column) {
    const QModelIndex i =
        m_model->index(std::clamp(row, 1, kRows) - 1, std::clamp(column, 1, kColumns) - 1);
    m_table->setCurrentIndex(i);
    m_table->scrollTo(i);
}

// The formula is passed without its equals sign, which is added here; one that already had it
// would get two. Only the active cell is written.
bool SheetControl::setActiveCellFormula(const QString& formula, QString* error) {
    if (!editable())
        return false;
    return m_doc->setInput(activeSheet(), ActiveRow() - 1, ActiveColumn() - 1, u'=' + formula,
                           error);
}

// The formula test comes before the value, so a formula answers 5 whatever its result is. A cell
// the sheet does not hold and one without a value both answer 0.
int SheetControl::CellType(int row, int column) const {
    const SheetCell* c = m_book.sheet(activeSheet()).cell(row - 1, column - 1);
    if (!c)
        return 0;
    if (c->isFormula())
        return 5;
    switch (c->value.type) {
    case CellValue::Type::Number:
        return 1;
    case CellValue::Type::Text:
        return 2;
    case CellValue::Type::Boolean:
        return 3;
    case CellValue::Type::Error:
        return 4;
    default:
        return 0;
    }
}

// Row 3 and column 2 give B3, or $B$3 when absolute is set.
QString SheetControl::CellReference(int row, int column, bool absolute) const {
    const QString d = absolute ? QStringLiteral("$") : QString();
    return d + formulalexer::columnName(column - 1) + d + QString::number(row);
}

void SheetControl::BeginCellEdit() {
    if (SheetProtected())
        return;
    m_table->edit(m_table->currentIndex());
}

// Clipboard -------------------------------------------------------------------

bool SheetControl::CopySelection() {
    // Only one block can be copied. With objects selected the count is 0, so that is refused as
    // well.
    if (SelectionCount() != 1)
        return false;
    m_clip = m_doc->copy(activeSheet(), range0(), false);
    // The cells stay in m_clip with formulas and formats, while the system clipboard gets only
    // their text. PasteSelection compares the two texts to tell whether the clip is still current.
    QApplication::clipboard()->setText(m_clip->text);
    return true;
}

bool SheetControl::CutSelection() {
    if (SelectionCount() != 1 || !editable())
        return false;
    // Follows CopySelection, but with the cut flag set, which PasteSelection reads to handle the
    // clip as a move.
    m_clip = m_doc->copy(activeSheet(), range0(), true);
    QApplication::clipboard()->setText(m_clip->text);
    return true;
}

bool SheetControl::PasteSelection(QString* error) {
    if (!editable())
        return false;
    const QString text = QApplication::clipboard()->text();
    const CellRange at = range0();
    bool ok = false;
    // If something else was copied meanwhile, the texts differ and the clipboard is pasted as
    // plain text. Equal text from another source still pastes the kept cells.
    if (m_clip && text == m_clip->text) {
        ok = m_doc->paste(activeSheet(), at.firstRow, at.firstColumn, *m_clip, error);
        if (ok && m_clip->cut) {
            // What was cut is pasted once; after that the clipboard holds
            // the cells where they now are, with their moved references.
            const QString shown = m_clip->text;
            // The new clip covers the cells just pasted: a block of 2 rows and 3 columns put at
            // row 4, column 1, counted from 0, spans rows 4 to 5 and columns 1 to 3. Its cut flag
            // is off, so pasting again copies.
            m_clip = m_doc->copy(activeSheet(),
                                 {at.firstRow, at.firstColumn, at.firstRow + m_clip->rows - 1,
                                  at.firstColumn + m_clip->columns - 1},
                                 false);
            // The system clipboard still holds the first text. Moved cells may show another one,
            // and then the comparison above would fail at the next paste.
            m_clip->text = shown;
        }
    } else if (!text.isEmpty()) {
        ok = m_doc->pasteText(activeSheet(), at.firstRow, at.firstColumn, text, error);
    } else if (error) {
        *error = QStringLiteral("Gli appunti sono vuoti.");
    }
    return ok;
}

bool SheetControl::CanPaste() const {
    if (SheetProtected())
        return false;
    const QMimeData* m = QApplication::clipboard()->mimeData();
    // A kept clip is enough by itself, because copied cells may have an empty text, and
    // PasteSelection accepts such a clip when the clipboard text is empty too.
    return (m && m->hasText() && !m->text().isEmpty()) || m_clip.has_value();
}

// Editing ---------------------------------------------------------------------

bool SheetControl::FillDown() {
    if (!editable())
        return false;
    m_doc->fillDown(activeSheet(), range0());
    return true;
}

bool SheetControl::FillRight() {
    if (!editable())
        return false;
    m_doc->fillRight(activeSheet(), range0());
    return true;
}

bool SheetControl::ClearSelection(int kind) {
    // The range check keeps the cast to ClearKind below within the known kinds. It stands before
    // editable, so a wrong kind returns without a message to the user.
    if (kind < 1 || kind > 3 || !editable())
        return false;
    if (SelectedObjectCount() > 0)
        return deleteSelectedObjects(); // the objects are the selection
    // Unlike the fill, insert and delete commands, clearing goes through each selected range, one
    // document call for each.
    for (int i = 0; i < SelectionCount(); ++i) {
        const RangeRef r = SelectionRange(i);
        m_doc->clear(activeSheet(),
                     {r.FirstRow - 1, r.FirstColumn - 1, r.LastRow - 1, r.LastColumn - 1},
                     SheetDocument::ClearKind(kind));
    }
    refreshFormulaBar();
    return true;
}

// Works on the first selected range. Kind 3 removes its rows and kind 4 its columns, whatever the
// other dimension is: with rows 3 to 5 selected, kind 3 passes start 2 and count 3. The error text
// is set here for an unknown kind.
bool SheetControl::DeleteSelection(int kind, QString* error) {
    if (!editable())
        return false;
    const RangeRef r = SelectionRange(0);
    if (kind == 3)
        return m_doc->deleteRows(activeSheet(), r.FirstRow - 1, r.RowCount());
    if (kind == 4)
        return m_doc->deleteColumns(activeSheet(), r.FirstColumn - 1, r.ColumnCount());
    if (kind == 1 || kind == 2)
        // Cells, the ones below (1) or to the right (2) moving in.
        return m_doc->deleteCells(activeSheet(), range0(), kind == 1);
    if (error)
        *error = QStringLiteral("Tipo di eliminazione sconosciuto.");
    return false;
}

// Uses the same kinds as DeleteSelection and inserts as many lines as the first range has. The
// error pointer goes on to the document, since an insertion can itself be refused.
bool SheetControl::InsertAtSelection(int kind, QString* error) {
    if (!editable())
        return false;
    const RangeRef r = SelectionRange(0);
    if (kind == 3)
        return m_doc->insertRows(activeSheet(), r.FirstRow - 1, r.RowCount(), error);
    if (kind == 4)
        return m_doc->insertColumns(activeSheet(), r.FirstColumn - 1, r.ColumnCount(), error);
    if (kind == 1 || kind == 2)
        return m_doc->insertCells(activeSheet(), range0(), kind == 1, error);
    if (error)
        *error = QStringLiteral("Tipo di inserimento sconosciuto.");
    return false;
}

// Each key is a line counted from 1 within the range, not within the sheet: a column when byRows
// is set, otherwise a row. Its sign becomes the direction flag and 0 means that the key is not
// used.
bool SheetControl::SortRange(int firstRow, int firstColumn, int lastRow, int lastColumn,
                             bool byRows, int key1, int key2, int key3) {
    if (!editable())
        return false;
    std::array<SheetDocument::SortKey, 3> keys;
    const int k[3] = {key1, key2, key3};
    // With byRows, first column 3 and key -2, first is 2 and the key column is 2 + 2 - 1 = 3
    // counted from 0, the second column of the range, with the flag false.
    const int first = (byRows ? firstColumn : firstRow) - 1;
    for (int i = 0; i < 3; ++i)
        if (k[i] != 0)
            keys[std::size_t(i)] = {first + std::abs(k[i]) - 1, k[i] > 0};
    m_doc->sort(activeSheet(), {firstRow - 1, firstColumn - 1, lastRow - 1, lastColumn - 1}, byRows,
                keys);
    return true;
}

void SheetControl::Recalculate() { m_doc->recalculate(); }

bool SheetControl::InsertPageBreak() {
    if (!editable())
        return false;
    const int row = ActiveRow() - 1;
    // A break is stored under the active row's index from 0, so the cursor in row 5 stores 4. The
    // first row is refused, as nothing stands above it to separate.
    if (row <= 0)
        return false;
    m_book.sheet(activeSheet()).rowBreaks.insert(row);
    m_doc->recordStep(QStringLiteral("Interruzione di pagina"));
    return true;
}

// Rows and columns ------------------------------------------------------------

void SheetControl::SetRowsHidden(int firstRow, int lastRow, bool hidden) {
    Worksheet& ws = m_book.sheet(activeSheet());
    // A span that reaches outside the grid is cut to it instead of refused. Sheet and table are
    // both set here, line by line, and the whole span makes one undo step.
    for (int r = std::max(firstRow, 1); r <= std::min(lastRow, kRows); ++r) {
        ws.setRowHidden(r - 1, hidden);
        m_table->setRowHidden(r - 1, hidden);
    }
    m_doc->recordStep(QStringLiteral("Nascondi righe"));
}

void SheetControl::SetColumnsHidden(int firstColumn, int lastColumn, bool hidden) {
    Worksheet& ws = m_book.sheet(activeSheet());
    // Works as SetRowsHidden does: the span is cut to the grid and recorded as one step after the
    // loop.
    for (int c = std::max(firstColumn, 1); c <= std::min(lastColumn, kColumns); ++c) {
        ws.setColumnHidden(c - 1, hidden);
        m_table->setColumnHidden(c - 1, hidden);
    }
    m_doc->recordStep(QStringLiteral("Nascondi colonne"));
}

void SheetControl::AutoFitColumns(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                  bool) {
    const Worksheet& ws = m_book.sheet(activeSheet());
    const QFontMetrics fm(m_table->font());
    // At least 1, because the width is divided by it below.
    const int digit = std::max(1, fm.horizontalAdvance(u'0'));
    for (int c = std::max(firstColumn, 1); c <= std::min(lastColumn, kColumns); ++c) {
        int widest = 0;
        for (const auto& [key, cell] : ws.cells()) {
            const int r = Worksheet::rowOf(key);
            if (Worksheet::columnOf(key) != c - 1 || r < firstRow - 1 || r > lastRow - 1)
                continue;
            QFont f = m_table->font();
            // The model gives the font the cell is drawn with; measuring with the table's font
            // would make a bold or larger text come out too narrow.
            const QVariant font = m_model->data(m_model->index(r, c - 1), Qt::FontRole);
            if (font.isValid())
                f = font.value<QFont>();
            widest = std::max(widest, QFontMetrics(f).horizontalAdvance(
                                          m_doc->displayText(activeSheet(), r, c - 1)));
        }
        // Adds 4 pixels and converts back to 1/256 of a digit: 66 pixels with a digit of 7 give 70
        // * 256 / 7 = 2560, ten digits. The result stays between 1 and 255 digits. A column with
        // no text in these rows keeps its width.
        if (widest > 0)
            setColumnWidth(c, std::clamp((widest + 4) * 256 / digit, 256, 255 * 256));
    }
}

// The width is in 1/256 of a digit. Each call records an undo step of its own, so AutoFitColumns
// makes one for each column it changes.
void SheetControl::setColumnWidth(int column, int width) {
    if (column < 1 || column > kColumns)
        return;
    m_book.sheet(activeSheet()).setColumnWidth(column - 1, width);
    m_table->horizontalHeader()->resizeSection(column - 1, pixelsForWidth(width));
    m_doc->recordStep(QStringLiteral("Larghezza colonne"));
}

void SheetControl::setRowHeight(int row, int height) {
    if (row < 1 || row > kRows)
        return;
    Worksheet& ws = m_book.sheet(activeSheet());
    ws.setRowHeight(row - 1, height);
    // The height is read back from the sheet, so the table shows what the sheet has kept, scaled
    // by the zoom.
    m_table->setRowHeight(row - 1, rowPixels(ws.rowHeight(row - 1), ws.zoom));
    m_doc->recordStep(QStringLiteral("Altezza righe"));
}

// Frozen panes ----------------------------------------------------------------

int SheetControl::FreezeFirstColumn() const {
    // The first frozen lines are held by the control for each sheet index, as a pair of row and
    // column counted from 1. The number of frozen lines is in the worksheet instead. A sheet
    // without an entry starts at 1.
    const auto it = m_freezeFirst.find(activeSheet());
    return it == m_freezeFirst.end() ? 1 : it->second.second;
}

int SheetControl::FreezeColumnCount() const { return m_book.sheet(activeSheet()).frozenColumns; }

int SheetControl::FreezeFirstRow() const {
    const auto it = m_freezeFirst.find(activeSheet());
    return it == m_freezeFirst.end() ? 1 : it->second.first;
}

int SheetControl::FreezeRowCount() const { return m_book.sheet(activeSheet()).frozenRows; }

void SheetControl::setFreezeFirstColumn(int v) {
    // try_emplace adds the pair 1, 1 only when the sheet has none, so setting the column keeps a
    // row set earlier. No undo step is recorded, because this value is not part of the workbook.
    auto& f = m_freezeFirst.try_emplace(activeSheet(), 1, 1).first->second;
    f.second = std::clamp(v, 1, kColumns);
    applyFreeze();
}

void SheetControl::setFreezeColumnCount(int v) {
    // At most all columns but one can be frozen, so one is left to scroll; 0 means no frozen
    // columns.
    m_book.sheet(activeSheet()).frozenColumns = std::clamp(v, 0, kColumns - 1);
    m_doc->recordStep(QStringLiteral("Blocca riquadri"));
    applyFreeze();
}

void SheetControl::setFreezeFirstRow(int v) {
    auto& f = m_freezeFirst.try_emplace(activeSheet(), 1, 1).first->second;
    f.first = std::clamp(v, 1, kRows);
    applyFreeze();
}

void SheetControl::setFreezeRowCount(int v) {
    // The same limit as for columns: at least one row stays free.
    m_book.sheet(activeSheet()).frozenRows = std::clamp(v, 0, kRows - 1);
    m_doc->recordStep(QStringLiteral("Blocca riquadri"));
    applyFreeze();
}

// View and protection ---------------------------------------------------------

int SheetControl::ZoomPercent() const { return m_book.sheet(activeSheet()).zoom; }

// Keeps the zoom between 10 and 400 percent. The whole view is applied again, because font, column
// widths and row heights all depend on it.
void SheetControl::setZoomPercent(int percent) {
    m_book.sheet(activeSheet()).zoom = std::clamp(percent, 10, 400);
    applySheetView();
}

// isHidden asks about the bar itself, so the answer is also right while the window around it is
// not on screen.
bool SheetControl::FormulaBarVisible() const { return !m_formulaBar->isHidden(); }

void SheetControl::setFormulaBarVisible(bool visible) { m_formulaBar->setVisible(visible); }

bool SheetControl::SheetProtected() const { return m_book.sheet(activeSheet()).protectedSheet; }

void SheetControl::setSheetProtected(bool on) {
    m_book.sheet(activeSheet()).protectedSheet = on;
    m_doc->recordStep(QStringLiteral("Protezione foglio"));
    // Applying the view brings the lock to the model, the table's edit triggers and the formula
    // bar together.
    applySheetView();
}

// Printing --------------------------------------------------------------------

bool SheetControl::SetPrintAreaFromSelection() {
    // Only the first selected range becomes the print area, in place of the one set before.
    const CellRange r = range0();
    m_book.sheet(activeSheet()).printArea = r;
    m_doc->recordStep(QStringLiteral("Area di stampa"));
    return true;
}

bool SheetControl::SetPrintTitlesFromSelection() {
    const RangeRef r = SelectionRange(0);
    Worksheet& ws = m_book.sheet(activeSheet());
    // A selection that reaches the last row but not the last column is taken as whole columns: B
    // to C gives the span 1 to 2. Everything else sets title rows, including a selection of the
    // entire sheet. The other kind of title is left as it was.
    if (r.LastRow == kRows && r.LastColumn != kColumns) {
        ws.printTitleColumns = LineSpan{r.FirstColumn - 1, r.LastColumn - 1};
    } else {
        ws.printTitleRows = LineSpan{r.FirstRow - 1, r.LastRow - 1};
    }
    m_doc->recordStep(QStringLiteral("Titoli di stampa"));
    return true;
}

// Formats --------------------------------------------------------------------

bool SheetControl::changeSelectionFormat(const std::function<void(CellFormat&)>& change) {
    // The format setters all come through here with a small function that changes one CellFormat.
    // It runs on every cell of each selected range, and cellAt is used so that empty cells can
    // take a format too.
    if (!editable())
        return false;
    Worksheet& ws = m_book.sheet(activeSheet());
    for (int i = 0; i < SelectionCount(); ++i) {
        const RangeRef r = SelectionRange(i);
        // A whole row or column changes the cells in use only.
        // A whole row or column of an empty sheet has no cell to change: it
        // must not create millions of them.
        const auto used = ws.usedRange();
        const bool whole = r.LastRow == kRows || r.LastColumn == kColumns;
        if (whole && !used)
            continue;
        // The used range counts from 0 and this loop from 1, hence the + 1: with a last used index
        // of 9, a whole column stops at row 10. used is read only for whole lines, where the test
        // above has made sure it exists.
        const int lastRow = r.LastRow == kRows ? std::min(r.LastRow, used->lastRow + 1) : r.LastRow;
        const int lastColumn =
            r.LastColumn == kColumns ? std::min(r.LastColumn, used->lastColumn + 1) : r.LastColumn;
        for (int row = r.FirstRow; row <= lastRow; ++row)
            for (int c = r.FirstColumn; c <= lastColumn; ++c)
                change(ws.cellAt(row - 1, c - 1).format);
    }
    m_doc->recordStep(QStringLiteral("Formato"));
    // The formats were written past the document, so its signal is sent from here. It makes the
    // handler in the constructor refit the rows, which a larger font needs.
    emit m_doc->cellsChanged(activeSheet());
    return true;
}

bool SheetControl::setSelectionNumberFormat(const QString& format) {
    return changeSelectionFormat([&](CellFormat& f) { f.numberFormat = format; });
}

bool SheetControl::FormatFixed0() { return setSelectionNumberFormat(QStringLiteral("0")); }

bool SheetControl::FormatFixed2() { return setSelectionNumberFormat(QStringLiteral("0.00")); }

// The Selection getters report the active cell alone, while the setters change the whole
// selection. A cell the sheet does not hold reports the default format.
CellFormat SheetControl::activeFormat() const {
    const SheetCell* c = m_book.sheet(activeSheet()).cell(ActiveRow() - 1, ActiveColumn() - 1);
    return c ? c->format : CellFormat();
}

QString SheetControl::SelectionFontName() const { return activeFormat().font.name; }

bool SheetControl::setSelectionFontName(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    return changeSelectionFormat([&](CellFormat& f) { f.font.name = n; });
}

// Sizes with a fraction are rounded for the caller: 10.5 points are reported as 11.
int SheetControl::SelectionFontSize() const { return qRound(activeFormat().font.pointSize()); }

bool SheetControl::setSelectionFontSize(int points) {
    // The file keeps sizes from 1 to 409 points.
    if (points < 1 || points > 409)
        return false;
    return changeSelectionFormat([&](CellFormat& f) { f.font.setPointSize(points); });
}

bool SheetControl::SelectionBold() const { return activeFormat().font.bold; }
bool SheetControl::setSelectionBold(bool on) {
    return changeSelectionFormat([&](CellFormat& f) { f.font.bold = on; });
}

bool SheetControl::SelectionItalic() const { return activeFormat().font.italic; }
bool SheetControl::setSelectionItalic(bool on) {
    return changeSelectionFormat([&](CellFormat& f) { f.font.italic = on; });
}

bool SheetControl::SelectionUnderline() const { return activeFormat().font.underline; }
bool SheetControl::setSelectionUnderline(bool on) {
    return changeSelectionFormat([&](CellFormat& f) { f.font.underline = on; });
}

QColor SheetControl::SelectionTextColor() const { return activeFormat().font.color; }
bool SheetControl::setSelectionTextColor(const QColor& color) {
    return changeSelectionFormat([&](CellFormat& f) { f.font.color = color; });
}

// The codes run from 1 in the order of these cases. setSelectionAlignment turns a code back by
// casting code - 1, so the enumerators must keep this same order and start at 0.
int SheetControl::SelectionAlignment() const {
    switch (activeFormat().horizontal) {
    case CellFormat::HAlign::General:
        return 1;
    case CellFormat::HAlign::Left:
        return 2;
    case CellFormat::HAlign::Center:
        return 3;
    case CellFormat::HAlign::Right:
        return 4;
    case CellFormat::HAlign::Fill:
        return 5;
    case CellFormat::HAlign::Justify:
        return 6;
    case CellFormat::HAlign::CenterAcross:
        return 7;
    }
    return 1;
}

bool SheetControl::setSelectionAlignment(int code) {
    if (code < 1 || code > 7)
        return false;
    const auto a = CellFormat::HAlign(code - 1);
    return changeSelectionFormat([&](CellFormat& f) { f.horizontal = a; });
}

bool SheetControl::pasteFormats() {
    // Besides a missing clip, this keeps out one without rows or columns, which would make the
    // remainders below divide by zero.
    if (!m_clip || m_clip->rows <= 0 || m_clip->columns <= 0 || !editable())
        return false;
    Worksheet& ws = m_book.sheet(activeSheet());
    const CellRange at = range0();
    // Whole lines go by the cells in use, as formatting does.
    const auto used = ws.usedRange();
    // On an empty sheet a whole line gives -1, so the loops do not run and no cells are created.
    const int lastRow =
        at.lastRow >= kRows - 1 ? (used ? std::min(at.lastRow, used->lastRow) : -1) : at.lastRow;
    const int lastColumn = at.lastColumn >= kColumns - 1
                               ? (used ? std::min(at.lastColumn, used->lastColumn) : -1)
                               : at.lastColumn;
    const SheetDocument::Clip& clip = *m_clip;
    for (int r = at.firstRow; r <= lastRow; ++r)
        for (int c = at.firstColumn; c <= lastColumn; ++c) {
            // The clip's cells lie row after row and its pattern repeats over the selection. With
            // 2 rows and 3 columns, the target 3 rows down and 4 columns across takes (3 % 2) * 3
            // + 4 % 3 = 4.
            const auto& from =
                clip.cells[std::size_t(((r - at.firstRow) % clip.rows) * clip.columns +
                                       (c - at.firstColumn) % clip.columns)];
            // An empty cell in the clip has no format to give, so the target goes back to the
            // default one.
            ws.cellAt(r, c).format = from ? from->format : CellFormat();
        }
    m_doc->recordStep(QStringLiteral("Copia formato"));
    emit m_doc->cellsChanged(activeSheet());
    return true;
}

// Drawing objects ---------------------------------------------------------------

int SheetControl::SelectedObjectCount() const {
    // Gives 0 until the constructor has made the layer, so the selection can be asked about before
    // that.
    return m_layer ? int(m_layer->selected().size()) : 0;
}

// Gives 0 for an index without an object, because GetSelectedObject leaves id untouched when it
// fails.
int SheetControl::SelectedObjectId(int index) const {
    int id = 0;
    GetSelectedObject(index, id);
    return id;
}

bool SheetControl::GetSelectedObject(int index, int& id) const {
    if (!m_layer || index < 0 || index >= SelectedObjectCount())
        return false;
    id = m_layer->selected()[std::size_t(index)];
    return true;
}

int SheetControl::ObjectType(int id) const {
    const DrawingObject* o = m_book.sheet(activeSheet()).object(id);
    return o ? o->kind : kNoDrawing;
}

// Together with NextObjectId this walks the objects of the sheet in view in list order, from the
// back to the front, until nothing is returned.
std::optional<int> SheetControl::FirstObjectId() const {
    const auto& objects = m_book.sheet(activeSheet()).objects;
    if (objects.empty())
        return std::nullopt;
    return objects.front().id;
}

std::optional<int> SheetControl::NextObjectId(int id) const {
    const auto& objects = m_book.sheet(activeSheet()).objects;
    // The last object and an id not in the list both end the walk. Writing i + 1 < size avoids
    // taking 1 from an unsigned 0 when the list is empty.
    for (std::size_t i = 0; i + 1 < objects.size(); ++i)
        if (objects[i].id == id)
            return objects[i + 1].id;
    return std::nullopt;
}

bool SheetControl::SelectObject(int id) {
    // The id must belong to the sheet in view, so the layer is not given one it could not find
    // there. This call replaces the selection; AddObjectToSelection extends it.
    if (!m_book.sheet(activeSheet()).object(id))
        return false;
    m_layer->select(id, false);
    return true;
}

bool SheetControl::AddObjectToSelection(int id) {
    if (!m_book.sheet(activeSheet()).object(id))
        return false;
    m_layer->select(id, true);
    return true;
}

void SheetControl::clearObjectSelection() { m_layer->clearSelection(); }

namespace {

// Moves the selected objects to the front (or the back), keeping their order.
void reorder(std::vector<DrawingObject>& objects, const std::vector<int>& ids, bool front) {
    auto isSelected = [&](const DrawingObject& o) {
        return std::find(ids.begin(), ids.end(), o.id) != ids.end();
    };
    // The end of the list is the front. With objects 1, 2, 3, 4 and 1 and 3 selected, the front
    // order is 2, 4, 1, 3 and the back order 1, 3, 2, 4. A plain partition could mix up the order
    // inside the two groups.
    if (front)
        std::stable_partition(objects.begin(), objects.end(),
                              [&](const DrawingObject& o) { return !isSelected(o); });
    else
        std::stable_partition(objects.begin(), objects.end(), isSelected);
}

} // namespace

bool SheetControl::BringObjectsToFront() {
    if (SelectedObjectCount() == 0 || !editable())
        return false;
    reorder(m_book.sheet(activeSheet()).objects, m_layer->selected(), true);
    objectsChanged(QStringLiteral("Porta in primo piano"));
    return true;
}

bool SheetControl::SendObjectsToBack() {
    if (SelectedObjectCount() == 0 || !editable())
        return false;
    reorder(m_book.sheet(activeSheet()).objects, m_layer->selected(), false);
    objectsChanged(QStringLiteral("Porta in fondo"));
    return true;
}

bool SheetControl::deleteSelectedObjects() {
    if (SelectedObjectCount() == 0 || !editable())
        return false;
    const std::vector<int> ids = m_layer->selected();
    std::erase_if(m_book.sheet(activeSheet()).objects, [&](const DrawingObject& o) {
        return std::find(ids.begin(), ids.end(), o.id) != ids.end();
    });
    // The layer's selection still names the removed objects, so it is pruned before the step is
    // recorded and the layer redrawn.
    m_layer->prune();
    objectsChanged(QStringLiteral("Elimina oggetti"));
    return true;
}

int SheetControl::addObject(const DrawingObject& object) {
    const int id = m_book.sheet(activeSheet()).addObject(object);
    objectsChanged(QStringLiteral("Disegno"));
    return id;
}

// Fills in the starting text, source cells and colour of an object that is not yet in the sheet.
// The number is one more than the objects of that kind present, so with two buttons the next is
// "Pulsante 3"; after a deletion a number can come up again.
void SheetControl::prepareNewObject(DrawingObject& o) const {
    const Worksheet& ws = m_book.sheet(activeSheet());
    int same = 1;
    for (const DrawingObject& other : ws.objects)
        if (other.kind == o.kind)
            ++same;
    if (o.kind == DrawingObject::Button)
        o.text = QStringLiteral("Pulsante %1").arg(same);
    else if (o.kind == DrawingObject::CheckBox)
        o.text = QStringLiteral("Casella %1").arg(same);
    if (o.kind == DrawingObject::Chart || o.kind == DrawingObject::DropDown) {
        // The selected cells, those in use for whole lines.
        CellRange r = range0();
        if (const auto used = ws.usedRange()) {
            // Cuts the range to the used rows, but never above its own first row, so a selection
            // that starts below the data keeps one row: starting at 20 with data to 9, it ends at
            // max(9, 20) = 20. Columns go the same way.
            r.lastRow = std::min(r.lastRow, std::max(used->lastRow, r.firstRow));
            r.lastColumn = std::min(r.lastColumn, std::max(used->lastColumn, r.firstColumn));
        }
        o.source = r;
    }
    if (o.kind == DrawingObject::Rectangle || o.kind == DrawingObject::Oval ||
        o.kind == DrawingObject::Polygon)
        o.fillColor = QColor(Qt::white);
}

// To be called after the object list has been changed, so that the recorded step holds the new
// state. The layer is redrawn here because such a change does not pass through the document.
void SheetControl::objectsChanged(const QString& what) {
    m_doc->recordStep(what);
    m_layer->update();
}

// Collects what an object shows from its source cells: the numbers for a chart, the displayed
// texts for the other kinds. An object without a source gets empty content. Cells come row by row,
// so B2:C3 is read as B2, C2, B3, C3.
drawingpainter::Content SheetControl::objectContent(const DrawingObject& o) const {
    drawingpainter::Content c;
    if (!o.source)
        return c;
    const Worksheet& ws = m_book.sheet(activeSheet());
    const CellRange& r = *o.source;
    // Only the cells the sheet has: a whole column costs nothing more.
    for (auto it = ws.cells().lower_bound(Worksheet::key(r.firstRow, 0));
         it != ws.cells().end() && Worksheet::rowOf(it->first) <= r.lastRow; ++it) {
        const int col = Worksheet::columnOf(it->first);
        // The keys run through complete rows, so cells to the left and right of the source turn up
        // between its own.
        if (col < r.firstColumn || col > r.lastColumn)
            continue;
        if (o.kind == DrawingObject::Chart) {
            // Texts, errors and empty cells are left out of a chart rather than counted as 0, so
            // the later values move up.
            if (it->second.value.type == CellValue::Type::Number)
                c.values.push_back(it->second.value.number);
        } else {
            c.labels << m_doc->displayText(activeSheet(), Worksheet::rowOf(it->first), col);
        }
        // Tested after adding, so the content ends at 201 entries at the latest.
        if (c.values.size() > 200 || c.labels.size() > 200)
            break;
    }
    return c;
}

void SheetControl::setDrawingMode(int mode) {
    m_drawingMode = mode;
    // Starting to draw drops the object selection. Leaving the mode keeps it, so an object just
    // drawn can stay selected.
    if (mode != kNoDrawing)
        m_layer->clearSelection();
}
