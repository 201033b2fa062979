#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "editorfixture.h"
#include "failingsync.h"
#include "fulldisk.h"
#include "oracle.h"
#include "sheet/ui/frmexcel.h"
#include "sheet/ui/modexcel.h"
#include "sheet/ui/sheetcontrol.h"
#include "sheet/ui/sheettable.h"
#include "testhome.h"
#include "workbook/workbookfile.h"
#include "workbook/xls/xlswriter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The editor, with its menus and the keyboard.
struct Editor : SheetEditor {
    // Typing into the grid: the first key opens the cell's editor, which
    // takes the rest, as the keyboard focus moves to it.
    void keys(const char* text) {
        // The key's own text, as a keyboard gives it ("=" included).
        QKeyEvent press(QEvent::KeyPress, QChar(text[0]).toUpper().unicode(), Qt::NoModifier,
                        QString(QChar(text[0])));
        QApplication::sendEvent(ss().table(), &press);
        QTest::keyClicks(cellEditor(), QString::fromLatin1(text + 1));
    }
    // Enter in the cell's editor: the editor commits on the next turn of the
    // event loop.
    void enter() {
        QTest::keyClick(cellEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old editor
    }
    // The line editor open in a cell of the grid.
    QWidget* cellEditor() {
        auto* ed = ss().table()->viewport()->findChild<QLineEdit*>();
        EXPECT_TRUE(ed) << "no cell editor open";
        return ed;
    }
    QAction* item(const char* name) { return f->item(QString::fromLatin1(name)); }
    void open(const char* menu) {
        QMenu* m = f->menu(QString::fromLatin1(menu));
        EXPECT_TRUE(m) << menu;
        if (m)
            emit m->aboutToShow();
    }
    std::string shown(int row, int column) {
        return ss().document().displayText(ss().activeSheet(), row - 1, column - 1).toStdString();
    }
    std::string input(int row, int column) {
        return ss().document().inputText(ss().activeSheet(), row - 1, column - 1).toStdString();
    }
    // Selects whole rows or whole columns through the headings' selection.
    void selectRows(int first, int last) {
        ss().setSelectionText(QStringLiteral("A%1:IV%2").arg(first).arg(last));
    }
    void selectColumns(const char* ref) { ss().setSelectionText(QString::fromLatin1(ref)); }
};

TEST(FrmExcel, OpensWithItsCaptionSizeAndMenus) {
    Editor e;
    EXPECT_EQ(e.f->objectName(), QStringLiteral("frm_excel"));
    EXPECT_EQ(e.f->windowTitle(), QStringLiteral("ZorbExcel"));
    EXPECT_EQ(e.f->size(), QSize(670, 437));
    // No description places it: it opens in the middle of the screen, not
    // against a corner.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint off = e.f->frameGeometry().center() - screen->availableGeometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
    }
    EXPECT_EQ(e.ss().objectName(), QStringLiteral("ss"));
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {"mnuFile", "&File", ""},
        {"mnuFileNew", "&Nuovo...", "Ctrl+N"},
        {"mnuFileOpen", "&Apri...", "Ctrl+O"},
        {"mnuFileClose", "&Chiudi", ""},
        {"mnuFileSave", "&Salva", "Ctrl+S"},
        {"mnuFileSaveAs", "Salv&a con nome...", ""},
        {"mnuFilePageSetup", "&Imposta Pagina...", ""},
        {"mnuFilePrintPreview", "An&teprima di Stampa", ""},
        {"mnuFilePrint", "&Stampa...", "Ctrl+P"},
        {"mnuFileExit", "E&sci", ""},
        {"mnuEdit", "&Edita", ""},
        {"mnuEditCut", "&Taglia", "Ctrl+X"},
        {"mnuEditCopy", "&Copia", "Ctrl+C"},
        {"mnuEditPast", "&Incolla", "Ctrl+V"},
        {"mnuEditPasteSpecial", "Incolla &Speciale...", ""},
        {"mnuEditCopyCellFormat", "Cop&ia Formato Celle", ""},
        {"mnuEditPolygonPoints", "Pu&nti Poligono", ""},
        {"mnuEditSelectAllObjects", "Seleziona tutti gli &Oggetti", ""},
        {"mnuEditSort", "&Ordina...", ""},
        {"mnuEditFill", "&Riempi", ""},
        {"mnuEditFillDown", "&Giu", "Ctrl+D"},
        {"mnuEditFillRight", "&Destra", "Ctrl+R"},
        {"mnuEditClear", "C&ancella", ""},
        {"mnuEditClearAll", "&Tutto", ""},
        {"mnuEditClearFormats", "&Formato", ""},
        {"mnuEditClearContents", "&Contenuto", "Del"},
        {"mnuEditDelete", "&Elimina...", ""},
        {"mnuEditDeleteSheet", "E&limina Foglio", ""},
        {"mnuEditFind", "&Trova...", "Ctrl+F"},
        {"mnuEditReplace", "&Sostituisci", "Ctrl+H"},
        {"mnuEditGoTo", "&Vai a", "Ctrl+G"},
        {"mnuView", "&Visualizza", ""},
        {"mnuViewToolbars", "&Barre degli Strumenti", ""},
        {"mnuViewToolbarsStandard", "&Standard", ""},
        {"mnuViewToolbarsFormatting", "&Formattazione", ""},
        {"mnuViewToolbarsDrawing", "&Disegno e Forme", ""},
        {"mnuViewFormulaBar", "Barra della &Formula", ""},
        {"mnuViewStatusBar", "Barra di &Stato", ""},
        {"mnuInsert", "&Inserisci", ""},
        {"mnuInsertCells", "C&elle...", ""},
        {"mnuInsertRows", "&Righe", ""},
        {"mnuInsertColumns", "&Colonne", ""},
        {"mnuInsertWorksheet", "&Foglio di Lavoro", ""},
        {"mnuInsertChart", "&Grafico", ""},
        {"mnuInsertPageBreak", "&Interruzione di Pagina", ""},
        {"mnuInsertName", "&Nome...", ""},
        {"mnuInsertDrawingObject", "&Disegna Oggetto", ""},
        {"mnuInsertDOArc", "&Arco", ""},
        {"mnuInsertDOLine", "&Linea", ""},
        {"mnuInsertDOOval", "&Ovale", ""},
        {"mnuInsertDOPolygon", "&Poligono", ""},
        {"mnuInsertDORectangle", "&Rettangolo", ""},
        {"mnuInsertFormsObject", "&Oggetti", ""},
        {"mnuInsertFOButton", "&Pulsante", ""},
        {"mnuInsertFOCheckbox", "&Checkbox", ""},
        {"mnuInsertFOListbox", "&Dropdown Listbox", ""},
        {"mnuInsertCancel", "C&ancella Oggetti Inseriti", ""},
        {"mnuFormat", "F&ormato", ""},
        {"mnuFormatCells", "C&elle...", ""},
        {"mnuFormatRow", "&Righe", ""},
        {"mnuFormatRowHeight", "&Altezza...", ""},
        {"mnuFormatRowHide", "&Nascondi", ""},
        {"mnuFormatRowUnhide", "&Scopri", ""},
        {"mnuFormatRowDefaultHgt", "Altezza di &Default...", ""},
        {"mnuFormatColumn", "&Colonne", ""},
        {"mnuFormatColumnWidth", "&Larghezza...", ""},
        {"mnuFormatColumnAutoFit", "&Adatta Larghezza", ""},
        {"mnuFormatColumnHide", "&Nascondi", ""},
        {"mnuFormatColumnUnhide", "&Scopri", ""},
        {"mnuFormatColumnDefaultWdt", "Larghezza di &Default...", ""},
        {"mnuFormatSheet", "&Fogli", ""},
        {"mnuFormatSheetProperties", "&Proprietà...", ""},
        {"mnuFormatSheetProtection", "P&rotezione", ""},
        {"mnuFormatPrinting", "&Stampa", ""},
        {"mnuFormatPrintArea", "Imposta &Area di Stampa", ""},
        {"mnuFormatPrintTitles", "Imposta &Titoli di Stampa", ""},
        {"mnuFormatFreezePanes", "&Blocca Pannelli", ""},
        {"mnuFormatDefaultFont", "Font di &Default...", ""},
        {"mnuFormatObject", "&Oggetto...", ""},
        {"mnuFormatBringToFront", "Porta in &Primo Piano", ""},
        {"mnuFormatSendToBack", "Porta in &Secondo Piano", ""},
        {"mnuTools", "&Strumenti", ""},
        {"mnuToolsRecalc", "Ricalcola", "F9"},
        {"mnuToolsOptions", "&Opzioni...", ""},
        {"mnuWindow", "&Finestra", ""},
        {"mnuWindowNew", "&Nuova Finestra", ""},
        {"mnuWindowCascade", "&Sovrapponi", ""},
        {"mnuWindowTile", "&Disponi", ""},
        {"mnuWindowArrangeIcons", "Disponi &Icone", ""},
        {"mnuHelp", "&Help", ""},
        {"mnuHelpAbout", "&Informazioni su ZorbExcel...", ""},
        {"mnuFixed0", "0", ""},
        {"mnuFixed0_0", "0.0", ""},
        {"mnuFixed0_00", "0.00", ""},
    };
    for (const auto& i : items) {
        QAction* a = e.item(i.name);
        ASSERT_TRUE(a) << i.name;
        EXPECT_EQ(a->text().toStdString(), i.caption) << i.name;
        EXPECT_EQ(a->shortcut().toString().toStdString(), i.shortcut) << i.name;
    }
    for (const char* off :
         {"mnuEditPasteSpecial", "mnuEditPolygonPoints", "mnuEditSelectAllObjects",
          "mnuEditDeleteSheet", "mnuInsertCancel", "mnuFormatFreezePanes", "mnuFormatObject",
          "mnuFormatBringToFront", "mnuFormatSendToBack"})
        EXPECT_FALSE(e.item(off)->isEnabled()) << off;
    for (const char* on : {"mnuViewToolbarsStandard", "mnuViewToolbarsFormatting",
                           "mnuViewFormulaBar", "mnuViewStatusBar"})
        EXPECT_TRUE(e.item(on)->isChecked()) << on;
    EXPECT_FALSE(e.item("mnuViewToolbarsDrawing")->isChecked());
    // The toolbars have their places; the drawing one starts hidden.
    EXPECT_TRUE(e.f->findChild<QToolBar*>(QStringLiteral("tlbStandard"))->isVisible());
    EXPECT_TRUE(e.f->findChild<QToolBar*>(QStringLiteral("tlbFormat"))->isVisible());
    EXPECT_FALSE(e.f->findChild<QToolBar*>(QStringLiteral("tlbDraw"))->isVisible());
    EXPECT_EQ(e.f->findChild<QPushButton*>(QStringLiteral("Command1"))->text(),
              QStringLiteral("&Chiudi"));
}

TEST(FrmExcel, TheDeleteItemFollowsTheSelection) {
    Editor e;
    const struct {
        const char* selection;
        bool enabled;
        const char* caption;
    } cases[] = {
        {"B2:C4", true, "&Elimina..."},
        {"A3:IV5", true, "&Elimina Righe"},
        {"B1:C16384", true, "&Elimina Colonne"},
        {"A1:IV16384", false, "&Elimina Colonne"}, // the whole sheet keeps the caption it had
        {"D4", true, "&Elimina..."},
    };
    for (const auto& c : cases) {
        e.select(c.selection);
        e.open("mnuEdit");
        EXPECT_EQ(e.item("mnuEditDelete")->isEnabled(), c.enabled) << c.selection;
        EXPECT_EQ(e.item("mnuEditDelete")->text().toStdString(), c.caption) << c.selection;
        EXPECT_TRUE(e.item("mnuEditFind")->isEnabled());
        EXPECT_FALSE(e.item("mnuEditSelectAllObjects")->isEnabled()); // no objects on the sheet
        EXPECT_TRUE(e.item("mnuEditDeleteSheet")->isEnabled());
    }
    // Two ranges: nothing to delete by one command.
    e.select("A1:A2");
    auto* sm = e.ss().table()->selectionModel();
    sm->select(
        QItemSelection(e.ss().table()->model()->index(5, 5), e.ss().table()->model()->index(6, 6)),
        QItemSelectionModel::Select);
    e.open("mnuEdit");
    EXPECT_FALSE(e.item("mnuEditDelete")->isEnabled());
}

TEST(FrmExcel, DeletesRowsColumnsAndCellsByTheCaption) {
    Editor e;
    e.type("A1", "1");
    e.type("A2", "2");
    e.type("A3", "3");
    e.type("B1", "=SUM(A1:A3)");
    e.selectRows(2, 2);
    e.open("mnuEdit");
    e.item("mnuEditDelete")->trigger();
    EXPECT_EQ(e.input(1, 2), "=SOMMA(A1:A2)");
    EXPECT_EQ(e.shown(1, 2), "4");

    e.selectColumns("A1:A16384");
    e.open("mnuEdit");
    e.item("mnuEditDelete")->trigger();
    EXPECT_EQ(e.input(1, 1), "=SOMMA(#REF!)");
    EXPECT_EQ(e.shown(1, 1), "#REF!");

    // A block: the delete dialog, cells moving up.
    e.type("C1", "x");
    e.type("C2", "y");
    e.select("C1");
    e.open("mnuEdit");
    whenModal([](QWidget* w) {
        ASSERT_EQ(w->objectName(), QStringLiteral("deleteDialog"));
        QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    e.item("mnuEditDelete")->trigger();
    EXPECT_EQ(e.input(1, 3), "y");
}

// The formula bar shows the cell under the cursor after lines move under it.
TEST(FrmExcel, FormulaBarFollowsInsertedColumnsAndRows) {
    Editor e;
    e.type("A1", "testo");
    e.type("A2", "=A1");
    e.select("A1");
    auto* bar = e.f->findChild<QLineEdit*>(QStringLiteral("formulaEdit"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(), QStringLiteral("testo"));
    e.item("mnuInsertColumns")->trigger();
    EXPECT_EQ(e.input(1, 2), "testo");
    EXPECT_EQ(bar->text(), QString());
    e.select("B2");
    EXPECT_EQ(bar->text(), QStringLiteral("=B1"));
    e.item("mnuInsertRows")->trigger();
    EXPECT_EQ(bar->text(), QString());
}

// A row of no height of its own grows with the tallest font in it, on the
// screen and in the model the printout reads, and shrinks back.
TEST(FrmExcel, RowsGrowForLargerFonts) {
    Editor e;
    e.type("B2", "titolo");
    const int standard = e.ss().table()->rowHeight(1);
    const Worksheet& ws = e.ss().book().sheet(0);
    EXPECT_EQ(ws.rowHeight(1), ws.defaultRowHeight);
    e.select("B2");
    ASSERT_TRUE(e.ss().setSelectionFontSize(20));
    EXPECT_GE(ws.rowHeight(1), 20 * 20);
    EXPECT_GT(e.ss().table()->rowHeight(1), standard * 3 / 2);
    EXPECT_EQ(e.ss().table()->rowHeight(2), standard);
    ASSERT_TRUE(e.ss().setSelectionFontSize(10));
    EXPECT_EQ(ws.rowHeight(1), ws.defaultRowHeight);
    EXPECT_EQ(e.ss().table()->rowHeight(1), standard);
    // A height of its own stays.
    e.ss().setRowHeight(2, 300);
    ASSERT_TRUE(e.ss().setSelectionFontSize(36));
    EXPECT_EQ(ws.rowHeight(1), 300);
}

// A circle of formulas shows its own marker, not that of a broken
// reference, and the teacher is told which cells make it; the file keeps
// #REF!, the nearest code it has.
TEST(FrmExcel, NamesTheCellsOfACircularReference) {
    Editor e;
    e.type("A1", "=B1");
    e.type("C1", "=Z1");
    EXPECT_TRUE(e.ui().messages().isEmpty());
    e.type("B1", "=A1+1");
    EXPECT_EQ(e.shown(1, 1), "#CIRC!");
    EXPECT_EQ(e.shown(1, 2), "#CIRC!");
    ASSERT_EQ(e.ui().messages().size(), 1);
    EXPECT_TRUE(e.ui().messages().first().contains(QStringLiteral("Foglio1!A1, Foglio1!B1")))
        << e.ui().messages().first().toStdString();
    e.type("C1", "=#REF!");
    EXPECT_EQ(e.shown(1, 3), "#REF!");
    EXPECT_EQ(e.ui().messages().size(), 1); // nothing new closed a circle
    const QString path = e.home.path("cerchio.xls");
    XlsWriter writer(e.ss().book());
    ASSERT_TRUE(writer.write(path));
    EXPECT_TRUE(oracle::xlrd(path).contains(QStringLiteral("cell\t0\t0\terror\t#REF!")));
    e.type("B1", "5");
    EXPECT_EQ(e.shown(1, 1), "5");
}

// Typing under frozen panes: the panes leave the table's editors alone.
QStringList g_warnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings << text;
}

TEST(FrmExcel, TypingUnderFrozenPanesWarnsOfNothing) {
    Editor e;
    e.select("B3");
    e.open("mnuFormat");
    e.item("mnuFormatFreezePanes")->trigger();
    ASSERT_EQ(e.ss().FreezeRowCount(), 2);
    g_warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepWarning);
    e.select("C5");
    e.keys("42");
    e.enter();
    qInstallMessageHandler(before);
    EXPECT_EQ(e.input(5, 3), "42");
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
}

TEST(FrmExcel, FreezesPanesFromTheSelection) {
    Editor e;
    e.select("B3");
    e.open("mnuFormat");
    EXPECT_EQ(e.item("mnuFormatFreezePanes")->text(), QStringLiteral("&Blocca Riquadro"));
    EXPECT_TRUE(e.item("mnuFormatFreezePanes")->isEnabled());
    e.item("mnuFormatFreezePanes")->trigger();
    EXPECT_EQ(e.ss().FreezeFirstColumn(), 1);
    EXPECT_EQ(e.ss().FreezeColumnCount(), 1);
    EXPECT_EQ(e.ss().FreezeFirstRow(), 1);
    EXPECT_EQ(e.ss().FreezeRowCount(), 2);
    e.open("mnuFormat");
    EXPECT_EQ(e.item("mnuFormatFreezePanes")->text(), QStringLiteral("&Sblocca Riquadro"));
    e.item("mnuFormatFreezePanes")->trigger();
    EXPECT_EQ(e.ss().FreezeRowCount(), 0);
    EXPECT_EQ(e.ss().FreezeColumnCount(), 0);

    e.select("A1"); // nothing above or to the left: nothing frozen
    e.item("mnuFormatFreezePanes")->trigger();
    e.open("mnuFormat");
    EXPECT_EQ(e.item("mnuFormatFreezePanes")->text(), QStringLiteral("&Blocca Riquadro"));

    e.selectRows(1, 2);
    e.item("mnuFormatFreezePanes")->trigger();
    EXPECT_EQ(e.ss().FreezeFirstRow(), 1);
    EXPECT_EQ(e.ss().FreezeRowCount(), 2);
    e.item("mnuFormatFreezePanes")->trigger();

    const QString message = QStringLiteral(
        "Impossibile fissare celle o bloccare riquadri basati sulla selezione corrente.");
    for (const char* unsuitable : {"B2:C4", "A1:IV16384"}) {
        e.home.ui().calls.clear();
        e.select(unsuitable);
        e.item("mnuFormatFreezePanes")->trigger();
        EXPECT_EQ(e.home.ui().messages(), QStringList{message}) << unsuitable;
        EXPECT_EQ(e.ss().FreezeRowCount(), 0);
        EXPECT_EQ(e.ss().FreezeColumnCount(), 0);
    }
}

TEST(FrmExcel, TypesMovesAndClearsWithTheKeyboard) {
    Editor e;
    SheetTable* grid = e.ss().table();
    e.select("A1");
    e.keys("12");
    e.enter();
    EXPECT_EQ(e.ss().ActiveRow(), 2);
    e.keys("30");
    e.enter();
    e.keys("=SUM(A1:A2)");
    e.enter();
    EXPECT_EQ(e.shown(3, 1), "42");
    EXPECT_EQ(e.ss().ActiveRow(), 4);

    // F2 edits the cell as it is; Esc leaves it unchanged.
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(e.cellEditor(), "*2");
    QTest::keyClick(e.cellEditor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.input(3, 1), "=SOMMA(A1:A2)");
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClick(e.cellEditor(), Qt::Key_End);
    QTest::keyClicks(e.cellEditor(), "*2");
    e.enter();
    EXPECT_EQ(e.shown(3, 1), "84");

    // Tab moves right, Ctrl+Home back to A1, Shift extends, Del clears.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(e.ss().ActiveColumn(), 2);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(e.ss().ActiveRow(), 1);
    EXPECT_EQ(e.ss().ActiveColumn(), 1);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.ss().SelectionRange(0), (RangeRef{1, 1, 2, 1}));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(e.shown(1, 1), "");
    EXPECT_EQ(e.shown(3, 1), "0");

    // A formula that does not read is refused with a message.
    e.select("C1");
    e.keys("=SUM(");
    e.enter();
    EXPECT_EQ(e.input(1, 3), "");
    ASSERT_FALSE(e.home.ui().messages().isEmpty());
    EXPECT_TRUE(e.home.ui().messages().last().startsWith(QStringLiteral("Formula non valida")));

    // The formula bar edits the active cell too.
    e.select("D1");
    auto* bar = e.ss().findChild<QLineEdit*>(QStringLiteral("formulaEdit"));
    bar->setFocus();
    bar->setText(QStringLiteral("=A3+1"));
    QTest::keyClick(bar, Qt::Key_Return);
    EXPECT_EQ(e.shown(1, 4), "1");
}

TEST(FrmExcel, EditingCommandsChangeTheSheetAndFailSafely) {
    Editor e;
    e.type("A1", "5");
    e.type("B1", "=A1*2");
    e.select("A1:B3");
    e.item("mnuEditFillDown")->trigger();
    EXPECT_EQ(e.input(3, 2), "=A3*2");

    // Copy and paste through the system clipboard as tab-separated text.
    e.select("A1:B1");
    e.item("mnuEditCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("5\t10\r\n"));
    e.select("D5");
    e.open("mnuEdit");
    EXPECT_TRUE(e.item("mnuEditPast")->isEnabled());
    e.item("mnuEditPast")->trigger();
    EXPECT_EQ(e.input(5, 5), "=D5*2"); // the formula, moved
    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
    e.select("A10");
    e.item("mnuEditPast")->trigger();
    EXPECT_EQ(e.input(11, 2), "d");

    // A paste that cannot fit says so and changes nothing.
    e.home.ui().calls.clear();
    e.select("IV16384");
    e.item("mnuEditPast")->trigger();
    EXPECT_EQ(e.home.ui().messages().size(), 1);
    EXPECT_EQ(e.input(16384, 256), "");

    // Cut and paste moves the cells.
    e.select("A10:B11");
    e.item("mnuEditCut")->trigger();
    e.select("A20");
    e.item("mnuEditPast")->trigger();
    EXPECT_EQ(e.input(10, 1), "");
    EXPECT_EQ(e.input(21, 2), "d");

    // Insert rows moves the references with them; the last sheet stays.
    e.selectRows(1, 1);
    e.item("mnuInsertRows")->trigger();
    EXPECT_EQ(e.input(2, 2), "=A2*2");
    e.open("mnuEdit");
    e.item("mnuEditDeleteSheet")->trigger();
    EXPECT_EQ(e.ss().SheetCount(), 1);
    EXPECT_TRUE(e.home.ui().messages().last().contains(QStringLiteral("unico foglio")));
    EXPECT_FALSE(e.item("mnuEditDeleteSheet")->isEnabled());
    e.item("mnuInsertWorksheet")->trigger();
    EXPECT_EQ(e.ss().SheetCount(), 2);
    e.open("mnuEdit");
    e.item("mnuEditDeleteSheet")->trigger();
    EXPECT_EQ(e.ss().SheetCount(), 1);

    // Clear all, hide and show rows, protection.
    e.select("A2:B2");
    e.item("mnuEditClearAll")->trigger();
    EXPECT_EQ(e.input(2, 2), "");
    e.select("A4");
    e.item("mnuFormatRowHide")->trigger();
    EXPECT_TRUE(e.ss().table()->isRowHidden(3));
    e.item("mnuFormatRowUnhide")->trigger();
    EXPECT_FALSE(e.ss().table()->isRowHidden(3));
    e.item("mnuFormatSheetProtection")->trigger();
    EXPECT_TRUE(e.item("mnuFormatSheetProtection")->isChecked());
    e.home.ui().calls.clear();
    e.select("A3");
    e.item("mnuEditClearContents")->trigger();
    EXPECT_EQ(e.input(3, 1), "5"); // protected: unchanged, and said why
    EXPECT_EQ(e.home.ui().messages().size(), 1);
    e.item("mnuFormatSheetProtection")->trigger();
    EXPECT_FALSE(e.ss().SheetProtected());

    // Sort by the first column, descending.
    e.type("H1", "2");
    e.type("H2", "9");
    e.type("H3", "4");
    e.select("H1:H3");
    whenModal([](QWidget* w) {
        // Every underlined letter leads somewhere.
        for (QLabel* l : w->findChildren<QLabel*>())
            EXPECT_TRUE(!l->text().contains(u'&') || l->buddy()) << l->text().toStdString();
        child<QComboBox>(w, "order1")->setCurrentIndex(1);
        QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    e.item("mnuEditSort")->trigger();
    EXPECT_EQ(e.input(1, 8), "9");
    EXPECT_EQ(e.input(3, 8), "2");
}

TEST(FrmExcel, OpensAndSavesAsThePartSays) {
    Editor e;
    FakeUi& ui = e.home.ui();
    e.type("A1", "3");
    e.type("A2", "=A1*2");
    e.ss().document().markSaved();

    // Open cancelled: nothing changes.
    e.item("mnuFileOpen")->trigger();
    EXPECT_EQ(ui.calls.last().kind, QStringLiteral("openfile"));
    EXPECT_EQ(ui.calls.last().title, QStringLiteral("ZorbExcel Demo"));
    EXPECT_EQ(e.f->windowTitle(), QStringLiteral("ZorbExcel"));
    EXPECT_EQ(e.shown(2, 1), "6");

    // A file that cannot be read: the message, and the workbook stays.
    e.home.write("rotto.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rotto", 14));
    ui.files.push_back(e.home.path("rotto.xls"));
    e.item("mnuFileOpen")->trigger();
    // The message, then on a line of its own the reason the reader gave.
    const QStringList said = ui.messages().last().split(u'\n');
    ASSERT_EQ(said.size(), 2) << ui.messages().last().toStdString();
    EXPECT_EQ(said.first(), QStringLiteral("Non é possibile aprire ") + e.home.path("rotto.xls"));
    EXPECT_FALSE(said.last().trimmed().isEmpty());
    EXPECT_EQ(e.f->windowTitle(), QStringLiteral("ZorbExcel"));
    EXPECT_EQ(e.shown(2, 1), "6");

    // Save As to a folder that does not exist: the message with "é".
    ui.files.push_back(e.home.path("manca/x.xls"));
    EXPECT_EQ(mod_excel::SaveWorkbookAs(*e.f), 0);
    EXPECT_EQ(ui.messages().last(),
              QStringLiteral("Non é possibile salvare ") + e.home.path("manca/x.xls"));
    EXPECT_EQ(e.f->windowTitle(), QStringLiteral("ZorbExcel"));

    // Save asks for a name every time; saved, the caption is the path.
    const QString path = e.home.path("voti.xls");
    ui.files.push_back(path);
    e.item("mnuFileSave")->trigger();
    EXPECT_EQ(ui.calls.last().title, QStringLiteral("ZorbExcel"));
    EXPECT_EQ(e.f->windowTitle(), path);
    EXPECT_EQ(e.f->WorkbookName(), path);
    EXPECT_EQ(e.f->ssTag(), QStringLiteral("11"));
    ASSERT_TRUE(e.home.exists("voti.xls"));
    // Another program's reader sees the formula's value.
    EXPECT_EQ(oracle::linesStarting(oracle::xlrd(path), QStringLiteral("cell\t")),
              (QStringList{QStringLiteral("cell\t0\t0\tnumber\t3.0"),
                           QStringLiteral("cell\t1\t0\tnumber\t6.0")}));

    // Save again, cancelled: the name is "TEST", the caption keeps the path.
    e.item("mnuFileSave")->trigger();
    EXPECT_EQ(e.f->WorkbookName(), QStringLiteral("TEST"));
    EXPECT_EQ(e.f->windowTitle(), path);

    // The saved workbook opens with its formula.
    e.item("mnuFileNew")->trigger();
    EXPECT_EQ(e.shown(2, 1), "");
    ui.files.push_back(path);
    e.item("mnuFileOpen")->trigger();
    EXPECT_EQ(e.input(2, 1), "=A1*2");
    EXPECT_EQ(e.shown(2, 1), "6");
    EXPECT_EQ(e.f->windowTitle(), path);
    e.type("A1", "10");
    EXPECT_EQ(e.shown(2, 1), "20");
}

// Save As on a full disk: the earlier file stays and the editor says so.
TEST(FrmExcel, SavingOnAFullDiskKeepsTheEarlierFile) {
    Editor e;
    FakeUi& ui = e.home.ui();
    for (int r = 1; r <= 300; ++r)
        e.f->book().sheet(0).setValue(
            r - 1, 0,
            CellValue::ofText(QStringLiteral("Una riga di testo %1 che occupa spazio").arg(r)));
    const QByteArray earlier(3000, 'x');
    e.home.write("voti.xls", earlier);
    const QString path = e.home.path("voti.xls");
    for (const bool atSync : {false, true}) {
        ui.files.push_back(path);
        const qsizetype said = ui.messages().size();
        if (atSync) {
            FailingSync full;
            EXPECT_EQ(mod_excel::SaveWorkbookAs(*e.f), 0);
        } else {
            FullDisk full(8 * 1024);
            EXPECT_EQ(mod_excel::SaveWorkbookAs(*e.f), 0);
        }
        ASSERT_EQ(ui.messages().size(), said + 1) << atSync;
        EXPECT_TRUE(
            ui.messages().last().startsWith(QStringLiteral("Non é possibile salvare ") + path))
            << ui.messages().last().toStdString();
        EXPECT_EQ(e.home.read("voti.xls"), earlier) << atSync;
        EXPECT_EQ(e.f->windowTitle(), QStringLiteral("ZorbExcel"));
    }
}

TEST(FrmExcel, ReadsAndWritesABankAsTabbedText) {
    Editor e;
    FakeUi& ui = e.home.ui();
    const QByteArray bank = "|\tDOMANDA\t|\t3\t|\tGli Egizi\t|\t007\r\n|\tSeconda\t|\t1.5\r\n";
    e.home.write("TEST/STORIA.XLS", bank);
    ui.files.push_back(e.home.path("TEST/STORIA.XLS"));
    e.item("mnuFileOpen")->trigger();
    EXPECT_EQ(e.f->ssTag(), QString::number(workbookfile::kTabbedText));
    EXPECT_EQ(e.ss().CellType(1, 4), 1); // a number
    EXPECT_EQ(e.ss().CellType(1, 8), 2); // "007" stays text
    ui.files.push_back(e.home.path("TEST/COPIA.XLS"));
    ui.fileTypes.push_back(workbookfile::filterIndexOf(workbookfile::kTabbedText));
    e.item("mnuFileSaveAs")->trigger();
    EXPECT_EQ(e.home.read("TEST/COPIA.XLS"), bank);
}

// Formato -> Celle on a selection changes only what was changed in the
// dialog; each cell keeps the rest of its own format.
TEST(FrmExcel, FormatCellsAppliesOnlyWhatWasChanged) {
    Editor e;
    for (const char* ref : {"A1", "A2", "A3", "A4"})
        e.type(ref, "1.5");
    Worksheet& ws = e.ss().book().sheet(0);
    ws.cellAt(0, 0).format.font.bold = true;
    ws.cellAt(2, 0).format.horizontal = CellFormat::HAlign::Center;
    ws.cellAt(3, 0).format.font.italic = true;
    e.select("A1:A4");
    whenModal([](QWidget* w) {
        ASSERT_EQ(w->objectName(), QStringLiteral("formatCellsDialog"));
        auto* number = child<QComboBox>(w, "numberFormat");
        number->setCurrentIndex(number->findData(QStringLiteral("0.00")));
        QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    e.item("mnuFormatCells")->trigger();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(ws.cell(r, 0)->format.numberFormat, QStringLiteral("0.00")) << r;
    EXPECT_TRUE(ws.cell(0, 0)->format.font.bold);
    EXPECT_FALSE(ws.cell(1, 0)->format.font.bold);
    EXPECT_FALSE(ws.cell(3, 0)->format.font.bold);
    EXPECT_TRUE(ws.cell(3, 0)->format.font.italic);
    EXPECT_EQ(ws.cell(2, 0)->format.horizontal, CellFormat::HAlign::Center);
    EXPECT_EQ(ws.cell(0, 0)->format.horizontal, CellFormat::HAlign::General);

    // Bold switched off in the dialog (A1 is bold): off everywhere, the rest kept.
    whenModal([](QWidget* w) {
        child<QCheckBox>(w, "bold")->setChecked(false);
        QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    e.item("mnuFormatCells")->trigger();
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(ws.cell(r, 0)->format.font.bold) << r;
    EXPECT_TRUE(ws.cell(3, 0)->format.font.italic);
    EXPECT_EQ(ws.cell(2, 0)->format.horizontal, CellFormat::HAlign::Center);
    EXPECT_EQ(ws.cell(1, 0)->format.numberFormat, QStringLiteral("0.00"));
}

// A formula the file cannot hold is named before anything is written, and
// the teacher may stop; going on writes its last value.
TEST(FrmExcel, NamesTheFormulasAFileCannotHoldBeforeSaving) {
    Editor e;
    FakeUi& ui = e.home.ui();
    e.type("A1", "3");
    e.type("B2", "=FOO(1)");
    e.type("A2", "=A1*2");
    const QString path = e.home.path("voti.xls");
    for (const bool viaSaveAs : {false, true}) {
        ui.files.push_back(path);
        ui.answers.push_back(false);
        if (viaSaveAs)
            EXPECT_EQ(mod_excel::SaveWorkbookAs(*e.f), 2);
        else
            e.item("mnuFileSave")->trigger();
        ASSERT_EQ(ui.calls.last().kind, QStringLiteral("okcancel"));
        EXPECT_TRUE(ui.calls.last().text.contains(QStringLiteral("Foglio1!B2")))
            << ui.calls.last().text.toStdString();
        EXPECT_FALSE(ui.calls.last().text.contains(QStringLiteral("A2")));
        EXPECT_FALSE(e.home.exists("voti.xls"));
        EXPECT_EQ(e.f->windowTitle(), QStringLiteral("ZorbExcel"));
    }
    ui.files.push_back(path);
    ui.answers.push_back(true);
    e.item("mnuFileSave")->trigger();
    ASSERT_TRUE(e.home.exists("voti.xls"));
    EXPECT_EQ(e.f->windowTitle(), path);
    EXPECT_TRUE(ui.answers.empty());
}

// A workbook with columns filled down opens with their formulas; an array
// formula is named on opening, since it is read as a formula of each cell.
TEST(FrmExcel, OpensSharedFormulasAndNamesArrayFormulas) {
    Editor e;
    FakeUi& ui = e.home.ui();
    ui.files.push_back(QStringLiteral(VERIFEX_TESTS "/workbook/data/shared_formulas.xls"));
    e.item("mnuFileOpen")->trigger();
    EXPECT_EQ(e.input(3, 2), "=A3*2+$E$1");
    ASSERT_FALSE(ui.messages().isEmpty());
    EXPECT_TRUE(ui.messages().last().contains(QStringLiteral("F1:F2")))
        << ui.messages().last().toStdString();
    e.type("A3", "10");
    EXPECT_EQ(e.shown(3, 2), "120");
}

TEST(FrmExcel, AsksBeforeDroppingUnsavedWork) {
    Editor e;
    FakeUi& ui = e.home.ui();
    e.type("A1", "importante");
    // Closing: "yes" to save, then the save is cancelled: the window stays.
    ui.answers.push_back(true);
    EXPECT_FALSE(e.f->close());
    EXPECT_TRUE(e.f->isVisible());
    // "&FINE" of the main window asks too, and the save cancelled keeps the
    // program running.
    ui.answers.push_back(true);
    e.home.app().forms().mainForm()->command4Click();
    EXPECT_EQ(e.home.endCount(), 0);
    EXPECT_TRUE(e.f->isVisible());
    // New: "no" drops the work.
    ui.answers.push_back(false);
    e.item("mnuFileNew")->trigger();
    EXPECT_EQ(e.input(1, 1), "");
    // Nothing to lose: no question.
    const auto asked = ui.calls.size();
    EXPECT_TRUE(e.f->close());
    EXPECT_EQ(ui.calls.size(), asked);
}

} // namespace

// A text longer than its cell runs on over empty neighbours, without the
// grid lines it crosses; a neighbour that holds something stops it.
TEST(FrmExcel, LongTextsRunOnOverEmptyCells) {
    Editor e;
    e.type("A1", "Un titolo lungo che non sta in una colonna");
    e.type("A2", "Un titolo lungo che non sta in una colonna");
    e.type("B2", "x");
    e.type("A3", "1234567890123456789");
    e.select("D9"); // nothing highlighted near the texts
    SheetTable* t = e.ss().table();
    QCoreApplication::processEvents();
    const QImage shot = t->viewport()->grab().toImage();
    const int border = t->columnViewportPosition(1) - 1; // right edge of A
    // The grid's colour, where row 6 crosses that edge with nothing in it.
    const QColor grid = shot.pixelColor(border, t->rowViewportPosition(5) + 3);
    auto gridPixels = [&](int row) {
        int n = 0;
        const int top = t->rowViewportPosition(row);
        for (int y = top; y < top + t->rowHeight(row) - 1; ++y)
            n += shot.pixelColor(border, y) == grid;
        return n;
    };
    auto inkIn = [&](int row, int column) {
        int n = 0;
        const QRect cell(t->columnViewportPosition(column), t->rowViewportPosition(row),
                         t->columnWidth(column) - 1, t->rowHeight(row) - 1);
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                n += qGray(shot.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(inkIn(0, 1), 0);                     // the title reaches into B1 ...
    EXPECT_LT(gridPixels(0), t->rowHeight(0) / 2); // ... over the line it crosses
    EXPECT_EQ(gridPixels(1), t->rowHeight(1) - 1); // B2 holds "x": the line stays
    EXPECT_EQ(inkIn(2, 1), 0);                     // a number stays in its cell
    EXPECT_EQ(gridPixels(2), t->rowHeight(2) - 1);
}
