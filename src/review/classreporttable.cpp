/*
 * Turns a ClassReport into tables of typed cells and writes such a table as CSV, aligned text or a
 * grid for printing. students and questions fill columns, rows and keys side by side: a row needs
 * one cell for each column, in the same order, and one entry in keys. csv, plainText and printGrid
 * only read the finished table and get each cell's wording from text, so they differ in layout and
 * locale but not in content. summary and title are worked out from the report directly and need no
 * table.
 */
#include "review/classreporttable.h"

#include "core/numrules.h"
#include "review/classreport.h"
#include "tableprint/gridtable.h"

#include <cmath>

namespace {

NumText whole(int v) { return NumText::int32(v); }

// A figure kept to the given decimals, as a teacher reads it.
NumText rounded(double v, int decimals) {
    // Scales, rounds and scales back: with 2 decimals 7.125 becomes 712.5, then 713, then 7.13.
    // Halves go away from zero. The rounded value itself is stored in the cell, so each form of
    // output starts from the same figure.
    const double scale = std::pow(10.0, decimals);
    return NumText::number(std::round(v * scale) / scale);
}

// A missing figure becomes an empty cell, not 0, which would read as a real result.
NumText optional(const std::optional<double>& v, int decimals) {
    return v ? rounded(*v, decimals) : NumText();
}

QString csvField(const QString& s) {
    // Only a field with a comma, a quote or a line break needs quoting; others go out unchanged.
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\r') && !s.contains(u'\n'))
        return s;
    QString quoted = s;
    // Inner quotes are doubled before the outer ones are added, otherwise the outer ones would be
    // doubled too: a"b becomes "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

ClassReportTable ClassReportTable::students(const ClassReport& report) {
    ClassReportTable t;
    t.columns = {{QStringLiteral("N."), 450, true},      {QStringLiteral("Allievo"), 3000, false},
                 {QStringLiteral("Domande"), 900, true}, {QStringLiteral("Esatte"), 800, true},
                 {QStringLiteral("Punti"), 800, true},   {QStringLiteral("Massimo"), 900, true},
                 {QStringLiteral("Voto"), 700, true}};
    // A file has one class, date and test for all its records, so the seven columns above are
    // enough and the cells below follow their order.
    if (!report.ofDatabase) {
        for (const ClassReport::Student& s : report.students) {
            t.rows.append({whole(s.record), NumText::text(s.name), whole(s.questionCount),
                           whole(s.correctCount), s.score, s.maxScore, s.grade});
            t.keys.append(s.record);
        }
        return t;
    }
    // From the database: where and when each test was sat, and its class
    // and test when the overview takes more than one.
    const bool eachClass = report.header.className.isEmpty();
    const bool eachTest = report.header.testName.isEmpty();
    QList<Column> extra;
    if (eachClass)
        extra << Column{QStringLiteral("Classe"), 900, false};
    if (eachTest)
        extra << Column{QStringLiteral("Test"), 1500, false};
    extra << Column{QStringLiteral("Data"), 800, false}
          << Column{QStringLiteral("PC"), 1300, false};
    // The extra columns go between the student's name and the question count. With the class fixed
    // and the test open, the order is N., Allievo, Test, Data, PC, Domande and so on, 10 columns
    // in all. The rows below use the same two flags in the same order; change both together or
    // cells slip under the wrong heading.
    t.columns = t.columns.mid(0, 2) + extra + t.columns.mid(2);
    for (const ClassReport::Student& s : report.students) {
        QList<NumText> row{whole(s.record), NumText::text(s.name)};
        if (eachClass)
            row << NumText::text(s.className);
        if (eachTest)
            row << NumText::text(s.testName);
        row << NumText::text(s.date) << NumText::text(s.host);
        row << whole(s.questionCount) << whole(s.correctCount) << s.score << s.maxScore << s.grade;
        t.rows.append(row);
        t.keys.append(s.record);
    }
    return t;
}

ClassReportTable ClassReportTable::questions(const ClassReport& report) {
    ClassReportTable t;
    t.columns = {{QStringLiteral("N."), 450, true},
                 {QStringLiteral("Domanda"), 3900, false},
                 {QStringLiteral("Poste"), 650, true},
                 {QStringLiteral("Esatte"), 650, true},
                 {QStringLiteral("Errate"), 650, true},
                 {QStringLiteral("Senza risposta"), 1200, true},
                 {QStringLiteral("% esatte"), 850, true},
                 {QStringLiteral("Discriminazione"), 1300, true},
                 {QStringLiteral("Risposta errata più scelta"), 2400, false},
                 {QStringLiteral("Volte"), 600, true}};
    // qi is the position in report.questions, not the place in the sorted list. The row shows qi +
    // 1 as the question's number and stores qi as its key, so both still point to the same
    // question after sorting.
    for (int qi : report.questionsByDifficulty()) {
        const ClassReport::Question& q = report.questions[qi];
        NumText wrong;
        // When no wrong answer was given, this cell and the count in the last column both stay
        // empty. A wrong answer without text is named by its number instead.
        if (q.commonWrongCount > 0)
            wrong = NumText::text(
                q.commonWrong.isEmpty()
                    ? QStringLiteral("(risposta n. %1 senza testo)").arg(q.commonWrongNumber)
                    : q.commonWrong);
        t.rows.append({whole(qi + 1), NumText::text(ClassReport::questionLabel(q)), whole(q.asked),
                       whole(q.right), whole(q.wrong), whole(q.unanswered),
                       rounded(100.0 * q.shareRight(), 1), optional(q.discrimination, 2), wrong,
                       q.commonWrongCount > 0 ? whole(q.commonWrongCount) : NumText()});
        t.keys.append(qi);
    }
    return t;
}

// Gives seven lines in a fixed order, and an eighth only when some test had no questions. The
// workbook uses the size of this list to work out how many rows it needs.
QList<QPair<QString, NumText>> ClassReportTable::summary(const ClassReport& report) {
    const ClassReport::Summary& s = report.summary;
    QList<QPair<QString, NumText>> lines{
        {QStringLiteral("Allievi"), whole(s.students)},
        {QStringLiteral("Con voto"), whole(s.graded)},
        {QStringLiteral("Media"), optional(s.mean, 2)},
        {QStringLiteral("Mediana"), optional(s.median, 2)},
        {QStringLiteral("Voto più basso"), optional(s.lowest, 2)},
        {QStringLiteral("Voto più alto"), optional(s.highest, 2)},
        {QStringLiteral("Sufficienti (6 o più)"), whole(s.sufficient)},
    };
    if (s.noQuestions > 0)
        lines.append({QStringLiteral("Test senza domande"), whole(s.noQuestions)});
    return lines;
}

QString ClassReportTable::title(const ClassReport& report) {
    QStringList parts;
    // A database report always names class and test, if only as "Classe 3B - tutti i test", and
    // adds a period when at least one limit is set. A file report leaves out its empty parts, so
    // no stray separators appear and the title may be empty.
    if (report.ofDatabase) {
        parts << (report.header.className.isEmpty()
                      ? QStringLiteral("Tutte le classi")
                      : QStringLiteral("Classe ") + report.header.className);
        parts << (report.header.testName.isEmpty() ? QStringLiteral("tutti i test")
                                                   : report.header.testName);
        const QString format = QStringLiteral("dd/MM/yyyy");
        if (report.from.isValid() && report.to.isValid())
            parts << QStringLiteral("dal %1 al %2")
                         .arg(report.from.toString(format), report.to.toString(format));
        else if (report.from.isValid())
            parts << QStringLiteral("dal ") + report.from.toString(format);
        else if (report.to.isValid())
            parts << QStringLiteral("fino al ") + report.to.toString(format);
        return parts.join(QStringLiteral(" - "));
    }
    if (!report.header.className.isEmpty())
        parts << QStringLiteral("Classe ") + report.header.className;
    if (!report.header.exerciseDate.isEmpty())
        parts << report.header.exerciseDate;
    if (!report.header.testName.isEmpty())
        parts << report.header.testName;
    return parts.join(QStringLiteral(" - "));
}

QStringList ClassReportTable::headings() const {
    QStringList h;
    for (const Column& c : columns)
        h << c.heading;
    return h;
}

QString ClassReportTable::text(const NumText& v, const QLocale& locale) {
    // Emptiness is tested first, so a missing value never reaches the number branch. The locale
    // affects numbers only.
    if (v.isEmpty())
        return QString();
    if (v.isText())
        return v.toText();
    return numrules::plainNumber(v.toDouble(), locale);
}

QString ClassReportTable::csv() const {
    const QLocale c = QLocale::c();
    QString out;
    auto line = [&](const QStringList& cells) {
        // Quoting comes after the conversion to text, so a number whose text held a comma would be
        // quoted as well.
        for (qsizetype i = 0; i < cells.size(); ++i)
            out += (i ? QStringLiteral(",") : QString()) + csvField(cells.at(i));
        out += QStringLiteral("\r\n");
    };
    line(headings());
    for (const QList<NumText>& row : rows) {
        QStringList cells;
        for (const NumText& v : row)
            cells << text(v, c);
        line(cells);
    }
    return out;
}

QString ClassReportTable::plainText() const {
    const QLocale c = QLocale::c();
    QList<QStringList> cells{headings()};
    for (const QList<NumText>& row : rows) {
        QStringList r;
        for (const NumText& v : row)
            r << text(v, c);
        cells << r;
    }
    // Widths are counted in characters over the headings and all rows, so everything is converted
    // before the first line is written; Column::width, in twips, plays no part. Under the heading
    // "Voto" the width is at least 4, and a grade of 10 gets two blanks before it. A row must not
    // have more cells than there are columns, as both lists are indexed by cell position.
    QList<qsizetype> width(columns.size(), 0);
    for (const QStringList& r : cells)
        for (qsizetype i = 0; i < r.size(); ++i)
            width[i] = std::max(width[i], r.at(i).size());
    QString out;
    for (const QStringList& r : cells) {
        QString line;
        for (qsizetype i = 0; i < r.size(); ++i) {
            if (i)
                line += QStringLiteral("  ");
            line += columns[i].number ? r.at(i).rightJustified(width[i])
                                      : r.at(i).leftJustified(width[i]);
        }
        // Trailing blanks of the last column are noise in a terminal.
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
    }
    return out;
}

GridTable ClassReportTable::printGrid(const QStringList& lines, const QLocale& locale,
                                      const QFont& font) const {
    const int cols = int(columns.size());
    const int top = int(lines.size());
    // With 2 lines and 20 rows the grid has 23 rows, the first 3 of them fixed: the lines in rows
    // 0 and 1, the headings in row 2 and the data from row 3.
    GridTable t(top + 1 + int(rows.size()), cols, top + 1);
    t.setFont(font);
    for (int c = 0; c < cols; ++c) {
        t.setColWidth(c, columns[c].width);
        t.setColAlignment(
            c, GridTable::alignmentSetting(columns[c].number ? Qt::AlignRight : Qt::AlignLeft));
        for (int l = 0; l < top; ++l) {
            // The line is written into each cell of its row, and the row is set to merge at the
            // end, so that it runs across the whole table. Only the first line is bold.
            t.setText(l, c, lines[l]);
            t.setBold(l, c, l == 0);
        }
        t.setText(top, c, columns[c].heading);
        t.setBold(top, c, true);
        for (int r = 0; r < rows.size(); ++r)
            t.setText(top + 1 + r, c, text(rows[r][c], locale));
    }
    for (int l = 0; l < top; ++l)
        t.setMergeRow(l, true);
    return t;
}
