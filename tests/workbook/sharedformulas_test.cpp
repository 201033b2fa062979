#include "oracle.h"

#include "sheet/sheetdocument.h"
#include "workbook/workbook.h"
#include "workbook/xls/xlsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// shared_formulas.xls is laid out as a spreadsheet program saves columns
// filled down (shared formulas) and an array formula; make_shared_formulas.py
// beside it writes it and says what it holds. shared_formulas_calc.xls is
// the same workbook saved again by LibreOffice Calc 7.4, as it writes such
// columns itself (a SUM of one block as tAttr, no texts saved for formulas).
namespace {

const QString kFixture = QStringLiteral(VERIFEX_TEST_DATA "/shared_formulas.xls");
const QString kFromCalc = QStringLiteral(VERIFEX_TEST_DATA "/shared_formulas_calc.xls");

std::optional<Workbook> readFixture(const QString& path = kFixture, QStringList* notes = nullptr) {
    QString error;
    auto book = XlsReader::read(path, &error, notes);
    EXPECT_TRUE(book) << error.toStdString();
    return book;
}

class SharedFormulas : public ::testing::TestWithParam<QString> {};
INSTANTIATE_TEST_SUITE_P(Files, SharedFormulas, ::testing::Values(kFixture, kFromCalc),
                         [](const auto& info) {
                             return info.param == kFixture ? std::string("ByHand")
                                                           : std::string("FromCalc");
                         });

TEST_P(SharedFormulas, EachCellOfAGroupReadsItsOwnFormula) {
    QStringList notes;
    const auto book = readFixture(GetParam(), &notes);
    ASSERT_TRUE(book);
    const Worksheet& ws = book->sheet(0);
    struct Case {
        int row, column;
        const char* formula;
    };
    for (const Case& c : {
             Case{0, 1, "A1*2+$E$1"},
             Case{3, 1, "A4*2+$E$1"},
             Case{0, 2, "SUM($A$1:A1)"},
             Case{2, 2, "SUM($A$1:A3)"},
             Case{0, 3, "A1&\"x\""},
             Case{1, 3, "A2&\"x\""},
             Case{0, 5, "A1:A2*10"},
             Case{1, 5, "A1:A2*10"},
         }) {
        const SheetCell* cell = ws.cell(c.row, c.column);
        ASSERT_TRUE(cell) << c.row << "," << c.column;
        EXPECT_EQ(cell->formula.toStdString(), c.formula) << c.row << "," << c.column;
    }
    EXPECT_EQ(ws.cell(2, 1)->value.number, 106);
    // The array formula is named, once, for the teacher to check.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().contains(QStringLiteral("Foglio1!F1:F2")))
        << notes.first().toStdString();
}

// The saved texts of text formulas come after the group's record.
TEST(SharedFormulas, TextsOfFormulasComeAfterTheGroup) {
    const auto book = readFixture();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->sheet(0).cell(0, 3)->value.text, QStringLiteral("1x"));
    EXPECT_EQ(book->sheet(0).cell(1, 3)->value.text, QStringLiteral("2x"));
}

// Edited, the formulas compute, and the file saved holds formulas: the
// values are those LibreOffice gives when it opens the file saved.
TEST_P(SharedFormulas, RecalculateAfterAnEditAndSaveBackAsFormulas) {
    auto book = readFixture(GetParam());
    ASSERT_TRUE(book);
    SheetDocument doc(*book);
    // Opened, the values agree with what the formulas give.
    EXPECT_EQ(book->sheet(0).cell(3, 2)->value.number, 10);
    EXPECT_EQ(book->sheet(0).cell(1, 5)->value.number, 20);
    EXPECT_EQ(book->sheet(0).cell(1, 3)->value.text, QStringLiteral("2x"));

    ASSERT_TRUE(doc.setInput(0, 0, 0, QStringLiteral("5")));
    const Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.cell(0, 1)->value.number, 110);
    EXPECT_EQ(ws.cell(3, 2)->value.number, 14);
    EXPECT_EQ(ws.cell(0, 3)->value.text, QStringLiteral("5x"));
    EXPECT_EQ(ws.cell(0, 5)->value.number, 50);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("back.xls"));
    XlsWriter writer(*book);
    QString error;
    ASSERT_TRUE(writer.write(path, &error)) << error.toStdString();
    EXPECT_TRUE(writer.warnings().isEmpty()) << writer.warnings().join(u'\n').toStdString();
    const auto back = XlsReader::read(path, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->sheet(0).cell(3, 1)->formula, QStringLiteral("A4*2+$E$1"));
    EXPECT_EQ(back->sheet(0).cell(3, 2)->formula, QStringLiteral("SUM($A$1:A4)"));
    const QStringList x = oracle::xlrd(path);
    ASSERT_FALSE(x.isEmpty());
    for (const char* line : {"cell\t0\t1\tnumber\t110.0", "cell\t3\t2\tnumber\t14.0",
                             "cell\t0\t3\ttext\t5x", "cell\t0\t5\tnumber\t50.0"})
        EXPECT_TRUE(x.contains(QString::fromUtf8(line))) << line;

    // LibreOffice, where it is installed: the same values from the file.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: its check of the saved file "
                        "is left out";
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv"), QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(p.waitForFinished(180000)) << "LibreOffice did not finish";
    QFile csv(dir.filePath(QStringLiteral("back.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\n"));
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[0].trimmed(), QStringLiteral("5,110,5,5x,100,50"));
    EXPECT_EQ(rows[1].trimmed(), QStringLiteral("2,104,7,2x,,20"));
    EXPECT_EQ(rows[3].trimmed(), QStringLiteral("4,108,14,,,"));
}

} // namespace
