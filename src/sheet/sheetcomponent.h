#pragma once

#include "workbook/workbook.h"

#include <QLocale>
#include <QString>
#include <optional>

// DESIGN: the spreadsheet component as the program calls it. It holds one
// workbook for the whole run and offers the operations the results export,
// the end-of-test save and the editor use, under their own names, with
// rows, columns and sheets counted from 1 as the callers count them; the
// model below counts from 0. A failing operation returns false (or nothing)
// with the reason in error, for the caller's message.
class SheetComponent {
public:
    // File type codes of WriteWorkbook and ReadWorkbook.
    static constexpr int kTypeXls = 11;    // the binary .xls workbook
    static constexpr int kTypeTabText = 3; // tab-separated text (question banks)

    // Numbers typed into cells are read in this locale as well as with ".".
    explicit SheetComponent(const QLocale& locale = QLocale::system()) : m_locale(locale) {}

    Workbook& workbook() { return m_book; }
    const Workbook& workbook() const { return m_book; }
    Worksheet& activeSheet();
    const Worksheet& activeSheet() const;
    // Back to one empty sheet; the workbook name stays.
    void clear();

    // A cell of the active sheet, as shown: numbers in the locale's form,
    // the value of a formula. Places outside the sheet read empty.
    QString CellText(int row, int col) const;
    // As typed into the cell: a text that is a number (in the locale's form
    // or with ".") becomes a number; any other text stays text; an empty text
    // empties the cell but keeps its format. A place outside the sheet is
    // refused.
    bool setCellText(int row, int col, const QString& text);

    // Width of a column of the active sheet in 1/256 of a character.
    int ColumnWidth(int col) const;
    bool setColumnWidth(int col, qint16 width);

    // Heading printed on every page of the active sheet: "&P" is the page
    // number, "&&" an "&". Longer than the file allows (255), it is cut.
    QString PageHeader() const;
    void setPageHeader(const QString& text);

    // Printed range of the active sheet as a reference text ("A1:F12"); empty
    // when the whole sheet prints.
    QString PrintArea() const;
    // Sets it from a reference text; an empty text clears it. False for a
    // text that is not a range.
    bool setPrintArea(const QString& reference);

    // The switches of the active sheet.
    class Settings {
    public:
        explicit Settings(Worksheet& sheet) : m_sheet(sheet) {}
        bool ShowGridLines() const { return m_sheet.showGridlines; }
        void setShowGridLines(bool on) { m_sheet.showGridlines = on; }
        bool PrintGridLines() const { return m_sheet.page.printGridlines; }
        void setPrintGridLines(bool on) { m_sheet.page.printGridlines = on; }
        bool PrintHeadings() const { return m_sheet.page.printHeadings; }
        void setPrintHeadings(bool on) { m_sheet.page.printHeadings = on; }
        bool Landscape() const { return m_sheet.page.landscape; }
        void setLandscape(bool on) { m_sheet.page.landscape = on; }
        bool CenterHorizontally() const { return m_sheet.page.centerHorizontally; }
        void setCenterHorizontally(bool on) { m_sheet.page.centerHorizontally = on; }
        bool Protected() const { return m_sheet.protectedSheet; }
        void setProtected(bool on) { m_sheet.protectedSheet = on; }

    private:
        Worksheet& m_sheet;
    };
    Settings SettingsObject() { return Settings(activeSheet()); }

    // Writes the whole workbook: type 11 as .xls, type 3 the active sheet as
    // tab-separated text. The file is written aside and renamed over path.
    bool WriteWorkbook(const QString& path, int fileType, QString* error = nullptr);
    // Replaces the workbook by the file's content and gives the file's type:
    // 11 for a binary workbook, 3 for anything else, read as tab-separated
    // text. On failure the workbook stays as it was and error names the file.
    std::optional<int> ReadWorkbook(const QString& path, QString* error = nullptr);

    QString WorkbookName() const { return m_name; }
    void setWorkbookName(const QString& name) { m_name = name; }

    // What typing text into a cell puts there (see setCellText).
    static CellValue typedValue(const QString& text, const QLocale& locale);
    // Types text into a cell of a sheet; row and col count from 1.
    static bool typeInto(Worksheet& sheet, int row, int col, const QString& text,
                         const QLocale& locale);

private:
    Workbook m_book;
    QString m_name;
    QLocale m_locale;
};
