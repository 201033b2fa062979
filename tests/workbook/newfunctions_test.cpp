#include "oracle.h"

#include "workbook/workbook.h"
#include "workbook/xls/xlsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// new_functions_calc.xls is a grading sheet saved by LibreOffice Calc 7.4:
// columns filled down, booleans and the functions a teacher's sheet uses;
// make_new_functions.py beside it writes it and says what it holds.
namespace {

const QString kFixture = QStringLiteral(VERIFEX_TEST_DATA "/new_functions_calc.xls");

struct Case {
    int row, column;
    const char* formula;
};

// Every formula of the fixture, as this program spells it. LibreOffice's
// saved values are Excel's too, except where booleans in a range count:
// they are no numbers for Excel, LibreOffice adds them up. SUM($B:$C) is
// 23 in Excel, 26 in LibreOffice; SUM(C1:C5) 0 and 3; COUNT(C1:C5) 0 and
// 5. The program follows Excel.
const Case kCases[] = {
    {0, 3, "B1*2"},
    {4, 3, "B5*2"},
    {0, 4, "B1>4"},
    {3, 4, "B4>4"},
    {0, 5, "RANK(B1,$B$1:$B$5)"},
    {4, 5, "RANK(B5,$B$1:$B$5)"},
    {0, 6, "IFERROR(1/(B1-7),\"x\")"},
    {3, 6, "IFERROR(1/(B4-7),\"x\")"},
    {0, 7, "NOT(C1)"},
    {0, 9, "VLOOKUP(\"Carla\",A1:B5,2,FALSE)"},
    {1, 9, "HLOOKUP(7,B2:D3,2,FALSE)"},
    {2, 9, "INDEX(A1:B5,4,1)"},
    {3, 9, "MATCH(5,B1:B5,0)"},
    {4, 9, "SUMIF(B1:B5,\">4\")"},
    {5, 9, "SUMIF(A1:A5,\"Carla\",B1:B5)"},
    {6, 9, "COUNTIF(B1:B5,7)"},
    {7, 9, "AVERAGEIF(B1:B5,\">2\")"},
    {8, 9, "AVERAGEIF(A1:A5,\"<>Anna\",B1:B5)"},
    {9, 9, "RANK(5,B1:B5,1)"},
    {10, 9, "LARGE(B1:B5,2)"},
    {11, 9, "SMALL(B1:B5,2)"},
    {12, 9, "STDEV(B1:B5)"},
    {13, 9, "VAR(B1:B5)"},
    {14, 9, "ISNA(MATCH(9,B1:B5,0))"},
    {15, 9, "NA()"},
    {16, 9, "IFERROR(1/0,\"x\")"},
    {17, 9, "IFERROR(VLOOKUP(\"Zeno\",A1:B5,2,FALSE),\"assente\")"},
    {18, 9, "ROW(B3)"},
    {19, 9, "COLUMN(C1)"},
    {20, 9, "ROW()"},
    {21, 9, "TODAY()-TODAY()"},
    {22, 9, "NOW()>=TODAY()"},
    {23, 9, "YEAR(DATE(2024,3,15))"},
    {24, 9, "MONTH(DATE(2024,3,15))"},
    {25, 9, "DAY(DATE(2024,3,15))"},
    {26, 9, "TEXT(B2,\"0\")"},
    {27, 9, "SUM(B:B)"},
    {28, 9, "SUM($B:$C)"},
    {29, 9, "COUNTA(A:A)"},
    {30, 9, "VLOOKUP(\"Elena\",A:B,2,FALSE)"},
    {31, 9, "COUNTIF(C:C,TRUE)"},
    {32, 9, "SUM(C1:C5)"},
    {33, 9, "COUNT(C1:C5)"},
    {34, 9, "AND(C1,C3)"},
};

std::optional<Workbook> read(const QString& path) {
    QString error;
    auto book = XlsReader::read(path, &error);
    EXPECT_TRUE(book) << path.toStdString() << ": " << error.toStdString();
    return book;
}

void expectFormulas(const Workbook& book, const char* where) {
    const Worksheet& ws = book.sheet(0);
    for (const Case& c : kCases) {
        const SheetCell* cell = ws.cell(c.row, c.column);
        ASSERT_TRUE(cell) << where << ": " << c.formula;
        EXPECT_EQ(cell->formula.toStdString(), c.formula)
            << where << " " << c.row << "," << c.column;
    }
}

QString save(const Workbook& book, const QString& path) {
    XlsWriter writer(book);
    QString error;
    EXPECT_TRUE(writer.write(path, &error)) << error.toStdString();
    EXPECT_TRUE(writer.warnings().isEmpty()) << writer.warnings().join(u'\n').toStdString();
    return path;
}

// LibreOffice converts a file into the folder; the path of the result, or
// empty with the reason in a failure.
QString convert(const QString& soffice, const QString& path, const QString& filter,
                const QString& outDir) {
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(outDir + QStringLiteral("/profile")).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                      QStringLiteral("--outdir"), outDir, path});
    EXPECT_TRUE(p.waitForFinished(180000)) << "LibreOffice did not finish";
    const QString extension = filter.section(u':', 0, 0);
    const QString out = outDir + u'/' + QFileInfo(path).completeBaseName() + u'.' + extension;
    EXPECT_TRUE(QFileInfo::exists(out)) << p.readAllStandardError().toStdString();
    return QFileInfo::exists(out) ? out : QString();
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(NewFunctionsFile, ReadsTheFormulasLibreOfficeWrote) {
    const auto book = read(kFixture);
    ASSERT_TRUE(book);
    expectFormulas(*book, "LibreOffice's file");
    // The hidden names LibreOffice gives IFERROR and AVERAGEIF are no
    // names of the teacher's.
    EXPECT_TRUE(book->names.empty()) << book->names.front().name.toStdString();
    const Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.cell(0, 2)->value, CellValue::ofBoolean(true));
    EXPECT_EQ(ws.cell(1, 4)->value, CellValue::ofBoolean(true));
    EXPECT_EQ(ws.cell(1, 6)->value, CellValue::ofText(QStringLiteral("x")));
    EXPECT_EQ(ws.cell(7, 9)->value, CellValue::ofNumber(5.5));
    EXPECT_EQ(ws.cell(15, 9)->value, CellValue::ofError(CellValue::NA));
}

// Saved by this program, the formulas read back the same, here and in the
// readers no one here wrote.
TEST(NewFunctionsFile, SavedBackEveryFormulaReadsTheSame) {
    const auto book = read(kFixture);
    ASSERT_TRUE(book);
    QTemporaryDir dir;
    const QString path = save(*book, dir.filePath(QStringLiteral("back.xls")));
    const auto back = read(path);
    ASSERT_TRUE(back);
    expectFormulas(*back, "our file");
    EXPECT_TRUE(back->names.empty());

    const QStringList x = oracle::xlrd(path);
    ASSERT_FALSE(x.isEmpty());
    EXPECT_FALSE(x.first().startsWith(QStringLiteral("FAILED"))) << x.first().toStdString();
    for (const char* line : {"cell\t1\t6\ttext\tx", "cell\t7\t9\tnumber\t5.5",
                             "cell\t15\t9\terror\t#N/A", "cell\t0\t2\tbool\t1"})
        EXPECT_TRUE(x.contains(QString::fromUtf8(line))) << line;
    const QStringList p = oracle::parseExcel(path);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_FALSE(p.first().startsWith(QStringLiteral("FAILED"))) << p.first().toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("cell\t16\t9\tText\tx")));
}

// A workbook of this program's own with the functions newer than the
// format, also in a defined name.
Workbook bookWithNewerFunctions() {
    Workbook book;
    Worksheet& ws = book.sheet(0);
    ws.setName(QStringLiteral("Foglio1"));
    // Whole averages: LibreOffice's text of the values is the same in
    // every language.
    for (int r = 0; r < 3; ++r)
        ws.setValue(r, 0, CellValue::ofNumber(r == 2 ? 4 : r + 1));
    auto formula = [&](int row, const char* text, CellValue value) {
        SheetCell c;
        c.formula = QString::fromUtf8(text);
        c.value = value;
        ws.setCell(row, 1, c);
    };
    formula(0, "IFERROR(1/0,\"x\")", CellValue::ofText(QStringLiteral("x")));
    formula(1, "AVERAGEIF(A1:A3,\">1\")", CellValue::ofNumber(3));
    formula(2, "Media*2", CellValue::ofNumber(6));
    book.names.push_back({QStringLiteral("Media"),
                          QStringLiteral("AVERAGEIF(Foglio1!$A$1:$A$3,\">1\")"), -1, false});
    return book;
}

TEST(NewFunctionsFile, OurOwnFileWithNewerFunctionsReadsBack) {
    QTemporaryDir dir;
    const QString path = save(bookWithNewerFunctions(), dir.filePath(QStringLiteral("own.xls")));
    const auto back = read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sheet(0).cell(0, 1)->formula, QStringLiteral("IFERROR(1/0,\"x\")"));
    EXPECT_EQ(back->sheet(0).cell(1, 1)->formula, QStringLiteral("AVERAGEIF(A1:A3,\">1\")"));
    ASSERT_EQ(back->names.size(), 1u);
    EXPECT_EQ(back->names[0].formula, QStringLiteral("AVERAGEIF(Foglio1!$A$1:$A$3,\">1\")"));
    for (const QStringList& lines : {oracle::xlrd(path), oracle::parseExcel(path)}) {
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_FALSE(lines.first().startsWith(QStringLiteral("FAILED")))
            << lines.first().toStdString();
    }
}

// LibreOffice, where it is installed, reads our files with the same
// formulas and values: what it computes from them, and what it writes
// when it saves them again.
class WithLibreOffice : public ::testing::Test {
protected:
    void SetUp() override {
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_soffice.isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed: its check of the files "
                            "this program writes is left out";
    }
    QString m_soffice;
    QTemporaryDir m_dir;
};

TEST_F(WithLibreOffice, OurOwnFileOpensWithItsFormulasAndValues) {
    Workbook book = bookWithNewerFunctions();
    // Saved values that are wrong: what LibreOffice shows, it worked out
    // from the formulas.
    for (int r = 0; r < 3; ++r)
        book.sheet(0).cellAt(r, 1).value = CellValue::ofNumber(0);
    const QString path = save(book, m_dir.filePath(QStringLiteral("own.xls")));
    const QString csv = convert(m_soffice, path, QStringLiteral("csv"), m_dir.path());
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_EQ(readAll(csv).trimmed().split(u'\n'),
              QStringList({QStringLiteral("1,x"), QStringLiteral("2,3"), QStringLiteral("4,6")}));

    QDir().mkpath(m_dir.filePath(QStringLiteral("again")));
    const QString again = convert(m_soffice, path, QStringLiteral("xls:MS Excel 97"),
                                  m_dir.filePath(QStringLiteral("again")));
    ASSERT_FALSE(again.isEmpty());
    const auto reread = read(again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->sheet(0).cell(0, 1)->formula, QStringLiteral("IFERROR(1/0,\"x\")"));
    EXPECT_EQ(reread->sheet(0).cell(1, 1)->formula, QStringLiteral("AVERAGEIF(A1:A3,\">1\")"));
    EXPECT_EQ(reread->sheet(0).cell(2, 1)->formula, QStringLiteral("Media*2"));
}

TEST_F(WithLibreOffice, ItsFileSavedByUsOpensWithTheSameFormulasAndValues) {
    auto book = read(kFixture);
    ASSERT_TRUE(book);
    // Saved values that are wrong: what LibreOffice shows, it worked out
    // from the formulas.
    for (const Case& c : kCases)
        book->sheet(0).cellAt(c.row, c.column).value = CellValue::ofNumber(0);
    const QString ours = save(*book, m_dir.filePath(QStringLiteral("ours.xls")));

    QDir().mkpath(m_dir.filePath(QStringLiteral("theirs")));
    const QString theirs = convert(m_soffice, kFixture, QStringLiteral("csv"),
                                   m_dir.filePath(QStringLiteral("theirs")));
    const QString oursCsv = convert(m_soffice, ours, QStringLiteral("csv"), m_dir.path());
    ASSERT_FALSE(theirs.isEmpty());
    ASSERT_FALSE(oursCsv.isEmpty());
    const QStringList expected = readAll(theirs).split(u'\n');
    const QStringList got = readAll(oursCsv).split(u'\n');
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), expected[i].toStdString()) << "row " << i + 1;

    QDir().mkpath(m_dir.filePath(QStringLiteral("again")));
    const QString again = convert(m_soffice, ours, QStringLiteral("xls:MS Excel 97"),
                                  m_dir.filePath(QStringLiteral("again")));
    ASSERT_FALSE(again.isEmpty());
    const auto reread = read(again);
    ASSERT_TRUE(reread);
    expectFormulas(*reread, "our file saved again by LibreOffice");
}

} // namespace
