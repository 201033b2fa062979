/*
 * Checks the class report from end to end: bytes built by the rst helpers are written to a
 * temporary file, read back through ClassReport::fromFile, and the resulting figures are compared
 * with values worked out by hand. The first tests look at the summary, the students and the
 * questions. Later ones cover discrimination, damaged files, progress and cancelling, and the last
 * ones pass a report on to the tables and the command line. In the rst data a question holds its
 * text, the number of the answer given (0 for none), the right number and the answer's text; with
 * the last two left out, answer 1 is right and the text reads "answer N".
 */
#include "classreportfixture.h"
#include "review/classreport.h"
#include "review/classreportcommand.h"
#include "review/classreporttable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using rst::Q;
using rst::R;

namespace {

class ClassReportTest : public ::testing::Test {
protected:
    // Writes the bytes as they are and returns the path. Truncate matters because tests write
    // under the same name again and again, and a shorter file must not keep the tail of a longer
    // one. The local QFile is closed on return, so the data is on disk before the caller opens the
    // path.
    QString put(const QByteArray& bytes, const QString& name = "STORIA.RST") {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Each call replaces the file of the call before it, so a test can build several reports in
    // turn, but only the latest file remains on disk.
    ClassReport report(const QList<R>& records) {
        return ClassReport::fromFile(put(rst::file(records)));
    }

    // GoogleTest makes a new fixture object for each test, so tests share no files; the directory
    // is removed with its contents when the object goes.
    QTemporaryDir dir;
};

// The result points into r.questions, so it holds only while that report is alive and its list
// unchanged. The occurrence counts from 1 and tells apart questions with the same text. A miss
// marks the test as failed but does not end it, and the caller gets null.
const ClassReport::Question* findQuestion(const ClassReport& r, const QString& text,
                                          int occurrence = 1) {
    for (const ClassReport::Question& q : r.questions)
        if (q.text == text && q.occurrence == occurrence)
            return &q;
    ADD_FAILURE() << "no question " << text.toStdString();
    return nullptr;
}

// Turns a missing figure into -99, which no test expects, so the comparison fails instead of
// reading an empty optional.
double number(const std::optional<double>& v) { return v ? *v : -99.0; }

} // namespace

TEST_F(ClassReportTest, FiguresOfTheClassFromTheRecordedGrades) {
    struct Case {
        const char* name;
        QStringList grades; // "" = empty grade
        int graded;
        double mean, median, lowest, highest;
        int sufficient;
        // Flat pairs: {4, 1, 6, 2} means one student in bin 4 and two in bin 6.
        QList<int> bins; // grade -> students, as pairs
    };
    // In the first case 8 + 6 + 6 + 4.5 = 24.5, divided by 4 gives 6.125; sorted, the middle two
    // are both 6; three grades reach 6; and 4.5 falls into bin 4, as bins drop the fraction. In
    // the last case -1 and 0.5 share bin 0 and 11 goes to bin 10, yet mean, lowest and highest
    // still use the grades as recorded: 10.5 / 3 = 3.5.
    const Case cases[] = {
        {"ties and halves", {"8", "6", "6", "4.5"}, 4, 6.125, 6, 4.5, 8, 3, {4, 1, 6, 2, 8, 1}},
        {"even count, median between",
         {"7", "5.5", "9", "3"},
         4,
         6.125,
         6.25,
         3,
         9,
         2,
         {3, 1, 5, 1, 7, 1, 9, 1}},
        {"one student only", {"6.5"}, 1, 6.5, 6.5, 6.5, 6.5, 1, {6, 1}},
        {"empty grades count the student only",
         {"", "10", "", "2"},
         2,
         6,
         6,
         2,
         10,
         1,
         {2, 1, 10, 1}},
        {"out of scale into the end bins",
         {"-1", "11", ".5"},
         3,
         3.5,
         0.5,
         -1,
         11,
         1,
         {0, 2, 10, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<R> records;
        for (const QString& g : c.grades)
            records.append({QStringLiteral("allievo %1").arg(records.size() + 1), g});
        const ClassReport r = report(records);
        EXPECT_EQ(r.status, ClassReport::Status::Whole);
        EXPECT_EQ(r.summary.students, c.grades.size());
        EXPECT_EQ(r.summary.graded, c.graded);
        EXPECT_DOUBLE_EQ(number(r.summary.mean), c.mean);
        EXPECT_DOUBLE_EQ(number(r.summary.median), c.median);
        EXPECT_DOUBLE_EQ(number(r.summary.lowest), c.lowest);
        EXPECT_DOUBLE_EQ(number(r.summary.highest), c.highest);
        EXPECT_EQ(r.summary.sufficient, c.sufficient);
        // Starts at zero throughout, so the comparison also proves that the bins a case does not
        // list are empty.
        std::array<int, 11> bins{};
        for (qsizetype i = 0; i + 1 < c.bins.size(); i += 2)
            bins[c.bins[i]] = c.bins[i + 1];
        EXPECT_EQ(r.summary.bins, bins);
        // Every record with no question is counted as such.
        EXPECT_EQ(r.summary.noQuestions, c.grades.size());
    }
}

TEST_F(ClassReportTest, NoGradeAtAllLeavesTheFiguresEmpty) {
    const ClassReport r = report({{"a", ""}, {"b", ""}});
    EXPECT_EQ(r.summary.students, 2);
    EXPECT_EQ(r.summary.graded, 0);
    // These are optionals, so the test is for presence: a mean of 0 would count as a figure and
    // fail here.
    EXPECT_FALSE(r.summary.mean || r.summary.median || r.summary.lowest || r.summary.highest);
    const auto lines = ClassReportTable::summary(r);
    // The mean keeps its place in the list even without a value. The line about tests without
    // questions is there because both records have none; the command line test below, where both
    // students have questions, expects no such line.
    EXPECT_EQ(lines[2].first, "Media");
    EXPECT_TRUE(lines[2].second.isEmpty());
    EXPECT_EQ(lines.last().first, "Test senza domande");
}

TEST_F(ClassReportTest, EachRecordAsRecorded) {
    const ClassReport r =
        report({{"  Rossi", "7.5", {{"D1", 2, " 2 "}, {"D2", 0}}, "1.5", 1}, {"Bianchi", ""}});
    ASSERT_EQ(r.students.size(), 2);
    EXPECT_EQ(r.header.className, "3B");
    EXPECT_EQ(r.header.testName, "STORIA");
    const ClassReport::Student& s = r.students[0];
    // Records are numbered from 1, while the list index starts at 0.
    EXPECT_EQ(s.record, 1);
    EXPECT_EQ(s.name, "Rossi");
    EXPECT_EQ(s.questionCount, 2);
    EXPECT_EQ(s.correctCount, 1);
    EXPECT_DOUBLE_EQ(s.score.toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(s.grade.toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(s.maxScore.toDouble(), 2);
    EXPECT_EQ(r.students[1].record, 2);
    // A student without a grade stays in the list with an empty grade, not with 0.
    EXPECT_TRUE(r.students[1].grade.isEmpty());
}

TEST_F(ClassReportTest, QuestionsAreKnownByTextWhateverTheOrderAsked) {
    // Three students, the questions in another order each; answer numbers
    // shuffled too, so the same wrong text comes with different numbers.
    const ClassReport r = report({
        {"a", "8", {{"Capitale?", 1, " 1 ", "Roma"}, {"Anno?", 3, " 2 ", "1492"}}},
        {"b", "5", {{"Anno?", 1, " 3 ", "1492"}, {"Capitale?", 0}}},
        {"c", "6", {{"Capitale?", 2, " 3 ", "Milano"}, {"Anno?", 2, " 2 ", "1789"}}},
    });
    ASSERT_EQ(r.questions.size(), 2);
    const auto* capitale = findQuestion(r, "Capitale?");
    const auto* anno = findQuestion(r, "Anno?");
    ASSERT_TRUE(capitale && anno);
    // The three outcomes add up to the askings: a is right, c is wrong and b gave no answer. An
    // unanswered question is not a wrong one, so it offers no candidate for the most common wrong
    // answer.
    EXPECT_EQ(capitale->asked, 3);
    EXPECT_EQ(capitale->right, 1);
    EXPECT_EQ(capitale->wrong, 1);
    EXPECT_EQ(capitale->unanswered, 1);
    EXPECT_EQ(capitale->commonWrong, "Milano");
    EXPECT_EQ(capitale->commonWrongNumber, 2);
    EXPECT_EQ(anno->right, 1);
    EXPECT_EQ(anno->wrong, 2);
    EXPECT_DOUBLE_EQ(anno->shareRight(), 1.0 / 3);
    // "1492" was chosen twice (as answer 3 and as answer 1), "1789" once.
    EXPECT_EQ(anno->commonWrong, "1492");
    EXPECT_EQ(anno->commonWrongCount, 2);
    // The same text came as number 3 from a and as number 1 from b; the number expected is the one
    // from the earlier record.
    EXPECT_EQ(anno->commonWrongNumber, 3);
}

TEST_F(ClassReportTest, RightByTheResultsWindowsRule) {
    // The right answer as text, a right answer that reads as 0 (counts as 1),
    // an open question's codes, an answer number no slot holds.
    const ClassReport r = report({
        {"a",
         "6",
         {{"testo", 3, "3"},
          {"zero", 1, " 0 "},
          {"aperta", 1, " 1 ", "Roma"},
          {"aperta2", 1, " 5 ", "Parigi"},
          {"fuori", 7, " 2 ", "x"}}},
    });
    EXPECT_EQ(findQuestion(r, "testo")->right, 1);
    EXPECT_EQ(findQuestion(r, "zero")->right, 1);
    EXPECT_EQ(findQuestion(r, "aperta")->right, 1);
    EXPECT_EQ(findQuestion(r, "aperta2")->wrong, 1);
    // The answer was number 1 against a right number of 5, so it is wrong, and its text is still
    // reported like that of any other wrong answer.
    EXPECT_EQ(findQuestion(r, "aperta2")->commonWrong, "Parigi");
    // Number 7 against 2 counts as wrong, not as unanswered.
    EXPECT_EQ(findQuestion(r, "fuori")->wrong, 1);
}

TEST_F(ClassReportTest, AnAnswerNumberWithNoTextIsKnownByItsNumber) {
    QByteArray bytes = rst::file({{"a", "6", {{"D", 7, " 2 "}}}, {"b", "6", {{"D", 7, " 2 "}}}});
    // Empties the answer's text in both records but leaves its line end, so the lines that follow
    // keep their places.
    bytes.replace("answer 7", "");
    const ClassReport r = ClassReport::fromFile(put(bytes));
    ASSERT_EQ(r.questions.size(), 1);
    EXPECT_EQ(r.questions[0].commonWrong, "");
    EXPECT_EQ(r.questions[0].commonWrongNumber, 7);
    EXPECT_EQ(r.questions[0].commonWrongCount, 2);
    // Column 8, counted from 0, is the most chosen wrong answer. The number stands in for the
    // missing text, which keeps this case apart from a question nobody got wrong, whose cell is
    // blank.
    EXPECT_EQ(ClassReportTable::questions(r).rows[0][8].toText(), "(risposta n. 7 senza testo)");
}

TEST_F(ClassReportTest, MostChosenWrongAnswerTieGoesToTheFirstChosen) {
    const ClassReport r = report({
        {"a", "5", {{"D", 2, " 1 ", "B"}}},
        {"b", "5", {{"D", 3, " 1 ", "C"}}},
        {"c", "5", {{"D", 3, " 1 ", "C"}}},
        {"d", "5", {{"D", 2, " 1 ", "B"}}},
    });
    // C reaches two choices at the third record, before B does at the fourth. B still wins, so the
    // tie goes by first appearance and not by which answer got to the top count first.
    EXPECT_EQ(r.questions[0].commonWrong, "B");
    EXPECT_EQ(r.questions[0].commonWrongCount, 2);
}

TEST_F(ClassReportTest, SameTextTwiceInATestIsTwoQuestions) {
    const ClassReport r = report({
        {"a", "6", {{"Uguale", 1}, {"Altra", 1}, {"Uguale", 2, " 1 "}}},
        {"b", "4", {{"Uguale", 0}, {"Uguale", 1}}},
    });
    // A question is known by its text plus its occurrence within one student's test, and that
    // count starts again with each record. This gives the first "Uguale", "Altra" and the second
    // "Uguale".
    ASSERT_EQ(r.questions.size(), 3);
    const auto* first = findQuestion(r, "Uguale", 1);
    const auto* second = findQuestion(r, "Uguale", 2);
    ASSERT_TRUE(first && second);
    // The first "Uguale" gathers a's right answer and b's blank; the second gathers a's wrong
    // answer and b's right one.
    EXPECT_EQ(first->asked, 2);
    EXPECT_EQ(first->right, 1);
    EXPECT_EQ(first->unanswered, 1);
    EXPECT_EQ(second->asked, 2);
    EXPECT_EQ(second->right, 1);
    EXPECT_EQ(second->wrong, 1);
    EXPECT_EQ(ClassReport::questionLabel(*first), "Uguale");
    EXPECT_EQ(ClassReport::questionLabel(*second), "Uguale (2ª)");
}

TEST_F(ClassReportTest, DiscriminationOfUpperAndLowerGroups) {
    // Eleven students: each group takes round(0.27 x 11) = 3.
    QList<R> records;
    // The group edges lie between 8 and 7 and between 5 and 4, so no tie crosses them and each
    // student belongs wholly to a group or to none. The ties at 6 and 5 stay in the middle.
    const double grades[] = {10, 9, 8, 7, 6, 6, 5, 5, 4, 3, 2};
    for (int i = 0; i < 11; ++i) {
        const bool strong = i < 3, weak = i >= 8;
        records.append(
            {QStringLiteral("s%1").arg(i),
             QString::number(grades[i]),
             // "Buona" is right for the upper group, wrong for the lower one;
             // "Tutti" right for all; "Rovescia" the other way round;
             // "Alcuni" asked only of the upper group.
             {{"Buona", strong ? 1 : (weak ? 2 : 1)}, {"Tutti", 1}, {"Rovescia", strong ? 2 : 1}}});
        if (strong)
            records.last().questions.append({"Alcuni", 1});
    }
    const ClassReport r = report(records);
    // Discrimination is the share right in the upper group minus the share right in the lower one:
    // 3/3 - 0/3 = 1 here, 1 - 1 = 0 for "Tutti" and 0 - 1 = -1 for "Rovescia".
    EXPECT_DOUBLE_EQ(number(findQuestion(r, "Buona")->discrimination), 1.0);
    EXPECT_DOUBLE_EQ(number(findQuestion(r, "Tutti")->discrimination), 0.0);
    EXPECT_DOUBLE_EQ(number(findQuestion(r, "Rovescia")->discrimination), -1.0);
    // Nobody in the lower group was asked, so there is no share to subtract. The value must be
    // absent, since 0 would claim that the question does not separate the groups.
    EXPECT_FALSE(findQuestion(r, "Alcuni")->discrimination);
}

TEST_F(ClassReportTest, TiesAtTheGroupEdgeShareThePlacesWhateverTheFileOrder) {
    // Four students: one place a group. Two share the top grade: each is half
    // of the upper group. Right: one of the two at the top, the middle, none
    // at the bottom: 0.5 - 0.
    QList<R> records{
        {"a", "9", {{"D", 1}}},
        {"b", "9", {{"D", 2}}},
        {"c", "5", {{"D", 1}}},
        {"d", "3", {{"D", 2}}},
    };
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        const ClassReport r = report(records);
        EXPECT_DOUBLE_EQ(number(r.questions[0].discrimination), 0.5);
        // Moves the first record to the end, so the four turns try each rotation of the file.
        records.move(0, 3);
    }
    // Seven students, two places a group: the 9 and a third of each 8.
    // Right: the 9 and one 8 of three: (1 + 1/3) / 2 = 2/3, whichever 8 comes first.
    QList<R> edge{
        {"a", "9", {{"D", 1}}}, {"b", "8", {{"D", 1}}}, {"c", "8", {{"D", 2}}},
        {"d", "8", {{"D", 2}}}, {"e", "5", {{"D", 1}}}, {"f", "4", {{"D", 2}}},
        {"g", "3", {{"D", 2}}},
    };
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_NEAR(number(report(edge).questions[0].discrimination), 2.0 / 3, 1e-12);
        // Rotates only the three students with 8, so the one who was right comes first, then last,
        // then in the middle.
        edge.move(1, 3);
    }
    // Everyone tied: both groups are the whole class, nothing tells them apart.
    const ClassReport flat =
        report({{"a", "6", {{"D", 1}}}, {"b", "6", {{"D", 2}}}, {"c", "6", {{"D", 2}}}});
    // One place a group, shared by three: each student weighs 1/3 in both groups, so the shares
    // right are 1/3 and 1/3.
    EXPECT_DOUBLE_EQ(number(flat.questions[0].discrimination), 0.0);
}

TEST_F(ClassReportTest, NoDiscriminationWithFewerThanTwoGradedStudents) {
    const ClassReport one = report({{"solo", "7", {{"D", 1}}}});
    EXPECT_FALSE(one.questions[0].discrimination);
    const ClassReport ungraded = report({{"a", "", {{"D", 1}}}, {"b", "5", {{"D", 2}}}});
    EXPECT_FALSE(ungraded.questions[0].discrimination);
    // A student without a grade takes no part in the groups, but the answers still count in the
    // question's own figures.
    EXPECT_EQ(ungraded.questions[0].asked, 2);
}

TEST_F(ClassReportTest, QuestionsMostOftenNotRightFirst) {
    const ClassReport r = report({
        {"a", "6", {{"Facile", 1}, {"Media", 1}, {"Difficile", 2}, {"Vuota", 0}}},
        {"b", "6", {{"Facile", 1}, {"Media", 2}, {"Difficile", 2}, {"Vuota", 0}}},
        {"c", "6", {{"Media", 0}, {"Difficile", 1}}},
    });
    QStringList order;
    // The order comes as indexes into r.questions, which itself stays in the order the questions
    // were first asked.
    for (int qi : r.questionsByDifficulty())
        order << r.questions[qi].text;
    // Vuota 0 of 2 first; Media and Difficile 1 of 3 each, with as many
    // askings: the first asked first; Facile 2 of 2 last.
    EXPECT_EQ(order, QStringList({"Vuota", "Media", "Difficile", "Facile"}));
}

TEST_F(ClassReportTest, ReadingStopsAtTheFirstDamagedRecordAndSaysWhich) {
    QByteArray bytes = rst::file({{"a", "6", {{"D", 1}}}, {"b", "7", {{"D", 1}}}});
    const QByteArray damaged = rst::file(
        {{"a", "6", {{"D", 1}}}, {"b", "7", {{"D", 1}}}, {"c", "8", {{"D", 1}, {"E", 1}}}});
    // The third record cut in the middle of its second question.
    const ClassReport cut =
        ClassReport::fromFile(put(damaged.left(damaged.size() - 12), "CUT.RST"));
    EXPECT_EQ(cut.status, ClassReport::Status::Damaged);
    // The count includes the damaged record itself: two were read whole, and the third is the one
    // that failed.
    EXPECT_EQ(cut.damagedRecord, 3);
    EXPECT_EQ(cut.students.size(), 2);
    // The third record's first question was still intact, yet it is not counted: a damaged record
    // adds nothing to the figures.
    EXPECT_EQ(cut.questions[0].asked, 2);
    EXPECT_TRUE(cut.problem.contains("record 3")) << cut.problem.toStdString();
    // A count line that is not a number: the lines have slipped.
    bytes.replace("b\r\n 1 \r\n", "b\r\nxx\r\n");
    const ClassReport slipped = ClassReport::fromFile(put(bytes, "SLIP.RST"));
    EXPECT_EQ(slipped.status, ClassReport::Status::Damaged);
    // Reading does not pick up again after the slipped line, so only the first record is kept.
    EXPECT_EQ(slipped.damagedRecord, 2);
    EXPECT_EQ(slipped.students.size(), 1);
    // No header, no file.
    const ClassReport empty = ClassReport::fromFile(put("3B\r\n", "HEAD.RST"));
    EXPECT_EQ(empty.status, ClassReport::Status::Damaged);
    // Records count from 1, so 0 says that the damage lies in the header, before any record.
    EXPECT_EQ(empty.damagedRecord, 0);
    EXPECT_EQ(ClassReport::fromFile(dir.filePath("NONE.RST")).status,
              ClassReport::Status::Unreadable);
}

TEST_F(ClassReportTest, ProgressIsToldAndCancelStops) {
    QList<R> records;
    for (int i = 0; i < 600; ++i)
        records.append({QStringLiteral("s%1").arg(i), "6", {{"D", 1}}});
    const QString path = put(rst::file(records));
    QList<double> told;
    const ClassReport whole =
        ClassReport::fromFile(path, [&](double done, int) { told.append(done); });
    ASSERT_GE(told.size(), 3);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_DOUBLE_EQ(told.last(), 1.0);
    EXPECT_EQ(whole.students.size(), 600);

    // The reader takes a pointer to an atomic flag, so another thread could set it. Setting it
    // from the progress callback makes the stopping point the same on each run.
    std::atomic_bool cancel = false;
    // Inside the callback, records is the number read so far and hides the list of that name.
    const ClassReport stopped = ClassReport::fromFile(
        path, [&](double, int records) { cancel = records >= 256; }, &cancel);
    EXPECT_EQ(stopped.status, ClassReport::Status::Cancelled);
    // Exactly 256 means that progress is told at that count and the flag is looked at before
    // another record is added. What was read up to then stays in the report.
    EXPECT_EQ(stopped.students.size(), 256);
}

// The tables, CSV and the command line.

TEST_F(ClassReportTest, TablesAsCsvAndText) {
    // The comma and the quotes in the first name force CSV quoting, with inner quotes doubled. The
    // last value of each record is its recorded number of right answers. Verdi's is 0 although the
    // answer to D2 is right: the students table shows the recorded 0, while the questions table
    // compares the answers and counts it as right.
    const QList<R> records{
        {"Rossi, \"Mario\"", "7.5", {{"D1", 1}, {"D2", 2}}, "1.5", 1},
        {"Verdi", "", {{"D2", 1}}, "", 0},
    };
    const ClassReport r = report(records);
    EXPECT_EQ(ClassReportTable::students(r).csv().toStdString(),
              "N.,Allievo,Domande,Esatte,Punti,Massimo,Voto\r\n"
              "1,\"Rossi, \"\"Mario\"\"\",2,1,1.5,2,7.5\r\n"
              "2,Verdi,1,0,,1,\r\n");
    // Rows go by difficulty, D2 at 50% before D1 at 100%, but the first column keeps the number
    // from the order asked. Discrimination is blank because only one student has a grade.
    EXPECT_EQ(ClassReportTable::questions(r).csv().toStdString(),
              "N.,Domanda,Poste,Esatte,Errate,Senza risposta,% esatte,Discriminazione,"
              "Risposta errata più scelta,Volte\r\n"
              "2,D2,2,1,1,0,50,,answer 2,1\r\n"
              "1,D1,1,1,0,0,100,,,\r\n");
    EXPECT_EQ(ClassReportTable::title(r), "Classe 3B - 141203 - STORIA");
    // The locale matters only for this text form; the CSV above keeps the decimal point.
    EXPECT_EQ(ClassReportTable::text(NumText::number(6.25), QLocale(QLocale::Italian)), "6,25");
}

namespace {

// What one run of the command leaves behind: its exit status and the text of both streams.
struct CommandRun {
    int status = -1;
    QString out, err;
};

CommandRun runCommand(const QString& path, ClassReportCommand::Format format, bool questions) {
    CommandRun run;
    QTextStream out(&run.out), err(&run.err);
    run.status = ClassReportCommand::write(path, format, questions, out, err);
    // QTextStream buffers its output, and the strings are handed back before the streams are
    // destroyed, so without the flushes the end of the text could be lost.
    out.flush();
    err.flush();
    return run;
}

} // namespace

TEST_F(ClassReportTest, CommandLineListsTheClassAndNamesTheFileOnFailure) {
    using F = ClassReportCommand::Format;
    const QString good = put(rst::file(
        {{"Rossi", "7.5", {{"D1", 1}, {"D2", 2}}, "1.5", 1}, {"Verdi", "4", {{"D2", 1}}, "1", 1}}));
    CommandRun run = runCommand(good, F::Text, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Mean and median are both (7.5 + 4) / 2 = 5.75, and only 7.5 reaches 6. Names align left and
    // numbers right, each column as wide as its longest entry.
    EXPECT_EQ(run.out.toStdString(), "Classe: 3B\n"
                                     "Data: 141203\n"
                                     "Test: STORIA\n"
                                     "\n"
                                     "Allievi: 2\n"
                                     "Con voto: 2\n"
                                     "Media: 5.75\n"
                                     "Mediana: 5.75\n"
                                     "Voto più basso: 4\n"
                                     "Voto più alto: 7.5\n"
                                     "Sufficienti (6 o più): 1\n"
                                     "\n"
                                     "N.  Allievo  Domande  Esatte  Punti  Massimo  Voto\n"
                                     " 1  Rossi          2       1    1.5        2   7.5\n"
                                     " 2  Verdi          1       1      1        1     4\n");
    run = runCommand(good, F::Text, true);
    EXPECT_TRUE(run.out.contains("Domande, le meno riuscite prima:\nN.  Domanda  Poste"));
    run = runCommand(good, F::Csv, true);
    EXPECT_TRUE(run.out.startsWith("N.,Domanda,Poste,"));
    // The heading plus D1 and D2: the CSV form prints the table alone, without the class lines.
    EXPECT_EQ(run.out.count("\r\n"), 3);

    run = runCommand(dir.filePath("NONE.RST"), F::Text, false);
    EXPECT_EQ(run.status, ClassReportCommand::kUnreadable);
    // Nothing goes to the output when the file cannot be read, so a redirected result stays empty.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.contains(dir.filePath("NONE.RST")));
    // A file that is no text says why.
    const QString binary = put(QByteArray(64, '\0'), "BIN.RST");
    run = runCommand(binary, F::Text, false);
    EXPECT_EQ(run.status, ClassReportCommand::kUnreadable);
    EXPECT_TRUE(run.err.contains(binary + ": ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("non è un file di testo")) << run.err.toStdString();

    QByteArray bytes = rst::file({{"a", "6", {{"D", 1}}}, {"b", "7", {{"D", 1}}}});
    const QString cut = put(bytes.left(bytes.size() - 6), "CUT.RST");
    run = runCommand(cut, F::Csv, false);
    // Damage has its own status because, unlike an unreadable file, it still yields the records
    // before it, with the message kept to the error stream.
    EXPECT_EQ(run.status, ClassReportCommand::kDamaged);
    EXPECT_EQ(run.out.count("\r\n"), 2); // heading and the whole record
    EXPECT_TRUE(run.err.contains(cut));
    EXPECT_TRUE(run.err.contains("Il record 2 non si può leggere"));

    // Cut inside the last line of its last record: that record is damaged too.
    for (int chop = 1; chop <= 4; ++chop) {
        // A chop of 1 takes only the file's last byte and must still be noticed: a record counts
        // as whole only if its last line is complete to its end.
        const QString inLine = put(bytes.chopped(chop), "CUTLINE.RST");
        run = runCommand(inLine, F::Csv, false);
        EXPECT_EQ(run.status, ClassReportCommand::kDamaged) << chop;
        EXPECT_EQ(run.out.count("\r\n"), 2) << chop;
    }
}
