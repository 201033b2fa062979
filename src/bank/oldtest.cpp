/*
 * Parses an old test line by line into a list of questions, stopping at the first thing it cannot
 * accept. A Reader hands out the lines and keeps the position from which the error messages take
 * their line number. read() takes the fields of each question in their fixed order, so one missing
 * line shifts what all the later ones mean. A failure discards the questions gathered so far, and
 * ok is set only once the FINE line is reached.
 */
#include "bank/oldtest.h"

#include "core/numrules.h"
#include "core/numtext.h"
#include "core/textfile.h"

#include <cmath>
#include <limits>

namespace {

bool isBlankChar(QChar c) { return c == u' ' || c == u'\t'; }

// Walks the lines of the file; every failure names the file and the line.
class Reader {
public:
    Reader(const QString& path, const QStringList& lines) : m_path(path), m_lines(lines) {}

    bool atEnd() const { return m_next >= m_lines.size(); }
    // m_next is the zero-based index of the line to come, which equals the one-based number of the
    // line just read: after the first line it is 1.
    int lineNumber() const { return int(m_next); } // of the line read last
    // Callers check atEnd() first, since at() needs a valid index.
    QString next() { return m_lines.at(m_next++); }

    QString fail(int line, const QString& what) const {
        return QStringLiteral("Il test %1 non si può convertire: riga %2, %3.")
            .arg(m_path)
            .arg(line)
            .arg(what);
    }

private:
    QString m_path;
    // Held by reference, so the list must outlive the Reader; read() keeps it in a local for the
    // whole parse.
    const QStringList& m_lines;
    qsizetype m_next = 0;
};

QString quoted(const QString& s) { return QStringLiteral("«%1»").arg(s); }

} // namespace

// Gives 3 for the line "  3 , nota", and for a quoted value keeps commas and inner blanks. What
// follows the comma or the closing quote is ignored, and a blank line gives an empty string.
QString OldTest::dataField(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && isBlankChar(line.at(i)))
        ++i;
    if (i < line.size() && line.at(i) == u'"') {
        const qsizetype close = line.indexOf(u'"', i + 1);
        // Without a closing quote the value runs to the end of the line.
        return close < 0 ? line.mid(i + 1) : line.mid(i + 1, close - i - 1);
    }
    const qsizetype comma = line.indexOf(u',', i);
    QString v = comma < 0 ? line.mid(i) : line.mid(i, comma - i);
    while (!v.isEmpty() && isBlankChar(v.back()))
        v.chop(1);
    return v;
}

OldTest::Load OldTest::read(const QString& path, const std::function<void(int)>& onCount) {
    Load out;
    const std::optional<QStringList> lines = textfile::readLines(path);
    if (!lines) {
        out.message = QStringLiteral("Impossibile leggere il test %1: il file non esiste o non è "
                                     "leggibile.")
                          .arg(path);
        return out;
    }
    Reader in(path, *lines);
    // Each failure returns through here, so that no partial list gets out; ok still has its
    // initial false.
    auto fail = [&out](int line, const QString& message) {
        out.questions.clear();
        out.line = line;
        out.message = message;
        return out;
    };
    auto endedEarly = [&](int q) {
        return fail(in.lineNumber(),
                    in.fail(in.lineNumber(), QStringLiteral("il file finisce durante la domanda "
                                                            "%1, prima della riga FINE")
                                                 .arg(q)));
    };

    for (int q = 1;; ++q) {
        QString text;
        // Blank and starred lines are skipped only here, before a question. Inside a question they
        // count as fields, so a blank answer line uses up one of the declared answers.
        for (;;) {
            if (in.atEnd())
                return fail(in.lineNumber(),
                            QStringLiteral("Il test %1 non si può convertire: il file finisce "
                                           "alla riga %2 senza la riga FINE.")
                                .arg(path)
                                .arg(in.lineNumber()));
            text = in.next().trimmed();
            if (!text.isEmpty() && !text.startsWith(u'*'))
                break;
        }
        // Tested before the limit, so a test of exactly 500 questions followed by FINE is accepted
        // and only the text of a 501st fails.
        if (text.compare(QLatin1String("FINE"), Qt::CaseInsensitive) == 0)
            break;
        // Kept because the reader moves on, while the last check below must point at the question
        // and not at its weight.
        const int questionLine = in.lineNumber();
        if (q > kMaxQuestions)
            return fail(questionLine,
                        in.fail(questionLine,
                                QStringLiteral("il test ha più di %1 domande").arg(kMaxQuestions)));
        if (onCount)
            onCount(q);

        Question question;
        question.text = text;

        if (in.atEnd())
            return endedEarly(q);
        const QString count = dataField(in.next());
        const double n = NumText::text(count).toDouble();
        if (!NumText::text(count).readsAsNumber() || n != std::floor(n) || n < 0 || n > kMaxAnswers)
            return fail(in.lineNumber(),
                        in.fail(in.lineNumber(),
                                QStringLiteral("il numero di risposte %1 non è un numero intero "
                                               "da 0 a %2")
                                    .arg(quoted(count))
                                    .arg(kMaxAnswers)));
        // The range check above must come first: the count bounds the index into the five-slot
        // array.
        question.answerCount = int(n);
        for (int i = 0; i < question.answerCount; ++i) {
            if (in.atEnd())
                return endedEarly(q);
            question.answers[i] = in.next().trimmed();
        }

        if (in.atEnd())
            return endedEarly(q);
        question.correct = dataField(in.next());

        if (in.atEnd())
            return endedEarly(q);
        const QString weight = dataField(in.next());
        // Rounding comes before the range test, so 2.5 gives 2, 32767.4 is accepted as 32767 and
        // 32767.5 becomes 32768 and is refused.
        const double w = numrules::roundHalfEven(NumText::text(weight).toDouble());
        if (!NumText::text(weight).readsAsNumber() || w > std::numeric_limits<qint16>::max() ||
            w < std::numeric_limits<qint16>::min())
            return fail(in.lineNumber(),
                        in.fail(in.lineNumber(),
                                QStringLiteral("il peso %1 non è un numero intero da %2 a %3")
                                    .arg(quoted(weight))
                                    .arg(std::numeric_limits<qint16>::min())
                                    .arg(std::numeric_limits<qint16>::max())));
        question.weight = qint16(w);

        // The bank loader drops a question with no answer and no right
        // answer: it would silently go missing from the converted test.
        bool anyAnswer = false;
        for (int i = 0; i < question.answerCount; ++i)
            anyAnswer = anyAnswer || !question.answers[i].isEmpty();
        if (!anyAnswer && question.correct.isEmpty())
            return fail(questionLine,
                        in.fail(questionLine, QStringLiteral("la domanda %1 non ha né risposte "
                                                             "né risposta giusta")
                                                  .arg(quoted(question.text))));
        // Reached only when every check has passed, so the list never holds a half-read question.
        out.questions.append(question);
    }
    out.ok = true;
    return out;
}
