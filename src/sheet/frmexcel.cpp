/*
 * The main window of the spreadsheet editor: it builds menus and bars around one SheetControl and
 * passes each command on to that control, to a dialog or to the workbook functions. Menu items are
 * found again by their object names, so those strings tie the building code to the handlers.
 * Commands given to add() run inside guarded(), which keeps an exception from leaving them. The
 * Edit, Insert and Format menus adjust their items just before they open, and editDelete() later
 * acts on the caption set at that moment. Closing the window by any route passes through
 * closeEvent(), which offers to save changes first.
 */
#include "sheet/frmexcel.h"

#include "app/app.h"
#include "app/layout.h"
#include "app/mnemonicmenu.h"
#include "core/ui.h"
#include "sheet/modexcel.h"
#include "sheet/sheetcontrol.h"
#include "sheet/sheetdialogs.h"
#include "sheet/sheetprint.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <exception>

namespace {
// The numbers of the last row and column. A selection that reaches the last row is taken as whole
// columns, and one that reaches the last column as whole rows.
constexpr int kWholeSheetRows = SheetControl::kRows;
constexpr int kWholeSheetColumns = SheetControl::kColumns;
constexpr int kAll = 2147483647; // the value the dialogs take for "the whole selection"
} // namespace

// Creates the sheet control before the menus and bars, whose handlers all work on it.
FrmExcel::FrmExcel(App& app) : QMainWindow(nullptr), m_app(app) {
    setObjectName(QStringLiteral("frm_excel"));
    // Qt deletes the window once a close is accepted, so it must be created with new and a pointer
    // to it is dead afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ZorbExcel"));
    m_ss = new SheetControl(m_book, app.ui(), this);
    setCentralWidget(m_ss);
    buildMenus();
    buildBars();
    resize(layout::px(10050), layout::px(6555));
}

FrmExcel::~FrmExcel() = default;

// Searches all descendants of the window, so items in submenus are found as well. An unknown name
// gives nullptr and callers use the result at once: when an item is renamed, the strings in the
// handlers must change with it.
QAction* FrmExcel::item(const QString& name) const { return findChild<QAction*>(name); }

// A submenu and the action that opens it carry the same name; the type asked for decides which of
// the two is found.
QMenu* FrmExcel::menu(const QString& name) const { return findChild<QMenu*>(name); }

// Creates an item, names it for item() and appends it to the menu, so the order of calls is the
// order on screen. The action is returned for further settings.
QAction* FrmExcel::add(QMenu* menu, const char* name, const char* caption, void (FrmExcel::*slot)(),
                       const QKeySequence& shortcut) {
    auto* a = new QAction(QString::fromUtf8(caption), menu);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // With no slot the item is left unconnected, and the caller may connect it in its own way, as
    // is done for closing and for the drawing modes. Such connections do not pass through
    // guarded().
    if (slot)
        connect(a, &QAction::triggered, this,
                [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    menu->addAction(a);
    return a;
}

// Qt does not support exceptions that escape from a slot into its event handling, so they are all
// stopped here. One with a description is shown to the user; anything else only beeps.
void FrmExcel::guarded(const std::function<void()>& command) {
    // A command that fails leaves the sheet as it is and the program running.
    try {
        command();
    } catch (const std::exception& e) {
        m_app.ui().message(
            QStringLiteral("Il comando non è riuscito: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        m_app.ui().beep();
    }
}

// Builds the whole menu tree once. Each item is a child of its menu and so a descendant of the
// window, which is why item() can already find it a line later.
void FrmExcel::buildMenus() {
    QMenuBar* bar = menuBar();
    // Makes a submenu. The name goes on the menu and on its action, so that both menu() and item()
    // find it.
    auto sub = [this](QMenu* parent, const char* name, const char* caption) {
        auto* m = new MnemonicMenu(QString::fromUtf8(caption), parent);
        parent->addMenu(m);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        Q_UNUSED(this);
        return m;
    };
    // The same for a menu in the bar itself.
    auto top = [bar](const char* name, const char* caption) {
        auto* m = new MnemonicMenu(QString::fromUtf8(caption), bar);
        bar->addMenu(m);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* file = top("mnuFile", "&File");
    add(file, "mnuFileNew", "&Nuovo...", &FrmExcel::fileNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    add(file, "mnuFileOpen", "&Apri...", &FrmExcel::fileOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
    add(file, "mnuFileClose", "&Chiudi", nullptr);
    // Leads to QWidget::close() and so to closeEvent(), where the user can still stay. Exit does
    // just the same: it closes this window and does not quit the program outright.
    connect(item(QStringLiteral("mnuFileClose")), &QAction::triggered, this, &QWidget::close);
    add(file, "mnuFileSave", "&Salva", &FrmExcel::fileSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    add(file, "mnuFileSaveAs", "Salv&a con nome...", &FrmExcel::fileSaveAs);
    file->addSeparator();
    add(file, "mnuFilePageSetup", "&Imposta Pagina...", &FrmExcel::filePageSetup);
    add(file, "mnuFilePrintPreview", "An&teprima di Stampa", &FrmExcel::filePrintPreview);
    add(file, "mnuFilePrint", "&Stampa...", &FrmExcel::filePrint,
        QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    add(file, "mnuFileExit", "E&sci", nullptr);
    connect(item(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &QWidget::close);

    QMenu* edit = top("mnuEdit", "&Edita");
    // Runs before the menu appears, so the captions and enabled items match the selection of that
    // moment. The states set while building hold only until the first opening.
    connect(edit, &QMenu::aboutToShow, this, [this] { guarded([this] { mnuEditClick(); }); });
    add(edit, "mnuEditCut", "&Taglia", &FrmExcel::editCut, QKeySequence(Qt::CTRL | Qt::Key_X));
    add(edit, "mnuEditCopy", "&Copia", &FrmExcel::editCopy, QKeySequence(Qt::CTRL | Qt::Key_C));
    add(edit, "mnuEditPast", "&Incolla", &FrmExcel::editPaste, QKeySequence(Qt::CTRL | Qt::Key_V));
    add(edit, "mnuEditPasteSpecial", "Incolla &Speciale...", nullptr)->setEnabled(false);
    add(edit, "mnuEditCopyCellFormat", "Cop&ia Formato Celle", &FrmExcel::editCopy);
    edit->addSeparator();
    add(edit, "mnuEditPolygonPoints", "Pu&nti Poligono", &FrmExcel::editPolygonPoints)
        ->setEnabled(false);
    add(edit, "mnuEditSelectAllObjects", "Seleziona tutti gli &Oggetti",
        &FrmExcel::editSelectAllObjects)
        ->setEnabled(false);
    edit->addSeparator();
    add(edit, "mnuEditSort", "&Ordina...", &FrmExcel::editSort);
    QMenu* fill = sub(edit, "mnuEditFill", "&Riempi");
    add(fill, "mnuEditFillDown", "&Giu", &FrmExcel::editFillDown,
        QKeySequence(Qt::CTRL | Qt::Key_D));
    add(fill, "mnuEditFillRight", "&Destra", &FrmExcel::editFillRight,
        QKeySequence(Qt::CTRL | Qt::Key_R));
    QMenu* clear = sub(edit, "mnuEditClear", "C&ancella");
    add(clear, "mnuEditClearAll", "&Tutto", &FrmExcel::editClearAll);
    add(clear, "mnuEditClearFormats", "&Formato", &FrmExcel::editClearFormats);
    add(clear, "mnuEditClearContents", "&Contenuto", &FrmExcel::editClearContents,
        QKeySequence(Qt::Key_Delete))
        // The grid takes Del itself; the shortcut is shown and works elsewhere.
        ->setShortcutContext(Qt::WidgetShortcut);
    add(edit, "mnuEditDelete", "&Elimina...", &FrmExcel::editDelete);
    add(edit, "mnuEditDeleteSheet", "E&limina Foglio", &FrmExcel::editDeleteSheet)
        ->setEnabled(false);
    edit->addSeparator();
    add(edit, "mnuEditFind", "&Trova...", &FrmExcel::editFind, QKeySequence(Qt::CTRL | Qt::Key_F));
    add(edit, "mnuEditReplace", "&Sostituisci", &FrmExcel::editReplace,
        QKeySequence(Qt::CTRL | Qt::Key_H));
    add(edit, "mnuEditGoTo", "&Vai a", &FrmExcel::editGoTo, QKeySequence(Qt::CTRL | Qt::Key_G));

    QMenu* view = top("mnuView", "&Visualizza");
    QMenu* bars = sub(view, "mnuViewToolbars", "&Barre degli Strumenti");
    add(bars, "mnuViewToolbarsStandard", "&Standard", &FrmExcel::viewStandard);
    add(bars, "mnuViewToolbarsFormatting", "&Formattazione", &FrmExcel::viewFormatting);
    add(bars, "mnuViewToolbarsDrawing", "&Disegno e Forme", &FrmExcel::viewDrawing);
    add(view, "mnuViewFormulaBar", "Barra della &Formula", &FrmExcel::viewFormulaBar);
    add(view, "mnuViewStatusBar", "Barra di &Stato", &FrmExcel::viewStatusBar);
    // All five items can carry a check mark, but only four start with one, because buildBars()
    // hides the drawing toolbar.
    for (const char* name : {"mnuViewToolbarsStandard", "mnuViewToolbarsFormatting",
                             "mnuViewToolbarsDrawing", "mnuViewFormulaBar", "mnuViewStatusBar"})
        item(QString::fromLatin1(name))->setCheckable(true);
    // setChecked() sends toggled and not triggered, so none of the view handlers run here. That
    // matters, as the toolbars and the status bar they use are not built yet.
    for (const char* name : {"mnuViewToolbarsStandard", "mnuViewToolbarsFormatting",
                             "mnuViewFormulaBar", "mnuViewStatusBar"})
        item(QString::fromLatin1(name))->setChecked(true);

    QMenu* insert = top("mnuInsert", "&Inserisci");
    connect(insert, &QMenu::aboutToShow, this, [this] { guarded([this] { mnuInsertClick(); }); });
    add(insert, "mnuInsertCells", "C&elle...", &FrmExcel::insertCells);
    add(insert, "mnuInsertRows", "&Righe", &FrmExcel::insertRows);
    add(insert, "mnuInsertColumns", "&Colonne", &FrmExcel::insertColumns);
    add(insert, "mnuInsertWorksheet", "&Foglio di Lavoro", &FrmExcel::insertWorksheet);
    QAction* chart = add(insert, "mnuInsertChart", "&Grafico", nullptr);
    // The number is the drawing mode handed to the sheet control; the other shapes get theirs from
    // the table below.
    connect(chart, &QAction::triggered, this, [this] { drawingMode(5); });
    insert->addSeparator();
    add(insert, "mnuInsertPageBreak", "&Interruzione di Pagina", &FrmExcel::insertPageBreak);
    add(insert, "mnuInsertName", "&Nome...", &FrmExcel::insertName);
    insert->addSeparator();
    QMenu* drawing = sub(insert, "mnuInsertDrawingObject", "&Disegna Oggetto");
    QMenu* forms = nullptr;
    // One row for each shape: its item, the mode it starts, and whether it belongs in the submenu
    // of form objects. Adding a shape takes one more row.
    const struct {
        const char* name;
        const char* caption;
        int mode;
        bool form;
    } shapes[] = {
        {"mnuInsertDOArc", "&Arco", 4, false},
        {"mnuInsertDOLine", "&Linea", 1, false},
        {"mnuInsertDOOval", "&Ovale", 3, false},
        {"mnuInsertDOPolygon", "&Poligono", 8, false},
        {"mnuInsertDORectangle", "&Rettangolo", 2, false},
        {"mnuInsertFOButton", "&Pulsante", 7, true},
        {"mnuInsertFOCheckbox", "&Checkbox", 9, true},
        {"mnuInsertFOListbox", "&Dropdown Listbox", 10, true},
    };
    for (const auto& s : shapes) {
        // The second submenu is made when the first form row comes up, which places it after the
        // drawing submenu.
        if (s.form && !forms)
            forms = sub(insert, "mnuInsertFormsObject", "&Oggetti");
        QAction* a = add(s.form ? forms : drawing, s.name, s.caption, nullptr);
        // Copied so that the handler keeps its own number: the table is a local variable and is
        // gone when the user clicks.
        const int mode = s.mode;
        connect(a, &QAction::triggered, this, [this, mode] { drawingMode(mode); });
    }
    insert->addSeparator();
    add(insert, "mnuInsertCancel", "C&ancella Oggetti Inseriti", &FrmExcel::insertCancel)
        ->setEnabled(false);

    QMenu* format = top("mnuFormat", "F&ormato");
    connect(format, &QMenu::aboutToShow, this, [this] { guarded([this] { mnuFormatClick(); }); });
    add(format, "mnuFormatCells", "C&elle...", &FrmExcel::formatCells);
    QMenu* row = sub(format, "mnuFormatRow", "&Righe");
    add(row, "mnuFormatRowHeight", "&Altezza...", &FrmExcel::formatRowHeight);
    add(row, "mnuFormatRowHide", "&Nascondi", &FrmExcel::formatRowHide);
    add(row, "mnuFormatRowUnhide", "&Scopri", &FrmExcel::formatRowUnhide);
    add(row, "mnuFormatRowDefaultHgt", "Altezza di &Default...", &FrmExcel::formatRowDefaultHeight);
    QMenu* column = sub(format, "mnuFormatColumn", "&Colonne");
    add(column, "mnuFormatColumnWidth", "&Larghezza...", &FrmExcel::formatColumnWidth);
    add(column, "mnuFormatColumnAutoFit", "&Adatta Larghezza", &FrmExcel::formatColumnAutoFit);
    add(column, "mnuFormatColumnHide", "&Nascondi", &FrmExcel::formatColumnHide);
    add(column, "mnuFormatColumnUnhide", "&Scopri", &FrmExcel::formatColumnUnhide);
    add(column, "mnuFormatColumnDefaultWdt", "Larghezza di &Default...",
        &FrmExcel::formatColumnDefaultWidth);
    QMenu* sheet = sub(format, "mnuFormatSheet", "&Fogli");
    add(sheet, "mnuFormatSheetProperties", "&Proprietà...", &FrmExcel::formatSheetProperties);
    // The mark is only a display: mnuFormatClick() and formatSheetProtection() set it from the
    // sheet's real state.
    add(sheet, "mnuFormatSheetProtection", "P&rotezione", &FrmExcel::formatSheetProtection)
        ->setCheckable(true);
    QMenu* printing = sub(format, "mnuFormatPrinting", "&Stampa");
    add(printing, "mnuFormatPrintArea", "Imposta &Area di Stampa", &FrmExcel::formatPrintArea);
    add(printing, "mnuFormatPrintTitles", "Imposta &Titoli di Stampa",
        &FrmExcel::formatPrintTitles);
    format->addSeparator();
    add(format, "mnuFormatFreezePanes", "&Blocca Pannelli", &FrmExcel::formatFreezePanes)
        ->setEnabled(false);
    add(format, "mnuFormatDefaultFont", "Font di &Default...", &FrmExcel::formatDefaultFont);
    format->addSeparator();
    add(format, "mnuFormatObject", "&Oggetto...", &FrmExcel::formatObject)->setEnabled(false);
    add(format, "mnuFormatBringToFront", "Porta in &Primo Piano", &FrmExcel::formatBringToFront)
        ->setEnabled(false);
    add(format, "mnuFormatSendToBack", "Porta in &Secondo Piano", &FrmExcel::formatSendToBack)
        ->setEnabled(false);

    QMenu* tools = top("mnuTools", "&Strumenti");
    add(tools, "mnuToolsRecalc", "Ricalcola", &FrmExcel::toolsRecalc, QKeySequence(Qt::Key_F9));
    add(tools, "mnuToolsOptions", "&Opzioni...", &FrmExcel::toolsOptions);

    QMenu* window = top("mnuWindow", "&Finestra");
    add(window, "mnuWindowNew", "&Nuova Finestra", &FrmExcel::windowNew);
    add(window, "mnuWindowCascade", "&Sovrapponi", nullptr);
    add(window, "mnuWindowTile", "&Disponi", nullptr);
    add(window, "mnuWindowArrangeIcons", "Disponi &Icone", nullptr);

    QMenu* help = top("mnuHelp", "&Help");
    add(help, "mnuHelpAbout", "&Informazioni su ZorbExcel...", &FrmExcel::helpAbout);

    // The pop-up of the formatting toolbar's Fixed button, never in the bar.
    auto* fixed = new QMenu(QStringLiteral("Fissa"), this);
    // Being a child of the window, this menu and its items can be found by name like the ones in
    // the bar.
    fixed->setObjectName(QStringLiteral("mnuFixed"));
    add(fixed, "mnuFixed0", "0", &FrmExcel::fixed0);
    add(fixed, "mnuFixed0_0", "0.0", nullptr);
    add(fixed, "mnuFixed0_00", "0.00", &FrmExcel::fixed2);
}

// Builds the two upper toolbars, the drawing toolbar at the bottom and the status bar. What is
// visible here has to agree with the check marks given in buildMenus().
void FrmExcel::buildBars() {
    m_tlbStandard = new QToolBar(QStringLiteral("Standard"), this);
    m_tlbStandard->setObjectName(QStringLiteral("tlbStandard"));
    m_tlbStandard->setMovable(false);
    m_tlbStandard->setFixedHeight(layout::px(420));
    addToolBar(Qt::TopToolBarArea, m_tlbStandard);
    m_command1 = new QPushButton(QStringLiteral("&Chiudi"), m_tlbStandard);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(8.25, true));
    m_command1->setFixedSize(layout::px(975), layout::px(375));
    m_tlbStandard->addWidget(m_command1);
    // The same route as the Close item of the File menu, with the same question about unsaved
    // changes.
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);

    // Without the break the formatting toolbar would be placed on the same row as the standard
    // one.
    addToolBarBreak(Qt::TopToolBarArea);
    m_tlbFormat = new QToolBar(QStringLiteral("Formattazione"), this);
    m_tlbFormat->setObjectName(QStringLiteral("tlbFormat"));
    m_tlbFormat->setMovable(false);
    m_tlbFormat->setFixedHeight(layout::px(420));
    addToolBar(Qt::TopToolBarArea, m_tlbFormat);

    m_tlbDraw = new QToolBar(QStringLiteral("Disegno e Forme"), this);
    m_tlbDraw->setObjectName(QStringLiteral("tlbDraw"));
    m_tlbDraw->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, m_tlbDraw);
    // Starts hidden, to match its unchecked item in the View menu.
    m_tlbDraw->hide();

    m_sbar1 = new QStatusBar(this);
    m_sbar1->setObjectName(QStringLiteral("sbar1"));
    setStatusBar(m_sbar1);
}

// Closing ---------------------------------------------------------------------

bool FrmExcel::maySafelyDiscard() {
    // Gives true when the window may go: nothing was changed, the user declined to save, or the
    // save went through.
    if (!m_ss->document().isModified())
        return true;
    // Answering no means the changes may be lost, so the caller goes on.
    if (!m_app.ui().askYesNo(QStringLiteral("La cartella di lavoro è stata modificata. Salvare "
                                            "le modifiche prima di continuare?"),
                             QStringLiteral("ZorbExcel")))
        return true;
    mod_excel::SaveWorkbookAs(*this);
    // The document itself tells whether the save worked. If the user cancelled it or it failed,
    // the document is still modified and the result is false, which keeps the window open.
    return !m_ss->document().isModified();
}

// An ignored event leaves the window open and unchanged; an accepted one also deletes it, because
// of the attribute set in the constructor.
void FrmExcel::closeEvent(QCloseEvent* event) {
    if (!maySafelyDiscard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Menu opening rules ----------------------------------------------------------

void FrmExcel::mnuEditClick() {
    // Called as the Edit menu opens. It enables what suits the clipboard and the selection, and
    // picks the caption of the Delete item that editDelete() reads afterwards.
    item(QStringLiteral("mnuEditPast"))->setEnabled(m_ss->CanPaste());
    item(QStringLiteral("mnuEditPasteSpecial"))->setEnabled(m_ss->CanPasteSpecial());
    // Sheets are numbered from 1. The item is on only when exactly one is selected.
    int selectedSheets = 0;
    for (int s = 1; s <= m_ss->SheetCount(); ++s)
        if (m_ss->SheetSelected(s))
            ++selectedSheets;
    item(QStringLiteral("mnuEditDeleteSheet"))->setEnabled(selectedSheets == 1);
    const int objects = m_ss->SelectedObjectCount();
    item(QStringLiteral("mnuEditSelectAllObjects"))->setEnabled(true);
    QAction* del = item(QStringLiteral("mnuEditDelete"));
    // Objects on the sheet and objects selected are different questions: the first alone already
    // turns off searching and sorting further down, while both together turn Delete into a command
    // for objects.
    const bool sheetHasObjects = m_ss->FirstObjectId().has_value();
    if (sheetHasObjects && objects > 0) {
        // Objects selected: the Delete item deletes them. The caption follows
        // what is selected, so cells selected on a sheet with objects are
        // never cleared by an item that reads "Elimina Oggetto".
        del->setText(QStringLiteral("&Elimina Oggetto"));
        // These work on cells and make no sense while objects are selected. The early return keeps
        // the cell rules below from changing the caption again.
        for (const char* n : {"mnuEditPolygonPoints", "mnuEditFind", "mnuEditReplace",
                              "mnuEditSort", "mnuEditCopyCellFormat"})
            item(QString::fromLatin1(n))->setEnabled(false);
        return;
    }
    item(QStringLiteral("mnuEditSelectAllObjects"))->setEnabled(sheetHasObjects);
    // Switched on first, because an earlier opening may have left it off; the tests below switch
    // it off again where needed.
    del->setEnabled(true);
    // Off as soon as the sheet holds any object, even when only cells are selected.
    for (const char* n : {"mnuEditFind", "mnuEditReplace", "mnuEditSort", "mnuEditCopyCellFormat"})
        item(QString::fromLatin1(n))->setEnabled(!sheetHasObjects);
    item(QStringLiteral("mnuEditPolygonPoints"))->setEnabled(false);
    const RangeRef r = m_ss->SelectionRange(0);
    // Delete works on one range only, so several ranges, or none, switch it off.
    if (m_ss->SelectionCount() != 1) {
        del->setEnabled(false);
        return;
    }
    // The caption follows the shape of the range. Rows 3 to 5 end at the last column but not at
    // the last row, so the first three tests fail and the item reads "Elimina Righe"; a plain
    // block gets the dialog, and the whole sheet cannot be deleted.
    if (r.LastColumn != kWholeSheetColumns && r.LastRow != kWholeSheetRows)
        del->setText(QStringLiteral("&Elimina..."));
    else if (r.LastRow == kWholeSheetRows && r.LastColumn == kWholeSheetColumns)
        del->setEnabled(false);
    else if (r.LastRow == kWholeSheetRows)
        del->setText(QStringLiteral("&Elimina Colonne"));
    else
        del->setText(QStringLiteral("&Elimina Righe"));
}

// Called as the Format menu opens.
void FrmExcel::mnuFormatClick() {
    // One item both freezes and releases. It offers to freeze only if neither rows nor columns are
    // frozen, which is the same test formatFreezePanes() makes when it is clicked.
    item(QStringLiteral("mnuFormatFreezePanes"))
        ->setText(m_ss->FreezeRowCount() <= 0 && m_ss->FreezeColumnCount() <= 0
                      ? QStringLiteral("&Blocca Riquadro")
                      : QStringLiteral("&Sblocca Riquadro"));
    // Either cells or objects are being formatted: the first group of items is on when no object
    // is selected, the second group when one is.
    const bool cells = m_ss->SelectedObjectCount() <= 0;
    for (const char* n : {"mnuFormatCells", "mnuFormatRowHeight", "mnuFormatRowHide",
                          "mnuFormatRowUnhide", "mnuFormatColumnWidth", "mnuFormatColumnAutoFit",
                          "mnuFormatColumnHide", "mnuFormatColumnUnhide", "mnuFormatFreezePanes"})
        item(QString::fromLatin1(n))->setEnabled(cells);
    for (const char* n : {"mnuFormatObject", "mnuFormatBringToFront", "mnuFormatSendToBack"})
        item(QString::fromLatin1(n))->setEnabled(!cells);
    // Read from the sheet each time, so the mark is right even if protection was changed
    // elsewhere.
    item(QStringLiteral("mnuFormatSheetProtection"))->setChecked(m_ss->SheetProtected());
}

void FrmExcel::mnuInsertClick() {
    // Cancelling is possible only while a drawing mode is active. This only switches the item on;
    // insertCancel() switches it off again.
    if (m_ss->DrawingMode() != 0)
        item(QStringLiteral("mnuInsertCancel"))->setEnabled(true);
    // Inserting cells, rows, columns or breaks needs a cell position, so it is off while objects
    // are selected.
    const bool cells = m_ss->SelectedObjectCount() <= 0;
    for (const char* n :
         {"mnuInsertCells", "mnuInsertRows", "mnuInsertColumns", "mnuInsertPageBreak"})
        item(QString::fromLatin1(n))->setEnabled(cells);
}

// File --------------------------------------------------------------------------

void FrmExcel::fileNew() { mod_excel::NewWorkbook(*this); }
void FrmExcel::fileOpen() { mod_excel::OpenWorkbook(*this, QString()); }
void FrmExcel::fileSave() { mod_excel::SaveWorkbook(*this); }
void FrmExcel::fileSaveAs() { mod_excel::SaveWorkbookAs(*this); }
void FrmExcel::filePageSetup() { sheetdialogs::ShowPageSetupDialog(*m_ss); }
void FrmExcel::filePrintPreview() { sheetprint::ShowPrintPreview(*m_ss); }
void FrmExcel::filePrint() { sheetprint::PrintSheet(*m_ss, true); }

// Edit --------------------------------------------------------------------------

void FrmExcel::editCut() { mod_excel::CutCells(*this); }
void FrmExcel::editCopy() { mod_excel::CopyCells(*this); }
void FrmExcel::editPaste() { mod_excel::PasteCells(*this); }
void FrmExcel::editSort() { sheetdialogs::ShowSortDialog(*m_ss); }
void FrmExcel::editFillDown() { m_ss->FillDown(); }
void FrmExcel::editFillRight() { m_ss->FillRight(); }
void FrmExcel::editClearAll() { mod_excel::ClearAll(*this); }
// The number chooses what is cleared: 2 the formats, 3 the contents. editDelete() passes 1 to
// remove the selected objects.
void FrmExcel::editClearFormats() { m_ss->ClearSelection(2); }
void FrmExcel::editClearContents() { m_ss->ClearSelection(3); }

// Does what the item says at this moment, so the user gets what was read in the menu. The strings
// must match those set in mnuEditClick() to the letter, the & included; a caption that fits none
// of them does nothing.
void FrmExcel::editDelete() {
    const QString caption = item(QStringLiteral("mnuEditDelete"))->text();
    // This is also the caption given when the menu is built, so the dialog is what a first use
    // gets by default.
    if (caption == QLatin1String("&Elimina..."))
        sheetdialogs::ShowDeleteDialog(*m_ss);
    else if (caption == QLatin1String("&Elimina Oggetto"))
        m_ss->ClearSelection(1);
    else if (caption == QLatin1String("&Elimina Righe"))
        m_ss->DeleteSelection(3);
    else if (caption == QLatin1String("&Elimina Colonne"))
        m_ss->DeleteSelection(4);
}

void FrmExcel::editDeleteSheet() {
    QString why;
    // The control refuses by returning false and puts its reason in why; with no reason given,
    // nothing is shown.
    if (!m_ss->DeleteSheet(&why) && !why.isEmpty())
        m_app.ui().message(why);
    // Stays off until the Edit menu opens again and counts the selected sheets anew.
    item(QStringLiteral("mnuEditDeleteSheet"))->setEnabled(false);
}

void FrmExcel::editFind() { sheetdialogs::ShowFindDialog(*m_ss); }
void FrmExcel::editReplace() { sheetdialogs::ShowReplaceDialog(*m_ss); }
void FrmExcel::editGoTo() { sheetdialogs::ShowGoToDialog(*m_ss); }

void FrmExcel::editPolygonPoints() {
    // Drawing objects come with the drawing tools; the item stays off until then.
    item(QStringLiteral("mnuEditPolygonPoints"))->setEnabled(false);
}

void FrmExcel::editSelectAllObjects() {
    if (!m_ss->FirstObjectId())
        return; // no object on the sheet
}

// View ----------------------------------------------------------------------------

void FrmExcel::viewStandard() {
    // A checkable item has already changed its mark when its handler runs, so the toolbar simply
    // follows the mark.
    m_tlbStandard->setVisible(item(QStringLiteral("mnuViewToolbarsStandard"))->isChecked());
}

void FrmExcel::viewFormatting() {
    m_tlbFormat->setVisible(item(QStringLiteral("mnuViewToolbarsFormatting"))->isChecked());
}

void FrmExcel::viewDrawing() {
    // The drawing toolbar flips; its item keeps its own check mark.
    QAction* a = item(QStringLiteral("mnuViewToolbarsDrawing"));
    // Qt has flipped the mark before this handler runs, and this second flip puts it back as it
    // was.
    a->setChecked(!a->isChecked());
    // isHidden() tells whether the toolbar itself was hidden. isVisible() would not do, since it
    // is also false while the window as a whole is not shown.
    m_tlbDraw->setVisible(m_tlbDraw->isHidden());
}

void FrmExcel::viewFormulaBar() {
    // The formula bar belongs to the sheet control and not to this window, so the request is
    // passed on.
    m_ss->setFormulaBarVisible(item(QStringLiteral("mnuViewFormulaBar"))->isChecked());
}

// Flips the bar while Qt flips the mark. Both start as shown, so they stay in step without reading
// one another.
void FrmExcel::viewStatusBar() { m_sbar1->setVisible(m_sbar1->isHidden()); }

// Insert --------------------------------------------------------------------------

void FrmExcel::insertCells() { sheetdialogs::ShowInsertDialog(*m_ss); }

void FrmExcel::insertRows() {
    // The number 3 stands for whole rows and 4 for whole columns, the same codes editDelete()
    // gives to DeleteSelection().
    QString why;
    if (!m_ss->InsertAtSelection(3, &why) && !why.isEmpty())
        m_app.ui().message(why);
}

void FrmExcel::insertColumns() {
    // As with rows, a refusal is shown only when the control gives a reason for it.
    QString why;
    if (!m_ss->InsertAtSelection(4, &why) && !why.isEmpty())
        m_app.ui().message(why);
}

void FrmExcel::insertWorksheet() { m_ss->InsertSheet(); }
void FrmExcel::insertPageBreak() { m_ss->InsertPageBreak(); }
void FrmExcel::insertName() { sheetdialogs::ShowDefineNameDialog(*m_ss); }

void FrmExcel::insertCancel() {
    // Mode 0 means that no object is being drawn, which is also what mnuInsertClick() tests for.
    m_ss->setDrawingMode(0);
    item(QStringLiteral("mnuInsertCancel"))->setEnabled(false);
}

// Used by all the shape items and the chart item; the drawing itself is left to the sheet control.
void FrmExcel::drawingMode(int mode) { m_ss->setDrawingMode(mode); }

// Format --------------------------------------------------------------------------

void FrmExcel::formatCells() { sheetdialogs::ShowFormatCellsDialog(*m_ss, kAll); }
void FrmExcel::formatRowHeight() { sheetdialogs::ShowRowHeightDialog(*m_ss); }

// Uses the first range of the selection only, from its first row to its last with both included.
void FrmExcel::formatRowHide() {
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->SetRowsHidden(r.FirstRow, r.LastRow, true);
}

// Rows that are hidden have to lie inside the range: to bring back row 5, select rows 4 to 6.
void FrmExcel::formatRowUnhide() {
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->SetRowsHidden(r.FirstRow, r.LastRow, false);
}

void FrmExcel::formatRowDefaultHeight() { sheetdialogs::ShowDefaultHeightDialog(*m_ss); }
void FrmExcel::formatColumnWidth() { sheetdialogs::ShowColumnWidthDialog(*m_ss); }

// Hands over the whole range and not just its columns, so the rows selected are known to the
// fitting as well.
void FrmExcel::formatColumnAutoFit() {
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->AutoFitColumns(r.FirstRow, r.FirstColumn, r.LastRow, r.LastColumn, false);
}

// The same as for rows: only the first range counts, and its last column is included.
void FrmExcel::formatColumnHide() {
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->SetColumnsHidden(r.FirstColumn, r.LastColumn, true);
}

void FrmExcel::formatColumnUnhide() {
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->SetColumnsHidden(r.FirstColumn, r.LastColumn, false);
}

void FrmExcel::formatColumnDefaultWidth() { sheetdialogs::ShowDefaultWidthDialog(*m_ss); }
void FrmExcel::formatSheetProperties() {
    sheetdialogs::ShowSheetPropertiesDialog(*m_ss, kAll, false);
}

void FrmExcel::formatSheetProtection() {
    // Turns the sheet's own state round and does not go by the mark, which Qt has already flipped.
    // The next line then sets the mark from the sheet, so the two agree even if the change was not
    // taken.
    m_ss->setSheetProtected(!m_ss->SheetProtected());
    item(QStringLiteral("mnuFormatSheetProtection"))->setChecked(m_ss->SheetProtected());
}

void FrmExcel::formatPrintArea() { m_ss->SetPrintAreaFromSelection(); }
void FrmExcel::formatPrintTitles() { m_ss->SetPrintTitlesFromSelection(); }

// Freezes by the shape of the selection, or releases what is frozen. The first range alone
// decides.
void FrmExcel::formatFreezePanes() {
    const RangeRef r = m_ss->SelectionRange(0);
    // With anything frozen the command only releases, whatever is selected; to move the frozen
    // part it must be used twice.
    if (m_ss->FreezeRowCount() > 0 || m_ss->FreezeColumnCount() > 0) {
        m_ss->setFreezeColumnCount(0);
        m_ss->setFreezeRowCount(0);
        return;
    }
    // Ending at the last column means whole rows, and ending at the last row whole columns. With
    // both true the whole sheet is selected, which the tests below leave to the message.
    const bool wholeRows = r.LastColumn == kWholeSheetColumns;
    const bool wholeColumns = r.LastRow == kWholeSheetRows;
    // A single cell freezes what lies above it and to its left: for C5 that is columns 1 to 2 and
    // rows 1 to 4. For A1 both counts are 0, so nothing is frozen.
    if (r.FirstRow == r.LastRow && r.FirstColumn == r.LastColumn) {
        m_ss->setFreezeFirstColumn(1);
        m_ss->setFreezeColumnCount(r.FirstColumn - 1);
        m_ss->setFreezeFirstRow(1);
        m_ss->setFreezeRowCount(r.FirstRow - 1);
    } else if (wholeColumns && !wholeRows) {
        // Here the selected columns themselves are frozen: B to C start at column 2 with a count
        // of 2. The rows are left alone.
        m_ss->setFreezeFirstColumn(r.FirstColumn);
        m_ss->setFreezeColumnCount(r.ColumnCount());
    } else if (wholeRows && !wholeColumns) {
        // The same for rows: selecting rows 3 to 4 gives a first row of 3 and a count of 2.
        m_ss->setFreezeFirstRow(r.FirstRow);
        m_ss->setFreezeRowCount(r.RowCount());
    } else {
        // A block, or the whole sheet: nothing can be frozen.
        m_app.ui().message(QStringLiteral("Impossibile fissare celle o bloccare riquadri basati "
                                          "sulla selezione corrente."));
    }
}

void FrmExcel::formatDefaultFont() { sheetdialogs::ShowDefaultFontDialog(*m_ss); }

void FrmExcel::formatObject() { item(QStringLiteral("mnuFormatObject"))->setEnabled(false); }

void FrmExcel::formatBringToFront() {
    item(QStringLiteral("mnuFormatBringToFront"))->setEnabled(false);
}

void FrmExcel::formatSendToBack() {
    item(QStringLiteral("mnuFormatSendToBack"))->setEnabled(false);
}

// Tools, window, help -----------------------------------------------------------

void FrmExcel::toolsRecalc() { m_ss->Recalculate(); }
void FrmExcel::toolsOptions() { sheetdialogs::ShowOptionsDialog(*m_ss, kAll); }
void FrmExcel::windowNew() { mod_excel::NewWorkbook(*this); }

void FrmExcel::helpAbout() {
    m_app.ui().message(QStringLiteral("ZorbExcel\n\nL'editor di fogli di calcolo di Verifex: "
                                      "cartelle di lavoro .xls e test in testo separato da "
                                      "tabulazioni."),
                       QStringLiteral("Informazioni su ZorbExcel"), Ui::Icon::Information);
}

void FrmExcel::fixed0() { m_ss->FormatFixed0(); }
void FrmExcel::fixed2() { m_ss->FormatFixed2(); }
