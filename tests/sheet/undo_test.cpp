/*
 * Checks that the history of a SheetDocument takes edits back and brings them again exactly. The
 * tests build an Opened, whose constructor fills two sheets and then starts the history, so that
 * steps count from zero. A table of edits feeds one test that compares whole copies of the
 * workbook before and after the edit, its undo and its redo. The other tests follow failed edits,
 * formula values, the saved state, the view and nested steps. A copy for comparison has to be
 * taken before the edit, because the document changes the workbook in place.
 */
#include "sheet/sheetdocument.h"
#include "workbook/workbook.h"

#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A class workbook with formulas across two sheets, a name and a drawing,
// its history starting empty as after opening it.
struct Opened {
    Workbook book;
    // Works on the book above, which therefore has to be declared first: members are built in the
    // order they stand in and destroyed in reverse.
    SheetDocument doc{book};

    Opened() {
        for (const auto& [a1, text] : {std::pair{"A1", "4"},
                                       {"A2", "2"},
                                       {"A3", "9"},
                                       {"A4", "1"},
                                       {"B1", "Rossi"},
                                       {"B2", "Bianchi"},
                                       {"B3", "Verdi"},
                                       {"B4", "Neri"},
                                       {"C1", "=A1*2"},
                                       {"D1", "=SUM(A1:A4)"},
                                       {"A6", "voti"}})
            type(a1, text);
        book.addSheet();
        // Reads across sheets: A1 of the first sheet is 4, so this cell shows 5 and has to follow
        // when that A1 changes or is taken back.
        type("A1", "=Foglio1!A1+1", 1);
        book.names.push_back({QStringLiteral("Totale"), QStringLiteral("Foglio1!$D$1")});
        DrawingObject o;
        o.kind = DrawingObject::Rectangle;
        o.left = 1;
        o.top = 1;
        o.right = 3;
        o.bottom = 4;
        book.sheet(0).addObject(o);
        book.sheet(0).setColumnWidth(1, 12 * 256);
        // The name, the drawing and the width above went straight into the book, past the
        // document. Both calls therefore come after the last of the setup: the tests expect a
        // history with no steps and an unmodified document from here on.
        doc.reset();
        doc.startHistory();
    }
    // Types through the document as a user would, so after startHistory a call that changes
    // something is a step. A failed assertion leaves just this helper, not the test that called
    // it, which goes on with the failure noted. The parsed row and column count from 0: "A2" is
    // row 1, column 0.
    void type(const char* a1, const char* text, int sheet = 0) {
        const auto r = CellRange::parse(QString::fromLatin1(a1));
        ASSERT_TRUE(r);
        ASSERT_TRUE(doc.setInput(sheet, r->firstRow, r->firstColumn, QString::fromUtf8(text)));
    }
    // The text as displayed, so for a formula its result and not its source. The parse is not
    // checked here, so a1 has to be a valid reference; range below needs the same.
    std::string shown(const char* a1, int sheet = 0) const {
        const auto r = CellRange::parse(QString::fromLatin1(a1));
        return doc.displayText(sheet, r->firstRow, r->firstColumn).toStdString();
    }
    static CellRange range(const char* a1) { return *CellRange::parse(QString::fromLatin1(a1)); }
};

// The workbook as a file keeps it; the sheet in view is no edit.
Workbook content(Workbook book) {
    // The book came by value, so this touches the copy and the open workbook keeps its sheet in
    // view.
    book.activeSheet = 0;
    return book;
}

// One row of the table below. The edit has to change the content and leave exactly one step on a
// freshly built Opened, or the test stops at that row.
struct EditCase {
    const char* name;
    const char* step; // how the history names it
    std::function<void(Opened&)> edit;
};

// Sheets, rows and columns given as numbers count from 0: deleteRows(0, 0, 2) starts at the top
// row of the first sheet and takes two rows.
const EditCase kEdits[] = {
    {"type a number", "Digitazione", [](Opened& o) { o.type("A2", "7"); }},
    {"type a formula", "Digitazione", [](Opened& o) { o.type("E1", "=C1+D1"); }},
    {"empty a cell", "Digitazione", [](Opened& o) { o.type("A1", ""); }},
    {"clear all", "Cancella",
     [](Opened& o) { o.doc.clear(0, Opened::range("A1:C2"), SheetDocument::ClearKind::All); }},
    {"clear contents", "Cancella",
     [](Opened& o) { o.doc.clear(0, Opened::range("A1:D4"), SheetDocument::ClearKind::Contents); }},
    {"fill down", "Riempi in giù", [](Opened& o) { o.doc.fillDown(0, Opened::range("C1:C4")); }},
    {"fill right", "Riempi a destra",
     [](Opened& o) { o.doc.fillRight(0, Opened::range("A1:E1")); }},
    {"insert rows", "Inserisci righe", [](Opened& o) { o.doc.insertRows(0, 1, 2); }},
    {"delete rows", "Elimina righe", [](Opened& o) { o.doc.deleteRows(0, 0, 2); }},
    {"insert columns", "Inserisci colonne", [](Opened& o) { o.doc.insertColumns(0, 0, 1); }},
    {"delete columns", "Elimina colonne", [](Opened& o) { o.doc.deleteColumns(0, 1, 1); }},
    {"insert cells", "Inserisci celle",
     [](Opened& o) { o.doc.insertCells(0, Opened::range("A2:A3"), true); }},
    {"delete cells", "Elimina celle",
     [](Opened& o) { o.doc.deleteCells(0, Opened::range("A1:B1"), false); }},
    {"sort", "Ordina",
     [](Opened& o) {
         // The numbers of column A, 4, 2, 9, 1, run neither up nor down, so sorting by them moves
         // cells and the check that something changed can hold.
         o.doc.sort(
             0, Opened::range("A1:C4"), true,
             {SheetDocument::SortKey{0, true}, SheetDocument::SortKey{}, SheetDocument::SortKey{}});
     }},
    {"insert a sheet", "Inserisci foglio", [](Opened& o) { o.doc.insertSheet(0); }},
    {"delete a sheet", "Elimina foglio", [](Opened& o) { o.doc.deleteSheet(0); }},
    {"rename a sheet", "Rinomina foglio",
     [](Opened& o) { o.doc.renameSheet(0, QStringLiteral("Voti")); }},
    {"paste a copy", "Incolla",
     [](Opened& o) {
         // Copying must leave no step of its own: copy and paste together are expected to count as
         // one.
         const auto clip = o.doc.copy(0, Opened::range("A1:C2"), false);
         o.doc.paste(0, 10, 3, clip);
     }},
    {"paste what was cut", "Incolla",
     [](Opened& o) {
         const auto clip = o.doc.copy(0, Opened::range("A1:A4"), true);
         // The cut cells lie on sheet 0 and the target on sheet 1, so this one step has to cover
         // both sheets.
         o.doc.paste(1, 5, 5, clip);
     }},
    {"paste 1,000 cells of text", "Incolla",
     [](Opened& o) {
         QString text;
         for (int r = 0; r < 100; ++r) {
             QStringList fields;
             for (int c = 0; c < 10; ++c)
                 fields << QString::number(r * 10 + c);
             text += fields.join(u'\t') + QStringLiteral("\r\n");
         }
         o.doc.pasteText(0, 0, 0, text);
     }},
    {"replace all", "Sostituisci tutto",
     [](Opened& o) { o.doc.replaceAll(0, QStringLiteral("i"), QStringLiteral("y"), {}); }},
    {"a window's edit of formats, sizes, objects and names", "Formato",
     [](Opened& o) {
         // Edits made directly on the book do not pass through the document, so this object has to
         // be alive around them. It closes the step when the lambda ends and its destructor runs.
         const SheetDocument::Step step(o.doc, QStringLiteral("Formato"));
         Worksheet& ws = o.book.sheet(0);
         ws.cellAt(0, 0).format.font.bold = true;
         ws.setColumnWidth(0, 20 * 256);
         ws.setRowHidden(2, true);
         ws.page.landscape = true;
         ws.objects.front().left = 5;
         o.book.names.push_back({QStringLiteral("Voti"), QStringLiteral("Foglio1!$A$1:$A$4")});
         // Adds no second step and its text is not used: the test expects a single step that
         // carries the name given to the Step above.
         o.doc.recordStep(QStringLiteral("inside the step: recorded by the step"));
     }},
};

TEST(SheetUndo, EveryEditIsOneStepThatUndoesAndRedoesExactly) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        // Built anew for each row of the table, so neither content nor history carries over from
        // the edit before.
        Opened o;
        const Workbook before = content(o.book);
        c.edit(o);
        const Workbook after = content(o.book);
        // Without a change the comparisons after undo and redo would hold whatever the history
        // did, so the test stops here first.
        ASSERT_FALSE(before == after) << "the edit changed nothing";
        ASSERT_EQ(o.doc.history().count(), 1);
        EXPECT_EQ(o.doc.history().undoText().toStdString(), c.step);
        EXPECT_TRUE(o.doc.isModified());

        o.doc.history().undo();
        EXPECT_TRUE(content(o.book) == before);
        // Undoing the sole step returns the history to the point where it started, which counts as
        // unmodified; the redo leaves that point again.
        EXPECT_FALSE(o.doc.isModified());
        o.doc.history().redo();
        EXPECT_TRUE(content(o.book) == after);
        EXPECT_TRUE(o.doc.isModified());
        // And back again, twice over: a step can be taken back any time.
        o.doc.history().undo();
        EXPECT_TRUE(content(o.book) == before);
        o.doc.history().redo();
        EXPECT_TRUE(content(o.book) == after);
    }
}

// Covers two ways to leave no step: calls that are refused and return false, and calls that
// succeed but change nothing. Both must keep the count at 0 and the document unmodified.
TEST(SheetUndo, FailedOrEmptyEditsLeaveNoStep) {
    Opened o;
    EXPECT_FALSE(o.doc.deleteRows(0, -5, 0));
    EXPECT_FALSE(o.doc.setInput(0, 0, 0, QStringLiteral("=SUM(")));
    EXPECT_FALSE(o.doc.renameSheet(0, QStringLiteral("a/b")));
    // The helper asserts that setInput returns true, so this one is accepted, yet the cell already
    // holds 4 and nothing is recorded.
    o.type("A1", "4"); // what it was
    o.doc.recordStep(QStringLiteral("niente"));
    EXPECT_EQ(o.doc.history().count(), 0);
    EXPECT_FALSE(o.doc.isModified());
}

// Follows values through a chain of formulas: C1 doubles A1, D1 adds A1 to A4, and A1 of the
// second sheet adds 1 to A1 of the first. With A1 at 10 they become 20, 10 + 2 + 9 + 1 = 22 and
// 11.
TEST(SheetUndo, DependentFormulasGetTheirValuesBackAndStayLive) {
    Opened o;
    EXPECT_EQ(o.shown("D1"), "16");
    EXPECT_EQ(o.shown("A1", 1), "5");
    o.type("A1", "10");
    EXPECT_EQ(o.shown("C1"), "20");
    EXPECT_EQ(o.shown("D1"), "22");
    EXPECT_EQ(o.shown("A1", 1), "11");
    o.doc.history().undo();
    EXPECT_EQ(o.shown("A1"), "4");
    EXPECT_EQ(o.shown("C1"), "8");
    EXPECT_EQ(o.shown("D1"), "16");
    EXPECT_EQ(o.shown("A1", 1), "5");
    // The formulas still follow their cells after the undo.
    o.type("A2", "3");
    // 4 + 3 + 9 + 1: restored values alone would not be enough, the link from D1 to its cells has
    // to work again as well.
    EXPECT_EQ(o.shown("D1"), "17");
    // A deleted row taken back: the sum reads its cells again.
    o.doc.deleteRows(0, 2, 1);
    // Row index 2 held the 9, so 17 - 9 = 8 is left. After the undo the range covers four cells
    // again, and changing A3 from 9 to 1 gives 9.
    EXPECT_EQ(o.shown("D1"), "8");
    o.doc.history().undo();
    EXPECT_EQ(o.shown("D1"), "17");
    o.type("A3", "1");
    EXPECT_EQ(o.shown("D1"), "9");
}

// Checks isModified against the place in the history that was last saved, and that the signal is
// sent when the answer changes, not at each step.
TEST(SheetUndo, UnsavedChangesFollowTheHistory) {
    Opened o;
    QList<bool> told;
    QObject::connect(&o.doc, &SheetDocument::modifiedChanged, [&](bool m) { told << m; });
    o.type("A1", "1");
    o.type("A2", "5");
    EXPECT_TRUE(o.doc.isModified());
    o.doc.markSaved(); // saving keeps the history
    EXPECT_FALSE(o.doc.isModified());
    EXPECT_EQ(o.doc.history().count(), 2);
    o.doc.history().undo();
    EXPECT_TRUE(o.doc.isModified());
    o.doc.history().redo();
    EXPECT_FALSE(o.doc.isModified()); // back at what was saved
    o.doc.history().undo();
    o.doc.history().undo();
    EXPECT_TRUE(o.doc.isModified());
    // Both steps were undone, so a new one drops them, and the saved place after the second goes
    // with them. Undoing the new step returns to the start, which is not what was saved.
    o.type("A3", "3"); // a new branch: the saved state cannot come back
    o.doc.history().undo();
    EXPECT_TRUE(o.doc.isModified());
    // First edit true, save false, undo true, redo to the saved place false, undo true. The second
    // edit, the further undo and the new branch keep the answer as it was and send nothing.
    EXPECT_EQ(told, (QList<bool>{true, false, true, false, true}));
    // A change the history does not see still leaves the workbook unsaved.
    o.doc.markSaved();
    // The history stands exactly at its saved place here, so isModified has to remember this mark
    // besides comparing places.
    o.doc.markModified();
    EXPECT_TRUE(o.doc.isModified());
}

// The zoom is kept in the sheet next to the cells, yet undo and redo must neither record it nor
// set it back: what the user sees last stays.
TEST(SheetUndo, TheViewIsNoEditAndStaysAsItIs) {
    Opened o;
    o.type("A1", "1");
    o.book.sheet(0).zoom = 150; // zoomed after the edit
    o.doc.history().undo();
    EXPECT_EQ(o.book.sheet(0).zoom, 150);
    EXPECT_EQ(o.shown("A1"), "4");
    o.book.sheet(0).zoom = 75;
    o.doc.recordStep(QStringLiteral("Zoom"));
    EXPECT_EQ(o.doc.history().count(), 1); // nothing recorded for the zoom
    // The count would also be 1 if a new step had replaced the undone one. That this redo still
    // turns A1 from 4 into 1 shows that none did.
    o.doc.history().redo();
    EXPECT_EQ(o.book.sheet(0).zoom, 75);
    EXPECT_EQ(o.shown("A1"), "1");
}

// Typing, inserting a row and inserting a sheet would each be a step alone. Inside an open Step
// they join it, and one undo takes back the three.
TEST(SheetUndo, NestedEditsAreOneStepNamedByTheOutermost) {
    Opened o;
    {
        // The inner block is needed: the step is recorded when this object goes out of scope, so
        // the count can be checked after the brace and not before.
        const SheetDocument::Step step(o.doc, QStringLiteral("Incolla"));
        o.type("A1", "1");
        o.doc.insertRows(0, 0, 1);
        o.doc.insertSheet(2);
    }
    ASSERT_EQ(o.doc.history().count(), 1);
    EXPECT_EQ(o.doc.history().undoText(), QStringLiteral("Incolla"));
    o.doc.history().undo();
    EXPECT_EQ(o.book.sheetCount(), 2);
    EXPECT_EQ(o.shown("A1"), "4");
}

} // namespace
