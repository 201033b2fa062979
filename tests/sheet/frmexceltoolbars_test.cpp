#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "core/numrules.h"
#include "editorfixture.h"
#include "oracle.h"
#include "pdfcheck.h"
#include "sheet/sheetpagelayout.h"
#include "sheet/ui/frmexcel.h"
#include "sheet/ui/keyedtoolbar.h"
#include "sheet/ui/modexcel.h"
#include "sheet/ui/sheetcontrol.h"
#include "sheet/ui/sheettable.h"
#include "testhome.h"
#include "workbook/workbookfile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The decimal point of the system's numbers, as the sheet shows them.
QString dp() { return QLocale::system().decimalPoint(); }

// The editor, with its boxes and toolbars.
struct Editor : SheetEditor {
    QString formula(int row, int column) {
        const SheetCell* c = cell(row, column);
        return c ? c->formula : QString();
    }
    // Types into a box and presses Enter, as a user does.
    void enterInBox(QComboBox* box, const QString& text) {
        box->lineEdit()->setFocus();
        box->setEditText(text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    // As a user types: the box has the keyboard, the keys go to it; the old
    // text is selected first and typed over.
    void typeInBox(QComboBox* box, const QString& text) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    std::vector<int> values(KeyedToolBar* t, int first, int last) {
        std::vector<int> v;
        for (int p = first; p <= last; ++p)
            v.push_back(t->value(p));
        return v;
    }
};

} // namespace

TEST(FrmExcelToolbars, HaveEveryPositionKeyAndTooltip) {
    Editor e;
    const struct {
        KeyedToolBar* bar;
        std::vector<std::pair<const char*, const char*>> positions; // key, tooltip; "" separator
    } bars[] = {
        {e.f->tlbStandard(),
         {{"New", "New"},
          {"Open", "Open"},
          {"Save", "Save"},
          {"", ""},
          {"Print", "Print"},
          {"Preview", "Print Preview"},
          {"", ""},
          {"Cut", "Cut"},
          {"Copy", "Copy"},
          {"Paste", "Paste"},
          {"Painter", "Format Painter"},
          {"", ""},
          {"Draw", "Drawing Toolbar"},
          {"", ""},
          {"Spell", "Spell Check"},
          {"Sum", "Sum"},
          {"SortA", "Sort Ascending"},
          {"SortD", "Sort Descending"}}},
        {e.f->tlbFormat(),
         {{"FontName", ""},
          {"Fontsize", ""},
          {"Bold", "Bold"},
          {"Italics", "Italics"},
          {"Underline", "Underline"},
          {"Color", "Text Color"},
          {"", ""},
          {"Left", "Left Justify"},
          {"Center", "Center Justify"},
          {"Right", "Right Justify"},
          {"Across", "Center Across Cells"},
          {"", ""},
          {"Fixed", "Fixed and General"},
          {"Currency", "Currency"},
          {"Percent", "Percent"},
          {"Fraction", "Fraction"},
          {"Date_time", "Date/Time"},
          {"", ""}}},
        {e.f->tlbDraw(),
         {{"PointEdit", "Polygon Point Edit Mode"},
          {"", ""},
          {"Line", "Line Drawing Mode"},
          {"Rectangle", "Rectangle Drawing Mode"},
          {"Oval", "Oval Drawing Mode"},
          {"Arc", "Arc Drawing Mode"},
          {"Polygon", "Polygon Edit Mode"},
          {"", ""},
          {"Button", "Button Drawing Mode"},
          {"Checkbox", "Checkbox Drawing Mode"},
          {"Listbox", "Listbox Drawing Mode"},
          {"Chart", "Chart Drawing Mode"}}},
    };
    for (const auto& b : bars) {
        ASSERT_EQ(b.bar->count(), int(b.positions.size())) << b.bar->objectName().toStdString();
        for (int p = 1; p <= b.bar->count(); ++p) {
            const auto& [key, tip] = b.positions[std::size_t(p - 1)];
            EXPECT_EQ(b.bar->key(p).toStdString(), key) << p;
            QAction* a = b.bar->position(p);
            ASSERT_TRUE(a);
            if (*tip) {
                EXPECT_EQ(a->toolTip().toStdString(), tip);
                EXPECT_FALSE(a->icon().isNull()) << key;
                EXPECT_FALSE(a->icon().pixmap(16).toImage().isNull()) << key;
            }
        }
    }
    // The boxes sit in their places with their first texts and lists.
    EXPECT_EQ(e.f->tlbFormat()->widgetForAction(e.f->tlbFormat()->position(1)), e.f->cboFontName());
    EXPECT_EQ(e.f->tlbFormat()->widgetForAction(e.f->tlbFormat()->position(2)), e.f->cboFontSize());
    EXPECT_EQ(e.f->tlbFormat()->widgetForAction(e.f->tlbFormat()->position(18)), e.f->cboZoom());
    EXPECT_EQ(e.f->cboFontName()->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(e.f->cboFontSize()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(e.f->cboZoom()->currentText(), QStringLiteral("100%"));
    QStringList sizes, zooms, fonts;
    for (int i = 0; i < e.f->cboFontSize()->count(); ++i)
        sizes << e.f->cboFontSize()->itemText(i);
    for (int i = 0; i < e.f->cboZoom()->count(); ++i)
        zooms << e.f->cboZoom()->itemText(i);
    for (int i = 0; i < e.f->cboFontName()->count(); ++i)
        fonts << e.f->cboFontName()->itemText(i);
    EXPECT_EQ(sizes.join(u' '), QStringLiteral("8 10 12 14 16 18 20 24 36 48 72"));
    EXPECT_EQ(zooms.join(u' '), QStringLiteral("200% 100% 75% 50% 25%"));
    // Every screen font, sorted.
    EXPECT_FALSE(fonts.isEmpty());
    QStringList sorted = fonts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(fonts, sorted);
    EXPECT_EQ(e.f->findChild<QComboBox*>(QStringLiteral("cboZoom")), e.f->cboZoom());
    // The status bar's four panels and the 500 ms timer, running.
    for (int p = 1; p <= 4; ++p)
        EXPECT_TRUE(e.f->sbar1()->findChild<QLabel*>(QStringLiteral("sbar1Panel%1").arg(p)));
    EXPECT_EQ(e.f->Timer1()->interval(), 500);
    EXPECT_TRUE(e.f->Timer1()->isActive());
}

TEST(FrmExcelToolbars, FontButtonsFlipTheSelectionAndShowIt) {
    Editor e;
    e.type("B2", "Titolo");
    e.select("B2:C3");
    for (const auto& [key, pos] : {std::pair{"Bold", 3}, {"Italics", 4}, {"Underline", 5}}) {
        e.f->tlbFormat()->click(QString::fromLatin1(key));
        EXPECT_EQ(e.f->tlbFormat()->value(pos), 1) << key;
    }
    const CellFont& on = e.cell(3, 3)->format.font; // every selected cell, empty ones too
    EXPECT_TRUE(on.bold && on.italic && on.underline);
    e.f->tlbFormat()->click(QStringLiteral("Italics"));
    EXPECT_EQ(e.f->tlbFormat()->value(4), 0);
    EXPECT_FALSE(e.cell(2, 2)->format.font.italic);
    EXPECT_TRUE(e.cell(2, 2)->format.font.bold);
    // Moving to a plain cell and back, the buttons follow the active cell.
    e.select("E5");
    EXPECT_EQ(e.values(e.f->tlbFormat(), 3, 5), (std::vector<int>{0, 0, 0}));
    e.select("B2");
    EXPECT_EQ(e.values(e.f->tlbFormat(), 3, 5), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(e.ss().document().isModified(), true);
}

TEST(FrmExcelToolbars, AlignmentButtonsPressOneAndClickingTwiceGoesBackToGeneral) {
    Editor e;
    e.type("A1", "Voti");
    KeyedToolBar* t = e.f->tlbFormat();
    const struct {
        const char* key;
        int code;
        std::vector<int> pressed; // positions 8 to 11
    } steps[] = {
        {"Left", 2, {1, 0, 0, 0}},   {"Right", 4, {0, 0, 1, 0}},  {"Across", 7, {0, 0, 0, 1}},
        {"Center", 3, {0, 1, 0, 0}}, {"Center", 1, {0, 0, 0, 0}},
    };
    for (const auto& s : steps) {
        t->click(QString::fromLatin1(s.key));
        EXPECT_EQ(e.ss().SelectionAlignment(), s.code) << s.key;
        EXPECT_EQ(e.values(t, 8, 11), s.pressed) << s.key;
    }
    EXPECT_EQ(e.cell(1, 1)->format.horizontal, CellFormat::HAlign::General);
    // The refresh after the format dialogs shows the same.
    e.ss().setSelectionAlignment(7);
    mod_excel::RefreshFormatButtons(*e.f);
    EXPECT_EQ(e.values(t, 8, 11), (std::vector<int>{0, 0, 0, 1}));
    e.ss().setSelectionAlignment(6); // justified: no button stands for it
    mod_excel::RefreshFormatButtons(*e.f);
    EXPECT_EQ(e.values(t, 8, 11), (std::vector<int>{0, 0, 0, 0}));
}

TEST(FrmExcelToolbars, ACancelledColourDialogChangesNothing) {
    Editor e;
    e.type("A1", "rosso");
    e.ui().colors.push_back(std::nullopt);
    e.f->tlbFormat()->click(QStringLiteral("Color"));
    EXPECT_EQ(e.ui().colorDialogs, 1);
    EXPECT_FALSE(e.cell(1, 1)->format.font.color.isValid());
    EXPECT_FALSE(e.ss().document().isModified() && e.cell(1, 1)->format.font.color.isValid());
    e.ui().colors.push_back(QColor(Qt::red));
    e.f->tlbFormat()->click(QStringLiteral("Color"));
    EXPECT_EQ(e.cell(1, 1)->format.font.color, QColor(Qt::red));
    e.ui().colors.push_back(std::nullopt);
    e.f->tlbFormat()->click(QStringLiteral("Color"));
    EXPECT_EQ(e.cell(1, 1)->format.font.color, QColor(Qt::red));
}

TEST(FrmExcelToolbars, FontBoxesApplyAndReadBackInPoints) {
    Editor e;
    e.type("A1", "testo");
    e.select("A1");
    e.enterInBox(e.f->cboFontSize(), QStringLiteral("12"));
    EXPECT_EQ(e.ss().SelectionFontSize(), 12);
    EXPECT_EQ(e.cell(1, 1)->format.font.height, 240);
    EXPECT_TRUE(e.ss().table()->hasFocus()); // the sheet has the keyboard again
    e.f->cboFontSize()->setEditText(QString());
    mod_excel::RefreshFontBoxes(*e.f);
    EXPECT_EQ(e.f->cboFontSize()->currentText(), QStringLiteral("12"));

    // The leading number, halves to even; an empty text or a size out of range changes nothing.
    const struct {
        const char* typed;
        int size;
    } sizes[] = {{" 14abc", 14}, {"12.5", 12},  {"13.5", 14}, {"   ", 14},
                 {"0", 14},      {"99999", 14}, {"8", 8}};
    for (const auto& s : sizes) {
        e.enterInBox(e.f->cboFontSize(), QString::fromLatin1(s.typed));
        EXPECT_EQ(e.ss().SelectionFontSize(), s.size) << s.typed;
    }

    // A font of the list is selected in it; one that is not is still named,
    // and its size shown.
    const QString listed = e.f->cboFontName()->itemText(0);
    e.enterInBox(e.f->cboFontName(), listed);
    EXPECT_EQ(e.ss().SelectionFontName(), listed);
    e.select("B1");
    mod_excel::RefreshFontBoxes(*e.f);
    e.select("A1");
    mod_excel::RefreshFontBoxes(*e.f);
    EXPECT_EQ(e.f->cboFontName()->currentIndex(), 0);
    EXPECT_EQ(e.f->cboFontSize()->currentText(), QStringLiteral("8"));
    e.enterInBox(e.f->cboFontName(), QStringLiteral("  Nessun Font Simile  "));
    EXPECT_EQ(e.ss().SelectionFontName(), QStringLiteral("Nessun Font Simile"));
    mod_excel::RefreshFontBoxes(*e.f);
    EXPECT_EQ(e.f->cboFontName()->currentIndex(), -1);
    EXPECT_EQ(e.f->cboFontName()->currentText(), QStringLiteral("Nessun Font Simile"));
    EXPECT_EQ(e.f->cboFontSize()->currentText(), QStringLiteral("8"));
    e.enterInBox(e.f->cboFontName(), QStringLiteral("   "));
    EXPECT_EQ(e.ss().SelectionFontName(), QStringLiteral("Nessun Font Simile"));

    // Leaving the box applies it too, once.
    e.select("C1");
    e.f->cboFontSize()->lineEdit()->setFocus();
    e.f->cboFontSize()->setEditText(QStringLiteral("20"));
    e.ss().table()->setFocus();
    EXPECT_EQ(e.ss().SelectionFontSize(), 20);
}

TEST(FrmExcelToolbars, ZoomBoxTakesTenToFourHundred) {
    Editor e;
    const struct {
        const char* typed;
        int zoom;     // the sheet's zoom afterwards
        bool refused; // the message, and the box back at 100%
    } cases[] = {
        {"75%", 75, false}, {"400%", 400, false}, {"401%", 400, true},  {"10", 10, false},
        {"9%", 10, true},   {"abc", 10, true},    {" 50 %", 50, false}, {"-20%", 50, true},
    };
    for (const auto& c : cases) {
        e.ui().calls.clear();
        e.ui().answers.push_back(true);
        e.enterInBox(e.f->cboZoom(), QString::fromLatin1(c.typed));
        EXPECT_EQ(e.ss().ZoomPercent(), c.zoom) << c.typed;
        if (c.refused) {
            ASSERT_EQ(e.ui().calls.size(), 1) << c.typed;
            EXPECT_EQ(e.ui().calls[0].kind, QStringLiteral("okcancel"));
            EXPECT_EQ(e.ui().calls[0].text,
                      QStringLiteral("Il fattore di zoom deve essere compreso tra 10 e 400"));
            EXPECT_EQ(e.ui().calls[0].title, QStringLiteral("View Scale"));
            EXPECT_EQ(e.f->cboZoom()->currentText(), QStringLiteral("100%"));
        } else {
            EXPECT_TRUE(e.ui().calls.isEmpty()) << c.typed;
            e.ui().answers.clear();
        }
        // The focus stays in the box.
        EXPECT_TRUE(e.f->cboZoom()->lineEdit()->hasFocus()) << c.typed;
    }
    // A pick from the list applies it as well.
    e.f->cboZoom()->setCurrentIndex(0);
    emit e.f->cboZoom()->activated(0);
    EXPECT_EQ(e.ss().ZoomPercent(), 200);
}

TEST(FrmExcelToolbars, AutomaticSumFollowsTheRunOfNumbers) {
    Editor e;
    // E2 with E1 empty, numbers in B2 to D2 and a text in A2.
    e.type("A2", "Totale");
    e.type("B2", "1");
    e.type("C2", "2");
    e.type("D2", "=1+3");
    e.select("E2");
    e.f->tlbStandard()->click(QStringLiteral("Sum"));
    EXPECT_EQ(e.formula(2, 5), QStringLiteral("SUM(B2:D2)"));
    EXPECT_EQ(e.ss().SelectionText(), QStringLiteral("B2:D2"));
    EXPECT_EQ(e.ss().document().displayText(0, 1, 4), QStringLiteral("7"));

    // B10 with numbers in B1 to B9: row 1 is left out, the selection bottom first.
    for (int r = 1; r <= 9; ++r)
        e.type(QStringLiteral("B%1").arg(r).toLatin1().constData(), "1");
    e.select("B10");
    e.f->tlbStandard()->click(QStringLiteral("Sum"));
    EXPECT_EQ(e.formula(10, 2), QStringLiteral("SUM(B2:B9)"));
    EXPECT_EQ(e.ss().SelectionRange(0), (RangeRef{2, 2, 9, 2}));
    EXPECT_EQ(e.f->tlbStandard()->value(16), 0);

    // Row 2: the cell just above (row 1) is the whole sum.
    e.type("G1", "5");
    e.select("G2");
    e.f->tlbStandard()->click(QStringLiteral("Sum"));
    EXPECT_EQ(e.formula(2, 7), QStringLiteral("SUM(G1:G1)"));

    // A text breaks the run.
    e.type("H3", "4");
    e.type("H4", "x");
    e.type("H5", "6");
    e.type("H6", "7");
    e.select("H7");
    e.f->tlbStandard()->click(QStringLiteral("Sum"));
    EXPECT_EQ(e.formula(7, 8), QStringLiteral("SUM(H5:H6)"));

    // In row 1 or column 1, and next to nothing: a SUM is started in the cell.
    for (const char* at : {"A1", "K1", "A5", "M8"}) {
        e.select(at);
        e.f->tlbStandard()->click(QStringLiteral("Sum"));
        auto* ed = e.ss().table()->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(ed) << at;
        EXPECT_EQ(ed->text(), QStringLiteral("=SUM()")) << at;
        QTest::keyClick(ed, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(FrmExcelToolbars, FormatPainterCopiesOnceAndBeepsWithNothingSelected) {
    Editor e;
    e.type("A1", "fonte");
    e.select("A1");
    e.ss().setSelectionBold(true);
    e.ss().setSelectionAlignment(3);
    e.type("C3", "meta");
    e.select("A1");
    KeyedToolBar* t = e.f->tlbStandard();
    t->click(QStringLiteral("Painter"));
    EXPECT_EQ(e.f->PainterActive(), 1);
    EXPECT_EQ(t->value(11), 1);
    e.select("C3:D4"); // the next selection takes the formats
    QCoreApplication::processEvents();
    ASSERT_TRUE(e.cell(4, 4));
    EXPECT_TRUE(e.cell(3, 3)->format.font.bold);
    EXPECT_EQ(e.cell(4, 4)->format.horizontal, CellFormat::HAlign::Center);
    EXPECT_EQ(e.f->PainterActive(), 0);
    EXPECT_EQ(t->value(11), 0);
    // Clicked again while on, it goes off without painting.
    e.select("A1");
    t->click(QStringLiteral("Painter"));
    t->click(QStringLiteral("Painter"));
    EXPECT_EQ(e.f->PainterActive(), 0);
    EXPECT_EQ(t->value(11), 0);
    e.select("F6");
    QCoreApplication::processEvents();
    EXPECT_FALSE(e.cell(6, 6));

    // Nothing selected: a beep, and the button does not stay pressed.
    e.ss().table()->selectionModel()->clear();
    ASSERT_EQ(e.ss().SelectionCount(), 0);
    for (int i = 1; i <= 2; ++i) {
        t->click(QStringLiteral("Painter"));
        EXPECT_EQ(e.ui().beeps, i);
        EXPECT_EQ(e.f->PainterActive(), 0);
        EXPECT_EQ(t->value(11), 0);
    }
}

TEST(FrmExcelToolbars, StandardButtonsDoTheirCommands) {
    Editor e;
    KeyedToolBar* t = e.f->tlbStandard();
    // Spell: the message once, then the button stays off, also after a refresh.
    t->click(QStringLiteral("Spell"));
    EXPECT_EQ(e.ui().messages(), QStringList{QStringLiteral("Funzione non Attivata")});
    EXPECT_FALSE(t->isPositionEnabled(15));
    EXPECT_EQ(t->value(15), 0);
    e.f->Timer1Timer();
    EXPECT_FALSE(t->isPositionEnabled(15));
    t->click(QStringLiteral("Spell"));
    EXPECT_EQ(e.ui().messages().size(), 1);

    // Sorts by the first column of the selection, both ways.
    e.type("A1", "3");
    e.type("A2", "1");
    e.type("A3", "2");
    e.select("A1:A3");
    t->click(QStringLiteral("SortA"));
    EXPECT_EQ(e.ss().document().displayText(0, 0, 0) + e.ss().document().displayText(0, 1, 0) +
                  e.ss().document().displayText(0, 2, 0),
              QStringLiteral("123"));
    t->click(QStringLiteral("SortD"));
    EXPECT_EQ(e.ss().document().displayText(0, 0, 0) + e.ss().document().displayText(0, 1, 0) +
                  e.ss().document().displayText(0, 2, 0),
              QStringLiteral("321"));
    EXPECT_EQ(e.values(t, 17, 18), (std::vector<int>{0, 0}));
    // The key is the selection's first column, wherever it stands; the
    // other columns of the selection move with their rows.
    e.type("E1", "b");
    e.type("E2", "c");
    e.type("E3", "a");
    e.type("F1", "2");
    e.type("F2", "3");
    e.type("F3", "1");
    e.select("E1:F3");
    t->click(QStringLiteral("SortA"));
    auto column = [&](int c) {
        return e.ss().document().displayText(0, 0, c) + e.ss().document().displayText(0, 1, c) +
               e.ss().document().displayText(0, 2, c);
    };
    EXPECT_EQ(column(4), QStringLiteral("abc"));
    EXPECT_EQ(column(5), QStringLiteral("123"));
    t->click(QStringLiteral("SortD"));
    EXPECT_EQ(column(4), QStringLiteral("cba"));
    EXPECT_EQ(column(5), QStringLiteral("321"));
    EXPECT_EQ(column(0), QStringLiteral("321")); // outside the selection

    // Copy, then paste elsewhere.
    e.select("A1:A3");
    t->click(QStringLiteral("Copy"));
    e.select("C1");
    t->click(QStringLiteral("Paste"));
    EXPECT_EQ(e.ss().document().displayText(0, 2, 2), QStringLiteral("1"));
    e.select("C1:C3");
    t->click(QStringLiteral("Cut"));
    e.select("D1");
    t->click(QStringLiteral("Paste"));
    EXPECT_FALSE(e.cell(1, 3) && !e.cell(1, 3)->value.isEmpty());
    EXPECT_EQ(e.ss().document().displayText(0, 0, 3), QStringLiteral("3"));

    // Draw flips the drawing toolbar, as the menu does.
    t->click(QStringLiteral("Draw"));
    EXPECT_TRUE(e.f->tlbDraw()->isVisible());
    t->click(QStringLiteral("Draw"));
    EXPECT_FALSE(e.f->tlbDraw()->isVisible());

    // Save asks for a name and releases its button; a cancelled dialog saves nothing.
    e.ui().files.push_back(QString());
    t->click(QStringLiteral("Save"));
    EXPECT_EQ(t->value(3), 0);
    EXPECT_EQ(e.f->WorkbookName(), QStringLiteral("TEST"));

    // Fixed pops up its menu; its items give the number formats.
    t = e.f->tlbFormat();
    t->click(QStringLiteral("Fixed"));
    QMenu* fixed = e.f->menu(QStringLiteral("mnuFixed"));
    EXPECT_TRUE(fixed->isVisible());
    fixed->hide();
    e.select("A1");
    e.f->item(QStringLiteral("mnuFixed0_00"))->trigger();
    EXPECT_EQ(e.ss().document().displayText(0, 0, 0), numrules::plainNumber(3.0) + dp() + "00");
    // Currency, Percent, Fraction and Date/Time do nothing.
    for (const char* key : {"Currency", "Percent", "Fraction", "Date_time"}) {
        t->click(QString::fromLatin1(key));
        EXPECT_EQ(t->value(t->count() - 1), 0);
    }
    EXPECT_EQ(e.cell(1, 1)->format.numberFormat, QStringLiteral("0.00"));
}

TEST(FrmExcelToolbars, DrawingKeysSelectOneModeAtATime) {
    Editor e;
    KeyedToolBar* t = e.f->tlbDraw();
    const struct {
        const char* key;
        int pos;
        int mode;
    } keys[] = {{"Line", 3, 1},      {"Rectangle", 4, 2}, {"Oval", 5, 3},
                {"Arc", 6, 4},       {"Polygon", 7, 8},   {"Button", 9, 7},
                {"Checkbox", 10, 9}, {"Listbox", 11, 10}, {"Chart", 12, 5}};
    for (const auto& k : keys) {
        t->click(QString::fromLatin1(k.key));
        EXPECT_EQ(e.ss().DrawingMode(), k.mode) << k.key;
        for (int p = 3; p <= t->count(); ++p)
            EXPECT_EQ(t->value(p), p == k.pos ? 1 : 0) << k.key << " " << p;
    }
    t->click(QStringLiteral("Chart")); // the same key again: no mode
    EXPECT_EQ(e.ss().DrawingMode(), 0);
    EXPECT_EQ(t->value(12), 0);
    // The menu presses the button and leaves the others as they are.
    t->click(QStringLiteral("Line"));
    e.f->item(QStringLiteral("mnuInsertDORectangle"))->trigger();
    EXPECT_EQ(e.ss().DrawingMode(), 2);
    EXPECT_EQ(e.values(t, 3, 4), (std::vector<int>{1, 1}));
    EXPECT_FALSE(t->isVisible());
    // Point editing flips with its menu item's check mark.
    t->click(QStringLiteral("PointEdit"));
    EXPECT_EQ(e.ss().PolygonEditMode(), 1);
    EXPECT_EQ(t->value(1), 1);
    EXPECT_TRUE(e.f->item(QStringLiteral("mnuEditPolygonPoints"))->isChecked());
    t->click(QStringLiteral("PointEdit"));
    EXPECT_EQ(e.ss().PolygonEditMode(), 0);
    EXPECT_FALSE(e.f->item(QStringLiteral("mnuEditPolygonPoints"))->isChecked());
}

TEST(FrmExcelToolbars, TheTimerKeepsTheButtonsInStep) {
    Editor e;
    KeyedToolBar* s = e.f->tlbStandard();
    QApplication::clipboard()->clear();
    e.f->Timer1Timer();
    EXPECT_FALSE(s->isPositionEnabled(10)); // nothing to paste
    EXPECT_TRUE(e.f->tlbFormat()->isEnabled());
    EXPECT_FALSE(e.f->tlbDraw()->isPositionEnabled(1));
    for (int p = 16; p <= 18; ++p)
        EXPECT_TRUE(s->isPositionEnabled(p));
    e.type("A1", "x");
    e.select("A1");
    s->click(QStringLiteral("Copy"));
    e.f->Timer1Timer();
    EXPECT_TRUE(s->isPositionEnabled(10));

    // A window whose controls never had the keyboard releases every button.
    FrmExcel hidden(e.home.app());
    hidden.tlbFormat()->setValue(3, 1);
    hidden.tlbDraw()->setValue(4, 1);
    hidden.tlbStandard()->setValue(11, 1);
    hidden.tlbStandard()->setValue(18, 1);
    hidden.Timer1Timer();
    EXPECT_EQ(hidden.tlbFormat()->value(3), 0);
    EXPECT_EQ(hidden.tlbDraw()->value(4), 0);
    EXPECT_EQ(hidden.tlbStandard()->value(11), 0);
    EXPECT_EQ(hidden.tlbStandard()->value(18), 1); // the last position is left alone
}

TEST(FrmExcelToolbars, LockKeyPanelsShowOnlyAKnownState) {
    Editor e;
    // The offscreen platform cannot tell: the panels stay empty.
    e.f->Timer1Timer();
    EXPECT_EQ(e.f->panelText(2) + e.f->panelText(3) + e.f->panelText(4), QString());
    e.f->setLockKeyReader([] { return LockKeys{true, false, true}; });
    e.f->Timer1Timer();
    EXPECT_EQ(e.f->panelText(1), QString());
    EXPECT_EQ(e.f->panelText(2), QStringLiteral("CAPS"));
    EXPECT_EQ(e.f->panelText(3), QString());
    EXPECT_EQ(e.f->panelText(4), QStringLiteral("SCRL"));
    e.f->setLockKeyReader([] { return LockKeys{false, true, false}; });
    e.f->Timer1Timer();
    EXPECT_EQ(e.f->panelText(2) + e.f->panelText(3) + e.f->panelText(4), QStringLiteral("NUM"));
    e.f->setLockKeyReader([] { return std::optional<LockKeys>(); });
    EXPECT_EQ(e.f->panelText(2) + e.f->panelText(3) + e.f->panelText(4), QString());
}

TEST(FrmExcelToolbars, AFormattedWorkbookRoundTripsAndOthersReadIt) {
    Editor e;
    e.type("A1", "Titolo centrato");
    e.type("A2", "3.14159");
    e.type("B2", "2.5");
    e.type("C2", "rosso");
    e.select("A1:D1");
    e.f->tlbFormat()->click(QStringLiteral("Across"));
    e.f->tlbFormat()->click(QStringLiteral("Bold"));
    e.enterInBox(e.f->cboFontSize(), QStringLiteral("14"));
    e.enterInBox(e.f->cboFontName(), QStringLiteral("Times New Roman"));
    e.select("A2");
    e.f->item(QStringLiteral("mnuFixed0"))->trigger();
    e.select("B2");
    e.f->item(QStringLiteral("mnuFixed0_00"))->trigger();
    e.f->tlbFormat()->click(QStringLiteral("Right"));
    e.select("C2");
    e.ui().colors.push_back(QColor(0x12, 0x34, 0x56));
    e.f->tlbFormat()->click(QStringLiteral("Color"));
    e.f->tlbFormat()->click(QStringLiteral("Italics"));
    e.f->tlbFormat()->click(QStringLiteral("Underline"));
    e.f->tlbFormat()->click(QStringLiteral("Left"));
    EXPECT_EQ(e.ss().document().displayText(0, 1, 0), QStringLiteral("3"));
    EXPECT_EQ(e.ss().document().displayText(0, 1, 1), QStringLiteral("2") + dp() + "50");
    // The title is drawn across the run of cells centred with it.
    EXPECT_EQ(e.ss().book().sheet(0).centreAcrossLast(0, 0), 3);

    const QString file = e.home.path(QStringLiteral("formati.xls"));
    QString why;
    ASSERT_TRUE(workbookfile::write(e.ss().book(), file, 11, &why)) << why.toStdString();
    Workbook back;
    int type = 0;
    ASSERT_TRUE(workbookfile::read(file, &back, &type, &why)) << why.toStdString();
    EXPECT_EQ(back.sheet(0).cells(), e.ss().book().sheet(0).cells());

    const QStringList x = oracle::xlrd(file);
    ASSERT_FALSE(x.isEmpty());
    ASSERT_FALSE(x.first().startsWith(u"FAILED")) << x.first().toStdString();
    for (const char* line : {
             "font\t0\t0\tTimes New Roman\t280\t1\t0\t0\tGeneral\t6",
             "font\t1\t0\tArial\t200\t0\t0\t0\t0\t0",
             "font\t1\t1\tArial\t200\t0\t0\t0\t0.00\t3",
             "font\t1\t2\tArial\t200\t0\t1\t1\tGeneral\t1",
             "colour\t1\t2\t#123456",
         })
        EXPECT_TRUE(x.contains(QString::fromUtf8(line))) << line << "\n"
                                                         << x.join(u'\n').toStdString();
}

TEST(FrmExcelToolbars, PrintsFontsAndCentresAcrossTheSelection) {
    Editor e;
    e.type("A1", "Intestazione");
    e.type("A3", "sinistra");
    e.select("A1:D1");
    e.f->tlbFormat()->click(QStringLiteral("Across"));
    e.f->tlbFormat()->click(QStringLiteral("Bold"));
    ASSERT_EQ(e.printToPdf(QStringLiteral("foglio.pdf")), 1);
    const QString pdf = e.home.path(QStringLiteral("foglio.pdf"));

    // Where pdftotext finds the words: the title's middle is that of A1:D1,
    // well right of the left-aligned word below it.
    const QString html = pdfWordBoxes(pdf);
    ASSERT_FALSE(html.isEmpty());
    auto box = [&](const QString& word) {
        const QRegularExpression re(
            QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>") + word + u'<');
        const auto m = re.match(html);
        EXPECT_TRUE(m.hasMatch()) << word.toStdString() << "\n" << html.toStdString();
        return std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()};
    };
    const auto [left, leftEnd] = box(QStringLiteral("sinistra"));
    const auto [titleStart, titleEnd] = box(QStringLiteral("Intestazione"));
    const double title = (titleStart + titleEnd) / 2;
    const Worksheet& ws = e.ss().book().sheet(0);
    double a = sheetpagelayout::columnPoints(ws, 0);
    double ad = 0;
    for (int c = 0; c < 4; ++c)
        ad += sheetpagelayout::columnPoints(ws, c);
    // The left word starts the page's first column; the title sits in the
    // middle of the four columns, not of A alone.
    // Eight letters of a 10-point font take about 32 points, not the whole page.
    EXPECT_GT(leftEnd - left, 20);
    EXPECT_LT(leftEnd - left, 50);
    const double origin = left - 2; // the cell's inner margin
    EXPECT_NEAR(title - origin, ad / 2, a / 4);
    // The bold font went to the page.
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(fonts.readAllStandardOutput()).contains(u"Bold"));
}

TEST(FrmExcelToolbars, TheDefaultFontIsTheWorkbooksAndRoundTrips) {
    Editor e;
    e.type("A1", "prima");
    e.select("B1");
    e.ss().setSelectionFontSize(14); // a font of its own
    e.type("B1", "propria");
    // The dialog: a bigger standard font, then the boxes show it.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_TRUE(d);
        auto* size = d->findChild<QDoubleSpinBox*>(QStringLiteral("fontSize"));
        ASSERT_TRUE(size);
        size->setValue(12);
        static_cast<QDialog*>(d)->accept();
    });
    e.select("A1");
    e.f->item(QStringLiteral("mnuFormatDefaultFont"))->trigger();
    EXPECT_EQ(e.ss().book().defaultFont.height, 240);
    EXPECT_EQ(e.cell(1, 1)->format.font.height, 240); // written in the standard font
    EXPECT_EQ(e.cell(1, 2)->format.font.height, 280); // its own font stays
    EXPECT_EQ(e.f->cboFontSize()->currentText(), QStringLiteral("12"));
    e.type("C5", "nuova");
    EXPECT_EQ(e.cell(5, 3)->format.font.height, 240);

    const QString file = e.home.path(QStringLiteral("standard.xls"));
    QString why;
    ASSERT_TRUE(workbookfile::write(e.ss().book(), file, 11, &why)) << why.toStdString();
    Workbook back;
    int type = 0;
    ASSERT_TRUE(workbookfile::read(file, &back, &type, &why)) << why.toStdString();
    EXPECT_EQ(back.defaultFont, e.ss().book().defaultFont);
    EXPECT_EQ(back.sheet(0).cells(), e.ss().book().sheet(0).cells());
    const QStringList x = oracle::xlrd(file);
    EXPECT_TRUE(x.contains(QStringLiteral("font\t0\t0\tArial\t240\t0\t0\t0\tGeneral\t0")))
        << x.join(u'\n').toStdString();
}

TEST(FrmExcelToolbars, ActivatingTheWindowGivesTheSheetTheKeyboard) {
    Editor e;
    e.f->cboZoom()->lineEdit()->setFocus();
    ASSERT_FALSE(e.ss().table()->hasFocus());
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(e.f, &activation);
    EXPECT_TRUE(e.ss().table()->hasFocus());
}

TEST(FrmExcelToolbars, PainterAndCentringWorkWithTheMouseOnTheGrid) {
    Editor e;
    e.type("A1", "IIIIIIIIIIIIIIIIIIII");
    e.select("A1:D1");
    e.f->tlbFormat()->click(QStringLiteral("Across"));
    e.type("A3", "x");
    e.select("A3");
    QApplication::processEvents();
    // On screen the title lies across the four cells: ink in B1 and C1.
    const QImage shot = e.ss().table()->viewport()->grab().toImage();
    auto ink = [&](int column) {
        const int x0 = e.ss().table()->columnViewportPosition(column);
        const int y0 = e.ss().table()->rowViewportPosition(0);
        int dark = 0;
        for (int y = y0 + 2; y < y0 + e.ss().table()->rowHeight(0) - 2; ++y)
            for (int x = x0 + 2; x < x0 + e.ss().table()->columnWidth(column) - 2; ++x)
                if (qGray(shot.pixel(x, y)) < 110)
                    ++dark;
        return dark;
    };
    EXPECT_GT(ink(1), 10);
    EXPECT_GT(ink(2), 10);
    EXPECT_EQ(ink(5), 0);

    // The painter, clicked, then a cell clicked with the mouse.
    e.select("A1");
    e.f->tlbStandard()->click(QStringLiteral("Painter"));
    ASSERT_EQ(e.f->PainterActive(), 1);
    QWidget* vp = e.ss().table()->viewport();
    const QPoint c3(e.ss().table()->columnViewportPosition(2) + 5,
                    e.ss().table()->rowViewportPosition(2) + 5);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, c3);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(e.cell(3, 3));
    EXPECT_EQ(e.cell(3, 3)->format.horizontal, CellFormat::HAlign::CenterAcross);
    EXPECT_EQ(e.f->PainterActive(), 0);
}

TEST(FrmExcelToolbars, OpenAndPreviewButtonsRunTheirCommands) {
    Editor e;
    // A workbook saved elsewhere, opened with the Open button.
    Workbook other;
    other.sheet(0).setValue(0, 0, CellValue::ofText(QStringLiteral("da aprire")));
    const QString file = e.home.path(QStringLiteral("altro.xls"));
    QString why;
    ASSERT_TRUE(workbookfile::write(other, file, 11, &why));
    e.ui().files.push_back(file);
    e.f->tlbStandard()->click(QStringLiteral("Open"));
    EXPECT_EQ(e.ss().document().displayText(0, 0, 0), QStringLiteral("da aprire"));
    EXPECT_EQ(e.f->windowTitle(), file);
    EXPECT_EQ(e.f->tlbStandard()->value(2), 0);
    // The preview opens over the window; the button comes up once it closes.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        shown = d && d->objectName() == QStringLiteral("sheetPreview");
        if (d)
            d->close();
    });
    e.f->tlbStandard()->click(QStringLiteral("Preview"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(e.f->tlbStandard()->value(6), 0);
    // New starts an empty workbook.
    e.f->tlbStandard()->click(QStringLiteral("New"));
    EXPECT_EQ(e.ss().document().displayText(0, 0, 0), QString());
    EXPECT_EQ(e.f->windowTitle(), QStringLiteral("ZorbExcel"));
}

TEST(FrmExcelToolbars, TheKeyboardReachesWhatTheToolbarsDo) {
    Editor e;
    e.type("B2", "1");
    e.type("B3", "2");
    e.select("B2");
    QWidget* grid = e.ss().table();
    QTest::keyClick(grid, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(e.cell(2, 2)->format.font.bold && e.cell(2, 2)->format.font.italic &&
                e.cell(2, 2)->format.font.underline);
    QTest::keyClick(grid, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(e.cell(2, 2)->format.font.bold);
    e.select("B4");
    QTest::keyClick(grid, Qt::Key_Equal, Qt::AltModifier);
    EXPECT_EQ(e.formula(4, 2), QStringLiteral("SUM(B2:B3)"));
    // The size box from the keyboard, and back to the sheet with Enter.
    e.select("B2");
    QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(e.f->cboFontSize()->lineEdit()->hasFocus());
    QTest::keyClicks(e.f->cboFontSize()->lineEdit(), QStringLiteral("16"));
    QTest::keyClick(e.f->cboFontSize()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(e.ss().SelectionFontSize(), 16);
    EXPECT_TRUE(grid->hasFocus());
}

// On paper too a long text runs on over the empty cell beside it and stops
// at one that holds something.
TEST(FrmExcelToolbars, PrintsLongTextsOverEmptyCells) {
    Editor e;
    e.type("A1", "Una frase lunga che occupa tre colonne");
    e.type("A3", "Una frase lunga che occupa tre colonne");
    e.type("B3", "x");
    ASSERT_EQ(e.printToPdf(QStringLiteral("lunga.pdf")), 1);
    const QString pdf = e.home.path(QStringLiteral("lunga.pdf"));

    // Where the lines are (pdftotext), then what ink the page shows there,
    // one pixel a point.
    const QString html = pdfWordBoxes(pdf);
    ASSERT_FALSE(html.isEmpty());
    const QRegularExpression first(QStringLiteral(
        "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Una<"));
    QList<QRectF> lines; // x: where the text starts; y and height: its line
    for (auto it = first.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        lines << QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), 1,
                        m.captured(3).toDouble() - m.captured(2).toDouble());
    }
    ASSERT_EQ(lines.size(), 2) << html.toStdString();
    const QImage page = pdfFirstPage(pdf, e.home.path(QStringLiteral("lunga")), true);
    ASSERT_FALSE(page.isNull());
    const Worksheet& ws = e.ss().book().sheet(0);
    const double a = sheetpagelayout::columnPoints(ws, 0);
    const double b = sheetpagelayout::columnPoints(ws, 1);
    auto ink = [&](const QRectF& line) {
        // B's cell, past the room an "x" takes at its start.
        const double from = line.x() - 2 + a + 12;
        int n = 0;
        for (int y = int(line.top()); y <= int(line.bottom()); ++y)
            for (int x = int(from); x < int(from + b - 16); ++x)
                n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(ink(lines[0]), 0);
    EXPECT_EQ(ink(lines[1]), 0);
}

// Values typed into the boxes as a user types them, listed or not, taken on
// Enter or on leaving the box.
TEST(FrmExcelToolbars, BoxesTakeWhatIsTypedOnEnterOrLeaving) {
    Editor e;
    e.type("A1", "testo");
    e.select("A1");
    e.typeInBox(e.f->cboZoom(), QStringLiteral("150%"));
    EXPECT_EQ(e.f->cboZoom()->currentText(), QStringLiteral("150%"));
    QTest::keyClick(e.f->cboZoom(), Qt::Key_Return);
    EXPECT_EQ(e.ss().ZoomPercent(), 150);
    EXPECT_TRUE(e.ui().calls.isEmpty());

    e.ui().answers.push_back(true);
    e.typeInBox(e.f->cboZoom(), QStringLiteral("401%"));
    QTest::keyClick(e.f->cboZoom(), Qt::Key_Return);
    ASSERT_EQ(e.ui().calls.size(), 1);
    EXPECT_EQ(e.ui().calls[0].text,
              QStringLiteral("Il fattore di zoom deve essere compreso tra 10 e 400"));
    EXPECT_EQ(e.f->cboZoom()->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(e.ss().ZoomPercent(), 150);

    e.typeInBox(e.f->cboZoom(), QStringLiteral("120"));
    e.ss().table()->setFocus();
    EXPECT_EQ(e.ss().ZoomPercent(), 120);

    e.select("A1");
    e.typeInBox(e.f->cboFontSize(), QStringLiteral("11"));
    QTest::keyClick(e.f->cboFontSize(), Qt::Key_Return);
    EXPECT_EQ(e.ss().SelectionFontSize(), 11);
    EXPECT_TRUE(e.ss().table()->hasFocus());
    e.typeInBox(e.f->cboFontSize(), QStringLiteral("13"));
    e.ss().table()->setFocus();
    EXPECT_EQ(e.ss().SelectionFontSize(), 13);
    e.typeInBox(e.f->cboFontSize(), QStringLiteral("20"));
    QTest::keyClick(e.f->cboFontSize(), Qt::Key_Return);
    EXPECT_EQ(e.ss().SelectionFontSize(), 20);
    EXPECT_EQ(e.ui().calls.size(), 1); // nothing more was asked
}
