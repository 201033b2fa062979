#include "review/resultsworkbook.h"

#include "app/sharedstate.h"
#include "core/numrules.h"
#include "review/reviewtable.h"
#include "sheet/sheetcomponent.h"
#include "sheet/worksheet.h"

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
    auto put = [&](int row, int col, const QString& text) {
        if (!text.isEmpty())
            SheetComponent::typeInto(sheet, row, col, text, locale);
    };
    auto number = [&](double v) { return numrules::plainNumber(v, locale); };

    for (int c = 0; c < 7; ++c)
        sheet.setColumnWidth(c, kWidths[c]);

    put(1, 5, QStringLiteral("Voto ") + ReviewTable::valueText(s.Grade, locale));
    const ReviewTable grid = ReviewTable::results(s, locale);
    for (int c = 0; c < grid.headings.size(); ++c)
        put(2, c + 1, grid.headings.at(c));
    put(3, 1, number(s.QuestionCount));
    put(3, 3, number(s.CorrectCount));
    put(3, 4, ReviewTable::valueText(s.Score, locale));
    put(3, 6, ReviewTable::valueText(s.MaxScore, locale));

    sheet.pageHeader = pageHeading(s);

    const bool allAnswers = flagOn(s.ListAllAnswers);
    const bool correctAnswer = flagOn(s.ListCorrectAnswer);
    int r = 4;
    const int count = ReviewTable::questionCount(s);
    for (int q = 1; q <= count; ++q) {
        const QString weight = number(s.QuestionWeight[q]);
        const int answers = ReviewTable::listedAnswerCount(s, q);
        ++r;
        put(r, 1, number(q));
        if (!allAnswers && !s.AnswerCount[q].isEmpty()) // a record read back has no count
            put(r, 2, number(answers));
        put(r, 5, s.QuestionText[q]);
        put(r, 6, weight);
        put(r, 7, number(s.QuestionOrder[q]));
        if (allAnswers) {
            for (int i = 1; i <= answers; ++i) {
                ++r;
                put(r, 2, QString::number(i) + u')');
                put(r, 5, ReviewTable::answerText(s, q, i));
            }
        }
        ++r;
        const qint16 given = s.GivenAnswer[q];
        if (correctAnswer)
            put(r, 2, ReviewTable::valueText(ReviewTable::shownCorrectAnswer(s, q), locale));
        if (given != 0)
            put(r, 3, number(given));
        if (ReviewTable::answeredCorrectly(s, q))
            put(r, 4, weight);
        put(r, 5, ReviewTable::answerText(s, q, given));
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
