/*
 * Turns the questions of an old test into the bytes of a bank file. bytes() collects the rows in
 * order, title, comment row, questions, end row, and joins them at the end. cells() escapes
 * nothing, so each text taken from the test goes through cellText() before it gets there.
 */
#include "bank/bankwriter.h"

#include "core/textfile.h"

const QStringList BankWriter::kTitles = {
    QStringLiteral("DOMANDA"), QStringLiteral("NUM.RSP"),    QStringLiteral("RSP1"),
    QStringLiteral("RSP2"),    QStringLiteral("RSP3"),       QStringLiteral("RSP4"),
    QStringLiteral("RSP5"),    QStringLiteral("RSP GIUSTA"), QStringLiteral("PESO"),
    QStringLiteral("IMG"),     QStringLiteral("WAV"),        QStringLiteral("VAR"),
    QStringLiteral("SUG"),     QStringLiteral("CAT"),        QStringLiteral("PRG")};

namespace {

QString cells(const QStringList& values) {
    QString line = QStringLiteral("|");
    for (const QString& v : values)
        line += u'\t' + v + QStringLiteral("\t|");
    return line;
}

// A first cell and fourteen cells holding one blank.
QString blankRow(const QString& first) {
    // The loop starts at 1 because the first cell is already in the list, so the row has as many
    // cells as there are titles.
    QStringList values{first};
    for (int i = 1; i < BankWriter::kTitles.size(); ++i)
        values << QStringLiteral(" ");
    return cells(values);
}

} // namespace

QString BankWriter::cellText(const QString& text, bool question) {
    QString t = text;
    t.replace(u'|', QChar(0x00A6)); // the broken bar reads as a bar and splits nothing
    t.replace(u'\t', u' ');
    // A text that is a single double quote passes both tests; it becomes the opening curly quote
    // alone, hence the size check.
    if (t.startsWith(u'"') && t.endsWith(u'"')) {
        t[0] = QChar(0x201C);
        if (t.size() > 1)
            t[t.size() - 1] = QChar(0x201D);
    }
    // Two blanks keep "| FINE" from starting the line; the loader trims them.
    if (question && t.startsWith(QLatin1String("FINE"), Qt::CaseInsensitive))
        t.prepend(QStringLiteral("  "));
    return t;
}

QByteArray BankWriter::bytes(const QString& name, const QList<OldTest::Question>& questions) {
    QStringList lines;
    lines << cells(kTitles);
    lines << blankRow(QStringLiteral("* TEST ") + cellText(name) + QStringLiteral(" CONVERTITO"));
    int q = 0;
    for (const OldTest::Question& question : questions) {
        ++q;
        QStringList values{cellText(question.text, true), QString::number(question.answerCount)};
        // Five answer cells are written whatever the count, so that RSP GIUSTA and the columns
        // after it stay in place: two answers give two texts and three empty cells.
        for (int i = 0; i < OldTest::kMaxAnswers; ++i)
            values << (i < question.answerCount ? cellText(question.answers[i]) : QString());
        values << cellText(question.correct) << QString::number(question.weight);
        for (int i = 0; i < 5; ++i) // IMG, WAV, VAR, SUG, CAT: the old format has none
            values << QString();
        values << QString::number(q);
        lines << cells(values) + u'\t';
    }
    lines << blankRow(QStringLiteral(" FINE"));
    return textfile::joinLines(lines);
}
