/*
 * Checks the reading and writing of questions in Moodle's GIFT text format. Short texts go through
 * the reader, and the resulting rows are compared with rows built by the fixture's choice() and
 * open(). What a bank cannot hold has to come back in the skipped list with its line and reason,
 * and what is only simplified in the warnings. The last test sends rows through the writer and
 * back through the reader, which must give the same rows.
 */
#include "questions/giftformat.h"
#include "questionsfixture.h"

#include <gtest/gtest.h>

namespace {

// The texts here hold accented letters as UTF-8, hence the explicit conversion.
QuestionImport gift(const char* text) { return GiftFormat().read(QString::fromUtf8(text)); }

// One GIFT text and the single row it must become; the name appears in the trace when the case
// fails.
struct Case {
    const char* name;
    const char* text;
    BankRow row;
};

} // namespace

// Each text must give exactly one question and nothing skipped, so a case fails even if the right
// row comes with something extra.
TEST(GiftFormat, MapsEachKindOntoABankRow) {
    // The number after the answers is the right one, counted from 1, and the text after it the
    // hint. In the numerical list "1" carries half weight and "1.5" full weight, so 1.5 is taken.
    // General feedback wins over that of the right answer. A text starting with * gets a
    // zero-width space (U+200B) in front, since the bank would take the bare star for a comment.
    const Case cases[] = {
        {"multiple choice, title not shown", "::T1:: Capitale d'Italia? {=Roma ~Milano ~Napoli}",
         choice("Capitale d'Italia?", {"Roma", "Milano", "Napoli"}, 1)},
        {"answers on lines of their own", "Quale è pari?\n{\n~1\n~3\n=4\n}",
         choice("Quale è pari?", {"1", "3", "4"}, 3)},
        {"true", "Il sole è una stella. {T}",
         choice("Il sole è una stella.", {"Vero", "Falso"}, 1)},
        {"false, right feedback as hint",
         "La luna è una stella. {FALSE#Sbagliato#Esatto, è un satellite}",
         choice("La luna è una stella.", {"Vero", "Falso"}, 2, "Esatto, è un satellite")},
        {"short answer: the first accepted", "Capitale d'Italia? {=Roma =roma}",
         open("Capitale d'Italia?", "Roma")},
        {"numerical", "Quanto fa 2+3? {#5}", open("Quanto fa 2+3?", "5")},
        {"numerical list", "Quanto fa 3/2? {#=%50%1 =1.5:0}", open("Quanto fa 3/2?", "1.5")},
        {"missing word", "Il {~Po =Tevere ~Arno} attraversa Roma.",
         choice("Il _____ attraversa Roma.", {"Po", "Tevere", "Arno"}, 2)},
        {"right answer's feedback", "Q1 {=a#Bravo ~b#No}", choice("Q1", {"a", "b"}, 1, "Bravo")},
        {"general feedback first", "Q2 {=a#Bravo ~b ####Ripassa il capitolo 2}",
         choice("Q2", {"a", "b"}, 1, "Ripassa il capitolo 2")},
        {"html made plain",
         "[html]<p>Quanto fa <b>2&nbsp;+&nbsp;2</b>?</p><br>Scegli. {=<i>4</i> ~5&amp;6}",
         choice("Quanto fa 2 + 2? Scegli.", {"4", "5&6"}, 1)},
        {"markdown kept", "[markdown]**Grassetto** e _corsivo_ {=a ~b}",
         choice(QString::fromUtf8("\u200B**Grassetto** e _corsivo_"), {"a", "b"}, 1)},
        {"a leading star is no comment in the bank", "*Stellata {=a ~b}",
         choice(QString::fromUtf8("\u200B*Stellata"), {"a", "b"}, 1)},
        {"escapes", "1 \\= 1\\: vero\\? \\{x\\} \\#1 \\\\ \\~ {=sì\\~ ~no\\=}",
         choice("1 = 1: vero\\? {x} #1 \\ ~", {"sì~", "no="}, 1)},
        {"line break escape", "Riga uno\\nriga due {=a ~b}",
         choice("Riga uno\nriga due", {"a", "b"}, 1)},
        {"lines joined", "Una domanda\n  su due righe {=a ~b}",
         choice("Una domanda su due righe", {"a", "b"}, 1)},
        {"five answers", "Q {=1 ~2 ~3 ~4 ~5}", choice("Q", {"1", "2", "3", "4", "5"}, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionImport r = gift(c.text);
        ASSERT_TRUE(r.read());
        EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.value(0).text.toStdString();
        ASSERT_EQ(r.questions.size(), 1);
        // Compares the whole row, so a wrong hint, category or weight fails as well as a wrong
        // answer.
        EXPECT_EQ(r.questions[0].row, c.row);
    }
}

TEST(GiftFormat, WeightsGiveTheHighestAndAWarning) {
    // The weights are 50, 100 and -50, so answer 2 is kept as the right one. The second question
    // has no weights and must raise no warning.
    const QuestionImport r = gift("Q {~%50%mezza ~%100%intera ~%-50%errata}\n\nR {=a ~b}");
    ASSERT_EQ(r.questions.size(), 2);
    EXPECT_EQ(r.questions[0].row, choice("Q", {"mezza", "intera", "errata"}, 2));
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings[0].line, 1);
    EXPECT_EQ(r.warnings[0].text,
              QString::fromUtf8("la domanda «Q» ha risposte con pesi parziali: vale "
                                "solo quella di peso più alto, «intera»"));

    const QuestionImport t = gift("Pi greco? {#3.14:0.01}\n\nIntervallo {#1..3}");
    EXPECT_EQ(rowsOf(t), (QList<BankRow>{open("Pi greco?", "3.14"), open("Intervallo", "2")}));
    EXPECT_EQ(linesOf(t.warnings), (QList<int>{1, 3}));
    EXPECT_TRUE(t.warnings[0].text.contains("tolleranza"));
}

TEST(GiftFormat, CategoriesCommentsAndBlankLines) {
    // Only the last part of a category path is kept. The path $course$/top has nothing after its
    // root, so it takes the category off again for the question below it. The second and third
    // category lines also show that one is recognised with no blank line around it.
    const QuestionImport r = gift("// un commento\n"
                                  "$CATEGORY: $course$/top/Storia/Roma antica\n"
                                  "\n"
                                  "Chi fondò Roma? {=Romolo ~Remo}\n"
                                  "// commento tra le domande\n"
                                  "\n\n"
                                  "$CATEGORY: Geografia\n"
                                  "Capitale? {=Roma ~Parigi}\n"
                                  "$CATEGORY: $course$/top\n"
                                  "Senza categoria {=a ~b}\n");
    EXPECT_EQ(rowsOf(r),
              (QList<BankRow>{choice("Chi fondò Roma?", {"Romolo", "Remo"}, 1, {}, "Roma antica"),
                              choice("Capitale?", {"Roma", "Parigi"}, 1, {}, "Geografia"),
                              choice("Senza categoria", {"a", "b"}, 1)}));
    EXPECT_EQ((QList<int>{r.questions[0].line, r.questions[1].line, r.questions[2].line}),
              (QList<int>{4, 9, 11}));
}

TEST(GiftFormat, SkipsWhatABankCannotHoldWithLineAndReason) {
    struct Skip {
        const char* text;
        const char* reason;
    };
    // Each text has a single reason to be skipped. Six answers are one more than the five accepted
    // above. Two answers at 50% tie, so there is no single highest weight. "Una" and "Due" stand
    // on neighbouring lines with no blank line between, so they make one question with two lists.
    const Skip skips[] = {
        {"Parlami di te {}", "saggio"},
        {"Solo una descrizione.", "descrizione"},
        {"::solo titolo::", "solo il titolo"},
        {"Abbina {=cane -> abbaia =gatto -> miagola}", "corrispondenza"},
        {"Troppe {=1 ~2 ~3 ~4 ~5 ~6}", "6 risposte"},
        {"Due giuste {=a =b ~c}", "2 risposte sono giuste"},
        {"Pari merito {~%50%a ~%50%b ~c}", "2 risposte sono giuste"},
        {"Nessuna giusta {~a ~b}", "nessuna risposta"},
        {"Non chiusa {=a ~b", "non è chiuso"},
        {"Chiusa due volte } {=a ~b}", "«}» prima"},
        {"Aperta due volte {=a {~b}", "dentro l'elenco"},
        {"Una {=a ~b}\nDue {=c ~d}", "più di un elenco"},
        {"Una sola {~a =b ~}", "vuota"},
        {"Numero {#tre}", "non è un numero"},
        {"Fine {=a ~b}", "fine delle domande"},
        {"::titolo non chiuso {=a ~b}", "titolo"},
        {"Peso strano {~%abc%a =b}", "percentuale"},
    };
    for (const Skip& s : skips) {
        SCOPED_TRACE(s.text);
        const QuestionImport r = gift(s.text);
        // A question must not be both imported and reported, and one problem gives one report. The
        // line is where the question starts, which is 1 even for the text of two lines.
        EXPECT_TRUE(r.questions.isEmpty());
        ASSERT_EQ(r.skipped.size(), 1);
        EXPECT_EQ(r.skipped[0].line, 1);
        EXPECT_TRUE(r.skipped[0].text.contains(QString::fromUtf8(s.reason)))
            << r.skipped[0].text.toStdString();
    }
}

TEST(GiftFormat, ABrokenQuestionKeepsThoseAroundIt) {
    const QuestionImport r = gift("Prima {=a ~b}\n"
                                  "\n"
                                  "Rotta {=a ~b\n"
                                  "~c\n"
                                  "\n"
                                  "Terza {=x ~y}\n");
    EXPECT_EQ(rowsOf(r),
              (QList<BankRow>{choice("Prima", {"a", "b"}, 1), choice("Terza", {"x", "y"}, 1)}));
    EXPECT_EQ(linesOf(r.skipped), QList<int>{3});
}

TEST(GiftFormat, WritesWhatItReadsBack) {
    // Chosen to trip the writer: signs that GIFT reserves, and answers that look like a weight
    // ("%50% di sconto") or a matching pair ("a -> b"). The category with slashes must come back
    // whole, though a path is normally cut to its last part. The rows after it have no category,
    // so the writer must also end the one before.
    const QList<BankRow> rows = {
        choice("Segni = ~ # { } : \\ e \"virgolette\"", {"a=b", "c~d", "{e}"}, 2,
               "Un #suggerimento", "Storia"),
        open("Capitale?", "Roma", {}, "Storia"),
        choice("Due\nrighe", {"Vero", "Falso"}, 1, {}, "Geografia//Europa"),
        choice("Senza categoria", {"1", "2", "3", "4", "5"}, 5),
        choice("Sconti e frecce", {"%50% di sconto", "a -> b", "%10%"}, 1),
    };
    QList<QuestionEntry> entries;
    // The entries get line numbers from 3 up.
    for (const BankRow& r : rows)
        entries.append({int(entries.size()) + 3, r, {}, {}});
    const QuestionExport out = GiftFormat().write(entries, QString());
    EXPECT_EQ(out.written, 5);
    EXPECT_TRUE(out.skipped.isEmpty());
    const QuestionImport back = GiftFormat().read(QString::fromUtf8(out.bytes));
    EXPECT_TRUE(back.skipped.isEmpty()) << back.skipped.value(0).text.toStdString();
    // Only the rows are compared: line numbers belong to the text and differ from those of the
    // bank.
    EXPECT_EQ(rowsOf(back), rows);
}
