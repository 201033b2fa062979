/*
 * Condenses the records of a results file or database into student rows, question rows and class
 * figures. Both sources feed the same Builder: database attempts are first turned into file-style
 * records, then add takes them one by one and finish works out what needs the whole class. The
 * reading loops set the status and stop early on damage or cancellation, yet still call finish, so
 * the figures cover the records already added. Rows refer to each other by index, so the lists
 * must grow together and keep their order.
 */
#include "review/classreport.h"

#include "review/reviewtable.h"

#include <QPair>
#include <algorithm>
#include <cmath>

namespace {

// Each group of the discrimination index takes this share of the students.
constexpr double kGroupShare = 0.27;

// How often progress is told: every this many records.
constexpr int kProgressEvery = 256;

struct WrongTally {
    int count = 0;
    int order = 0;  // when it was first chosen, for ties
    int number = 0; // its answer number when first chosen
};

// One asking of a question to one student. These are kept until the end because the upper and
// lower groups are known only after all the grades have been read.
struct Outcome {
    int question = 0;
    bool right = false;
};

// Weights of the students in a group of size places taken from one end of
// order (indexes of graded students sorted by grade, best first). Students
// with the grade at the group's edge share the places left.
QList<double> groupWeights(const QList<int>& order, const QList<double>& grade, double places,
                           bool fromTop) {
    // Takes whole blocks of equal grades until the places run out. With grades 9, 8, 8, 8, 5 and 2
    // places from the top, the 9 weighs 1 and one place is left for three students, so each 8
    // weighs 1/3 and the 5 weighs 0. The weights are indexed by position in order, not by student.
    QList<double> weight(order.size(), 0.0);
    double left = places;
    qsizetype i = 0;
    while (i < order.size() && left > 0) {
        // Turns a step of the walk into a position in order, counting from the last place for the
        // lower group, so one loop serves both ends.
        auto at = [&](qsizetype k) { return fromTop ? k : order.size() - 1 - k; };
        const double g = grade[order[at(i)]];
        qsizetype end = i;
        while (end < order.size() && grade[order[at(end)]] == g)
            ++end;
        const double tied = double(end - i);
        const double each = tied <= left ? 1.0 : left / tied;
        for (qsizetype k = i; k < end; ++k)
            weight[at(k)] = each;
        left -= each * tied;
        i = end;
    }
    return weight;
}

} // namespace

// Call add once for each record, then finish once. The report is held by reference and filled in
// place, so it must outlive the builder.
class ClassReport::Builder {
public:
    explicit Builder(ClassReport& report) : m_report(report) {}

    void add(const ResultsReader::Record& record, const ResultsAttempt* attempt = nullptr) {
        ClassReport::Student s;
        if (attempt) {
            s.className = attempt->className;
            s.testName = attempt->testName;
            s.date = attempt->exerciseDate;
            s.host = attempt->host;
        }
        s.record = int(m_report.students.size()) + 1;
        s.name = record.student;
        s.questionCount = record.questionCount;
        s.correctCount = record.correctCount;
        s.score = record.score;
        s.grade = record.grade;
        s.maxScore = record.maxScore;
        m_report.students.append(s);

        QList<Outcome> outcomes;
        outcomes.reserve(record.questions.size());
        QHash<QString, int> seen; // askings of each text in this test
        for (const ResultsReader::Question& rq : record.questions) {
            // A text met twice in one test gives the keys (text, 1) and (text, 2), so the second
            // asking finds or creates its own row. The count starts afresh with each record.
            const int occurrence = ++seen[rq.text];
            const QPair<QString, int> key(rq.text, occurrence);
            auto found = m_index.constFind(key);
            int qi;
            if (found == m_index.constEnd()) {
                qi = int(m_report.questions.size());
                m_index.insert(key, qi);
                ClassReport::Question q;
                q.text = rq.text;
                q.occurrence = occurrence;
                q.weight = rq.weight;
                m_report.questions.append(q);
                // m_wrong runs parallel to the report's questions: a new question must add an
                // entry to both, since qi indexes the two lists.
                m_wrong.append(QHash<QString, WrongTally>());
            } else {
                qi = *found;
            }
            // Taken only after a possible append, which may move the list's elements and leave an
            // earlier reference dangling.
            ClassReport::Question& q = m_report.questions[qi];
            ++q.asked;
            // A given answer of 0 means none was given. It is ruled out first, so it counts as
            // unanswered and never as right, whatever the correct answer holds.
            const bool right =
                rq.given != 0 && ReviewTable::shownCorrectAnswer(rq.correct).equals(rq.given);
            if (rq.given == 0) {
                ++q.unanswered;
            } else if (right) {
                ++q.right;
            } else {
                ++q.wrong;
                // An answer number no slot holds has no text: it is known by its number.
                const QString key = rq.answerText.isEmpty() ? QStringLiteral("\x01%1").arg(rq.given)
                                                            : rq.answerText;
                // The leading character 1 in a key made from a number keeps it apart from a real
                // answer text: answer number 3 without text does not merge with an answer whose
                // text is "3".
                WrongTally& t = m_wrong[qi][key];
                // A count of 0 means the lookup has just created the entry. Order and number are
                // fixed here and stay those of the first choice, even if the same text later comes
                // under another number.
                if (t.count == 0) {
                    t.order = m_wrongOrder++;
                    t.number = rq.given;
                }
                ++t.count;
            }
            outcomes.append({qi, right});
        }
        // Appended even when the record has no questions, so that a student's index finds the
        // outcomes of that same student.
        m_outcomes.append(std::move(outcomes));
    }

    // The two steps are independent of each other, but both need every record to have been added.
    void finish() {
        finishWrongAnswers();
        finishGrades();
    }

private:
    void finishWrongAnswers() {
        for (qsizetype qi = 0; qi < m_report.questions.size(); ++qi) {
            ClassReport::Question& q = m_report.questions[qi];
            const WrongTally* best = nullptr;
            QString bestKey;
            // A QHash is walked in no fixed order, so equal counts are settled by the order of
            // first choice; otherwise the reported answer could differ between runs.
            for (auto it = m_wrong[qi].constBegin(); it != m_wrong[qi].constEnd(); ++it) {
                const WrongTally& t = it.value();
                if (!best || t.count > best->count ||
                    (t.count == best->count && t.order < best->order)) {
                    best = &t;
                    bestKey = it.key();
                }
            }
            if (best) {
                // A key made from a number leaves the text empty; the number and the count below
                // still say which answer it was.
                q.commonWrong = bestKey.startsWith(QChar(1)) ? QString() : bestKey;
                q.commonWrongNumber = best->number;
                q.commonWrongCount = best->count;
            }
        }
    }

    void finishGrades() {
        Summary& sum = m_report.summary;
        sum.students = int(m_report.students.size());

        QList<int> graded; // student indexes
        // Indexed by student like the report's list. Ungraded students keep a 0.0 that enters no
        // figure, because the sums and the ranking go through graded only.
        QList<double> grade(m_report.students.size(), 0.0);
        double total = 0;
        for (qsizetype i = 0; i < m_report.students.size(); ++i) {
            const Student& s = m_report.students[i];
            // Counted before the check for an empty grade, so a record with neither questions nor
            // grade is included.
            if (s.questionCount == 0)
                ++sum.noQuestions;
            if (s.grade.isEmpty())
                continue;
            const double g = s.grade.toDouble();
            grade[i] = g;
            graded.append(int(i));
            total += g;
            if (g >= 6)
                ++sum.sufficient;
            // Clamping comes before the conversion to an index: -1 goes to bin 0 and 10.5 to bin
            // 10. A NaN is sent to bin 0 separately, since converting it to int is undefined.
            const int bin = std::isnan(g) ? 0 : int(std::clamp(std::floor(g), 0.0, 10.0));
            ++sum.bins[bin];
        }
        sum.graded = int(graded.size());
        // Without grades the mean, median, lowest and highest stay unset rather than 0, and the
        // division by n below is never reached.
        if (graded.isEmpty())
            return;

        // Best first; equal grades keep the file's order.
        std::stable_sort(graded.begin(), graded.end(),
                         [&](int a, int b) { return grade[a] > grade[b]; });
        const qsizetype n = graded.size();
        sum.mean = total / double(n);
        sum.highest = grade[graded.first()];
        sum.lowest = grade[graded.last()];
        // With 5 grades the median is the one at position 2; with 4 it is the average of those at
        // positions 1 and 2.
        sum.median =
            n % 2 ? grade[graded[n / 2]] : (grade[graded[n / 2 - 1]] + grade[graded[n / 2]]) / 2.0;

        // A single graded student would be both the upper and the lower group, so there is nothing
        // to compare.
        if (n < 2)
            return;
        // Rounds the share to the nearest whole number of places: 10 students give 2.7 and so 3
        // places, 20 give 5.4 and so 5.
        const double places = std::max(1.0, std::floor(kGroupShare * double(n) + 0.5));
        const QList<double> upper = groupWeights(graded, grade, places, true);
        const QList<double> lower = groupWeights(graded, grade, places, false);

        const qsizetype questions = m_report.questions.size();
        QList<double> upAsked(questions, 0.0), upRight(questions, 0.0);
        QList<double> lowAsked(questions, 0.0), lowRight(questions, 0.0);
        for (qsizetype k = 0; k < n; ++k) {
            // Students in the middle belong to neither group. With many ties a student can have
            // weight in both: if 10 students share one grade, each weighs 0.3 at both ends and
            // every index comes out as 0.
            if (upper[k] == 0 && lower[k] == 0)
                continue;
            for (const Outcome& o : m_outcomes[graded[k]]) {
                // Askings are summed by weight too, because a question may have been put to only
                // part of a group; the share is then taken among those who were asked it.
                upAsked[o.question] += upper[k];
                lowAsked[o.question] += lower[k];
                if (o.right) {
                    upRight[o.question] += upper[k];
                    lowRight[o.question] += lower[k];
                }
            }
        }
        for (qsizetype qi = 0; qi < questions; ++qi) {
            // If the upper group was asked with weight 3 and right with 2, and the lower with 3
            // and 1, the index is 2/3 - 1/3, about 0.33. A question not asked in one of the groups
            // keeps no index, which also avoids dividing by zero.
            if (upAsked[qi] > 0 && lowAsked[qi] > 0)
                m_report.questions[qi].discrimination =
                    upRight[qi] / upAsked[qi] - lowRight[qi] / lowAsked[qi];
        }
    }

    ClassReport& m_report;
    QHash<QPair<QString, int>, int> m_index;
    QList<QHash<QString, WrongTally>> m_wrong; // by question
    int m_wrongOrder = 0;
    QList<QList<Outcome>> m_outcomes; // by student
};

ClassReport ClassReport::fromFile(const QString& path, const Progress& progress,
                                  const std::atomic_bool* cancel) {
    QString why;
    auto reader = ResultsReader::fromFile(path, ResultsReader::Mode::Strict, &why);
    if (!reader) {
        ClassReport report;
        report.status = Status::Unreadable;
        report.problem = why.isEmpty() ? QStringLiteral("impossibile leggere il file.") : why;
        return report;
    }
    return fromReader(*reader, progress, cancel);
}

ClassReport ClassReport::fromReader(ResultsReader& reader, const Progress& progress,
                                    const std::atomic_bool* cancel) {
    ClassReport report;
    Builder builder(report);
    // Fields read before the fault are cleared, so a half-read header is not shown. damagedRecord
    // stays 0, which stands for the header, and progress is not called.
    if (!reader.readHeader(report.header)) {
        report.header = {};
        report.status = Status::Damaged;
        report.problem = reader.problem();
        return report;
    }
    ResultsReader::Record record;
    for (;;) {
        // Checked before each record is read, so a cancelled report holds only whole records.
        if (cancel && cancel->load()) {
            report.status = Status::Cancelled;
            break;
        }
        const ResultsReader::Next next = reader.next(record);
        if (next == ResultsReader::Next::End)
            break;
        if (next == ResultsReader::Next::Damaged) {
            report.status = Status::Damaged;
            // The count covers the records read so far, so after three good ones the damaged one
            // is number 4.
            report.damagedRecord = reader.recordsRead() + 1;
            report.problem = reader.problem();
            break;
        }
        builder.add(record);
        if (progress && reader.recordsRead() % kProgressEvery == 0)
            progress(reader.progress(), reader.recordsRead());
    }
    // Reached after the end, damage and cancellation alike. The last progress call likewise
    // reports 1.0 in all three cases: it says that the reading is over, not that it was complete.
    builder.finish();
    if (progress)
        progress(1.0, reader.recordsRead());
    return report;
}

QString ClassReport::questionLabel(const Question& q) {
    if (q.occurrence <= 1)
        return q.text;
    return q.text + QStringLiteral(" (%1ª)").arg(q.occurrence);
}

QList<int> ClassReport::questionsByDifficulty() const {
    QList<int> order(questions.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Question& qa = questions[a];
        const Question& qb = questions[b];
        // right/asked compared without division, so equal shares stay equal.
        const qint64 l = qint64(qa.right) * qb.asked;
        // Cross products: 1 right of 2 and 2 right of 4 both give 4, so they tie and the question
        // asked 4 times comes first. The 64-bit type keeps the products of two ints from
        // overflowing.
        const qint64 r = qint64(qb.right) * qa.asked;
        if (l != r)
            return l < r;
        return qa.asked > qb.asked;
    });
    return order;
}

namespace {

// An attempt of the database as the record of a results file reads.
ResultsReader::Record recordOf(const ResultsAttempt& a) {
    // A missing score or grade becomes an empty NumText, which the builder takes as not recorded;
    // turning it into 0 would pull the mean down.
    ResultsReader::Record r;
    r.student = a.student;
    r.questionCount = qint16(a.questionCount);
    r.correctCount = qint16(a.correctCount);
    r.score = a.score ? NumText::number(*a.score) : NumText();
    r.grade = a.grade ? NumText::number(*a.grade) : NumText();
    r.maxScore = NumText::int32(a.maxScore);
    r.questions.reserve(a.answers.size());
    for (const ResultsAttempt::Answer& x : a.answers) {
        ResultsReader::Question q;
        q.text = x.questionText;
        q.answerText = x.answerText;
        q.weight = qint16(x.weight);
        q.given = qint16(x.given);
        // The right answer is kept as the file held it: its digits, or a text.
        bool number = false;
        // The flag decides, not the value, because toInt also returns 0 for a text that is no
        // number. "3" becomes the number 3, "abc" stays a text and an empty string stays empty.
        const int n = x.correct.toInt(&number);
        q.correct = x.correct.isEmpty() ? NumText()
                    : number            ? NumText::int32(n)
                                        : NumText::text(x.correct);
        r.questions.append(std::move(q));
    }
    return r;
}

} // namespace

ClassReport ClassReport::fromDatabase(const QString& home, const ResultsDatabase::Filter& filter,
                                      const Progress& progress, const std::atomic_bool* cancel) {
    ResultsDatabase db;
    QString why;
    if (!db.openForOverview(home, &why))
        return unreadable(filter, why);
    return fromDatabase(db, filter, progress, cancel);
}

namespace {

// An empty overview of the database, under the choice made.
ClassReport databaseReport(const ResultsDatabase::Filter& filter) {
    // Both the normal and the unreadable report start from this, so the choice made can be shown
    // even when nothing was read.
    ClassReport report;
    report.ofDatabase = true;
    report.header.className = filter.className;
    report.header.testName = filter.testName;
    report.from = filter.from;
    report.to = filter.to;
    return report;
}

} // namespace

ClassReport ClassReport::unreadable(const ResultsDatabase::Filter& filter, const QString& problem) {
    ClassReport report = databaseReport(filter);
    report.status = Status::Unreadable;
    report.problem = problem;
    return report;
}

ClassReport ClassReport::fromDatabase(ResultsDatabase& db, const ResultsDatabase::Filter& filter,
                                      const Progress& progress, const std::atomic_bool* cancel) {
    ClassReport report = databaseReport(filter);
    QString why;
    // The count serves only the progress share, so it is skipped when nobody listens. If it is 0
    // the share stays at 0, and min holds it at 1 should more attempts be read than were counted.
    const int total = progress ? db.countOf(filter, &why) : 0;
    Builder builder(report);
    int seen = 0;
    const bool read = db.forEach(
        filter,
        [&](const ResultsAttempt& a) {
            if (cancel && cancel->load()) {
                report.status = Status::Cancelled;
                return false;
            }
            // The attempt goes along with its record because class, test, date and host have no
            // place in a file-style record.
            builder.add(recordOf(a), &a);
            ++seen;
            if (progress && seen % kProgressEvery == 0)
                progress(total > 0 ? std::min(1.0, double(seen) / total) : 0.0, seen);
            return true;
        },
        &why);
    if (!read) {
        // What came before the error is kept, as for a damaged file.
        report.status = report.students.isEmpty() ? Status::Unreadable : Status::Damaged;
        report.damagedRecord = int(report.students.size()) + 1;
        report.problem = why;
    }
    builder.finish();
    if (progress)
        progress(1.0, seen);
    return report;
}
