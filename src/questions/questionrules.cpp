/*
 * Decides what a bank row may hold and converts texts between question files and the bank.
 * pickRight reduces weighted answers to a single right one, tidy adjusts a row to the bank's line
 * format, and holdProblem then says why a row still can't be held. The rest turns HTML into plain
 * text, maps category paths both ways and words numbers and messages. Functions that return a
 * reason return an empty string when there is no problem; apart from constant tables, no state is
 * kept.
 */
#include "questions/questionrules.h"

#include <QHash>
#include <cmath>

namespace questionrules {

// Finds the highest fraction in one pass and counts how many share it. 100, 50, 0 gives index 0
// with *weighted set; 50, 50, 0 is refused as a tie. *right may hold an index even on refusal, so
// the returned text has to be looked at first.
QString pickRight(const QList<Choice>& choices, int* right, bool* weighted) {
    *right = -1;
    *weighted = false;
    double best = 0;
    int bestCount = 0;
    for (int i = 0; i < choices.size(); ++i) {
        const double f = choices[i].fraction;
        // Negative fractions, used as penalties, count as weights too.
        if (f != 0 && f != 100)
            *weighted = true;
        // The first choice sets best whatever its value, so a list of only negative fractions
        // leaves best below zero and is refused after the loop.
        if (i == 0 || f > best) {
            best = f;
            // A tie at a lower value no longer matters: 50, 50, 100 ends with a count of 1.
            bestCount = 1;
            *right = i;
        } else if (f == best) {
            ++bestCount;
        }
    }
    if (choices.isEmpty() || best <= 0)
        return QStringLiteral("nessuna risposta è indicata come giusta");
    if (bestCount > 1)
        return QStringLiteral("%1 risposte sono giuste allo stesso modo: il test ne vuole una sola")
            .arg(bestCount);
    return QString();
}

QString weightedWarning(const QString& question, const QString& right) {
    const QString q = question.simplified();
    // A question over 60 characters is cut to 57 plus "...", so it takes 60 at most.
    return QStringLiteral("la domanda «%1» ha risposte con pesi parziali: vale solo quella di "
                          "peso più alto, «%2»")
        .arg(q.size() > 60 ? q.left(57) + QStringLiteral("...") : q, right.left(60));
}

// Counts from 1, unlike the index of pickRight, which leaves 0 free to mean failure. With two
// answers "2" gives 2, while "3", "0" and an empty text give 0 and set *why; on success *why is
// left alone.
int rightAnswerNumber(const BankRow& row, QString* why) {
    bool ok = false;
    const int right = row.correct.trimmed().toInt(&ok);
    if (ok && right >= 1 && right <= row.answers.size())
        return right;
    *why = QStringLiteral("RSP GIUSTA «%1» non indica nessuna delle risposte").arg(row.correct);
    return 0;
}

// Reports the first problem found, not all of them. Run tidy before it: a question opening with
// "*" is refused here, but passes once tidy has put the zero-width space in front, which trimmed()
// does not remove.
QString holdProblem(const BankRow& row) {
    const QString text = row.question.trimmed();
    if (text.isEmpty())
        return QStringLiteral("la domanda non ha testo");
    // Only the whole text counts: "Fine" is refused, "Fine della guerra" is not.
    if (text.compare(QLatin1String("FINE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("il testo «%1» nel test segna la fine delle domande").arg(text);
    if (text.startsWith(u'*'))
        return QStringLiteral("il testo comincia con «*», che nel test segna una riga di commento");
    // An open question needs just its right answer, so it leaves before the checks on the number
    // of answers.
    if (row.isOpen()) {
        if (row.correct.trimmed().isEmpty())
            return QStringLiteral("la domanda aperta non ha una risposta giusta");
        return QString();
    }
    if (row.answers.size() < 2)
        return QStringLiteral("una sola risposta: ne servono almeno due");
    if (row.answers.size() > kMaxAnswers)
        return QStringLiteral("%1: il test ne contiene al massimo %2")
            .arg(answersText(int(row.answers.size())))
            .arg(kMaxAnswers);
    for (int i = 0; i < row.answers.size(); ++i)
        if (row.answers[i].trimmed().isEmpty())
            return QStringLiteral("la risposta %1 è vuota").arg(i + 1);
    return QString();
}

namespace {

// Keeps the first kMaxLineBreaks breaks and turns later ones into spaces, so words stay apart and
// the length is unchanged. The count is per text, not per row.
QString limitBreaks(QString text) {
    int breaks = 0;
    for (QChar& c : text)
        if (c == u'\n' && ++breaks > kMaxLineBreaks)
            c = u' ';
    return text;
}

} // namespace

void tidy(BankRow& row) {
    // Trimmed before the test for "*", so that blanks in front can't hide one. Running tidy again
    // changes nothing.
    row.question = limitBreaks(row.question.trimmed());
    // A bank line whose question starts with "*" is a comment: a zero-width
    // space keeps a question that opens in bold markdown ("**Nota**") a question.
    if (row.question.startsWith(u'*'))
        row.question.prepend(kZeroWidthSpace);
    for (QString& a : row.answers)
        a = limitBreaks(a);
    row.correct = limitBreaks(row.correct);
    row.hint = limitBreaks(row.hint);
    row.category = simplified(row.category);
}

QString simplified(QStringView text) { return text.toString().simplified(); }

namespace {

// Keys are looked up with their case, because it carries meaning: "egrave" is è and "Egrave" is È.
const QHash<QString, QChar>& entities() {
    static const QHash<QString, QChar> table = {
        {"amp", u'&'},
        {"lt", u'<'},
        {"gt", u'>'},
        {"quot", u'"'},
        {"apos", u'\''},
        {"nbsp", u' '},
        {"agrave", u'à'},
        {"aacute", u'á'},
        {"egrave", u'è'},
        {"eacute", u'é'},
        {"igrave", u'ì'},
        {"iacute", u'í'},
        {"ograve", u'ò'},
        {"oacute", u'ó'},
        {"ugrave", u'ù'},
        {"uacute", u'ú'},
        {"Agrave", u'À'},
        {"Egrave", u'È'},
        {"Eacute", u'É'},
        {"Igrave", u'Ì'},
        {"Ograve", u'Ò'},
        {"Ugrave", u'Ù'},
        {"ccedil", u'ç'},
        {"ntilde", u'ñ'},
        {"auml", u'ä'},
        {"ouml", u'ö'},
        {"uuml", u'ü'},
        {"szlig", u'ß'},
        {"laquo", u'«'},
        {"raquo", u'»'},
        {"euro", QChar(0x20AC)},
        {"hellip", QChar(0x2026)},
        {"ndash", QChar(0x2013)},
        {"mdash", QChar(0x2014)},
        {"lsquo", QChar(0x2018)},
        {"rsquo", QChar(0x2019)},
        {"ldquo", QChar(0x201C)},
        {"rdquo", QChar(0x201D)},
        {"deg", u'°'},
        {"times", u'×'},
        {"divide", u'÷'},
        {"plusmn", u'±'},
        {"sup2", u'²'},
        {"sup3", u'³'},
        {"frac12", u'½'},
        {"middot", u'·'},
        {"copy", u'©'},
        {"reg", u'®'},
        {"micro", u'µ'},
        {"pi", QChar(0x03C0)},
        {"alpha", QChar(0x03B1)},
        {"beta", QChar(0x03B2)},
        {"le", QChar(0x2264)},
        {"ge", QChar(0x2265)},
        {"ne", QChar(0x2260)},
    };
    return table;
}

// The entity at text[i] ("&"), decoded into out; the characters it takes, 0 when none.
qsizetype entityAt(QStringView text, qsizetype i, QString& out) {
    const qsizetype end = text.indexOf(u';', i + 1);
    // A ";" further than 12 characters off belongs to the prose, not to an entity. In "&egrave;"
    // it is 7 away and the function returns 8, the "&" and ";" included.
    if (end < 0 || end - i > 12)
        return 0;
    const QStringView name = text.mid(i + 1, end - i - 1);
    if (name.startsWith(u'#')) {
        bool ok = false;
        // The hexadecimal form is tried first, as its "x" is no decimal digit. "&#xE8;" and
        // "&#232;" both give è.
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // Zero, surrogates and values past the end of Unicode are no characters; the caller then
        // keeps the text as written.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        const char32_t c = code;
        // Goes through fromUcs4 because a code above 0xFFFF needs two QChars.
        out += QString::fromUcs4(&c, 1);
        return end - i + 1;
    }
    const auto it = entities().constFind(name.toString());
    if (it == entities().constEnd())
        return 0;
    out += *it;
    return end - i + 1;
}

// Tags that separate words on screen. Others, such as "b", leave no gap, so "<b>a</b>b" stays
// "ab".
bool isBreakTag(QStringView tag) {
    static const QStringList kBreaks = {"br", "p",  "div",   "li",         "ul", "ol", "tr",
                                        "td", "th", "table", "h1",         "h2", "h3", "h4",
                                        "h5", "h6", "hr",    "blockquote", "pre"};
    return kBreaks.contains(tag.toString(), Qt::CaseInsensitive);
}

} // namespace

// One pass from left to right: tags are dropped, entities decoded, the rest copied. A decoded "<"
// is not looked at again, so "<p>a &lt; b</p>" gives "a < b" and the new character can't open a
// tag.
QString htmlToPlain(QStringView html) {
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html[i];
        // Only a letter, "/" or "!" after "<" can open a tag, so "x < 3" and "x<3" keep theirs.
        if (c == u'<' && i + 1 < n &&
            (html[i + 1].isLetter() || html[i + 1] == u'/' || html[i + 1] == u'!')) {
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
                // A comment left open takes the rest of the text with it.
                i = end < 0 ? n : end + 3;
                continue;
            }
            const qsizetype end = html.indexOf(u'>', i + 1);
            if (end < 0) { // a "<" that opens no tag stays a character
                out += c;
                ++i;
                continue;
            }
            const bool closing = html[i + 1] == u'/';
            const qsizetype from = i + 1 + (closing ? 1 : 0);
            qsizetype to = from;
            // Stops at the first character that is no letter or digit, so "<br/>" and "<p
            // class=...>" give "br" and "p".
            while (to < end && html[to].isLetterOrNumber())
                ++to;
            const QStringView tag = html.mid(from, to - from);
            i = end + 1;
            if (!closing && (tag.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0 ||
                             tag.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)) {
                const qsizetype close =
                    html.indexOf(QStringLiteral("</") + tag.toString(), i, Qt::CaseInsensitive);
                // Script and style contents are skipped, as they are not text to show. i stops at
                // the "</", and the next turn drops the closing tag like others; without one, the
                // text ends here.
                i = close < 0 ? n : close;
                continue;
            }
            if (isBreakTag(tag))
                out += u' ';
            continue;
        }
        if (c == u'&') {
            const qsizetype used = entityAt(html, i, out);
            if (used > 0) {
                i += used;
                continue;
            }
        }
        // Also reached by a "&" that starts no known entity, which is kept as it is.
        out += c;
        ++i;
    }
    // Runs of blanks left by adjacent tags shrink to one, and those at the ends go.
    return out.simplified();
}

// "$course$/top/Storia/Roma" gives "Roma", and "$course$/top/A//B" gives "A/B". A path with
// nothing below "top" gives an empty string.
QString lastCategory(QStringView path) {
    // Split at single "/"; "//" is a "/" within a name.
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'/') {
            if (i + 1 < path.size() && path[i + 1] == u'/') {
                part += u'/';
                ++i;
                continue;
            }
            parts << part;
            part.clear();
            continue;
        }
        part += path[i];
    }
    parts << part;
    QStringList names;
    // Empty pieces come from a "/" at either end and are no names.
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            names << p.trimmed();
    // "$course$", "$system$"... and the "top" below them are no category of ours.
    if (!names.isEmpty() && names.first().startsWith(u'$') && names.first().endsWith(u'$')) {
        names.removeFirst();
        // "top" is dropped only right after a "$...$" piece; elsewhere it is a category like
        // others.
        if (!names.isEmpty() && names.first() == QLatin1String("top"))
            names.removeFirst();
    }
    return names.isEmpty() ? QString() : names.last().simplified();
}

// Doubles each "/" so that lastCategory does not split there: "A/B" becomes "$course$/top/A//B"
// and is read back as "A/B".
QString categoryPath(const QString& category) {
    QString name = category;
    name.replace(QLatin1String("/"), QLatin1String("//"));
    return name.isEmpty() ? QStringLiteral("$course$/top") : QStringLiteral("$course$/top/") + name;
}

QString decimalText(double value) {
    // Also catches negative zero, which would otherwise be written with its sign.
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen digits hide binary rounding: 0.1 + 0.2 is written "0.3". The point is "." in any
    // locale.
    return QString::number(value, 'g', 15);
}

QString answersText(int n) {
    return n == 1 ? QStringLiteral("una risposta") : QStringLiteral("%1 risposte").arg(n);
}

} // namespace questionrules
