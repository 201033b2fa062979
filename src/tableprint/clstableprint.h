#pragma once

#include "tableprint/tableref.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class DrawSurface;

// DESIGN: the table printer. A caller describes a table through its
// properties (cells with text, font and picture; header rows; an optional
// footer; column widths and alignments; merges of equal neighbouring texts;
// margins, line widths, spacing inside cells), then DrawTable lays it out on
// pages of a DrawSurface and draws it. Between pages it raises NewPage, in
// which the caller starts the next page. The object knows no widget and no
// printer.
//
// Lengths are in the surface's units, twips here. Writing Rows, Cols or
// HeaderRows empties every store (set them first). A negative index on
// writing stands for every row or column (not for the merge flags); reading
// never takes one. Bad values raise TablePrintError 380, bad indices 9.
//
// Beyond the old printer's rules: a fresh page always takes at least one
// row (clipped to the page) so no table asks for pages without end; a header
// is never left alone at the foot of a page; the footer's height is reserved
// on the page of the last row; rows and columns are placed from their
// running positions, so lines meet the cell outlines on every page; a cell
// without a font uses the surface's font.
class clsTablePrint {
public:
    using NewPageHandler = std::function<void(DrawSurface& objOutput, bool& TopMarginAlreadySet,
                                              bool& bCancel, qint32 lLastPrintedRow)>;

    clsTablePrint();

    // Raised after a page when rows remain: the handler starts a new page
    // on objOutput, may place its current position itself (then sets
    // TopMarginAlreadySet) or end the drawing (bCancel).
    NewPageHandler NewPage;

    bool PrintHeaderOnEveryPage() const { return m_printHeaderOnEveryPage; }
    void setPrintHeaderOnEveryPage(bool v) { m_printHeaderOnEveryPage = v; }
    bool CenterMergedHeader() const { return m_centerMergedHeader; }
    void setCenterMergedHeader(bool v) { m_centerMergedHeader = v; }
    double RowHeightMin() const { return m_rowHeightMin; }
    void setRowHeightMin(double v) { m_rowHeightMin = v; }
    double HeaderRowHeightMin() const { return m_headerRowHeightMin; }
    void setHeaderRowHeightMin(double v) { m_headerRowHeightMin = v; }
    double FooterRowHeightMin() const { return m_footerRowHeightMin; }
    void setFooterRowHeightMin(double v) { m_footerRowHeightMin = v; }
    bool ResizeCellsToPicHeight() const { return m_resizeCellsToPicHeight; }
    void setResizeCellsToPicHeight(bool v) { m_resizeCellsToPicHeight = v; }
    double CellXOffset() const { return m_cellXOffset; }
    void setCellXOffset(double v) { m_cellXOffset = v; }
    double CellYOffset() const { return m_cellYOffset; }
    void setCellYOffset(double v) { m_cellYOffset = v; }
    qint16 LineThickness() const { return m_lineThickness; }
    void setLineThickness(qint16 v) { m_lineThickness = v; }
    qint16 HeaderLineThickness() const { return m_headerLineThickness; }
    void setHeaderLineThickness(qint16 v) { m_headerLineThickness = v; }
    qint16 FooterLineThickness() const { return m_footerLineThickness; }
    void setFooterLineThickness(qint16 v) { m_footerLineThickness = v; }
    double MarginLeft() const { return m_marginLeft; }
    void setMarginLeft(double v) { m_marginLeft = v; }
    double MarginTop() const { return m_marginTop; }
    void setMarginTop(double v) { m_marginTop = v; }
    double MarginBottom() const { return m_marginBottom; }
    void setMarginBottom(double v) { m_marginBottom = v; }
    bool HasFooter() const { return m_hasFooter; }
    // Stored only: the footer stores follow at the next re-size.
    void setHasFooter(bool v) { m_hasFooter = v; }

    qint32 Rows() const { return m_rows; }
    void setRows(qint32 v);
    qint32 Cols() const { return m_cols; }
    void setCols(qint32 v);
    qint32 HeaderRows() const { return m_headerRows; }
    void setHeaderRows(qint32 v);

    QString TextMatrix(qint32 row, qint32 col) const;
    void setTextMatrix(qint32 row, qint32 col, const QString& text);
    FontRef FontMatrix(qint32 row, qint32 col) const;
    void setFontMatrix(qint32 row, qint32 col, const FontRef& font);
    PictureRef PictureMatrix(qint32 row, qint32 col) const;
    void setPictureMatrix(qint32 row, qint32 col, const PictureRef& picture);
    // The font of row 0 of the column; assigning sets every row of it.
    FontRef ColFont(qint32 col) const;
    void setColFont(qint32 col, const FontRef& font);

    QString HeaderText(qint32 row, qint32 col) const;
    void setHeaderText(qint32 row, qint32 col, const QString& text);
    FontRef HeaderFont(qint32 row, qint32 col) const;
    void setHeaderFont(qint32 row, qint32 col, const FontRef& font);

    QString FooterText(qint32 col) const;
    void setFooterText(qint32 col, const QString& text);
    FontRef FooterFont(qint32 col) const;
    void setFooterFont(qint32 col, const FontRef& font);

    // 0 left, 1 centre, 2 right.
    qint32 ColAlignment(qint32 col) const;
    void setColAlignment(qint32 col, qint32 alignment);
    double ColWidth(qint32 col) const;
    void setColWidth(qint32 col, double width);

    bool MergeCol(qint32 col) const;
    void setMergeCol(qint32 col, bool v);
    bool MergeRow(qint32 row) const;
    void setMergeRow(qint32 row, bool v);
    bool MergeHeaderCol(qint32 col) const;
    void setMergeHeaderCol(qint32 col, bool v);
    bool MergeHeaderRow(qint32 row) const;
    void setMergeHeaderRow(qint32 row, bool v);

    // Draws the table from data row lRowToStart, starting at the surface's
    // current position, the first page numbered lStartPage. Returns the
    // number of the last page drawn. Errors of the surface end the drawing
    // and reach the caller; what was drawn stays.
    qint32 DrawTable(DrawSurface& objOutput, qint32 lRowToStart, qint32 lStartPage);

    // How many data rows fit on one full page between the margins.
    double CalcNumRowsPerPage(DrawSurface& objOutput, bool bWithHeader,
                              std::optional<bool> bWithFooter = std::nullopt);

private:
    struct Measures;
    class Run;

    void resize();
    Measures measure(DrawSurface& s, class FontSelector& fonts) const;

    bool m_printHeaderOnEveryPage = false;
    bool m_centerMergedHeader = false;
    double m_rowHeightMin = 0;
    double m_headerRowHeightMin = 0;
    double m_footerRowHeightMin = 0;
    bool m_resizeCellsToPicHeight = false;
    qint32 m_cols = 2;
    qint32 m_rows = 5;
    qint32 m_headerRows = 1;
    bool m_hasFooter = true;
    double m_marginTop = 0;
    double m_marginBottom = 0;
    double m_marginLeft = 0;
    qint16 m_lineThickness = 1;
    qint16 m_headerLineThickness = 1;
    qint16 m_footerLineThickness = 1;
    double m_cellYOffset = 0;
    double m_cellXOffset = 0;

    QList<QString> m_text;       // rows x cols
    QList<FontRef> m_font;       // rows x cols
    QList<PictureRef> m_picture; // rows x cols
    QList<QString> m_headerText; // header rows x cols
    QList<FontRef> m_headerFont;
    QList<qint32> m_alignment;
    QList<double> m_width;
    QList<bool> m_mergeCol;
    QList<bool> m_mergeRow;
    QList<bool> m_mergeHeaderCol;
    QList<bool> m_mergeHeaderRow;
    QList<QString> m_footerText; // empty when no footer
    QList<FontRef> m_footerFont;
};
