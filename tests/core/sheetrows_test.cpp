/*
 * Checks how lines of tab-separated text saved by a spreadsheet are turned back into cells. A
 * quoted cell may hold tabs and line breaks and so run over several lines, which is why reading a
 * row also tells how many lines it used; a caller moves on by that count. Quotes that do not
 * follow the spreadsheet's rule are kept as typed.
 */
#include "core/sheetrows.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

// The outer quotes come off only if each quote between them is doubled, and each pair then becomes
// one. For "a""" the inside is a"", which gives a". In """ a single quote is left inside, so the
// cell stays as it is.
TEST(SheetRows, TakesOffTheQuotesOfACellThatIsQuotedWhole) {
    const struct {
        const char* cell;
        const char* text;
    } cases[] = {
        {R"("Chi disse ""Veni, vidi, vici""?")", R"(Chi disse "Veni, vidi, vici"?)"},
        {R"("Milano")", "Milano"},          // every text cell quoted
        {R"("""Milano""")", R"("Milano")"}, // quotes typed in the cell
        {R"("")", ""},
        {R"("""")", R"(")"},
        // Not the spreadsheet's quoting: left exactly as it stands.
        {R"(Il libro "Cuore")", R"(Il libro "Cuore")"},
        {R"("Cuore" di De Amicis)", R"("Cuore" di De Amicis)"},
        {R"("a"b")", R"("a"b")"},
        {R"(""")", R"(""")"},
        {R"(")", R"(")"},
        {R"("a""")", R"(a")"},
        {R"("a"""b")", R"("a"""b")"},
        {"Roma", "Roma"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheetrows::unquoted(u(c.cell)), u(c.text)) << c.cell;
}

TEST(SheetRows, SplitsARowIntoCellsAsTheSpreadsheetSavedIt) {
    const struct {
        const char* what;
        QStringList lines;
        QStringList cells;
        // How many entries of the list the row takes up. A line break already inside one entry
        // does not count, so that case uses 1, while the same cell spread over two entries uses 2.
        qsizetype used;
    } cases[] = {
        {"plain cells", {"|\tRoma\t|\t\t|"}, {"|", "Roma", "|", "", "|"}, 1},
        {"a trailing tab ends with an empty cell", {"a\t"}, {"a", ""}, 1},
        {"an empty line is one empty cell", {""}, {""}, 1},
        {"every text cell quoted",
         {R"("|"	"Milano"	"|"	2	"|")"},
         {"|", "Milano", "|", "2", "|"},
         1},
        {"a tab inside quotes stays in the cell",
         {"|\t\"Completa:\t2 + 2 = ?\"\t|"},
         {"|", "Completa:\t2 + 2 = ?", "|"},
         1},
        {"a quoted line break joins the next line",
         {"|\t\"Nel mezzo\ndel cammin\"\t|\t2\t|", "|\tdopo\t|"},
         {"|", "Nel mezzo\ndel cammin", "|", "2", "|"},
         1},
        {"a cell over two lines of the file",
         {"|\t\"Nel mezzo", "del cammin\"\t|\t2\t|", "|\tdopo\t|"},
         {"|", "Nel mezzo\ndel cammin", "|", "2", "|"},
         2},
        {"a stray quote over bars is no cell",
         {"|\t\"Cuore\t|\tDe Amicis\"\t|", "|\tdopo\t|"},
         {"|", "\"Cuore", "|", "De Amicis\"", "|"},
         1},
        {"an open quote never closed takes no other line",
         {"|\t\"Cuore\t|", "|\tdopo\t|", "|\tfine\"\t|"},
         {"|", "\"Cuore", "|"},
         1},
        {"a bar inside a cell on one line is the cell's text",
         {R"("|"	"a|b"	"|")"},
         {"|", "a|b", "|"},
         1},
        {"a lone quote inside stays as typed", {"|\t\"a\"b\"\t|"}, {"|", "\"a\"b\"", "|"}, 1},
    };
    for (const auto& c : cases) {
        const sheetrows::Row row = sheetrows::readRow(c.lines, 0);
        EXPECT_EQ(row.cells, c.cells) << c.what;
        EXPECT_EQ(row.lines, c.used) << c.what;
        qsizetype used = 0;
        // joinedRow must follow the same division into cells as readRow: its text is the cells run
        // together with nothing between them, and its line count is the same.
        EXPECT_EQ(sheetrows::joinedRow(c.lines, 0, &used), c.cells.join(QString())) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
    }
}

TEST(SheetRows, AQuotedCellRunsOverAtMostItsLimitOfLines) {
    QStringList lines{"|\t\"inizio"};
    // With the opening line this makes one line more than the limit, and the closing quote stands
    // on the last. Removing one middle line brings the cell to exactly the limit, and it is then
    // read whole.
    for (int i = 0; i < sheetrows::kMaxLinesPerCell; ++i)
        lines << "riga";
    lines.last() += "\"\t|";
    // One line too many: the quote is taken as it stands.
    EXPECT_EQ(sheetrows::readRow(lines, 0).lines, 1);
    lines.removeAt(1);
    EXPECT_EQ(sheetrows::readRow(lines, 0).lines, sheetrows::kMaxLinesPerCell);
    // Past the last line no line is used, so a loop that adds this count would not move on and has
    // to test for the end itself.
    EXPECT_EQ(sheetrows::readRow(lines, lines.size()).lines, 0);
}
