/*
 * Turns a test into a journal of checksummed text lines and turns such a journal back into program
 * state. Writing goes from headerOf, which copies the shared state, through headerBytes for the
 * opening lines and eventLine for what happens later. Reading goes through read and parse, where
 * split checks one line at a time, HeaderParser fills the header and EventParser then accepts
 * events in strict order. applyTo copies the header into the shared state and replays the events
 * to rebuild answers, score and grade. Writer and parsers share tags, field counts and field
 * order, so a change on one side needs the same change on the other.
 */
#include "testrun/testjournal.h"

#include "app/sharedstate.h"
#include "testrun/grading.h"
#include "testrun/openanswer.h"
#include "testrun/scoring.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>

namespace {

// These words are the first field of a line and are stored in the file, for writer and parser
// alike. Changing one makes journals already on disk unreadable.
const char* const kAttemptTag = "TENTATIVO";
const char* const kHostTag = "PC";
const char* const kStudentTag = "ALLIEVO";
const char* const kClassTag = "CLASSE";
const char* const kTestTag = "TEST";
const char* const kBankTag = "BANCA";
const char* const kParametersTag = "PARAMETRI";
const char* const kStartTag = "INIZIO";
const char* const kQuestionsTag = "DOMANDE";
const char* const kQuestionTag = "D";
const char* const kAnswerTag = "RISPOSTA";
const char* const kHintTag = "SUGGERIMENTO";
const char* const kPassTag = "PASSATA";
const char* const kRecordingTag = "REGISTRAZIONE";
const char* const kEndTag = "FINE";

// Keeps raw tabs and line ends out of a field, because parse cuts the file at line feeds and split
// cuts a line at tabs. A tab typed in a question becomes a backslash and the letter t, and a
// backslash is doubled so that the two stay distinct.
QString escaped(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses escaped. A backslash at the very end, or before a letter that escaped never writes,
// yields nothing instead of a guess.
std::optional<QString> unescaped(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash, so the loop does not read it again as
        // plain text.
        if (++i == field.size())
            return std::nullopt;
        switch (field.at(i).unicode()) {
        case '\\':
            out += u'\\';
            break;
        case 't':
            out += u'\t';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Joins the escaped fields with tabs and adds one more tab, the checksum and a line feed. The
// checksum covers the UTF-8 bytes before that last tab, after escaping.
QByteArray line(const QStringList& fields) {
    QStringList parts;
    parts.reserve(fields.size());
    for (const QString& f : fields)
        parts << escaped(f);
    const QByteArray content = parts.join(u'\t').toUtf8();
    // split demands exactly eight hex digits, so a short checksum is padded: 0x1a2b is written as
    // 00001a2b.
    return content + '\t' +
           QByteArray::number(TestJournal::crc32(content), 16).rightJustified(8, '0') + '\n';
}

// Writes one letter for the kind and then the value, so decode restores the kind as well as the
// number: 5 as Int16 is "i5", as Int32 "l5" and as text "t5".
QString encode(const NumText& v) {
    switch (v.kind()) {
    case NumText::Kind::Empty:
        return QStringLiteral("v");
    case NumText::Kind::Bool:
        return v.toBool() ? QStringLiteral("b1") : QStringLiteral("b0");
    case NumText::Kind::Int16:
        return u'i' + QString::number(v.toInt16());
    case NumText::Kind::Int32:
        return u'l' + QString::number(qint32(v.toDouble()));
    case NumText::Kind::Double:
        // The shortest digits that read back as the same double, so a value does not drift when it
        // is saved and loaded.
        return u'd' + QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case NumText::Kind::Text:
        return u't' + v.toText();
    }
    return QStringLiteral("v");
}

// Reads what encode wrote and gives nothing for an unknown letter or a value that does not fit its
// kind.
std::optional<NumText> decode(const QString& s) {
    // An empty value is written as "v", so a field with no characters at all cannot come from
    // encode.
    if (s.isEmpty())
        return std::nullopt;
    const QString rest = s.mid(1);
    bool ok = false;
    switch (s.at(0).unicode()) {
    case 'v':
        return rest.isEmpty() ? std::optional(NumText()) : std::nullopt;
    case 'b':
        if (rest == QLatin1String("0") || rest == QLatin1String("1"))
            return NumText::boolean(rest == QLatin1String("1"));
        return std::nullopt;
    case 'i': {
        // toShort also fails outside the 16-bit range, so "i40000" is refused and not wrapped to a
        // negative number.
        const short v = rest.toShort(&ok);
        return ok ? std::optional(NumText::int16(v)) : std::nullopt;
    }
    case 'l': {
        const int v = rest.toInt(&ok);
        return ok ? std::optional(NumText::int32(v)) : std::nullopt;
    }
    case 'd': {
        const double v = rest.toDouble(&ok);
        return ok ? std::optional(NumText::number(v)) : std::nullopt;
    }
    case 't':
        // Whatever follows the letter is accepted, nothing included: "t" is an empty text, which
        // stays different from the empty value "v".
        return NumText::text(rest);
    default:
        return std::nullopt;
    }
}

// The order is milliseconds, minutes, seconds of the question; the clock helper in EventParser
// reads them back by position.
void clockFields(const TestJournal::Clock& c, QStringList& out) {
    out << QString::number(c.testMs) << QString::number(c.testMinutes)
        << QString::number(c.questionSeconds);
}

// One line of the file taken apart: its fields, or why it cannot be used.
struct Line {
    // Empty whenever problem is set, so a caller must look at problem first.
    QStringList fields;
    QString problem;
};

// Checks the sum before the content is decoded. The sum follows the last tab, since the earlier
// tabs separate fields.
Line split(const QByteArray& raw) {
    Line out;
    const qsizetype tab = raw.lastIndexOf('\t');
    const QByteArray sum = tab < 0 ? QByteArray() : raw.mid(tab + 1);
    bool ok = sum.size() == 8;
    // A sum of the wrong length is not converted at all; one of eight characters that are not hex
    // clears ok here and gets the same message.
    const quint32 expected = ok ? sum.toUInt(&ok, 16) : 0;
    if (!ok) {
        out.problem = QStringLiteral("manca il codice di controllo");
        return out;
    }
    const QByteArray content = raw.left(tab);
    if (TestJournal::crc32(content) != expected) {
        out.problem = QStringLiteral("il codice di controllo non corrisponde");
        return out;
    }
    const QString text = QString::fromUtf8(content);
    for (const QString& f : text.split(u'\t')) {
        const std::optional<QString> plain = unescaped(f);
        if (!plain) {
            out.problem = QStringLiteral("un campo contiene una sequenza non valida");
            // Drops the fields already decoded, so no half-read line reaches the parsers.
            out.fields.clear();
            return out;
        }
        out.fields << *plain;
    }
    return out;
}

// Both limits are included. Text that is no number, or too large for an int, gives nothing just
// like a value out of range.
std::optional<int> whole(const QString& s, int low, int high) {
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

// For the millisecond count, which is kept in 64 bits and may not be negative.
std::optional<qint64> longWhole(const QString& s) {
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

// Compares against verdictName, so the words used in the file are spelled in one place.
std::optional<TestJournal::Verdict> verdictNamed(const QString& s) {
    for (auto v :
         {TestJournal::Verdict::Right, TestJournal::Verdict::Partial, TestJournal::Verdict::Wrong})
        if (TestJournal::verdictName(v) == s)
            return v;
    return std::nullopt;
}

// A question with no answers to choose from is an open one; its recorded verdict, not a fixed
// correct answer, then decides the result.
bool isOpen(const TestJournal::Question& q) { return q.answerCount.toDouble() == 0; }

// The header's fields, line by line; false with the reason.
class HeaderParser {
public:
    // Fills the caller's header in place, so that header must outlive the parser.
    explicit HeaderParser(TestJournal::Header& h) : m_h(h) {}

    // Lines before the questions.
    static constexpr int kFixedLines = 10;

    // Takes the opening lines by index, 0 to 9, each with its own tag and field count. The result
    // is empty when the line is accepted, otherwise the reason in Italian.
    QString fixedLine(int index, const QStringList& f) {
        static const char* const kTags[kFixedLines] = {
            TestJournal::kMagic, kAttemptTag,  kHostTag, kStudentTag,
            kClassTag,           kTestTag,     kBankTag, kParametersTag,
            kStartTag,           kQuestionsTag};
        // The counts include the tag itself: the parameters line has 15 fields, its tag and 14
        // values.
        static const int kFields[kFixedLines] = {2, 2, 2, 2, 3, 3, 3, 15, 2, 2};
        if (f.isEmpty() || f.first() != QLatin1String(kTags[index]))
            return QStringLiteral("attesa la voce %1").arg(QLatin1String(kTags[index]));
        if (index == 0) {
            // A newer version is named as such, whatever its lines hold.
            const auto v = f.size() >= 2 ? whole(f.at(1), 1, 1000000) : std::nullopt;
            if (!v)
                return QStringLiteral("versione non valida");
            m_h.version = *v;
            // Returns before the field count is checked, since a newer format may have a different
            // one. parse sees the version and reports it before anything else.
            if (*v > TestJournal::kVersion)
                return QString();
        }
        if (f.size() != kFields[index])
            return QStringLiteral("numero di campi errato nella voce %1")
                .arg(QLatin1String(kTags[index]));
        switch (index) {
        case 1:
            // The text must be a valid, non-null UUID, but it is kept as written, because the
            // closing event is compared with it as text.
            if (QUuid::fromString(f.at(1)).isNull())
                return QStringLiteral("identificativo del tentativo non valido");
            m_h.attempt = f.at(1);
            break;
        case 2:
            m_h.host = f.at(1);
            break;
        case 3:
            m_h.student = f.at(1);
            break;
        case 4:
            m_h.className = f.at(1);
            m_h.exerciseDate = f.at(2);
            break;
        case 5:
            m_h.testName = f.at(1);
            m_h.testDir = f.at(2);
            break;
        case 6:
            m_h.bankFile = f.at(1);
            m_h.bankHash = f.at(2);
            break;
        case 7: {
            // All 14 values are decoded before one is stored, so a bad value leaves the header's
            // parameters untouched. The flags come first, followed by the three limits at 11, 12
            // and 13.
            std::array<std::optional<NumText>, 14> v;
            for (int i = 0; i < 14; ++i)
                if (!(v[i] = decode(f.at(i + 1))))
                    return QStringLiteral("parametro %1 non valido").arg(i + 1);
            for (int i = 0; i < TestJournal::kFlags; ++i)
                m_h.flags[i] = *v[i];
            m_h.maxTestMinutes = *v[11];
            m_h.maxQuestionSeconds = *v[12];
            m_h.maxScore = *v[13];
            break;
        }
        case 8:
            m_h.started = QDateTime::fromString(f.at(1), Qt::ISODateWithMs);
            if (!m_h.started.isValid())
                return QStringLiteral("ora d'inizio non valida");
            break;
        case 9: {
            // The upper limit matters beyond this parser: applyTo uses these positions as indexes
            // into the fixed arrays of the shared state.
            const auto n = whole(f.at(1), 0, SharedState::kMaxQuestions);
            if (!n)
                return QStringLiteral("numero di domande non valido");
            m_count = *n;
            break;
        }
        }
        return QString();
    }

    // Stays 0 until the tenth line has been read, which is what lets the loop in parse grow its
    // own end.
    int count() const { return m_count; }

    // Reads one question, with position counted from 1. The 14 fields are tag, position, number,
    // answer count, weight, correct answer, text, image, hint and five answers.
    QString question(int position, const QStringList& f) {
        if (f.size() != 14 || f.first() != QLatin1String(kQuestionTag))
            return QStringLiteral("attesa la domanda %1").arg(position);
        // An unreadable position gives an empty optional, which equals no number, so it is refused
        // here together with a wrong one.
        if (whole(f.at(1), 1, SharedState::kMaxQuestions) != position)
            return QStringLiteral("domanda fuori ordine (attesa la %1)").arg(position);
        TestJournal::Question q;
        const auto number = decode(f.at(2));
        const auto answers = decode(f.at(3));
        // The limits are those of qint16, so the cast below cannot change the weight.
        const auto weight = whole(f.at(4), -32768, 32767);
        const auto correct = decode(f.at(5));
        if (!number || !answers || !weight || !correct)
            return QStringLiteral("domanda %1 non valida").arg(position);
        q.number = *number;
        q.answerCount = *answers;
        q.weight = qint16(*weight);
        q.correct = *correct;
        q.text = f.at(6);
        q.image = f.at(7);
        q.hint = f.at(8);
        for (int a = 0; a < 5; ++a)
            q.answers[a] = f.at(9 + a);
        // Appended after every check has passed, so question p is found at index p - 1 of the
        // list.
        m_h.questions << q;
        return QString();
    }

private:
    TestJournal::Header& m_h;
    int m_count = 0;
};

// Checks one event against the header and the events before it.
class EventParser {
public:
    // Keeps a reference to the header, whose questions and attempt the events are checked against.
    explicit EventParser(const TestJournal::Header& h) : m_h(h) {}

    // Returns an empty string when the event is accepted. On a refusal e may be partly filled and
    // must not be used; parse discards it and stops.
    QString event(const QStringList& f, TestJournal::Event& e) {
        if (f.size() < 2)
            return QStringLiteral("voce sconosciuta");
        const QString& tag = f.first();
        const auto seq = whole(f.at(1), 1, INT_MAX);
        if (!seq)
            return QStringLiteral("numero d'ordine non valido");
        // Numbers run 1, 2, 3 without gaps, so a lost or repeated line is found even when its own
        // checksum is right. After event 4, a line numbered 6 gives "attesa la 5, trovata la 6".
        if (*seq != m_sequence + 1)
            return QStringLiteral("righe fuori ordine: attesa la %1, trovata la %2")
                .arg(m_sequence + 1)
                .arg(*seq);
        e.sequence = *seq;
        if (m_ended)
            return QStringLiteral("evento dopo la fine del test");
        // Reads three fields starting at from. Callers have already checked the field count, so
        // the indexes exist: 5 to 7 for an answer, 3 to 5 for a hint or a pass.
        auto clock = [&](int from) -> bool {
            const auto ms = longWhole(f.at(from));
            const auto min = whole(f.at(from + 1), 0, INT_MAX);
            const auto sec = whole(f.at(from + 2), 0, INT_MAX);
            if (!ms || !min || !sec)
                return false;
            e.clock = {*ms, *min, *sec};
            return true;
        };
        auto position = [&](int at) -> QString {
            // With no questions the range is 1 to 0, so every position is refused.
            const auto p = whole(f.at(at), 1, int(m_h.questions.size()));
            if (!p)
                return QStringLiteral("domanda inesistente");
            // A question that was answered or passed is closed, and so are those before it. The
            // next one need only come later; it does not have to be the very next.
            if (*p <= m_done)
                return QStringLiteral("righe fuori ordine: la domanda %1 viene dopo la %2")
                    .arg(*p)
                    .arg(m_done);
            if (m_recording)
                return QStringLiteral("evento dopo l'inizio della registrazione");
            e.position = *p;
            return QString();
        };

        // Tag and field count are tested together, so a known tag with the wrong number of fields
        // ends up as an unknown entry.
        if (tag == QLatin1String(kAnswerTag) && f.size() == 8) {
            e.kind = TestJournal::Event::Kind::Answer;
            if (QString why = position(2); !why.isEmpty())
                return why;
            const TestJournal::Question& q = m_h.questions.at(e.position - 1);
            const auto given = whole(f.at(3), 1, 5);
            const auto verdict = verdictNamed(f.at(4));
            if (!given || !verdict || !clock(5))
                return QStringLiteral("risposta non valida");
            e.given = qint16(*given);
            e.verdict = *verdict;
            // What the header says of the question must agree with the verdict.
            const bool agrees = isOpen(q) ? *given == OpenAnswer::kRight
                                          : *given <= q.answerCount.toDouble() &&
                                                (*verdict == TestJournal::Verdict::Right) ==
                                                    q.correct.equals(*given) &&
                                                *verdict != TestJournal::Verdict::Partial;
            // An open question must carry OpenAnswer::kRight as given, with the verdict telling
            // how it was judged. For a closed one the answer must exist, the verdict is never
            // partial, and it is right exactly when the answer is the correct one. With four
            // answers and 2 correct, 2 with "esatta" passes, while 3 with "esatta" and 5 with
            // anything are refused.
            if (!agrees)
                return QStringLiteral("la risposta non concorda con la domanda %1").arg(e.position);
            // Closes the question, so a second answer, a pass or a late hint for it is refused.
            m_done = e.position;
        } else if ((tag == QLatin1String(kHintTag) || tag == QLatin1String(kPassTag)) &&
                   f.size() == 6) {
            e.kind = tag == QLatin1String(kHintTag) ? TestJournal::Event::Kind::Hint
                                                    : TestJournal::Event::Kind::Pass;
            if (QString why = position(2); !why.isEmpty())
                return why;
            if (!clock(3))
                return QStringLiteral("tempo non valido");
            // A hint leaves the question open, because its answer or pass is still to come.
            if (e.kind == TestJournal::Event::Kind::Pass)
                m_done = e.position;
        } else if (tag == QLatin1String(kRecordingTag) && f.size() == 2) {
            e.kind = TestJournal::Event::Kind::Recording;
            if (m_recording)
                return QStringLiteral("registrazione iniziata due volte");
            // From here on just the closing event can follow: answers, hints and passes are
            // refused by the position check, and a second start of recording by the test above.
            m_recording = true;
        } else if (tag == QLatin1String(kEndTag) && f.size() == 3) {
            e.kind = TestJournal::Event::Kind::End;
            // The closing line repeats the attempt's identifier, so an end line taken from another
            // journal does not close this one.
            if (f.at(2) != m_h.attempt)
                return QStringLiteral("la riga di fine è di un altro tentativo");
            e.attempt = f.at(2);
            m_ended = true;
        } else {
            return QStringLiteral("voce sconosciuta");
        }
        // Moves on last, after the event has passed its checks, so the number counts accepted
        // events.
        m_sequence = *seq;
        return QString();
    }

private:
    const TestJournal::Header& m_h;
    // Number of the last accepted event; 0 makes the first one expected to be 1.
    int m_sequence = 0;
    int m_done = 0; // last question answered or passed
    bool m_recording = false;
    bool m_ended = false;
};

} // namespace

// Looks through all events, since an end event may follow the start of recording.
bool TestJournal::Journal::recordingBegun() const {
    return std::any_of(events.begin(), events.end(),
                       [](const Event& e) { return e.kind == Event::Kind::Recording; });
}

// Looking at the last event is enough for a parsed journal, where nothing is accepted after the
// end.
bool TestJournal::Journal::ended() const {
    return !events.isEmpty() && events.last().kind == Event::Kind::End;
}

// Counts passed questions too. In a parsed journal a question is closed once, so this is also the
// number of different questions dealt with.
int TestJournal::Journal::answered() const {
    return int(std::count_if(events.begin(), events.end(), [](const Event& e) {
        return e.kind == Event::Kind::Answer || e.kind == Event::Kind::Pass;
    }));
}

// Hints do not move it on: after an answer to 1, a pass on 2 and a hint on 3 the result is 3. With
// no events it is 1, and once the last question is closed it is one more than the number of
// questions.
int TestJournal::Journal::nextPosition() const {
    int next = 1;
    for (const Event& e : events)
        if (e.kind == Event::Kind::Answer || e.kind == Event::Kind::Pass)
            next = e.position + 1;
    return next;
}

// home must end with "/", because the parts are simply joined.
QString TestJournal::folder(const QString& home) {
    return home + QStringLiteral("TEST/RIS/.incorso/");
}

QString TestJournal::fileName(const QString& attempt) { return attempt + QLatin1String(kSuffix); }

// SHA-256 of the file's content in hex. An empty path and a file that cannot be opened or read
// give an empty string, so the caller gets no error for them.
QString TestJournal::hashOf(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Copies what a later replay needs, so a journal can be applied without loading the question bank
// again.
TestJournal::Header TestJournal::headerOf(const SharedState& s, const QString& student,
                                          const QString& attempt) {
    Header h;
    h.attempt = attempt;
    h.host = QSysInfo::machineHostName();
    h.student = student;
    h.className = s.ClassName;
    h.exerciseDate = s.ExerciseDate;
    h.testName = s.TestName;
    h.testDir = s.TestDir;
    h.bankFile = s.LoadedBank;
    h.bankHash = hashOf(s.LoadedBank);
    // The position in this list is the flag's only name in the file: applyTo reads each one back
    // by the same index, so reordering them would swap settings in existing journals.
    h.flags = {NumText::int16(s.WriteResults),
               NumText::int16(s.ShowCorrectAnswer),
               NumText::int16(s.SelfLearning),
               NumText::int16(s.RandomOrder),
               NumText::int16(s.UseWeights),
               NumText::int16(s.ShowWeight),
               s.ListCorrectAnswer,
               NumText::int16(s.SoundsOn),
               NumText::int16(s.PenalizeWrong),
               NumText::int16(s.TimeControl),
               s.ListAllAnswers};
    h.maxTestMinutes = s.MaxTestMinutes;
    h.maxQuestionSeconds = s.MaxQuestionSeconds;
    h.maxScore = s.MaxScore;
    // With its offset from UTC, so PCs sharing a folder read the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    h.started = now.toOffsetFromUtc(now.offsetFromUtc());
    // Keeps the loop inside the arrays of the shared state, and turns a negative count into no
    // questions.
    const int n = std::clamp(int(s.QuestionCount), 0, SharedState::kMaxQuestions);
    for (int i = 1; i <= n; ++i) {
        Question q;
        q.number = s.QuestionNumber[i];
        q.answerCount = s.AnswerCount[i];
        q.weight = s.QuestionWeight[i];
        q.correct = s.CorrectAnswer[i];
        q.text = s.QuestionText[i];
        q.image = s.ImageFile[i];
        q.hint = s.HintText[i];
        // Answers are numbered 1 to 5 in the shared state and 0 to 4 in the journal's question.
        for (int a = 0; a < 5; ++a)
            q.answers[a] = s.AnswerText[i][a + 1];
        h.questions << q;
    }
    return h;
}

// Writes the ten fixed lines and then one line per question, in the order HeaderParser expects
// them.
QByteArray TestJournal::headerBytes(const Header& h) {
    QByteArray out;
    out += line({QLatin1String(kMagic), QString::number(h.version)});
    out += line({QLatin1String(kAttemptTag), h.attempt});
    out += line({QLatin1String(kHostTag), h.host});
    out += line({QLatin1String(kStudentTag), h.student});
    out += line({QLatin1String(kClassTag), h.className, h.exerciseDate});
    out += line({QLatin1String(kTestTag), h.testName, h.testDir});
    out += line({QLatin1String(kBankTag), h.bankFile, h.bankHash});
    QStringList params{QLatin1String(kParametersTag)};
    for (const NumText& f : h.flags)
        params << encode(f);
    params << encode(h.maxTestMinutes) << encode(h.maxQuestionSeconds) << encode(h.maxScore);
    out += line(params);
    out += line({QLatin1String(kStartTag), h.started.toString(Qt::ISODateWithMs)});
    // Taken from the list itself, so the count cannot disagree with the question lines that
    // follow.
    out += line({QLatin1String(kQuestionsTag), QString::number(h.questions.size())});
    int position = 0;
    for (const Question& q : h.questions) {
        QStringList f{QLatin1String(kQuestionTag),
                      QString::number(++position),
                      encode(q.number),
                      encode(q.answerCount),
                      QString::number(q.weight),
                      encode(q.correct),
                      q.text,
                      q.image,
                      q.hint};
        for (const QString& a : q.answers)
            f << a;
        out += line(f);
    }
    return out;
}

// Makes the line without checking the event. Sequence and position must already follow the rules
// of EventParser, or the line will be refused when the journal is read.
QByteArray TestJournal::eventLine(const Event& e) {
    QStringList f;
    const QString seq = QString::number(e.sequence);
    switch (e.kind) {
    case Event::Kind::Answer:
        f << QLatin1String(kAnswerTag) << seq << QString::number(e.position)
          << QString::number(e.given) << verdictName(e.verdict);
        clockFields(e.clock, f);
        break;
    case Event::Kind::Hint:
    // A hint and a pass have the same fields and differ in the tag alone.
    case Event::Kind::Pass:
        f << QLatin1String(e.kind == Event::Kind::Hint ? kHintTag : kPassTag) << seq
          << QString::number(e.position);
        clockFields(e.clock, f);
        break;
    case Event::Kind::Recording:
        f << QLatin1String(kRecordingTag) << seq;
        break;
    case Event::Kind::End:
        f << QLatin1String(kEndTag) << seq << e.attempt;
        break;
    }
    return line(f);
}

// A fault in the header sets error and gives no journal, since events mean nothing without their
// questions. A fault among the events still gives a journal, holding the events before it, with
// damage or tailIgnored telling what was left out.
TestJournal::ReadResult TestJournal::parse(const QByteArray& bytes) {
    ReadResult out;
    QList<QByteArray> lines = bytes.split('\n');
    // What follows the last line end never finished being written.
    const bool cutShort = !lines.last().isEmpty();
    // split leaves one more element after the last line feed: empty when the file ends cleanly,
    // otherwise the unfinished line. Either way it is no whole line and goes; cutShort remembers
    // which it was.
    lines.removeLast();

    Header h;
    HeaderParser header(h);
    // Sets the error in out and returns a copy of it, so callers can return the call directly.
    auto headerFails = [&](int index, const QString& why) {
        out.error =
            QStringLiteral("intestazione danneggiata alla riga %1: %2").arg(index + 1).arg(why);
        return out;
    };
    int index = 0;
    // The end is worked out again at each turn. It is 10 until the line with the number of
    // questions has been read; with 3 questions it then becomes 13.
    for (; index < HeaderParser::kFixedLines + header.count(); ++index) {
        if (index >= lines.size()) {
            if (index == 0)
                out.error = QStringLiteral("il file è vuoto o non è un giornale di Verifex");
            else
                out.error = QStringLiteral("intestazione incompleta (%1 righe)").arg(lines.size());
            return out;
        }
        const Line l = split(lines.at(index));
        if (index == 0 && (l.fields.isEmpty() || l.fields.first() != QLatin1String(kMagic))) {
            // Said plainly for any file that is no journal at all.
            if (!lines.at(0).startsWith(kMagic)) {
                // A first line that begins like a journal but fails its checksum does not come
                // here; it is reported below as a damaged header.
                out.error = QStringLiteral("il file non è un giornale di Verifex");
                return out;
            }
        }
        if (!l.problem.isEmpty())
            return headerFails(index, l.problem);
        const QString why = index < HeaderParser::kFixedLines
                                ? header.fixedLine(index, l.fields)
                                : header.question(index - HeaderParser::kFixedLines + 1, l.fields);
        // Tested before why and before the next line is read, so a newer journal asks for an
        // update and is not called damaged.
        if (h.version > kVersion) {
            out.error = QStringLiteral("il giornale è stato scritto da una versione più recente "
                                       "di Verifex (formato %1; questa legge fino al %2): "
                                       "aggiornare il programma")
                            .arg(h.version)
                            .arg(kVersion);
            return out;
        }
        if (!why.isEmpty())
            return headerFails(index, why);
    }

    Journal j;
    // The copy must be complete before EventParser is made, as the parser looks at the questions
    // in j.header from then on.
    j.header = h;
    EventParser events(j.header);
    // index carries on from the header, so these are the lines after the last question.
    for (; index < lines.size(); ++index) {
        const Line l = split(lines.at(index));
        Event e;
        QString why = l.problem;
        if (why.isEmpty())
            why = events.event(l.fields, e);
        if (why.isEmpty()) {
            j.events << e;
            continue;
        }
        // A last line with a sound checksum but a wrong event is damage, not an interrupted write.
        // So is a bad line followed by an unfinished one, because writing had already gone past
        // it.
        if (index == lines.size() - 1 && !cutShort && !l.problem.isEmpty()) {
            // The last line, its checksum failing: the power went while it
            // was being written.
            out.tailIgnored = true;
            break;
        }
        // Reading stops at the first bad line: later events are checked against the number and
        // state left by this one, so none of them could be accepted reliably.
        out.damage = QStringLiteral("riga %1: %2; valgono solo gli eventi precedenti (%3)")
                         .arg(index + 1)
                         .arg(why)
                         .arg(j.events.size());
        break;
    }
    // Damage found earlier takes precedence, since the unfinished end is then not the main loss.
    if (cutShort && out.damage.isEmpty())
        out.tailIgnored = true;
    // Counts the accepted lines, header included. wholeBytes becomes their length in bytes, each
    // with its line feed: two lines of 20 and 30 bytes make 52. Bytes from there on belong to no
    // accepted event.
    const qsizetype kept = HeaderParser::kFixedLines + header.count() + j.events.size();
    for (qsizetype i = 0; i < kept; ++i)
        j.wholeBytes += lines.at(i).size() + 1;
    out.journal = std::move(j);
    return out;
}

TestJournal::ReadResult TestJournal::read(const QString& path) {
    QFile f(path);
    ReadResult out;
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("impossibile leggere il file (%1)").arg(f.errorString());
        return out;
    }
    // Checked before reading, so a large file that is no journal is not loaded into memory.
    if (f.size() > kMaxBytes) {
        out.error = QStringLiteral("il file è troppo grande per essere un giornale di Verifex");
        return out;
    }
    const QByteArray bytes = f.read(kMaxBytes + 1);
    // read gives an empty array both for an empty file and for a failure, so the error has to be
    // asked for separately.
    if (f.error() != QFileDevice::NoError) {
        out.error = QStringLiteral("impossibile leggere il file (%1)").arg(f.errorString());
        return out;
    }
    return parse(bytes);
}

// Overwrites the test's settings, questions and results in s, then plays the events in order.
// Score, grade and number of right answers are worked out again, as the journal does not store
// them.
void TestJournal::applyTo(const Journal& j, SharedState& s) {
    const Header& h = j.header;
    s.TestDir = h.testDir;
    s.TestName = h.testName;
    s.ClassName = h.className;
    s.ExerciseDate = h.exerciseDate;
    s.StudentName = h.student;
    s.LoadedBank = h.bankFile;
    auto flag = [&](int i) { return h.flags[i].toInt16(); };
    s.WriteResults = flag(0);
    s.ShowCorrectAnswer = flag(1);
    s.SelfLearning = flag(2);
    s.RandomOrder = flag(3);
    s.UseWeights = flag(4);
    s.ShowWeight = flag(5);
    s.ListCorrectAnswer = h.flags[6];
    s.SoundsOn = flag(7);
    s.PenalizeWrong = flag(8);
    s.TimeControl = flag(9);
    s.ListAllAnswers = h.flags[10];
    s.MaxTestMinutes = h.maxTestMinutes;
    s.MaxQuestionSeconds = h.maxQuestionSeconds;
    s.MaxScore = h.maxScore;

    const int n = int(h.questions.size());
    s.QuestionCount = qint16(n);
    for (int i = 1; i <= n; ++i) {
        const Question& q = h.questions.at(i - 1);
        s.QuestionNumber[i] = q.number;
        s.AnswerCount[i] = q.answerCount;
        s.QuestionWeight[i] = q.weight;
        s.CorrectAnswer[i] = q.correct;
        s.QuestionText[i] = q.text;
        s.ImageFile[i] = q.image;
        s.HintText[i] = q.hint;
        // Clears the whole row first, so nothing of an earlier test stays in a slot the five
        // answers do not fill.
        s.AnswerText[i] = {};
        for (int a = 0; a < 5; ++a)
            s.AnswerText[i][a + 1] = q.answers[a];
        s.GivenAnswer[i] = 0;
    }

    s.CorrectCount = 0;
    double score = 0;
    // Hints seen so far, indexed by position from 1. A hint counts for an answer because its event
    // comes earlier in the list.
    std::array<bool, SharedState::kSlots> hint{};
    // Just the value 1 switches a rule on; any other number counts as off.
    const Scoring::Rules rules{s.UseWeights == 1, s.PenalizeWrong == 1};
    for (const Event& e : j.events) {
        const int p = e.position;
        // Leaves out positions that match no question, so the arrays below are not indexed outside
        // the loaded test.
        if (p < 1 || p > n)
            continue;
        const bool open = isOpen(h.questions.at(p - 1));
        switch (e.kind) {
        case Event::Kind::Hint:
            hint[p] = true;
            break;
        case Event::Kind::Pass:
            // A pass changes neither the score nor the number of right answers. An open question
            // has no fixed correct answer, so it is marked wrong explicitly.
            s.GivenAnswer[p] = 0;
            if (open)
                s.CorrectAnswer[p] = NumText::int16(OpenAnswer::kWrong);
            break;
        case Event::Kind::Answer: {
            // For an open question the correct answer is set from the verdict: the given value
            // when right or partial, kWrong otherwise. The comparison below then works for both
            // kinds of question, and a partial answer also counts in CorrectCount.
            s.GivenAnswer[p] = e.given;
            if (open)
                s.CorrectAnswer[p] =
                    NumText::int16(e.verdict == Verdict::Wrong ? OpenAnswer::kWrong : e.given);
            Scoring::Answer a;
            a.answered = true;
            a.correct = s.CorrectAnswer[p].equals(e.given);
            a.openPartial = open && e.verdict == Verdict::Partial;
            a.hintUsed = hint[p];
            a.weight = s.QuestionWeight[p];
            const Scoring::Result r = Scoring::score(a, rules);
            if (a.correct)
                ++s.CorrectCount;
            // Adds scoreChange and not points, because a wrong answer can lower the score while
            // its own points stay at nothing.
            score += r.scoreChange;
            break;
        }
        case Event::Kind::Recording:
        case Event::Kind::End:
            break;
        }
    }
    // The score must be stored before the grade, which is worked out from it and the maximum
    // score.
    s.Score = NumText::number(score);
    s.Grade = Grading::grade(s.Score, s.MaxScore);
    s.Attempt = h.attempt;
}

// The common CRC-32, as used by zip and PNG: the text "123456789" gives cbf43926. The table is
// built once, at the first call, and then shared.
quint32 TestJournal::crc32(const QByteArray& bytes) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// These words are written in answer events and matched again by verdictNamed, so they belong to
// the file format and are not mere display text.
QString TestJournal::verdictName(Verdict v) {
    switch (v) {
    case Verdict::Right:
        return QStringLiteral("esatta");
    case Verdict::Partial:
        return QStringLiteral("parziale");
    case Verdict::Wrong:
        return QStringLiteral("errata");
    }
    // Reached just for a value outside the three verdicts.
    return QString();
}
