/*
 * Loads banks through BankLoader and checks both what it reports, line by line, and what it leaves
 * in the SharedState tables. A Bank fixture owns a temporary folder and a state: a test writes or
 * copies a file there, calls load() with the name without extension, then reads the tables, whose
 * questions and answers are numbered from 1. The tables survive from one load to the next, so
 * several tests load twice into one fixture to see what is replaced and what stays. Random draws
 * come from fixed sequences, which makes the shuffled orders predictable.
 */
#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "core/randomsource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Line kinds by their names in test failures.
void PrintTo(BankLoadResult::Line::Kind kind, std::ostream* os) {
    *os << BankLoadResult::describe(kind).toStdString();
}

namespace {

using Kind = BankLoadResult::Line::Kind;

const QString kData = QStringLiteral(VERIFEX_TEST_DATA "/");
// The fifteen columns in order. Field 1 is the question, 2 the declared count, 3 to 7 the answers,
// 8 the right answer, 9 the weight and 15 the number. The loader takes a file's first line as the
// title whatever it says; other tests write just "titolo".
const QString kTitle = QStringLiteral("|DOMANDA|NUM.RSP|RSP1|RSP2|RSP3|RSP4|RSP5|RSP GIUSTA|PESO|"
                                      "IMG|WAV|VAR|SUG|CAT|PRG|");

// A record line from its fields, each closed by a bar, with the tabs a
// spreadsheet program puts around every cell.
QString rec(const QStringList& fields) {
    // For example {"A", "1"} becomes a bar, tab, A, tab, bar, tab, 1, tab, bar. The last field is
    // closed too, so the fields closed equal the fields given.
    QString line = QStringLiteral("|");
    for (const QString& f : fields)
        line += u'\t' + f + QStringLiteral("\t|");
    return line;
}

// A multiple-choice or open question with the usual fields filled.
QString question(const QString& text, const QString& count, const QStringList& answers,
                 const QString& correct, const QString& weight = QStringLiteral("1"),
                 const QString& prg = QString()) {
    QStringList f{text, count};
    // value() gives an empty string past the end of the list, so five answer fields are written
    // however few are passed, and the right answer stays in field 8.
    for (int i = 0; i < 5; ++i)
        f << answers.value(i);
    // Five empty fields stand between the weight and the number: 2 + 5 + 2 + 5 + 1 = 15 fields.
    // One fewer would put the number in the wrong column.
    f << correct << weight << QString() << QString() << QString() << QString() << QString() << prg;
    return rec(f);
}

// One bank folder with its own state. The folder and its files are removed with the object.
struct Bank {
    QTemporaryDir dir;
    std::unique_ptr<SharedState> state = std::make_unique<SharedState>();
    QList<int> counts;

    // The folder path needs its final slash, as names are appended to it directly. Weights are
    // switched on because with them off each question weighs 1, whatever the file says.
    Bank() {
        state->TestDir = dir.path() + u'/';
        state->UseWeights = 1;
    }

    void write(const QString& name, const QByteArray& bytes) {
        // Truncating lets a test write the same name twice. The file is closed when the function
        // ends, so a load that follows sees the bytes.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void writeLines(const QString& name, const QStringList& lines) {
        // The last line gets its line end as well, so no empty extra line is at stake in the tests
        // that compare line kinds.
        write(name, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    BankLoadResult load(const QString& name, RandomSource& random) {
        // The name goes in without folder or extension; the loader finds the file from it and
        // TestDir.
        state->TestName = name;
        // Cleared so that counts holds the progress of this load alone: a bank of three questions
        // leaves 1, 2, 3.
        counts.clear();
        return BankLoader::load(*state, random, [this](int n) { counts << n; });
    }
    BankLoadResult load(const QString& name) {
        // One fixed value will do here; the tests that shuffle pass a sequence of their own.
        SequenceRandom random({0.5});
        return load(name, random);
    }
    // Title line, then the given lines.
    BankLoadResult loadBody(const QStringList& body) {
        writeLines(QStringLiteral("T.XLS"), QStringList{kTitle} + body);
        return load(QStringLiteral("T"));
    }

    QString text(int q) const { return state->QuestionText[q]; }
    QString answer(int q, int i) const { return state->AnswerText[q][i]; }
};

// Reduces the report to its kinds, so that a whole file can be compared in one line.
QList<Kind> kinds(const BankLoadResult& r) {
    QList<Kind> out;
    for (const auto& line : r.lines)
        out << line.kind;
    return out;
}

// Counts clock reseeds, so a test can tell the loader asked for one.
class CountingRandom : public SequenceRandom {
public:
    CountingRandom() : SequenceRandom({0.5}) {}
    // Counts the call and leaves the sequence alone, so the draws stay fixed.
    void seedFromClock() override { ++seeds; }
    int seeds = 0;
};

} // namespace

TEST(BankLoader, ReadsAFileWrittenByTheConversion) {
    Bank b;
    QFile::copy(kData + "convertito.XLS", b.dir.filePath("PROVA.XLS"));
    const BankLoadResult r = b.load("PROVA");

    ASSERT_TRUE(r.read());
    // The end line is reported as an entry of its own but does not add to the question count.
    EXPECT_EQ(kinds(r), (QList<Kind>{Kind::Title, Kind::Comment, Kind::Question, Kind::Question,
                                     Kind::Question, Kind::EndLine}));
    EXPECT_TRUE(r.endSeen);
    EXPECT_FALSE(r.truncated);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(b.state->QuestionCount, 3);
    EXPECT_EQ(b.counts, (QList<int>{1, 2, 3}));
    EXPECT_EQ(r.lines[2].number, 3);
    EXPECT_EQ(r.lines[2].question, 1);

    const SharedState& s = *b.state;
    EXPECT_EQ(s.QuestionText[1], QString::fromUtf8("Qual è la capitale della Francia?"));
    EXPECT_TRUE(s.AnswerCount[1].equals(3));
    EXPECT_EQ(b.answer(1, 1), "Parigi");
    EXPECT_EQ(b.answer(1, 3), "Marsiglia");
    // Without shuffling the right answer keeps the text form it had in the file; shuffling turns
    // it into a number.
    EXPECT_EQ(s.CorrectAnswer[1], NumText::text("1"));
    EXPECT_EQ(s.QuestionWeight[1], 1);
    EXPECT_EQ(s.HintText[1], QString::fromUtf8("È sulla Senna."));
    EXPECT_EQ(s.Category[1], "Geografia");
    EXPECT_TRUE(s.QuestionNumber[1].equals(1));

    EXPECT_TRUE(s.AnswerCount[2].equals(4));
    EXPECT_EQ(b.answer(2, 4), "64");
    EXPECT_EQ(s.QuestionWeight[2], 2);

    // An open question: no answers, the expected text as the right answer.
    EXPECT_TRUE(s.AnswerCount[3].equals(0));
    EXPECT_EQ(s.CorrectAnswer[3].toText(), "Tevere");
    EXPECT_EQ(s.QuestionWeight[3], 3);
    EXPECT_EQ(s.ImageFile[3], "TEVERE.PNG");
    EXPECT_TRUE(s.QuestionNumber[3].equals(3));
}

TEST(BankLoader, ReadsASheetSavedAsTabSeparatedText) {
    Bank b;
    QFile::copy(kData + "foglio.XLS", b.dir.filePath("FOGLIO.XLS"));
    const BankLoadResult r = b.load("FOGLIO");

    ASSERT_TRUE(r.read());
    // Rows of empty cells and comments get an entry each, yet the three questions are still
    // numbered 1 to 3 in a row.
    EXPECT_EQ(kinds(r),
              (QList<Kind>{Kind::Title, Kind::Comment, Kind::Question, Kind::Empty, Kind::Question,
                           Kind::Empty, Kind::Comment, Kind::Question, Kind::EndLine}));
    EXPECT_EQ(b.state->QuestionCount, 3);
    EXPECT_EQ(b.counts, (QList<int>{1, 2, 3}));
    EXPECT_EQ(b.text(1), "Chi ha scritto la Divina Commedia?");
    EXPECT_EQ(b.answer(1, 1), "Dante Alighieri");
    // Answers 1 and 3 of 4 filled: three answers, the second blank.
    EXPECT_EQ(b.text(2), QString::fromUtf8("In quale città si trova la Torre pendente?"));
    EXPECT_TRUE(b.state->AnswerCount[2].equals(3));
    EXPECT_EQ(b.answer(2, 2), "");
    EXPECT_EQ(b.answer(2, 3), "Lucca");
    EXPECT_EQ(b.state->QuestionWeight[2], 2); // 1.5, halves to even
    // The question is trimmed; answers stay as written.
    EXPECT_EQ(b.text(3), "Quanti giorni ha febbraio in un anno bisestile?");
    EXPECT_EQ(b.answer(3, 2), " 29 ");
    EXPECT_EQ(b.state->QuestionWeight[3], 2); // 2.5, halves to even
    // The number comes from the file's last column, not from the position: the third question
    // carries 4.
    EXPECT_TRUE(b.state->QuestionNumber[3].equals(4));
}

TEST(BankLoader, ReadsASheetSavedInWindows1252) {
    Bank b;
    QFile::copy(kData + "windows1252.XLS", b.dir.filePath("W.XLS"));
    const BankLoadResult r = b.load("W");

    ASSERT_TRUE(r.read());
    EXPECT_EQ(b.state->QuestionCount, 2);
    EXPECT_EQ(b.text(1), QString::fromUtf8("Perché il cielo è azzurro?"));
    // The euro sign shows that the bytes are read as Windows-1252: it has a place there but none
    // in Latin-1.
    EXPECT_EQ(b.answer(2, 1), QString::fromUtf8("Circa 1 €"));
    EXPECT_EQ(b.state->HintText[2], QString::fromUtf8("Più o meno un euro."));
    // "Fine" right after the bar is an end line.
    EXPECT_EQ(r.lines.last().kind, Kind::EndLine);
}

// Made by scripts/make-spreadsheet-banks: one sheet saved by LibreOffice Calc
// as tab-separated text in each character set, quoting only the cells that
// need it or every text cell.
TEST(BankLoader, ReadsBanksSavedByLibreOfficeAsTheTeacherTypedThem) {
    const char* files[] = {"virgolette-utf8.XLS", "virgolette-utf8-tutte.XLS",
                           "virgolette-1252.XLS", "virgolette-1252-tutte.XLS",
                           "virgolette-utf16.XLS"}; // "Unicode text"
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // A new fixture for each file, so that no value left by the file before can make a check
        // pass.
        Bank b;
        ASSERT_TRUE(QFile::copy(kData + file, b.dir.filePath("V.XLS")));
        const BankLoadResult r = b.load("V");
        const SharedState& s = *b.state;

        ASSERT_TRUE(r.read());
        EXPECT_EQ(kinds(r),
                  (QList<Kind>{Kind::Title, Kind::Comment, Kind::Question, Kind::Question,
                               Kind::Question, Kind::Question, Kind::Question, Kind::EndLine}));
        EXPECT_EQ(s.QuestionCount, 5);
        EXPECT_TRUE(r.endSeen);

        // From here on the same values are expected of each file: quoting and character set must
        // leave no trace in the tables.
        EXPECT_EQ(b.text(1), R"(Chi disse "Veni, vidi, vici"?)");
        EXPECT_EQ(b.answer(1, 1), "Giulio Cesare");
        EXPECT_TRUE(s.AnswerCount[1].equals(3));
        EXPECT_EQ(s.CorrectAnswer[1].toText(), "1");
        EXPECT_EQ(s.QuestionWeight[1], 2);
        EXPECT_EQ(s.ImageFile[1], "ESAGONO.PNG");
        EXPECT_EQ(s.QuestionVar[1], "v1");
        EXPECT_EQ(s.HintText[1], R"(Lo scrisse al Senato dopo Zela, "in fretta".)");
        EXPECT_EQ(s.Category[1], R"(Storia "romana")");
        EXPECT_TRUE(s.QuestionNumber[1].equals(1));

        // Quotes typed in a cell stay; a quoted plain cell is plain text.
        EXPECT_EQ(b.text(2), QString::fromUtf8("Quale città è detta la Madonnina?"));
        EXPECT_EQ(b.answer(2, 1), "Roma");
        // These quotes were typed by the teacher and are kept, unlike the ones a spreadsheet adds
        // around a cell.
        EXPECT_EQ(b.answer(2, 2), R"("Milano")");
        EXPECT_EQ(s.Category[2], QString::fromUtf8("Città"));

        // A tab and a line break inside a cell belong to the question.
        EXPECT_EQ(b.text(3), "Completa:\t2 + 2 = ?");
        EXPECT_TRUE(s.AnswerCount[3].equals(0));
        EXPECT_EQ(s.CorrectAnswer[3].toText(), "4");
        // The break inside the cell is stored as a single newline, and the answers after it are
        // still found in their own columns.
        EXPECT_EQ(b.text(4), "Nel mezzo del cammin di nostra vita\nChi lo scrisse?");
        EXPECT_EQ(b.answer(4, 2), "Petrarca");
        EXPECT_EQ(r.lines.at(5).number, 6);
        EXPECT_EQ(r.lines.at(6).number, 8); // the row after it: line 7 was the cell's

        EXPECT_EQ(b.text(5), QString::fromUtf8("Quanto costa un caffè? (in €)"));
        EXPECT_EQ(b.answer(5, 1), QString::fromUtf8("1 €"));
        EXPECT_EQ(b.answer(5, 2), QString::fromUtf8("\"10 €\""));
        EXPECT_TRUE(s.QuestionNumber[5].equals(5));
    }
}

TEST(BankLoader, ReadsUnicodeTextInBothByteOrdersAndNamesAFileThatIsNoText) {
    Bank b;
    QFile little(kData + "virgolette-utf16.XLS");
    ASSERT_TRUE(little.open(QIODevice::ReadOnly));
    QByteArray big = little.readAll();
    // Swaps the two bytes of each 16-bit unit, which turns the little-endian sample into
    // big-endian. The bound i + 1 keeps an odd last byte from being read past.
    for (qsizetype i = 0; i + 1 < big.size(); i += 2)
        std::swap(big[i], big[i + 1]);
    // Makes sure the sample began with its byte order mark; otherwise the big-endian case would
    // test nothing.
    ASSERT_TRUE(big.startsWith("\xFE\xFF"));
    b.write("BE.XLS", big);
    BankLoadResult r = b.load("BE");
    EXPECT_EQ(b.state->QuestionCount, 5);
    EXPECT_EQ(b.text(1), R"(Chi disse "Veni, vidi, vici"?)");

    // Each reason is a piece of the message that tells this refusal from the others. Cutting one
    // byte leaves half a character at the end, and dropping the first two removes the mark.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut in a character", big.chopped(1), "UTF-16"},
        {"a workbook", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'),
         "cartella di lavoro"},
        {"a zipped workbook", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'), "archivio"},
        {"UTF-16 without its mark", big.mid(2), "caratteri nulli"},
    };
    for (const auto& c : cases) {
        b.write("X.XLS", c.bytes);
        // Set before each load so that the last check can show a refused file leaves the loaded
        // bank's count alone.
        b.state->QuestionCount = 5;
        r = b.load("X");
        EXPECT_EQ(r.status, BankLoadResult::Status::Unreadable) << c.what;
        EXPECT_TRUE(r.message.contains(c.reason)) << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(b.state->QuestionCount, 5) << c.what;
    }
}

TEST(BankLoader, ANameWithAControlCharacterPicksNoFile) {
    Bank b;
    // A bank with the plain name does exist, so a loader that cut the name at the null character
    // would find it and this test would fail.
    b.writeLines("GENERAL.XLS", {kTitle, question("A", "1", {"x"}, "1"), "|FINE"});
    const BankLoadResult r = b.load(QStringLiteral("GENERAL") + QChar(0));
    EXPECT_EQ(r.status, BankLoadResult::Status::Unreadable);
    EXPECT_TRUE(r.message.contains("caratteri di controllo")) << r.message.toStdString();
    EXPECT_EQ(b.state->QuestionCount, 0);
}

TEST(BankLoader, TellsLinesApartAsTheFileSaysAndNumbersOnlyQuestions) {
    // The kinds stop at the end line even where the body goes on: lines after the end get no
    // entry. A record whose question is FINE also ends the bank, and is not counted as a question.
    // Both the status table's count and the result's count are compared with the last column.
    const struct {
        const char* what;
        QStringList body;
        QList<Kind> kinds; // after the title
        int count;
    } cases[] = {
        {"comments use up no number",
         {"|* commento", question("A", "1", {"x"}, "1"), "|*", question("B", "1", {"y"}, "1"),
          "|FINE"},
         {Kind::Comment, Kind::Question, Kind::Comment, Kind::Question, Kind::EndLine},
         2},
        {"an end line in any case",
         {question("A", "1", {"x"}, "1"), "|fInE", question("B", "1", {"y"}, "1")},
         {Kind::Question, Kind::EndLine},
         1},
        {"an end line with one blank",
         {question("A", "1", {"x"}, "1"), "| fine", question("B", "1", {"y"}, "1")},
         {Kind::Question, Kind::EndLine},
         1},
        {"a question starting with Fine ends the bank",
         {question("A", "1", {"x"}, "1"),
          question("Fine della guerra: in che anno?", "0", {}, "1945"),
          question("B", "1", {"y"}, "1")},
         {Kind::Question, Kind::EndLine},
         1},
        {"two blanks before FINE: a record whose question is FINE",
         {question("A", "1", {"x"}, "1"), question("  FINE", "1", {"x"}, "1"),
          question("B", "1", {"y"}, "1")},
         {Kind::Question, Kind::EndQuestion},
         1},
        {"two blanks before FINE with neither answers nor right answer: dropped",
         {question("A", "1", {"x"}, "1"), question("  FINE", "0", {}, ""),
          question("B", "1", {"y"}, "1"), "|FINE"},
         {Kind::Question, Kind::Dropped, Kind::Question, Kind::EndLine},
         2},
        {"starred and blank questions use up no number",
         {question(" *vecchia", "1", {"x"}, "1"), question("   ", "1", {"x"}, "1"),
          question("A", "1", {"x"}, "1"), "|FINE"},
         {Kind::StarredText, Kind::BlankText, Kind::Question, Kind::EndLine},
         1},
        {"a row of empty cells and an empty line",
         {rec(QStringList(15, QString())), "", question("A", "1", {"x"}, "1"), "\t\t\t", "|FINE"},
         {Kind::Empty, Kind::Empty, Kind::Question, Kind::Empty, Kind::EndLine},
         1},
        {"no answer and no right answer: dropped",
         {question("Senza risposte", "2", {"", " "}, ""), question("A", "1", {"x"}, "1"), "|FINE"},
         {Kind::Dropped, Kind::Question, Kind::EndLine},
         1},
        {"no end line: what was read is the bank",
         {question("A", "1", {"x"}, "1"), question("B", "1", {"y"}, "1")},
         {Kind::Question, Kind::Question},
         2},
        {"an empty file after the title", {}, {}, 0},
    };
    for (const auto& c : cases) {
        Bank b;
        const BankLoadResult r = b.loadBody(c.body);
        QList<Kind> got = kinds(r);
        // takeFirst() must not be called on an empty list, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE(got.isEmpty()) << c.what;
        EXPECT_EQ(got.takeFirst(), Kind::Title) << c.what;
        // Compared as vectors: the list's own == hands null pointers to memcmp when empty.
        EXPECT_EQ(std::vector<Kind>(got.begin(), got.end()),
                  std::vector<Kind>(c.kinds.begin(), c.kinds.end()))
            << c.what;
        EXPECT_EQ(b.state->QuestionCount, c.count) << c.what;
        EXPECT_EQ(r.questionCount, c.count) << c.what;
        // The end was seen exactly when the last expected kind is one of the two end kinds. For an
        // empty list the index is -1, and value() then gives a default kind where at() would fail.
        EXPECT_EQ(r.endSeen, c.kinds.value(c.kinds.size() - 1) == Kind::EndLine ||
                                 c.kinds.value(c.kinds.size() - 1) == Kind::EndQuestion)
            << c.what;
        // Numbers 1 to count must have no gap: skipped, starred and dropped lines leave no empty
        // slot among the questions.
        for (int q = 1; q <= c.count; ++q)
            EXPECT_FALSE(b.text(q).isEmpty()) << c.what << " question " << q;
    }
}

TEST(BankLoader, AFileWithNothingAtAllLoadsNoQuestion) {
    Bank b;
    // A left-over count that the load has to reset. An empty file counts as read, unlike a missing
    // one, which leaves the count as it was.
    b.state->QuestionCount = 7;
    b.write("VUOTO.XLS", QByteArray());
    const BankLoadResult r = b.load("VUOTO");
    EXPECT_TRUE(r.read());
    // Without any bytes there is not even a title entry.
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_FALSE(r.endSeen);
    EXPECT_EQ(b.state->QuestionCount, 0);
}

TEST(BankLoader, CountsAnswersAndReadsFieldsAsTheRecordHasThem) {
    Bank b;
    const BankLoadResult r = b.loadBody({
        question("Capitale d'Italia?", "0", {}, "Roma"),                   // 1
        question("Quattro dichiarate", "4", {"uno", "", "tre", " "}, "3"), // 2
        question("Senza giusta", "3", {"a", "b", "c"}, ""),                // 3
        question("Tutte vuote", "2", {"", ""}, "1"),                       // 4
        question("Sette dichiarate", "7", {"a", "b", "c", "d", "e"}, "5"), // 5
        question("Solo due lette", "2", {"a", "b", "c"}, "2"),             // 6
        question("Negativa", "-3", {"a"}, "a"),                            // 7
        rec({"Oltre", "1", "a", "", "", "", "", "1", "1", "", "", "", "", "", "9", "extra", "x"}),
        "|FINE",
    });
    ASSERT_EQ(b.state->QuestionCount, 8);
    const SharedState& s = *b.state;

    // With a declared count of 0 the right answer is the expected text itself, not the number of
    // an answer.
    EXPECT_TRUE(s.AnswerCount[1].equals(0));
    EXPECT_EQ(s.CorrectAnswer[1].toText(), "Roma");

    // Four were declared, but the count ends at the last answer that is not blank, here the third.
    // The blank second one stays inside the count, and the fourth is stored without being counted.
    EXPECT_TRUE(s.AnswerCount[2].equals(3));
    EXPECT_EQ(b.answer(2, 2), "");
    EXPECT_EQ(b.answer(2, 4), " ");
    EXPECT_EQ(s.CorrectAnswer[2].toText(), "3"); // still the eighth field

    EXPECT_TRUE(s.AnswerCount[3].equals(3));
    // An empty right answer is kept as empty text and is not turned into the number 0.
    EXPECT_TRUE(s.CorrectAnswer[3].isText());
    EXPECT_EQ(s.CorrectAnswer[3].toText(), "");

    EXPECT_TRUE(s.AnswerCount[4].equals(2)); // the declared count stays

    // A count above 5 reads as 5: five answers, the right answer from field 8.
    EXPECT_TRUE(s.AnswerCount[5].equals(5));
    EXPECT_EQ(b.answer(5, 5), "e");
    EXPECT_EQ(s.CorrectAnswer[5].toText(), "5");
    EXPECT_EQ(s.QuestionWeight[5], 1);

    // The declared count wins over the cells that are filled: the third answer is in the file but
    // is not counted.
    EXPECT_TRUE(s.AnswerCount[6].equals(2));
    EXPECT_EQ(s.CorrectAnswer[6].toText(), "2");

    // A negative count is an open question.
    EXPECT_TRUE(s.AnswerCount[7].equals(0));

    // Text after the fifteenth field is ignored.
    EXPECT_TRUE(s.QuestionNumber[8].equals(9));
    // Entry 8 is the eighth question, as the title is entry 0. Its row has seventeen fields, and
    // the two extra ones are not counted as closed.
    EXPECT_EQ(r.lines[8].closedFields, 15);
}

TEST(BankLoader, RoundsAndClampsWeights) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Reading stops at the first
    // character that is no part of a number, so "1,5" gives 1 and text without a leading number
    // gives 0. 32767.4 rounds down to the limit, while 32767.5 would pass it and is held there;
    // the negative limit is -32768.
    const struct {
        const char* peso;
        qint16 weight;
    } cases[] = {
        {"2.5", 2},        {"3.5", 4},         {"abc", 0},         {"", 0},
        {" 12 punti", 12}, {"1,5", 1},         {"32767.4", 32767}, {"32767.5", 32767},
        {"99999", 32767},  {"-99999", -32768}, {"1e300", 32767},   {"-2", -2},
    };
    Bank b;
    QStringList body;
    for (const auto& c : cases)
        body << question("Q", "1", {"x"}, "1", QString::fromLatin1(c.peso));
    b.loadBody(body);
    // Case i must land in slot i + 1. If a question were lost, the loop would compare the wrong
    // pairs, so the test stops first.
    ASSERT_EQ(b.state->QuestionCount, int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(b.state->QuestionWeight[i + 1], cases[i].weight) << cases[i].peso;

    // Weights off: every question weighs 1.
    Bank off;
    // The same body again, with even the unreadable and out-of-range weights expected to become 1.
    off.state->UseWeights = 0;
    off.loadBody(body);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(off.state->QuestionWeight[i + 1], 1) << cases[i].peso;
}

TEST(BankLoader, DamagedLinesNeverShiftTheNextQuestion) {
    Bank b;
    const BankLoadResult r = b.loadBody({
        "|Barre mancanti|2|Sì|No", // fields end early
        "",                        // empty line
        question("Seconda", "2", {"uno", "due"}, "2", "3", "7"),
        "|Troncata|1",        // declared answer missing
        "|Quasi|0||||||Roma", // no bar after the right answer
        question("Terza", "1", {"sola"}, "1", "1", "8"),
        // no end line
    });
    ASSERT_TRUE(r.read());
    EXPECT_FALSE(r.endSeen);
    // The cut-off "Troncata" has neither an answer nor a right answer, so it is dropped. "Quasi"
    // has no answers either, but its right answer makes it an open question.
    EXPECT_EQ(kinds(r), (QList<Kind>{Kind::Title, Kind::Question, Kind::Empty, Kind::Question,
                                     Kind::Dropped, Kind::Question, Kind::Question}));
    ASSERT_EQ(b.state->QuestionCount, 4);
    const SharedState& s = *b.state;

    EXPECT_EQ(b.text(1), "Barre mancanti");
    EXPECT_TRUE(s.AnswerCount[1].equals(2));
    // The last field is read although no bar closes it.
    EXPECT_EQ(b.answer(1, 2), "No");
    // Fields that are missing altogether read as empty: no right answer, and a weight of 0 even
    // though weights are on.
    EXPECT_EQ(s.CorrectAnswer[1].toText(), "");
    EXPECT_EQ(s.QuestionWeight[1], 0);
    // The question, the count and the first answer are closed by a bar. The second answer is read
    // but not closed, so it is not counted.
    EXPECT_EQ(r.lines[1].closedFields, 3);

    // The full record after the damaged one has its answers, weight and number in their own
    // places.
    EXPECT_EQ(b.text(2), "Seconda");
    EXPECT_EQ(b.answer(2, 1), "uno");
    EXPECT_EQ(s.CorrectAnswer[2].toText(), "2");
    EXPECT_EQ(s.QuestionWeight[2], 3);
    EXPECT_TRUE(s.QuestionNumber[2].equals(7));

    EXPECT_EQ(b.text(3), "Quasi");
    EXPECT_EQ(s.CorrectAnswer[3].toText(), "Roma");

    EXPECT_EQ(b.text(4), "Terza");
    EXPECT_EQ(b.answer(4, 1), "sola");
    EXPECT_TRUE(s.QuestionNumber[4].equals(8));
}

TEST(BankLoader, LeavesSlotsBeyondTheBankAsTheyWere) {
    Bank b;
    b.loadBody({question("Uno", "3", {"a", "b", "c"}, "1"), question("Due", "2", {"d", "e"}, "2"),
                question("Tre", "1", {"f"}, "1"), "|FINE"});
    // Three slots are filled first, so that the shorter bank below has something to leave behind.
    ASSERT_EQ(b.state->QuestionCount, 3);

    // A shorter bank; its trailing dropped and skipped lines touch nothing.
    b.loadBody({question("Nuova", "1", {"z"}, "1"), question("  ", "4", {"p", "q", "r", "s"}, "1"),
                question("Persa", "2", {"", ""}, ""), "|FINE"});
    // The blank and the dropped question carry texts and counts of their own; none of them may
    // reach slot 2. Code that reads the tables must stop at QuestionCount and at each AnswerCount,
    // since older values remain beyond them.
    ASSERT_EQ(b.state->QuestionCount, 1);
    EXPECT_EQ(b.text(1), "Nuova");
    EXPECT_TRUE(b.state->AnswerCount[1].equals(1));
    EXPECT_EQ(b.answer(1, 1), "z");
    EXPECT_EQ(b.answer(1, 2), "b"); // above the declared count: left from before
    EXPECT_EQ(b.answer(1, 3), "c");
    EXPECT_EQ(b.text(2), "Due");
    EXPECT_EQ(b.answer(2, 1), "d");
    EXPECT_TRUE(b.state->AnswerCount[2].equals(2));
    EXPECT_EQ(b.text(3), "Tre");
}

TEST(BankLoader, ShufflesAnswersAndTheRightAnswerFollows) {
    Bank b;
    b.state->RandomOrder = 1;
    b.writeLines("S.XLS",
                 {kTitle, question("Lettere", "3", {"A", "B", "C"}, "2"),
                  question("Aperta", "0", {}, "Roma"), question("Fuori", "3", {"A", "B", "C"}, "7"),
                  question("Parola", "2", {"A", "B"}, "Roma"), "|FINE"});
    // 3 x 0.9 -> 3, again 3 (drawn again), 0.1 -> 1, 0.5 -> 2: order 3, 1, 2.
    // The open question draws nothing; the third draws 1, 2, 3 in turn; the
    // fourth 2 then 1.
    SequenceRandom random({0.9, 0.9, 0.1, 0.5, 0.0, 0.4, 0.7, 0.5, 0.0});
    // A draw r picks answer int(n x r) + 1: with three answers 0.9 gives int(2.7) + 1 = 3. An
    // answer already placed is drawn again, so the questions use 4, 0, 3 and 2 draws, the nine
    // values of the sequence.
    b.load("S", random);
    ASSERT_EQ(b.state->QuestionCount, 4);
    const SharedState& s = *b.state;

    // Place 1 gets the old answer 3, place 2 the old 1 and place 3 the old 2. The right answer was
    // 2, "B", so it becomes 3.
    EXPECT_EQ(b.answer(1, 1), "C");
    EXPECT_EQ(b.answer(1, 2), "A");
    EXPECT_EQ(b.answer(1, 3), "B");
    // The moved right answer is stored as a 16-bit number, not as text as in an unshuffled load.
    EXPECT_EQ(s.CorrectAnswer[1].kind(), NumText::Kind::Int16);
    EXPECT_TRUE(s.CorrectAnswer[1].equals(3));

    EXPECT_TRUE(s.AnswerCount[2].equals(0));
    EXPECT_EQ(s.CorrectAnswer[2].toText(), "Roma");

    // The draws 0.0, 0.4 and 0.7 give 1, 2 and 3, so the answers keep their order.
    EXPECT_EQ(b.answer(3, 1), "A");
    EXPECT_EQ(b.answer(3, 3), "C");
    EXPECT_EQ(s.CorrectAnswer[3].toText(), "7"); // names no answer: unchanged

    EXPECT_EQ(b.answer(4, 1), "B");
    EXPECT_EQ(b.answer(4, 2), "A");
    // The right answer is a word and names no position, so it is left alone while the answers
    // change places.
    EXPECT_EQ(s.CorrectAnswer[4].toText(), "Roma");
}

TEST(BankLoader, KeepsTheFirst500QuestionsAndSaysSo) {
    // Builds numbered questions so that a test can tell which ones were kept, then adds the
    // closing lines.
    const auto bank = [](int questions, const QStringList& tail) {
        QStringList body;
        for (int i = 1; i <= questions; ++i)
            body << question(QStringLiteral("Domanda %1").arg(i), "2", {"a", "b"}, "1", "1",
                             QString::number(i));
        return body + tail;
    };

    Bank over;
    const BankLoadResult r = over.loadBody(bank(503, {"|FINE"}));
    // Too many questions is not a failure to read: the first 500 are usable and the message tells
    // of the rest.
    EXPECT_TRUE(r.read());
    EXPECT_TRUE(r.truncated);
    // Reading stops at question 501, so the |FINE after question 503 is never reached.
    EXPECT_FALSE(r.endSeen);
    EXPECT_EQ(over.state->QuestionCount, 500);
    EXPECT_EQ(over.counts.size(), 500);
    EXPECT_EQ(over.counts.last(), 500);
    EXPECT_EQ(over.text(500), "Domanda 500");
    EXPECT_EQ(r.lines.last().kind, Kind::OverLimit);
    EXPECT_EQ(r.lines.last().number, 502);
    EXPECT_TRUE(r.message.contains(over.dir.filePath("T.XLS"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("500")) << r.message.toStdString();

    // Exactly 500, even with lines that are no question after them: no message.
    Bank full;
    // The limit is reported when a further question turns up, not when the 500th is stored. The
    // empty line and the starred question do not count, and reading goes on to the end line.
    const BankLoadResult f =
        full.loadBody(bank(500, {"", question("*nota", "1", {"x"}, "1"), "|FINE"}));
    EXPECT_FALSE(f.truncated);
    EXPECT_TRUE(f.endSeen);
    EXPECT_TRUE(f.message.isEmpty());
    EXPECT_EQ(full.state->QuestionCount, 500);
}

TEST(BankLoader, FindsTheBankIgnoringCaseAndReseeds) {
    Bank b;
    b.writeLines("storia.xls",
                 {kTitle, question("Chi fondò Roma?", "2", {"Romolo", "Remo"}, "1"), "|FINE"});
    CountingRandom random;
    const BankLoadResult r = b.load("STORIA", random);
    EXPECT_TRUE(r.read());
    // The result gives the path as it is on the disk, while TestName keeps the spelling that was
    // asked for.
    EXPECT_EQ(r.path, b.dir.filePath("storia.xls"));
    EXPECT_EQ(b.state->QuestionCount, 1);
    EXPECT_EQ(b.state->TestName, "STORIA");
    EXPECT_EQ(random.seeds, 1);
}

TEST(BankLoader, AMissingBankOrNoNameChangesNothing) {
    Bank b;
    // Stands for a bank already loaded; the failed loads below must not disturb it.
    b.state->QuestionCount = 4;
    b.state->QuestionText[1] = "prima";
    CountingRandom random;

    const BankLoadResult missing = b.load("ASSENTE", random);
    EXPECT_EQ(missing.status, BankLoadResult::Status::Unreadable);
    EXPECT_FALSE(missing.read());
    // With no file found, the path reported is the one looked for: folder, name and extension.
    EXPECT_EQ(missing.path, b.state->TestDir + "ASSENTE.XLS");
    EXPECT_TRUE(missing.message.contains(missing.path)) << missing.message.toStdString();
    EXPECT_EQ(b.state->QuestionCount, 4);
    EXPECT_EQ(b.text(1), "prima");

    const BankLoadResult none = b.load("", random);
    // No name is a state of its own and has no message: there is nothing to tell the user about.
    EXPECT_EQ(none.status, BankLoadResult::Status::NoBank);
    EXPECT_TRUE(none.message.isEmpty());
    EXPECT_EQ(b.state->QuestionCount, 4);
    // The clock reseed was asked for in both loads, so it does not depend on a bank being found.
    EXPECT_EQ(random.seeds, 2);

    // A name that would leave the bank folder is not followed.
    QDir(b.dir.path()).mkdir("sub");
    // This bank lies one level above the folder set next, exactly where "../ALTRO" would lead, so
    // the refusal is not due to a missing file.
    b.writeLines("ALTRO.XLS", {kTitle, question("X", "1", {"x"}, "1"), "|FINE"});
    b.state->TestDir = b.dir.filePath("sub") + u'/';
    EXPECT_FALSE(b.load("../ALTRO", random).read());
    EXPECT_EQ(b.state->QuestionCount, 4);
}

// The set-up asks only for the outcome: the tables, the count and the
// message must be those of the full load, whatever the file.
TEST(BankLoader, TheSetUpLoadFillsTheTablesAsTheFullLoadDoes) {
    Bank made;
    // Tabs inside and around cells, a count above 5, an absent field, a
    // Windows-1252 byte, a mark at the start of a later line, an end line.
    made.write("M.XLS", "\xEF\xBB\xBFtitolo\r\n"
                        "|\tUna\tdomanda\t|\t9\t|\ta\t|\t\tb\t|\t|\t|\t|\t1\t|\t2\t|\r\n"
                        "|Seconda|2|x|y|||2|1|I.PNG|S.WAV|v|suggerimento|cat|7|\n"
                        "\xEF\xBB\xBF|Terza|1|z||||1\r"
                        "| Fine\r\n"
                        "dopo la fine\r\n");
    // A hex escape takes as many hex digits as follow it. The question mark and the bar end it
    // here; a letter from a to f after it would change the byte.
    made.write("W.XLS", "t\r\n|Perch\xE9?|1|s\xEC||||1|1|||||||\r\n");
    const QStringList files{"windows1252.XLS", "virgolette-utf8.XLS", "virgolette-1252.XLS",
                            "virgolette-utf16.XLS", "virgolette-utf8-tutte.XLS"};
    for (const QString& file : files)
        ASSERT_TRUE(QFile::copy(kData + file, made.dir.filePath(file)));
    for (const QString& file : files + QStringList{"M.XLS", "W.XLS"}) {
        SCOPED_TRACE(file.toStdString());
        const QString path = made.dir.filePath(file);
        // Both loads are compared with the answers in place and shuffled, since shuffling also
        // rewrites the right answer.
        for (qint16 order : {0, 1}) {
            auto full = std::make_unique<SharedState>();
            auto setUp = std::make_unique<SharedState>();
            full->UseWeights = setUp->UseWeights = 1;
            full->RandomOrder = setUp->RandomOrder = order;
            // Two equal sequences, one for each load. With a shared one the second load would get
            // later draws and another order.
            SequenceRandom r1({0.9, 0.1, 0.5, 0.3, 0.7}), r2({0.9, 0.1, 0.5, 0.3, 0.7});
            const BankLoadResult a = BankLoader::loadFile(path, *full, r1);
            // The empty callback means no progress is reported, and Outcome leaves the list of
            // lines empty; the loads may differ in nothing else checked here.
            const BankLoadResult b =
                BankLoader::loadFile(path, *setUp, r2, {}, BankLoader::Detail::Outcome);
            ASSERT_TRUE(a.read());
            // Makes sure the loop over the questions has something to compare.
            EXPECT_GT(a.questionCount, 0);
            EXPECT_EQ(b.status, a.status);
            EXPECT_EQ(b.questionCount, a.questionCount);
            EXPECT_EQ(b.message, a.message);
            EXPECT_EQ(b.endSeen, a.endSeen);
            EXPECT_EQ(b.linesAfterEnd, a.linesAfterEnd);
            EXPECT_TRUE(b.lines.isEmpty());
            EXPECT_EQ(setUp->QuestionCount, full->QuestionCount);
            for (int q = 1; q <= a.questionCount; ++q) {
                EXPECT_EQ(setUp->QuestionText[q], full->QuestionText[q]) << q;
                EXPECT_EQ(setUp->AnswerText[q], full->AnswerText[q]) << q;
                EXPECT_EQ(setUp->AnswerCount[q].toText(), full->AnswerCount[q].toText()) << q;
                EXPECT_EQ(setUp->CorrectAnswer[q].toText(), full->CorrectAnswer[q].toText()) << q;
                EXPECT_EQ(setUp->QuestionWeight[q], full->QuestionWeight[q]) << q;
                EXPECT_EQ(setUp->ImageFile[q], full->ImageFile[q]) << q;
                EXPECT_EQ(setUp->SoundFile[q], full->SoundFile[q]) << q;
                EXPECT_EQ(setUp->QuestionVar[q], full->QuestionVar[q]) << q;
                EXPECT_EQ(setUp->HintText[q], full->HintText[q]) << q;
                EXPECT_EQ(setUp->Category[q], full->Category[q]) << q;
                EXPECT_EQ(setUp->QuestionNumber[q].toText(), full->QuestionNumber[q].toText()) << q;
            }
        }
    }
    // What the made bank holds, read from its bytes.
    SequenceRandom random({0.5});
    const BankLoadResult m = BankLoader::loadFile(made.dir.filePath("M.XLS"), *made.state, random);
    EXPECT_EQ(m.questionCount, 2);
    // Tabs in an unquoted cell are dropped, even between two words. In a quoted cell, as in the
    // LibreOffice samples, a tab inside the text is kept.
    EXPECT_EQ(made.text(1), "Unadomanda");
    EXPECT_EQ(made.answer(1, 2), "b");
    // The mark is the row's first character: the question text is the empty
    // field after it.
    EXPECT_EQ(m.lines.at(3).kind, Kind::BlankText);
    // The fields count from 0 here. The mark takes the place of the leading bar, so each value
    // sits one field later than usual and "Terza" is read as the count, not the question.
    EXPECT_EQ(m.lines.at(3).fields.at(1), "Terza");
    // An absent field is a null string and an empty one is not; comparing with an empty string
    // would not tell them apart.
    EXPECT_TRUE(m.lines.at(3).fields.at(14).isNull()) << "absent";
    EXPECT_EQ(m.lines.at(3).fields.at(4), QStringLiteral(""));
    EXPECT_FALSE(m.lines.at(3).fields.at(4).isNull()) << "empty";
    EXPECT_TRUE(m.endSeen);
    // The one line after " Fine" is counted, though it gets no entry in the list.
    EXPECT_EQ(m.linesAfterEnd, 1);
    Bank w;
    w.write("W.XLS", "t\r\n|Perch\xE9?|1|s\xEC||||1|1|||||||\r\n");
    w.load("W");
    // The bytes are not valid UTF-8 and the file has no mark, so the accents come out right only
    // if it is read as Windows-1252.
    EXPECT_EQ(w.text(1), QString::fromUtf8("Perché?"));
    EXPECT_EQ(w.answer(1, 1), QString::fromUtf8("sì"));
}
