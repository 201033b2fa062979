#pragma once

#include "sheet/ui/lockkeys.h"
#include "workbook/workbook.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class App;
class KeyedToolBar;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QPushButton;
class QTimer;
class SheetControl;

// DESIGN: the spreadsheet editor window "ZorbExcel": a menu bar, the
// toolbars, the sheet (the control ss, which holds the window's workbook)
// and a status bar. Menu items are actions named as the menus name them;
// the Edit, Format and Insert menus set their items each time they open,
// from what the sheet holds and what is selected. The file commands live in
// mod_excel. Closing the window drops it with its workbook, after asking
// about unsaved changes. The toolbars report the key of a clicked button;
// their handlers press and release buttons by position. The buttons follow
// the selection, the clipboard and the document's signals; Timer1, every
// 500 ms, shows the lock keys and releases the buttons of a window without
// the keyboard.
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

    // Toolbars, boxes and status bar.
    KeyedToolBar* tlbStandard() const { return m_tlbStandard; }
    KeyedToolBar* tlbFormat() const { return m_tlbFormat; }
    KeyedToolBar* tlbDraw() const { return m_tlbDraw; }
    QComboBox* cboFontName() const { return m_cboFontName; }
    QComboBox* cboFontSize() const { return m_cboFontSize; }
    QComboBox* cboZoom() const { return m_cboZoom; }
    QStatusBar* sbar1() const { return m_sbar1; }
    QTimer* Timer1() const { return m_timer1; }
    // The text of a status bar panel, from 1.
    QString panelText(int panel) const;
    int PainterActive() const { return m_painterActive; }

    // The click handlers of the toolbars, by key.
    void tlbStandardButtonClick(const QString& key);
    void tlbFormatButtonClick(const QString& key);
    void tlbDrawButtonClick(const QString& key);
    // What each box does on a pick from its list, Enter or leaving it.
    void cboFontNameCommit();
    void cboFontSizeCommit();
    void cboZoomCommit();
    // Fills the font box with every screen font.
    void FillFontList();
    // The 500 ms refresh.
    void Timer1Timer();
    // What the selection and the clipboard allow: the paste button, the
    // polygon and format buttons for a selected object.
    void refreshCommandState();
    // Where the lock keys are read from; the platform by default.
    void setLockKeyReader(std::function<std::optional<LockKeys>()> reader);
    void refreshLockPanels();

    // Asks, when the workbook has unsaved changes, whether to save it; false
    // when the work must not be dropped (the save was cancelled or failed).
    bool maySafelyDiscard();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildBars();
    QAction* add(QMenu* menu, const char* name, const char* caption, void (FrmExcel::*slot)(),
                 const QKeySequence& shortcut = QKeySequence());
    // Runs a command of the sheet; whatever goes wrong, the program goes on.
    void guarded(const std::function<void()>& command);
    // Runs a command as one step of the edit history, named what.
    void step(const QString& what, const std::function<void()>& command);
    void documentChanged();
    // The format buttons and font boxes show the active cell, unless one of
    // the boxes is being typed into (false then).
    bool followActiveCell();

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
    void autoSum();
    void painterClick();
    void selectionMoved();
    bool countsAsNumber(int row, int column) const;

    App& m_app;
    Workbook m_book;
    SheetControl* m_ss = nullptr;
    QString m_workbookName;
    QString m_ssTag;
    KeyedToolBar* m_tlbStandard = nullptr;
    KeyedToolBar* m_tlbFormat = nullptr;
    KeyedToolBar* m_tlbDraw = nullptr;
    QComboBox* m_cboFontName = nullptr;
    QComboBox* m_cboFontSize = nullptr;
    QComboBox* m_cboZoom = nullptr;
    QStatusBar* m_sbar1 = nullptr;
    QLabel* m_panels[4] = {};
    QPushButton* m_command1 = nullptr;
    QTimer* m_timer1 = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    int m_painterActive = 0;
    bool m_paintPending = false; // the painter applies on the next turn
    bool m_committing = false;   // a box is being applied: its focus loss is not a second commit
    std::function<std::optional<LockKeys>()> m_lockKeys;
};
