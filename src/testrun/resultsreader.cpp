#include "testrun/resultsreader.h"

#include "app/sharedstate.h"
#include "core/numrules.h"
#include "core/textfile.h"

#include <algorithm>
#include <bit>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString withoutLeadingBlanks(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && isBlank(s.at(i)))
        ++i;
    return s.mid(i);
}

// Blanks are ASCII, so the bytes of a line tell as well as its text.
bool allBlank(QByteArrayView s) {
    for (char c : s)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// A whole number as the program writes it: blanks, a sign, at most four
// digits, blanks. kNotPlain for any other line: the full rules decide then.
// (A plain int: a small optional returned here cost more than the reading.)
constexpr int kNotPlain = -100000;

inline int plainWhole(QByteArrayView s) {
    const char* p = s.data();
    // " 3 ", as most are.
    if (s.size() == 3 && p[0] == ' ' && p[2] == ' ' && unsigned(p[1] - '0') < 10)
        return p[1] - '0';
    const char* const end = p + s.size();
    while (p != end && *p == ' ')
        ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    int value = 0;
    int digits = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 4)
            return kNotPlain;
        value = value * 10 + (*p - '0');
    }
    while (p != end && *p == ' ')
        ++p;
    if (digits == 0 || p != end)
        return kNotPlain;
    return negative ? -value : value;
}

enum class Passing { Passed, NotPlain, RanOut };

// Passes one record written as the program writes it, finding its line
// ends straight in the bytes at hand: Passed, with its number of lines and
// where the line after it starts, when every line looked at is plain (the
// student not empty, the question count, right answers, weights and given
// answers whole numbers as the program writes them, and in strict mode the
// score, grade and maximum numbers too); RanOut when the record goes on past
// the bytes at hand (or too near their end).
Passing passPlainRecord(const char* d, qsizetype n, qsizetype from, bool strict, qsizetype* lines,
                        qsizetype* next) {
    qsizetype block = from & ~qsizetype(63);
    // Blocks are gone through while a byte follows them, so that the LF of
    // a CR LF at a block's end is always there.
    if (block + 64 >= n)
        return Passing::RanOut;
    bool ranOut = false;
    quint64 bits = TextLineReader::lineEndsAt(d, block) & (~quint64(0) << (from - block));
    auto nextEnd = [&](qsizetype& end) {
        while (!bits) {
            block += 64;
            if (block + 64 >= n) {
                ranOut = true;
                return false;
            }
            bits = TextLineReader::lineEndsAt(d, block);
        }
        end = block + qsizetype(std::countr_zero(bits));
        bits &= bits - 1;
        return true;
    };
    // Where the line after the one that ends at `end` starts.
    auto after = [d](qsizetype end) {
        return end + 1 + qsizetype(d[end] == '\r' && d[end + 1] == '\n');
    };
    auto line = [d](qsizetype start, qsizetype end) {
        return QByteArrayView(d + start, end - start);
    };
    // The head: student, question count, right answers, score, grade,
    // maximum (each variable the end of its line).
    qsizetype student = 0;
    qsizetype questions = 0;
    qsizetype rightAnswers = 0;
    const auto notPassed = [&ranOut] { return ranOut ? Passing::RanOut : Passing::NotPlain; };
    if (!nextEnd(student) || student == from || !nextEnd(questions))
        return notPassed();
    const int count = plainWhole(line(after(student), questions));
    if (count < 0 || count > SharedState::kMaxQuestions || !nextEnd(rightAnswers) ||
        plainWhole(line(after(questions), rightAnswers)) == kNotPlain)
        return notPassed();
    qsizetype last = rightAnswers;
    for (int k = 3; k < 6; ++k) {
        qsizetype end = 0;
        if (!nextEnd(end))
            return notPassed();
        if (strict) {
            // Score and grade may be empty.
            const QByteArrayView l = line(after(last), end);
            if (!(k < 5 && allBlank(l)) && numrules::isPlainNumber(l) != std::optional<bool>(true))
                return Passing::NotPlain;
        }
        last = end;
    }
    // Five lines a question: question and answer texts, weight, given
    // answer, right answer.
    for (int q = 0; q < count; ++q) {
        qsizetype text = 0;
        qsizetype answer = 0;
        qsizetype weight = 0;
        qsizetype given = 0;
        if (!nextEnd(text) || !nextEnd(answer) || !nextEnd(weight) || !nextEnd(given) ||
            !nextEnd(last))
            return notPassed();
        if (plainWhole(line(after(answer), weight)) == kNotPlain ||
            plainWhole(line(after(weight), given)) == kNotPlain)
            return Passing::NotPlain;
    }
    *lines = 6 + 5 * qsizetype(count);
    *next = after(last);
    return Passing::Passed;
}

} // namespace

ResultsReader::ResultsReader(QStringList lines, Mode mode)
    : m_lines(std::move(lines)), m_mode(mode) {}

ResultsReader::ResultsReader(TextLineReader lines, Mode mode)
    : m_lines(std::move(lines)), m_mode(mode) {}

std::optional<ResultsReader> ResultsReader::fromFile(const QString& path, Mode mode,
                                                     QString* problem) {
    auto lines = TextLineReader::open(path, problem);
    if (!lines)
        return std::nullopt;
    return ResultsReader(std::move(*lines), mode);
}

bool ResultsReader::damaged(int line, const QString& what) {
    m_problem = QStringLiteral("riga %1: %2").arg(line).arg(what);
    return false;
}

// A line that NumText reads as a number; most are plain digits, looked at
// as bytes.
bool ResultsReader::holdsNumber(qsizetype index) const {
    if (const std::optional<bool> plain = numrules::isPlainNumber(m_lines.bytes(index)))
        return *plain;
    return NumText::text(m_lines.text(index)).readsAsNumber();
}

bool ResultsReader::readHeader(Header& header) {
    if (!m_lines.has(0)) {
        return damaged(1, QStringLiteral("il file è vuoto."));
    }
    qsizetype firstText = 0;
    while (m_lines.has(firstText) && allBlank(m_lines.bytes(firstText)))
        ++firstText;
    if (!m_lines.has(firstText)) {
        m_pos = m_lines.lineCount();
        return damaged(1, QStringLiteral("il file non ha intestazione: contiene solo righe "
                                         "vuote."));
    }
    if (!m_lines.has(3)) {
        m_pos = m_lines.lineCount();
        return damaged(int(m_lines.lineCount()) + 1,
                       QStringLiteral("l'intestazione (classe, riga vuota, data, test) è "
                                      "incompleta."));
    }
    // The bank name names the file the next test appends to: a control
    // character there (a NUL would cut the name short) is damage.
    QString text[4];
    for (int i : {0, 2, 3}) {
        text[i] = m_lines.text(i);
        if (std::any_of(text[i].cbegin(), text[i].cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; })) {
            // Nothing more is read: the place is past the last line.
            for (qsizetype n = 4; m_lines.has(n); ++n)
                m_lines.release(n);
            m_pos = m_lines.lineCount();
            return damaged(i + 1,
                           QStringLiteral("l'intestazione contiene caratteri di controllo."));
        }
    }
    header.className = withoutLeadingBlanks(text[0]);
    header.exerciseDate = withoutLeadingBlanks(text[2]);
    header.testName = withoutLeadingBlanks(text[3]);
    m_pos = 4;
    return true;
}

bool ResultsReader::resume(const Place& place) {
    m_problem.clear();
    m_pos = place.mark.line;
    m_records = place.records;
    return m_lines.seek(place.mark);
}

ResultsReader::Next ResultsReader::next(Record& out) { return read(&out); }

// Most records are as the program wrote them: their line ends are found
// straight in the bytes read, the lines that must be numbers glanced at on
// the way. Anything out of the ordinary (an empty student line, a number not
// written as the program writes one, the end of the file) leaves the record
// to the full reading, which then says exactly what it found.
ResultsReader::Next ResultsReader::skip() {
    if (!m_problem.isEmpty() || m_pos == 0)
        return read(nullptr);
    m_lines.release(m_pos);
    const char* data = nullptr;
    qsizetype size = 0;
    qsizetype from = 0;
    // Lines already looked at one by one are left to the full reading too.
    if (m_lines.nextLine() != m_pos || !m_lines.bytesRead(&data, &size, &from))
        return read(nullptr);
    for (;;) {
        qsizetype lines = 0;
        qsizetype next = 0;
        switch (passPlainRecord(data, size, from, m_mode == Mode::Strict, &lines, &next)) {
        case Passing::Passed:
            m_lines.passLines(lines, next);
            m_pos += lines;
            ++m_records;
            return Next::Record;
        case Passing::NotPlain:
            return read(nullptr);
        case Passing::RanOut:
            if (!m_lines.readOn() || !m_lines.bytesRead(&data, &size, &from))
                return read(nullptr);
        }
    }
}

ResultsReader::Next ResultsReader::read(Record* out) {
    if (!m_problem.isEmpty())
        return Next::Damaged;
    if (m_pos == 0) {
        Header ignored;
        if (!readHeader(ignored))
            return Next::Damaged;
    }
    m_lines.release(m_pos);

    // Only empty lines left: a file saved with a trailing blank line ends here.
    qsizetype rest = m_pos;
    while (m_lines.has(rest) && m_lines.bytes(rest).isEmpty())
        ++rest;
    if (!m_lines.has(rest)) {
        m_pos = rest;
        return Next::End;
    }

    const qsizetype start = m_pos;
    const int recordNo = m_records + 1;
    auto lineNo = [](qsizetype index) { return int(index) + 1; };
    auto cutShort = [&]() {
        damaged(lineNo(m_lines.lineCount()),
                QStringLiteral("il file finisce a metà del record %1 (iniziato alla riga %2).")
                    .arg(recordNo)
                    .arg(lineNo(start)));
        return Next::Damaged;
    };

    // A whole number that must fit 16 bits; strict mode wants nothing else on the line.
    auto whole = [&](qsizetype index, const QString& field, qint16* value) {
        if (m_mode == Mode::Strict && !holdsNumber(index))
            return damaged(
                lineNo(index),
                QStringLiteral("%1: \"%2\" non è un numero.").arg(field, m_lines.text(index)));
        const auto v = numrules::toInt16(numrules::leadingNumberOfBytes(m_lines.bytes(index)));
        if (!v)
            return damaged(
                lineNo(index),
                QStringLiteral("%1: %2 è fuori misura.").arg(field, m_lines.text(index)));
        *value = *v;
        return true;
    };
    // Score and grade: an empty line is an empty value.
    auto exact = [&](qsizetype index, const QString& field, NumText* value) {
        const QByteArrayView s = m_lines.bytes(index);
        if (allBlank(s)) {
            *value = NumText();
            return true;
        }
        if (m_mode == Mode::Strict && !holdsNumber(index))
            return damaged(
                lineNo(index),
                QStringLiteral("%1: \"%2\" non è un numero.").arg(field, m_lines.text(index)));
        *value = NumText::number(numrules::leadingNumberOfBytes(s));
        return true;
    };

    if (!m_lines.has(start + 5))
        return cutShort();

    Record r;
    r.line = lineNo(start);
    if (!whole(start + 1, QStringLiteral("numero di domande"), &r.questionCount) ||
        !whole(start + 2, QStringLiteral("risposte esatte"), &r.correctCount) ||
        !exact(start + 3, QStringLiteral("punteggio"), &r.score) ||
        !exact(start + 4, QStringLiteral("voto"), &r.grade))
        return Next::Damaged;
    // The maximum is a sum of weights: read as a number, not cut to 16 bits.
    if (m_mode == Mode::Strict && !holdsNumber(start + 5)) {
        damaged(lineNo(start + 5), QStringLiteral("punteggio massimo: \"%1\" non è un numero.")
                                       .arg(m_lines.text(start + 5)));
        return Next::Damaged;
    }
    r.maxScore = NumText::number(numrules::leadingNumberOfBytes(m_lines.bytes(start + 5)));

    if (r.questionCount < 0 || r.questionCount > SharedState::kMaxQuestions) {
        damaged(lineNo(start + 1), QStringLiteral("il numero di domande %1 non è tra 0 e %2.")
                                       .arg(r.questionCount)
                                       .arg(SharedState::kMaxQuestions));
        return Next::Damaged;
    }
    const qsizetype end = start + 6 + 5 * qsizetype(r.questionCount);
    if (!m_lines.has(end - 1))
        return cutShort();
    // A record ends with the end of its last line: without it, the writer
    // stopped inside that line, and what reads as a whole record is not.
    if (!m_lines.has(end) && m_lines.lastLineCut())
        return cutShort();

    if (out) {
        r.student = withoutLeadingBlanks(m_lines.text(start));
        r.questions.resize(r.questionCount);
    }
    qsizetype at = start + 6;
    for (int i = 0; i < r.questionCount; ++i, at += 5) {
        Question scratch;
        Question& q = out ? r.questions[i] : scratch;
        if (!whole(at + 2, QStringLiteral("peso"), &q.weight) ||
            !whole(at + 3, QStringLiteral("risposta data"), &q.given))
            return Next::Damaged;
        if (!out)
            continue;
        q.text = m_lines.text(at);
        q.answerText = m_lines.text(at + 1);
        const QByteArrayView c = m_lines.bytes(at + 4);
        if (c.isEmpty())
            q.correct = NumText();
        else if (holdsNumber(at + 4))
            q.correct = NumText::number(numrules::leadingNumberOfBytes(c));
        else
            q.correct = NumText::text(m_lines.text(at + 4));
    }

    m_pos = at;
    ++m_records;
    if (out)
        *out = std::move(r);
    return Next::Record;
}
