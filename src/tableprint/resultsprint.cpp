/*
 * Prepares the results grid for printing and draws it under a summary row. fillGrid() moves the
 * grid down one row to leave row 0 blank, and draw() loads such a grid into the table, then writes
 * the Header texts into that row. Header::of() copies and formats the state beforehand, so drawing
 * never reads SharedState.
 */
#include "tableprint/resultsprint.h"

#include "app/sharedstate.h"
#include "core/numrules.h"
#include "review/reviewtable.h"
#include "tableprint/clstableprint.h"
#include "tableprint/drawsurface.h"
#include "tableprint/mdltphelper.h"

ResultsPrint::Header ResultsPrint::Header::of(const SharedState& s, const QLocale& locale) {
    Header h;
    h.questionCount = numrules::plainNumber(s.QuestionCount, locale);
    h.correctCount = numrules::plainNumber(s.CorrectCount, locale);
    h.score = ReviewTable::valueText(s.Score, locale);
    h.maxScore = ReviewTable::valueText(s.MaxScore, locale);
    h.student = s.StudentName;
    h.className = s.ClassName;
    h.test = s.TestName;
    h.date = s.ExerciseDate;
    h.grade = ReviewTable::valueText(s.Grade, locale);
    return h;
}

QString ResultsPrint::Header::summary() const {
    return student + QStringLiteral(" - Classe ") + className + QStringLiteral(" - ") + test +
           QStringLiteral(" - ") + date + QStringLiteral(" - Voto ") + grade;
}

QFont ResultsPrint::gridFont() {
    QFont f;
    // The default family follows as a fallback where the first is not installed.
    f.setFamilies({QStringLiteral("Liberation Sans"), f.defaultFamily()});
    f.setPointSizeF(8.25);
    return f;
}

GridTable ResultsPrint::fillGrid(const GridSource& printGrid) {
    const int rows = printGrid.rows();
    const int cols = printGrid.cols();
    GridTable t(rows + 1, cols, 1);
    t.setFont(gridFont());
    for (int c = 0; c < cols; ++c) {
        t.setColWidth(c, printGrid.colWidth(c));
        for (int r = 0; r < rows; ++r)
            t.setText(r + 1, c, printGrid.text(r, c));
        t.setBold(0, c, true);
    }
    return t;
}

qint32 ResultsPrint::draw(clsTablePrint& table, const GridSource& source, const Header& header,
                          DrawSurface& surface, bool fitColumns) {
    // On A4, about 11906 twips wide, the columns share 10772; -1 asks for no fitting.
    const double fit = fitColumns ? surface.scaleWidth() - kSideMargins : -1;
    mdlTPHelper::LoadTableFromGrid(table, source, fit);
    table.setMarginBottom(kMargin);
    table.setMarginLeft(kMargin);
    table.setMarginTop(kMargin);
    surface.setCurrentY(table.MarginTop());

    // Indexed by column. Column 1 is skipped below, so its empty entry only keeps the later ones
    // in place. The loop stops at the sixth text or the last column: a table of four columns shows
    // neither summary nor maximum score.
    const QString texts[] = {header.questionCount, QString(),        header.correctCount,
                             header.score,         header.summary(), header.maxScore};
    for (int c = 0; c < table.Cols() && c < 6; ++c)
        if (c != 1)
            table.setHeaderText(0, c, texts[c]);
    return table.DrawTable(surface, 0, 1);
}
