/*
 * Turns rows into the text of a bank file, and a bank file back into rows. On the way out every
 * line goes through joinCells, so the title, comment, question and end lines share one frame of
 * bars and tabs, and blankRow fills the comment and end rows to the width of the titles. On the
 * way in the bank loader fills a SharedState, and rowOf copies one question at a time out of its
 * tables.
 */
#include "questions/bankrows.h"

#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "bank/bankwriter.h"
#include "core/randomsource.h"
#include "core/textfile.h"

#include <memory>

namespace bankrows {

namespace {

// A cell's text as the loader reads it back: quoted when it holds a line
// break or starts with a quote, its quotes then doubled.
QString cell(const QString& text, bool question = false) {
    QString t = BankWriter::cellText(text, question);
    // CRLF goes first: were each CR replaced before it, one CRLF would become two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    if (!t.contains(u'\n') && !t.startsWith(u'"'))
        return t;
    // Doubling comes before the outer quotes are added, so those stay single: "A" o B comes out as
    // """A"" o B".
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + t + u'"';
}

QString joinCells(const QStringList& cells) {
    QString s = QStringLiteral("|");
    for (const QString& c : cells)
        s += u'\t' + c + QStringLiteral("\t|");
    return s;
}

QString blankRow(const QString& first) {
    QStringList cells{first};
    for (int i = 1; i < BankWriter::kTitles.size(); ++i)
        cells << QStringLiteral(" ");
    return joinCells(cells);
}

} // namespace

QString titleLine() { return joinCells(BankWriter::kTitles); }

QString commentLine(const QString& text) {
    return blankRow(QStringLiteral("* ") + BankWriter::cellText(text).simplified());
}

QString endLine() { return blankRow(QStringLiteral(" FINE")); }

QString questionLine(const BankRow& row, const QString& var, const QString& number) {
    QStringList cells{cell(row.question, true), QString::number(row.answers.size())};
    // Five answer cells are written even for fewer answers, the rest empty, so the columns after
    // them keep their place.
    for (int i = 0; i < 5; ++i)
        cells << (i < row.answers.size() ? cell(row.answers[i]) : QString());
    cells << cell(row.correct) << QString::number(row.weight) << cell(row.image) << cell(row.sound)
          << cell(var) << cell(row.hint) << cell(row.category) << cell(number);
    return joinCells(cells);
}

BankRow rowOf(const SharedState& state, int q) {
    BankRow r;
    r.question = state.QuestionText[q];
    const double n = state.AnswerCount[q].toDouble();
    // The cap comes before the conversion to int, so a huge count cannot overflow it: 7 gives 5,
    // 2.6 gives 2, and a count below 1 leaves an open question.
    const int count = n >= 1 ? int(std::min(n, 5.0)) : 0;
    for (int i = 1; i <= count; ++i)
        r.answers << state.AnswerText[q][i];
    r.correct = state.CorrectAnswer[q].toText();
    r.weight = state.QuestionWeight[q];
    r.image = state.ImageFile[q];
    r.sound = state.SoundFile[q];
    r.hint = state.HintText[q];
    r.category = state.Category[q];
    return r;
}

QByteArray bytes(const QString& name, const QList<BankRow>& rows) {
    QStringList lines;
    lines << titleLine();
    lines << commentLine(QStringLiteral("TEST ") + name + QStringLiteral(" IMPORTATO"));
    int number = 0;
    for (const BankRow& row : rows)
        lines << questionLine(row, QString(), QString::number(++number));
    lines << endLine();
    return textfile::joinLines(lines);
}

std::optional<QList<QuestionEntry>> read(const QString& path, QString* why) {
    auto state = std::make_unique<SharedState>();
    // Both settings have to stand before loadFile, which works on this state.
    state->UseWeights = 1;
    state->RandomOrder = 0;
    RandomSource random;
    const BankLoadResult result = BankLoader::loadFile(path, *state, random);
    if (!result.read()) {
        *why = result.message;
        return std::nullopt;
    }
    // A bank that was read but has no question line gives an empty list, not nullopt.
    QList<QuestionEntry> rows;
    for (const BankLoadResult::Line& l : result.lines) {
        if (l.kind != BankLoadResult::Line::Kind::Question)
            continue;
        const int q = l.question;
        QuestionEntry e;
        e.line = l.number;
        e.row = rowOf(*state, q);
        rows << e;
    }
    return rows;
}

} // namespace bankrows
