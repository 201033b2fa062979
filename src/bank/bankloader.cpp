#include "bank/bankloader.h"

#include "app/sharedstate.h"
#include "core/filelookup.h"
#include "core/numrules.h"
#include "core/randomsource.h"
#include "core/sheetrows.h"
#include "core/textfile.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

using Line = BankLoadResult::Line;
using Kind = BankLoadResult::Line::Kind;

constexpr int kFields = 15;
constexpr int kMaxAnswers = 5;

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

// The text without its tabs. An empty field (often only tabs) takes no
// memory of its own; a field with tabs only around it is copied whole.
QString withoutTabs(QStringView s) {
    qsizetype first = 0;
    while (first < s.size() && s.at(first) == u'\t')
        ++first;
    if (first == s.size())
        return QStringLiteral("");
    qsizetype end = s.size();
    while (s.at(end - 1) == u'\t')
        --end;
    s = s.sliced(first, end - first);
    if (!s.contains(u'\t'))
        return s.toString();
    QString out(s.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (QChar c : s) {
        *to = c;
        to += c != u'\t';
    }
    out.truncate(to - out.constData());
    return out;
}

// The row: a line of the file whose tabs do not count (tabs is true), or a
// row already joined from quoted cells. After its first character, each field
// runs to the next "|". A row that runs out of bars gives its remaining text
// to the field at hand and empty fields after it, so nothing spills into the
// next question.
Line parseRecord(QStringView row, bool tabs) {
    Line rec;
    rec.fields.reserve(kFields);
    auto field = [tabs](QStringView s) {
        return tabs ? withoutTabs(s) : s.isEmpty() ? QStringLiteral("") : s.toString();
    };
    qsizetype pos = 0;
    while (tabs && pos < row.size() && row.at(pos) == u'\t')
        ++pos;
    if (pos < row.size()) {
        ++pos; // the first character
    } else {
        row = QStringView(); // nothing but tabs: an empty row
        pos = 0;
    }
    for (int i = 0; i < kFields; ++i) {
        if (pos > row.size()) {
            rec.fields.append(QString());
            continue;
        }
        const qsizetype bar = row.indexOf(u'|', pos);
        if (bar < 0) {
            rec.fields.append(field(row.sliced(pos)));
            pos = row.size() + 1;
            continue;
        }
        rec.fields.append(field(row.sliced(pos, bar - pos)));
        ++rec.closedFields;
        pos = bar + 1;
    }
    return rec;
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
double declaredCount(const QString& field) {
    const double d = numrules::leadingNumber(field);
    if (!(d >= 0))
        return 0;
    return std::min<double>(d, kMaxAnswers);
}

// PESO rounded halves to even and held to the 16-bit range.
qint16 weightOf(const QString& field) {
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
void shuffleAnswers(SharedState& state, int q, RandomSource& random) {
    const int n = std::min<int>(state.AnswerCount[q].toInt16(), kMaxAnswers);
    if (n <= 0)
        return;
    std::array<int, kMaxAnswers + 1> order{};
    for (int j = 1; j <= n; ++j) {
        int r = 0;
        bool taken = true;
        while (taken) {
            r = random.draw(n);
            taken = false;
            for (int k = 1; k < j; ++k)
                taken = taken || order[k] == r;
        }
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

void store(SharedState& state, int q, const QStringList& f, RandomSource& random) {
    state.QuestionText[q] = f[kText].trimmed();
    const double declared = declaredCount(f[kDeclared]);
    state.AnswerCount[q] = NumText::number(declared);
    for (int i = 1; i <= declared; ++i) {
        state.AnswerText[q][i] = f[kFirstAnswer + i - 1];
        if (!isBlank(f[kFirstAnswer + i - 1]))
            state.AnswerCount[q] = NumText::int16(qint16(i));
    }
    state.CorrectAnswer[q] = NumText::text(f[kCorrect]);
    state.QuestionWeight[q] = state.UseWeights == 0 ? qint16(1) : weightOf(f[kWeight]);
    state.ImageFile[q] = f[kImage];
    state.SoundFile[q] = f[kSound];
    state.QuestionVar[q] = f[kVar];
    state.HintText[q] = f[kHint];
    state.Category[q] = f[kCategory];
    state.QuestionNumber[q] = NumText::number(numrules::leadingNumber(f[kNumber]));
    if (state.RandomOrder == 1)
        shuffleAnswers(state, q, random);
}

// Why a record is not a question, or Question when it is one (FINE aside).
Kind classify(const QStringList& f) {
    bool allBlank = true;
    for (const QString& field : f)
        allBlank = allBlank && isBlank(field);
    if (allBlank)
        return Kind::Empty;
    const double declared = declaredCount(f[kDeclared]);
    bool anyAnswer = false;
    for (int i = 1; i <= declared; ++i)
        anyAnswer = anyAnswer || !isBlank(f[kFirstAnswer + i - 1]);
    if (f[kCorrect].isEmpty() && !anyAnswer)
        return Kind::Dropped;
    const QString text = f[kText].trimmed();
    if (text.isEmpty())
        return Kind::BlankText;
    if (text.startsWith(u'*'))
        return Kind::StarredText;
    if (text.compare(QLatin1String("FINE"), Qt::CaseInsensitive) == 0)
        return Kind::EndQuestion;
    return Kind::Question;
}

} // namespace

QString BankLoader::unreadableMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Impossibile leggere il test %1: %2")
        .arg(path,
             reason.isEmpty() ? QStringLiteral("il file non esiste o non è leggibile.") : reason);
}

BankLoadResult BankLoader::load(SharedState& state, RandomSource& random,
                                const std::function<void(int)>& onCount) {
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
    return loadFile(path, state, random, onCount);
}

BankLoadResult BankLoader::loadFile(const QString& path, SharedState& state, RandomSource& random,
                                    const std::function<void(int)>& onCount) {
    BankLoadResult result;
    result.path = path;
    QString problem;
    const std::optional<QString> text = textfile::readText(path, &problem);
    if (!text) {
        result.status = BankLoadResult::Status::Unreadable;
        result.message = unreadableMessage(path, problem);
        return result;
    }
    result.status = BankLoadResult::Status::Loaded;
    const QList<QStringView> lines = textfile::splitLineViews(*text);
    // The lines as strings, made only for a row with quoted cells.
    const bool quotes = text->contains(u'"');
    std::optional<QStringList> lineStrings;
    QString unquoted; // the row at hand when it was quoted

    int q = 1;
    qsizetype i = 0;
    qsizetype used = 1;
    for (; i < lines.size(); i += used) {
        Line entry;
        // The row as the teacher typed it: its cells without the tabs between
        // them and without the quotes a spreadsheet program puts around a cell.
        // A row without quotes is read straight from its line, tabs skipped.
        QStringView row = lines.at(i);
        bool tabs = true;
        used = 1;
        if (quotes && row.contains(u'"')) {
            if (!lineStrings) {
                lineStrings.emplace();
                lineStrings->reserve(lines.size());
                for (QStringView l : lines)
                    lineStrings->append(l.toString());
            }
            unquoted = sheetrows::joinedRow(*lineStrings, i, &used);
            row = unquoted;
            tabs = false;
        }
        if (i == 0) {
            entry.number = 1;
            entry.kind = Kind::Title;
            result.lines.append(std::move(entry));
            continue;
        }
        std::array<QChar, kHeadLength> headBuffer;
        const QStringView head = rowStart(row, tabs, headBuffer);
        if (head.startsWith(QLatin1String("|*"))) {
            entry.kind = Kind::Comment;
        } else if (head.startsWith(QLatin1String("|FINE"), Qt::CaseInsensitive) ||
                   head.startsWith(QLatin1String("| FINE"), Qt::CaseInsensitive)) {
            entry.kind = Kind::EndLine;
        } else {
            entry = parseRecord(row, tabs);
            entry.kind = classify(entry.fields);
            if (entry.kind == Kind::Question && q > SharedState::kMaxQuestions)
                entry.kind = Kind::OverLimit;
        }
        entry.number = int(i + 1);
        if (entry.kind == Kind::Question) {
            store(state, q, entry.fields, random);
            entry.question = q;
            if (onCount)
                onCount(q);
            ++q;
        }
        const Kind kind = entry.kind;
        result.lines.append(std::move(entry));
        if (kind == Kind::EndLine || kind == Kind::EndQuestion) {
            result.endSeen = true;
            break;
        }
        if (kind == Kind::OverLimit) {
            result.truncated = true;
            result.message = QStringLiteral("Il test %1 contiene più di %2 domande: sono state "
                                            "caricate solo le prime %2.")
                                 .arg(path)
                                 .arg(SharedState::kMaxQuestions);
            break;
        }
    }
    for (i += used; i < lines.size(); ++i)
        if (holdsMoreThanBars(lines.at(i)))
            ++result.linesAfterEnd;

    result.questionCount = q - 1;
    state.QuestionCount = qint16(q - 1);
    return result;
}
