/*
 * Converts between Moodle XML and the rows of a bank, in both directions. Reading streams through
 * the file and builds a small Node tree for one question at a time, which Reader turns into an
 * entry or a note saying why it was left out. The category is state carried from one question to
 * the next, so questions must be handled in file order. Writing does the reverse with a stream
 * writer, and picks formats, names and feedback elements that the reading half turns back into the
 * same fields.
 */
#include "questions/moodlexmlformat.h"

#include "core/filelookup.h"
#include "questions/picturestore.h"
#include "questions/questionrules.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

using questionrules::Choice;

namespace {

// An element of a question, as far as the importer wants it. Bounds keep a
// hostile file from growing it beyond the file's own size: depth, children
// of a question, and text per element (a picture's base64 at most, and
// then it is only known to be too large).
struct Node {
    // The local name, without a namespace prefix.
    QString name;
    QXmlStreamAttributes attributes;
    // Only the characters directly inside this element; those of nested elements are in children.
    QString text;
    // Set once a piece of text was left out because of kMaxText; text is then incomplete and must
    // not be used as a whole.
    bool cut = false;
    QList<Node> children;

    // The first child with that name, or null. The pointer leads into children, so it holds only
    // while that list isn't changed; here the tree is complete before it is searched.
    const Node* child(QLatin1String n) const {
        for (const Node& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
    QList<const Node*> all(QLatin1String n) const {
        QList<const Node*> out;
        for (const Node& c : children)
            if (c.name == n)
                out << &c;
        return out;
    }
    QString attribute(QLatin1String n) const { return attributes.value(n).toString(); }
    // The text of the <text> inside this element.
    QString innerText() const {
        const Node* t = child(QLatin1String("text"));
        return t ? t->text : QString();
    }
};

constexpr int kMaxDepth = 16;
constexpr int kMaxElements = 10000; // of one question
// Base64 turns 3 bytes into 4 characters, and the extra eighth leaves room for line breaks between
// them: 2400 bytes would give 3200 + 300 = 3500 characters.
constexpr qsizetype kMaxText =
    picturestore::kMaxPictureBytes / 3 * 4 + picturestore::kMaxPictureBytes / 8;

const QString kRefused = QStringLiteral("il file dichiara un DTD o delle entità, che per "
                                        "sicurezza non vengono lette");

// Reads the element just started into node, up to its end. False when the
// XML breaks off, is refused, or is out of bounds (*why then says so when
// the reader has no error of its own).
bool readNode(QXmlStreamReader& x, Node& node, int depth, int& elements, QString* why) {
    node.name = x.name().toString();
    node.attributes = x.attributes();
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The question itself is read at depth 1, so elements may go down to depth 16, and the
            // 10001st descendant is refused.
            if (depth >= kMaxDepth || ++elements > kMaxElements) {
                *why = QStringLiteral("la domanda ha troppi elementi annidati");
                return false;
            }
            node.children.append(Node{});
            // The reference to the new child stays valid during the call, since the call adds only
            // to that child's own list.
            if (!readNode(x, node.children.last(), depth + 1, elements, why))
                return false;
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so the limit is checked against
            // the sum. A piece that doesn't fit is dropped whole.
            if (node.text.size() + x.text().size() > kMaxText)
                node.cut = true;
            else
                node.text += x.text();
            break;
        case QXmlStreamReader::EndElement:
            return true;
        // Predefined entities such as &amp; arrive as ordinary characters; this case is for
        // references the reader leaves unresolved.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            *why = kRefused;
            return false;
        default:
            break;
        }
    }
    // The input ended before the end tag. *why stays empty, and read() takes the message from the
    // reader's own error.
    return false;
}

// A text of the file as the bank keeps it, by its format.
QString plainOf(const QString& text, const QString& format) {
    if (format == QLatin1String("plain_text"))
        return text.trimmed();
    if (format == QLatin1String("markdown"))
        return text.trimmed();
    // Everything else is treated as HTML, including a missing format attribute.
    return questionrules::htmlToPlain(text);
}

// Accepts null, so the result of child() can be passed on directly; a missing element gives an
// empty text.
QString textOfElement(const Node* n) {
    if (!n)
        return QString();
    return plainOf(n->innerText(), n->attribute(QLatin1String("format")));
}

// The reason a question of this type is left out. A type not in the table is quoted, cut to 40
// characters to keep the note short.
QString unsupported(const QString& type) {
    static const QHash<QString, QString> kNames = {
        {"matching", "domanda di corrispondenza"},
        {"randomsamatch", "domanda di corrispondenza casuale"},
        {"essay", "domanda a testo libero (saggio)"},
        {"description", "descrizione senza risposte"},
        {"cloze", "domanda a risposte incorporate (cloze)"},
        {"multianswer", "domanda a risposte incorporate (cloze)"},
        {"calculated", "domanda calcolata"},
        {"calculatedsimple", "domanda calcolata"},
        {"calculatedmulti", "domanda calcolata a scelta multipla"},
        {"ddwtos", "domanda a trascinamento"},
        {"ddimageortext", "domanda a trascinamento"},
        {"ddmarker", "domanda a trascinamento"},
        {"gapselect", "domanda a parole mancanti da scegliere"},
        {"ordering", "domanda di ordinamento"},
        {"random", "domanda casuale"},
    };
    const auto it = kNames.constFind(type);
    if (it != kNames.constEnd())
        return *it + QStringLiteral(", che il test non può contenere");
    return QStringLiteral("tipo di domanda «%1» sconosciuto").arg(type.left(40));
}

class Reader {
public:
    QuestionImport result;

    // Handles one complete question element: a category changes the state for those that follow,
    // anything else ends up in result.questions or in result.skipped. line is where the element
    // starts.
    void question(const Node& n, int line) {
        const QString type = n.attribute(QLatin1String("type"));
        if (type == QLatin1String("category")) {
            const Node* c = n.child(QLatin1String("category"));
            // Older files hold the path right in <category>, without <text>.
            const QString path = !c                                ? QString()
                                 : c->child(QLatin1String("text")) ? c->innerText()
                                                                   : c->text;
            m_category = questionrules::lastCategory(path);
            return;
        }
        QuestionEntry e;
        e.line = line;
        e.row.category = m_category;
        QString why;
        QStringList warnings;
        if (type == QLatin1String("multichoice") || type == QLatin1String("truefalse") ||
            type == QLatin1String("shortanswer") || type == QLatin1String("numerical"))
            why = build(n, type, e, warnings);
        else
            why = unsupported(type);
        if (why.isEmpty()) {
            // Tidied first, so that holdProblem() judges the row in the form in which it will be
            // kept.
            questionrules::tidy(e.row);
            why = questionrules::holdProblem(e.row);
        }
        if (!why.isEmpty()) {
            result.skipped.append({line, why});
            return;
        }
        // Warnings are passed on only for a question that is kept; for a skipped one the reason
        // alone is reported.
        for (const QString& w : warnings)
            result.warnings.append({line, w});
        result.questions.append(std::move(e));
    }

private:
    QString m_category;

    // Fills e from the tree and returns an empty string, or returns the reason the question can't
    // be taken. On failure e may be half filled, and question() throws it away.
    static QString build(const Node& n, const QString& type, QuestionEntry& e,
                         QStringList& warnings) {
        BankRow& row = e.row;
        const Node* qt = n.child(QLatin1String("questiontext"));
        if (!qt)
            return QStringLiteral("la domanda non ha testo");
        for (const Node& c : n.children)
            if (c.cut && c.name != QLatin1String("questiontext"))
                return QStringLiteral("un testo della domanda è troppo lungo");
        const QString format = qt->attribute(QLatin1String("format"));
        const QString raw = qt->innerText();
        row.question = plainOf(raw, format);
        // Gets the raw text because the image tag must still be in it, which is no longer so in
        // row.question.
        if (const QString why = picture(*qt, raw, format, e, warnings); !why.isEmpty())
            return why;

        if (const Node* g = n.child(QLatin1String("defaultgrade"))) {
            bool ok = false;
            const double grade = g->text.trimmed().toDouble(&ok);
            // Whole grades from 1 to 32767 are taken: "2.0000000" gives 2, while "2.5", "0" or a
            // text that isn't a number leaves row.weight as it was and warns.
            if (ok && grade == std::floor(grade) && grade >= 1 && grade <= 32767)
                row.weight = int(grade);
            else
                warnings << QStringLiteral("il punteggio «%1» non è un numero intero positivo: la "
                                           "domanda vale 1")
                                .arg(g->text.trimmed().left(20));
        }
        const QString general = textOfElement(n.child(QLatin1String("generalfeedback")));

        QList<Choice> choices;
        // Runs parallel to choices: the entry at an index belongs to the answer at the same index,
        // so both lists must grow together.
        QList<double> tolerances;
        for (const Node* a : n.all(QLatin1String("answer"))) {
            bool ok = false;
            const double fraction = a->attribute(QLatin1String("fraction")).toDouble(&ok);
            const Node* t = a->child(QLatin1String("text"));
            const QString text =
                plainOf(t ? t->text : QString(), a->attribute(QLatin1String("format")));
            // A fraction that is missing or isn't a number counts as 0, that is, as a wrong
            // answer.
            choices.append(
                {text, ok ? fraction : 0, textOfElement(a->child(QLatin1String("feedback")))});
            const Node* tol = a->child(QLatin1String("tolerance"));
            tolerances << (tol ? tol->text.trimmed().toDouble() : 0);
        }
        if (choices.isEmpty())
            return QStringLiteral("la domanda non ha risposte");

        if (type == QLatin1String("truefalse")) {
            int right = -1;
            bool weighted = false;
            if (QString why = questionrules::pickRight(choices, &right, &weighted); !why.isEmpty())
                return why;
            const bool truth =
                choices[right].text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                choices[right].text.compare(QLatin1String("vero"), Qt::CaseInsensitive) == 0;
            // The answers are always stored in this order, whatever the order in the file, so the
            // right one is number 1 or 2. With "false" at 100 the row gets "2".
            row.answers = {QStringLiteral("Vero"), QStringLiteral("Falso")};
            row.correct = truth ? QStringLiteral("1") : QStringLiteral("2");
            // The bank has one hint per question: general feedback comes first, and the right
            // answer's own feedback fills in when there is none.
            row.hint = !general.isEmpty() ? general : choices[right].feedback;
            return QString();
        }
        if (type == QLatin1String("multichoice")) {
            int right = -1;
            bool weighted = false;
            if (QString why = questionrules::pickRight(choices, &right, &weighted); !why.isEmpty())
                return why;
            for (const Choice& c : choices)
                row.answers << c.text;
            // right is an index from 0, the bank counts answers from 1: index 2 is stored as "3".
            row.correct = QString::number(right + 1);
            row.hint = !general.isEmpty() ? general : choices[right].feedback;
            if (weighted)
                warnings << questionrules::weightedWarning(row.question, choices[right].text);
            return QString();
        }
        // Short answer and numerical: the first answer taken in full, else the best one.
        int right = -1;
        // With fractions 50 and 100 this picks the second answer. A lone "*" is passed over
        // because in Moodle it matches any reply and so can't serve as the one right text.
        for (int i = 0; i < choices.size() && right < 0; ++i)
            if (choices[i].fraction == 100 && choices[i].text != QLatin1String("*"))
                right = i;
        for (int i = 0; i < choices.size(); ++i)
            if (right < 0 && choices[i].fraction > 0 && choices[i].text != QLatin1String("*"))
                right = i;
        if (right < 0)
            return QStringLiteral("nessuna risposta è indicata come giusta");
        row.correct = choices[right].text;
        row.hint = !general.isEmpty() ? general : choices[right].feedback;
        if (type == QLatin1String("numerical")) {
            bool ok = false;
            const double value = row.correct.toDouble(&ok);
            if (!ok || !std::isfinite(value))
                return QStringLiteral("«%1» non è un numero").arg(row.correct.left(30));
            row.correct = questionrules::decimalText(value);
            // The bank keeps a single value, so 3.5 with a tolerance of 0.1 becomes plain 3.5 and
            // the loss is reported.
            if (tolerances[right] != 0)
                warnings << QStringLiteral("la tolleranza ±%1 non vale nel test: è giusta solo la "
                                           "risposta %2")
                                .arg(questionrules::decimalText(tolerances[right]), row.correct);
        }
        return QString();
    }

    // The first picture the question's HTML shows from the file itself.
    static QString picture(const Node& qt, const QString& raw, const QString& format,
                           QuestionEntry& e, QStringList& warnings) {
        if (format == QLatin1String("plain_text") || format == QLatin1String("markdown"))
            return QString();
        // Matches only images embedded in the file, marked by @@PLUGINFILE@@; images with another
        // address are ignored. The space required before src keeps attributes such as data-src
        // from matching.
        static const QRegularExpression kImg(
            QStringLiteral("<img[^>]*\\ssrc\\s*=\\s*[\"']@@PLUGINFILE@@/([^\"']+)[\"']"),
            QRegularExpression::CaseInsensitiveOption);
        auto it = kImg.globalMatch(raw);
        if (!it.hasNext())
            return QString();
        const QString name = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        if (it.hasNext())
            warnings << QStringLiteral("la domanda mostra più immagini: il test ne mostra solo "
                                       "una, «%1»")
                            .arg(name.left(60));
        for (const Node* f : qt.all(QLatin1String("file"))) {
            if (f->attribute(QLatin1String("name")) != name)
                continue;
            if (f->attribute(QLatin1String("encoding")) != QLatin1String("base64"))
                return QStringLiteral("l'immagine «%1» non è in base64").arg(name.left(60));
            // Checked before decoding, because a cut text is no longer the whole picture.
            if (f->cut)
                return QStringLiteral("l'immagine «%1» supera %2 MB")
                    .arg(name.left(60))
                    .arg(picturestore::kMaxPictureBytes >> 20);
            QByteArray bytes;
            const QString why = picturestore::decode(f->text, &bytes);
            if (!why.isEmpty())
                return why + QStringLiteral(" («%1»)").arg(name.left(60));
            e.picture = bytes;
            e.pictureName = name;
            return QString();
        }
        return QStringLiteral("l'immagine «%1» manca nel file").arg(name.left(60));
    }
};

} // namespace

// A <quiz tag near the start scores 2. An XML declaration alone scores 1, as other kinds of XML
// begin with it too, and anything else 0. Only the first 4096 characters are looked at.
int MoodleXmlFormat::recognizes(QStringView text) const {
    const QStringView head = text.left(4096).trimmed();
    if (head.contains(QLatin1String("<quiz")))
        return 2;
    return head.startsWith(QLatin1String("<?xml")) ? 1 : 0;
}

// Questions read before a break in the XML are kept. The break becomes the error of the whole
// import only if nothing was imported or skipped before it; otherwise it is one more skipped note,
// with its line.
QuestionImport MoodleXmlFormat::read(const QString& text) const {
    Reader reader;
    QXmlStreamReader x(text);
    QString why;
    int errorLine = 0;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        // Seen here only outside the questions; readNode() makes the same check inside them.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            why = kRefused;
            errorLine = int(x.lineNumber());
            break;
        }
        if (token == QXmlStreamReader::StartElement && x.name() == QLatin1String("question")) {
            // Taken before readNode(), which moves the reader on to the end of the question.
            const int line = int(x.lineNumber());
            Node n;
            int elements = 0;
            if (!readNode(x, n, 1, elements, &why)) {
                errorLine = int(x.lineNumber());
                break;
            }
            reader.question(n, line);
        }
    }
    QuestionImport result = std::move(reader.result);
    if (x.hasError() || !why.isEmpty()) {
        if (why.isEmpty())
            why = QStringLiteral("XML non ben formato (%1)").arg(x.errorString());
        // When the reader itself failed, its position is the one to report, even if a line was
        // noted before.
        if (errorLine == 0 || x.hasError())
            errorLine = int(x.lineNumber());
        if (result.questions.isEmpty() && result.skipped.isEmpty()) {
            result.error = QStringLiteral("riga %1: %2").arg(errorLine).arg(why);
            result.warnings.clear();
        } else {
            result.skipped.append(
                {errorLine, why + QStringLiteral(": il resto del file non è letto")});
        }
    }
    return result;
}

namespace {

QString htmlEscaped(const QString& text) {
    // Escaping comes first, otherwise the <br> tags put in for line breaks would be escaped as
    // well.
    QString s = text.toHtmlEscaped();
    s.replace(u'\n', QLatin1String("<br>"));
    return s;
}

// Plain text is the default format because plainOf() then only trims it when read back, so a "<"
// in a text isn't taken for markup.
void textElement(QXmlStreamWriter& w, const QString& element, const QString& text,
                 const QString& format = QStringLiteral("plain_text")) {
    w.writeStartElement(element);
    w.writeAttribute(QStringLiteral("format"), format);
    w.writeTextElement(QStringLiteral("text"), text);
    w.writeEndElement();
}

// Marks an answer with a fraction of 100 or 0, the values the reading side uses to tell the right
// one.
void answer(QXmlStreamWriter& w, const QString& text, bool right) {
    w.writeStartElement(QStringLiteral("answer"));
    w.writeAttribute(QStringLiteral("fraction"),
                     right ? QStringLiteral("100") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
    w.writeTextElement(QStringLiteral("text"), text);
    textElement(w, QStringLiteral("feedback"), QString());
    w.writeEndElement();
}

} // namespace

// Each row is checked completely before its first element is opened, so a skipped row leaves
// nothing half written. A missing picture or a sound only causes a warning, and the question is
// still written.
QuestionExport MoodleXmlFormat::write(const QList<QuestionEntry>& rows,
                                      const QString& pictureDir) const {
    QuestionExport out;
    QXmlStreamWriter w(&out.bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("quiz"));
    QString category;
    for (const QuestionEntry& e : rows) {
        const BankRow& r = e.row;
        // Counted from 1, with 0 for none. Open questions have no numbered answers and leave it at
        // 0.
        int right = 0;
        if (!r.isOpen()) {
            QString why;
            right = questionrules::rightAnswerNumber(r, &why);
            if (right == 0) {
                out.skipped.append({e.line, why});
                continue;
            }
        }
        if (const QString why = questionrules::holdProblem(r); !why.isEmpty()) {
            out.skipped.append({e.line, why});
            continue;
        }
        // Written only when the category changes, since it applies to all questions after it: rows
        // in A, A, B give two category elements. It comes after the checks, so a skipped row
        // doesn't cause one.
        if (r.category != category) {
            category = r.category;
            w.writeStartElement(QStringLiteral("question"));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
            w.writeStartElement(QStringLiteral("category"));
            w.writeTextElement(QStringLiteral("text"), questionrules::categoryPath(category));
            w.writeEndElement();
            w.writeEndElement();
        }
        QByteArray picture;
        QString pictureName;
        if (!r.image.trimmed().isEmpty()) {
            const QString found =
                pictureDir.isEmpty() ? QString() : filelookup::findNoCase(pictureDir, r.image);
            // A file that isn't found, can't be opened or is over the size limit leaves picture
            // empty, and the type check below then reports it in the same way as a wrong type.
            QFile f(found);
            if (!found.isEmpty() && f.open(QIODevice::ReadOnly) &&
                f.size() <= picturestore::kMaxPictureBytes)
                picture = f.readAll();
            if (picturestore::typeOf(picture).isEmpty()) {
                out.warnings.append({e.line, QStringLiteral("l'immagine «%1» non c'è nella "
                                                            "cartella IMG o non è un PNG, JPEG, "
                                                            "GIF o BMP: esportata senza")
                                                 .arg(r.image)});
                picture.clear();
            } else {
                // The name the bank gives, so that it comes back the same.
                pictureName = QFileInfo(r.image.trimmed()).fileName();
            }
        }
        if (!r.sound.trimmed().isEmpty())
            out.warnings.append({e.line, QStringLiteral("il suono «%1» non si scrive in Moodle "
                                                        "XML")
                                             .arg(r.sound)});
        w.writeStartElement(QStringLiteral("question"));
        w.writeAttribute(QStringLiteral("type"), r.isOpen() ? QStringLiteral("shortanswer")
                                                            : QStringLiteral("multichoice"));
        w.writeStartElement(QStringLiteral("name"));
        // Just a short label, with line breaks folded into spaces; the reading side takes the
        // question from <questiontext> and never looks at this.
        w.writeTextElement(QStringLiteral("text"), r.question.simplified().left(60));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("questiontext"));
        if (picture.isEmpty()) {
            // Attributes must be written right after the start element, before any text or child.
            w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
            w.writeTextElement(QStringLiteral("text"), r.question);
        } else {
            w.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
            const QString src = QString::fromUtf8(QUrl::toPercentEncoding(pictureName));
            // Both values go into one arg() call, which replaces them in a single pass. Chained
            // calls would also look for placeholders in the question's own text, such as "%2".
            w.writeTextElement(QStringLiteral("text"),
                               QStringLiteral("<p>%1</p><p><img src=\"@@PLUGINFILE@@/%2\" "
                                              "alt=\"\"></p>")
                                   .arg(htmlEscaped(r.question), src));
            w.writeStartElement(QStringLiteral("file"));
            // Unencoded, in contrast to the address in src; picture() decodes the address before
            // it compares the two.
            w.writeAttribute(QStringLiteral("name"), pictureName);
            w.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
            w.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            w.writeCharacters(QString::fromLatin1(picture.toBase64()));
            w.writeEndElement();
        }
        w.writeEndElement();
        // The hint goes here because build() prefers general feedback when it fills the hint.
        textElement(w, QStringLiteral("generalfeedback"), r.hint);
        w.writeTextElement(QStringLiteral("defaultgrade"), QString::number(r.weight));
        w.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        if (r.isOpen()) {
            w.writeTextElement(QStringLiteral("usecase"), QStringLiteral("0"));
            answer(w, r.correct, true);
        } else {
            w.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
            // The order is kept fixed, so the answers appear as they are numbered in the bank.
            w.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
            w.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("123"));
            for (int i = 0; i < r.answers.size(); ++i)
                answer(w, r.answers[i], i + 1 == right);
        }
        w.writeEndElement();
        // Counts questions only, not the category elements between them.
        ++out.written;
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}
