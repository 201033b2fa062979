/*
 * Aiken text is read into question rows and written back from them, and both directions are
 * checked for what they leave out as well as for what they keep. Helpers from the fixture build
 * the expected rows and take the line numbers from the lists of skipped questions and warnings.
 * The last test reads its own output again.
 */
#include "questions/aikenformat.h"
#include "questionsfixture.h"

#include <gtest/gtest.h>

namespace {

QuestionImport aiken(const char* text) { return AikenFormat().read(QString::fromUtf8(text)); }

} // namespace

TEST(AikenFormat, ReadsQuestionsAnyLineEnds) {
    const QList<BankRow> expected = {choice("Capitale d'Italia?", {"Milano", "Roma", "Napoli"}, 2),
                                     choice("Quanto fa 2+2?", {"3", "4"}, 2)};
    // The same two questions with LF, CR LF and CR alone. The second text also has no blank line
    // between questions, a lower-case key without a space and no line end at the close.
    for (const char* text :
         {"Capitale d'Italia?\nA. Milano\nB. Roma\nC. Napoli\nANSWER: B\n\n"
          "Quanto fa 2+2?\nA) 3\nB) 4\nANSWER: B\n",
          "Capitale d'Italia?\r\nA. Milano\r\nB. Roma\r\nC. Napoli\r\nANSWER: B\r\n"
          "Quanto fa 2+2?\r\nA) 3\r\nB) 4\r\nanswer:b",
          "Capitale d'Italia?\rA. Milano\rB. Roma\rC. Napoli\rANSWER: B\r\r"
          "Quanto fa 2+2?\rA) 3\rB) 4\rANSWER: B\r"}) {
        // An unexpected skip shows its message; value(0) gives a default entry when the list is
        // empty, as it should be.
        const QuestionImport r = aiken(text);
        EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.value(0).toText().toStdString();
        EXPECT_EQ(rowsOf(r), expected);
    }
}

TEST(AikenFormat, SkipsWithLineAndReasonKeepingTheOthers) {
    const QuestionImport r = aiken("Prima?\n" // 1
                                   "A. uno\n"
                                   "B. due\n"
                                   "ANSWER: C\n" // 4: no C
                                   "\n"
                                   "Seconda, senza chiave?\n" // 6
                                   "A. sì\n"
                                   "B. no\n"
                                   "Terza?\n" // 9: runs into the next
                                   "A. x\n"
                                   "B. y\n"
                                   "ANSWER: A\n"
                                   "Troppe?\n" // 13
                                   "A. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\n"
                                   "ANSWER: A\n"
                                   "ANSWER: B\n"                // 21: no question
                                   "Ultima senza risposte?\n"); // 22
    EXPECT_EQ(rowsOf(r), QList<BankRow>{choice("Terza?", {"x", "y"}, 1)});
    EXPECT_EQ(linesOf(r.skipped), (QList<int>{1, 6, 13, 21, 22}));
    EXPECT_TRUE(r.skipped[0].text.contains("ANSWER: C"));
    EXPECT_TRUE(r.skipped[1].text.contains("ANSWER:"));
    EXPECT_TRUE(r.skipped[1].text.contains("riga 9"));
    EXPECT_TRUE(r.skipped[2].text.contains("6 risposte"));
}

TEST(AikenFormat, WritesOnlyMultipleChoice) {
    // Entry 4 has no answers to choose from, and the text of entry 6 begins like a key line, so
    // neither is written.
    QList<QuestionEntry> entries = {
        {3, choice("Capitale?", {"Milano", "Roma"}, 2, "Sul Tevere", "Geografia"), {}, {}},
        {4, open("Scrivi la capitale", "Roma"), {}, {}},
        {5, choice("Quanto fa 2+2?", {"3", "4", "5"}, 2), {}, {}},
        {6, choice("ANSWER: A è giusta?", {"sì", "no"}, 1), {}, {}},
    };
    const QuestionExport out = AikenFormat().write(entries, QString());
    EXPECT_EQ(out.written, 2);
    EXPECT_EQ(linesOf(out.skipped), (QList<int>{4, 6}));
    // Entry 3 is written but loses its hint and category, which earns a warning, not a skip.
    EXPECT_EQ(linesOf(out.warnings), QList<int>{3});
    EXPECT_EQ(out.bytes, QByteArray("Capitale?\r\nA. Milano\r\nB. Roma\r\nANSWER: B\r\n\r\n"
                                    "Quanto fa 2+2?\r\nA. 3\r\nB. 4\r\nC. 5\r\nANSWER: B\r\n\r\n"));
    const QuestionImport back = AikenFormat().read(QString::fromUtf8(out.bytes));
    // The first row is expected without hint and category, since the written text holds neither.
    EXPECT_EQ(rowsOf(back), (QList<BankRow>{choice("Capitale?", {"Milano", "Roma"}, 2),
                                            choice("Quanto fa 2+2?", {"3", "4", "5"}, 2)}));
}
