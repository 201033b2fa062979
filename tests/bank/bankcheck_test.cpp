/*
 * Runs the bank checker on sample banks and on small ones written to temporary folders, and
 * compares its status, listing and warnings with fixed Italian texts. Runs go through check(),
 * which gives BankCheck::run two streams over strings and returns what was written with the
 * status; warningsOf() then cuts the warnings out of the text listing. A file line ("riga") and a
 * question number ("domanda") are counted apart, so the expected texts depend on the exact rows of
 * each bank. Where a picture has to exist, the bank is first copied to a temporary folder, because
 * pictures are looked up in the IMG folder beside it.
 */
#include "bank/bankcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

const QString kData = QStringLiteral(VERIFEX_TEST_DATA "/");
const QString kSamples = QStringLiteral(VERIFEX_EXAMPLES "/classroom/TEST/");

// Result of one run. The status stays -1 until BankCheck::run has returned.
struct CheckRun {
    int status = -1;
    QString out;
    QString err;

    // Skipping empty parts drops the piece after the last newline, but also any blank line in
    // between. Tests that need a row's exact position split the output themselves.
    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
    QStringList errLines() const { return err.split(u'\n', Qt::SkipEmptyParts); }
};

CheckRun check(const QString& path, BankCheck::Format format = BankCheck::Format::Text) {
    CheckRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = BankCheck::run(path, format, out, err);
    // The streams write into r's own strings. Flushing here makes sure the strings are complete
    // before r is returned.
    out.flush();
    err.flush();
    return r;
}

// The lines after "Avvisi: N", without their indent.
QStringList warningsOf(const CheckRun& r) {
    const QStringList lines = r.outLines();
    QStringList out;
    // The flag is tested before it is updated, so the "Avvisi: N" line itself stays out of the
    // result. A listing without that line gives an empty list.
    bool in = false;
    for (const QString& line : lines) {
        if (in)
            out << line.trimmed();
        in = in || line.startsWith("Avvisi: ");
    }
    return out;
}

} // namespace

TEST(BankCheck, ListsEveryLineWithItsFate) {
    const QString path = kData + "convertito.XLS";
    const CheckRun r = check(path);
    const QString expected = QString::fromUtf8(
        "Test: %1\n"
        "riga 1: intestazione\n"
        "riga 2: commento\n"
        "riga 3: domanda 1 (PRG 1, peso 1): Qual è la capitale della Francia?\n"
        "        * 1) Parigi\n"
        "          2) Lione\n"
        "          3) Marsiglia\n"
        "        suggerimento: È sulla Senna.\n"
        "        categoria: Geografia\n"
        "riga 4: domanda 2 (PRG 2, peso 2): Quanto fa 7 x 8?\n"
        "          1) 54\n"
        "        * 2) 56\n"
        "          3) 58\n"
        "          4) 64\n"
        "        suggerimento: Pensa a 7 x 7 = 49.\n"
        "        categoria: Matematica\n"
        "riga 5: domanda 3 (PRG 3, peso 3, aperta): Scrivi il nome del fiume che attraversa "
        "Roma.\n"
        "        risposta attesa: Tevere\n"
        "        immagine: TEVERE.PNG\n"
        "        categoria: Geografia\n"
        "riga 6: fine del test\n"
        "Domande caricate: 3\n"
        "Avvisi: 1\n"
        "  riga 5, domanda 3: l'immagine «TEVERE.PNG» non esiste nella cartella IMG\n");
    // The path goes in at %1, the text's one placeholder; a percent sign followed by a digit
    // elsewhere in the expected text would be replaced too.
    EXPECT_EQ(r.out, expected.arg(path));
    EXPECT_EQ(r.err, "");
    // One missing picture is enough for the warnings status, even though the three questions were
    // loaded.
    EXPECT_EQ(r.status, BankCheck::kWarnings);
}

TEST(BankCheck, WarnsAboutWhatATeacherMustMend) {
    QTemporaryDir dir;
    const QString path = dir.filePath("DANNEGGIATO.XLS");
    // The bank is copied so that a picture folder can be placed beside it without touching the
    // test data.
    ASSERT_TRUE(QFile::copy(kData + "danneggiato.XLS", path));
    // Holds one of the pictures the bank names. VENEZIA.PNG is not created, so its warning must
    // still appear below.
    QDir(dir.path()).mkdir("img");
    QFile picture(dir.filePath("img/mappa.png")); // found ignoring case
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();

    const CheckRun r = check(path);
    EXPECT_EQ(r.status, BankCheck::kWarnings);
    // An empty row is listed as skipped but raises no warning, while the dropped row 9 appears
    // both in the listing and among the warnings.
    EXPECT_TRUE(r.outLines().contains("riga 8: saltata: riga vuota")) << r.out.toStdString();
    EXPECT_TRUE(r.outLines().contains("riga 9: scartata: nessuna risposta e RSP GIUSTA vuota"));
    EXPECT_TRUE(r.outLines().contains("Domande caricate: 7"));
    // Warnings follow the file's lines, several for one line if need be, and the one about the
    // whole file comes last. Row 9 is dropped and uses up no number: row 7 is question 5 and row
    // 10 is question 6. The weight 99999 is cut to 32767, the largest signed 16-bit value.
    EXPECT_EQ(warningsOf(r),
              QStringList({
                  "riga 4, domanda 2: NUM.RSP 7 è oltre 5: valgono solo 5 risposte",
                  "riga 5, domanda 3: RSP GIUSTA «7» non indica nessuna delle 3 risposte",
                  "riga 6, domanda 4: PESO «» non è un numero: la domanda vale 0",
                  "riga 6, domanda 4: l'immagine «VENEZIA.PNG» non esiste nella cartella IMG",
                  "riga 7, domanda 5: la riga ha 3 campi chiusi da «|» invece di 15: quelli "
                  "mancanti valgono vuoti",
                  "riga 7, domanda 5: RSP GIUSTA è vuota: nessuna risposta risulta giusta",
                  "riga 7, domanda 5: PESO «» non è un numero: la domanda vale 0",
                  "riga 9: la domanda «Domanda senza risposte» è scartata: nessuna risposta e "
                  "RSP GIUSTA vuota",
                  "riga 10, domanda 6: RSP3 è compilata ma NUM.RSP vale 2: quella risposta non "
                  "sarà mostrata",
                  "riga 11, domanda 7: RSP GIUSTA 2 indica una risposta vuota",
                  "riga 11, domanda 7: PESO 99999 è fuori dai limiti: la domanda vale 32767",
                  "il file finisce senza la riga di fine (|FINE)",
              }))
        << r.out.toStdString();
}

TEST(BankCheck, WarnsAboutLinesPastTheEndAndTooManyQuestions) {
    QTemporaryDir dir;
    // Writes a bank and returns its path, ready for check(). EXPECT is used because ASSERT needs a
    // function that returns nothing. The file is closed on return, so its bytes are written before
    // the check opens it.
    const auto write = [&](const QString& name, const QStringList& lines) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join("\r\n").toUtf8());
        return dir.filePath(name);
    };
    // A complete record of fifteen closed fields: one answer, "sola", right answer 1 and weight 1.
    // It gives no warning of its own, so the warnings below come from the shape of the file.
    const QString q = QStringLiteral("|Domanda|1|sola|||||1|1|||||||");

    // A question that starts with "Fine" ends the bank where it stands.
    const CheckRun early =
        check(write("PRESTO.XLS", {"titolo", q, "|Fine del Medioevo: in che anno?|0||||||1492|1|",
                                   q, "||||", "", q, "|FINE"}));
    EXPECT_EQ(early.status, BankCheck::kWarnings);
    EXPECT_EQ(warningsOf(early),
              QStringList{"dopo la fine del test (riga 3) ci sono altre 3 righe, che non vengono "
                          "lette"});

    QStringList many{"titolo"};
    for (int i = 0; i < 501; ++i)
        many << q;
    many << "|FINE";
    const CheckRun over = check(write("TANTE.XLS", many));
    EXPECT_EQ(over.status, BankCheck::kWarnings);
    EXPECT_TRUE(over.outLines().contains("Domande caricate: 500"));
    EXPECT_TRUE(over.outLines().contains(
        "riga 502: oltre il limite di 500 domande: non caricata, lettura interrotta"));
    // Reading stops before |FINE, yet there is no second warning about a missing end line.
    EXPECT_EQ(warningsOf(over),
              QStringList{"il test ha più di 500 domande: caricate le prime 500, lettura "
                          "interrotta alla riga 502"});

    // A bank with a proper end but nothing except a comment is readable, so it gives warnings and
    // not the unreadable status.
    const CheckRun none = check(write("NIENTE.XLS", {"titolo", "|* solo un commento", "|FINE"}));
    EXPECT_EQ(none.status, BankCheck::kWarnings);
    EXPECT_EQ(warningsOf(none), QStringList{"nessuna domanda caricata"});
}

TEST(BankCheck, PrintsOneTsvRowPerQuestion) {
    const CheckRun r = check(kData + "convertito.XLS", BankCheck::Format::Tsv);
    // The columns are question number, file line, answer count, right answer, weight, PRG and
    // text, then one column per answer. An open question has count 0, its expected text in the
    // right-answer column and no answer columns.
    EXPECT_EQ(r.outLines(),
              QStringList({
                  QString::fromUtf8("1\t3\t3\t1\t1\t1\tQual è la capitale della "
                                    "Francia?\tParigi\tLione\tMarsiglia"),
                  "2\t4\t4\t2\t2\t2\tQuanto fa 7 x 8?\t54\t56\t58\t64",
                  "3\t5\t0\tTevere\t3\t3\tScrivi il nome del fiume che attraversa Roma.",
              }));
    // In this format warnings go to the error stream, each with the program's prefix, so the
    // output holds nothing but rows. In the text format they are part of the output.
    EXPECT_EQ(r.errLines(), QStringList{"verifex: avviso: riga 5, domanda 3: l'immagine "
                                        "«TEVERE.PNG» non esiste nella cartella IMG"});
    EXPECT_EQ(r.status, BankCheck::kWarnings);

    // Texts as stored: answers keep their blanks, a blank answer stays in its column.
    const CheckRun sheet = check(kData + "foglio.XLS", BankCheck::Format::Tsv);
    EXPECT_EQ(sheet.out.split(u'\n').value(1),
              QString::fromUtf8("2\t5\t3\t1\t2\t2\tIn quale città si trova la Torre "
                                "pendente?\tPisa\t\tLucca"));
    EXPECT_EQ(sheet.out.split(u'\n').value(2),
              "3\t8\t2\t2\t2\t4\tQuanti giorni ha febbraio in un anno bisestile?\t 28 \t 29 ");
}

TEST(BankCheck, ShowsABankSavedWithQuotesAsTheTeacherTypedIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("V.XLS");
    ASSERT_TRUE(QFile::copy(kData + "virgolette-utf8-tutte.XLS", path));
    QDir(dir.path()).mkpath("IMG");
    QFile picture(dir.filePath("IMG/ESAGONO.PNG"));
    // An empty file will do: the checker must find the picture's name, and without it the status
    // below would not be clean.
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();

    const CheckRun r = check(path);
    EXPECT_EQ(r.status, BankCheck::kClean) << r.out.toStdString();
    // The second line of question 4's text is indented further than the answers, so a break inside
    // a cell cannot be taken for a new entry.
    const QString expected =
        QString::fromUtf8("riga 3: domanda 1 (PRG 1, peso 2): Chi disse \"Veni, vidi, vici\"?\n"
                          "        * 1) Giulio Cesare\n"
                          "          2) Augusto\n"
                          "          3) Nerone\n"
                          "        immagine: ESAGONO.PNG\n"
                          "        suggerimento: Lo scrisse al Senato dopo Zela, \"in fretta\".\n"
                          "        categoria: Storia \"romana\"\n"
                          "riga 4: domanda 2 (PRG 2, peso 1): Quale città è detta la Madonnina?\n"
                          "          1) Roma\n"
                          "        * 2) \"Milano\"\n"
                          "        categoria: Città\n"
                          "riga 5: domanda 3 (PRG 3, peso 1, aperta): Completa:\t2 + 2 = ?\n"
                          "        risposta attesa: 4\n"
                          "riga 6: domanda 4 (PRG 4, peso 1): Nel mezzo del cammin di nostra vita\n"
                          "                Chi lo scrisse?\n"
                          "        * 1) Dante\n");
    EXPECT_TRUE(r.out.contains(expected)) << r.out.toStdString();

    // In TSV a text with a tab or a line break is quoted, as a spreadsheet reads it.
    const CheckRun tsv = check(path, BankCheck::Format::Tsv);
    // Quotes inside a text do not get it quoted: this row is printed bare.
    EXPECT_EQ(tsv.out.split(u'\n').value(0),
              "1\t3\t3\t1\t2\t1\tChi disse \"Veni, vidi, vici\"?\tGiulio Cesare\tAugusto\tNerone");
    EXPECT_EQ(tsv.out.split(u'\n').value(2), "3\t5\t0\t4\t1\t3\t\"Completa:\t2 + 2 = ?\"");
    // The question's line break splits its row, so index 3 holds the first half only and the next
    // question is found at index 5, not 4.
    EXPECT_EQ(tsv.out.split(u'\n').value(3),
              "4\t6\t2\t1\t1\t4\t\"Nel mezzo del cammin di nostra vita");
    EXPECT_EQ(tsv.out.split(u'\n').value(5),
              QString::fromUtf8("5\t8\t2\t1\t1\t5\tQuanto costa un "
                                "caffè? (in €)\t1 €\t\"\"\"10 €\"\"\""));
}

TEST(BankCheck, AFileThatCannotBeReadExitsWith2) {
    QTemporaryDir dir;
    const CheckRun missing = check(dir.filePath("NESSUNO.XLS"));
    EXPECT_EQ(missing.status, BankCheck::kUnreadable);
    EXPECT_EQ(missing.out, "");
    // The message has to name the path, and nothing may reach the output, so a script never takes
    // an error for a listing.
    EXPECT_TRUE(missing.err.contains(dir.filePath("NESSUNO.XLS"))) << missing.err.toStdString();

    // A folder exists but cannot be read as a bank; it gets the same status as a missing file.
    const CheckRun folder = check(dir.path());
    EXPECT_EQ(folder.status, BankCheck::kUnreadable);
}

// A file far larger than any bank was read whole before anything was said
// of it; it is refused by its size, and a workbook or binary file by its
// first bytes. (The large file is sparse: it takes no room on the disk.)
TEST(BankCheck, AFileFarTooLargeForABankIsRefusedUnread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ENORME.XLS");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Proper bank rows at the start keep the first bytes from being the reason for the
        // refusal.
        const QByteArray row = "|\tDomanda\t|\t2\t|\ta\t|\tb\t|\t\t|\t\t|\t\t|\t1\t|\t1\t|\r\n";
        for (int i = 0; i < 40; ++i)
            f.write(row);
        // Grows the file to 300 x 1,048,576 = 314,572,800 bytes. The block's end closes it before
        // the check.
        ASSERT_TRUE(f.resize(qint64(300) << 20));
    }
    const CheckRun r = check(path);
    EXPECT_EQ(r.status, BankCheck::kUnreadable);
    EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("troppo grande")) << r.err.toStdString();
}

TEST(BankCheck, FindsTheFileIgnoringCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(kData + "foglio.XLS", dir.filePath("storia.xls")));
    const CheckRun r = check(dir.filePath("STORIA.XLS"));
    EXPECT_EQ(r.status, BankCheck::kClean) << r.out.toStdString();
    // The path shown is the one found on the disk, in lower case, not the one asked for.
    EXPECT_TRUE(r.out.startsWith("Test: " + dir.filePath("storia.xls") + "\n"));
    EXPECT_TRUE(r.out.endsWith("Domande caricate: 3\nNessun avviso.\n"));
}

TEST(BankCheck, TheSampleBanksPassWithoutWarnings) {
    const QStringList banks = QDir(kSamples).entryList({"*.XLS"}, QDir::Files);
    // These two checks keep the loop from passing on an empty or wrong folder.
    EXPECT_TRUE(banks.contains("GENERAL.XLS"));
    EXPECT_GE(banks.size(), 3);
    for (const QString& bank : banks) {
        const CheckRun r = check(kSamples + bank);
        EXPECT_EQ(r.status, BankCheck::kClean) << bank.toStdString() << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.out.endsWith("Nessun avviso.\n")) << bank.toStdString();
        EXPECT_EQ(r.err, "");
    }
}

TEST(BankCheck, KnowsItsFormats) {
    EXPECT_EQ(BankCheck::formatNamed("tsv"), BankCheck::Format::Tsv);
    EXPECT_EQ(BankCheck::formatNamed("TSV"), BankCheck::Format::Tsv);
    EXPECT_EQ(BankCheck::formatNamed("text"), BankCheck::Format::Text);
    // An unknown name gives no format at all; it does not fall back to text.
    EXPECT_EQ(BankCheck::formatNamed("csv"), std::nullopt);
}
