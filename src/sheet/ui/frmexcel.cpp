/*
 * Builds the spreadsheet editor's main window and turns menu items, toolbar buttons, keys and
 * boxes into calls on the sheet control, the dialogs and the mod_excel and sheetprint functions.
 * Menu commands given a slot, and toolbar clicks, run through guarded, which stops exceptions;
 * those that may edit go through step, which also groups their changes under one name in the undo
 * history. State flows back through signals of the control, the document and the clipboard, which
 * refresh the buttons and boxes. The code finds menu items by object name and toolbar buttons by
 * position, so names and table order are contracts between building and handling. The constructor
 * needs the sheet control first, then the menus, then the bars.
 */
#include "sheet/ui/frmexcel.h"

#include "app/ui/app.h"
#include "app/ui/layout.h"
#include "app/ui/mnemonicmenu.h"
#include "core/ui.h"
#include "sheet/sheetdocument.h"
#include "sheet/ui/dialogs/sheetdialogs.h"
#include "sheet/ui/modexcel.h"
#include "sheet/ui/sheetcontrol.h"
#include "sheet/ui/sheetprint.h"

#include "core/numrules.h"
#include "sheet/ui/keyedtoolbar.h"
#include "sheet/ui/sheettable.h"
#include "sheet/ui/toolbaricons.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <exception>

namespace {
// A selection whose last row equals this is taken as whole columns; the Edit menu's delete
// captions and formatFreezePanes both rely on that test.
constexpr int kWholeSheetRows = SheetControl::kRows;
// The same test the other way round: a selection that ends in this column is taken as whole rows.
constexpr int kWholeSheetColumns = SheetControl::kColumns;
constexpr int kAll = 2147483647; // the value the dialogs take for "the whole selection"
} // namespace

// The order matters. buildMenus takes the undo history from the control's document, and buildBars
// puts the undo and redo actions made by buildMenus on the standard toolbar. WA_DeleteOnClose
// makes the window delete itself once a close is accepted, so it must be created with new and no
// pointer to it may be used after that.
FrmExcel::FrmExcel(App& app) : QMainWindow(nullptr), m_app(app) {
    setObjectName(QStringLiteral("frm_excel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ZorbExcel"));
    m_ss = new SheetControl(m_book, app.ui(), this);
    setCentralWidget(m_ss);
    buildMenus();
    buildBars();
    resize(layout::px(10050), layout::px(6555));
    layout::centreOnScreen(this);
}

FrmExcel::~FrmExcel() = default;

// Searches all descendants by object name and gives null when there is none. Callers use the
// result unchecked, so renaming an item in buildMenus means changing the name wherever it is
// looked up too.
QAction* FrmExcel::item(const QString& name) const { return findChild<QAction*>(name); }

// A submenu and its menuAction share one object name; the type asked for decides which is found,
// so item and menu can both be called with the same name.
QMenu* FrmExcel::menu(const QString& name) const { return findChild<QMenu*>(name); }

// Makes one menu item and wires it to its slot. With a null slot the item is left unconnected, and
// a caller may connect it itself, as for the close items and the drawing shapes. The action is
// returned so that callers can go on to set its state.
QAction* FrmExcel::add(QMenu* menu, const char* name, const char* caption, void (FrmExcel::*slot)(),
                       const QKeySequence& shortcut) {
    // The menu is the action's parent, which puts it in the window's object tree, where item finds
    // it.
    auto* a = new QAction(QString::fromUtf8(caption), menu);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // What a command changes is one step of the history, named as the item
    // ("&Ordina..." undoes as "Ordina"). The file commands replace or write
    // the workbook, and recalculating gives the values the formulas have
    // anyway: they are no edit.
    const bool file = slot == &FrmExcel::fileNew || slot == &FrmExcel::fileOpen ||
                      slot == &FrmExcel::fileSave || slot == &FrmExcel::fileSaveAs ||
                      slot == &FrmExcel::filePrint || slot == &FrmExcel::filePrintPreview ||
                      slot == &FrmExcel::toolsRecalc;
    // The caption becomes the name in the history once the mnemonic mark and the dots, typed
    // either way, are gone.
    QString what = a->text();
    what.remove(u'&').remove(QStringLiteral("...")).remove(QStringLiteral("…"));
    // Items of a submenu say little alone ("Tutto", "Righe"): their steps
    // say what they did.
    static const QHash<QString, QString> kStepNames{
        {QStringLiteral("mnuEditFillDown"), QStringLiteral("Riempi in giù")},
        {QStringLiteral("mnuEditFillRight"), QStringLiteral("Riempi a destra")},
        {QStringLiteral("mnuEditClearAll"), QStringLiteral("Cancella tutto")},
        {QStringLiteral("mnuEditClearFormats"), QStringLiteral("Cancella formato")},
        {QStringLiteral("mnuEditClearContents"), QStringLiteral("Cancella contenuto")},
        {QStringLiteral("mnuInsertCells"), QStringLiteral("Inserisci celle")},
        {QStringLiteral("mnuInsertRows"), QStringLiteral("Inserisci righe")},
        {QStringLiteral("mnuInsertColumns"), QStringLiteral("Inserisci colonne")},
        {QStringLiteral("mnuInsertWorksheet"), QStringLiteral("Inserisci foglio")},
        {QStringLiteral("mnuFormatCells"), QStringLiteral("Formato celle")},
        {QStringLiteral("mnuFormatRowHeight"), QStringLiteral("Altezza righe")},
        {QStringLiteral("mnuFormatRowHide"), QStringLiteral("Nascondi righe")},
        {QStringLiteral("mnuFormatRowUnhide"), QStringLiteral("Scopri righe")},
        {QStringLiteral("mnuFormatColumnWidth"), QStringLiteral("Larghezza colonne")},
        {QStringLiteral("mnuFormatColumnHide"), QStringLiteral("Nascondi colonne")},
        {QStringLiteral("mnuFormatColumnUnhide"), QStringLiteral("Scopri colonne")},
        {QStringLiteral("mnuFormatSheetProperties"), QStringLiteral("Proprietà del foglio")},
        {QStringLiteral("mnuFormatObject"), QStringLiteral("Formato oggetto")},
    };
    // Items without an entry in the table keep the name made from their caption: "&Ordina..."
    // stays "Ordina", while "&Giu" of the fill submenu becomes "Riempi in giù".
    what = kStepNames.value(a->objectName(), what);
    // File commands are guarded but open no step. The lambdas copy the slot and the name, as these
    // locals are gone when the item is clicked.
    if (slot && file)
        connect(a, &QAction::triggered, this,
                [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    else if (slot)
        connect(a, &QAction::triggered, this,
                [this, slot, what] { step(what.trimmed(), [this, slot] { (this->*slot)(); }); });
    menu->addAction(a);
    return a;
}

// Runs a command and lets no exception out of it, since one thrown through Qt's signal delivery
// could end the program. A standard exception is shown with its text; anything else thrown has no
// text to show and just beeps.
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

// One undo step around one command.
void FrmExcel::step(const QString& what, const std::function<void()>& command) {
    // The step object lives until the function returns. As guarded swallows exceptions, the
    // command has finished or failed by the time the step closes, and the step closes in the
    // ordinary way in both cases.
    const SheetDocument::Step edit(m_ss->document(), what);
    guarded(command);
}

void FrmExcel::buildMenus() {
    QMenuBar* bar = menuBar();
    // Names both the menu and the action that opens it, so that either can be looked up; top does
    // the same for the menus of the bar.
    auto sub = [this](QMenu* parent, const char* name, const char* caption) {
        auto* m = new MnemonicMenu(QString::fromUtf8(caption), parent);
        parent->addMenu(m);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        Q_UNUSED(this);
        return m;
    };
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
    // Closing goes through QWidget::close, which asks closeEvent first; no undo step is opened for
    // it.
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
    // The items' enabled states and captions are worked out just before the menu shows, so they
    // match the selection at that moment. The Insert and Format menus do the same with their own
    // functions.
    connect(edit, &QMenu::aboutToShow, this, [this] { guarded([this] { mnuEditClick(); }); });
    // Undo and redo name the step they take back or do again.
    QUndoStack& history = m_ss->document().history();
    // Actions made by the undo stack enable themselves and add the step's name to their caption as
    // the history moves. They are not made with add, because undoing must not itself be recorded
    // as a step.
    m_undo = history.createUndoAction(edit, QStringLiteral("&Annulla"));
    m_undo->setObjectName(QStringLiteral("mnuEditUndo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_undo->setIcon(toolbaricons::icon(QStringLiteral("Undo")));
    m_redo = history.createRedoAction(edit, QStringLiteral("&Ripeti"));
    m_redo->setObjectName(QStringLiteral("mnuEditRedo"));
    // Ctrl+Maiusc+Z stays the zoom box's key.
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    m_redo->setIcon(toolbaricons::icon(QStringLiteral("Redo")));
    edit->addAction(m_undo);
    edit->addAction(m_redo);
    edit->addSeparator();
    add(edit, "mnuEditCut", "&Taglia", &FrmExcel::editCut, QKeySequence(Qt::CTRL | Qt::Key_X));
    add(edit, "mnuEditCopy", "&Copia", &FrmExcel::editCopy, QKeySequence(Qt::CTRL | Qt::Key_C));
    add(edit, "mnuEditPast", "&Incolla", &FrmExcel::editPaste, QKeySequence(Qt::CTRL | Qt::Key_V));
    add(edit, "mnuEditPasteSpecial", "Incolla &Speciale...", nullptr)->setEnabled(false);
    add(edit, "mnuEditCopyCellFormat", "Cop&ia Formato Celle", &FrmExcel::editCopy);
    edit->addSeparator();
    // Qt flips a checkable item before its slot runs; editPolygonPoints then sets the mark from
    // the mode it has just set, so the two agree whatever the mark was.
    QAction* points =
        add(edit, "mnuEditPolygonPoints", "Pu&nti Poligono", &FrmExcel::editPolygonPoints);
    points->setEnabled(false);
    points->setCheckable(true);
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
    // The view commands read these marks to decide whether to show a bar, so the items must be
    // checkable.
    for (const char* name : {"mnuViewToolbarsStandard", "mnuViewToolbarsFormatting",
                             "mnuViewToolbarsDrawing", "mnuViewFormulaBar", "mnuViewStatusBar"})
        item(QString::fromLatin1(name))->setCheckable(true);
    // These bars start visible; the drawing toolbar starts hidden and so is left out. setChecked
    // emits toggled and not triggered, so the view slots don't run here, when the toolbars haven't
    // been built yet.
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
    // Connected directly to drawingMode, without a history step: choosing a mode changes no cell
    // or object by itself.
    connect(chart, &QAction::triggered, this, [this] { drawingMode(DrawingObject::Chart); });
    insert->addSeparator();
    add(insert, "mnuInsertPageBreak", "&Interruzione di Pagina", &FrmExcel::insertPageBreak);
    add(insert, "mnuInsertName", "&Nome...", &FrmExcel::insertName);
    insert->addSeparator();
    QMenu* drawing = sub(insert, "mnuInsertDrawingObject", "&Disegna Oggetto");
    QMenu* forms = nullptr;
    // One table for two submenus: entries with form false go to the drawing submenu, the others to
    // the form objects submenu, in table order.
    const struct {
        const char* name;
        const char* caption;
        int mode;
        bool form;
    } shapes[] = {
        {"mnuInsertDOArc", "&Arco", DrawingObject::Arc, false},
        {"mnuInsertDOLine", "&Linea", DrawingObject::Line, false},
        {"mnuInsertDOOval", "&Ovale", DrawingObject::Oval, false},
        {"mnuInsertDOPolygon", "&Poligono", DrawingObject::Polygon, false},
        {"mnuInsertDORectangle", "&Rettangolo", DrawingObject::Rectangle, false},
        {"mnuInsertFOButton", "&Pulsante", DrawingObject::Button, true},
        {"mnuInsertFOCheckbox", "&Checkbox", DrawingObject::CheckBox, true},
        {"mnuInsertFOListbox", "&Dropdown Listbox", DrawingObject::DropDown, true},
    };
    for (const auto& s : shapes) {
        // The second submenu is made at the first entry that needs it, which also places it after
        // the drawing submenu in the Insert menu.
        if (s.form && !forms)
            forms = sub(insert, "mnuInsertFormsObject", "&Oggetti");
        QAction* a = add(s.form ? forms : drawing, s.name, s.caption, nullptr);
        // Copied so that the lambda holds the number itself; the table is local and no longer
        // exists when the item is clicked.
        const int mode = s.mode;
        connect(a, &QAction::triggered, this, [this, mode] { drawingMode(mode); });
    }
    insert->addSeparator();
    // Starts disabled, is enabled by mnuInsertClick when a drawing mode is on, and is disabled
    // again by insertCancel.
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
    // The mark is set again from the sheet's own state when the Format menu opens and after each
    // use.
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
    // tlbFormatButtonClick finds the pop-up by this name. Being a child of the window, it is
    // reached by menu, though it isn't in the menu bar.
    fixed->setObjectName(QStringLiteral("mnuFixed"));
    add(fixed, "mnuFixed0", "0", &FrmExcel::fixed0);
    add(fixed, "mnuFixed0_0", "0.0", nullptr);
    add(fixed, "mnuFixed0_00", "0.00", &FrmExcel::fixed2);
}

namespace {

// One position on a toolbar. Separators take up a position as well, so the index in the table plus
// a fixed offset is the position that the click and refresh code uses.
struct ButtonSpec {
    const char* key; // nullptr: a separator
    const char* tooltip;
};

// The order is a contract. Counting from 1 with the separators, Paste is 10, Painter 11, Sum 16,
// SortA 17 and SortD 18, and those numbers are written out in painterClick, selectionMoved and
// refreshCommandState. Adding an entry before one of them means changing those numbers.
const ButtonSpec kStandard[] = {
    {"New", "New"},
    {"Open", "Open"},
    {"Save", "Save"},
    {nullptr, nullptr},
    {"Print", "Print"},
    {"Preview", "Print Preview"},
    {nullptr, nullptr},
    {"Cut", "Cut"},
    {"Copy", "Copy"},
    {"Paste", "Paste"},
    {"Painter", "Format Painter"},
    {nullptr, nullptr},
    {"Draw", "Drawing Toolbar"},
    {nullptr, nullptr},
    {"Spell", "Spell Check"},
    {"Sum", "Sum"},
    {"SortA", "Sort Ascending"},
    {"SortD", "Sort Descending"},
};

// Positions 3 to 17 of the formatting toolbar (1, 2 and 18 hold the boxes).
const ButtonSpec kFormat[] = {
    {"Bold", "Bold"},
    {"Italics", "Italics"},
    {"Underline", "Underline"},
    {"Color", "Text Color"},
    {nullptr, nullptr},
    {"Left", "Left Justify"},
    {"Center", "Center Justify"},
    {"Right", "Right Justify"},
    {"Across", "Center Across Cells"},
    {nullptr, nullptr},
    {"Fixed", "Fixed and General"},
    {"Currency", "Currency"},
    {"Percent", "Percent"},
    {"Fraction", "Fraction"},
    {"Date_time", "Date/Time"},
};

// One position on the drawing toolbar. A null key marks a separator, and the mode links a button
// to the drawing mode it switches on.
struct DrawSpec {
    const char* key;
    const char* tooltip;
    int mode; // DrawingMode; kNoDrawing for point editing, -1 for a separator
};

// Point editing is at position 1 and a separator at 2, so the loops that release the mode buttons
// start at 3. The modes run from Line at 3 to Chart at 12. Each mode must appear once, since
// drawPosition gives the first match.
const DrawSpec kDraw[] = {
    {"PointEdit", "Polygon Point Edit Mode", SheetControl::kNoDrawing},
    {nullptr, nullptr, -1},
    {"Line", "Line Drawing Mode", DrawingObject::Line},
    {"Rectangle", "Rectangle Drawing Mode", DrawingObject::Rectangle},
    {"Oval", "Oval Drawing Mode", DrawingObject::Oval},
    {"Arc", "Arc Drawing Mode", DrawingObject::Arc},
    {"Polygon", "Polygon Edit Mode", DrawingObject::Polygon},
    {nullptr, nullptr, -1},
    {"Button", "Button Drawing Mode", DrawingObject::Button},
    {"Checkbox", "Checkbox Drawing Mode", DrawingObject::CheckBox},
    {"Listbox", "Listbox Drawing Mode", DrawingObject::DropDown},
    {"Chart", "Chart Drawing Mode", DrawingObject::Chart},
};

// How the history names what a toolbar button changed.
QString buttonStepName(const QString& key) {
    // Several keys may share a name: both sort buttons are recorded as "Ordina", and the justify
    // buttons as "Allineamento".
    static const std::pair<const char*, const char*> names[] = {
        {"Paste", "Incolla"},          {"Sum", "Somma"},          {"SortA", "Ordina"},
        {"SortD", "Ordina"},           {"Bold", "Grassetto"},     {"Italics", "Corsivo"},
        {"Underline", "Sottolineato"}, {"Color", "Colore testo"}, {"Left", "Allineamento"},
        {"Center", "Allineamento"},    {"Right", "Allineamento"}, {"CenterAcross", "Allineamento"},
    };
    for (const auto& [k, name] : names)
        if (key == QLatin1String(k))
            return QString::fromUtf8(name);
    // A key without an entry, such as Fixed, gets this general name.
    return QStringLiteral("Formato");
}

// The mode behind a button's key. Separators are skipped for their null key, and a key not on the
// toolbar gives -1, which tlbDrawButtonClick ignores.
int drawMode(const QString& key) {
    for (const DrawSpec& d : kDraw)
        if (d.key && key == QLatin1String(d.key))
            return d.mode;
    return -1;
}

// The position of a drawing mode's button on the drawing toolbar.
int drawPosition(int mode) {
    // Counts each entry, separators included, to stay in step with the toolbar. For Polygon the
    // count passes PointEdit, a separator, Line, Rectangle, Oval and Arc and gives 7.
    int pos = 1;
    for (const DrawSpec& d : kDraw) {
        // Separators carry mode -1, so without the key test a search for -1 would give a
        // separator's position instead of 0.
        if (d.mode == mode && d.key)
            return pos;
        ++pos;
    }
    // No button has this mode; positions start at 1, so 0 can't be mistaken for one.
    return 0;
}

constexpr int kAlignFirstPos = 8; // Left, Center, Right, Across: 8 to 11

// The editable boxes of the formatting toolbar. The width goes through layout::px, as the window's
// other sizes do.
QComboBox* box(QWidget* parent, const char* name, int widthTwips) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // An editable combo box would otherwise add typed text to its list when Enter is pressed; here
    // the text is a value to apply, not a new choice.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setFixedWidth(layout::px(widthTwips));
    c->setMaxVisibleItems(16);
    return c;
}

} // namespace

// Builds the three toolbars and the status bar, then connects the signals and keys that drive
// them. Buttons must be added in table order, because from here on they are addressed by position.
void FrmExcel::buildBars() {
    m_tlbStandard =
        new KeyedToolBar(QStringLiteral("tlbStandard"), QStringLiteral("Standard"), this);
    m_tlbStandard->setFixedHeight(layout::px(420));
    addToolBar(Qt::TopToolBarArea, m_tlbStandard);
    for (const ButtonSpec& b : kStandard) {
        if (!b.key)
            m_tlbStandard->addSeparatorPosition();
        else
            m_tlbStandard->addButton(QString::fromLatin1(b.key), QString::fromLatin1(b.tooltip),
                                     toolbaricons::icon(QString::fromLatin1(b.key)));
    }
    // Undo and redo right after Paste; they are no numbered position, so the
    // buttons after them keep theirs.
    m_tlbStandard->insertAction(m_tlbStandard->button(QStringLiteral("Painter")), m_undo);
    // Inserted before Painter as well, so redo lands between undo and Painter.
    m_tlbStandard->insertAction(m_tlbStandard->button(QStringLiteral("Painter")), m_redo);
    auto* gap = new QWidget(m_tlbStandard);
    gap->setFixedWidth(layout::px(240));
    m_tlbStandard->addWidget(gap);
    m_command1 = new QPushButton(QStringLiteral("&Chiudi"), m_tlbStandard);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(8.25, true));
    m_command1->setFixedSize(layout::px(975), layout::px(375));
    m_tlbStandard->addWidget(m_command1);
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);
    // Clicks arrive here as a key, and the whole handler runs as one step. The inner lambda may
    // take the key by reference, because step runs it before returning.
    connect(m_tlbStandard, &KeyedToolBar::buttonClick, this, [this](const QString& key) {
        step(buttonStepName(key), [&] { tlbStandardButtonClick(key); });
    });

    addToolBarBreak(Qt::TopToolBarArea);
    m_tlbFormat =
        new KeyedToolBar(QStringLiteral("tlbFormat"), QStringLiteral("Formattazione"), this);
    m_tlbFormat->setFixedHeight(layout::px(420));
    addToolBar(Qt::TopToolBarArea, m_tlbFormat);
    m_cboFontName = box(m_tlbFormat, "cboFontName", 2450);
    m_cboFontName->setAccessibleName(QStringLiteral("Carattere"));
    m_cboFontName->setEditText(QStringLiteral("Arial"));
    // The two boxes are added before the buttons and take positions 1 and 2, which makes Bold 3,
    // Italics 4 and Underline 5, the numbers used in tlbFormatButtonClick.
    m_tlbFormat->addPlaceholder(QStringLiteral("FontName"), m_cboFontName);
    m_cboFontSize = box(m_tlbFormat, "cboFontSize", 900);
    m_cboFontSize->setAccessibleName(QStringLiteral("Dimensione carattere"));
    for (const char* size : {"8", "10", "12", "14", "16", "18", "20", "24", "36", "48", "72"})
        m_cboFontSize->addItem(QString::fromLatin1(size));
    // Filling an empty combo box makes its first item current. Clearing the index also clears the
    // text, so the text has to be set after it.
    m_cboFontSize->setCurrentIndex(-1);
    m_cboFontSize->setEditText(QStringLiteral("10"));
    m_tlbFormat->addPlaceholder(QStringLiteral("Fontsize"), m_cboFontSize);
    for (const ButtonSpec& b : kFormat) {
        if (!b.key)
            m_tlbFormat->addSeparatorPosition();
        else
            m_tlbFormat->addButton(QString::fromLatin1(b.key), QString::fromLatin1(b.tooltip),
                                   toolbaricons::icon(QString::fromLatin1(b.key)));
    }
    // An expanding blank pushes the zoom box to the right end. It is a plain widget and not a
    // numbered position, so the zoom box is still 18.
    auto* stretch = new QWidget(m_tlbFormat);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_tlbFormat->addWidget(stretch);
    m_cboZoom = box(m_tlbFormat, "cboZoom", 1000);
    m_cboZoom->setAccessibleName(QStringLiteral("Zoom"));
    for (const char* z : {"200%", "100%", "75%", "50%", "25%"})
        m_cboZoom->addItem(QString::fromLatin1(z));
    m_cboZoom->setCurrentIndex(1);
    m_tlbFormat->addPlaceholder(QString(), m_cboZoom);
    connect(m_tlbFormat, &KeyedToolBar::buttonClick, this, [this](const QString& key) {
        step(buttonStepName(key), [&] { tlbFormatButtonClick(key); });
    });

    // A pick from a list, Enter, or leaving the box applies it.
    connect(m_cboFontName, &QComboBox::activated, this, [this] { cboFontNameCommit(); });
    connect(m_cboFontSize, &QComboBox::activated, this, [this] { cboFontSizeCommit(); });
    connect(m_cboZoom, &QComboBox::activated, this, [this] { cboZoomCommit(); });
    // The keys and the focus of an editable box go to the box itself, which
    // hands them to its line edit directly: both are watched.
    for (QComboBox* c : {m_cboFontName, m_cboFontSize, m_cboZoom}) {
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }

    m_tlbDraw =
        new KeyedToolBar(QStringLiteral("tlbDraw"), QStringLiteral("Disegno e Forme"), this);
    for (const DrawSpec& d : kDraw) {
        if (!d.key)
            m_tlbDraw->addSeparatorPosition();
        else
            m_tlbDraw->addButton(QString::fromLatin1(d.key), QString::fromLatin1(d.tooltip),
                                 toolbaricons::icon(QString::fromLatin1(d.key)));
    }
    addToolBar(Qt::BottomToolBarArea, m_tlbDraw);
    // Matches the menu item, which starts without a check mark.
    m_tlbDraw->hide();
    connect(m_tlbDraw, &KeyedToolBar::buttonClick, this, [this](const QString& key) {
        step(buttonStepName(key), [&] { tlbDrawButtonClick(key); });
    });

    m_sbar1 = new QStatusBar(this);
    m_sbar1->setObjectName(QStringLiteral("sbar1"));
    m_sbar1->setSizeGripEnabled(true);
    // The first panel takes the spare width; the other three are for CAPS, NUM and SCRL. Their
    // minimum width is that of "SCRL" plus 12 pixels, so the panels don't move when a text comes
    // or goes. As permanent widgets they stay at the right, where temporary status messages don't
    // cover them.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(m_sbar1);
        m_panels[i]->setObjectName(QStringLiteral("sbar1Panel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setAlignment(Qt::AlignCenter);
        if (i == 0)
            m_sbar1->addWidget(m_panels[i], 1);
        else {
            m_panels[i]->setMinimumWidth(
                m_panels[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
            m_sbar1->addPermanentWidget(m_panels[i]);
        }
    }
    setStatusBar(m_sbar1);
    // The reader must be set before refreshLockPanels runs at the end of this function;
    // setLockKeyReader can replace it later.
    m_lockKeys = &readLockKeys;

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Twice a second, so a lock key pressed shows in its panel about half a second later at the
    // latest.
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    m_timer1->start();
    connect(m_ss, &SheetControl::objectDrawn, this, [this] {
        // The drawing mode is over: its button goes up.
        for (int p = 3; p <= m_tlbDraw->count(); ++p)
            m_tlbDraw->setValue(p, 0);
    });
    // Commands are enabled or disabled first, then the painter and the boxes follow the new
    // selection.
    connect(m_ss, &SheetControl::selectionChanged, this, [this] {
        guarded([this] {
            refreshCommandState();
            selectionMoved();
        });
    });
    // The buttons follow what the document and the clipboard say changed.
    connect(&m_ss->document(), &SheetDocument::cellsChanged, this,
            [this] { guarded([this] { documentChanged(); }); });
    connect(&m_ss->document(), &SheetDocument::structureChanged, this,
            [this] { guarded([this] { documentChanged(); }); });
    // Whether there is something to paste can change through another program too, so the Paste
    // button listens to the clipboard itself.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { guarded([this] { refreshCommandState(); }); });
    // Lets eventFilter see the mouse button go up over the cells, which the format painter waits
    // for.
    m_ss->table()->viewport()->installEventFilter(this);

    // The keys of the toolbars, for those who work from the keyboard.
    const struct {
        const char* name;
        QKeySequence key;
        std::function<void()> run;
    } keys[] = {
        {"keyBold", QKeySequence(Qt::CTRL | Qt::Key_B),
         [this] { m_tlbFormat->click(QStringLiteral("Bold")); }},
        {"keyItalics", QKeySequence(Qt::CTRL | Qt::Key_I),
         [this] { m_tlbFormat->click(QStringLiteral("Italics")); }},
        {"keyUnderline", QKeySequence(Qt::CTRL | Qt::Key_U),
         [this] { m_tlbFormat->click(QStringLiteral("Underline")); }},
        {"keySum", QKeySequence(Qt::ALT | Qt::Key_Equal),
         [this] { m_tlbStandard->click(QStringLiteral("Sum")); }},
        {"keyFontName", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
         [this] {
             // The text is selected as well as focused, so that typing replaces the name shown.
             m_cboFontName->setFocus(Qt::ShortcutFocusReason);
             m_cboFontName->lineEdit()->selectAll();
         }},
        {"keyFontSize", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
         [this] {
             m_cboFontSize->setFocus(Qt::ShortcutFocusReason);
             m_cboFontSize->lineEdit()->selectAll();
         }},
        {"keyZoom", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
         [this] {
             m_cboZoom->setFocus(Qt::ShortcutFocusReason);
             m_cboZoom->lineEdit()->selectAll();
         }},
    };
    for (const auto& k : keys) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(k.name));
        a->setShortcut(k.key);
        // The action keeps its own copy of the function, since the table ends with this block.
        const auto run = k.run;
        connect(a, &QAction::triggered, this, [this, run] { guarded(run); });
        // An action belongs to no menu here, and its shortcut works only once the action has been
        // added to a widget; the window makes it reach all its children.
        addAction(a);
    }
    FillFontList();
    refreshLockPanels();
}

// Panels count from 1, as in their object names: panel 2 is m_panels[1], the CAPS panel. A number
// outside 1 to 4 gives an empty string.
QString FrmExcel::panelText(int panel) const {
    return panel >= 1 && panel <= 4 ? m_panels[panel - 1]->text() : QString();
}

// Replaces the source of the lock key states and shows the result at once, without waiting for the
// timer. An empty function is accepted and leaves the three panels blank.
void FrmExcel::setLockKeyReader(std::function<std::optional<LockKeys>()> reader) {
    m_lockKeys = std::move(reader);
    refreshLockPanels();
}

void FrmExcel::refreshLockPanels() {
    // No reader and a reader that can't tell both end up as no value.
    const std::optional<LockKeys> k = m_lockKeys ? m_lockKeys() : std::nullopt;
    // An unknown state shows nothing: a wrong "CAPS" would mislead.
    m_panels[1]->setText(k && k->caps ? QStringLiteral("CAPS") : QString());
    m_panels[2]->setText(k && k->num ? QStringLiteral("NUM") : QString());
    m_panels[3]->setText(k && k->scroll ? QStringLiteral("SCRL") : QString());
}

void FrmExcel::FillFontList() {
    const QStringList families = QFontDatabase::families();
    // Private families are the system's internal interface fonts, which Qt advises against
    // offering to users.
    for (const QString& family : families)
        if (!QFontDatabase::isPrivateFamily(family))
            m_cboFontName->addItem(family);
    m_cboFontName->model()->sort(0); // the box is sorted
    // Adding the first family made it current, so the index is cleared and the usual name shown as
    // plain text, whether or not the list has it.
    m_cboFontName->setCurrentIndex(-1);
    m_cboFontName->setEditText(QStringLiteral("Arial"));
}

// Toolbars --------------------------------------------------------------------

void FrmExcel::tlbStandardButtonClick(const QString& key) {
    // Finds the button's position from its key, runs the command and, in most cases, gives the
    // keyboard back to the sheet. Commands that finish at once put their button back up; Painter
    // keeps its own state in m_painterActive.
    KeyedToolBar* t = m_tlbStandard;
    // Positions count from 1; 0 means that the toolbar has no such key.
    const auto pos = [t](const QString& k) {
        for (int p = 1; p <= t->count(); ++p)
            if (t->key(p) == k)
                return p;
        return 0;
    };
    const int p = pos(key);
    // Holds the button down while the command runs, dialogs included, and lets it up afterwards.
    // The work is done before this returns.
    auto pressRelease = [&](const std::function<void()>& work) {
        t->setValue(p, 1);
        work();
        t->setValue(p, 0);
    };
    if (key == QLatin1String("New"))
        pressRelease([this] { mod_excel::NewWorkbook(*this); });
    else if (key == QLatin1String("Open"))
        pressRelease([this] { mod_excel::OpenWorkbook(*this, QString()); });
    else if (key == QLatin1String("Save"))
        pressRelease([this] { mod_excel::SaveWorkbook(*this); });
    else if (key == QLatin1String("Print"))
        pressRelease([this] { sheetprint::PrintSheet(*m_ss, false); });
    else if (key == QLatin1String("Preview"))
        pressRelease([this] { sheetprint::ShowPrintPreview(*m_ss); });
    else if (key == QLatin1String("Cut"))
        mod_excel::CutCells(*this);
    else if (key == QLatin1String("Copy"))
        mod_excel::CopyCells(*this);
    else if (key == QLatin1String("Paste"))
        mod_excel::PasteCells(*this);
    else if (key == QLatin1String("Painter"))
        painterClick();
    else if (key == QLatin1String("Draw"))
        viewDrawing();
    else if (key == QLatin1String("Spell")) {
        // The button goes up before it is disabled, so it isn't left looking pressed.
        m_app.ui().message(QStringLiteral("Funzione non Attivata"));
        t->setValue(p, 0);
        t->setPositionEnabled(p, false); // for the rest of the window's life
    } else if (key == QLatin1String("SortA") || key == QLatin1String("SortD")) {
        // Sorts the first selected range. The two buttons differ only in the sign passed: 1 for
        // SortA, -1 for SortD.
        const RangeRef r = m_ss->SelectionRange(0);
        m_ss->SortRange(r.FirstRow, r.FirstColumn, r.LastRow, r.LastColumn, true,
                        key == QLatin1String("SortA") ? 1 : -1, 0, 0);
        t->setValue(p, 0);
    } else if (key == QLatin1String("Sum")) {
        autoSum();
        t->setValue(p, 0);
        // Giving the sheet the focus here would take it from the open editor, where the user is
        // about to type the range.
        if (m_ss->table()->isEditing())
            return; // the sheet has its editor open for the formula
    }
    if (key != QLatin1String("Draw") || m_ss->isVisible())
        m_ss->setFocus();
}

// The painter is a switch. The first click copies the selection and leaves the button down;
// selectionMoved then applies the formats once to the next selection and switches it off. A second
// click before that cancels it.
void FrmExcel::painterClick() {
    // Painter's position in kStandard, with the separators counted; selectionMoved uses the same
    // number.
    const int p = 11;
    if (m_painterActive == 1) {
        m_tlbStandard->setValue(p, 0);
        m_painterActive = 0;
        return;
    }
    m_tlbStandard->setValue(p, 1);
    if (m_ss->SelectionCount() != 0) {
        m_painterActive = 1;
        m_ss->CopySelection();
    } else {
        // Nothing to copy the formats from: the button goes back up, so that
        // it does not look as if the painter were on.
        m_app.ui().beep();
        m_tlbStandard->setValue(p, 0);
    }
}

void FrmExcel::selectionMoved() {
    // Three conditions hold the painter back: it must be on, no mouse button may be down, and no
    // run may be waiting already. During a drag the selection changes many times, and eventFilter
    // calls this again after the release.
    if (m_painterActive == 1 && QApplication::mouseButtons() == Qt::NoButton && !m_paintPending) {
        // The painter gives the cells just selected the formats it copied,
        // once the selection has settled (the active cell moves first).
        m_paintPending = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work, so that a later selection can queue a new run.
            m_paintPending = false;
            // The painter may have been switched off between queuing and running. The same test
            // stops a second run queued by a selection signal that the paste itself gives rise to,
            // since the painter is off by the time that run starts.
            if (m_painterActive != 1)
                return;
            step(QStringLiteral("Copia formato"), [this] { m_ss->pasteFormats(); });
            // Reached even if the paste failed, because step keeps the exception in; the painter
            // is used up either way.
            m_painterActive = 0;
            m_tlbStandard->setValue(11, 0);
            mod_excel::RefreshFormatButtons(*this);
        });
    }
    // The boxes follow the active cell.
    if (!followActiveCell())
        return;
    // Skipped together with the other boxes while one of the three has the focus, so a zoom being
    // typed isn't overwritten.
    m_cboZoom->setEditText(QString::number(m_ss->ZoomPercent()) + u'%');
}

// Tells autoSum whether a cell carries the sum further. The control counts rows and columns from 1
// and the sheet from 0, hence the two subtractions. A cell that doesn't exist, and text, end the
// run.
bool FrmExcel::countsAsNumber(int row, int column) const {
    const SheetCell* c = m_book.sheet(m_ss->activeSheet()).cell(row - 1, column - 1);
    // A number typed in, or a formula that gives one.
    return c && c->value.type == CellValue::Type::Number;
}

// Sums the numbers next to the active cell: the column above if the cell above is filled,
// otherwise the row to the left. It finds the far end of the run, sets the formula and then
// selects the cells that were added.
void FrmExcel::autoSum() {
    const int r = m_ss->ActiveRow();
    const int c = m_ss->ActiveColumn();
    int above = 0;
    int left = 0;
    if (r >= 2 && c >= 2) {
        above = m_ss->CellType(r - 1, c);
        left = m_ss->CellType(r, c - 1);
    }
    if (above == 0 && left == 0) {
        // Nothing to add up next to the cell: the formula is started for the user.
        m_ss->BeginCellEdit();
        if (auto* editor = m_ss->table()->viewport()->findChild<QLineEdit*>()) {
            editor->setText(QStringLiteral("=SUM()"));
            // "=SUM(" is five characters long, so the cursor sits between the parentheses, ready
            // for the range.
            editor->setCursorPosition(5);
        }
        return;
    }
    QString start;
    QString end;
    // When both neighbours are filled, the column above wins.
    const bool column = above != 0;
    if (column) {
        end = m_ss->CellReference(r - 1, c, false);
        int k = r - 1;
        if (k == 1) {
            start = end;
        } else {
            // Walks up until a cell isn't a number, then steps back one. For a cell in row 6 with
            // numbers in rows 3 to 5 and a heading in row 2, k goes 4, 3, 2 and stops, so the sum
            // runs from row 3 to row 5. The nearest cell is taken without the number test, since
            // the walk starts one beyond it.
            do
                --k;
            while (k != 1 && countsAsNumber(k, c));
            start = m_ss->CellReference(k + 1, c, false);
        }
    } else {
        end = m_ss->CellReference(r, c - 1, false);
        int k = c - 1;
        if (k == 1) {
            start = end;
        } else {
            // The same walk to the left; k is now a column, and the run starts one to the right of
            // where it stopped.
            do
                --k;
            while (k != 1 && countsAsNumber(r, k));
            start = m_ss->CellReference(r, k + 1, false);
        }
    }
    QString why;
    // A refused formula leaves the selection alone, and a message appears only if a reason came
    // back.
    if (!m_ss->setActiveCellFormula(QStringLiteral("SUM(") + start + u':' + end + u')', &why)) {
        if (!why.isEmpty())
            m_app.ui().message(QStringLiteral("Formula non valida: %1.").arg(why));
        return;
    }
    // A column is selected from its bottom cell up and a row from its left cell on, so the order
    // of the two ends differs.
    m_ss->setSelectionText(column ? end + u':' + start : start + u':' + end);
}

// Applies a format button to the selection and sets the button to match. Bold, italics and
// underline switch to the opposite of what the selection reports, so the state is read before it
// is changed.
void FrmExcel::tlbFormatButtonClick(const QString& key) {
    KeyedToolBar* t = m_tlbFormat;
    if (key == QLatin1String("Bold")) {
        const bool on = m_ss->SelectionBold();
        m_ss->setSelectionBold(!on);
        t->setValue(3, on ? 0 : 1);
    } else if (key == QLatin1String("Italics")) {
        const bool on = m_ss->SelectionItalic();
        m_ss->setSelectionItalic(!on);
        t->setValue(4, on ? 0 : 1);
    } else if (key == QLatin1String("Underline")) {
        const bool on = m_ss->SelectionUnderline();
        m_ss->setSelectionUnderline(!on);
        t->setValue(5, on ? 0 : 1);
    } else if (key == QLatin1String("Color")) {
        // A cancelled dialog changes nothing.
        if (const auto color = m_app.ui().colorDialog(m_ss->SelectionTextColor()))
            m_ss->setSelectionTextColor(*color);
    } else if (key == QLatin1String("Left") || key == QLatin1String("Center") ||
               key == QLatin1String("Right") || key == QLatin1String("Across")) {
        // The button's place among the four gives both the code and the position. Left, Center and
        // Right are codes 2, 3 and 4, while Across breaks the row with 7. For Right the index is
        // 2, the code 4 and the position 10.
        const int index = key == QLatin1String("Left")     ? 0
                          : key == QLatin1String("Center") ? 1
                          : key == QLatin1String("Right")  ? 2
                                                           : 3;
        const int code = index == 3 ? 7 : index + 2;
        const int pos = kAlignFirstPos + index;
        if (m_ss->SelectionAlignment() != code) {
            m_ss->setSelectionAlignment(code);
            // One alignment at a time: the button pressed goes down and the other three go up.
            for (int p = kAlignFirstPos; p < kAlignFirstPos + 4; ++p)
                t->setValue(p, p == pos ? 1 : 0);
        } else {
            // Pressing the button of the alignment already in force sets alignment 1, which none
            // of the four buttons stands for, so no button stays down.
            m_ss->setSelectionAlignment(1);
            t->setValue(pos, 0);
        }
    } else if (key == QLatin1String("Fixed")) {
        // popup returns at once. The item picked later runs as its own step through add, and
        // returning here keeps the focus from being pulled to the sheet while the menu is open.
        menu(QStringLiteral("mnuFixed"))->popup(QCursor::pos());
        return;
    }
    // Currency, Percent, Fraction and Date_time have no action.
    m_ss->setFocus();
}

// Switches point editing or one of the drawing modes. Point editing is a switch of its own; the
// drawing modes exclude one another, and pressing the active one ends it.
void FrmExcel::tlbDrawButtonClick(const QString& key) {
    KeyedToolBar* t = m_tlbDraw;
    if (key == QLatin1String("PointEdit")) {
        const bool on = m_ss->PolygonEditMode() == 1;
        t->setValue(1, on ? 0 : 1);
        m_ss->setPolygonEditMode(on ? 0 : 1);
        // Keeps the menu's mark equal to the button, since editPolygonPoints can change the same
        // mode from the menu.
        item(QStringLiteral("mnuEditPolygonPoints"))->setChecked(!on);
    } else if (const int mode = drawMode(key); mode > 0) {
        const int pos = drawPosition(mode);
        // For example Oval, at position 5: if its mode is already on, button 5 goes up and drawing
        // stops; otherwise positions 3 and up are released, 5 goes down and the mode starts.
        if (m_ss->DrawingMode() == mode) {
            t->setValue(pos, 0);
            m_ss->setDrawingMode(SheetControl::kNoDrawing);
        } else {
            for (int p = 3; p <= t->count(); ++p)
                t->setValue(p, 0);
            t->setValue(pos, 1);
            m_ss->setDrawingMode(mode);
        }
    }
    m_ss->setFocus();
}

// Boxes -------------------------------------------------------------------------

void FrmExcel::cboFontNameCommit() {
    const SheetDocument::Step edit(m_ss->document(), QStringLiteral("Carattere"));
    // Guards against the function calling itself. Giving the sheet the focus below makes the box
    // lose it, and eventFilter answers that FocusOut with another commit; the flag turns the
    // second one away, so the font isn't applied twice.
    if (m_committing)
        return;
    m_committing = true;
    const QString name = m_cboFontName->currentText().trimmed();
    // An emptied box changes nothing and keeps the focus.
    if (!name.isEmpty()) {
        m_ss->setSelectionFontName(name); // errors are ignored
        m_ss->setFocus();
    }
    m_committing = false;
}

void FrmExcel::cboFontSizeCommit() {
    const SheetDocument::Step edit(m_ss->document(), QStringLiteral("Dimensione carattere"));
    // The same guard as in cboFontNameCommit, for the same reason: setFocus below sends the box a
    // FocusOut.
    if (m_committing)
        return;
    m_committing = true;
    const QString text = m_cboFontSize->currentText().trimmed();
    if (!text.isEmpty()) {
        // Points, the unit the box shows; a size out of range changes nothing.
        if (const auto points = numrules::toInt16(numrules::leadingNumber(text)))
            m_ss->setSelectionFontSize(*points);
        m_ss->setFocus();
    }
    m_committing = false;
}

void FrmExcel::cboZoomCommit() {
    // A message shown while the box has the focus can send it a FocusOut, which would start a
    // second commit; the flag stops that.
    if (m_committing)
        return;
    m_committing = true;
    // A number that doesn't fit 16 bits becomes 0, which lies outside 10 to 400 and is refused
    // like any other bad value.
    const int zoom =
        numrules::toInt16(numrules::leadingNumber(m_cboZoom->currentText())).value_or(0);
    if (zoom >= 10 && zoom <= 400) {
        m_ss->setZoomPercent(zoom);
    } else {
        m_app.ui().askOkCancel(
            QStringLiteral("Il fattore di zoom deve essere compreso tra 10 e 400"),
            QStringLiteral("View Scale"));
        m_cboZoom->setEditText(QStringLiteral("100%"));
    }
    m_committing = false;
}

// Watches two things: the mouse release over the cells, for the format painter, and Enter or loss
// of focus in the three boxes, which apply what they hold. The remaining events go on to the base
// class.
bool FrmExcel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ss->table()->viewport() && event->type() == QEvent::MouseButtonRelease &&
        m_painterActive == 1) {
        // The painter applies once the mouse has finished selecting.
        QTimer::singleShot(0, this, [this] { guarded([this] { selectionMoved(); }); });
        // Not consumed, so the table still handles the release. The zero timer runs after it has,
        // when the selection is final and the button no longer counts as pressed, which
        // selectionMoved requires.
        return false;
    }
    for (QComboBox* c : {m_cboFontName, m_cboFontSize, m_cboZoom}) {
        if (watched != c->lineEdit() && watched != c)
            continue;
        const bool enter = event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // Opening a box's own list takes the focus with the popup reason. That isn't leaving the
        // box, and applying then would act on a value the user is still choosing.
        const bool left = event->type() == QEvent::FocusOut &&
                          static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
        if (!enter && !left)
            return false;
        guarded([this, c] {
            if (c == m_cboFontName)
                cboFontNameCommit();
            else if (c == m_cboFontSize)
                cboFontSizeCommit();
            else
                cboZoomCommit();
        });
        return enter; // Enter is the box's own; leaving goes on as usual
    }
    return QMainWindow::eventFilter(watched, event);
}

// State refresh -------------------------------------------------------------------

void FrmExcel::Timer1Timer() {
    refreshLockPanels();
    // For a window, focusWidget is the child that last took the focus, even while another window
    // is active. It is null when no child holds that place, and then no button should look
    // pressed.
    if (!focusWidget()) {
        for (int p = 1; p <= m_tlbFormat->count(); ++p)
            m_tlbFormat->setValue(p, 0);
        for (int p = 1; p <= m_tlbDraw->count(); ++p)
            m_tlbDraw->setValue(p, 0);
        for (int p = 1; p < m_tlbStandard->count(); ++p)
            m_tlbStandard->setValue(p, 0);
        return;
    }
}

// Enables the buttons that make sense for the selection. With one object selected, cell formats,
// Sum and the two sorts (positions 16 to 18) are off, and point editing is on if the object is a
// polygon.
void FrmExcel::refreshCommandState() {
    if (m_ss->SelectedObjectCount() == 1) {
        const int id = m_ss->SelectedObjectId(0);
        m_tlbDraw->setPositionEnabled(1, m_ss->ObjectType(id) == DrawingObject::Polygon);
        m_tlbFormat->setEnabled(false);
        for (int p = 16; p <= 18; ++p)
            m_tlbStandard->setPositionEnabled(p, false);
    } else {
        m_tlbFormat->setEnabled(true);
        m_tlbDraw->setPositionEnabled(1, false);
        for (int p = 16; p <= 18; ++p)
            m_tlbStandard->setPositionEnabled(p, true);
    }
    // Position 10 is Paste.
    m_tlbStandard->setPositionEnabled(10, m_ss->CanPaste());
}

// Runs when cells or the sheets' structure change, including changes made by undo and redo, which
// give no click to react to.
void FrmExcel::documentChanged() {
    refreshCommandState();
    // The buttons and boxes show the active cell as it is now (an undone
    // format too).
    followActiveCell();
}

// Brings the format buttons and the font boxes to the active cell. Gives false, having changed
// nothing, while one of the three boxes has the focus; selectionMoved then leaves the zoom box
// alone too.
bool FrmExcel::followActiveCell() {
    // Never under the teacher's hands: a box being typed into keeps its text.
    const QWidget* focus = QApplication::focusWidget();
    // The focus may be in a box's line edit rather than in the box itself, so descendants count as
    // well.
    for (QComboBox* c : {m_cboFontName, m_cboFontSize, m_cboZoom})
        if (focus && (focus == c || c->isAncestorOf(focus)))
            return false;
    mod_excel::RefreshFormatButtons(*this);
    mod_excel::RefreshFontBoxes(*this);
    return true;
}

void FrmExcel::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event comes when the window gains and when it loses activation; only on gaining it does
    // the sheet take the keyboard, so the user can type into cells at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_ss->setFocus();
}

// Closing ---------------------------------------------------------------------

bool FrmExcel::maySafelyDiscard() {
    // True means that the caller may go on and drop the workbook: nothing was changed, the user
    // chose not to save, or the save went through.
    if (!m_ss->document().isModified())
        return true;
    if (!m_app.ui().askYesNo(QStringLiteral("La cartella di lavoro è stata modificata. Salvare "
                                            "le modifiche prima di continuare?"),
                             QStringLiteral("ZorbExcel")))
        return true;
    mod_excel::SaveWorkbookAs(*this);
    // The document's own state tells whether it was saved. If the save was given up or failed, it
    // is still modified, and the answer is false, so the changes aren't lost.
    return !m_ss->document().isModified();
}

// The Close and Exit items and the toolbar's button all call close and end up here, as does the
// window's own close button. Ignoring the event keeps the window open; accepting it leads to its
// deletion.
void FrmExcel::closeEvent(QCloseEvent* event) {
    if (!maySafelyDiscard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Menu opening rules ----------------------------------------------------------

void FrmExcel::mnuEditClick() {
    // Sets up the Edit menu for the current selection, in two cases: objects selected, or cells.
    // The caption it gives the delete item decides what editDelete will do.
    item(QStringLiteral("mnuEditPast"))->setEnabled(m_ss->CanPaste());
    item(QStringLiteral("mnuEditPasteSpecial"))->setEnabled(m_ss->CanPasteSpecial());
    // Sheets count from 1. A sheet can be deleted from here only when exactly one is selected.
    int selectedSheets = 0;
    for (int s = 1; s <= m_ss->SheetCount(); ++s)
        if (m_ss->SheetSelected(s))
            ++selectedSheets;
    item(QStringLiteral("mnuEditDeleteSheet"))->setEnabled(selectedSheets == 1);
    const int objects = m_ss->SelectedObjectCount();
    item(QStringLiteral("mnuEditSelectAllObjects"))->setEnabled(true);
    QAction* del = item(QStringLiteral("mnuEditDelete"));
    const bool sheetHasObjects = m_ss->FirstObjectId().has_value();
    if (sheetHasObjects && objects > 0) {
        // Objects selected: the Delete item deletes them. The caption follows
        // what is selected, so cells selected on a sheet with objects are
        // never cleared by an item that reads "Elimina Oggetto".
        del->setText(QStringLiteral("&Elimina Oggetto"));
        for (const char* n : {"mnuEditPolygonPoints", "mnuEditFind", "mnuEditReplace",
                              "mnuEditSort", "mnuEditCopyCellFormat"})
            item(QString::fromLatin1(n))->setEnabled(false);
        // The item was just disabled with the others; it comes back for one selected polygon, the
        // shape whose points can be edited.
        if (objects == 1)
            item(QStringLiteral("mnuEditPolygonPoints"))
                ->setEnabled(m_ss->ObjectType(m_ss->SelectedObjectId(0)) == DrawingObject::Polygon);
        return;
    }
    item(QStringLiteral("mnuEditSelectAllObjects"))->setEnabled(sheetHasObjects);
    del->setEnabled(true);
    for (const char* n : {"mnuEditFind", "mnuEditReplace", "mnuEditSort", "mnuEditCopyCellFormat"})
        item(QString::fromLatin1(n))->setEnabled(!sheetHasObjects);
    item(QStringLiteral("mnuEditPolygonPoints"))->setEnabled(false);
    // The first range describes the selection only when it is the sole one; with none or several,
    // the delete item is disabled below.
    const RangeRef r = m_ss->SelectionRange(0);
    if (m_ss->SelectionCount() != 1) {
        del->setEnabled(false);
        return;
    }
    // Reaching the last row means whole columns, and reaching the last column means whole rows.
    // With column C selected, the last row is the sheet's last and the last column is 3, so the
    // item reads "&Elimina Colonne". A selection that reaches both is the whole sheet, which can't
    // be deleted this way.
    if (r.LastColumn != kWholeSheetColumns && r.LastRow != kWholeSheetRows)
        del->setText(QStringLiteral("&Elimina..."));
    else if (r.LastRow == kWholeSheetRows && r.LastColumn == kWholeSheetColumns)
        del->setEnabled(false);
    else if (r.LastRow == kWholeSheetRows)
        del->setText(QStringLiteral("&Elimina Colonne"));
    else
        del->setText(QStringLiteral("&Elimina Righe"));
}

void FrmExcel::mnuFormatClick() {
    // One item both freezes and releases. The caption uses the same test as formatFreezePanes, so
    // it names what a click will do.
    item(QStringLiteral("mnuFormatFreezePanes"))
        ->setText(m_ss->FreezeRowCount() <= 0 && m_ss->FreezeColumnCount() <= 0
                      ? QStringLiteral("&Blocca Riquadro")
                      : QStringLiteral("&Sblocca Riquadro"));
    // Cell commands and object commands exclude each other: the first group is enabled when no
    // object is selected, the second when one is.
    const bool cells = m_ss->SelectedObjectCount() <= 0;
    for (const char* n : {"mnuFormatCells", "mnuFormatRowHeight", "mnuFormatRowHide",
                          "mnuFormatRowUnhide", "mnuFormatColumnWidth", "mnuFormatColumnAutoFit",
                          "mnuFormatColumnHide", "mnuFormatColumnUnhide", "mnuFormatFreezePanes"})
        item(QString::fromLatin1(n))->setEnabled(cells);
    for (const char* n : {"mnuFormatObject", "mnuFormatBringToFront", "mnuFormatSendToBack"})
        item(QString::fromLatin1(n))->setEnabled(!cells);
    item(QStringLiteral("mnuFormatSheetProtection"))->setChecked(m_ss->SheetProtected());
}

void FrmExcel::mnuInsertClick() {
    // Only enables the item; insertCancel is what disables it again.
    if (m_ss->DrawingMode() != SheetControl::kNoDrawing)
        item(QStringLiteral("mnuInsertCancel"))->setEnabled(true);
    // Inserting cells, rows, columns or a page break needs a cell selection, so these are off
    // while objects are selected.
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
// The number says what to clear: 2 the formats here, 3 the contents below, and 1 in editDelete,
// where objects are selected.
void FrmExcel::editClearFormats() { m_ss->ClearSelection(2); }
void FrmExcel::editClearContents() { m_ss->ClearSelection(3); }

void FrmExcel::editDelete() {
    // The caption set by mnuEditClick is the choice, compared as text with the mnemonic mark and
    // dots included. A caption reworded there must be reworded here as well, or the item does
    // nothing. In DeleteSelection 3 stands for rows and 4 for columns.
    const QString caption = item(QStringLiteral("mnuEditDelete"))->text();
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
    if (!m_ss->DeleteSheet(&why) && !why.isEmpty())
        m_app.ui().message(why);
    // Off until the menu opens again, when mnuEditClick counts the selected sheets anew.
    item(QStringLiteral("mnuEditDeleteSheet"))->setEnabled(false);
}

void FrmExcel::editFind() { sheetdialogs::ShowFindDialog(*m_ss); }
void FrmExcel::editReplace() { sheetdialogs::ShowReplaceDialog(*m_ss); }
void FrmExcel::editGoTo() { sheetdialogs::ShowGoToDialog(*m_ss); }

void FrmExcel::editPolygonPoints() {
    // Works from the control's mode and not from the item's mark, which Qt has already flipped by
    // now.
    const bool on = m_ss->PolygonEditMode() == 0;
    m_ss->setPolygonEditMode(on ? 1 : 0);
    item(QStringLiteral("mnuEditPolygonPoints"))->setChecked(on);
}

void FrmExcel::editSelectAllObjects() {
    // Selects the first object on its own, then adds the others one at a time.
    std::optional<int> id = m_ss->FirstObjectId();
    if (!id || !m_ss->SelectObject(*id))
        return; // no object on the sheet
    // Ends when there is no next object, or at the first one that can't be added.
    while ((id = m_ss->NextObjectId(*id)) && m_ss->AddObjectToSelection(*id)) {
    }
}

// View ----------------------------------------------------------------------------

void FrmExcel::viewStandard() {
    // Qt changes the mark before the slot runs, so isChecked is already the state the user asked
    // for.
    m_tlbStandard->setVisible(item(QStringLiteral("mnuViewToolbarsStandard"))->isChecked());
}

void FrmExcel::viewFormatting() {
    m_tlbFormat->setVisible(item(QStringLiteral("mnuViewToolbarsFormatting"))->isChecked());
}

void FrmExcel::viewDrawing() {
    // The drawing toolbar flips; its item keeps its own check mark.
    QAction* a = item(QStringLiteral("mnuViewToolbarsDrawing"));
    a->setChecked(!a->isChecked());
    m_tlbDraw->setVisible(m_tlbDraw->isHidden());
}

void FrmExcel::viewFormulaBar() {
    m_ss->setFormulaBarVisible(item(QStringLiteral("mnuViewFormulaBar"))->isChecked());
}

// isHidden tells the bar's own state; isVisible would also be false for a shown bar in a window
// that isn't on the screen.
void FrmExcel::viewStatusBar() { m_sbar1->setVisible(m_sbar1->isHidden()); }

// Insert --------------------------------------------------------------------------

void FrmExcel::insertCells() { sheetdialogs::ShowInsertDialog(*m_ss); }

void FrmExcel::insertRows() {
    QString why;
    // 3 means rows and 4, in insertColumns, means columns, the same numbers as for deleting. When
    // the sheet refuses and says why, the user is told.
    if (!m_ss->InsertAtSelection(3, &why) && !why.isEmpty())
        m_app.ui().message(why);
}

void FrmExcel::insertColumns() {
    QString why;
    if (!m_ss->InsertAtSelection(4, &why) && !why.isEmpty())
        m_app.ui().message(why);
}

void FrmExcel::insertWorksheet() { m_ss->InsertSheet(); }
void FrmExcel::insertPageBreak() { m_ss->InsertPageBreak(); }
void FrmExcel::insertName() { sheetdialogs::ShowDefineNameDialog(*m_ss); }

void FrmExcel::insertCancel() {
    m_ss->setDrawingMode(SheetControl::kNoDrawing);
    for (int p = 3; p <= m_tlbDraw->count(); ++p) // no mode: no button down
        m_tlbDraw->setValue(p, 0);
    // mnuInsertClick enables it again the next time the menu opens with a drawing mode on.
    item(QStringLiteral("mnuInsertCancel"))->setEnabled(false);
}

void FrmExcel::drawingMode(int mode) {
    // The other drawing buttons stay as they are, and the toolbar is not shown.
    m_ss->setDrawingMode(mode);
    // Finds the button from the mode, so a mode chosen in the menu shows on the toolbar just as a
    // click there would: Chart puts position 12 down.
    m_tlbDraw->setValue(drawPosition(mode), 1);
}

// Format --------------------------------------------------------------------------

void FrmExcel::formatCells() {
    sheetdialogs::ShowFormatCellsDialog(*m_ss, kAll);
    // The dialog changes formats without moving the selection, so the boxes and buttons are
    // brought up to date here.
    mod_excel::RefreshFontBoxes(*this);
    mod_excel::RefreshFormatButtons(*this);
}
void FrmExcel::formatRowHeight() { sheetdialogs::ShowRowHeightDialog(*m_ss); }

void FrmExcel::formatRowHide() {
    // Only the first selected range counts, and its rows are hidden whatever columns it covers.
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->SetRowsHidden(r.FirstRow, r.LastRow, true);
}

void FrmExcel::formatRowUnhide() {
    // Hidden rows are found by selecting across them: with rows 3 to 6 selected, hidden rows 4 and
    // 5 show again.
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->SetRowsHidden(r.FirstRow, r.LastRow, false);
}

void FrmExcel::formatRowDefaultHeight() { sheetdialogs::ShowDefaultHeightDialog(*m_ss); }
void FrmExcel::formatColumnWidth() { sheetdialogs::ShowColumnWidthDialog(*m_ss); }

void FrmExcel::formatColumnAutoFit() {
    const RangeRef r = m_ss->SelectionRange(0);
    m_ss->AutoFitColumns(r.FirstRow, r.FirstColumn, r.LastRow, r.LastColumn, false);
}

void FrmExcel::formatColumnHide() {
    // Here the rows of the range don't matter, just its columns.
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
    m_ss->setSheetProtected(!m_ss->SheetProtected());
    // Read back from the sheet, so the mark shows what is in force even if the change wasn't
    // taken.
    item(QStringLiteral("mnuFormatSheetProtection"))->setChecked(m_ss->SheetProtected());
}

void FrmExcel::formatPrintArea() { m_ss->SetPrintAreaFromSelection(); }
void FrmExcel::formatPrintTitles() { m_ss->SetPrintTitlesFromSelection(); }

void FrmExcel::formatFreezePanes() {
    const RangeRef r = m_ss->SelectionRange(0);
    // Anything frozen, rows or columns, is released first and nothing new is frozen; a second use
    // is needed for that.
    if (m_ss->FreezeRowCount() > 0 || m_ss->FreezeColumnCount() > 0) {
        m_ss->setFreezeColumnCount(0);
        m_ss->setFreezeRowCount(0);
        return;
    }
    // Ending in the last column marks whole rows, ending in the last row whole columns. When both
    // hold, it is the whole sheet, which goes to the message below.
    const bool wholeRows = r.LastColumn == kWholeSheetColumns;
    const bool wholeColumns = r.LastRow == kWholeSheetRows;
    // A single cell freezes what lies above it and to its left. For row 5, column 3, that is
    // columns 1 and 2 and rows 1 to 4. In row 1 or column 1 the count is 0 on that side, so
    // nothing is frozen there.
    if (r.FirstRow == r.LastRow && r.FirstColumn == r.LastColumn) {
        m_ss->setFreezeFirstColumn(1);
        m_ss->setFreezeColumnCount(r.FirstColumn - 1);
        m_ss->setFreezeFirstRow(1);
        m_ss->setFreezeRowCount(r.FirstRow - 1);
    } else if (wholeColumns && !wholeRows) {
        // The selected columns themselves are frozen, not those before them: columns 2 and 3 give
        // a first column of 2 and a count of 2.
        m_ss->setFreezeFirstColumn(r.FirstColumn);
        m_ss->setFreezeColumnCount(r.ColumnCount());
    } else if (wholeRows && !wholeColumns) {
        // The same for whole rows: selecting rows 1 to 3 gives a first row of 1 and a count of 3.
        m_ss->setFreezeFirstRow(r.FirstRow);
        m_ss->setFreezeRowCount(r.RowCount());
    } else {
        // A block, or the whole sheet: nothing can be frozen.
        m_app.ui().message(QStringLiteral("Impossibile fissare celle o bloccare riquadri basati "
                                          "sulla selezione corrente."));
    }
}

void FrmExcel::formatDefaultFont() {
    sheetdialogs::ShowDefaultFontDialog(*m_ss);
    // Cells in the default font look different now, although the selection hasn't moved.
    mod_excel::RefreshFontBoxes(*this);
    mod_excel::RefreshFormatButtons(*this);
}

void FrmExcel::formatObject() {
    sheetdialogs::ShowFormatObjectDialog(*m_ss, kAll);
    // Off until the Format menu opens again and mnuFormatClick checks whether an object is
    // selected; the two ordering commands below do the same.
    item(QStringLiteral("mnuFormatObject"))->setEnabled(false);
}

void FrmExcel::formatBringToFront() {
    m_ss->BringObjectsToFront();
    item(QStringLiteral("mnuFormatBringToFront"))->setEnabled(false);
}

void FrmExcel::formatSendToBack() {
    m_ss->SendObjectsToBack();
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
