#include "bank/bankloader.h"

#include "app/sharedstate.h"
#include "core/filelookup.h"
#include "core/numrules.h"
#include "core/randomsource.h"
#include "core/sheetrows.h"
#include "core/textfile.h"

#include <QFile>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Line = BankLoadResult::Line;
using Kind = BankLoadResult::Line::Kind;

constexpr int kFields = 15;
constexpr int kMaxAnswers = 5;
// 500 questions of a few thousand characters each fit many times over.
constexpr qint64 kMaxBankBytes = qint64(64) << 20;

// Field positions in a record, from 0.
enum Field {
    kText = 0,
    kDeclared = 1,
    kFirstAnswer = 2,
    kCorrect = 7,
    kWeight = 8,
    kImage = 9,
    kSound = 10,
    kVar = 11,
    kHint = 12,
    kCategory = 13,
    kNumber = 14,
};

bool isBlank(QStringView s) { return s.trimmed().isEmpty(); }

// The text without its tabs, into out.
void dropTabs(QStringView s, QString& out) {
    out.resize(s.size());
    QChar* to = out.data();
    for (QChar c : s) {
        *to = c;
        to += c != u'\t';
    }
    out.truncate(to - out.constData());
}

// Characters marked in a compare mask of eight 16-bit characters (two bits
// each), counted without a library call.
inline int marked(unsigned bits) {
    unsigned x = bits & 0x5555u; // one bit a character
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return int((x + (x >> 8)) & 0x1Fu);
}

// The first "|" in data[from, n), or n; *tabs: the tabs before it.
qsizetype barAndTabs(const char16_t* data, qsizetype from, qsizetype n, qsizetype* tabs) {
    qsizetype i = from;
    qsizetype count = 0;
#ifdef __SSE2__
    const __m128i bar = _mm_set1_epi16(u'|');
    const __m128i tab = _mm_set1_epi16(u'\t');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // Two bits a character.
        const auto bars = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, bar)));
        const auto tabBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, tab)));
        if (bars) {
            const int at = std::countr_zero(bars);
            *tabs = count + marked(tabBits & ((1u << at) - 1));
            return i + at / 2;
        }
        count += marked(tabBits);
    }
#endif
    for (; i < n && data[i] != u'|'; ++i)
        count += data[i] == u'\t';
    *tabs = count;
    return i;
}

// The fifteen fields of a record as they stand once the cells are joined:
// views of the row, or of a text of their own when tabs inside a field were
// dropped. A row that runs out of bars gives its remaining text to the field
// at hand and leaves the fields after it absent, so nothing spills into the
// next question. Strings are made only for the fields that are kept.
class Fields {
public:
    Fields() = default;
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    // The row: a line of the file whose tabs do not count (tabs is true), or
    // a row already joined from quoted cells. After its first character, each
    // field runs to the next "|".
    void parse(QStringView row, bool tabs);

    QStringView operator[](int i) const { return m_view[size_t(i)]; }
    // The field as a string: "" when empty, null when absent.
    QString string(int i) const {
        if (!m_present[size_t(i)])
            return QString();
        if (m_view[size_t(i)].isEmpty())
            return QStringLiteral("");
        if (m_ownText[size_t(i)])
            return m_own[size_t(i)];
        return m_view[size_t(i)].toString();
    }
    QStringList list() const {
        QStringList out;
        out.reserve(kFields);
        for (int i = 0; i < kFields; ++i)
            out.append(string(i));
        return out;
    }
    int closed() const { return m_closed; }

private:
    std::array<QStringView, kFields> m_view;
    std::array<QString, kFields> m_own;
    std::array<bool, kFields> m_present{};
    std::array<bool, kFields> m_ownText{};
    int m_closed = 0;
};

void Fields::parse(QStringView row, bool tabs) {
    m_closed = 0;
    qsizetype pos = 0;
    while (tabs && pos < row.size() && row.at(pos) == u'\t')
        ++pos;
    if (pos < row.size()) {
        ++pos; // the first character
    } else {
        row = QStringView(); // nothing but tabs: an empty row
        pos = 0;
    }
    const auto* data = reinterpret_cast<const char16_t*>(row.data());
    const qsizetype n = row.size();
    for (int i = 0; i < kFields; ++i) {
        const size_t f = size_t(i);
        if (pos > n) {
            m_present[f] = false;
            m_view[f] = QStringView();
            continue;
        }
        qsizetype tabCount = 0;
        const qsizetype bar = barAndTabs(data, pos, n, &tabCount);
        m_present[f] = true;
        m_ownText[f] = false;
        if (!tabs) {
            m_view[f] = row.sliced(pos, bar - pos);
        } else {
            // The text between the tabs around the field; a tab inside it
            // is dropped.
            qsizetype first = pos;
            qsizetype end = bar;
            while (first < end && data[first] == u'\t')
                ++first;
            while (end > first && data[end - 1] == u'\t')
                --end;
            const QStringView text = row.sliced(first, end - first);
            if (tabCount > (first - pos) + (bar - end)) {
                dropTabs(text, m_own[f]);
                m_ownText[f] = true;
                m_view[f] = m_own[f];
            } else {
                m_view[f] = text;
            }
        }
        if (bar < n)
            ++m_closed;
        pos = bar + 1;
    }
}

// The first few characters of the row, tabs left out, in the caller's buffer.
constexpr qsizetype kHeadLength = 6; // "| FINE"
QStringView rowStart(QStringView row, bool tabs, std::array<QChar, kHeadLength>& buffer) {
    if (!tabs)
        return row.first(std::min(row.size(), kHeadLength));
    qsizetype n = 0;
    for (qsizetype k = 0; k < row.size() && n < kHeadLength; ++k)
        if (row.at(k) != u'\t')
            buffer[size_t(n++)] = row.at(k);
    return QStringView(buffer.data(), n);
}

// NUM.RSP as the leading number, kept within the five answer columns: a
// count above 5 reads as 5 and a negative one as 0 (an open question).
double declaredCount(QStringView field) {
    const double d = numrules::leadingNumber(field);
    if (!(d >= 0))
        return 0;
    return std::min<double>(d, kMaxAnswers);
}

// PESO rounded halves to even and held to the 16-bit range.
qint16 weightOf(QStringView field) {
    const double w = numrules::roundHalfEven(numrules::leadingNumber(field));
    if (std::isnan(w))
        return 0;
    if (w >= std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (w <= std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return qint16(w);
}

bool holdsMoreThanBars(QStringView line) {
    for (QChar c : line)
        if (c != u'|' && !c.isSpace())
            return true;
    return false;
}

// The answers of question q in a random order; the right answer follows its
// text to its new place. A right answer that names no answer stays as it is.
void shuffleAnswersOf(SharedState& state, int q, RandomSource& random) {
    const int n = std::min<int>(state.AnswerCount[q].toInt16(), kMaxAnswers);
    if (n <= 0)
        return;
    std::array<int, kMaxAnswers + 1> order{};
    unsigned taken = 0; // bit r: answer r has its place
    for (int j = 1; j <= n; ++j) {
        int r = 0;
        do
            r = random.draw(n);
        while (taken >> r & 1u);
        taken |= 1u << r;
        order[j] = r;
    }
    // order is a permutation: every answer moves once.
    std::array<QString, kMaxAnswers + 1> buffer;
    auto& answers = state.AnswerText[q];
    for (int j = 1; j <= n; ++j)
        buffer[j] = std::move(answers[j]);
    for (int j = 1; j <= n; ++j)
        answers[j] = std::move(buffer[order[j]]);
    bool numeric = false;
    const double correct = state.CorrectAnswer[q].toDouble(&numeric);
    for (int j = 1; numeric && j <= n; ++j) {
        if (correct == order[j]) {
            state.CorrectAnswer[q] = NumText::int16(qint16(j));
            break;
        }
    }
}

// Question q from its fields; text(i) gives field i as a string.
template <typename Text>
void store(SharedState& state, int q, const Fields& f, double declared, Text&& text,
           RandomSource& random) {
    state.QuestionText[q] = text(kText).trimmed();
    state.AnswerCount[q] = NumText::number(declared);
    for (int i = 1; i <= declared; ++i) {
        state.AnswerText[q][i] = text(kFirstAnswer + i - 1);
        if (!isBlank(f[kFirstAnswer + i - 1]))
            state.AnswerCount[q] = NumText::int16(qint16(i));
    }
    state.CorrectAnswer[q] = NumText::text(text(kCorrect));
    state.QuestionWeight[q] = state.UseWeights == 0 ? qint16(1) : weightOf(f[kWeight]);
    state.ImageFile[q] = text(kImage);
    state.SoundFile[q] = text(kSound);
    state.QuestionVar[q] = text(kVar);
    state.HintText[q] = text(kHint);
    state.Category[q] = text(kCategory);
    state.QuestionNumber[q] = NumText::number(numrules::leadingNumber(f[kNumber]));
    if (state.RandomOrder == 1)
        shuffleAnswersOf(state, q, random);
}

// Why a record is not a question, or Question when it is one (FINE aside);
// *declared: its NUM.RSP, once worked out.
Kind classify(const Fields& f, double* declaredOut) {
    bool allBlank = true;
    for (int i = 0; i < kFields && allBlank; ++i)
        allBlank = isBlank(f[i]);
    if (allBlank)
        return Kind::Empty;
    const double declared = declaredCount(f[kDeclared]);
    *declaredOut = declared;
    bool anyAnswer = false;
    for (int i = 1; i <= declared; ++i)
        anyAnswer = anyAnswer || !isBlank(f[kFirstAnswer + i - 1]);
    if (f[kCorrect].isEmpty() && !anyAnswer)
        return Kind::Dropped;
    const QStringView text = f[kText].trimmed();
    if (text.isEmpty())
        return Kind::BlankText;
    if (text.startsWith(u'*'))
        return Kind::StarredText;
    if (text.size() == 4 && text.compare(QLatin1String("FINE"), Qt::CaseInsensitive) == 0)
        return Kind::EndQuestion;
    return Kind::Question;
}

} // namespace

QString BankLoader::unreadableMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Impossibile leggere il test %1: %2")
        .arg(path,
             reason.isEmpty() ? QStringLiteral("il file non esiste o non è leggibile.") : reason);
}

void BankLoader::shuffleAnswers(SharedState& state, int q, RandomSource& random) {
    shuffleAnswersOf(state, q, random);
}

BankLoadResult BankLoader::load(SharedState& state, RandomSource& random,
                                const std::function<void(int)>& onCount, Detail detail) {
    random.seedFromClock();
    BankLoadResult result;
    if (state.TestName.isEmpty())
        return result;
    const QString fileName = state.TestName + QStringLiteral(".XLS");
    for (QChar c : state.TestName) {
        if (c.category() == QChar::Other_Control) {
            // A NUL would cut the name short and pick another file.
            result.status = BankLoadResult::Status::Unreadable;
            result.path = state.TestDir + fileName;
            result.message = unreadableMessage(
                result.path, QStringLiteral("il nome contiene caratteri di controllo."));
            return result;
        }
    }
    const QString path = filelookup::findNoCase(state.TestDir, fileName);
    if (path.isEmpty()) {
        result.status = BankLoadResult::Status::Unreadable;
        result.path = state.TestDir + fileName;
        result.message = unreadableMessage(result.path);
        return result;
    }
    return loadFile(path, state, random, onCount, detail);
}

namespace {

// The rows of a decoded text, for a file whose rows may hold quoted cells
// (or that was UTF-16).
class TextRows {
public:
    explicit TextRows(QString text)
        : m_text(std::move(text)), m_lines(textfile::splitLineViews(m_text)),
          m_quotes(m_text.contains(u'"')) {}

    bool has(qsizetype i) const { return i < m_lines.size(); }
    QStringView line(qsizetype i) const { return m_lines.at(i); }
    // Row i as the teacher typed it: its cells without the tabs between
    // them (*tabs: the tabs are still there, to be skipped) and without the
    // quotes a spreadsheet program puts around a cell; *used: the lines it
    // takes.
    QStringView row(qsizetype i, qsizetype* used, bool* tabs) {
        *used = 1;
        *tabs = true;
        const QStringView line = m_lines.at(i);
        if (!m_quotes || !line.contains(u'"'))
            return line;
        if (!m_lineStrings) {
            m_lineStrings.emplace();
            m_lineStrings->reserve(m_lines.size());
            for (QStringView l : m_lines)
                m_lineStrings->append(l.toString());
        }
        m_unquoted = sheetrows::joinedRow(*m_lineStrings, i, used);
        *tabs = false;
        return m_unquoted;
    }

private:
    QString m_text;
    QList<QStringView> m_lines;
    bool m_quotes;
    std::optional<QStringList> m_lineStrings; // made only for a row with quoted cells
    QString m_unquoted;                       // the row at hand when it was quoted
};

// The rows of an 8-bit file without quotes, read in turn straight from its
// bytes: a row is made text only while it is looked at.
class ByteRows {
public:
    explicit ByteRows(QByteArrayView body) : m_lines(body) {}

    bool has(qsizetype i) {
        while (m_at < i) {
            if (!m_lines.next(&m_bytes))
                return false;
            ++m_at;
            m_textAt = -1;
        }
        return m_at == i;
    }
    QStringView line(qsizetype i) {
        if (m_textAt != i) {
            m_text = m_lines.text(m_bytes, m_buffer);
            m_textAt = i;
        }
        return m_text;
    }
    QStringView row(qsizetype i, qsizetype* used, bool* tabs) {
        *used = 1;
        *tabs = true;
        return line(i);
    }

private:
    textfile::ByteLines m_lines;
    qsizetype m_at = -1;
    QByteArrayView m_bytes;
    QString m_buffer;
    QStringView m_text;
    qsizetype m_textAt = -1;
};

template <typename Rows>
void readRows(Rows& rows, BankLoadResult& result, SharedState& state, RandomSource& random,
              const std::function<void(int)>& onCount, BankLoader::Detail detail) {
    Fields fields;
    const bool lineDetail = detail == BankLoader::Detail::Lines;
    int q = 1;
    qsizetype i = 0;
    qsizetype used = 1;
    for (; rows.has(i); i += used) {
        Line entry;
        double declared = 0;
        bool tabs = true;
        const QStringView row = rows.row(i, &used, &tabs);
        if (i == 0) {
            entry.number = 1;
            entry.kind = Kind::Title;
            if (lineDetail)
                result.lines.append(std::move(entry));
            continue;
        }
        std::array<QChar, kHeadLength> headBuffer;
        const QStringView head = rowStart(row, tabs, headBuffer);
        // Only a row that opens with "|" and then "*", "F" or a blank can be
        // a comment or an end line.
        const QChar second = head.size() >= 2 && head.front() == u'|' ? head.at(1) : QChar();
        const bool marked = second == u'*' || second == u'F' || second == u'f' || second == u' ';
        if (marked && head.startsWith(QLatin1String("|*"))) {
            entry.kind = Kind::Comment;
        } else if (marked && (head.startsWith(QLatin1String("|FINE"), Qt::CaseInsensitive) ||
                              head.startsWith(QLatin1String("| FINE"), Qt::CaseInsensitive))) {
            entry.kind = Kind::EndLine;
        } else {
            fields.parse(row, tabs);
            entry.kind = classify(fields, &declared);
            if (entry.kind == Kind::Question && q > SharedState::kMaxQuestions)
                entry.kind = Kind::OverLimit;
            if (lineDetail) {
                entry.fields = fields.list();
                entry.closedFields = fields.closed();
            }
        }
        entry.number = int(i + 1);
        if (entry.kind == Kind::Question) {
            if (lineDetail)
                store(
                    state, q, fields, declared, [&](int k) { return entry.fields.at(k); }, random);
            else
                store(
                    state, q, fields, declared, [&](int k) { return fields.string(k); }, random);
            entry.question = q;
            if (onCount)
                onCount(q);
            ++q;
        }
        const Kind kind = entry.kind;
        if (lineDetail)
            result.lines.append(std::move(entry));
        if (kind == Kind::EndLine || kind == Kind::EndQuestion) {
            result.endSeen = true;
            break;
        }
        if (kind == Kind::OverLimit) {
            result.truncated = true;
            result.message = QStringLiteral("Il test %1 contiene più di %2 domande: sono state "
                                            "caricate solo le prime %2.")
                                 .arg(result.path)
                                 .arg(SharedState::kMaxQuestions);
            break;
        }
    }
    for (i += used; rows.has(i); ++i)
        if (holdsMoreThanBars(rows.line(i)))
            ++result.linesAfterEnd;

    result.questionCount = q - 1;
    state.QuestionCount = qint16(q - 1);
}

} // namespace

BankLoadResult BankLoader::loadFile(const QString& path, SharedState& state, RandomSource& random,
                                    const std::function<void(int)>& onCount, Detail detail) {
    BankLoadResult result;
    result.path = path;
    if (const QString why = textfile::notPlainFileReason(path); !why.isEmpty()) {
        result.status = BankLoadResult::Status::Unreadable;
        result.message = unreadableMessage(path, why);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = BankLoadResult::Status::Unreadable;
        result.message = unreadableMessage(path);
        return result;
    }
    // A workbook or any file that is no text is told by its first bytes,
    // and a file far larger than any bank by its size: neither is read whole.
    const QByteArray head = file.peek(512);
    if (!textfile::isUtf16(head)) {
        const QString notText = textfile::notTextReason(head);
        if (!notText.isEmpty()) {
            result.status = BankLoadResult::Status::Unreadable;
            result.message = unreadableMessage(path, notText);
            return result;
        }
    }
    if (file.size() > kMaxBankBytes) {
        result.status = BankLoadResult::Status::Unreadable;
        result.message = unreadableMessage(
            path, QStringLiteral("il file è di %1 MB, troppo grande per un test (al più %2 MB).")
                      .arg(file.size() >> 20)
                      .arg(kMaxBankBytes >> 20));
        return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Most banks are 8-bit text without quoted cells: their rows are read
    // straight from the bytes. Anything else is decoded whole first.
    if (textfile::isUtf16(bytes) || bytes.contains('"')) {
        QString problem;
        std::optional<QString> text = textfile::decodeChecked(bytes, &problem);
        if (!text) {
            result.status = BankLoadResult::Status::Unreadable;
            result.message = unreadableMessage(path, problem);
            return result;
        }
        result.status = BankLoadResult::Status::Loaded;
        TextRows rows(std::move(*text));
        readRows(rows, result, state, random, onCount, detail);
        return result;
    }
    const QString notText = textfile::notTextReason(bytes);
    if (!notText.isEmpty()) {
        result.status = BankLoadResult::Status::Unreadable;
        result.message = unreadableMessage(path, notText);
        return result;
    }
    result.status = BankLoadResult::Status::Loaded;
    QByteArrayView body(bytes);
    if (body.startsWith(textfile::kUtf8Mark))
        body = body.sliced(3);
    ByteRows rows(body);
    readRows(rows, result, state, random, onCount, detail);
    return result;
}
