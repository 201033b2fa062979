#pragma once

#include "sheet/workbook.h"

#include <QMainWindow>

class App;
class QAction;
class QMenu;
class QToolBar;
class QStatusBar;
class QPushButton;
class SheetControl;

// DESIGN: the spreadsheet editor window "ZorbExcel": a menu bar, the
// toolbars, the sheet (the control ss, which holds the window's workbook)
// and a status bar. Menu items are actions named as the menus name them;
// the Edit, Format and Insert menus set their items each time they open,
// from what the sheet holds and what is selected. The file commands live in
// mod_excel. Closing the window drops it with its workbook, after asking
// about unsaved changes.
class FrmExcel : public QMainWindow {
    Q_OBJECT
public:
    explicit FrmExcel(App& app);
    ~FrmExcel() override;

    App& app() { return m_app; }
    SheetControl* ss() const { return m_ss; }
    Workbook& book() { return m_book; }

    // The current workbook's path; "TEST" after a Save, as Save works.
    const QString& WorkbookName() const { return m_workbookName; }
    void setWorkbookName(const QString& name) { m_workbookName = name; }
    // The file type of the last file opened or saved, as decimal text.
    const QString& ssTag() const { return m_ssTag; }
    void setSsTag(const QString& tag) { m_ssTag = tag; }

    // The action (or submenu's action) with this object name.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;

    // The opening rules of the menus (run when they drop down).
    void mnuEditClick();
    void mnuFormatClick();
    void mnuInsertClick();

    // Asks, when the workbook has unsaved changes, whether to save it; false
    // when the work must not be dropped (the save was cancelled or failed).
    bool maySafelyDiscard();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildBars();
    QAction* add(QMenu* menu, const char* name, const char* caption, void (FrmExcel::*slot)(),
                 const QKeySequence& shortcut = QKeySequence());
    // Runs a command of the sheet; whatever goes wrong, the program goes on.
    void guarded(const std::function<void()>& command);

    // Menu commands.
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void filePageSetup();
    void filePrintPreview();
    void filePrint();
    void editCut();
    void editCopy();
    void editPaste();
    void editSort();
    void editFillDown();
    void editFillRight();
    void editClearAll();
    void editClearFormats();
    void editClearContents();
    void editDelete();
    void editDeleteSheet();
    void editFind();
    void editReplace();
    void editGoTo();
    void editPolygonPoints();
    void editSelectAllObjects();
    void viewStandard();
    void viewFormatting();
    void viewDrawing();
    void viewFormulaBar();
    void viewStatusBar();
    void insertCells();
    void insertRows();
    void insertColumns();
    void insertWorksheet();
    void insertPageBreak();
    void insertName();
    void insertCancel();
    void formatCells();
    void formatRowHeight();
    void formatRowHide();
    void formatRowUnhide();
    void formatRowDefaultHeight();
    void formatColumnWidth();
    void formatColumnAutoFit();
    void formatColumnHide();
    void formatColumnUnhide();
    void formatColumnDefaultWidth();
    void formatSheetProperties();
    void formatSheetProtection();
    void formatPrintArea();
    void formatPrintTitles();
    void formatFreezePanes();
    void formatDefaultFont();
    void formatObject();
    void formatBringToFront();
    void formatSendToBack();
    void toolsRecalc();
    void toolsOptions();
    void windowNew();
    void helpAbout();
    void fixed0();
    void fixed2();
    void drawingMode(int mode);

    App& m_app;
    Workbook m_book;
    SheetControl* m_ss = nullptr;
    QString m_workbookName;
    QString m_ssTag;
    QToolBar* m_tlbStandard = nullptr;
    QToolBar* m_tlbFormat = nullptr;
    QToolBar* m_tlbDraw = nullptr;
    QStatusBar* m_sbar1 = nullptr;
    QPushButton* m_command1 = nullptr;
};
