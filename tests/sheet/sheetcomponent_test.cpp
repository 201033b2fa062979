/*
 * Drives SheetComponent through typed values, cell and page settings, file round trips and failed
 * saves, checking results both through its own calls and in the workbook underneath. Its cell
 * calls count rows and columns from 1, while the sheet from activeSheet() counts from 0, so many
 * checks write on one side and read on the other. File tests work in temporary directories. The
 * last test runs the same workbook through the component, the workbookfile functions and
 * XlsWriter, since each route must keep the old file when a save fails.
 */
#include "failingsync.h"
#include "fulldisk.h"
#include "sheet/sheetcomponent.h"
#include "workbook/workbook.h"
#include "workbook/workbookfile.h"
#include "workbook/xls/xlswriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The result of open is not checked: a file that cannot be opened reads as empty, so a comparison
// with expected bytes fails by itself.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Typing into a cell: a number in the regional form or with "." becomes a
// number, anything else stays text as typed.
TEST(SheetComponent, TypedTextBecomesANumberOnlyWhenItIsOne) {
    // In this locale "," is the decimal point and "." groups digits. "7,5" reads by the locale and
    // "7.5" by the plain form, but "1.234,5" mixes both signs and stays text.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const struct {
        const char* typed;
        bool number;
        double value;
    } cases[] = {
        {"12", true, 12},       {"7,5", true, 7.5},    {"7.5", true, 7.5},  {" -3 ", true, -3},
        {".5", true, 0.5},      {"1e3", true, 1000},   {"12abc", false, 0}, {"1)", false, 0},
        {"Voto 7,5", false, 0}, {"1.234,5", false, 0}, {"", false, 0},      {"abc", false, 0},
        {"2,5,1", false, 0},    {"+", false, 0},       {"-", false, 0},
    };
    for (const auto& c : cases) {
        const CellValue v = SheetComponent::typedValue(QString::fromLatin1(c.typed), italian);
        EXPECT_EQ(v.type == CellValue::Type::Number, c.number) << c.typed;
        if (c.number)
            EXPECT_DOUBLE_EQ(v.number, c.value) << c.typed;
        else
            EXPECT_EQ(v.text, QString::fromLatin1(c.typed)) << c.typed;
    }
}

TEST(SheetComponent, CellsWidthsHeadingAndPrintAreaCountFromOne) {
    SheetComponent ss(QLocale::c());
    EXPECT_TRUE(ss.setCellText(1, 5, QStringLiteral("Voto 8")));
    EXPECT_TRUE(ss.setCellText(3, 4, QStringLiteral("12.5")));
    // Row 1, column 5 of the component is cell(0, 4) here.
    EXPECT_EQ(ss.activeSheet().cell(0, 4)->value.text, "Voto 8");
    EXPECT_EQ(ss.CellText(3, 4), "12.5");
    EXPECT_FALSE(ss.setCellText(0, 1, QStringLiteral("x")));
    // Column 256 is the last one, so 257 is refused just as row 0 is.
    EXPECT_FALSE(ss.setCellText(1, 257, QStringLiteral("x")));
    EXPECT_EQ(ss.CellText(99, 99), QString());
    // Emptying a cell keeps its format.
    ss.activeSheet().cellAt(2, 3).format.font.bold = true;
    // The emptied cell must still exist, because the next lines read its value and format through
    // the pointer cell(2, 3) returns.
    EXPECT_TRUE(ss.setCellText(3, 4, QString()));
    EXPECT_TRUE(ss.activeSheet().cell(2, 3)->value.isEmpty());
    EXPECT_TRUE(ss.activeSheet().cell(2, 3)->format.font.bold);

    EXPECT_TRUE(ss.setColumnWidth(5, 16000));
    EXPECT_EQ(ss.ColumnWidth(5), 16000);
    EXPECT_EQ(ss.activeSheet().columnWidth(4), 16000);
    // A column that was never set reports the default width, 2048.
    EXPECT_EQ(ss.ColumnWidth(6), 8 * 256);
    EXPECT_FALSE(ss.setColumnWidth(0, 100));
    EXPECT_FALSE(ss.setColumnWidth(2, -1));

    // These are 256 characters. A cut after 255 would end in "&" with its "P" gone, so that "&"
    // goes too and 254 remain.
    ss.setPageHeader(QString(254, u'x') + QStringLiteral("&P"));
    EXPECT_EQ(ss.PageHeader().size(), 254); // cut, and no lone "&" left at the end
    ss.setPageHeader(QStringLiteral("Pag. &P"));
    EXPECT_EQ(ss.PageHeader(), "Pag. &P");

    // Both corners need a letter and a row from 1 up, and IW is column 257, one past the last.
    for (const char* bad : {"A1:", "F", "A0:B2", "A1:IW3", "A1:B2:C3", "1A"})
        EXPECT_FALSE(ss.setPrintArea(QString::fromLatin1(bad))) << bad;
    // The "$" signs are dropped, letters become capitals and the corners are put in order, so the
    // area reads back from top left to bottom right.
    EXPECT_TRUE(ss.setPrintArea(QStringLiteral("$F$12:a1")));
    EXPECT_EQ(ss.PrintArea(), "A1:F12");
    EXPECT_TRUE(ss.setPrintArea(QString()));
    EXPECT_EQ(ss.PrintArea(), QString());

    ss.SettingsObject().setShowGridLines(false);
    EXPECT_FALSE(ss.activeSheet().showGridlines);
    ss.clear();
    EXPECT_TRUE(ss.activeSheet().cells().empty());
}

TEST(SheetComponent, WritesAndReadsBothFileTypes) {
    QTemporaryDir dir;
    SheetComponent ss(QLocale::c());
    // The tab inside this text tells the formats apart: xls keeps it, while tabbed text turns it
    // into a space, as a tab there would start a new cell.
    ss.setCellText(1, 1, QStringLiteral("|Domanda\tcon tab|"));
    ss.setCellText(1, 3, QStringLiteral("2"));
    ss.setCellText(2, 2, QStringLiteral("città"));
    ss.setCellText(2, 4, QStringLiteral("0.5"));

    const QString xls = dir.filePath(QStringLiteral("a.xls"));
    QString error;
    ASSERT_TRUE(ss.WriteWorkbook(xls, SheetComponent::kTypeXls, &error)) << error.toStdString();
    const QString text = dir.filePath(QStringLiteral("STORIA.XLS"));
    ASSERT_TRUE(ss.WriteWorkbook(text, SheetComponent::kTypeTabText, &error));
    // Empty cells still count: two tabs skip column 2 in the first row, and the second row opens
    // with a tab for its empty column 1.
    EXPECT_EQ(readAll(text), QByteArray("|Domanda con tab|\t\t2\r\n\tcittà\t\t0.5\r\n"));
    EXPECT_FALSE(ss.WriteWorkbook(dir.filePath(QStringLiteral("b")), 7, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("7")));

    SheetComponent back(QLocale::c());
    EXPECT_EQ(back.ReadWorkbook(xls, &error), SheetComponent::kTypeXls);
    EXPECT_EQ(back.CellText(1, 1), "|Domanda\tcon tab|");
    EXPECT_EQ(back.activeSheet().cell(1, 3)->value.number, 0.5);
    // The type returned follows what the file holds, not its name: this one ends in .XLS but was
    // written as tabbed text.
    EXPECT_EQ(back.ReadWorkbook(text, &error), SheetComponent::kTypeTabText);
    EXPECT_EQ(back.CellText(1, 1), "|Domanda con tab|");
    EXPECT_EQ(back.activeSheet().cell(0, 2)->value.number, 2);
    EXPECT_EQ(back.CellText(2, 2), "città");

    // A file that cannot be read leaves the workbook as it was and names the file.
    QFile bad(dir.filePath(QStringLiteral("bad.xls")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    bad.close();
    // On failure the returned type converts to false, so callers can test it directly.
    EXPECT_FALSE(back.ReadWorkbook(bad.fileName(), &error));
    EXPECT_TRUE(error.startsWith(bad.fileName())) << error.toStdString();
    EXPECT_EQ(back.CellText(2, 2), "città");
    EXPECT_FALSE(back.ReadWorkbook(dir.filePath(QStringLiteral("none.xls")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.xls")));
}

// A full disk emptied the earlier workbook and was reported as a save: the
// writer wrote through a buffer and committed after the failed write.
TEST(SheetComponent, EverySaveOnAFullDiskKeepsTheEarlierFileAndSaysSo) {
    SheetComponent ss;
    // The texts all differ and together run to tens of kilobytes, well beyond the 8 * 1024 given
    // to FullDisk below.
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 6; ++c)
            ss.setCellText(r, c, QStringLiteral("Cella %1,%2 di una cartella piena").arg(r).arg(c));
    using Save = std::function<bool(const QString&, QString*)>;
    // The lambdas hold ss by reference, so every route saves the same cells.
    const struct {
        const char* how;
        Save save;
    } saves[] = {
        {"component xls",
         [&](const QString& p, QString* why) {
             return ss.WriteWorkbook(p, SheetComponent::kTypeXls, why);
         }},
        {"component text",
         [&](const QString& p, QString* why) {
             return ss.WriteWorkbook(p, SheetComponent::kTypeTabText, why);
         }},
        {"editor xls",
         [&](const QString& p, QString* why) {
             return workbookfile::write(ss.workbook(), p, workbookfile::kExcel, why);
         }},
        {"editor text",
         [&](const QString& p, QString* why) {
             return workbookfile::write(ss.workbook(), p, workbookfile::kTabbedText, why);
         }},
        {"writer",
         [&](const QString& p, QString* why) { return XlsWriter(ss.workbook()).write(p, why); }},
    };
    // Full at the write, or only when the bytes must reach the disk.
    for (const bool atSync : {false, true})
        for (const auto& s : saves) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("Rossi Mario.xls"));
            const QByteArray earlier(3000, 'x');
            {
                // The inner scope closes the file, so the earlier bytes are written out before the
                // disk is made to fail.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(earlier);
            }
            QString why;
            bool saved = true;
            if (atSync) {
                // FailingSync and FullDisk each live only in their own branch, so the failure ends
                // before the checks and the final save that must succeed.
                FailingSync full;
                saved = s.save(path, &why);
            } else {
                FullDisk full(8 * 1024);
                saved = s.save(path, &why);
            }
            EXPECT_FALSE(saved) << s.how << atSync;
            EXPECT_FALSE(why.isEmpty()) << s.how << atSync;
            EXPECT_EQ(readAll(path), earlier) << s.how << atSync;
            // Hidden files are listed too, so a temporary file left behind by the failed save
            // would show up here.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{"Rossi Mario.xls"})
                << s.how << atSync;
            // With room again, the same save goes through.
            EXPECT_TRUE(s.save(path, &why)) << s.how << why.toStdString();
        }
}
