// The class overview saved as a workbook, read back by our reader and by the
// two outside ones.
#include "../review/classreportfixture.h"
#include "oracle.h"
#include "review/classreport.h"
#include "review/classreportworkbook.h"
#include "workbook/workbook.h"
#include "workbook/xls/xlsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rst::R;

namespace {

// Writes the two records to disk and reads them back through the program's own parser, so the
// report is built as from a real results file. "Capitale?" is answered rightly by Rossi (1 against
// 1) and wrongly by Bianchi (2 against 1), "Anno?" only by Rossi and wrongly (2 against 3). The
// "&" in the class name is there to test the page header.
ClassReport sampleReport(const QTemporaryDir& dir) {
    const QString path = dir.filePath("STORIA.RST");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rst::file(
        {
            {"Rossi",
             "7.5",
             {{"Capitale?", 1, " 1 ", "Roma"}, {"Anno?", 2, " 3 ", "1492"}},
             "1.5",
             1},
            {"Bianchi", "", {{"Capitale?", 2, " 1 ", "Milano"}}, "0", 0},
        },
        "3B & C"));
    // Closing flushes the bytes; fromFile opens the path on its own and could otherwise read a
    // short file.
    f.close();
    return ClassReport::fromFile(path);
}

} // namespace

TEST(ClassReportWorkbook, TwoSheetsThatEveryReaderReadsAlike) {
    QTemporaryDir dir;
    const ClassReport report = sampleReport(dir);
    const Workbook book = ClassReportWorkbook::build(report);
    const QString file = dir.filePath("riepilogo.xls");
    QString error;
    ASSERT_TRUE(XlsWriter(book).write(file, &error)) << error.toStdString();

    const auto back = XlsReader::read(file, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(*back == book);

    const QStringList x = oracle::xlrd(file);
    ASSERT_FALSE(x.isEmpty());
    ASSERT_FALSE(x.first().startsWith(u"FAILED")) << x.first().toStdString();
    // Rows and columns count from 0: title in row 0, headings in row 2, students from row 3. The
    // mean is 7.5 and not 3.75, as Bianchi's empty grade is left out of it.
    for (const char* line : {
             "sheet\tAllievi",
             "cell\t0\t0\ttext\tClasse 3B & C - 141203 - STORIA",
             "cell\t2\t1\ttext\tAllievo",
             "cell\t3\t0\tnumber\t1.0",
             "cell\t3\t1\ttext\tRossi",
             "cell\t3\t4\tnumber\t1.5",
             "cell\t3\t6\tnumber\t7.5",
             "cell\t4\t1\ttext\tBianchi",
             "cell\t6\t1\ttext\tAllievi",
             "cell\t6\t2\tnumber\t2.0",
             "cell\t8\t1\ttext\tMedia",
             "cell\t8\t2\tnumber\t7.5",
             "sheet\tDomande",
             // The least successful first: Anno? 0 of 1, Capitale? 1 of 2.
             "cell\t3\t1\ttext\tAnno?",
             "cell\t3\t8\ttext\t1492",
             "cell\t4\t1\ttext\tCapitale?",
             "cell\t4\t6\tnumber\t50.0",
             "cell\t4\t8\ttext\tMilano",
             "name\tPrint_Titles\t0\tAllievi!2:3:0:256",
             "name\tPrint_Titles\t1\tDomande!2:3:0:256",
         })
        EXPECT_TRUE(x.contains(QString::fromUtf8(line))) << line;
    // An empty grade is an empty cell, not a 0.
    const QStringList students = x.mid(0, x.indexOf("sheet\tDomande"));
    // The lines are cut at the second sheet because "Domande" has a number of its own at row 4,
    // column 6. The next check, on Rossi's grade, shows that the prefix does match a filled cell.
    EXPECT_TRUE(oracle::linesStarting(students, "cell\t4\t6\t").isEmpty());
    EXPECT_FALSE(oracle::linesStarting(students, "cell\t3\t6\t").isEmpty());
    // A column is at least as wide as its heading.
    EXPECT_TRUE(x.contains("width\t1\t7168\t0")); // "Allievo": 28 characters

    const QStringList p = oracle::parseExcel(file);
    ASSERT_FALSE(p.isEmpty());
    ASSERT_FALSE(p.first().startsWith(u"FAILED")) << p.first().toStdString();
    // In a page header "&" starts a code, so the one in "3B & C" must be doubled, while the title
    // cell keeps it single. This reader gives title rows with the last one included, 2:2, where
    // the other gives 2:3.
    for (const char* line : {
             "sheet\tAllievi",
             "cell\t3\t1\tText\tRossi",
             "cell\t3\t6\tNumeric\t7.5",
             "header\t&CClasse 3B && C - 141203 - STORIA",
             "footer\t&CPag. &P",
             "portrait\t1",
             "titlerows\t2:2",
             "sheet\tDomande",
             "portrait\t0",
         })
        EXPECT_TRUE(p.contains(QString::fromUtf8(line))) << line;
}

// The limit counts the rows around the students too: 65,536 students alone would fill the sheet
// and leave none for title and headings.
TEST(ClassReportWorkbook, ASheetHoldsAtMost65536Rows) {
    ClassReport report;
    report.students.resize(65520);
    EXPECT_TRUE(ClassReportWorkbook::fits(report));
    report.students.resize(65536);
    EXPECT_FALSE(ClassReportWorkbook::fits(report));
}
