#include "testrun/resultsfile.h"

#include "app/sharedstate.h"
#include "core/filelookup.h"
#include "core/numrules.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "core/textlinereader.h"
#include "testrun/resultsplaces.h"
#include "testrun/resultsreader.h"
#include "testrun/resultsstream.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// One field per line: a line break inside a text would split it in two and
// shift every field after it.
QString textLine(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

QString wholeLine(double v) { return numrules::blankSigned(v) + u' '; }

// Shortest form that reads back as the same value, "." as point, no blanks,
// no zero before the point (".5", "-.5").
QString exactLine(const NumText& v) {
    if (v.isEmpty() || !v.readsAsNumber())
        return QString();
    const double d = v.toDouble();
    if (d == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(d, std::fabs(d) < 1e15 ? 'f' : 'g', QLocale::FloatingPointShortest);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

// The correct answer goes out as the bank holds it: a number as a whole
// number, a text (an open question never reached) as it stands.
QString valueLine(const NumText& v) {
    if (v.isEmpty())
        return QString();
    if (v.isText())
        return textLine(v.toText());
    return wholeLine(v.toDouble());
}

int questionsOf(const SharedState& state) {
    return qBound(0, int(state.QuestionCount), SharedState::kMaxQuestions);
}

// A file renamed or removed under the lock this often is being started
// afresh again and again by other programs.
constexpr int kAttempts = 5;

QString busyMessage(const QString& path) {
    return QStringLiteral("Il file %1 viene continuamente sostituito da un altro programma: "
                          "riprovare fra poco.")
        .arg(path);
}

// A file edited by hand may lack the end of its last line; the next record
// must still start on a line of its own.
bool endsWithoutLineEnd(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0 || !f.seek(f.size() - 1))
        return false;
    char last = 0;
    return f.getChar(&last) && last != '\n' && last != '\r';
}

} // namespace

QString ResultsFile::path(const SharedState& state) {
    return pathOf(state.TestDir, state.TestName);
}

namespace {

// The file name a bank name gives, before any look-up.
QString safeName(const QString& name) {
    QString safe = name;
    safe.replace(u'/', u'_');
    safe.replace(u'\\', u'_');
    // A NUL would cut the path short (GENERAL.XLS + NUL names the bank
    // itself); no control character belongs in a file name.
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control)
            c = u'_';
    // A name starting with "." (as "..") would give a hidden file.
    if (safe.startsWith(u'.'))
        safe[0] = u'_';
    return safe;
}

QString withoutLeadingBlanks(QString s) {
    qsizetype i = 0;
    while (i < s.size() && (s.at(i) == u' ' || s.at(i) == u'\t'))
        ++i;
    return s.mid(i);
}

// The bank a results file's header names; nothing when it has no header.
std::optional<QString> bankOf(const QString& path) {
    auto reader = ResultsReader::fromFile(path);
    ResultsReader::Header header;
    if (!reader || !reader->readHeader(header))
        return std::nullopt;
    return header.testName;
}

} // namespace

QString ResultsFile::pathOf(const QString& dir, const QString& name) {
    const QString safe = safeName(name);
    const QString fileName = safe + QStringLiteral(".RST");
    const QString found = filelookup::findNoCase(dir, fileName);
    if (found.isEmpty())
        return dir + fileName;
    // Names that differ only by what a file name cannot hold ("A/B", "A\B",
    // "A_B") would share one file, under the header of the first. The file
    // stays the first one's; another name gets a file of its own, marked
    // by its name, the same every time.
    const std::optional<QString> owner = bankOf(found);
    const QString mine = withoutLeadingBlanks(textLine(name));
    if (!owner || owner->compare(mine, Qt::CaseInsensitive) == 0 ||
        safeName(*owner).compare(safe, Qt::CaseInsensitive) != 0)
        return found;
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(6);
    const QString own = safe + QStringLiteral(" (%1).RST").arg(QString::fromLatin1(hash));
    const QString ownFound = filelookup::findNoCase(dir, own);
    return ownFound.isEmpty() ? dir + own : ownFound;
}

QStringList ResultsFile::headerLines(const SharedState& state) {
    return {textLine(state.ClassName), QString(), textLine(state.ExerciseDate),
            textLine(state.TestName)};
}

QStringList ResultsFile::recordLines(const SharedState& state) {
    const int n = questionsOf(state);
    QStringList lines;
    lines.reserve(6 + 5 * n);
    lines << textLine(state.StudentName) << wholeLine(n) << wholeLine(state.CorrectCount)
          << exactLine(state.Score) << exactLine(state.Grade)
          << wholeLine(state.MaxScore.toDouble());
    for (int i = 1; i <= n; ++i) {
        const int given = state.GivenAnswer[i];
        // No answer, or a number typed outside the answers: nothing to name.
        const QString answer = given >= 1 && given < SharedState::kAnswerSlots
                                   ? state.AnswerText[i][given]
                                   : QString();
        lines << textLine(state.QuestionText[i]) << textLine(answer)
              << wholeLine(state.QuestionWeight[i]) << wholeLine(given)
              << valueLine(state.CorrectAnswer[i]);
    }
    return lines;
}

std::optional<QString> ResultsFile::keepEarlier(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    // Read only as far as the first record: a long file is not read whole.
    auto lines = TextLineReader::open(path);
    if (!lines)
        return std::nullopt; // unreadable: it may hold records, so it stays
    bool records = false;
    for (qsizetype i = 4; !records && lines->has(i); ++i) {
        records = !lines->text(i).trimmed().isEmpty();
        lines->release(i);
    }
    if (!records)
        return QString();

    return safewrite::keepAside(path);
}

namespace {

enum class Locked { Held, Replaced, Failed };

// The stream, opened on file when closed, under its lock. Replaced: the file
// was removed or started afresh by another program meanwhile, and the
// stream is closed so that the next try takes the file now bearing the name.
// Failed: it could not be opened or locked (why says so); the stream is
// closed.
Locked lockNamed(ResultsStream& stream, const QString& file, QString* why) {
    if (!stream.isOpen() && !stream.open(file, why))
        return Locked::Failed;
    if (!stream.lock(why)) {
        stream.close();
        return Locked::Failed;
    }
    if (!stream.stillNamed()) {
        stream.close();
        return Locked::Replaced;
    }
    return Locked::Held;
}

} // namespace

bool ResultsFile::start(ResultsStream& stream, const SharedState& state, QString* keptAs,
                        QString* why) {
    stream.close();
    // Under the lock, so that no record another program appends meanwhile
    // is emptied with the file: records found are kept aside, and the new
    // file is started on the name then free.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString file = path(state);
        const Locked locked = lockNamed(stream, file, why);
        if (locked == Locked::Failed)
            return false;
        if (locked == Locked::Replaced)
            continue;
        const std::optional<QString> kept = keepEarlier(file);
        if (!kept) {
            stream.close();
            return false;
        }
        if (!kept->isEmpty()) {
            if (keptAs)
                *keptAs = *kept;
            stream.close();
            continue;
        }
        const bool written = stream.resize(0) && stream.append(headerLines(state), why);
        stream.unlock();
        if (written)
            return true;
        stream.close();
        return false;
    }
    stream.close();
    if (why)
        *why = busyMessage(path(state));
    return false;
}

namespace {

// Byte offset where line `line` (from 0) starts: CR LF, LF or a lone CR end
// a line, as the reader splits them (UTF-8 and Windows-1252 alike).
qsizetype offsetOfLine(const QByteArray& bytes, qsizetype line) {
    qsizetype seen = 0;
    for (qsizetype i = 0; i < bytes.size() && seen < line; ++i) {
        if (bytes.at(i) == '\r') {
            if (i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            ++seen;
        } else if (bytes.at(i) == '\n') {
            ++seen;
        }
        if (seen == line)
            return i + 1;
    }
    return line == 0 ? 0 : bytes.size();
}

// The question count of a record as the program writes it (" 12 "), or -1.
int writtenCount(QByteArrayView line) {
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    int value = 0;
    int digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 4; ++i, ++digits)
        value = value * 10 + (line[i] - '0');
    while (i < line.size() && line[i] == ' ')
        ++i;
    return digits > 0 && i == line.size() && value <= SharedState::kMaxQuestions ? value : -1;
}

// Where in lines the record ending right before line `end` starts, checked
// whole as the program writes it (the strict reading); nothing when no
// record ends there.
std::optional<qsizetype> recordEndingAt(const QList<QByteArrayView>& lines, qsizetype end) {
    for (int n = 0; n <= SharedState::kMaxQuestions; ++n) {
        const qsizetype start = end - 6 - 5 * qsizetype(n);
        if (start < 0)
            break;
        if (writtenCount(lines[start + 1]) != n)
            continue;
        QStringList record{QStringLiteral("h"), QString(), QStringLiteral("d"),
                           QStringLiteral("t")};
        for (qsizetype i = start; i < end; ++i)
            record << QString::fromUtf8(lines[i]);
        ResultsReader reader(std::move(record), ResultsReader::Mode::Strict);
        ResultsReader::Header header;
        ResultsReader::Record r;
        if (reader.readHeader(header) && reader.next(r) == ResultsReader::Next::Record &&
            reader.next(r) == ResultsReader::Next::End && reader.problem().isEmpty())
            return start;
    }
    return std::nullopt;
}

// Whether a long file ends with whole records, told from its tail alone, so
// that an append never reads the whole file: the last record and the one
// before it are found back from the end, each whole as the program writes
// it and ending right where the next starts, the file's last line ended.
// False when the tail cannot tell (a short file, a record out of the
// ordinary, a lone CR, a file shorter than the tail): the whole file is
// gone through then.
bool tailIsWhole(const QString& path) {
    constexpr qint64 kFirst = 64 << 10;   // most tails
    constexpr qint64 kLongest = 32 << 20; // two records of the longest texts
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    for (qint64 want = kFirst; want <= kLongest; want *= 4) {
        const qint64 from = size - want;
        if (from <= 0 || !f.seek(from))
            return false;
        const QByteArray bytes = f.read(want);
        if (bytes.size() != want || !bytes.endsWith('\n'))
            return false;
        // Whole lines only: the first, maybe begun before the tail, is left out.
        QList<QByteArrayView> lines;
        qsizetype at = bytes.indexOf('\n') + 1;
        while (at < bytes.size()) {
            const qsizetype nl = bytes.indexOf('\n', at);
            qsizetype stop = nl;
            if (stop > at && bytes[stop - 1] == '\r')
                --stop;
            const QByteArrayView line(bytes.constData() + at, stop - at);
            if (line.contains('\r'))
                return false;
            lines << line;
            at = nl + 1;
        }
        const auto last = recordEndingAt(lines, lines.size());
        // The record before could begin before the tail: read a longer one.
        const auto before = last ? recordEndingAt(lines, *last) : std::nullopt;
        if (last && before)
            return true;
        if (last && *last - 6 - 5 * SharedState::kMaxQuestions >= 0)
            return false;
        if (!last && lines.size() - 6 - 5 * SharedState::kMaxQuestions >= 0)
            return false;
    }
    return false;
}

// Moves a damaged tail (from the first damaged record on) out of the file.
// False when the tail is there but cannot be moved: nothing is appended then.
bool moveDamagedTail(const QString& path, QString* notice) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true; // nothing to look at: the append will say
    const QByteArray bytes = f.readAll();
    f.close();
    if (bytes.isEmpty() || textfile::isUtf16(bytes))
        return true;
    // Cut inside its last line (no line end, or a lone CR after CR LF ends).
    const bool cutInLine =
        !bytes.endsWith('\n') && (!bytes.endsWith('\r') || bytes.contains(QByteArrayView("\r\n")));
    ResultsReader reader(TextLineReader(textfile::splitLines(textfile::decode(bytes)), cutInLine),
                         ResultsReader::Mode::Lenient);
    ResultsReader::Header header;
    if (!reader.readHeader(header))
        return true; // no header to keep records under: left as it is
    ResultsReader::Record record;
    while (reader.next(record) == ResultsReader::Next::Record) {
    }
    if (reader.problem().isEmpty())
        return true;
    const qsizetype cut = offsetOfLine(bytes, reader.position());
    QString aside = path + QStringLiteral(".frammento");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".frammento%1").arg(n);
    if (!textfile::writeBytes(aside, bytes.mid(cut)) || !QFile::resize(path, cut))
        return false;
    if (notice)
        *notice = QStringLiteral("Il file dei risultati %1 finiva con un risultato incompleto o "
                                 "danneggiato (%2).\nQuella parte è stata spostata nel file %3; "
                                 "i risultati interi restano nel file.")
                      .arg(path, reader.problem(), aside);
    return true;
}

} // namespace

bool ResultsFile::appendRecord(ResultsStream& stream, const SharedState& state, QString* notice,
                               QString* why) {
    // Everything from looking at the file to writing the record is done
    // under its lock: another program appending to the same file (PCs on a
    // shared folder) is never seen half-way, so its record is neither taken
    // for damage nor followed by a second header.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const bool reopened = !stream.isOpen();
        const Locked locked = lockNamed(stream, path(state), why);
        if (locked == Locked::Failed)
            return false;
        if (locked == Locked::Replaced)
            continue;
        const qint64 size = stream.size();
        bool ok = size >= 0;
        if (size == 0) {
            ok = stream.append(headerLines(state), why);
        } else if (ok && (reopened || size != stream.sizeAfterLastWrite())) {
            // Written by someone else since: the file must end with a whole
            // record. Its tail tells, nearly always; else the whole file.
            if (tailIsWhole(stream.path()))
                ok = true;
            else
                ok = moveDamagedTail(stream.path(), notice);
            if (ok && endsWithoutLineEnd(stream.path()))
                ok = stream.append({QString()}, why);
        }
        ok = ok && stream.append(recordLines(state), why);
        stream.unlock();
        return ok;
    }
    stream.close();
    if (why)
        *why = busyMessage(path(state));
    return false;
}

namespace {

struct StepOutcome {
    bool gotAsked = false;
    // Where the last whole record passed starts, for a file that has fewer.
    std::optional<ResultsReader::Place> last;
};

// From where the reader is to record `asked`, read into record; the records
// before it are only stepped over. The starts of the records passed on the
// grid, and of the few around the one asked for, are remembered for the
// next read of the file.
StepOutcome stepTo(ResultsReader& reader, int asked, ResultsReader::Record& record,
                   ResultsPlaces& places, const std::optional<ResultsPlaces::Identity>& file) {
    StepOutcome out;
    auto remember = [&](const ResultsReader::Place& place) {
        if (file)
            places.remember(*file, place);
    };
    while (reader.recordsRead() < asked - 1) {
        const ResultsReader::Place here = reader.place();
        if (here.records % ResultsPlaces::kEvery == 0)
            remember(here);
        if (reader.skip() != ResultsReader::Next::Record)
            break;
        out.last = here;
    }
    if (out.last)
        remember(*out.last);
    if (reader.recordsRead() != asked - 1)
        return out;
    const ResultsReader::Place start = reader.place();
    out.gotAsked = reader.next(record) == ResultsReader::Next::Record;
    if (out.gotAsked) {
        remember(start);
        remember(reader.place());
    }
    return out;
}

} // namespace

void ResultsFile::applyRecord(const ResultsReader::Header& header,
                              const ResultsReader::Record& record, SharedState& state) {
    state.ClassName = header.className;
    state.ExerciseDate = header.exerciseDate;
    state.TestName = header.testName;
    state.StudentName = record.student;
    state.QuestionCount =
        qint16(std::min<qsizetype>(record.questions.size(), SharedState::kMaxQuestions));
    state.CorrectCount = record.correctCount;
    state.Score = record.score;
    state.Grade = record.grade;
    state.MaxScore = record.maxScore;
    for (int i = 1; i <= state.QuestionCount; ++i) {
        const ResultsReader::Question& q = record.questions.at(i - 1);
        // What the record does not hold is blank, as in a program just
        // started: the review shows the record alone, never the answers,
        // order or pictures of a bank loaded before.
        state.AnswerCount[i] = NumText();
        state.AnswerText[i] = {};
        state.QuestionOrder[i] = 0;
        state.ImageFile[i].clear();
        state.SoundFile[i].clear();
        state.QuestionVar[i].clear();
        state.HintText[i].clear();
        state.Category[i].clear();
        state.QuestionNumber[i] = NumText();
        state.ExpectedAnswer[i].clear();
        state.ExpectedAnswerOf[i].clear();
        state.QuestionText[i] = q.text;
        state.QuestionWeight[i] = q.weight;
        state.GivenAnswer[i] = q.given;
        state.CorrectAnswer[i] = q.correct;
        if (q.given >= 0 && q.given < SharedState::kAnswerSlots)
            state.AnswerText[i][q.given] = q.answerText;
    }
}

ResultsFile::ReadOutcome ResultsFile::LeggeAllievo(ResultsStream& stream, SharedState& state) {
    ReadOutcome outcome;
    if (state.ResultsFile.toText().isEmpty())
        state.ResultsFile = NumText::text(state.TestName);
    double index = state.ResultIndex.toDouble();
    if (!(index > 0)) { // also a value that is no number at all
        state.ResultIndex = NumText::int16(1);
        index = 1;
    }
    outcome.asked = int(std::min(std::ceil(index), double(std::numeric_limits<int>::max())));
    if (state.WriteResults != 1)
        return outcome;

    stream.close();
    outcome.path = pathOf(state.TestDir, state.ResultsFile.toText());
    QString problem;
    // Taken before the file is opened: a file replaced meanwhile shows at the end.
    const auto file = ResultsPlaces::Identity::of(outcome.path);
    auto reader = ResultsReader::fromFile(outcome.path, ResultsReader::Mode::Lenient, &problem);
    if (!reader) {
        if (QFileInfo(outcome.path).isFile()) {
            // There, but no text: say why rather than "not found".
            outcome.status = ReadOutcome::Status::Read;
            outcome.damaged = true;
            outcome.problem = problem;
            return outcome;
        }
        outcome.status = ReadOutcome::Status::Missing;
        return outcome;
    }
    outcome.status = ReadOutcome::Status::Read;

    ResultsReader::Header header;
    ResultsReader::Record record;
    if (reader->readHeader(header)) {
        ResultsPlaces& places = stream.places();
        // Read on from a record start an earlier read of this same file
        // passed, when one is known; anything out of the ordinary on the way
        // is left to a reading from the first record, which says what it found.
        std::optional<StepOutcome> found;
        auto from = file ? places.nearest(*file, outcome.asked) : std::nullopt;
        const bool resumed = from.has_value();
        while (from) {
            if (!reader->resume(*from))
                break;
            found = stepTo(*reader, outcome.asked, record, places, file);
            // Settled as a reading from the first record settles it, unless
            // the file ran out before a whole record was passed here: then
            // the last whole one starts before this place.
            if (found->gotAsked || found->last || from->records == 0)
                break;
            found.reset();
            from = places.nearest(*file, from->records);
        }
        if (resumed && !found) {
            places.forget();
            reader = ResultsReader::fromFile(outcome.path, ResultsReader::Mode::Lenient, &problem);
            if (!reader || !reader->readHeader(header)) {
                outcome.problem = reader ? reader->problem() : problem;
                outcome.damaged = true;
                return outcome;
            }
        }
        if (!found)
            found = stepTo(*reader, outcome.asked, record, places, file);
        outcome.record = reader->recordsRead();
        outcome.problem = reader->problem();
        // Fewer records than asked, or a damaged one: the last whole one.
        if (!found->gotAsked && outcome.record > 0 &&
            !(found->last && reader->resume(*found->last) &&
              reader->next(record) == ResultsReader::Next::Record))
            outcome.record = 0; // the file changed under the reader
        // What was passed holds only while the file stayed as it was.
        if (file && ResultsPlaces::Identity::of(outcome.path) != file)
            places.forget();
    } else {
        outcome.problem = reader->problem();
    }
    outcome.damaged = !outcome.problem.isEmpty();
    if (outcome.record == 0)
        return outcome;

    // The tables now hold the record, no longer the bank the set-up loaded.
    state.LoadedBank.clear();

    applyRecord(header, record, state);
    return outcome;
}
