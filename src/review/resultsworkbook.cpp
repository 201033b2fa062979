#include "review/resultsworkbook.h"

#include "app/sharedstate.h"
#include "review/reviewtable.h"
#include "sheet/sheetcomponent.h"
#include "workbook/cellvalue.h"
#include "workbook/worksheet.h"

namespace ResultsWorkbook {

namespace {

constexpr int kWidths[] = {1200, 1200, 1200, 1350, 16000, 1200, 1350};

bool flagOn(const NumText& flag) { return flag.equals(1); }

} // namespace

QString pageHeading(const SharedState& s) {
    const QString tail = QStringLiteral("                                  Pag. &P");
    auto escaped = [](QString t) { return t.replace(u'&', QStringLiteral("&&")); };
    QString student = escaped(s.StudentName), className = escaped(s.ClassName),
            test = escaped(s.TestName), date = escaped(s.ExerciseDate);
    auto whole = [&] {
        return student + QStringLiteral("  ") + className + QStringLiteral(" - ") + test +
               QStringLiteral("  ") + date + tail;
    };
    // Too long for a heading: shorten the longest name, never the page number.
    while (whole().size() > 255) {
        QString* longest = &student;
        for (QString* p : {&className, &test, &date})
            if (p->size() > longest->size())
                longest = p;
        longest->chop(1);
        // Never half of a doubled "&": that would start a code.
        qsizetype amps = 0;
        while (amps < longest->size() && longest->at(longest->size() - 1 - amps) == u'&')
            ++amps;
        if (amps % 2 == 1)
            longest->chop(1);
    }
    return whole();
}

int fillSheet(Worksheet& sheet, const SharedState& s, const QLocale& locale) {
    // Texts go in exactly as the student saw them ("007", "1.000" and "1e3"
    // stay texts); only counts, points, numbers and positions are numbers.
    auto text = [&](int row, int col, const QString& t) {
        if (!t.isEmpty())
            sheet.setValue(row - 1, col - 1, CellValue::ofText(t));
    };
    auto number = [&](int row, int col, double v) {
        sheet.setValue(row - 1, col - 1, CellValue::ofNumber(v));
    };
    // A value of the state in a numeric column: a number, or a text that
    // reads as one (a bank gives right answers as texts), as a number; any
    // other text as itself.
    auto value = [&](int row, int col, const NumText& v) {
        if (v.isEmpty())
            return;
        if (v.readsAsNumber())
            number(row, col, v.toDouble());
        else
            text(row, col, v.toText());
    };

    for (int c = 0; c < 7; ++c)
        sheet.setColumnWidth(c, kWidths[c]);

    // The student's name also in a cell, so that it travels with the cells
    // (a copy, a text export) and not only with the printed heading: A1, the
    // one free cell above the table, inside the print area and left of
    // "Voto", so no cell of the table moves. A long name runs on over the
    // empty B1 to D1.
    text(1, 1, s.StudentName);
    text(1, 5, QStringLiteral("Voto ") + ReviewTable::valueText(s.Grade, locale));
    const ReviewTable grid = ReviewTable::results(s, locale);
    for (int c = 0; c < grid.headings.size(); ++c)
        text(2, c + 1, grid.headings.at(c));
    number(3, 1, s.QuestionCount);
    number(3, 3, s.CorrectCount);
    value(3, 4, s.Score);
    value(3, 6, s.MaxScore);

    sheet.pageHeader = pageHeading(s);

    const bool allAnswers = flagOn(s.ListAllAnswers);
    const bool correctAnswer = flagOn(s.ListCorrectAnswer);
    int r = 4;
    const int count = ReviewTable::questionCount(s);
    for (int q = 1; q <= count; ++q) {
        const int answers = ReviewTable::listedAnswerCount(s, q);
        ++r;
        number(r, 1, q);
        if (!allAnswers && !s.AnswerCount[q].isEmpty()) // a record read back has no count
            number(r, 2, answers);
        text(r, 5, s.QuestionText[q]);
        number(r, 6, s.QuestionWeight[q]);
        number(r, 7, s.QuestionOrder[q]);
        if (allAnswers) {
            for (int i = 1; i <= answers; ++i) {
                ++r;
                text(r, 2, QString::number(i) + u')');
                text(r, 5, ReviewTable::answerText(s, q, i));
            }
        }
        ++r;
        const qint16 given = s.GivenAnswer[q];
        if (correctAnswer)
            value(r, 2, ReviewTable::shownCorrectAnswer(s, q));
        if (given != 0)
            number(r, 3, given);
        if (ReviewTable::answeredCorrectly(s, q))
            number(r, 4, s.QuestionWeight[q]);
        text(r, 5, ReviewTable::answerText(s, q, given));
        ++r; // the empty row
    }
    const int last = r - 1;
    sheet.printArea = CellRange{0, 0, last - 1, 5};
    return last;
}

void fill(SheetComponent& component, const SharedState& s, const QLocale& locale) {
    component.clear();
    fillSheet(component.activeSheet(), s, locale);
}

} // namespace ResultsWorkbook
