/*
 * Exercises the drawing objects of a sheet by driving the real editor and then reading the model
 * behind it. Synthesized mouse and key events, toolbar clicks and menu actions go in through the
 * Editor helper, which turns cell coordinates into viewport pixels; the results are read from the
 * sheet's object list and from the control's selection. A menu's aboutToShow is emitted before its
 * items are checked, and a toolbar mode is set before the mouse moves. Other tests work without a
 * window: they write and reread workbooks, or insert and delete rows and columns under an object.
 */
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "editorfixture.h"
#include "oracle.h"
#include "pdfcheck.h"
#include "sheet/sheetdocument.h"
#include "sheet/ui/drawinglayer.h"
#include "sheet/ui/frmexcel.h"
#include "sheet/ui/keyedtoolbar.h"
#include "sheet/ui/sheetcontrol.h"
#include "sheet/ui/sheettable.h"
#include "testhome.h"
#include "workbook/workbookfile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The editor, with the mouse on its grid.
struct Editor : SheetEditor {
    // Looked up afresh at each call, so it follows the active sheet.
    Worksheet& sheet() { return ss().book().sheet(ss().activeSheet()); }
    QWidget* viewport() { return ss().table()->viewport(); }
    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Follows Qt's convention for mouse events: the held buttons describe the state after the
        // event, so a release reports none, while a move names no button of its own but still
        // reports the left one as held. Without that a move would look like hovering, not
        // dragging.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, at, viewport()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, mods);
        // sendEvent delivers at once instead of queueing, so the event may live on the stack and a
        // test can check the outcome on the next line.
        QApplication::sendEvent(viewport(), &e);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The move comes in two steps, first to the midpoint and then to the end, so the code
        // under test sees a position on the way as a real drag would give. From (10, 10) to (50,
        // 30) the moves are at (30, 20) and (50, 30).
        mouse(QEvent::MouseButtonPress, from, mods);
        mouse(QEvent::MouseMove, (from + to) / 2, mods);
        mouse(QEvent::MouseMove, to, mods);
        mouse(QEvent::MouseButtonRelease, to, mods);
    }
    // The viewport point at a place given in cells (column, row from 0).
    QPoint at(double column, double row) {
        // The whole part picks the cell and the fraction a share of its width or height: column
        // 3.5 is the left edge of column 3 plus half of that column's width. The result is in
        // whole pixels and relative to the current scroll position.
        const int c = int(column);
        const int r = int(row);
        return QPoint(ss().table()->columnViewportPosition(c) +
                          int((column - c) * ss().table()->columnWidth(c)),
                      ss().table()->rowViewportPosition(r) +
                          int((row - r) * ss().table()->rowHeight(r)));
    }
    // Draws with a button of the drawing toolbar.
    int draw(const char* key, QPoint from, QPoint to) {
        // The click sets the drawing mode that the drag then uses, so the order matters. The new
        // object is expected to be left selected, which is how its id is found.
        f->tlbDraw()->click(QString::fromLatin1(key));
        drag(from, to);
        return ss().SelectedObjectId(0);
    }
};

} // namespace

// Each pass draws one kind and checks it in both the model and the control. An object is two rows
// high and the next starts three rows further down (1 to 3, 4 to 6, and so on), so no drag begins
// on an object already drawn.
TEST(DrawingObjects, DrawnWithTheMouseInTheirMode) {
    Editor e;
    const struct {
        const char* key;
        int kind;
    } kinds[] = {{"Line", 1},   {"Rectangle", 2}, {"Oval", 3},     {"Arc", 4},
                 {"Button", 7}, {"Checkbox", 9},  {"Listbox", 10}, {"Chart", 5}};
    double row = 1;
    for (const auto& k : kinds) {
        const int id = e.draw(k.key, e.at(1, row), e.at(3.5, row + 2));
        ASSERT_NE(id, 0) << k.key;
        const DrawingObject* o = e.sheet().object(id);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->kind, k.kind);
        EXPECT_EQ(e.ss().ObjectType(id), k.kind);
        // Mouse points are whole pixels, so the corners come back near the requested fractions and
        // not exactly on them.
        EXPECT_NEAR(o->left, 1, 0.05) << k.key;
        EXPECT_NEAR(o->right, 3.5, 0.05) << k.key;
        EXPECT_NEAR(o->top, row, 0.1) << k.key;
        EXPECT_NEAR(o->bottom, row + 2, 0.1) << k.key;
        // The mode ends with the object drawn, and its button goes up.
        EXPECT_EQ(e.ss().DrawingMode(), 0);
        // Toolbar positions count from 1, so the count itself is a valid position.
        for (int p = 3; p <= e.f->tlbDraw()->count(); ++p)
            EXPECT_EQ(e.f->tlbDraw()->value(p), 0) << k.key;
        EXPECT_EQ(e.ss().SelectedObjectCount(), 1);
        EXPECT_EQ(e.ss().SelectionCount(), 0); // the object is the selection
        row += 3;
    }
    EXPECT_EQ(e.sheet().objects.size(), 8u);
    EXPECT_TRUE(e.ss().document().isModified());
    // A line drawn upwards to the left keeps its direction.
    const int up = e.draw("Line", e.at(4, 4), e.at(2, 2));
    // The box keeps left below right and top below bottom whichever way it was drawn; the two
    // flags alone remember that the drag went from (4, 4) to (2, 2).
    EXPECT_TRUE(e.sheet().object(up)->flipH);
    EXPECT_TRUE(e.sheet().object(up)->flipV);
    // Captions to start with.
    EXPECT_EQ(e.sheet().objects[4].text, QStringLiteral("Pulsante 1"));
    EXPECT_EQ(e.sheet().objects[5].text, QStringLiteral("Casella 1"));
}

TEST(DrawingObjects, SelectedMovedResizedOrderedAndDeleted) {
    Editor e;
    // The two overlap in columns 2 to 3 and rows 2 to 4; the clicks below pick points inside one,
    // inside both and outside both.
    const int a = e.draw("Rectangle", e.at(1, 1), e.at(3, 4));
    const int b = e.draw("Oval", e.at(2, 2), e.at(4, 6));
    // A click on the cells leaves the objects; one on an object selects it.
    e.mouse(QEvent::MouseButtonPress, e.at(8, 10));
    e.mouse(QEvent::MouseButtonRelease, e.at(8, 10));
    // Object and cell selection replace each other: with no object under the click, the cells get
    // their one selection back, where drawing had left it at 0.
    EXPECT_EQ(e.ss().SelectedObjectCount(), 0);
    EXPECT_EQ(e.ss().SelectionCount(), 1);
    e.mouse(QEvent::MouseButtonPress, e.at(1.2, 1.2));
    e.mouse(QEvent::MouseButtonRelease, e.at(1.2, 1.2));
    EXPECT_EQ(e.ss().SelectedObjectId(0), a);
    // The top object takes the click where both lie.
    e.mouse(QEvent::MouseButtonPress, e.at(2.5, 3));
    e.mouse(QEvent::MouseButtonRelease, e.at(2.5, 3));
    EXPECT_EQ(e.ss().SelectedObjectId(0), b);

    // Dragged one column right and one row down.
    e.drag(e.at(3, 4), e.at(4, 5));
    // The oval spanned columns 2 to 4 from row 2, and (3, 4) is its middle, away from its handles,
    // so the drag moves it to columns 3 to 5 from row 3 without changing its size. The pointer is
    // kept across the resize below to read the new values.
    const DrawingObject* ob = e.sheet().object(b);
    EXPECT_NEAR(ob->left, 3, 0.05);
    EXPECT_NEAR(ob->top, 3, 0.1);
    EXPECT_NEAR(ob->right, 5, 0.05);
    // Its bottom right handle makes it bigger.
    const QRectF box = e.ss().drawingLayer()->boxOf(*ob);
    e.drag(box.bottomRight().toPoint(), box.bottomRight().toPoint() + QPoint(40, 30));
    // The handle went 40 pixels to the right; asking for more than 35 leaves room for rounding.
    // The left edge must stay, or the object would have been moved instead of resized.
    EXPECT_GT(e.ss().drawingLayer()->boxOf(*ob).width(), box.width() + 35);
    EXPECT_NEAR(ob->left, 3, 0.05);

    // Order: the oval in front; sent back, the rectangle is in front.
    EXPECT_EQ(e.sheet().objects.back().id, b);
    // The list order is the stacking order, with the last object in front. The command takes no
    // id: it works on the selection, which is still the oval.
    e.ss().SendObjectsToBack();
    EXPECT_EQ(e.sheet().objects.front().id, b);
    e.ss().BringObjectsToFront();
    EXPECT_EQ(e.sheet().objects.back().id, b);

    // Select all objects from the Edit menu, then Delete removes them all.
    emit e.f->menu(QStringLiteral("mnuEdit"))->aboutToShow();
    // Emitting aboutToShow stands in for opening the menu, which is when the items are brought up
    // to date with the selection.
    e.f->item(QStringLiteral("mnuEditSelectAllObjects"))->trigger();
    EXPECT_EQ(e.ss().SelectedObjectCount(), 2);
    emit e.f->menu(QStringLiteral("mnuEdit"))->aboutToShow();
    EXPECT_EQ(e.f->item(QStringLiteral("mnuEditDelete"))->text(),
              QStringLiteral("&Elimina Oggetto"));
    EXPECT_FALSE(e.f->item(QStringLiteral("mnuEditFind"))->isEnabled());
    e.f->item(QStringLiteral("mnuEditDelete"))->trigger();
    EXPECT_TRUE(e.sheet().objects.empty());
    EXPECT_EQ(e.ss().SelectedObjectCount(), 0);
    EXPECT_FALSE(e.ss().FirstObjectId());
    // The Del key deletes the selected object too.
    const int c = e.draw("Line", e.at(1, 1), e.at(2, 2));
    ASSERT_TRUE(e.ss().SelectObject(c));
    // The key goes to the table itself, while the mouse events go to its viewport.
    QTest::keyClick(e.ss().table(), Qt::Key_Delete);
    EXPECT_TRUE(e.sheet().objects.empty());
}

// Follows one selection through the places that must reflect it: menu items when a menu opens,
// toolbar buttons when the timer ticks. The tests call the timer's handler directly instead of
// waiting for it.
TEST(DrawingObjects, MenusAndTheTimerFollowTheSelectedObject) {
    Editor e;
    const int id = e.draw("Rectangle", e.at(1, 1), e.at(3, 4));
    emit e.f->menu(QStringLiteral("mnuFormat"))->aboutToShow();
    for (const char* on : {"mnuFormatObject", "mnuFormatBringToFront", "mnuFormatSendToBack"})
        EXPECT_TRUE(e.f->item(QString::fromLatin1(on))->isEnabled()) << on;
    EXPECT_FALSE(e.f->item(QStringLiteral("mnuFormatCells"))->isEnabled());
    e.f->Timer1Timer();
    EXPECT_FALSE(e.f->tlbFormat()->isEnabled());
    EXPECT_FALSE(e.f->tlbDraw()->isPositionEnabled(1));
    for (int p = 16; p <= 18; ++p)
        EXPECT_FALSE(e.f->tlbStandard()->isPositionEnabled(p));
    // The painter has no cells to copy: a beep, and its button is up.
    e.f->tlbStandard()->click(QStringLiteral("Painter"));
    EXPECT_EQ(e.home.ui().beeps, 1);
    EXPECT_EQ(e.f->tlbStandard()->value(11), 0);

    // Format object: a fill colour; a cancelled colour keeps it.
    e.home.ui().colors.push_back(QColor(Qt::yellow));
    // Triggering the item opens a modal dialog and does not return until it closes. The zero
    // timer, set beforehand, fires inside the dialog's own event loop, where it presses the colour
    // button and accepts; set after the trigger it would never get its turn.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_TRUE(d);
        d->findChild<QPushButton*>(QStringLiteral("fillColour"))->click();
        static_cast<QDialog*>(d)->accept();
    });
    e.f->item(QStringLiteral("mnuFormatObject"))->trigger();
    EXPECT_EQ(e.sheet().object(id)->fillColor, QColor(Qt::yellow));
    // Nothing reopens the menu after the trigger, so the item must have been switched off in the
    // course of the command itself.
    EXPECT_FALSE(e.f->item(QStringLiteral("mnuFormatObject"))->isEnabled());

    // A polygon: clicks for its points, a double click to end.
    e.f->tlbDraw()->click(QStringLiteral("Polygon"));
    for (const QPoint& p : {e.at(5, 1), e.at(8, 2), e.at(7, 6)}) {
        e.mouse(QEvent::MouseButtonPress, p);
        e.mouse(QEvent::MouseButtonRelease, p);
    }
    // The double click falls on the third point again, and the polygon must still have three
    // points: it ends the shape without adding a fourth.
    e.mouse(QEvent::MouseButtonDblClick, e.at(7, 6));
    const int poly = e.ss().SelectedObjectId(0);
    ASSERT_EQ(e.ss().ObjectType(poly), 8);
    EXPECT_EQ(e.sheet().object(poly)->points.size(), 3u);
    e.f->Timer1Timer();
    // The same position was disabled for the rectangle above; it is available once a polygon is
    // selected and the timer has run.
    EXPECT_TRUE(e.f->tlbDraw()->isPositionEnabled(1));
    emit e.f->menu(QStringLiteral("mnuEdit"))->aboutToShow();
    EXPECT_TRUE(e.f->item(QStringLiteral("mnuEditPolygonPoints"))->isEnabled());
    // Point editing: its first point dragged left.
    e.f->tlbDraw()->click(QStringLiteral("PointEdit"));
    const QRectF before = e.ss().drawingLayer()->boxOf(*e.sheet().object(poly));
    e.drag(e.at(5, 1), e.at(4, 1));
    const DrawingObject* o = e.sheet().object(poly);
    // The dragged point was the leftmost, at column 5, so the polygon's box has to grow with it to
    // column 4. The count of three shows that the point was moved and none was added.
    EXPECT_NEAR(o->left, 4, 0.05);
    EXPECT_LT(e.ss().drawingLayer()->boxOf(*o).left(), before.left() - 10);
    EXPECT_EQ(o->points.size(), 3u);
}

TEST(DrawingObjects, AChartShowsTheSelectedCellsAndPrints) {
    Editor e;
    e.type("A1", "4");
    e.type("A2", "9");
    e.type("A3", "testo");
    e.type("A4", "2");
    // Selected before drawing, because a new chart takes the selected cells as its source.
    ASSERT_TRUE(e.ss().setSelectionText(QStringLiteral("A1:A4")));
    const int id = e.draw("Chart", e.at(3, 1), e.at(7, 10));
    const DrawingObject* chart = e.sheet().object(id);
    ASSERT_TRUE(chart && chart->source);
    EXPECT_EQ(chart->source->toText(), QStringLiteral("A1:A4"));
    // The text in A3 is left out, not counted as zero, so four cells give three values.
    EXPECT_EQ(e.ss().objectContent(*chart).values, (std::vector<double>{4, 9, 2}));

    // On paper: the bars are there, in colour, where the chart lies.
    ASSERT_EQ(e.printToPdf(QStringLiteral("grafico.pdf")), 1);
    QImage page =
        pdfFirstPage(e.home.path(QStringLiteral("grafico.pdf")), e.home.path(QStringLiteral("g")));
    ASSERT_FALSE(page.isNull());
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Counts clearly blue pixels: white paper fails on its high red and black text on its
            // low blue. More than 50 are required, so a few stray pixels do not pass for bars.
            if (c.blue() > 150 && c.red() < 90)
                ++blue;
        }
    EXPECT_GT(blue, 50);
}

namespace {

// Builds the workbook for the file test: nine objects of different kinds on the first sheet, none
// on the second and one on the third. Most objects start as a copy of an earlier one, so a field
// not set again carries over; the arc, for instance, has the line's width of 3 and its flipH.
Workbook bookWithObjects() {
    Workbook book;
    Worksheet& ws = book.sheet(0);
    ws.setValue(0, 0, CellValue::ofNumber(4));
    ws.setValue(1, 0, CellValue::ofNumber(9));
    DrawingObject line;
    line.kind = DrawingObject::Line;
    // Quarters and halves fit the units of the file exactly: 0.25 of a column is 256/1024 and 0.5
    // of a row is 128/256.
    line.left = 1.25;
    line.top = 2.5;
    line.right = 3.75;
    line.bottom = 6.25;
    line.flipH = true;
    // Three different channel values, so a swap of red and blue on the way through the file would
    // show.
    line.lineColor = QColor(0x12, 0x34, 0x56);
    line.lineWidth = 3;
    ws.addObject(line);
    DrawingObject rect = line;
    rect.kind = DrawingObject::Rectangle;
    rect.flipH = false;
    rect.fillColor = QColor(Qt::yellow);
    rect.lineWidth = 1;
    ws.addObject(rect);
    DrawingObject oval = rect;
    oval.kind = DrawingObject::Oval;
    // A default QColor is invalid, which is not equal to black or white; it has to come back
    // invalid.
    oval.fillColor = QColor();
    ws.addObject(oval);
    DrawingObject arc = line;
    arc.kind = DrawingObject::Arc;
    arc.flipV = true;
    ws.addObject(arc);
    DrawingObject poly = rect;
    poly.kind = DrawingObject::Polygon;
    // Points are fractions of the object's box, from 0 to 1, with y running downwards: this is a
    // triangle with its tip at the middle of the top edge.
    poly.points = {QPointF(0, 1), QPointF(0.5, 0), QPointF(1, 1)};
    ws.addObject(poly);
    DrawingObject button;
    button.kind = DrawingObject::Button;
    button.left = 5;
    button.right = 6.5;
    button.top = 1;
    button.bottom = 2;
    button.text = QStringLiteral("Calcola la media");
    ws.addObject(button);
    DrawingObject box = button;
    box.kind = DrawingObject::CheckBox;
    // The check mark lies outside Latin-1, so this caption survives only if the file keeps wider
    // characters.
    box.text = QStringLiteral("Già corretto ✓");
    box.checked = true;
    ws.addObject(box);
    DrawingObject chart;
    chart.kind = DrawingObject::Chart;
    chart.left = 2;
    chart.right = 8;
    chart.top = 10;
    chart.bottom = 20;
    chart.source = CellRange{0, 0, 1, 0};
    ws.addObject(chart);
    // The copy takes over the chart's source, so a cell range is tested on two kinds of object.
    DrawingObject list = chart;
    list.kind = DrawingObject::DropDown;
    list.top = 21;
    list.bottom = 22;
    ws.addObject(list);
    book.addSheet(); // a sheet without objects between
    Worksheet& third = book.addSheet();
    third.addObject(rect);
    return book;
}

} // namespace

// Writes the workbook, reads it back and compares object by object, then lets two independent
// readers open the same file, and last damages a copy of it to see the reader refuse it.
TEST(DrawingObjects, KeptInXlsFilesThatOthersRead) {
    TestHome home;
    const Workbook book = bookWithObjects();
    const QString file = home.path(QStringLiteral("disegni.xls"));
    QString why;
    ASSERT_TRUE(workbookfile::write(book, file, 11, &why)) << why.toStdString();
    Workbook back;
    int type = 0;
    ASSERT_TRUE(workbookfile::read(file, &back, &type, &why)) << why.toStdString();
    for (int s : {0, 1, 2}) {
        const auto& a = book.sheet(s).objects;
        const auto& b = back.sheet(s).objects;
        // A fatal check, because the loop below indexes both lists by the same number.
        ASSERT_EQ(a.size(), b.size()) << s;
        for (std::size_t i = 0; i < a.size(); ++i) {
            DrawingObject expected = a[i];
            const DrawingObject& got = b[i];
            // Corners go by 1/1024 of a column and 1/256 of a row.
            EXPECT_NEAR(got.left, expected.left, 1.0 / 1024) << i;
            EXPECT_NEAR(got.right, expected.right, 1.0 / 1024) << i;
            EXPECT_NEAR(got.top, expected.top, 1.0 / 256) << i;
            EXPECT_NEAR(got.bottom, expected.bottom, 1.0 / 256) << i;
            for (std::size_t k = 0; k < got.points.size() && k < expected.points.size(); ++k) {
                EXPECT_NEAR(got.points[k].x(), expected.points[k].x(), 1e-4);
                EXPECT_NEAR(got.points[k].y(), expected.points[k].y(), 1e-4);
            }
            // The rounded fields have passed their tolerance checks, so they are taken over from
            // what was read; the equality below then compares the remaining fields exactly.
            expected.left = got.left;
            expected.right = got.right;
            expected.top = got.top;
            expected.bottom = got.bottom;
            expected.points = got.points;
            EXPECT_EQ(got, expected) << "object " << i << " kind " << expected.kind;
        }
    }
    // The cells are still there for the other readers, which take the drawings in their stride.
    const QStringList x = oracle::xlrd(file);
    ASSERT_FALSE(x.isEmpty());
    EXPECT_FALSE(x.first().startsWith(u"FAILED")) << x.first().toStdString();
    // The fields are row and column, both from 0, then type and value: this is the 9 that
    // bookWithObjects puts in the second row. The two readers name the type and print the number
    // in their own ways, hence the different text below.
    EXPECT_TRUE(x.contains(QStringLiteral("cell\t1\t0\tnumber\t9.0")))
        << x.join(u'\n').toStdString();
    const QStringList p = oracle::parseExcel(file);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_FALSE(p.first().startsWith(u"FAILED")) << p.first().toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("cell\t1\t0\tNumeric\t9")))
        << p.join(u'\n').toStdString();

    // A drawing whose lengths point past its end is refused with a message.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("0f0002f0")); // the sheet's drawing
    ASSERT_GT(at, 0);
    // The four bytes found are followed by a 32-bit length with its low byte first, so offset 7 is
    // the length's highest byte. Setting it to 0x7F makes the length at least 2130706432, far
    // beyond the end of the file.
    bytes[at + 7] = char(0x7F);
    home.write(QStringLiteral("rotto.xls"), bytes);
    Workbook damaged;
    EXPECT_FALSE(workbookfile::read(home.path(QStringLiteral("rotto.xls")), &damaged, &type, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("disegni"))) << why.toStdString();
}

TEST(DrawingObjects, AProtectedSheetKeepsItsObjectsAndCancelEndsTheMode) {
    Editor e;
    const int id = e.draw("Rectangle", e.at(1, 1), e.at(3, 4));
    // A copy and not a pointer, so it keeps the old values whatever the drag does to the object.
    const DrawingObject before = *e.sheet().object(id);
    e.ss().setSheetProtected(true);
    // Starts inside the rectangle, so on an unprotected sheet this would move it three columns and
    // four rows.
    e.drag(e.at(2, 2), e.at(5, 6));
    EXPECT_EQ(*e.sheet().object(id), before);
    e.f->tlbDraw()->click(QStringLiteral("Oval"));
    e.drag(e.at(6, 6), e.at(8, 9));
    EXPECT_EQ(e.sheet().objects.size(), 1u);
    e.ss().setSheetProtected(false);

    // Cancelling the drawing mode from the Insert menu puts its button up.
    emit e.f->menu(QStringLiteral("mnuInsert"))->aboutToShow();
    QAction* cancel = e.f->item(QStringLiteral("mnuInsertCancel"));
    // The refused drag drew nothing and so did not end the Oval mode; that is why there is still
    // something to cancel.
    ASSERT_TRUE(cancel->isEnabled());
    cancel->trigger();
    EXPECT_EQ(e.ss().DrawingMode(), 0);
    EXPECT_EQ(e.f->tlbDraw()->value(5), 0);
    EXPECT_FALSE(cancel->isEnabled());
}

// Works on the model alone. The document edits the book it was given, so the reference m shows the
// object's new place after each step, and each step starts from the result of the one before.
TEST(DrawingObjects, MoveWithTheLinesTheyLieOn) {
    Workbook book;
    SheetDocument doc(book);
    DrawingObject o;
    o.left = 2.5;
    o.right = 4.5;
    o.top = 3.25;
    o.bottom = 6.75;
    book.sheet(0).addObject(o);
    const DrawingObject& m = book.sheet(0).objects.front();
    // Two rows go in before row 1, so both edges move by 2: 3.25 to 5.25 and 6.75 to 8.75.
    ASSERT_TRUE(doc.insertRows(0, 1, 2)); // above it: it moves down
    EXPECT_DOUBLE_EQ(m.top, 5.25);
    EXPECT_DOUBLE_EQ(m.bottom, 8.75);
    ASSERT_TRUE(doc.insertRows(0, 20, 2)); // below it: it stays
    EXPECT_DOUBLE_EQ(m.bottom, 8.75);
    ASSERT_TRUE(doc.deleteColumns(0, 2, 1)); // its first column goes: its left edge closes up
    // The left edge at 2.5 lay inside the deleted column 2 and falls back to where that column
    // began, while the right edge moves from 4.5 to 3.5. The object ends up 1.5 columns wide
    // instead of 2.
    EXPECT_DOUBLE_EQ(m.left, 2);
    EXPECT_DOUBLE_EQ(m.right, 3.5);
    ASSERT_TRUE(doc.insertColumns(0, 0, 1));
    // A column inserted at the very left shifts both edges by 1 and leaves the width as it was.
    EXPECT_DOUBLE_EQ(m.left, 3);
    EXPECT_DOUBLE_EQ(m.right, 4.5);
}

TEST(DrawingObjects, TheKeyboardMovesLeavesAndGivesUp) {
    Editor e;
    const int id = e.draw("Rectangle", e.at(2, 2), e.at(4, 5));
    const DrawingObject before = *e.sheet().object(id);
    QWidget* grid = e.ss().table();
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    const DrawingObject* o = e.sheet().object(id);
    // A plain arrow key moves the object a quarter of a cell, and with Ctrl a whole one. The keys
    // reach the object because drawing left it selected.
    EXPECT_DOUBLE_EQ(o->left, before.left + 0.25);
    EXPECT_DOUBLE_EQ(o->top, before.top + 1);
    EXPECT_EQ(e.ss().ActiveRow(), 1); // the active cell did not move
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(e.ss().SelectedObjectCount(), 0);
    // Escape gives up a polygon half drawn, and its button comes up.
    e.f->tlbDraw()->click(QStringLiteral("Polygon"));
    e.mouse(QEvent::MouseButtonPress, e.at(6, 6));
    e.mouse(QEvent::MouseButtonRelease, e.at(6, 6));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(e.ss().DrawingMode(), 0);
    EXPECT_EQ(e.f->tlbDraw()->value(7), 0);
    // Just the rectangle is left: the one point already placed leaves no unfinished polygon in the
    // sheet.
    EXPECT_EQ(e.sheet().objects.size(), 1u);
}

TEST(DrawingObjects, ReadFromAnotherSpreadsheetProgram) {
    // Our drawings, saved again by another spreadsheet program: its own
    // drawing records, a chart sub-stream and form controls among them.
    Workbook book;
    int type = 0;
    QString why;
    ASSERT_TRUE(workbookfile::read(QStringLiteral(VERIFEX_TEST_DATA "/drawings_from_calc.xls"),
                                   &book, &type, &why))
        << why.toStdString();
    // Its shapes come back with their kinds, places, points and captions;
    // what it made of the chart and the list is a rectangle.
    const auto& objects = book.sheet(0).objects;
    std::vector<int> kinds;
    for (const DrawingObject& o : objects)
        kinds.push_back(o.kind);
    // Comparing the whole list checks kinds, order and count together: line, rectangle, oval,
    // polygon, button, check box, then the two rectangles.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 8, 7, 9, 2, 2}));
    ASSERT_EQ(objects.size(), 8u);
    // The tolerance is wider than in the round trip above, as these corners have also been through
    // the other program's rounding.
    EXPECT_NEAR(objects[0].left, 1.25, 0.01);
    EXPECT_NEAR(objects[0].bottom, 6.25, 0.01);
    EXPECT_EQ(objects[1].fillColor, QColor(Qt::yellow));
    EXPECT_EQ(objects[3].points.size(), 3u);
    EXPECT_EQ(objects[4].text, QStringLiteral("Calcola la media"));
    EXPECT_EQ(objects[5].text, QStringLiteral("Già corretto ✓"));
}
