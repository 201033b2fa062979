/*
 * Holds a question bank as an editable table while keeping the bytes of the lines left alone.
 * open() cuts the file into slots, with whatever follows the end kept as a tail; m_questionSlots
 * lists the slots that are questions, so a question's index and its slot differ. Edits are pushed
 * as commands on m_undo, and their redo and undo call the private changes, which keep slots, index
 * and model signals in step. bytes() joins it all again, copying raw bytes for unedited lines and
 * encoding edited questions anew.
 */
#include "questions/bankdocument.h"

#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "bank/bankwriter.h"
#include "core/filelookup.h"
#include "core/randomsource.h"
#include "core/textfile.h"
#include "questions/bankrows.h"
#include "questions/questionrules.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

constexpr char16_t kCheck = u'\u2713';

// Stateless makes a character cut short at the end an error, instead of something kept for a next
// call.
bool validUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decoding happens here, not in decode()
    return !utf8.hasError();
}

bool plainAscii(QByteArrayView bytes) {
    // The cast matters: where char is signed, bytes from 0x80 up are negative and would pass for
    // ASCII.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Windows-1252 of a text; nothing when a character has no byte there.
std::optional<QByteArray> encodeCp1252(const QString& text) {
    // The characters of 0x80..0x9F, the only ones apart from Latin-1.
    static const QString high = [] {
        // The table comes from decoding the 32 bytes themselves, so a character's place in it
        // gives its byte back: the euro sign is at 0, hence 0x80.
        char bytes[32];
        for (int b = 0; b < 32; ++b)
            bytes[b] = char(0x80 + b);
        return textfile::decodeCp1252(QByteArrayView(bytes, 32));
    }();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // In these ranges the byte equals the character's code: "à" is 0xE0 in both. The others
        // are looked up in the table.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        const qsizetype at = high.indexOf(c);
        if (at < 0)
            return std::nullopt;
        out.append(char(0x80 + at));
    }
    return out;
}

// Where each line of the bytes starts; lines are cut as the bank loader
// cuts them (CR LF, LF or a lone CR), unit: bytes a character unit takes
// (2 in UTF-16, whose units are read in the order given).
QList<qsizetype> lineStarts(const QByteArray& bytes, qsizetype from, int unit, bool little) {
    auto at = [&](qsizetype i) -> char16_t {
        if (unit == 1)
            return char16_t(static_cast<unsigned char>(bytes[i]));
        const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
        return char16_t(hi << 8 | lo);
    };
    QList<qsizetype> starts;
    // Leaves out an odd byte at the end of UTF-16: with 11 bytes, from 2 and unit 2, n is 10, and
    // at() never reads past the end.
    const qsizetype n = bytes.size() - (bytes.size() - from) % unit;
    qsizetype start = from;
    for (qsizetype i = from; i < n; i += unit) {
        const char16_t c = at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // CR LF is one line end, so its LF is stepped over: "a\r\nb" gives the starts 0 and 3.
        if (c == u'\r' && i + unit < n && at(i + unit) == u'\n')
            i += unit;
        starts << start;
        start = i + unit;
    }
    // A last line without a line end still counts; after a final line end no empty line is added.
    if (start < bytes.size())
        starts << start;
    return starts;
}

QString answersText(const BankRow& row) {
    if (row.isOpen())
        return QStringLiteral("(aperta)");
    // If correct is not a number, ok stays false and no answer gets the mark.
    bool ok = false;
    const int right = row.correct.trimmed().toInt(&ok);
    QStringList parts;
    for (int i = 0; i < row.answers.size(); ++i) {
        QString a = QStringLiteral("%1) %2").arg(i + 1).arg(row.answers[i].simplified());
        if (ok && right == i + 1)
            a += u' ' + QChar(kCheck);
        parts << a;
    }
    return parts.join(QStringLiteral("   "));
}

} // namespace

// The commands reach the document's own changes through this base.
class BankCommand : public QUndoCommand {
public:
    BankCommand(BankDocument& doc, const QString& text) : QUndoCommand(text), m_doc(doc) {}

protected:
    using Slot = BankDocument::Slot;
    void setQuestion(int i, const BankQuestion& q) { m_doc.setQuestion(i, q); }
    void insertSlots(int slot, const QList<Slot>& lines) { m_doc.insertSlots(slot, lines); }
    QList<Slot> removeSlots(int slot, int n) { return m_doc.removeSlots(slot, n); }
    void swapQuestions(int a, int b) { m_doc.swapQuestions(a, b); }
    int questionAt(int slot) const { return m_doc.questionAt(slot); }
    int slotOf(int i) const { return m_doc.m_questionSlots.at(i); }
    void tell(int i) { emit m_doc.questionChanged(i); }
    int count() const { return m_doc.count(); }

    BankDocument& m_doc;
};

namespace {

// Whole has no word of its own and gets the general one at the end.
QString partName(BankDocument::Part part) {
    switch (part) {
    case BankDocument::Part::Text:
        return QStringLiteral("testo");
    case BankDocument::Part::Answers:
        return QStringLiteral("risposte");
    case BankDocument::Part::Right:
        return QStringLiteral("risposta giusta");
    case BankDocument::Part::Weight:
        return QStringLiteral("peso");
    case BankDocument::Part::Image:
        return QStringLiteral("immagine");
    case BankDocument::Part::Sound:
        return QStringLiteral("suono");
    case BankDocument::Part::Hint:
        return QStringLiteral("suggerimento");
    case BankDocument::Part::Category:
        return QStringLiteral("categoria");
    case BankDocument::Part::Whole:
        break;
    }
    return QStringLiteral("domanda");
}

// One part of one question changed.
class EditCommand : public BankCommand {
public:
    // m_after starts as a copy of the question before, so its VAR cell and number stay; only the
    // row is replaced.
    EditCommand(BankDocument& doc, int i, const BankQuestion& before, const BankRow& row,
                BankDocument::Part part)
        : BankCommand(
              doc, QStringLiteral("Modifica %1 della domanda %2").arg(partName(part)).arg(i + 1)),
          m_i(i), m_part(part), m_before(before), m_after(before) {
        setAfter(row);
    }
    // QUndoStack::push() calls redo(), so this makes the first change too. The same holds for the
    // commands below.
    void redo() override {
        setQuestion(m_i, m_after);
        tell(m_i);
    }
    void undo() override {
        setQuestion(m_i, m_before);
        tell(m_i);
    }
    // The stack offers a command for merging only to one with the same id. The other commands keep
    // the default -1, which never merges, so the cast in mergeWith() meets only an EditCommand.
    int id() const override { return 1; }
    // Runs after the other command's redo(). m_before stays, so typing "R", "Ro", "Roma" in one
    // part is undone in one step. The stack does not merge across its clean mark, so the first
    // edit after a save is a step of its own.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const EditCommand*>(other);
        if (o->m_i != m_i || o->m_part != m_part || m_part == BankDocument::Part::Whole)
            return false;
        setAfter(o->m_after.row);
        // The question as merged (with the file's bytes when typed back).
        setQuestion(m_i, m_after);
        // Typed back to what it was: nothing is left to undo.
        setObsolete(m_after.row == m_before.row);
        return true;
    }

private:
    // Without raw bytes there is nothing of the file to copy, and the question has to be written
    // anew.
    void setAfter(const BankRow& row) {
        m_after.row = row;
        // A question put back as the file had it keeps the file's bytes.
        m_after.raw = row == m_before.row ? m_before.raw : QByteArray();
    }

    int m_i;
    BankDocument::Part m_part;
    BankQuestion m_before;
    BankQuestion m_after;
};

// Lines put in at one place of the file.
class InsertCommand : public BankCommand {
public:
    InsertCommand(BankDocument& doc, int slot, QList<Slot> lines, const QString& text)
        : BankCommand(doc, text), m_slot(slot), m_slots(std::move(lines)) {}
    void redo() override {
        insertSlots(m_slot, m_slots);
        // The first question at or after the slot, which is the first one just put in.
        tell(questionAt(m_slot));
    }
    void undo() override {
        const int first = questionAt(m_slot);
        removeSlots(m_slot, int(m_slots.size()));
        // When no question is left, count() - 1 is -1, which stands for none.
        tell(std::min(first, count() - 1));
    }

private:
    int m_slot;
    QList<Slot> m_slots;
};

// The slot is found once, in the constructor: after the removal the same index leads to the next
// question. Undo and redo run in strict order, so the slot is right again each time.
class RemoveCommand : public BankCommand {
public:
    RemoveCommand(BankDocument& doc, int i)
        : BankCommand(doc, QStringLiteral("Elimina la domanda %1").arg(i + 1)), m_i(i),
          m_slot(slotOf(i)) {}
    void redo() override {
        // Kept with its raw bytes, so that undo puts the line back exactly as it was.
        m_removed = removeSlots(m_slot, 1);
        tell(std::min(m_i, count() - 1));
    }
    void undo() override {
        insertSlots(m_slot, m_removed);
        tell(m_i);
    }

private:
    int m_i;
    int m_slot;
    QList<Slot> m_removed;
};

// A swap is its own inverse: undo and redo make the same change and differ only in the question
// they announce.
class MoveCommand : public BankCommand {
public:
    MoveCommand(BankDocument& doc, int from, int to)
        : BankCommand(doc, QStringLiteral("Sposta la domanda %1").arg(from + 1)), m_from(from),
          m_to(to) {}
    void redo() override {
        swapQuestions(m_from, m_to);
        tell(m_to);
    }
    void undo() override {
        swapQuestions(m_from, m_to);
        tell(m_from);
    }

private:
    int m_from;
    int m_to;
};

} // namespace

BankDocument::BankDocument(QObject* parent)
    : QAbstractTableModel(parent), m_undo(std::make_unique<QUndoStack>()) {}

// Defined here, where QUndoStack is a complete type, as the unique_ptr needs in order to delete
// it.
BankDocument::~BankDocument() = default;

// The undo stack goes too, since its commands hold indexes into the old slots. The reset is closed
// before the callers begin their own, so the two never nest.
void BankDocument::reset() {
    beginResetModel();
    m_undo->clear();
    m_path.clear();
    m_readBytes.clear();
    m_encoding = Encoding::Ascii;
    m_lineEnd = QStringLiteral("\r\n");
    m_slots.clear();
    m_tail.clear();
    m_questionSlots.clear();
    endResetModel();
}

// The file is read twice: by the loader for the questions, then as bytes for what must be written
// back unchanged. Every failure returns before reset(), so the open document survives a failed
// open. why is written without a test and must not be null; note may be.
bool BankDocument::open(const QString& path, QString* why, QString* note) {
    auto state = std::make_unique<SharedState>();
    // Weights on and random order off, so that the document gets the file's own weights and order.
    state->UseWeights = 1;
    state->RandomOrder = 0;
    RandomSource random;
    const BankLoadResult result = BankLoader::loadFile(path, *state, random);
    if (!result.read()) {
        *why = result.message;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = BankLoader::unreadableMessage(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *why = BankLoader::unreadableMessage(path, file.errorString());
        return false;
    }

    reset();
    beginResetModel();
    m_path = path;
    m_readBytes = bytes;
    qsizetype from = 0;
    int unit = 1;
    bool little = false;
    // UTF-16 is known by its mark alone. Otherwise the bytes decide: not valid as UTF-8 means
    // Windows-1252, even behind a UTF-8 mark, and pure ASCII is told apart from UTF-8.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        little = bytes.startsWith("\xFF\xFE");
        m_encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        from = 2;
        unit = 2;
    } else {
        const bool mark = bytes.startsWith(textfile::kUtf8Mark);
        from = mark ? 3 : 0;
        const QByteArrayView body = QByteArrayView(bytes).sliced(from);
        if (!validUtf8(body))
            m_encoding = Encoding::Cp1252;
        else if (mark)
            m_encoding = Encoding::Utf8Mark;
        else
            m_encoding = plainAscii(body) ? Encoding::Ascii : Encoding::Utf8;
    }
    QList<qsizetype> starts = lineStarts(bytes, from, unit, little);
    if (!starts.isEmpty())
        starts[0] = 0; // the byte-order mark goes with the first line
    // The file's own line end, for the lines written anew.
    const QString head = textfile::decode(bytes.left(4096));
    // The first line end found sets the style for new lines. With none in these first bytes, the
    // CR LF set by reset() stays.
    for (qsizetype k = 0; k < head.size(); ++k) {
        if (head[k] == u'\r' || head[k] == u'\n') {
            m_lineEnd =
                head.mid(k, 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n") : head.mid(k, 1);
            break;
        }
    }

    // A line past the last start gives the end of the bytes, and so an empty piece rather than a
    // bad index.
    auto byteOfLine = [&](int number) -> qsizetype { // number from 1
        return number - 1 < starts.size() ? starts[number - 1] : bytes.size();
    };
    const QList<BankLoadResult::Line>& lines = result.lines;
    for (int k = 0; k < lines.size(); ++k) {
        const BankLoadResult::Line& l = lines[k];
        const qsizetype begin = byteOfLine(l.number);
        using Kind = BankLoadResult::Line::Kind;
        // From the end of the questions on, the bytes stay in one piece, never cut or changed.
        // Questions over the limit are in there too, and so are not lost on saving.
        if (l.kind == Kind::EndLine || l.kind == Kind::EndQuestion || l.kind == Kind::OverLimit) {
            m_tail = bytes.mid(begin);
            break;
        }
        // A slot reaches to the next line the loader lists, so the slots joined together give
        // every byte before the tail.
        const qsizetype end = k + 1 < lines.size() ? byteOfLine(lines[k + 1].number) : bytes.size();
        Slot slot;
        slot.raw = bytes.mid(begin, end - begin);
        if (l.kind == Kind::Question) {
            const int q = l.question;
            slot.isQuestion = true;
            slot.q.row = bankrows::rowOf(*state, q);
            slot.q.var = state->QuestionVar[q];
            // value() gives an empty text when the row has fewer cells.
            slot.q.number = l.fields.value(14).trimmed();
            // Kept twice: slot.raw is what bytes() copies, q.raw travels with the question through
            // edits and undo.
            slot.q.raw = slot.raw;
        }
        m_slots << slot;
    }
    if (m_slots.isEmpty()) {
        // An empty file: the title row comes first, or the first question
        // would be taken for it.
        Slot title;
        title.raw = encodeLine(bankrows::titleLine(), m_encoding) + lineEnd(m_encoding);
        m_slots << title;
    }
    // Before endResetModel(), as views may ask for the row count as soon as the reset ends.
    reindex();
    endResetModel();
    if (note) {
        note->clear();
        if (result.truncated)
            *note = QStringLiteral("Il test %1 contiene più di %2 domande: si modificano le prime "
                                   "%2, le altre restano nel file come sono, dopo di esse.")
                        .arg(path)
                        .arg(kMaxQuestions);
    }
    return true;
}

// Starts from what reset() leaves: no path, CR LF, Ascii. The undo stack is empty, so the new
// document counts as unmodified until the first edit.
void BankDocument::create(const QString& name) {
    reset();
    beginResetModel();
    Slot title;
    title.raw = encodeLine(bankrows::titleLine(), m_encoding) + lineEnd(m_encoding);
    Slot comment;
    comment.raw = encodeLine(bankrows::commentLine(QStringLiteral("TEST ") + name), m_encoding) +
                  lineEnd(m_encoding);
    m_slots << title << comment;
    m_tail = encodeLine(bankrows::endLine(), m_encoding) + lineEnd(m_encoding);
    reindex();
    endResetModel();
}

// i must be from 0 to count() - 1. The reference points into m_slots, so copy the question before
// changing the slots.
const BankQuestion& BankDocument::question(int i) const {
    return m_slots.at(m_questionSlots.at(i)).q;
}

// Edited questions come in the form they will be saved in, the others as they were loaded.
QList<BankRow> BankDocument::rows() const {
    QList<BankRow> out;
    for (int s : m_questionSlots) {
        const BankQuestion& q = m_slots.at(s).q;
        out << (q.edited() ? stored(q.row) : q.row);
    }
    return out;
}

bool BankDocument::isModified() const { return !m_undo->isClean(); }

// To be called once the bytes are in the file. The clean mark remembers this point: undoing past
// it makes the document modified again, and redoing back to it does not.
void BankDocument::saved(const QByteArray& bytes) {
    m_readBytes = bytes;
    m_undo->setClean();
}

// Needed after slots are put in or taken out. It lists them in ascending order, on which the
// binary search in questionAt() relies.
void BankDocument::reindex() {
    m_questionSlots.clear();
    for (int s = 0; s < m_slots.size(); ++s)
        if (m_slots[s].isQuestion)
            m_questionSlots << s;
}

// Counts the questions before the slot. With questions in slots 2, 3 and 5, slot 3 gives 1, slot 4
// gives 2 and slot 6 gives 3, which is count().
int BankDocument::questionAt(int slot) const {
    const int i = int(std::lower_bound(m_questionSlots.begin(), m_questionSlots.end(), slot) -
                      m_questionSlots.begin());
    return i;
}

int BankDocument::slotForNew(int i) const {
    // In front of question i itself, so comments above that question stay above the new one too.
    if (i < count())
        return m_questionSlots.at(i);
    // After the last question, so comments below it stay below.
    return m_questionSlots.isEmpty() ? int(m_slots.size()) : m_questionSlots.last() + 1;
}

// One more than the highest number, wherever it stands; a cell that is not a number counts as 0.
// With 7, 3 and "x" the next is 8.
QString BankDocument::nextNumber() const {
    int highest = 0;
    for (int s : m_questionSlots)
        highest = std::max(highest, m_slots.at(s).q.number.toInt());
    return QString::number(highest + 1);
}

// Only q changes. slot.raw keeps the file's bytes, which bytes() copies again if the edit is
// undone.
void BankDocument::setQuestion(int i, const BankQuestion& q) {
    m_slots[m_questionSlots.at(i)].q = q;
    emit dataChanged(index(i, 0), index(i, kColumns - 1));
}

void BankDocument::insertSlots(int slot, const QList<Slot>& lines) {
    // Model rows are questions, not slots: lines without a question change the slots but must not
    // announce any row.
    int questions = 0;
    for (const Slot& s : lines)
        questions += s.isQuestion;
    // Taken before the change, since Qt wants beginInsertRows() called while the model still has
    // its old rows.
    const int first = questionAt(slot);
    if (questions > 0)
        beginInsertRows(QModelIndex(), first, first + questions - 1);
    for (int k = 0; k < lines.size(); ++k)
        m_slots.insert(slot + k, lines[k]);
    reindex();
    if (questions > 0) {
        endInsertRows();
        // The numbers below changed.
        emit dataChanged(index(first, kNumber), index(count() - 1, kNumber));
    }
}

QList<BankDocument::Slot> BankDocument::removeSlots(int slot, int n) {
    // Copied before the removal: the command keeps these lines for its undo.
    const QList<Slot> removed = m_slots.mid(slot, n);
    int questions = 0;
    for (const Slot& s : removed)
        questions += s.isQuestion;
    const int first = questionAt(slot);
    if (questions > 0)
        beginRemoveRows(QModelIndex(), first, first + questions - 1);
    m_slots.remove(slot, n);
    reindex();
    if (questions > 0) {
        endRemoveRows();
        // When the last questions went, no row is left below to renumber, and the range would be
        // upside down.
        if (first < count())
            emit dataChanged(index(first, kNumber), index(count() - 1, kNumber));
    }
    return removed;
}

// Whole slots change places, raw bytes included, while comments between them stay. Both hold
// questions, so m_questionSlots stays right without reindex().
void BankDocument::swapQuestions(int a, int b) {
    std::swap(m_slots[m_questionSlots.at(a)], m_slots[m_questionSlots.at(b)]);
    emit dataChanged(index(std::min(a, b), 0), index(std::max(a, b), kColumns - 1));
}

// A row equal to the present one is dropped, so no undo step appears that changes nothing.
void BankDocument::edit(int i, const BankRow& row, Part part) {
    if (i < 0 || i >= count() || question(i).row == row)
        return;
    m_undo->push(new EditCommand(*this, i, question(i), row, part));
}

void BankDocument::insert(int i, const QList<BankRow>& rows, const QString& what) {
    QList<BankQuestion> questions;
    for (const BankRow& r : rows)
        questions << BankQuestion{r, QString(), QString(), QByteArray()};
    insertQuestions(i, questions, what);
}

void BankDocument::insertQuestions(int i, const QList<BankQuestion>& questions,
                                   const QString& what) {
    if (questions.isEmpty())
        return;
    // An index out of range is brought to the nearest end, so a large one appends.
    i = std::clamp(i, 0, count());
    QList<Slot> lines;
    // Numbers run on from the highest in use: after 7, two new questions get 8 and 9.
    int number = nextNumber().toInt();
    for (const BankQuestion& q : questions) {
        Slot s;
        s.isQuestion = true;
        s.q = q;
        // A copied question may bring its original's bytes, which hold the old number; without
        // them it is written anew.
        s.q.raw.clear();
        s.q.number = QString::number(number++);
        lines << s;
    }
    m_undo->push(new InsertCommand(*this, slotForNew(i), lines, what));
}

void BankDocument::remove(int i) {
    if (i < 0 || i >= count())
        return;
    m_undo->push(new RemoveCommand(*this, i));
}

void BankDocument::move(int from, int to) {
    if (from < 0 || to < 0 || from >= count() || to >= count() || from == to)
        return;
    // A move goes one place at a time: the lines between stay.
    if (std::abs(from - to) != 1)
        return;
    m_undo->push(new MoveCommand(*this, from, to));
}

void BankDocument::duplicate(int i) {
    if (i < 0 || i >= count())
        return;
    // The copy keeps the VAR cell of its original, and gets a PRG of its own.
    insertQuestions(i + 1, {question(i)}, QStringLiteral("Duplica la domanda %1").arg(i + 1));
}

// The form in which an edited row is written. rows(), problem() and bytes() all go through it, so
// what is checked is what is saved.
BankRow BankDocument::stored(const BankRow& row) {
    BankRow r = row;
    // CR LF is replaced before the lone CR, or each pair would become two line ends: "a\r\nb\rc"
    // becomes "a\nb\nc".
    auto cell = [](QString t) {
        t = BankWriter::cellText(t);
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(u'\r', u'\n');
        return t;
    };
    r.question.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    questionrules::tidy(r);
    r.question = cell(r.question).trimmed();
    for (QString& a : r.answers)
        a = cell(a);
    r.correct = cell(r.correct);
    r.image = cell(r.image);
    r.sound = cell(r.sound);
    r.hint = cell(r.hint);
    r.category = cell(r.category);
    return r;
}

// An unedited question is never faulted. Otherwise the first problem found is the one given, since
// each later check runs only while why is empty.
QString BankDocument::problem(int i) const {
    const BankQuestion& q = question(i);
    if (!q.edited())
        return QString();
    const BankRow r = stored(q.row);
    QString why = questionrules::holdProblem(r);
    if (why.isEmpty() && !r.isOpen())
        questionrules::rightAnswerNumber(r, &why);
    // Pictures are sought in IMG beside the bank file, so a document without a path skips this
    // check.
    if (why.isEmpty() && !r.image.isEmpty() && !m_path.isEmpty() &&
        filelookup::findNoCase(QFileInfo(m_path).absolutePath() + QStringLiteral("/IMG/"), r.image)
            .isEmpty())
        why = QStringLiteral("l'immagine «%1» non esiste nella cartella IMG").arg(r.image);
    return why;
}

// The line end is encoded like the text: in UTF-16, CR LF takes four bytes.
QByteArray BankDocument::lineEnd(Encoding encoding) const {
    return encodeLine(m_lineEnd, encoding);
}

QByteArray BankDocument::encodeLine(const QString& line, Encoding encoding) const {
    switch (encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        // No byte-order mark is written, as it is not asked for: the file's own mark is in the raw
        // bytes of the first slot.
        QStringEncoder e(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE
                                                       : QStringEncoder::Utf16BE,
                         QStringEncoder::Flag::Stateless);
        return e.encode(line);
    }
    case Encoding::Cp1252:
        if (auto b = encodeCp1252(line))
            return *b;
        return line.toUtf8(); // never asked: bytes() widens such a file first
    case Encoding::Ascii:
    case Encoding::Utf8:
    case Encoding::Utf8Mark:
        break;
    }
    return line.toUtf8();
}

// Works in two passes: the edited lines are made first, to learn whether they fit Windows-1252,
// then the file is put together in the encoding this allows. A null text in fresh means that the
// slot's raw bytes are copied.
QByteArray BankDocument::bytes(bool* widened) const {
    QList<QString> fresh; // the lines written anew, by slot
    fresh.resize(m_slots.size());
    bool fitsCp1252 = true;
    for (int s = 0; s < m_slots.size(); ++s) {
        const Slot& slot = m_slots[s];
        if (slot.isQuestion && slot.q.edited()) {
            fresh[s] = bankrows::questionLine(stored(slot.q.row), slot.q.var, slot.q.number);
            fitsCp1252 = fitsCp1252 && encodeCp1252(fresh[s]).has_value();
        }
    }
    const bool unit2 = m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE;
    // encoding is for the lines written anew; widen tells whether the copied bytes must be turned
    // from Windows-1252 into UTF-8 as well.
    auto assemble = [&](Encoding encoding, bool widen) {
        QByteArray out;
        auto endsLine = [&](const QByteArray& b) {
            // Empty output counts as ended, so no line end is put before the first piece.
            if (b.isEmpty())
                return true;
            if (unit2 && b.size() >= 2) {
                // The low byte of the last unit: LF is 0A 00 in little endian and 00 0A in big
                // endian.
                const char c = m_encoding == Encoding::Utf16LE ? b[b.size() - 2] : b.back();
                return c == '\n' || c == '\r';
            }
            return b.back() == '\n' || b.back() == '\r';
        };
        auto append = [&](QByteArray piece) {
            if (widen) {
                // The mark is set aside and put back as it is; decoded as Windows-1252, its three
                // bytes would become three characters of text.
                const bool mark = piece.startsWith(textfile::kUtf8Mark);
                piece = (mark ? QByteArray(textfile::kUtf8Mark) : QByteArray()) +
                        textfile::decodeCp1252(QByteArrayView(piece).sliced(mark ? 3 : 0)).toUtf8();
            }
            // The file's last line may lack a line end and now have others after it; without this
            // they would run together.
            if (!endsLine(out))
                out += lineEnd(encoding);
            out += piece;
        };
        for (int s = 0; s < m_slots.size(); ++s) {
            if (fresh[s].isNull()) {
                append(m_slots[s].raw);
            } else {
                if (!endsLine(out))
                    out += lineEnd(encoding);
                out += encodeLine(fresh[s], encoding) + lineEnd(encoding);
            }
        }
        // A document with no tail gets an end line here, even if nothing was edited.
        if (m_tail.isEmpty()) {
            if (!endsLine(out))
                out += lineEnd(encoding);
            out += encodeLine(bankrows::endLine(), encoding) + lineEnd(encoding);
        } else {
            append(m_tail);
        }
        return out;
    };
    if (widened)
        *widened = false;
    // The other encodings can hold any new character, so these files keep theirs.
    if (m_encoding != Encoding::Cp1252)
        return assemble(m_encoding, false);
    QByteArray out;
    if (fitsCp1252) {
        out = assemble(Encoding::Cp1252, false);
        // Still no UTF-8, or the loader would read every line as such.
        const QByteArrayView body =
            out.startsWith(textfile::kUtf8Mark) ? QByteArrayView(out).sliced(3) : out;
        // Windows-1252 bytes can happen to be valid UTF-8: "Ã©" is C3 A9, which would be read back
        // as "é". Pure ASCII reads the same either way and may stay.
        if (!validUtf8(body) || plainAscii(body))
            return out;
    }
    // The whole file becomes UTF-8: unedited lines keep their text but not their bytes, and the
    // caller is told.
    if (widened)
        *widened = true;
    return assemble(Encoding::Utf8, true);
}

// A table has no children, so a valid parent gets 0.
int BankDocument::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int BankDocument::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant BankDocument::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const int i = index.row();
    const BankQuestion& q = question(i);
    // Worked out each time a view asks, and for an edited question with a picture that can mean a
    // look into the folder; keep problem() quick.
    if (role == Qt::ForegroundRole)
        return problem(i).isEmpty() ? QVariant() : QVariant(QColor(Qt::red));
    if (role == Qt::ToolTipRole) {
        const QString why = problem(i);
        return why.isEmpty() ? QVariant(q.row.question) : QVariant(why);
    }
    if (role != Qt::DisplayRole)
        return {};
    const BankRow& r = q.row;
    switch (index.column()) {
    case kNumber:
        // The position in the list, not the number cell of the file. That is why insertSlots() and
        // removeSlots() refresh this column for the rows below.
        return i + 1;
    case kText:
        return r.question.simplified();
    case kAnswers:
        return answersText(r);
    case kRight:
        return r.correct.simplified();
    case kWeight:
        return r.weight;
    case kCategory:
        return r.category;
    default:
        break;
    }
    return {};
}

QVariant BankDocument::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must match the column constants used in data().
    static const char* const titles[kColumns] = {"N.",     "Domanda", "Risposte",
                                                 "Giusta", "Peso",    "Categoria"};
    return section >= 0 && section < kColumns ? QString::fromUtf8(titles[section]) : QString();
}
