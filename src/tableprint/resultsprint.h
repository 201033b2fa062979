#pragma once

#include "tableprint/gridtable.h"

#include <QLocale>
#include <QString>

class DrawSurface;
class clsTablePrint;
struct SharedState;

// The printout of one student's results: the results grid under one bold
// header row that sums the test up (questions, correct answers, score, the
// student, class, test, date and grade, maximum score), on pages with 1 cm
// margins. The print preview window and the command-line printout both go
// through here, so paper, PDF and preview agree.
class ResultsPrint {
public:
    static constexpr double kMargin = 567;       // 1 cm
    static constexpr double kSideMargins = 1134; // 1 cm each side, for fitted columns

    // The texts of the header row, taken together with the grid they head.
    struct Header {
        QString questionCount;
        QString correctCount;
        QString score;
        QString maxScore;
        QString student;
        QString className;
        QString test;
        QString date;
        QString grade;

        // The counts from the state, the rest as the results window shows them.
        static Header of(const SharedState& s, const QLocale& locale = QLocale::system());
        // Column 4: "student - Classe class - test - date - Voto grade".
        QString summary() const;
    };

    // The font of the preview's source grid, which the printout takes.
    static QFont gridFont();

    // The preview's source grid from the results grid: one row more, row 0
    // empty and bold (it becomes the header row), row 1 the grid's titles,
    // then its rows; texts and widths only.
    static GridTable fillGrid(const GridSource& printGrid);

    // Imports source into table (columns fitted to the page less 2 cm when
    // fitColumns), sets the margins and the header row, puts the surface's
    // position at the top margin and draws from row 0 as page 1. Returns the
    // number of the last page drawn. Errors of the printer or the surface
    // are thrown (TablePrintError).
    static qint32 draw(clsTablePrint& table, const GridSource& source, const Header& header,
                       DrawSurface& surface, bool fitColumns);
};
