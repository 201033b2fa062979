/*
 * Tests the printing of results to PDF at two levels: drawing a state's results straight onto a
 * PDF writer, and running the whole command that reads a results file, picks a record and writes
 * the PDF. The outcome is judged by the exit status, the error text and the page texts that
 * pdfPages reads back. Record 0 means the last one, -1 means all of them, and a positive number
 * counts from 1. A failed run returns 2, names the file concerned and leaves the files already
 * there as they were.
 */
#include "app/configfile.h"
#include "app/sharedstate.h"
#include "filebytes.h"
#include "pdfcheck.h"
#include "review/reviewtable.h"
#include "tableprint/clstableprint.h"
#include "tableprint/paintersurface.h"
#include "tableprint/printresultscommand.h"
#include "tableprint/resultsprint.h"

#include "../review/reviewfixture.h"
#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Sets the correct answers, the score and the highest score to the number of questions, so the
// state is that of a faultless test with grade 10. The names, date and grade come back in the
// summary line checked on the pages.
std::unique_ptr<SharedState> student(int questions) {
    auto s = std::make_unique<SharedState>();
    s->StudentName = QStringLiteral("Rossi Mario");
    s->ClassName = QStringLiteral("3A");
    s->TestName = QStringLiteral("STORIA");
    s->ExerciseDate = QStringLiteral("150324");
    setUniformTest(*s, questions, 4);
    s->ListAllAnswers = NumText::int16(1);
    s->CorrectCount = qint16(questions);
    s->Score = NumText::int16(qint16(questions));
    s->MaxScore = NumText::int16(qint16(questions));
    s->Grade = NumText::int16(10);
    return s;
}

TEST(ResultsPdf, EveryPageHasTheHeaderAndItsRows) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    auto s = student(40); // 40 blocks of 7 rows: several pages
    const QLocale c(QLocale::C);
    {
        // The writer is declared before the painter, so the painter is destroyed first at the end
        // of the block. That ends the painting and completes the file before pdfPages reads it.
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        PainterSurface surface(painter, writer);
        const GridTable grid =
            GridTable::fromReviewTable(ReviewTable::results(*s, c), ResultsPrint::gridFont());
        clsTablePrint table;
        const qint32 pages = ResultsPrint::draw(table, ResultsPrint::fillGrid(grid),
                                                ResultsPrint::Header::of(*s, c), surface, true);
        EXPECT_GE(pages, 3);
    }
    const QStringList pages = pdfPages(pdf);
    // An ASSERT, because pages[0] and pages[1] are indexed below and a shorter document must stop
    // the test here.
    ASSERT_GE(pages.size(), 3);
    const QString summary = "Rossi Mario - Classe 3A - STORIA - 150324 - Voto 10";
    int questionsSeen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(summary)) << "page " << p + 1;
        // The match minds the case, so the column title in capitals is not counted. Adding up the
        // pages to exactly 40 catches a question lost at a page break as well as one printed
        // twice.
        questionsSeen += int(pages[p].count(QRegularExpression("\\bdomanda \\d+\\b")));
    }
    EXPECT_EQ(questionsSeen, 40);
    // The grid's titles come as the first data row of page 1 only.
    EXPECT_TRUE(pages[0].contains("TESTO DELLA DOMANDA E RISPOSTA DATA"));
    EXPECT_FALSE(pages[1].contains("TESTO DELLA DOMANDA E RISPOSTA DATA"));
    EXPECT_TRUE(pages[0].contains("domanda 1"));
    EXPECT_TRUE(pages.last().contains("domanda 40"));
}

struct CommandRun {
    int status;
    QString out, err;
};

CommandRun runCommand(const QString& rst, const QString& pdf, int record,
                      const QString& home = QString()) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = PrintResultsCommand::run(rst, pdf, record, home, o, e);
    // QTextStream buffers what it is given, so both streams are flushed before the strings behind
    // them are copied into the result.
    o.flush();
    e.flush();
    return {status, out, err};
}

TEST(PrintResultsToPdf, PrintsOneRecordOrEveryRecord) {
    QTemporaryDir dir;
    const QString rst = VERIFEX_TEST_DATA "/STORIA.rst";
    struct Case {
        int record;
        QStringList students; // one per page
    };
    const Case cases[] = {
        {0, {"Bianchi Anna"}}, // the last record
        {1, {"Rossi Mario"}},
        {-1, {"Rossi Mario", "Bianchi Anna"}},
    };
    for (const Case& c : cases) {
        // The record number goes into the file name, giving r0.pdf, r1.pdf and r-1.pdf, so no case
        // can read the pages of another.
        const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(c.record));
        const CommandRun r = runCommand(rst, pdf, c.record);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList pages = pdfPages(pdf);
        // One page per student is expected, and equal sizes also keep pages[p] and c.students[p]
        // in range below.
        ASSERT_EQ(pages.size(), c.students.size()) << c.record;
        for (int p = 0; p < pages.size(); ++p) {
            EXPECT_TRUE(pages[p].contains(c.students[p] + " - Classe 3A - STORIA - 150324"))
                << pages[p].toStdString();
            EXPECT_TRUE(pages[p].contains("Capitale d'Italia?"));
        }
    }
}

TEST(PrintResultsToPdf, NamesTheFileWhenItCannotPrint) {
    QTemporaryDir dir;
    const QString rst = VERIFEX_TEST_DATA "/STORIA.rst";
    struct Case {
        QString rst, pdf;
        int record;
        QString named;
    };
    // The cases fail at different points: a results file that does not exist, record 3 of a file
    // that holds two, and a PDF in a missing folder. For the absent record it is the results file
    // that gets named, not the PDF.
    const Case cases[] = {
        {dir.filePath("NONE.RST"), dir.filePath("a.pdf"), 0, "NONE.RST"},
        {rst, dir.filePath("b.pdf"), 3, "STORIA.rst"},
        {rst, dir.filePath("no/such/dir/c.pdf"), 0, "c.pdf"},
    };
    for (const Case& c : cases) {
        const CommandRun r = runCommand(c.rst, c.pdf, c.record);
        EXPECT_EQ(r.status, 2) << c.named.toStdString();
        EXPECT_TRUE(r.err.contains(c.named)) << r.err.toStdString();
    }
}

// A results file of one record per student: one question, "Capitale?",
// answered wrong with "Milano" (1) where the right answer is 2.
QByteArray resultsOf(const QStringList& students) {
    // Class, an empty line, date and test name stand once at the head. Each student then adds
    // eleven lines, from the name to the " 2 ", so the number of records equals the number of
    // names. Lines end with CR LF.
    QByteArray bytes = "3A\r\n\r\n150324\r\nSTORIA\r\n";
    for (const QString& name : students)
        bytes += name.toUtf8() + "\r\n 1 \r\n 0 \r\n0\r\n2\r\n 1 \r\n"
                                 "Capitale?\r\nMilano\r\n 1 \r\n 1 \r\n 2 \r\n";
    return bytes;
}

// The results file is never the PDF: not by its own name, nor by another
// case of it, nor through a link to it.
TEST(PrintResultsToPdf, RefusesToPrintOverTheResultsFile) {
    QTemporaryDir dir;
    const QString rst = dir.filePath("X.RST");
    const QByteArray results = resultsOf({"Rossi Mario"});
    put(rst, results);
    ASSERT_TRUE(QFile::link(rst, dir.filePath("link.pdf")));
    // The test never creates "x.rst", yet that name has to be refused as well, whether or not the
    // file system tells the two cases apart.
    for (const QString& pdf : {rst, dir.filePath("x.rst"), dir.filePath("link.pdf")}) {
        const CommandRun r = runCommand(rst, pdf, 0);
        EXPECT_EQ(r.status, 2) << pdf.toStdString();
        // The message has to carry the path as it was given, so for the link it names link.pdf and
        // not the file behind it.
        EXPECT_TRUE(r.err.contains(pdf)) << r.err.toStdString();
        EXPECT_EQ(bytesOf(rst), results) << pdf.toStdString();
    }
    // The two entries are X.RST and link.pdf. A third would be something the refused runs left
    // behind, and hidden files are counted too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The file named is the file read, whatever its name ends with and
// whatever other case of its name lies beside it.
TEST(PrintResultsToPdf, ReadsTheFileNamed) {
    QTemporaryDir dir;
    put(dir.filePath("plain.txt"), resultsOf({"Testo Semplice"}));
    // The two names differ only in case and hold different students, so the name printed tells
    // which file was read. This needs a file system that keeps both.
    put(dir.filePath("both.RST"), resultsOf({"Maiuscolo Mario"}));
    put(dir.filePath("both.rst"), resultsOf({"Minuscolo Anna"}));
    const struct {
        const char* file;
        const char* student;
    } cases[] = {{"plain.txt", "Testo Semplice"},
                 {"both.rst", "Minuscolo Anna"},
                 {"both.RST", "Maiuscolo Mario"}};
    for (const auto& c : cases) {
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.file));
        const CommandRun r = runCommand(dir.filePath(c.file), pdf, 0);
        EXPECT_EQ(r.status, 0) << c.file << ": " << r.err.toStdString();
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), 1) << c.file;
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(c.student))) << pages[0].toStdString();
    }
}

// A printout that cannot be written whole, on a full disk or into a
// device, fails with the file named and leaves an earlier file as it was.
TEST(PrintResultsToPdf, AFullDiskKeepsTheEarlierPdf) {
    QTemporaryDir dir;
    const QString rst = dir.filePath("STORIA.RST");
    QStringList many;
    // Forty records make a printout too large for the 12 * 1024 given to FullDisk, so the run
    // fails on writing and not on reading.
    for (int i = 1; i <= 40; ++i)
        many << QStringLiteral("Allievo %1").arg(i);
    put(rst, resultsOf(many));
    const QString pdf = dir.filePath("classe.pdf");
    const QByteArray earlier = "%PDF-1.4 la stampa di ieri";
    put(pdf, earlier);
    CommandRun r;
    {
        // The limit lasts as long as this object, so the block holds the run alone. The results
        // file and the earlier PDF are written before it, and the checks come after it.
        FullDisk full(12 * 1024);
        r = runCommand(rst, pdf, -1);
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("impossibile scrivere il file PDF " + pdf)) << r.err.toStdString();
    EXPECT_EQ(bytesOf(pdf), earlier);
    // No piece of the printout is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // On Linux this device can be opened, but writes to it fail as on a full disk.
    r = runCommand(rst, "/dev/full", 0);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("/dev/full")) << r.err.toStdString();

    // With room on the disk, the same printout replaces the earlier file.
    r = runCommand(rst, pdf, -1);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(pdf).size(), 40);
}

// "Ris" lists the right answer when the program folder's parameters ask for
// it, as in the results window.
TEST(PrintResultsToPdf, ListsTheRightAnswerAsTheParametersSay) {
    QTemporaryDir dir;
    const QString rst = dir.filePath("STORIA.RST");
    put(rst, resultsOf({"Rossi Mario"}));
    // The closing slash is needed, since the path of Verifex.ini is made by plain joining.
    const QString home = dir.filePath("home/");
    ASSERT_TRUE(QDir().mkpath(home));
    // The given-answer row: "2" under "Ris" only when listed, then the given 1.
    const QRegularExpression listed("\\b2\\s+1\\s+Milano");
    // Matches in both runs, as "1 Milano" is also the tail of the listed form. It shows that the
    // answer row was printed even where "listed" must not match.
    const QRegularExpression given("\\b1\\s+Milano");
    for (const bool list : {false, true}) {
        auto parameters = std::make_unique<SharedState>();
        // Both runs start from the defaults and differ in ListCorrectAnswer alone, so a change in
        // the row can only come from that setting.
        ConfigFile::applyDefaults(*parameters);
        parameters->ListCorrectAnswer = NumText::int16(list ? 1 : 0);
        put(home + "Verifex.ini", ConfigFile::format(*parameters));
        const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(list));
        const CommandRun r = runCommand(rst, pdf, 0, home);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), 1);
        // Compared with list itself, so the run with 0 checks that the right answer is absent.
        EXPECT_EQ(pages[0].contains(listed), list) << pages[0].toStdString();
        EXPECT_TRUE(pages[0].contains(given));
    }
}

} // namespace
