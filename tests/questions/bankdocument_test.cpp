/*
 * A bank file is opened as a document, edited through its undo stack and turned back into bytes.
 * Most checks compare those bytes with the source text, or save them and read them again with the
 * bank loader, so the document and the loader must agree on what a line means. Each test starts
 * from its own Bank in a temporary folder, and the shared constants hold both the raw lines and
 * the rows expected from them.
 */
#include "app/sharedstate.h"
#include "bank/bankcheck.h"
#include "bank/bankloader.h"
#include "core/randomsource.h"
#include "questions/bankdocument.h"
#include "questions/bankrows.h"
#include "questionsfixture.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fifteen cells and no line end, so each bank built from it can choose its own.
const QByteArray kTitles =
    "|\tDOMANDA\t|\tNUM.RSP\t|\tRSP1\t|\tRSP2\t|\tRSP3\t|\tRSP4\t|\tRSP5\t|"
    "\tRSP GIUSTA\t|\tPESO\t|\tIMG\t|\tWAV\t|\tVAR\t|\tSUG\t|\tCAT\t|\tPRG\t|";

// A bank as a teacher keeps it: Windows-1252, LF line ends, comments
// between the questions, a VAR cell, PRG out of order, a note after the end.
const QByteArray kQ1 = "|\tChi fond\xf2 Roma?\t|\t3\t|\tRomolo\t|\tRemo\t|\tNuma\t|\t\t|\t\t|\t1\t|"
                       "\t1\t|\t\t|\t\t|\tv1\t|\tLeggenda\t|\tStoria\t|\t10\t|\n";
// With NUM.RSP at 0 the question is open: RSP GIUSTA holds the answer's text, where the other two
// lines hold an answer's number.
const QByteArray kQ2 = "|\tCapitale della Francia?\t|\t0\t|\t\t|\t\t|\t\t|\t\t|\t\t|\tParigi\t|"
                       "\t2\t|\t\t|\t\t|\t\t|\t\t|\tGeografia\t|\t7\t|\n";
const QByteArray kQ3 = "|\tFiume di Roma?\t|\t2\t|\tPo\t|\tTevere\t|\t\t|\t\t|\t\t|\t2\t|\t1\t|"
                       "\t\t|\t\t|\t\t|\t\t|\tGeografia\t|\t3\t|\n";
const QByteArray kComment = "|\t* --- Geografia ---\t|\n";
// Joined from the constants above, which must stay defined before it: objects in one file are
// initialized in the order they are written.
const QByteArray kTeacher = kTitles + "\n|\t* Storia antica\t|\n" + kQ1 + kComment + kQ2 + kQ3 +
                            "|\tFINE\t|\n" + "note dopo la fine\n";

BankRow row(const QString& text, const QStringList& answers, const QString& right, int weight,
            const QString& hint, const QString& category) {
    BankRow r;
    r.question = text;
    r.answers = answers;
    r.correct = right;
    r.weight = weight;
    r.hint = hint;
    r.category = category;
    return r;
}

const BankRow kRow1 =
    row("Chi fondò Roma?", {"Romolo", "Remo", "Numa"}, "1", 1, "Leggenda", "Storia");
const BankRow kRow2 = row("Capitale della Francia?", {}, "Parigi", 2, "", "Geografia");
const BankRow kRow3 = row("Fiume di Roma?", {"Po", "Tevere"}, "2", 1, "", "Geografia");
// The arrow has no byte in Windows-1252, so a bank in that encoding can't take this row without
// changing encoding.
const BankRow kNew =
    row("Quanto fa 2+2? → «quattro»", {"3", "4", "5"}, "2", 3, "Conta", "Aritmetica");

// The folder is declared before the document, so it is destroyed after it and outlives anything
// the document does there.
struct Bank {
    QTemporaryDir dir;
    BankDocument doc;

    explicit Bank(const QByteArray& bytes = kTeacher) {
        // The picture folder must be there before a test writes a file into it.
        QDir().mkpath(dir.filePath("IMG"));
        write(path(), bytes);
        QString why;
        EXPECT_TRUE(doc.open(path(), &why)) << why.toStdString();
    }
    QString path() const { return dir.filePath("PROVA.XLS"); }
    static void write(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The rows the bank loader reads from the document's bytes.
    QList<BankRow> reloaded() const {
        // A second file, so that the one the document was opened from stays as it was.
        const QString out = dir.filePath("OUT.XLS");
        write(out, doc.bytes());
        QString why;
        const auto rows = bankrows::read(out, &why);
        EXPECT_TRUE(rows.has_value()) << why.toStdString();
        QList<BankRow> r;
        for (const QuestionEntry& e : rows.value_or(QList<QuestionEntry>{}))
            r << e.row;
        return r;
    }
};

// Output and errors go into one string, so a failed check can show both.
int checkBank(const QString& path, QString* report) {
    QTextStream out(report), err(report);
    const int status = BankCheck::run(path, BankCheck::Format::Text, out, err);
    out.flush();
    err.flush();
    return status;
}

} // namespace

TEST(BankDocument, OpensTheQuestionsAndWritesTheFileBackUnchanged) {
    Bank b;
    EXPECT_EQ(b.doc.rows(), (QList<BankRow>{kRow1, kRow2, kRow3}));
    EXPECT_EQ(b.doc.question(0).var, "v1");
    EXPECT_EQ(b.doc.question(0).number, "10");
    EXPECT_FALSE(b.doc.isModified());
    // Covers the comments, the PRG values out of order and the note after the end line, none of
    // which appear in the rows.
    EXPECT_EQ(b.doc.bytes(), kTeacher);
    EXPECT_EQ(b.doc.data(b.doc.index(0, BankDocument::kAnswers)).toString(),
              "1) Romolo ✓   2) Remo   3) Numa");
}

TEST(BankDocument, EachEditIsUndoneToTheFileAndRedone) {
    BankRow edited2 = kRow2;
    edited2.question = "Capitale di Francia?";
    BankRow var3 = kRow3;
    var3.image = "foto.png";
    // The second argument of move is the row to end at, not a distance: move(2, 1) takes the third
    // question up one place and gives 1, 3, 2.
    const struct {
        const char* name;
        std::function<void(BankDocument&)> edit;
        QList<BankRow> after;
    } cases[] = {
        {"edit",
         [&](BankDocument& d) { d.edit(1, edited2, BankDocument::Part::Text); },
         {kRow1, edited2, kRow3}},
        {"picture",
         [&](BankDocument& d) { d.edit(2, var3, BankDocument::Part::Image); },
         {kRow1, kRow2, var3}},
        {"add",
         [](BankDocument& d) { d.insert(1, {kNew}, "Aggiungi"); },
         {kRow1, kNew, kRow2, kRow3}},
        {"add at the end",
         [](BankDocument& d) {
             // Position 3 is one past the last row, so both rows are appended. A question already
             // in the bank may be added again.
             d.insert(3, {kNew, kRow1}, "Importa");
         },
         {kRow1, kRow2, kRow3, kNew, kRow1}},
        {"remove", [](BankDocument& d) { d.remove(0); }, {kRow2, kRow3}},
        {"move down", [](BankDocument& d) { d.move(0, 1); }, {kRow2, kRow1, kRow3}},
        {"move up", [](BankDocument& d) { d.move(2, 1); }, {kRow1, kRow3, kRow2}},
        {"duplicate", [](BankDocument& d) { d.duplicate(2); }, {kRow1, kRow2, kRow3, kRow3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bank b;
        // Written before the edit, so the row that names foto.png has its picture when problem()
        // is asked.
        b.write(b.dir.filePath("IMG/foto.png"), pictureBytes());
        c.edit(b.doc);
        EXPECT_TRUE(b.doc.isModified());
        EXPECT_EQ(b.doc.rows(), c.after);
        EXPECT_EQ(b.reloaded(), c.after);
        for (int i = 0; i < b.doc.count(); ++i)
            EXPECT_EQ(b.doc.problem(i), "") << i;
        b.doc.undoStack()->undo();
        // Undo must bring back the exact bytes and the unmodified state, not just equal rows.
        EXPECT_FALSE(b.doc.isModified());
        EXPECT_EQ(b.doc.bytes(), kTeacher);
        b.doc.undoStack()->redo();
        EXPECT_EQ(b.doc.rows(), c.after);
        // Redo is checked through the loader too, as the first edit was.
        EXPECT_EQ(b.reloaded(), c.after);
    }
}

TEST(BankDocument, OnlyTheEditedLineIsWrittenAnew) {
    Bank b;
    BankRow r = kRow2;
    r.question = "Capitale della Francia, oggi?";
    r.hint = "Sulla Senna";
    b.doc.edit(1, r, BankDocument::Part::Text);
    // The line keeps VAR and PRG, the file its encoding and line ends.
    const QByteArray line =
        "|\tCapitale della Francia, oggi?\t|\t0\t|\t\t|\t\t|\t\t|\t\t|\t\t|"
        "\tParigi\t|\t2\t|\t\t|\t\t|\t\t|\tSulla Senna\t|\tGeografia\t|\t7\t|\n";
    // The replacement is made in a copy of kTeacher; all bytes outside the edited line must match.
    EXPECT_EQ(b.doc.bytes(), QByteArray(kTeacher).replace(kQ2, line));

    // Moved questions keep their bytes; the comment stays where it stood.
    b.doc.move(0, 1);
    // The two questions change places around the comment, which doesn't travel with either of
    // them.
    EXPECT_EQ(b.doc.bytes(),
              QByteArray(kTeacher).replace(kQ1 + kComment + kQ2, line + kComment + kQ1));
    // A new one gets the next PRG; a copy keeps VAR.
    b.doc.duplicate(1);
    // The order is now PRG 7, 10, 3 and the copy of the second stands at index 2. It gets 10 + 1 =
    // 11, one above the highest, not 4 from the last line.
    EXPECT_EQ(b.doc.question(2).number, "11");
    EXPECT_EQ(b.doc.question(2).var, "v1");
}

TEST(BankDocument, TypingMergesAndTypingBackIsNoChange) {
    Bank b;
    BankRow r = kRow3;
    for (const char* typed : {"F", "Fi", "Fiu"}) {
        r.question = typed;
        b.doc.edit(2, r, BankDocument::Part::Text);
    }
    // Three edits of the same part of the same row make one undo step; the change of part to Hint
    // below starts another.
    EXPECT_EQ(b.doc.undoStack()->count(), 1);
    r.hint = "acqua";
    b.doc.edit(2, r, BankDocument::Part::Hint);
    EXPECT_EQ(b.doc.undoStack()->count(), 2);
    // The first undo takes back the hint, the second all the typing at once.
    b.doc.undoStack()->undo();
    b.doc.undoStack()->undo();
    EXPECT_EQ(b.doc.rows()[2], kRow3);
    EXPECT_FALSE(b.doc.isModified());

    // Typed away and back: the line is the file's again.
    Bank c;
    BankRow t = kRow1;
    t.question = "Chi fondò Roma";
    c.doc.edit(0, t, BankDocument::Part::Text);
    c.doc.edit(0, kRow1, BankDocument::Part::Text);
    // The row equals the file's again, so the original bytes are expected, VAR and PRG included.
    EXPECT_EQ(c.doc.bytes(), kTeacher);
}

TEST(BankDocument, EncodingsAndLineEndsAreTheFileOwn) {
    const QByteArray utf8 = "\xEF\xBB\xBF" + kTitles +
                            "\r\n|\tChi fond\xc3\xb2 Roma?\t|\t2\t|"
                            "\tRomolo\t|\tRemo\t|\t\t|\t\t|\t\t|\t1\t|\t1\t|\t\t|\t\t|\t\t|\t\t|"
                            "\t\t|\t1\t|\r\n|\t FINE\t|\r\n";
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The encoder writes its own mark, so the three bytes of the UTF-8 one are left out of its
    // input.
    const QByteArray utf16 = toUtf16.encode(QString::fromUtf8(utf8.mid(3)));
    const QByteArray noEnd = kTitles + "\n" + kQ3.chopped(1); // no end line, last line unended
    const struct {
        const char* name;
        QByteArray bytes;
        // Differs from the input only in the last case, where the unended line gets its line end
        // and an end line follows.
        QByteArray untouched; // written with no edit
    } cases[] = {
        {"UTF-8 with its mark, CR LF", utf8, utf8},
        {"UTF-16", utf16, utf16},
        {"Windows-1252, LF", kTeacher, kTeacher},
        {"no end line", noEnd, noEnd + "\n" + bankrows::endLine().toUtf8() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bank b(c.bytes);
        EXPECT_EQ(b.doc.bytes(), c.untouched);
        BankRow r = b.doc.rows()[0];
        // Accents and angle quotes exist in Windows-1252; the arrow in the row inserted next does
        // not, so that case also covers the change of encoding.
        r.question = "Perché «così»?";
        b.doc.edit(0, r, BankDocument::Part::Text);
        b.doc.insert(1, {kNew}, "Aggiungi");
        QList<BankRow> expected = b.doc.rows();
        EXPECT_EQ(b.reloaded(), expected);
        // The rows compared above both come from the document, so this pins the text itself.
        EXPECT_EQ(expected[0].question, "Perché «così»?");
    }
}

TEST(BankDocument, AWindows1252FileTakesTextsItCannotHoldAsUtf8) {
    Bank b;
    BankRow r = kRow3;
    r.question = "Quanto vale π?"; // no byte for it in Windows-1252
    b.doc.edit(2, r, BankDocument::Part::Text);
    bool widened = false;
    const QByteArray bytes = b.doc.bytes(&widened);
    EXPECT_TRUE(widened);
    // The accented letter of a question nobody edited is now two bytes instead of \xf2: the file
    // is converted whole, not just the changed line.
    EXPECT_TRUE(bytes.contains("Chi fond\xc3\xb2 Roma?"));
    EXPECT_EQ(b.reloaded(), (QList<BankRow>{kRow1, kRow2, r}));
}

TEST(BankDocument, EditedQuestionsAreJudgedAndANewBankChecksClean) {
    Bank b;
    // Leaves the opened bank behind for an empty one, so the insert below starts at 0.
    b.doc.create("NUOVO");
    BankRow open = row("  Scrivi il fiume di Roma  ", {}, "Tevere", 1, "", " Geo ");
    BankRow noRight = row("Due?", {"a", "b"}, "3", 1, "", "");
    // An answer made only of spaces counts as empty.
    BankRow blank = row("Vuota?", {"a", " ", "c"}, "1", 1, "", "");
    // Starts with the star that marks comment lines in a bank file, yet must come back as a
    // question.
    BankRow star = row("*Nota* bene", {"a", "b"}, "2", 1, "", "");
    // Holds characters the file uses itself: quotes, the bar, a tab, and as an answer the word of
    // the end line.
    BankRow bars = row("\"Tutto tra virgolette\" | e\tbarre", {"FINE", "x"}, "1", -2, "", "");
    b.doc.insert(0, {open, noRight, blank, star, bars}, "Importa");
    EXPECT_EQ(b.doc.problem(0), "");
    EXPECT_TRUE(b.doc.problem(1).contains("RSP GIUSTA «3»"));
    EXPECT_TRUE(b.doc.problem(2).contains("la risposta 2 è vuota"));
    EXPECT_EQ(b.doc.problem(3), "");
    EXPECT_EQ(b.doc.problem(4), "");
    // The higher index goes first; removing row 1 before it would move the blank one down to 1.
    b.doc.remove(2);
    b.doc.remove(1);
    const QList<BankRow> rows = b.doc.rows();
    // Outer spaces are already gone in the document's rows, not only after saving and loading.
    EXPECT_EQ(rows[0].question, "Scrivi il fiume di Roma");
    EXPECT_EQ(rows[0].category, "Geo");
    EXPECT_EQ(b.reloaded(), rows);
    const QString out = b.dir.filePath("NUOVO.XLS");
    b.write(out, b.doc.bytes());
    QString report;
    // With the two faulty questions removed, the saved bank must pass the checker with no
    // complaint; the report is shown if it does not.
    EXPECT_EQ(checkBank(out, &report), BankCheck::kClean) << report.toStdString();
}
