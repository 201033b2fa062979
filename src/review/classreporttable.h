#pragma once

#include "core/numtext.h"

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>

class ClassReport;
class GridTable;
class QFont;

// The class overview as tables of values: the students, the questions, the
// figures of the class. The window, the printout, the workbook, CSV and the
// command line all take their rows from here, so they always agree. Cells
// hold numbers as numbers (a workbook keeps them summable, the window sorts
// them as numbers); texts() writes them for a file or for the screen.
class ClassReportTable {
public:
    struct Column {
        QString heading;
        int width = 0; // twips
        bool number = false;
    };

    QList<Column> columns;
    QList<QList<NumText>> rows;
    // What each row stands for: the record number of a student, the index
    // (in ClassReport::questions) of a question.
    QList<int> keys;

    // One row per record, in file order.
    static ClassReportTable students(const ClassReport& report);
    // One row per question, the most often not right first.
    static ClassReportTable questions(const ClassReport& report);
    // The figures of the class, one label and value a line; a figure with no
    // graded student is empty.
    static QList<QPair<QString, NumText>> summary(const ClassReport& report);
    // "Classe 3B - 141203 - STORIA", for a window's or a page's title.
    static QString title(const ClassReport& report);

    QStringList headings() const;
    // A cell as shown: numbers in the locale given, or with "." when the
    // locale is C (files and scripts); an empty value as nothing.
    static QString text(const NumText& v, const QLocale& locale);

    // The table for the printer, in font: each of the lines above its
    // headings across the whole table (fixed rows that head every page),
    // the headings, then the rows as the screen shows them in locale,
    // numbers to the right.
    GridTable printGrid(const QStringList& lines, const QLocale& locale, const QFont& font) const;

    // RFC 4180: a heading row, then every row; "." as decimal point; lines
    // ended by CR LF.
    QString csv() const;
    // Aligned columns under a heading, "." as decimal point, lines ended by "\n".
    QString plainText() const;
};
