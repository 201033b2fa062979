/*
 * Reads and writes Aiken text, and scores how much a text looks like it. Reading walks the lines
 * with one pending question: text gathers in it, then answers, and the key line turns it into an
 * entry or into a skipped item with a reason. Writing goes the other way, refusing what the format
 * cannot hold and warning of some of what it drops. Both directions let questionrules judge a row,
 * and both use keyLine(), so a question that would read back as a key is not written.
 */
#include "questions/aikenformat.h"

#include "core/textfile.h"
#include "questions/questionrules.h"

#include <QRegularExpression>

namespace {

// "A. text", "B) text": a capital letter, a dot or a bracket, a blank.
const QRegularExpression& answerLine() {
    // Matched on trimmed lines. Small letters and "A.text" with no blank do not match, and so
    // count as question text.
    static const QRegularExpression re(QStringLiteral("^([A-Z])[.)]\\s+(\\S.*)$"));
    return re;
}

const QRegularExpression& keyLine() {
    // Takes whatever follows the colon, even nothing, so that a bad key is reported as such
    // instead of becoming question text.
    static const QRegularExpression re(QStringLiteral("^ANSWER\\s*:\\s*(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The question being gathered; line is where its text began, and the answers keep their letters in
// file order.
struct Pending {
    int line = 0;
    QStringList text;
    QList<QPair<QChar, QString>> answers;
    bool isEmpty() const { return text.isEmpty() && answers.isEmpty(); }
};

} // namespace

int AikenFormat::recognizes(QStringView text) const {
    // The first 65536 characters are enough to judge by, however long the text.
    const QStringView head = text.left(1 << 16);
    // Stricter than keyLine(): capitals, and a single letter. Blanks are [ \t] because \s would
    // let a match run on into the next line.
    static const QRegularExpression kKey(
        QStringLiteral("(^|[\\r\\n])[ \\t]*ANSWER[ \\t]*:[ \\t]*[A-Z][ \\t]*([\\r\\n]|$)"));
    static const QRegularExpression kAnswer(QStringLiteral("(^|[\\r\\n])[ \\t]*[A-Z][.)][ \\t]"));
    const bool key = kKey.match(head).hasMatch();
    const bool answer = kAnswer.match(head).hasMatch();
    // Key and answers together give 2, one of them 1: a lettered list without "ANSWER:" scores 1.
    return key && answer ? 2 : (key || answer ? 1 : 0);
}

QuestionImport AikenFormat::read(const QString& text) const {
    QuestionImport result;
    Pending q;
    // Files the pending question under its first line and starts afresh, so it must run while q
    // still holds that line.
    auto skip = [&](const QString& why) {
        result.skipped.append({q.line, why});
        q = Pending{};
    };
    int number = 0;
    for (QStringView raw : textfile::splitLineViews(text)) {
        // Counted before blank lines are passed over, so the numbers are those of the file.
        ++number;
        const QString line = raw.trimmed().toString();
        if (line.isEmpty())
            continue;
        const auto key = keyLine().match(line);
        if (key.hasMatch()) {
            // Nothing is pending, so q.line means nothing here and the key's own line is reported.
            if (q.isEmpty()) {
                result.skipped.append(
                    {number, QStringLiteral("«ANSWER:» senza una domanda prima")});
                continue;
            }
            if (q.answers.isEmpty()) {
                skip(QStringLiteral("nessuna risposta («A.», «B.», ...) prima di «ANSWER:»"));
                continue;
            }
            const QString letter = key.captured(1).trimmed().toUpper();
            int right = -1;
            // The size test leaves right at -1 for a key such as "BC" or an empty one. If a letter
            // occurs twice, the later answer wins.
            for (int i = 0; i < q.answers.size() && letter.size() == 1; ++i)
                if (q.answers[i].first == letter[0])
                    right = i;
            if (right < 0) {
                skip(QStringLiteral("«ANSWER: %1» indica una lettera che non è tra le risposte")
                         .arg(key.captured(1).trimmed().left(20)));
                continue;
            }
            QuestionEntry e;
            e.line = q.line;
            e.row.question = q.text.join(u' ');
            for (const auto& a : q.answers)
                e.row.answers << a.second;
            // The place in the list, not the letter: answers A and C with "ANSWER: C" give 2.
            e.row.correct = QString::number(right + 1);
            // Tidied first, so that the row judged is the row kept.
            questionrules::tidy(e.row);
            const QString why = questionrules::holdProblem(e.row);
            if (!why.isEmpty()) {
                skip(why);
                continue;
            }
            result.questions.append(std::move(e));
            q = Pending{};
            continue;
        }
        const auto answer = answerLine().match(line);
        // Before any question text, a line like "A. Manzoni" is itself the question's text.
        if (answer.hasMatch() && !q.text.isEmpty()) {
            q.answers.append({answer.captured(1)[0], answer.captured(2).trimmed()});
            continue;
        }
        // An answer therefore cannot run on to a second line: that line would start a new
        // question.
        if (!q.answers.isEmpty()) // answers, then text again: the key line is missing
            skip(QStringLiteral("manca la riga «ANSWER:» dopo le risposte (la domanda seguente "
                                "comincia alla riga %1)")
                     .arg(number));
        if (q.isEmpty())
            q.line = number;
        q.text << line;
    }
    if (!q.isEmpty())
        skip(q.answers.isEmpty() ? QStringLiteral("la domanda non ha risposte né la riga "
                                                  "«ANSWER:»")
                                 : QStringLiteral("manca la riga «ANSWER:» dopo le risposte"));
    return result;
}

QuestionExport AikenFormat::write(const QList<QuestionEntry>& rows, const QString&) const {
    QuestionExport out;
    QStringList lines;
    // A line break inside a field would break the format, so every run of blanks becomes one
    // space.
    auto oneLine = [](const QString& s) { return s.simplified(); };
    for (const QuestionEntry& e : rows) {
        const BankRow& r = e.row;
        if (r.isOpen()) {
            out.skipped.append({e.line, QStringLiteral("domanda aperta: Aiken ha solo domande a "
                                                       "scelta multipla")});
            continue;
        }
        QString why;
        // Right answers count from 1, which leaves 0 to mean that there is none, with the reason
        // in why.
        const int right = questionrules::rightAnswerNumber(r, &why);
        if (right == 0) {
            out.skipped.append({e.line, why});
            continue;
        }
        if (const QString why = questionrules::holdProblem(r); !why.isEmpty()) {
            out.skipped.append({e.line, why});
            continue;
        }
        if (keyLine().match(oneLine(r.question)).hasMatch()) {
            out.skipped.append({e.line, QStringLiteral("il testo comincia con «ANSWER:», che in "
                                                       "Aiken chiude la domanda")});
            continue;
        }
        // These losses are only warned of; the question is still written.
        QStringList lost;
        if (!r.hint.trimmed().isEmpty())
            lost << QStringLiteral("il suggerimento");
        if (!r.category.trimmed().isEmpty())
            lost << QStringLiteral("la categoria");
        if (!r.image.trimmed().isEmpty())
            lost << QStringLiteral("l'immagine");
        if (r.weight != 1)
            lost << QStringLiteral("il peso");
        if (!lost.isEmpty())
            out.warnings.append(
                {e.line,
                 QStringLiteral("Aiken non ha posto per %1").arg(lost.join(QStringLiteral(", ")))});
        lines << oneLine(r.question);
        // Letters follow the position: the third answer gets C, and a right answer of 2 gives
        // "ANSWER: B".
        for (int i = 0; i < r.answers.size(); ++i)
            lines << QStringLiteral("%1. %2").arg(QChar(u'A' + i)).arg(oneLine(r.answers[i]));
        lines << QStringLiteral("ANSWER: %1").arg(QChar(u'A' + right - 1)) << QString();
        ++out.written;
    }
    out.bytes = textfile::joinLines(lines);
    return out;
}
