/*
 * Reads GIFT text into bank rows and writes rows as GIFT. read gathers lines into blocks split at
 * blank lines and hands each to Reader, which holds the current category and collects questions,
 * warnings and skipped blocks. parse first hides escaped characters with protect, then cuts the
 * text at the marks that remain, and each piece gets its characters back through restore; that
 * order is what keeps an escaped brace from being taken for a mark. write goes the other way, with
 * escaped adding the backslashes that protect will look for.
 */
#include "questions/giftformat.h"

#include "core/textfile.h"
#include "questions/questionrules.h"

#include <QRegularExpression>

using questionrules::Choice;

namespace {

// While a question is taken apart, a character written with "\" before it
// stands as a private-use character, which no mark of the format is.
constexpr char16_t kEscape = 0xE000;
// A character's index here is its code in both directions: "{" at index 3 stands as U+E004, and
// "n" at index 7 as U+E008. The "n" is no mark of the format but the letter of a written line
// break, so it must stay in the list for restore to find it.
const QString kEscapable = QStringLiteral("~=#{}:\\n");

// With eight characters in kEscapable the placeholders run from U+E001 to U+E008; U+E000 itself is
// never one.
bool isPlaceholder(QChar c) {
    return c.unicode() > kEscape && c.unicode() <= kEscape + kEscapable.size();
}

QString protect(QStringView raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // Left in place, such a character would come out of restore as a mark or line break the
        // file never had.
        if (c.unicode() >= kEscape && c.unicode() <= kEscape + 16) {
            out += u' '; // the file's own private-use characters mean nothing here
            continue;
        }
        // A backslash before any other character, or at the very end, stays as written. Both
        // characters of a pair are consumed together, so in "\\=" the first two make one backslash
        // and the "=" is still a live mark.
        if (c == u'\\' && i + 1 < raw.size()) {
            const qsizetype k = kEscapable.indexOf(raw[i + 1]);
            if (k >= 0) {
                out += QChar(char16_t(kEscape + 1 + k));
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString restore(QString s) {
    for (QChar& c : s)
        if (isPlaceholder(c)) {
            const QChar e = kEscapable[c.unicode() - kEscape - 1];
            c = e == u'n' ? QChar(u'\n') : e;
        }
    return s;
}

enum class TextFormat { Auto, Html, Markdown };

// A text of the file as the bank keeps it: HTML made plain, markdown as
// written, any other text with its lines joined by a blank.
QString textOf(QStringView s, TextFormat format) {
    // In HTML the escapes are undone before the tags are handled, since an escaped "=" may belong
    // to a tag's attribute.
    switch (format) {
    case TextFormat::Html:
        return questionrules::htmlToPlain(restore(s.toString()));
    case TextFormat::Markdown:
        return restore(s.trimmed().toString());
    case TextFormat::Auto:
        break;
    }
    // Joining comes before restore, so the file's own line breaks turn into blanks while a written
    // "\n" becomes a real line break.
    QStringList parts;
    for (QStringView line : s.split(u'\n')) {
        const QStringView t = line.trimmed();
        if (!t.isEmpty())
            parts << t.toString();
    }
    return restore(parts.join(u' ')).trimmed();
}

struct Block {
    int line = 0;
    QString text;
};

struct Answer {
    QChar mark; // '=' or '~'
    bool hasWeight = false;
    double weight = 0;
    QString text; // raw, protected
    QString feedback;
};

// The answers of a list "=a#f ~%50%b ..."; empty with *why set when the
// list cannot be read.
QList<Answer> answersOf(QStringView list, QString* why) {
    QList<Answer> out;
    qsizetype i = 0;
    const qsizetype n = list.size();
    while (i < n && list[i] != u'=' && list[i] != u'~')
        ++i;
    const QStringView lead = list.left(i).trimmed();
    if (!lead.isEmpty()) {
        *why = QStringLiteral("«%1» prima della prima risposta: ogni risposta comincia con «=» "
                              "o «~»")
                   .arg(restore(lead.toString()).left(40));
        return {};
    }
    // Each turn starts on a mark: j stops at the next one or at the end, and becomes the next i.
    while (i < n) {
        Answer a;
        a.mark = list[i];
        qsizetype j = i + 1;
        while (j < n && list[j] != u'=' && list[j] != u'~')
            ++j;
        QStringView body = list.mid(i + 1, j - i - 1).trimmed();
        if (body.startsWith(u'%')) {
            const qsizetype end = body.indexOf(u'%', 1);
            bool ok = false;
            // The search for the closing "%" starts at 1 to pass the opening one. In "%50%b" it is
            // found at 3, so the two characters between are the weight and the text starts at 4.
            // Without a closing sign ok stays false and the list is refused.
            if (end > 0)
                a.weight = body.mid(1, end - 1).trimmed().toDouble(&ok);
            if (!ok || a.weight < -100 || a.weight > 100) {
                *why = QStringLiteral("il peso «%1» di una risposta non è una percentuale")
                           .arg(restore((end > 0 ? body.left(end + 1) : body).toString()).left(20));
                return {};
            }
            a.hasWeight = true;
            body = body.mid(end + 1);
        }
        const qsizetype hash = body.indexOf(u'#');
        a.text = (hash < 0 ? body : body.left(hash)).toString();
        a.feedback = hash < 0 ? QString() : body.mid(hash + 1).toString();
        out << a;
        i = j;
    }
    return out;
}

// One numerical value "3.14", "3.14:0.01" or "3..4", into value and tolerance.
bool numberOf(QStringView s, double* value, double* tolerance) {
    s = s.trimmed();
    bool ok = false;
    // The range is looked for before the colon. "3..4" becomes value 3.5 with tolerance 0.5; a
    // ".." at the very start has no lower bound and is left to fail as a plain number.
    const qsizetype range = s.indexOf(QLatin1String(".."));
    if (range > 0) {
        bool ok2 = false;
        const double lo = s.left(range).trimmed().toDouble(&ok);
        const double hi = s.mid(range + 2).trimmed().toDouble(&ok2);
        if (!ok || !ok2 || hi < lo)
            return false;
        *value = (lo + hi) / 2;
        *tolerance = (hi - lo) / 2;
        return true;
    }
    const qsizetype colon = s.indexOf(u':');
    *value = (colon < 0 ? s : s.left(colon)).trimmed().toDouble(&ok);
    if (!ok)
        return false;
    *tolerance = 0;
    if (colon >= 0) {
        *tolerance = s.mid(colon + 1).trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    return std::isfinite(*value) && std::isfinite(*tolerance);
}

class Reader {
public:
    QuestionImport result;

    // The row is filled in a local entry, so a block that fails halfway leaves nothing behind. The
    // warning is added only after holdProblem has passed, so a skipped question has its reason and
    // no warning besides.
    void block(const Block& b) {
        QString why;
        QuestionEntry e;
        e.line = b.line;
        e.row.category = m_category;
        QString warning;
        if (!parse(b.text, e.row, &why, &warning)) {
            result.skipped.append({b.line, why});
            return;
        }
        questionrules::tidy(e.row);
        why = questionrules::holdProblem(e.row);
        if (!why.isEmpty()) {
            result.skipped.append({b.line, why});
            return;
        }
        if (!warning.isEmpty())
            result.warnings.append({b.line, warning});
        result.questions.append(std::move(e));
    }

    // The category holds for each block that follows until the next category line replaces it.
    void category(QStringView path) { m_category = questionrules::lastCategory(path); }

private:
    QString m_category;

    static bool parse(const QString& raw, BankRow& row, QString* why, QString* warning) {
        // The views below (body, list, tail) all point into s, so it must stay alive and unchanged
        // until parse returns.
        const QString s = protect(raw);
        QStringView body = QStringView(s).trimmed();
        // The title is dropped, as a row has no place for it. The search starts at 2 so that the
        // opening "::" is not taken for its own end.
        if (body.startsWith(QLatin1String("::"))) {
            const qsizetype end = body.indexOf(QLatin1String("::"), 2);
            if (end < 0) {
                *why = QStringLiteral("il titolo non è chiuso da «::»");
                return false;
            }
            body = body.mid(end + 2).trimmed();
        }
        if (body.isEmpty()) {
            *why = QStringLiteral("la domanda ha solo il titolo, senza testo né risposte");
            return false;
        }
        TextFormat format = TextFormat::Auto;
        // Only html and markdown change how the text is read; the other two marks are just
        // removed. One mark at most is taken, and its format then holds for the answers and
        // feedback too.
        static const std::pair<QLatin1String, TextFormat> kMarks[] = {
            {QLatin1String("[html]"), TextFormat::Html},
            {QLatin1String("[markdown]"), TextFormat::Markdown},
            {QLatin1String("[moodle]"), TextFormat::Auto},
            {QLatin1String("[plain]"), TextFormat::Auto}};
        for (const auto& [mark, f] : kMarks)
            if (body.startsWith(mark, Qt::CaseInsensitive)) {
                format = f;
                body = body.mid(mark.size());
                break;
            }
        const qsizetype open = body.indexOf(u'{');
        // Escaped braces are placeholders by now, so each brace found is a mark. The checks below
        // let through exactly one "{" followed by one "}".
        const qsizetype firstClose = body.indexOf(u'}');
        if (open < 0) {
            *why = firstClose >= 0 ? QStringLiteral("«}» senza la «{» che apre le risposte")
                                   : QStringLiteral("nessuna risposta tra «{» e «}»: è una "
                                                    "descrizione, che il test non può contenere");
            return false;
        }
        if (firstClose >= 0 && firstClose < open) {
            *why = QStringLiteral("«}» prima della «{» che apre le risposte");
            return false;
        }
        const qsizetype close = firstClose;
        if (close < 0) {
            *why = QStringLiteral("l'elenco di risposte aperto da «{» non è chiuso da «}»");
            return false;
        }
        const qsizetype nested = body.indexOf(u'{', open + 1);
        if (nested >= 0 && nested < close) {
            *why = QStringLiteral("una «{» dentro l'elenco di risposte (per il carattere stesso "
                                  "si scrive «\\{»)");
            return false;
        }
        const QStringView tail = body.mid(close + 1);
        if (tail.contains(u'{') || tail.contains(u'}')) {
            *why = QStringLiteral("più di un elenco di risposte: manca una riga vuota tra due "
                                  "domande, o è una domanda a risposte incorporate, che il test "
                                  "non può contenere");
            return false;
        }
        // Text after the answers makes a gap question: "Roma è {=bella} oggi" becomes "Roma è
        // _____ oggi".
        const QString before = textOf(body.left(open), format);
        const QString after = textOf(tail, format);
        row.question =
            after.isEmpty() ? before : (before + QStringLiteral(" _____ ") + after).trimmed();

        QStringView list = body.mid(open + 1, close - open - 1);
        QString general;
        // The general feedback is cut off before anything is split at "#", or its four signs would
        // be read as the start of an answer's own feedback. Where present, it becomes the hint in
        // place of that feedback.
        const qsizetype four = list.indexOf(QLatin1String("####"));
        if (four >= 0) {
            general = textOf(list.mid(four + 4), format);
            list = list.left(four);
        }
        list = list.trimmed();
        auto text = [&](const QString& t) { return textOf(t, format); };

        if (list.isEmpty()) {
            *why = QStringLiteral("domanda a testo libero (saggio), che il test non può contenere");
            return false;
        }
        // A leading "#" marks a numerical question; it is tested before true or false and the
        // answer list, where "#" starts a feedback.
        if (list.startsWith(u'#'))
            return numerical(list.mid(1), row, general, format, why, warning);

        const qsizetype hash = list.indexOf(u'#');
        // The whole text before the first "#" must be one of the four words. "{Torino}" therefore
        // goes on to answersOf, which refuses it as text standing before the first answer.
        const QString head = (hash < 0 ? list : list.left(hash)).trimmed().toString().toUpper();
        if (head == QLatin1String("T") || head == QLatin1String("TRUE") ||
            head == QLatin1String("F") || head == QLatin1String("FALSE")) {
            const bool truth = head.startsWith(u'T');
            row.answers = {QStringLiteral("Vero"), QStringLiteral("Falso")};
            row.correct = truth ? QStringLiteral("1") : QStringLiteral("2");
            // "{T#if wrong#if right}": the second feedback goes with the right answer.
            const QList<QStringView> feedback =
                hash < 0 ? QList<QStringView>{} : list.mid(hash + 1).split(u'#');
            row.hint = !general.isEmpty()    ? general
                       : feedback.size() > 1 ? text(feedback[1].toString())
                                             : QString();
            return true;
        }

        // The list is not empty here, so an empty result means answersOf has found an error and
        // set why.
        const QList<Answer> answers = answersOf(list, why);
        if (answers.isEmpty())
            return false;
        // A "~" makes a multiple choice, whatever the answers say; without
        // one, "->" pairs make a matching question.
        bool choice = false;
        bool pairs = false;
        for (const Answer& a : answers) {
            choice = choice || a.mark == u'~';
            pairs = pairs || a.text.contains(QLatin1String("->"));
        }
        if (!choice && pairs) {
            *why = QStringLiteral("domanda di corrispondenza, che il test non può contenere");
            return false;
        }
        QList<Choice> choices;
        // An answer without a written weight counts 100 after "=" and 0 after "~".
        for (const Answer& a : answers)
            choices.append({text(a.text), a.hasWeight ? a.weight : (a.mark == u'=' ? 100.0 : 0.0),
                            text(a.feedback)});
        // A bank's open question holds one expected text, so one answer is chosen: the first worth
        // exactly 100, else the first above 0. With "=%50%Roma =%100%Milano" that is Milano.
        // row.answers stays empty, which is what makes the question open.
        if (!choice) { // only right answers: the student types one
            int right = -1;
            for (int i = 0; i < choices.size() && right < 0; ++i)
                if (choices[i].fraction == 100)
                    right = i;
            for (int i = 0; i < choices.size() && right < 0; ++i)
                if (choices[i].fraction > 0)
                    right = i;
            if (right < 0) {
                *why = QStringLiteral("nessuna risposta è indicata come giusta");
                return false;
            }
            row.correct = choices[right].text;
            row.hint = !general.isEmpty() ? general : choices[right].feedback;
            return true;
        }
        int right = -1;
        bool weighted = false;
        *why = questionrules::pickRight(choices, &right, &weighted);
        if (!why->isEmpty())
            return false;
        for (const Choice& c : choices)
            row.answers << c.text;
        // choices counts from 0 and the bank from 1, so the first choice is written as "1".
        row.correct = QString::number(right + 1);
        row.hint = !general.isEmpty() ? general : choices[right].feedback;
        if (weighted)
            *warning = questionrules::weightedWarning(row.question, choices[right].text);
        return true;
    }

    static bool numerical(QStringView list, BankRow& row, const QString& general, TextFormat format,
                          QString* why, QString* warning) {
        struct Value {
            double fraction = 100;
            double value = 0;
            double tolerance = 0;
            QString feedback;
        };
        QList<Value> values;
        // Takes one value with its optional "#" feedback. The cut is made while the text is
        // protected, and restore runs only on the number, before numberOf looks for ".." or ":".
        auto one = [&](QStringView s, double fraction) {
            const qsizetype hash = s.indexOf(u'#');
            Value v;
            v.fraction = fraction;
            v.feedback = hash < 0 ? QString() : textOf(s.mid(hash + 1), format);
            const QStringView number = hash < 0 ? s : s.left(hash);
            if (!numberOf(restore(number.toString()), &v.value, &v.tolerance)) {
                *why = QStringLiteral("«%1» non è un numero")
                           .arg(restore(number.trimmed().toString()).left(30));
                return false;
            }
            values << v;
            return true;
        };
        list = list.trimmed();
        if (list.startsWith(u'=')) {
            const QList<Answer> answers = answersOf(list, why);
            if (answers.isEmpty())
                return false;
            for (const Answer& a : answers) {
                // answersOf has already split the feedback off, but one expects to do that itself,
                // so the two are joined again. a.text cannot hold a live "#", so the new cut falls
                // in the same place.
                const QString body = a.feedback.isEmpty() ? a.text : a.text + u'#' + a.feedback;
                if (a.mark == u'~' || !one(body, a.hasWeight ? a.weight : 100))
                    return false;
            }
        } else if (!one(list, 100)) {
            return false;
        }
        // The choice follows the same order as for typed answers: the first value worth exactly
        // 100, else the first above 0.
        int right = -1;
        for (int i = 0; i < values.size() && right < 0; ++i)
            if (values[i].fraction == 100)
                right = i;
        for (int i = 0; i < values.size() && right < 0; ++i)
            if (values[i].fraction > 0)
                right = i;
        if (right < 0) {
            *why = QStringLiteral("nessuna risposta è indicata come giusta");
            return false;
        }
        const Value& v = values[right];
        // For a range the expected answer is its middle: "3..4" asks for 3.5 and warns of a
        // tolerance of 0.5. The warning does not stop the import.
        row.correct = questionrules::decimalText(v.value);
        row.hint = !general.isEmpty() ? general : v.feedback;
        if (v.tolerance != 0)
            *warning = QStringLiteral("la tolleranza ±%1 non vale nel test: è giusta solo la "
                                      "risposta %2")
                           .arg(questionrules::decimalText(v.tolerance), row.correct);
        return true;
    }
};

// The prefix has ten characters, the number read skips to reach the path; the two must change
// together.
bool isCategoryLine(QStringView t) {
    return t.startsWith(QLatin1String("$CATEGORY:"), Qt::CaseInsensitive);
}

// A GIFT text: "\" before the marks, "\n" for a line break.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // A line break becomes two characters, so the text stays on one line and a blank line
        // inside it cannot end the question early.
        if (c == u'\n') {
            out += QStringLiteral("\\n");
            continue;
        }
        if (c == u'\r')
            continue;
        // The backslash is in the set as well, so "a\b" goes out as "a\\b" and comes back whole.
        // Escaping ":" also keeps a text that starts with "::" or "$CATEGORY:" from being read as
        // a title or a category.
        if (QStringView(u"~=#{}:\\").contains(c))
            out += u'\\';
        out += c;
    }
    // A text that starts as a comment or a format mark would read as one.
    static const QRegularExpression kMark(
        QStringLiteral("^(//|\\[(html|markdown|moodle|plain)\\])"),
        QRegularExpression::CaseInsensitiveOption);
    // None of the characters in these marks is escaped above, so a zero-width space in front moves
    // them off the start of the text.
    if (kMark.match(out).hasMatch())
        out.prepend(questionrules::kZeroWidthSpace);
    return out;
}

} // namespace

int GiftFormat::recognizes(QStringView text) const {
    // Only the first 65536 characters are looked at. A category line, a title or an opening brace
    // followed by an answer mark gives 2, a mere pair of braces 1, anything else 0.
    const QStringView head = text.left(1 << 16);
    static const QRegularExpression kSure(
        QStringLiteral(
            "(^|[\\r\\n])\\s*(\\$CATEGORY:|::[^\\n]*::)|\\{\\s*(=|~|#|T\\s*\\}|F\\s*\\}|TRUE|"
            "FALSE)"),
        QRegularExpression::CaseInsensitiveOption);
    if (kSure.match(head).hasMatch())
        return 2;
    return head.contains(u'{') && head.contains(u'}') ? 1 : 0;
}

QuestionImport GiftFormat::read(const QString& text) const {
    Reader reader;
    Block current;
    QStringList lines;
    auto flush = [&] {
        if (!lines.isEmpty()) {
            current.text = lines.join(u'\n');
            reader.block(current);
        }
        lines.clear();
    };
    int number = 0;
    for (QStringView line : textfile::splitLineViews(text)) {
        // Comment and blank lines are counted too, so a note names the line as an editor shows it.
        ++number;
        const QStringView t = line.trimmed();
        // A comment line does not end the block, so a question may have one between its lines.
        if (t.startsWith(QLatin1String("//")))
            continue;
        if (t.isEmpty()) {
            flush();
            continue;
        }
        if (isCategoryLine(t)) {
            // The pending question is closed before the category changes, or it would be filed
            // under the new one.
            flush();
            reader.category(t.mid(10));
            continue;
        }
        if (lines.isEmpty())
            current.line = number;
        lines << line.toString();
    }
    // The last question may have no blank line after it.
    flush();
    // result is a member of reader, so without std::move it would be copied on return.
    return std::move(reader.result);
}

QuestionExport GiftFormat::write(const QList<QuestionEntry>& rows, const QString&) const {
    QuestionExport out;
    QStringList lines;
    QString category;
    for (const QuestionEntry& e : rows) {
        const BankRow& r = e.row;
        int right = 0;
        if (!r.isOpen()) {
            QString why;
            right = questionrules::rightAnswerNumber(r, &why);
            if (right == 0) {
                out.skipped.append({e.line, why});
                continue;
            }
        } else if (r.correct.trimmed().isEmpty()) {
            out.skipped.append({e.line, QStringLiteral("la domanda aperta non ha una risposta "
                                                       "giusta")});
            continue;
        }
        // The tests that can skip a question come before anything is added to lines, so a skipped
        // one leaves neither a half-written block nor a category line of its own.
        if (const QString why = questionrules::holdProblem(r); !why.isEmpty()) {
            out.skipped.append({e.line, why});
            continue;
        }
        // A category is written only where it changes. The start value is empty, so questions
        // without a category at the top get no such line; rows in the order A, B, A get three.
        if (r.category != category) {
            category = r.category;
            lines << QStringLiteral("$CATEGORY: ") + questionrules::categoryPath(category)
                  << QString();
        }
        // From here on the question is written; what GIFT does not carry over only adds warnings.
        if (r.weight != 1)
            out.warnings.append({e.line, QStringLiteral("il peso %1 non si scrive in GIFT: "
                                                        "importata di nuovo vale 1")
                                             .arg(r.weight)});
        if (!r.image.trimmed().isEmpty())
            out.warnings.append(
                {e.line, QStringLiteral("l'immagine «%1» non si scrive in GIFT").arg(r.image)});
        if (!r.sound.trimmed().isEmpty())
            out.warnings.append(
                {e.line, QStringLiteral("il suono «%1» non si scrive in GIFT").arg(r.sound)});
        lines << escaped(r.question) + QStringLiteral(" {");
        if (r.isOpen()) {
            lines << u'=' + escaped(r.correct);
        } else {
            for (int i = 0; i < r.answers.size(); ++i) {
                // An answer that starts with "%" gets its weight written, or
                // its start would read as one.
                const QString answer = escaped(r.answers[i]);
                // A wrong answer "%vero" goes out as "~%0%%vero": answersOf takes "%0%" as the
                // weight and keeps "%vero" as the text.
                const bool percent = answer.trimmed().startsWith(u'%');
                lines << (i + 1 == right
                              ? (percent ? QStringLiteral("=%100%") : QStringLiteral("="))
                              : (percent ? QStringLiteral("~%0%") : QStringLiteral("~"))) +
                             answer;
            }
        }
        // The hint goes last, inside the braces, because parse takes everything after "####" as
        // general feedback.
        if (!r.hint.isEmpty())
            lines << QStringLiteral("####") + escaped(r.hint);
        // The empty line ends the block; without it read would join this question to the next and
        // refuse both.
        lines << QStringLiteral("}") << QString();
        ++out.written;
    }
    out.bytes = textfile::joinLines(lines);
    return out;
}
