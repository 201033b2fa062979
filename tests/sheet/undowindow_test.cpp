/*
 * Drives the sheet editor's window by menu items, toolbar buttons, keys and mouse, and checks that
 * its commands become steps which the Edit menu names, undoes and redoes. UndoEditor fills a small
 * sheet and starts the history, then a table of commands is run on fresh editors and compared by
 * whole workbooks. Further tests check what the window shows after an undo: buttons, sizes, hidden
 * rows, cursor and sheet in view. The last one saves, reopens, edits, undoes and saves again, and
 * compares the two files byte by byte.
 */
#include "editorfixture.h"
#include "sheet/ui/keyedtoolbar.h"
#include "sheet/ui/modexcel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The cells are typed through the window, which would leave steps behind, so startHistory has to
// come last. C1 then shows 4 + 2 + 9 = 15.
struct UndoEditor : SheetEditor {
    UndoEditor() {
        for (const auto& [a1, text] : {std::pair{"A1", "4"},
                                       {"A2", "2"},
                                       {"A3", "9"},
                                       {"B1", "Rossi"},
                                       {"B2", "Bianchi"},
                                       {"B3", "Verdi"},
                                       {"C1", "=SUM(A1:A3)"}})
            type(a1, text);
        ss().document().startHistory(); // as if just opened
    }
    QAction* item(const char* name) { return f->item(QString::fromLatin1(name)); }
    QUndoStack& history() { return ss().document().history(); }
    // A drag of the mouse on the grid, at places given in cells from 0.
    void drag(QPoint from, QPoint to) {
        QWidget* viewport = ss().table()->viewport();
        for (const auto& [type, at] : {std::pair{QEvent::MouseButtonPress, from},
                                       {QEvent::MouseMove, to},
                                       {QEvent::MouseButtonRelease, to}}) {
            // Qt gives the buttons as they are after the event: the left one counts as held on
            // press and move, and no longer on release. The button that caused the event is a
            // separate value, which is none for a move.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease
                                              ? Qt::NoButton
                                              : Qt::MouseButtons(Qt::LeftButton);
            QMouseEvent e(type, at, viewport->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
            // Delivered before the call returns and not taken over by Qt, so the event can live on
            // the stack and the three arrive in order.
            QApplication::sendEvent(viewport, &e);
        }
    }
    // Turns a cell counted from 0 into a viewport pixel, the unit drag passes on. The 3 pixels
    // keep the point inside the cell, off the border where a drag could mean something else. at(1,
    // 1) lies in B2.
    QPoint at(int column, int row) {
        return QPoint(ss().table()->columnViewportPosition(column) + 3,
                      ss().table()->rowViewportPosition(row) + 3);
    }
    // A copy with the first sheet in view, so that a command which switches sheets, or an undo
    // which does, makes no difference to the comparison.
    Workbook content() {
        Workbook b = ss().book();
        b.activeSheet = 0;
        return b;
    }
};

// One command of the window. The text in undo has to begin with "&Annulla", since the test cuts
// that part off to build the text expected for the redo item.
struct WindowCase {
    const char* name;
    const char* undo; // the Edit menu's item after it
    std::function<void(UndoEditor&)> edit;
};

// Several commands select cells or copy before they act. Neither may leave a step, because the
// test expects a count of 1 afterwards.
const WindowCase kWindowEdits[] = {
    {"paste", "&Annulla Incolla",
     [](UndoEditor& e) {
         e.select("A1:B3");
         e.item("mnuEditCopy")->trigger();
         e.select("E5");
         e.item("mnuEditPast")->trigger();
     }},
    {"fill down", "&Annulla Riempi in giù",
     [](UndoEditor& e) {
         e.select("B1:B3");
         e.item("mnuEditFillDown")->trigger();
     }},
    {"clear", "&Annulla Cancella tutto",
     [](UndoEditor& e) {
         e.select("A1:B2");
         e.item("mnuEditClearAll")->trigger();
     }},
    {"insert rows", "&Annulla Inserisci righe",
     [](UndoEditor& e) {
         e.select("A2");
         e.item("mnuInsertRows")->trigger();
     }},
    {"insert a sheet", "&Annulla Inserisci foglio",
     [](UndoEditor& e) { e.item("mnuInsertWorksheet")->trigger(); }},
    {"sort from the toolbar", "&Annulla Ordina",
     [](UndoEditor& e) {
         e.select("A1:B3");
         e.f->tlbStandard()->click(QStringLiteral("SortD"));
     }},
    {"bold from the toolbar", "&Annulla Grassetto",
     [](UndoEditor& e) {
         e.select("A1:C3");
         e.f->tlbFormat()->click(QStringLiteral("Bold"));
     }},
    {"hide rows", "&Annulla Nascondi righe",
     [](UndoEditor& e) {
         e.select("A2:A3");
         e.item("mnuFormatRowHide")->trigger();
     }},
    {"fit column widths", "&Annulla Adatta Larghezza",
     [](UndoEditor& e) {
         e.select("A1:C3");
         e.item("mnuFormatColumnAutoFit")->trigger();
     }},
    {"print area", "&Annulla Imposta Area di Stampa",
     [](UndoEditor& e) {
         e.select("A1:B2");
         e.item("mnuFormatPrintArea")->trigger();
     }},
    {"column width", "&Annulla Larghezza colonne",
     [](UndoEditor& e) { e.ss().setColumnWidth(2, 20 * 256); }},
    {"draw a rectangle", "&Annulla Disegno",
     [](UndoEditor& e) {
         // Goes through the editor, as the column width above does, and not straight into the
         // book, so that the editor records the step and names it.
         DrawingObject o;
         o.kind = DrawingObject::Rectangle;
         o.right = 2;
         o.bottom = 3;
         e.ss().addObject(o);
     }},
};

// Runs each command on a new editor and goes once around: before, command, undo, redo. The two
// menu items are fetched once, and their text and enabled state are expected to follow the history
// without the menu being opened.
TEST(SheetUndoWindow, EachCommandIsOneStepOfTheEditMenu) {
    for (const WindowCase& c : kWindowEdits) {
        SCOPED_TRACE(c.name);
        UndoEditor e;
        QAction* undo = e.item("mnuEditUndo");
        QAction* redo = e.item("mnuEditRedo");
        ASSERT_TRUE(undo && redo);
        // Filling the cells came before startHistory, so there is nothing to take back yet.
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        const Workbook before = e.content();
        c.edit(e);
        const Workbook after = e.content();
        ASSERT_FALSE(before == after);
        EXPECT_EQ(e.history().count(), 1);
        EXPECT_EQ(undo->text().toStdString(), c.undo);
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());

        undo->trigger();
        EXPECT_TRUE(e.content() == before);
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_TRUE(redo->isEnabled());
        // The prefix "&Annulla" is 8 characters, so "&Annulla Incolla" leaves " Incolla" and the
        // redo item has to read "&Ripeti Incolla".
        EXPECT_EQ(redo->text().toStdString(), "&Ripeti" + std::string(c.undo).substr(8));
        EXPECT_FALSE(e.ss().document().isModified());
        redo->trigger();
        EXPECT_TRUE(e.content() == after);
        EXPECT_TRUE(e.ss().document().isModified());
    }
}

// Checks where the two items stand and that, with an empty history, their texts name no step; then
// the keys, sent to the grid itself.
TEST(SheetUndoWindow, MenuAndToolbarItemsAndKeys) {
    UndoEditor e;
    QAction* undo = e.item("mnuEditUndo");
    QAction* redo = e.item("mnuEditRedo");
    // At the top of the Edit menu, and on the toolbar right after Paste.
    const auto items = e.f->menu(QStringLiteral("mnuEdit"))->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0], undo);
    EXPECT_EQ(items[1], redo);
    EXPECT_EQ(undo->text(), QStringLiteral("&Annulla"));
    EXPECT_EQ(redo->text(), QStringLiteral("&Ripeti"));
    const auto bar = e.f->tlbStandard()->actions();
    const auto paste = bar.indexOf(e.f->tlbStandard()->button(QStringLiteral("Paste")));
    ASSERT_GE(paste, 0);
    // QList::value gives a null pointer past the end, so a missing item fails the comparison
    // instead of reading outside the list.
    EXPECT_EQ(bar.value(paste + 1), undo);
    EXPECT_EQ(bar.value(paste + 2), redo);
    // The numbered positions stay where they were: Painter is 11.
    EXPECT_EQ(e.f->tlbStandard()->key(11), QStringLiteral("Painter"));

    // Ctrl+Z and Ctrl+Y in the sheet.
    e.type("A1", "10");
    // A1 went from 4 to 10, so C1 is 10 + 2 + 9 = 21. The undo has to bring back the result 15
    // along with the typed 4.
    EXPECT_EQ(e.ss().document().displayText(0, 0, 2), QStringLiteral("21"));
    QWidget* grid = e.ss().table();
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.ss().document().displayText(0, 0, 0), QStringLiteral("4"));
    EXPECT_EQ(e.ss().document().displayText(0, 0, 2), QStringLiteral("15"));
    EXPECT_FALSE(undo->isEnabled());
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.ss().document().displayText(0, 0, 2), QStringLiteral("21"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST(SheetUndoWindow, ButtonsAndBoxesFollowTheDocumentWithoutTheTimer) {
    UndoEditor e;
    e.f->Timer1()->stop(); // what follows is told by signals
    e.select("A1");
    e.f->tlbFormat()->click(QStringLiteral("Bold"));
    EXPECT_EQ(e.f->tlbFormat()->value(3), 1);
    e.f->cboFontSize()->setEditText(QStringLiteral("18"));
    // Setting the text of the box does not reach the cells by itself; this call applies it and
    // makes the second step, after the bold one.
    e.f->cboFontSizeCommit();
    EXPECT_EQ(e.history().undoText(), QStringLiteral("Dimensione carattere"));
    // Steps come back last first: this undo returns the size and the next one the bold, and each
    // time the matching control has to follow.
    e.history().undo();
    EXPECT_EQ(e.f->cboFontSize()->currentText(), QStringLiteral("10"));
    e.history().undo();
    EXPECT_EQ(e.f->tlbFormat()->value(3), 0); // the undone bold lifts its button
    e.history().redo();
    EXPECT_EQ(e.f->tlbFormat()->value(3), 1);

    // A polygon selected: its point editing button, with no timer tick.
    DrawingObject o;
    o.kind = DrawingObject::Polygon;
    o.right = 2;
    o.bottom = 2;
    const int id = e.ss().addObject(o);
    // Adding an object does not select it, so the button stays off until SelectObject. While an
    // object is selected the format toolbar is off, and it comes back once the selection is
    // cleared.
    EXPECT_FALSE(e.f->tlbDraw()->isPositionEnabled(1));
    e.ss().SelectObject(id);
    EXPECT_TRUE(e.f->tlbDraw()->isPositionEnabled(1));
    EXPECT_FALSE(e.f->tlbFormat()->isEnabled());
    e.ss().clearObjectSelection();
    EXPECT_TRUE(e.f->tlbFormat()->isEnabled());
    // Copying enables the paste button at once.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(e.f->tlbStandard()->isPositionEnabled(10));
    e.select("A1");
    e.item("mnuEditCopy")->trigger();
    EXPECT_TRUE(e.f->tlbStandard()->isPositionEnabled(10));
}

// The editor's setters count rows and columns from 1, the grid from 0: setRowHeight(3) shows at
// grid row 2, setColumnWidth(2) at grid column 1, and A5 at grid row 4. Three steps are made and
// taken back in reverse, with the grid checked after each.
TEST(SheetUndoWindow, TheGridShowsUndoneSizesAndHiddenLines) {
    UndoEditor e;
    SheetTable* grid = e.ss().table();
    const int row = grid->rowHeight(2);
    const int column = grid->columnWidth(1);
    e.ss().setRowHeight(3, 40 * 20);
    e.ss().setColumnWidth(2, 30 * 256);
    e.select("A5:A6");
    e.item("mnuFormatRowHide")->trigger();
    // The new sizes must really differ from the old ones, or the checks after the undo would prove
    // nothing.
    ASSERT_GT(grid->rowHeight(2), row);
    ASSERT_GT(grid->columnWidth(1), column);
    ASSERT_TRUE(grid->isRowHidden(4));
    e.history().undo();
    EXPECT_FALSE(grid->isRowHidden(4));
    e.history().undo();
    EXPECT_EQ(grid->columnWidth(1), column);
    e.history().undo();
    EXPECT_EQ(grid->rowHeight(2), row);
    e.history().redo();
    EXPECT_GT(grid->rowHeight(2), row);
    // The cursor stays where it was.
    e.type("C3", "x");
    e.history().undo();
    EXPECT_EQ(e.ss().ActiveRow(), 3);
    EXPECT_EQ(e.ss().ActiveColumn(), 3);
    e.select("B2:D4");
    e.item("mnuEditClearAll")->trigger();
    e.history().undo();
    const RangeRef r = e.ss().SelectionRange(0);
    EXPECT_EQ(e.ss().SelectionCount(), 1);
    // B2:D4 counted from 1. The undo of the clearing has to leave the same single block selected.
    EXPECT_EQ(std::tuple(r.FirstRow, r.FirstColumn, r.LastRow, r.LastColumn),
              std::tuple(2, 2, 4, 4));
}

TEST(SheetUndoWindow, UndoingASheetStepShowsThatSheet) {
    UndoEditor e;
    e.item("mnuInsertWorksheet")->trigger();
    // Asked for and not assumed, so the test holds whether the new sheet comes before or after the
    // first one.
    const int added = e.ss().activeSheet();
    e.type("A1", "x");
    // Turns to the other sheet, so that the undo has to switch back to show the cell it changed.
    e.ss().setActiveSheet(added == 0 ? 1 : 0);
    e.history().undo();
    EXPECT_EQ(e.ss().activeSheet(), added);
    e.history().undo(); // the sheet goes; the view stays on a sheet that is
    EXPECT_EQ(e.ss().book().sheetCount(), 1);
    EXPECT_EQ(e.ss().activeSheet(), 0);
    EXPECT_EQ(e.ss().document().displayText(0, 0, 0), QStringLiteral("4"));
}

// The strictest check of undo: anything it fails to restore and that reaches the file, down to a
// format or an object, makes the two files differ.
TEST(SheetUndoWindow, SavedReopenedEditedUndoneAndSavedAgainIsTheSameFile) {
    UndoEditor e;
    const QString first = e.home.path("primo.xls");
    e.ui().files.push_back(first);
    // Writes to the path queued just before, and the same path is opened again next. A return of 0
    // is taken as success.
    ASSERT_EQ(mod_excel::SaveWorkbookAs(*e.f), 0);
    // The edits start from the workbook as read from the file, not as typed, so the second save
    // writes what the first one left behind.
    mod_excel::OpenWorkbook(*e.f, first);
    ASSERT_FALSE(e.ss().document().isModified());

    e.type("D1", "=A1*3");
    e.select("A1:B3");
    e.item("mnuEditCopy")->trigger();
    e.select("F2");
    e.item("mnuEditPast")->trigger();
    e.select("A1:B3");
    e.f->tlbStandard()->click(QStringLiteral("SortA"));
    e.select("A2:IV2");
    // The item's text depends on the selection and is brought up to date when the menu is about to
    // show. The menu is not opened here, so the signal is sent by hand. IV is the last column of
    // an xls sheet, which makes the selection a whole row.
    emit e.f->menu(QStringLiteral("mnuEdit"))->aboutToShow();
    ASSERT_EQ(e.item("mnuEditDelete")->text(), QStringLiteral("&Elimina Righe"));
    e.item("mnuEditDelete")->trigger();
    e.f->tlbDraw()->click(QStringLiteral("Rectangle"));
    // The button above chose the tool; the drag from B2 to D5 then creates the object, as one
    // step.
    e.drag(e.at(1, 1), e.at(3, 4));
    ASSERT_EQ(e.ss().book().sheet(0).objects.size(), 1U);
    // With an object selected the format toolbar is off, so the selection has to go before Bold
    // can be clicked.
    e.ss().clearObjectSelection();
    e.select("A1:C2");
    e.f->tlbFormat()->click(QStringLiteral("Bold"));
    // The formula, the paste, the sort, the deleted row, the rectangle and the bold. Selecting,
    // copying and clearing the object selection add nothing.
    EXPECT_EQ(e.history().count(), 6);
    EXPECT_TRUE(e.ss().document().isModified());
    while (e.item("mnuEditUndo")->isEnabled())
        e.item("mnuEditUndo")->trigger();
    EXPECT_FALSE(e.ss().document().isModified());

    const QString second = e.home.path("secondo.xls");
    e.ui().files.push_back(second);
    ASSERT_EQ(mod_excel::SaveWorkbookAs(*e.f), 0);
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // Equal to the last byte, which also asks that the writer puts nothing into a file that
    // changes from one save to the next, such as the time.
    EXPECT_TRUE(a.readAll() == b.readAll());

    // Redone all, the edits are back.
    while (e.item("mnuEditRedo")->isEnabled())
        e.item("mnuEditRedo")->trigger();
    EXPECT_EQ(e.ss().book().sheet(0).objects.size(), 1U);
    EXPECT_EQ(e.ss().document().inputText(0, 0, 3), QStringLiteral("=A1*3"));
}

} // namespace
