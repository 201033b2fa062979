/*
 * Checks the export of results to a workbook at two levels: one student's results laid out on a
 * sheet, and a whole results file turned into a workbook by the export command. The first part
 * fills a sheet from a shared state and compares every cell with a layout worked out separately
 * here, as two outside readers see the saved file. The second writes small results files, runs the
 * command and looks at its status, its messages and the workbook read back. The failing cases also
 * check that the files already on disk keep their contents.
 */
#include "filebytes.h"
#include "oracle.h"

#include "app/configfile.h"
#include "app/sharedstate.h"
#include "fulldisk.h"
#include "review/exportresultscommand.h"
#include "review/resultsworkbook.h"
#include "sheet/sheetcomponent.h"
#include "workbook/xls/xlsreader.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Three questions of four answers: the first right, the second wrong, the
// third left unanswered.
std::unique_ptr<SharedState> example(bool allAnswers, bool correctAnswer) {
    // The values are set directly, not computed from the answers. Score and grade have a fraction
    // so that the decimal sign of the regional format can be seen.
    auto s = std::make_unique<SharedState>();
    s->TestName = QStringLiteral("STORIA");
    s->ClassName = QStringLiteral("3B");
    s->ExerciseDate = QStringLiteral("151226");
    s->StudentName = QStringLiteral("Rossi & Figli");
    s->QuestionCount = 3;
    s->CorrectCount = 1;
    s->Score = NumText::number(1.5);
    s->MaxScore = NumText::number(4);
    s->Grade = NumText::number(3.8);
    s->ListAllAnswers = NumText::int16(allAnswers ? 1 : 0);
    s->ListCorrectAnswer = NumText::int16(correctAnswer ? 1 : 0);
    // These arrays count from 0 and the state's from 1, hence the q - 1 below. Given 2, 1, 0
    // against correct 2, 3, 4 leaves only question 1 right. The order 3, 1, 2 differs from the
    // question number in every place, so a mix-up of the first and last columns would show.
    const qint16 weights[] = {1, 2, 1};
    const qint16 given[] = {2, 1, 0};
    const char* correct[] = {"2", "3", "4"};
    const qint16 order[] = {3, 1, 2};
    for (int q = 1; q <= 3; ++q) {
        s->QuestionText[q] = QStringLiteral("Domanda %1").arg(q);
        s->AnswerCount[q] = NumText::int16(4);
        for (int a = 1; a <= 4; ++a)
            s->AnswerText[q][a] = QStringLiteral("Risposta %1%2").arg(q).arg(QChar(u'a' + a - 1));
        s->QuestionWeight[q] = weights[q - 1];
        s->GivenAnswer[q] = given[q - 1];
        s->CorrectAnswer[q] = NumText::text(QString::fromLatin1(correct[q - 1]));
        s->QuestionOrder[q] = order[q - 1];
    }
    return s;
}

// One expected cell. The text is only pointed to, so whoever fills it in must keep the characters
// alive. For a number it holds the plain form with a decimal point, which each reader's line is
// then made from.
struct Expected {
    int row, col; // from 1
    const char* text;
    bool number;
};

// The cells of the example as laid out, by the two settings.
std::vector<Expected> expectedCells(bool allAnswers, bool correctAnswer) {
    // The cells that don't depend on the settings: name and grade, the headings, then the totals
    // row with question count, right answers, score and maximum.
    std::vector<Expected> e = {
        {1, 1, "Rossi & Figli", false}, // the name above the table
        {1, 5, "Voto 3.8", false},
        {2, 1, "N.D", false},
        {2, 2, "Ris", false},
        {2, 3, "R.D", false},
        {2, 4, "P.ti", false},
        {2, 5, "TESTO DELLA DOMANDA E RISPOSTA DATA", false},
        {2, 6, "P.T", false},
        {2, 7, "NDO", false},
        {3, 1, "3", true},
        {3, 3, "1", true},
        {3, 4, "1.5", true},
        {3, 6, "4", true},
    };
    const int weights[] = {1, 2, 1};
    const int given[] = {2, 1, 0};
    const int correct[] = {2, 3, 4};
    const int order[] = {3, 1, 2};
    // The reserve matters as much as the static: if the vector grew, the strings would move and
    // the pointers to short ones would dangle. The longest case, all answers and right answers
    // listed, keeps 44 texts, within the 64. The next call clears them, so a returned list must be
    // used up before this function is called again.
    static std::vector<std::string> texts; // keeps the built texts alive
    texts.clear();
    texts.reserve(64);
    auto keep = [](const QString& s) {
        texts.push_back(s.toStdString());
        return texts.back().c_str();
    };
    // Row 4 stays empty. With the answers hidden a question takes three rows: question 1 has its
    // text in row 5, the given answer in row 6 and an empty row 7, and question 2 starts at row 8.
    // With the four answers listed it takes seven, so question 2 starts at row 12.
    int r = 4;
    for (int q = 1; q <= 3; ++q) {
        ++r;
        e.push_back({r, 1, keep(QString::number(q)), true});
        // The number of answers is shown only when the answers themselves are not, since their own
        // numbers then fill this column.
        if (!allAnswers)
            e.push_back({r, 2, "4", true});
        e.push_back({r, 5, keep(QStringLiteral("Domanda %1").arg(q)), false});
        e.push_back({r, 6, keep(QString::number(weights[q - 1])), true});
        e.push_back({r, 7, keep(QString::number(order[q - 1])), true});
        if (allAnswers)
            for (int a = 1; a <= 4; ++a) {
                ++r;
                e.push_back({r, 2, keep(QStringLiteral("%1)").arg(a)), false});
                e.push_back({r, 5,
                             keep(QStringLiteral("Risposta %1%2").arg(q).arg(QChar(u'a' + a - 1))),
                             false});
            }
        ++r;
        if (correctAnswer)
            e.push_back({r, 2, keep(QString::number(correct[q - 1])), true});
        // An unanswered question keeps its row, but number and text of the given answer stay
        // empty; a 0 there would be an error.
        if (given[q - 1] != 0) {
            e.push_back({r, 3, keep(QString::number(given[q - 1])), true});
            e.push_back(
                {r, 5,
                 keep(QStringLiteral("Risposta %1%2").arg(q).arg(QChar(u'a' + given[q - 1] - 1))),
                 false});
        }
        // Points appear only for a right answer: here the weight 1 of question 1, and nothing for
        // the other two, not even a 0.
        if (given[q - 1] == correct[q - 1])
            e.push_back({r, 4, keep(QString::number(weights[q - 1])), true});
        ++r;
    }
    return e;
}

// Keeps only the cell lines and sorts them as text, so that two lists compare equal whatever order
// a reader goes through the sheet in. The expected lines are sorted the same way.
QStringList cellLines(const QStringList& lines) {
    QStringList out = oracle::linesStarting(lines, QStringLiteral("cell\t"));
    out.sort();
    return out;
}

} // namespace

// The Part's example, cell by cell, as two outside readers see the file.
TEST(ResultsExport, TheExampleReadsCellByCellInBothReaders) {
    QTemporaryDir dir;
    for (bool all : {false, true})
        for (bool correct : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "all answers " << all << ", correct " << correct);
            SheetComponent ss(QLocale::c());
            // Row 40 lies below the longest layout. Unless fill empties the sheet first, this text
            // turns up as an extra cell and the comparison of the full lists fails.
            ss.setCellText(40, 3, QStringLiteral("left by an earlier export"));
            ResultsWorkbook::fill(ss, *example(all, correct), QLocale::c());
            const QString file =
                dir.filePath(QStringLiteral("Rossi %1%2.xls").arg(all).arg(correct));
            QString error;
            ASSERT_TRUE(ss.WriteWorkbook(file, 11, &error)) << error.toStdString();

            QStringList wantX, wantP;
            // The two readers print differently: both count from 0, but one gives numbers with a
            // decimal, "3.0", and the other without, "3". The score in row 3, column 4 becomes row
            // 2, column 3, with 1.5 in both.
            for (const Expected& e : expectedCells(all, correct)) {
                const QString text = QString::fromUtf8(e.text);
                wantX << QStringLiteral("cell\t%1\t%2\t%3\t%4")
                             .arg(e.row - 1)
                             .arg(e.col - 1)
                             .arg(e.number ? "number" : "text")
                             .arg(e.number ? QString::number(text.toDouble(), 'f', 1) : text);
                wantP << QStringLiteral("cell\t%1\t%2\t%3\t%4")
                             .arg(e.row - 1)
                             .arg(e.col - 1)
                             .arg(e.number ? "Numeric" : "Text", text);
            }
            wantX.sort();
            wantP.sort();
            const QStringList x = oracle::xlrd(file);
            const QStringList p = oracle::parseExcel(file);
            // Whole lists are compared, so a cell too many fails as surely as a missing one.
            EXPECT_EQ(cellLines(x), wantX);
            EXPECT_EQ(cellLines(p), wantP);

            // The last row is the given-answer row of question 3: 5 + 2 * 3 + 1 = 12 with the
            // answers hidden, 5 + 2 * 7 + 5 = 24 with them listed. The area ends at column F,
            // which leaves the NDO column off the paper. One reader includes the last row and
            // column (11 and 5 for A1:F12), the other gives the ones after them (12 and 6).
            const int last = all ? 24 : 12;
            EXPECT_EQ(ss.PrintArea(), QStringLiteral("A1:F%1").arg(last));
            EXPECT_TRUE(p.contains(QStringLiteral("printarea\t0:0:%1:5").arg(last - 1)));
            EXPECT_TRUE(
                x.contains(QStringLiteral("name\tPrint_Area\t0\tFoglio1!0:%1:0:6").arg(last)));
            EXPECT_TRUE(p.contains(QStringLiteral("header\tRossi && Figli  3B - STORIA  151226"
                                                  "                                  Pag. &P")));
            const int widths[] = {1200, 1200, 1200, 1350, 16000, 1200, 1350};
            for (int c = 0; c < 7; ++c)
                EXPECT_TRUE(x.contains(QStringLiteral("width\t%1\t%2\t0").arg(c).arg(widths[c])));
        }
}

// Only text made from a number takes the comma. The score must stay the number 1.5 and merely be
// shown as "1,5", or the sheet could not calculate with it. cell() counts from 0 and CellText from
// 1, so (2, 3) and (3, 4) are the same cell.
TEST(ResultsExport, NumbersFollowTheRegionalFormat) {
    auto s = example(false, false);
    SheetComponent ss(QLocale(QLocale::Italian, QLocale::Italy));
    ResultsWorkbook::fill(ss, *s, QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(ss.CellText(1, 5), QStringLiteral("Voto 3,8"));
    const SheetCell* score = ss.activeSheet().cell(2, 3);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->value.type, CellValue::Type::Number);
    EXPECT_EQ(score->value.number, 1.5);
    EXPECT_EQ(ss.CellText(3, 4), QStringLiteral("1,5"));
}

TEST(ResultsExport, ALongHeadingKeepsThePageNumber) {
    auto s = example(false, false);
    // Doubled, the name alone is 600 characters, well over the 255 a page header may have, so the
    // heading has to be shortened without losing its end.
    s->StudentName = QString(300, u'&');
    s->TestName = QString(200, u'T');
    const QString h = ResultsWorkbook::pageHeading(*s);
    EXPECT_LE(h.size(), 255);
    EXPECT_TRUE(h.endsWith(QStringLiteral("Pag. &P")));
    // Every "&" of the name stays doubled: no lone code is left.
    const QString name = h.left(h.indexOf(QStringLiteral("  ")));
    // A cut between the two halves of a pair would leave a single "&", which would take the next
    // character as a header code.
    EXPECT_EQ(name.count(u'&') % 2, 0);
}

TEST(ExportResults, AWholeResultsFileBecomesOneWorkbook) {
    QTemporaryDir dir;
    const QString rst = dir.filePath(QStringLiteral("STORIA.RST"));
    QFile f(rst);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two records with the same student name, as when a test is taken twice. Sheet names must
    // differ within a workbook, so the second gets " (2)". The first record answers 2 where 2 is
    // right and has grade 10, the second answers 1 and has grade 0.
    f.write("3B\r\n\r\n151226\r\nSTORIA\r\n"
            "Rossi Mario\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\n"
            "Capitale?\r\nRoma\r\n 1 \r\n 2 \r\n2\r\n"
            "Rossi Mario\r\n 1 \r\n 0 \r\n0\r\n0\r\n 1 \r\n"
            "Capitale?\r\nMilano\r\n 1 \r\n 1 \r\n2\r\n");
    f.close();
    const QString out = dir.filePath(QStringLiteral("classe.xls"));
    QString messages;
    QTextStream err(&messages);
    EXPECT_EQ(ExportResultsCommand::write(rst, out, QString(), err), ExportResultsCommand::kOk);
    EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();

    QString error;
    const auto book = XlsReader::read(out, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheetCount(), 3);
    EXPECT_EQ(book->sheet(0).name(), "Classe");
    EXPECT_EQ(book->sheet(1).name(), "Rossi Mario");
    EXPECT_EQ(book->sheet(2).name(), "Rossi Mario (2)");
    // The second record's grade 0 must arrive as the number 0.0, not as an empty cell. The cell
    // lines don't name their sheet: "Roma" and "Milano" stand at the same place, each on its
    // student's sheet.
    const QStringList x = oracle::xlrd(out);
    for (const char* line :
         {"cell\t0\t0\ttext\tAllievo", "cell\t1\t0\ttext\tRossi Mario", "cell\t1\t2\ttext\t151226",
          "cell\t1\t6\tnumber\t10.0", "cell\t2\t6\tnumber\t0.0", "cell\t5\t4\ttext\tRoma",
          "cell\t5\t4\ttext\tMilano"})
        EXPECT_TRUE(x.contains(QString::fromLatin1(line))) << line << "\n"
                                                           << x.join(u'\n').toStdString();

    // A file that is not there, and one cut inside a record.
    messages.clear();
    EXPECT_EQ(
        ExportResultsCommand::write(dir.filePath(QStringLiteral("NO.RST")), out, QString(), err),
        ExportResultsCommand::kUnreadable);
    EXPECT_TRUE(messages.contains(QStringLiteral("NO.RST")));
    // The added record announces three questions and then ends, so the file breaks off inside it.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("Bianchi\r\n 3 \r\n");
    f.close();
    messages.clear();
    EXPECT_EQ(ExportResultsCommand::write(rst, out, QString(), err),
              ExportResultsCommand::kDamaged);
    EXPECT_TRUE(messages.contains(QStringLiteral("STORIA.RST")));
    // The workbook of the first run is still there with its three sheets: neither failed export
    // has replaced or shortened it.
    EXPECT_EQ(XlsReader::read(out)->sheetCount(), 3);
}

namespace {

// A results file of one record per student: one question, "Capitale?",
// answered wrong with "Milano" (1) where the right answer is 2.
QByteArray resultsOf(int students) {
    // Four header lines, then eleven per student: six for the record and five for its question.
    // The numbered names make every record recognisable in the workbook.
    QByteArray bytes = "3B\r\n\r\n151226\r\nSTORIA\r\n";
    for (int i = 1; i <= students; ++i)
        bytes += "Allievo " + QByteArray::number(i) +
                 "\r\n 1 \r\n 0 \r\n0\r\n2\r\n 1 \r\n"
                 "Capitale?\r\nMilano\r\n 1 \r\n 1 \r\n 2 \r\n";
    return bytes;
}

// What one run of the command leaves behind: its status and the messages it wrote.
struct Export {
    int status;
    QString err;
};

Export exportResults(const QString& in, const QString& out, const QString& home = QString()) {
    QString messages;
    QTextStream err(&messages);
    const int status = ExportResultsCommand::write(in, out, home, err);
    // Whatever the stream still holds must be in the string before it is copied into the result.
    err.flush();
    return {status, messages};
}

} // namespace

// The workbook never replaces the results file it is made from.
TEST(ExportResults, EveryHeadingOfTheClassSheetFitsItsColumn) {
    // Measured in Liberation Sans, which has Arial's widths: a column of w
    // units shows w / 256 digits "0" of the sheet's Arial 10, and a cell
    // keeps about a digit for its margins.
    QFont bold(QStringLiteral("Liberation Sans"));
    // A large size makes the rounding of glyph widths small against the widths compared. Only
    // their ratio is used, so the size itself doesn't matter.
    bold.setPixelSize(100);
    // Qt silently puts another font in place of a missing one, and its widths would prove nothing.
    // QFontInfo tells which family is really in use.
    if (QFontInfo(bold).family() != QStringLiteral("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    // Copied before bold is switched on: column widths count digits of the regular font, while the
    // headings are measured in bold.
    QFont regular = bold;
    bold.setBold(true);
    const double digit = QFontMetricsF(regular).horizontalAdvance(u'0');

    QTemporaryDir dir;
    const QString rst = dir.filePath(QStringLiteral("STORIA.RST"));
    QFile f(rst);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("3B\r\n\r\n151226\r\nSTORIA\r\n"
            "Rossi\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\nCapitale?\r\nRoma\r\n 1 \r\n 2 \r\n2\r\n");
    f.close();
    const QString out = dir.filePath(QStringLiteral("classe.xls"));
    QString messages;
    QTextStream err(&messages);
    ASSERT_EQ(ExportResultsCommand::write(rst, out, QString(), err), ExportResultsCommand::kOk);
    const auto book = XlsReader::read(out);
    ASSERT_TRUE(book);
    const Worksheet& classe = book->sheet(0);
    for (int c = 0; c < 7; ++c) {
        const QString heading = classe.cell(0, c)->value.text;
        // Heading width in digits, plus one for the margins. A column of 2560 units shows ten
        // digits, so its heading may be up to nine digits wide.
        const double needed = QFontMetricsF(bold).horizontalAdvance(heading) / digit + 1;
        EXPECT_GE(classe.columnWidth(c) / 256.0, needed) << heading.toStdString();
    }
}

TEST(ExportResults, RefusesToWriteOverTheResultsFile) {
    QTemporaryDir dir;
    const QString rst = dir.filePath(QStringLiteral("X.RST"));
    const QByteArray results = resultsOf(2);
    put(rst, results);
    ASSERT_TRUE(QFile::link(rst, dir.filePath(QStringLiteral("link.xls"))));
    // The same file under three names: its own path, the name in other letter case, and a link to
    // it. The second is refused even where the file system tells the two cases apart.
    for (const QString& out :
         {rst, dir.filePath(QStringLiteral("x.rst")), dir.filePath(QStringLiteral("link.xls"))}) {
        const Export e = exportResults(rst, out);
        EXPECT_EQ(e.status, ExportResultsCommand::kUnreadable) << out.toStdString();
        EXPECT_TRUE(e.err.contains(out)) << e.err.toStdString();
        // Compared after every attempt, so a refusal that comes only after the file was touched is
        // caught as well.
        EXPECT_EQ(bytesOf(rst), results) << out.toStdString();
    }
}

// Every record gets its sheet, however many there are; a whole file is no
// damaged file.
TEST(ExportResults, WritesEveryRecordOfALongFile) {
    QTemporaryDir dir;
    const QString rst = dir.filePath(QStringLiteral("STORIA.RST"));
    // Three hundred records are more than a one-byte count could hold.
    put(rst, resultsOf(300));
    const QString out = dir.filePath(QStringLiteral("classe.xls"));
    const Export e = exportResults(rst, out);
    EXPECT_EQ(e.status, ExportResultsCommand::kOk) << e.err.toStdString();
    EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();

    QString error;
    const auto book = XlsReader::read(out, &error);
    ASSERT_TRUE(book) << error.toStdString();
    // The class sheet comes first, so record n is sheet n and also row n of the class sheet, whose
    // row 0 has the headings: "Allievo 300" is found at 300 in both.
    ASSERT_EQ(book->sheetCount(), 301);
    EXPECT_EQ(book->sheet(300).name(), QStringLiteral("Allievo 300"));
    const QStringList x = oracle::xlrd(out);
    EXPECT_EQ(oracle::linesStarting(x, QStringLiteral("sheet\t")).size(), 301);
    EXPECT_TRUE(x.contains(QStringLiteral("cell\t300\t0\ttext\tAllievo 300")));
    const QStringList p = oracle::parseExcel(out);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_FALSE(p.first().startsWith(QStringLiteral("FAILED"))) << p.first().toStdString();
}

// "Ris" of the given-answer rows lists the right answer only when the
// program folder's parameters ask for it, as the results window does.
TEST(ExportResults, ListsTheRightAnswerAsTheParametersSay) {
    QTemporaryDir dir;
    const QString rst = dir.filePath(QStringLiteral("STORIA.RST"));
    put(rst, resultsOf(1));
    // The closing slash is needed, because the file name is appended to this path directly.
    const QString home = dir.filePath(QStringLiteral("home/"));
    ASSERT_TRUE(QDir().mkpath(home));
    for (const bool list : {false, true}) {
        // Starts from the defaults and changes one setting, so that a difference between the two
        // workbooks can come only from it.
        auto parameters = std::make_unique<SharedState>();
        ConfigFile::applyDefaults(*parameters);
        parameters->ListCorrectAnswer = NumText::int16(list ? 1 : 0);
        put(home + QStringLiteral("Verifex.ini"), ConfigFile::format(*parameters));
        const QString out = dir.filePath(QStringLiteral("classe%1.xls").arg(list));
        EXPECT_EQ(exportResults(rst, out, home).status, ExportResultsCommand::kOk);
        const auto book = XlsReader::read(out);
        ASSERT_TRUE(book);
        ASSERT_EQ(book->sheetCount(), 2);
        // Row 6: the given-answer row of the one question.
        const SheetCell* ris = book->sheet(1).cell(5, 1);
        // A cell that is absent and one that is there but empty both count as not listed, since
        // either looks blank on the sheet.
        EXPECT_EQ(ris != nullptr && ris->value.type != CellValue::Type::Empty, list);
        // The given answer, 1, stands in the next column whatever the setting. This also proves
        // that the row looked at is the right one when "Ris" is empty.
        const SheetCell* given = book->sheet(1).cell(5, 2);
        ASSERT_TRUE(given);
        EXPECT_EQ(given->value.number, 1);
    }
}

// A workbook that cannot be written whole fails, naming the file, and an
// earlier workbook of that name stays as it was.
TEST(ExportResults, AFullDiskKeepsTheEarlierWorkbook) {
    QTemporaryDir dir;
    const QString rst = dir.filePath(QStringLiteral("STORIA.RST"));
    put(rst, resultsOf(60));
    const QString out = dir.filePath(QStringLiteral("classe.xls"));
    // Plain text and no workbook, so that even a partial write over it would change the bytes
    // compared below.
    const QByteArray earlier = "la cartella di ieri";
    put(out, earlier);
    Export e;
    {
        // The limit holds only while this object lives. The inner block ends it before the checks,
        // and the result is declared outside so that it outlasts the block.
        FullDisk full(16 * 1024);
        e = exportResults(rst, out);
    }
    EXPECT_EQ(e.status, ExportResultsCommand::kUnreadable);
    EXPECT_TRUE(e.err.contains(out)) << e.err.toStdString();
    EXPECT_EQ(bytesOf(out), earlier);
    // Just the results file and the earlier workbook. Hidden files are counted too, so a temporary
    // file left by the failed write would make three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
