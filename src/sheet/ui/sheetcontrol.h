#pragma once

#include "sheet/drawingpainter.h"
#include "sheet/rangeref.h"
#include "sheet/sheetdocument.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class DrawingLayer;
class FrozenPanes;
class QLineEdit;
class QTabBar;
class SheetModel;
class SheetTable;
class Ui;
class Workbook;

// DESIGN: the sheet of the spreadsheet editor, the control "ss": a formula
// bar (the active cell's name and its content), the grid of the active
// sheet with row and column headings, and the sheet tabs. Its public
// members are the operations the editor's menus and toolbars call, under
// the names they use: rows, columns and sheets count from 1 there. The
// workbook belongs to the caller; the work on it is SheetDocument's.
// A command that cannot be done leaves the workbook as it was and returns
// false (the reason in *error where one is asked for).
class SheetControl : public QWidget {
    Q_OBJECT
public:
    SheetControl(Workbook& book, Ui& ui, QWidget* parent = nullptr);
    ~SheetControl() override;

    static constexpr int kRows = SheetDocument::kRows;
    static constexpr int kColumns = SheetDocument::kColumns;

    SheetDocument& document() { return *m_doc; }
    Workbook& book() { return m_book; }
    SheetTable* table() const { return m_table; }
    // After the workbook was replaced or filled from outside.
    void workbookReplaced();

    // The active sheet, from 0.
    int activeSheet() const;
    void setActiveSheet(int sheet);

    // Selection.
    int SelectionCount() const;
    RangeRef SelectionRange(int index) const;
    QString SelectionText() const;
    // Selects a range given as text ("B2:C9", "A1"); false when it does not read.
    bool setSelectionText(const QString& text);

    // Sheets, counted from 1.
    int SheetCount() const;
    bool SheetSelected(int sheet) const;
    void InsertSheet();
    bool DeleteSheet(QString* error = nullptr);

    // The active cell.
    int ActiveRow() const;
    int ActiveColumn() const;
    void setActiveCell(int row, int column);
    // Sets the active cell's formula (no leading "=").
    bool setActiveCellFormula(const QString& formula, QString* error = nullptr);
    // 0 empty, 1 number, 2 text, 3 boolean, 4 error, 5 formula.
    int CellType(int row, int column) const;
    QString CellReference(int row, int column, bool absolute) const;
    void BeginCellEdit();

    // Clipboard.
    bool CopySelection();
    bool CutSelection();
    bool PasteSelection(QString* error = nullptr);
    bool CanPaste() const;
    bool CanPasteSpecial() const { return false; }

    // Editing.
    bool FillDown();
    bool FillRight();
    bool ClearSelection(int kind);
    bool DeleteSelection(int kind, QString* error = nullptr);
    bool InsertAtSelection(int kind, QString* error = nullptr);
    // Keys are columns (rows, when not byRows) of the range counted from 1:
    // 1 is its first column; a negative key sorts descending, 0 is unused.
    bool SortRange(int firstRow, int firstColumn, int lastRow, int lastColumn, bool byRows,
                   int key1, int key2, int key3);
    void Recalculate();
    bool InsertPageBreak();

    // Rows and columns.
    void SetRowsHidden(int firstRow, int lastRow, bool hidden);
    void SetColumnsHidden(int firstColumn, int lastColumn, bool hidden);
    void AutoFitColumns(int firstRow, int firstColumn, int lastRow, int lastColumn, bool flag);
    // Widths in 1/256 of a character, heights in twips.
    void setColumnWidth(int column, int width);
    void setRowHeight(int row, int height);

    // Frozen panes.
    int FreezeFirstColumn() const;
    int FreezeColumnCount() const;
    int FreezeFirstRow() const;
    int FreezeRowCount() const;
    void setFreezeFirstColumn(int v);
    void setFreezeColumnCount(int v);
    void setFreezeFirstRow(int v);
    void setFreezeRowCount(int v);

    // View and protection.
    int ZoomPercent() const;
    void setZoomPercent(int percent);
    bool FormulaBarVisible() const;
    void setFormulaBarVisible(bool visible);
    bool SheetProtected() const;
    void setSheetProtected(bool on);

    // The format of the selection, read from the active cell and written to
    // every selected cell. Font sizes are in points, both ways. Alignment
    // codes: 1 general, 2 left, 3 centre, 4 right, 7 centre across.
    QString SelectionFontName() const;
    bool setSelectionFontName(const QString& name);
    int SelectionFontSize() const;
    bool setSelectionFontSize(int points);
    bool SelectionBold() const;
    bool setSelectionBold(bool on);
    bool SelectionItalic() const;
    bool setSelectionItalic(bool on);
    bool SelectionUnderline() const;
    bool setSelectionUnderline(bool on);
    QColor SelectionTextColor() const; // invalid: automatic
    bool setSelectionTextColor(const QColor& color);
    int SelectionAlignment() const;
    bool setSelectionAlignment(int code);
    // The format of the active cell (the standard one when it has none).
    CellFormat activeFormat() const;

    // The format painter: gives the selected cells the formats of the cells
    // last copied, repeated over the selection. False when nothing was copied.
    bool pasteFormats();

    // Number formats "0" and "0.00" for the selected cells.
    bool FormatFixed0();
    bool FormatFixed2();
    // Sets the number format of the selected cells.
    bool setSelectionNumberFormat(const QString& format);
    // Calls change on the format of every selected cell (created when missing).
    bool changeSelectionFormat(const std::function<void(CellFormat&)>& change);

    // Printing.
    bool SetPrintAreaFromSelection();
    bool SetPrintTitlesFromSelection();

    // Drawing objects of the active sheet. Ids are those of the sheet's
    // objects; 0 is no object. While objects are selected, no cell is.
    int SelectedObjectCount() const;
    int SelectedObjectId(int index) const;
    bool GetSelectedObject(int index, int& id) const;
    int ObjectType(int id) const; // a DrawingObject::Kind; kNoDrawing for no object
    std::optional<int> FirstObjectId() const;
    std::optional<int> NextObjectId(int id) const;
    bool SelectObject(int id);
    bool AddObjectToSelection(int id);
    void clearObjectSelection();
    bool BringObjectsToFront();
    bool SendObjectsToBack();
    bool deleteSelectedObjects();
    // Puts a new object on the active sheet, in front; its id.
    int addObject(const DrawingObject& object);
    // Gives an object being drawn what it starts with: a caption, the
    // chart's cells (the selected ones).
    void prepareNewObject(DrawingObject& object) const;
    // After objects were moved or changed in place.
    void objectsChanged(const QString& what);
    // What a chart shows and a list lists, from the cells.
    drawingpainter::Content objectContent(const DrawingObject& object) const;
    DrawingLayer* drawingLayer() const { return m_layer; }
    // Drawing modes are the kinds they draw (DrawingObject::Kind); this is
    // no mode, and the kind of no object.
    static constexpr int kNoDrawing = 0;
    int DrawingMode() const { return m_drawingMode; }
    void setDrawingMode(int mode);
    int PolygonEditMode() const { return m_polygonEditMode; }
    void setPolygonEditMode(int mode) { m_polygonEditMode = mode ? 1 : 0; }

    // Shows a message through the program's Ui.
    void tell(const QString& text);
    Ui& ui() { return m_ui; }

signals:
    // The active cell or the selection moved.
    void selectionChanged();
    // An object was drawn and the drawing mode ended.
    void objectDrawn(int id);

private:
    void applySheetView();
    // Rows of no height of their own grow to fit their tallest font.
    void fitRows();
    void refreshFormulaBar();
    void commitFormulaBar();
    void goToNameBox();
    void rebuildTabs();
    void applyFreeze();
    bool editable();
    CellRange range0() const; // the first selected range, from 0
    int pixelsForWidth(int width) const;

    Workbook& m_book;
    Ui& m_ui;
    std::unique_ptr<SheetDocument> m_doc;
    SheetModel* m_model = nullptr;
    SheetTable* m_table = nullptr;
    QWidget* m_formulaBar = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QLineEdit* m_formula = nullptr;
    QTabBar* m_tabs = nullptr;
    FrozenPanes* m_frozen = nullptr;
    DrawingLayer* m_layer = nullptr;
    std::optional<SheetDocument::Clip> m_clip;
    std::set<int> m_grownRows; // rows fitRows made taller
    int m_drawingMode = kNoDrawing;
    int m_polygonEditMode = 0;
    // Where the frozen panes begin, by sheet (the counts live in the sheet).
    std::map<int, std::pair<int, int>> m_freezeFirst;
    bool m_rebuildingTabs = false;
    bool m_switchingSheet = false;
    // The cursor and the selection across a start-again of the views.
    std::optional<std::pair<int, int>> m_keptCurrent; // row, column
    std::vector<CellRange> m_keptSelection;
};
