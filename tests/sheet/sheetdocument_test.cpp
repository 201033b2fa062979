#include "sheet/sheetdocument.h"
#include "workbook/workbook.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <string>

namespace {

// A workbook and its document, typed into as a teacher types.
struct Book {
    Workbook book;
    SheetDocument doc{book};

    void type(const char* a1, const char* text, int sheet = 0) {
        const auto r = CellRange::parse(QString::fromLatin1(a1));
        ASSERT_TRUE(r);
        QString why;
        ASSERT_TRUE(doc.setInput(sheet, r->firstRow, r->firstColumn, QString::fromUtf8(text), &why))
            << a1 << " " << why.toStdString();
    }
    std::string shown(const char* a1, int sheet = 0) const {
        const auto r = CellRange::parse(QString::fromLatin1(a1));
        return doc.displayText(sheet, r->firstRow, r->firstColumn).toStdString();
    }
    std::string input(const char* a1, int sheet = 0) const {
        const auto r = CellRange::parse(QString::fromLatin1(a1));
        return doc.inputText(sheet, r->firstRow, r->firstColumn).toStdString();
    }
    static CellRange range(const char* a1) { return *CellRange::parse(QString::fromLatin1(a1)); }
};

// A number as the sheet shows it in the system's locale: the expectations
// below are written with "." for the decimal point and "," for groups.
std::string localized(const char* number) {
    const QLocale system = QLocale::system();
    QString out;
    for (const QChar ch : QString::fromLatin1(number)) {
        if (ch == u'.')
            out += system.decimalPoint();
        else if (ch == u',')
            out += system.groupSeparator();
        else
            out += ch;
    }
    return out.toStdString();
}

TEST(SheetDocument, TypesNumbersTextsAndFormulasAndRecalculates) {
    Book b;
    b.type("A1", "4");
    b.type("A2", "6.5");
    b.type("A3", "testo");
    b.type("B1", "=SUM(A1:A3)");
    b.type("B2", "=B1/0");
    EXPECT_EQ(b.book.sheet(0).cell(0, 0)->value, CellValue::ofNumber(4));
    EXPECT_EQ(b.book.sheet(0).cell(2, 0)->value, CellValue::ofText(QStringLiteral("testo")));
    EXPECT_EQ(b.shown("B1"), localized("10.5"));
    EXPECT_EQ(b.input("B1"), "=SOMMA(A1:A3)");
    EXPECT_EQ(b.shown("B2"), "#DIV/0!");
    b.type("C1", "=if(A1>3;\"a;b\";sum(A1;A2))"); // kept with "," and upper-case names
    EXPECT_EQ(b.input("C1"), "=SE(A1>3,\"a;b\",SOMMA(A1,A2))");
    // Shown with the Italian names, kept and saved with the English ones.
    EXPECT_EQ(b.book.sheet(0).cell(0, 2)->formula, QStringLiteral("IF(A1>3,\"a;b\",SUM(A1,A2))"));
    b.type("C2", "=conta.se(A1:A3;\">5\")");
    EXPECT_EQ(b.book.sheet(0).cell(1, 2)->formula, QStringLiteral("COUNTIF(A1:A3,\">5\")"));
    EXPECT_EQ(b.shown("C2"), "1");
    EXPECT_EQ(b.shown("C1"), "a;b");
    b.type("A1", "1");
    EXPECT_EQ(b.shown("B1"), localized("7.5"));
    EXPECT_TRUE(b.doc.isModified());

    // A formula that does not read changes nothing.
    QString why;
    EXPECT_FALSE(b.doc.setInput(0, 0, 1, QStringLiteral("=SUM(A1"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(b.input("B1"), "=SOMMA(A1:A3)");

    // Emptying a cell.
    b.type("A2", "");
    EXPECT_EQ(b.book.sheet(0).cell(1, 0), nullptr);
    EXPECT_EQ(b.shown("B1"), "1");
}

TEST(SheetDocument, ShowsNumbersInTheirFormat) {
    const struct {
        double v;
        const char* format;
        const char* shown;
    } cases[] = {
        {7.5, "General", "7.5"},
        {1.0 / 3, "General", "0.3333333333"},
        {2.5, "0", "3"},
        {2.345, "0.00", "2.35"},
        {0.25, "0%", "25%"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1e20, "General", "1E+20"},
        {0, "General", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            SheetDocument::formatValue(CellValue::ofNumber(c.v), QString::fromLatin1(c.format))
                .toStdString(),
            localized(c.shown))
            << c.v << " " << c.format;
}

TEST(SheetDocument, MovesReferencesWithInsertedAndDeletedLines) {
    Book b;
    b.type("A1", "1");
    b.type("A2", "2");
    b.type("A3", "3");
    b.type("B1", "=SUM(A1:A3)");
    b.type("C1", "=A3*2");
    b.type("A1", "=Foglio1!A2+1", 0);
    b.book.addSheet();
    b.type("A1", "=Foglio1!A3", 1);

    ASSERT_TRUE(b.doc.insertRows(0, 1, 2)); // two rows before row 2
    EXPECT_EQ(b.input("A5"), "3");
    EXPECT_EQ(b.input("B1"), "=SOMMA(A1:A5)");
    EXPECT_EQ(b.input("C1"), "=A5*2");
    EXPECT_EQ(b.input("A1", 1), "=Foglio1!A5");
    EXPECT_EQ(b.shown("B1"), "8");

    ASSERT_TRUE(b.doc.deleteRows(0, 4, 1)); // the row that held 3
    EXPECT_EQ(b.input("C1"), "=#REF!*2");
    EXPECT_EQ(b.shown("C1"), "#REF!");
    EXPECT_EQ(b.input("B1"), "=SOMMA(A1:A4)");
    EXPECT_EQ(b.shown("B1"), "5");

    ASSERT_TRUE(b.doc.insertColumns(0, 0, 1));
    EXPECT_EQ(b.input("C1"), "=SOMMA(B1:B4)");

    // Nothing falls off the sheet.
    b.type("A16384", "ultimo");
    QString why;
    EXPECT_FALSE(b.doc.insertRows(0, 0, 1, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(b.input("A16384"), "ultimo");
}

TEST(SheetDocument, FillsSortsPastesAndFinds) {
    Book b;
    b.type("A1", "3");
    b.type("B1", "=A1*2");
    b.doc.fillDown(0, Book::range("A1:B3"));
    EXPECT_EQ(b.input("B3"), "=A3*2");
    EXPECT_EQ(b.shown("B3"), "6");
    b.doc.fillRight(0, Book::range("B1:C1"));
    EXPECT_EQ(b.input("C1"), "=B1*2");

    b.type("A1", "Rossi");
    b.type("A2", "bianchi");
    b.type("A3", "");
    b.type("A4", "Verdi");
    b.doc.sort(0, Book::range("A1:A4"), true, {{{0, true}, {}, {}}});
    EXPECT_EQ(b.input("A1"), "bianchi");
    EXPECT_EQ(b.input("A2"), "Rossi");
    EXPECT_EQ(b.input("A3"), "Verdi");
    EXPECT_EQ(b.input("A4"), ""); // empty cells last
    b.doc.sort(0, Book::range("A1:A4"), true, {{{0, false}, {}, {}}});
    EXPECT_EQ(b.input("A1"), "Verdi");
    EXPECT_EQ(b.input("A4"), "");

    ASSERT_TRUE(b.doc.pasteText(0, 9, 0, QStringLiteral("1\t2\r\n=A10+B10\ttesto\r\n")));
    EXPECT_EQ(b.shown("A11"), "3");
    EXPECT_EQ(b.shown("B11"), "testo");
    EXPECT_EQ(b.doc.copyText(0, Book::range("A10:B11")).toStdString(), "1\t2\r\n3\ttesto\r\n");
    QString why;
    EXPECT_FALSE(b.doc.pasteText(0, 16383, 0, QStringLiteral("1\n2"), &why));

    const auto clip = b.doc.copy(0, Book::range("A11"), false);
    ASSERT_TRUE(b.doc.paste(0, 11, 1, clip));
    EXPECT_EQ(b.input("B12"), "=B11+C11"); // relative parts moved

    const auto hit = b.doc.find(0, 0, 0, QStringLiteral("TESTO"), {});
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, std::pair(10, 1));
    EXPECT_EQ(b.doc.replaceAll(0, QStringLiteral("testo"), QStringLiteral("voto"), {}), 1);
    EXPECT_EQ(b.input("B11"), "voto");
}

TEST(SheetDocument, KeepsAtLeastOneSheet) {
    Book b;
    QString why;
    EXPECT_FALSE(b.doc.deleteSheet(0, &why));
    EXPECT_EQ(b.book.sheetCount(), 1);
    EXPECT_FALSE(why.isEmpty());
    b.doc.insertSheet(1);
    b.type("A1", "=Foglio2!A1+1");
    ASSERT_TRUE(b.doc.deleteSheet(1));
    EXPECT_EQ(b.shown("A1"), "#REF!");
}

// What typing gives, by one rule: the separators of the user's language,
// then the plain form with "." as the point; booleans in both languages.
TEST(SheetDocument, ReadsTypedValuesByOneRuleInEitherLanguage) {
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QLocale plain = QLocale::c();
    enum Kind { Number, Text, Boolean, Error };
    const struct {
        const char* typed;
        Kind italianKind;
        double italianValue;
        Kind plainKind;
        double plainValue;
    } cases[] = {
        {"VERO", Boolean, 1, Boolean, 1},
        {"falso", Boolean, 0, Boolean, 0},
        {"TRUE", Boolean, 1, Boolean, 1},
        {"False", Boolean, 0, Boolean, 0},
        {"#DIV/0!", Error, CellValue::Div0, Error, CellValue::Div0},
        {"#N/A", Error, CellValue::NA, Error, CellValue::NA},
        {"50%", Number, 0.5, Number, 0.5},
        {"7,5%", Number, 0.075, Text, 0},
        {"1,5e3", Number, 1500, Text, 0},
        {"1.5E3", Number, 1500, Number, 1500},
        {"-2e-2", Number, -0.02, Number, -0.02},
        {"2.675", Number, 2675, Number, 2.675},
        {"12.000", Number, 12000, Number, 12},
        {"2.5", Number, 2.5, Number, 2.5},
        {"1.234.567,25", Number, 1234567.25, Text, 0},
        {"1,234,567.25", Text, 0, Number, 1234567.25},
        {"12,000", Number, 12, Number, 12000},
        {"1.23", Number, 1.23, Number, 1.23},
        {"12.34.5", Text, 0, Text, 0},
        {"%", Text, 0, Text, 0},
        {"-", Text, 0, Text, 0},
        {"e3", Text, 0, Text, 0},
        {"VEROx", Text, 0, Text, 0},
        {"Voto 7,5", Text, 0, Text, 0},
    };
    for (const auto& c : cases) {
        for (const bool it : {true, false}) {
            const CellValue v =
                SheetDocument::parseValue(QString::fromUtf8(c.typed), it ? italian : plain);
            const Kind kind = it ? c.italianKind : c.plainKind;
            const double value = it ? c.italianValue : c.plainValue;
            const std::string where = std::string(c.typed) + (it ? " it_IT" : " C");
            switch (kind) {
            case Number:
                ASSERT_TRUE(v.isNumber()) << where;
                EXPECT_DOUBLE_EQ(v.number, value) << where;
                break;
            case Text:
                ASSERT_TRUE(v.isText()) << where;
                EXPECT_EQ(v.text, QString::fromUtf8(c.typed)) << where;
                break;
            case Boolean:
                ASSERT_TRUE(v.isBoolean()) << where;
                EXPECT_EQ(v.boolean, value != 0) << where;
                break;
            case Error:
                ASSERT_TRUE(v.isError()) << where;
                EXPECT_EQ(v.error, quint8(value)) << where;
                break;
            }
        }
    }
}

// F2 and Enter on a cell changes nothing, whatever it holds.
TEST(SheetDocument, EditingACellAndConfirmingKeepsItsValue) {
    Book b;
    Worksheet& ws = b.book.sheet(0);
    ws.setValue(0, 0, CellValue::ofBoolean(true));
    ws.setValue(1, 0, CellValue::ofBoolean(false));
    ws.setValue(2, 0, CellValue::ofError(CellValue::NA));
    ws.setValue(3, 0, CellValue::ofNumber(1234.5));
    ws.setValue(4, 0, CellValue::ofNumber(-2.675e-7));
    ws.setValue(5, 0, CellValue::ofText(QStringLiteral("2.675")));
    b.doc.reset();
    for (int r = 0; r < 5; ++r) {
        const CellValue before = ws.cell(r, 0)->value;
        ASSERT_TRUE(b.doc.setInput(0, r, 0, b.doc.inputText(0, r, 0)));
        EXPECT_TRUE(ws.cell(r, 0)->value == before) << r;
    }
    // Text in a cell never turns into a number by the machine's settings.
    b.type("B1", "=A6+0");
    EXPECT_EQ(b.book.sheet(0).cell(0, 1)->value, CellValue::ofNumber(2.675));
    b.type("B2", "=\"2,5\"*2");
    EXPECT_EQ(b.book.sheet(0).cell(1, 1)->value, CellValue::ofError(CellValue::Value));
    // A percentage typed shows as one.
    b.type("C1", "50%");
    EXPECT_EQ(b.shown("C1"), "50%");
}

// Cut and paste moves the cells and the references to them.
TEST(SheetDocument, CutAndPasteMovesTheReferencesToTheCells) {
    Book b;
    b.doc.insertSheet(1);
    b.type("A1", "5");
    b.type("B1", "=A1*2");
    b.type("C5", "=SUM(A1:B1)+$A$1");
    b.type("A1", "=Foglio1!A1+1", 1);
    b.type("A2", "=Foglio1!A1:A1", 1);

    ASSERT_TRUE(b.doc.paste(0, 0, 6, b.doc.copy(0, Book::range("A1"), true)));
    EXPECT_EQ(b.input("G1"), "5");
    EXPECT_EQ(b.input("A1"), "");
    EXPECT_EQ(b.input("B1"), "=G1*2");
    EXPECT_EQ(b.shown("B1"), "10");
    // A block that only partly moved stays; a single cell follows.
    EXPECT_EQ(b.input("C5"), "=SOMMA(A1:B1)+$G$1");
    EXPECT_EQ(b.input("A1", 1), "=Foglio1!G1+1");
    EXPECT_EQ(b.input("A2", 1), "=Foglio1!G1:G1");
    EXPECT_EQ(b.shown("A1", 1), "6");

    // A block with a formula inside keeps its references within the block;
    // those outside it stay where they were.
    b.type("H1", "=G1+C5");
    ASSERT_TRUE(b.doc.paste(0, 2, 3, b.doc.copy(0, Book::range("G1:H1"), true)));
    EXPECT_EQ(b.input("E3"), "=D3+C5");
    EXPECT_EQ(b.input("B1"), "=D3*2");

    // To another sheet: what moved is named by its new sheet, and the moved
    // formula names the sheet it no longer stands on.
    ASSERT_TRUE(b.doc.paste(1, 4, 0, b.doc.copy(0, Book::range("D3:E3"), true)));
    EXPECT_EQ(b.input("B5", 1), "=A5+Foglio1!C5");
    EXPECT_EQ(b.input("B1"), "=Foglio2!A5*2");
    EXPECT_EQ(b.input("A1", 1), "=Foglio2!A5+1");
    EXPECT_EQ(b.shown("B1"), "10");
    EXPECT_EQ(b.shown("A1", 1), "6");
}

// Renaming a sheet renames it in every formula and name that names it.
TEST(SheetDocument, RenamingASheetUpdatesTheFormulasThatNameIt) {
    Book b;
    b.doc.insertSheet(1);
    b.type("A1", "4", 1);
    b.type("A1", "=Foglio2!A1*2");
    b.type("A2", "=SUM(foglio2!A1:B2)+'Foglio2'!$A$1");
    b.book.names.push_back({QStringLiteral("Voto"), QStringLiteral("Foglio2!$A$1"), -1, false});
    b.type("A3", "=Voto+1");
    ASSERT_TRUE(b.doc.renameSheet(1, QStringLiteral("Classe 3A")));
    EXPECT_EQ(b.input("A1"), "='Classe 3A'!A1*2");
    EXPECT_EQ(b.input("A2"), "=SOMMA('Classe 3A'!A1:B2)+'Classe 3A'!$A$1");
    EXPECT_EQ(b.book.names[0].formula, QStringLiteral("'Classe 3A'!$A$1"));
    EXPECT_EQ(b.shown("A1"), "8");
    EXPECT_EQ(b.shown("A2"), "8");
    EXPECT_EQ(b.shown("A3"), "5");
    ASSERT_TRUE(b.doc.renameSheet(1, QStringLiteral("Voti")));
    EXPECT_EQ(b.input("A1"), "=Voti!A1*2");
}

// A chart's cells move with inserted and deleted lines, as a formula's do.
TEST(SheetDocument, DrawingObjectsCellsFollowInsertedAndDeletedLines) {
    Book b;
    DrawingObject chart;
    chart.kind = DrawingObject::Chart;
    chart.left = 4;
    chart.top = 1;
    chart.right = 8;
    chart.bottom = 10;
    chart.source = Book::range("A1:B5");
    b.book.sheet(0).objects.push_back(chart);
    auto source = [&] {
        const auto& s = b.book.sheet(0).objects.front().source;
        return s ? s->toText().toStdString() : std::string("none");
    };
    ASSERT_TRUE(b.doc.insertRows(0, 0, 1));
    EXPECT_EQ(source(), "A2:B6");
    ASSERT_TRUE(b.doc.insertRows(0, 3, 2)); // inside: the block grows
    EXPECT_EQ(source(), "A2:B8");
    ASSERT_TRUE(b.doc.insertColumns(0, 0, 1));
    EXPECT_EQ(source(), "B2:C8");
    ASSERT_TRUE(b.doc.deleteRows(0, 0, 2));
    EXPECT_EQ(source(), "B1:C6");
    ASSERT_TRUE(b.doc.deleteColumns(0, 1, 2)); // all its columns gone
    EXPECT_EQ(source(), "none");
}

// Dates, times, currencies and texts of a number format are shown, in
// the system's separators and names.
TEST(SheetDocument, ShowsDatesTimesAndCurrenciesInTheirFormat) {
    const QLocale system = QLocale::system();
    const struct {
        double v;
        const char* format;
        std::string shown;
        bool date1904 = false;
    } cases[] = {
        {45291, "dd/mm/yyyy", "31/12/2023"},
        {45291, "d/m/yy", "31/12/23"},
        {45291.75, "dd/mm/yyyy hh:mm", "31/12/2023 18:00"},
        {0.5, "h:mm AM/PM", "12:00 PM"},
        {0.2604166667, "hh:mm:ss", "06:15:00"},
        {1.5, "[h]:mm", "36:00"},
        {59, "d/m/yyyy", "28/2/1900"},
        {60, "d/m/yyyy", "29/2/1900"}, // the day the 1900 calendar counts
        {61, "d/m/yyyy", "1/3/1900"},
        {0, "d/m/yyyy", "1/1/1904", true},
        {-1, "dd/mm/yyyy", "#####"},
        {45291, "d mmm yyyy",
         "31 " + system.monthName(12, QLocale::ShortFormat).toStdString() + " 2023"},
        {1234.5, "[$\u20ac-410] #,##0.00", "\u20ac " + localized("1,234.50")},
        {-1234.5, "#,##0.00 \u20ac;-#,##0.00 \u20ac", localized("-1,234.50") + " \u20ac"},
        {-5, "#,##0;(#,##0)", "(5)"},
        {0.5, "#.00", localized(".50")},
        {12345, "0.00E+00", localized("1.23E+04")},
        {1234.5, "#,##0.0 \"punti\"", localized("1,234.5") + " punti"},
        {0.25, "0.0%", localized("25.0%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetDocument::formatValue(CellValue::ofNumber(c.v), QString::fromUtf8(c.format),
                                             c.date1904)
                      .toStdString(),
                  c.shown)
            << c.v << " " << c.format;
}

} // namespace

// Formulas that each read all the others would need the square of their
// number of links: past the engine's budget the workbook is refused on
// open, and a typed formula that would cross it leaves its cell as it was.
TEST(SheetDocument, RefusesAFormulaThatWouldLinkPastTheBudget) {
    // 2000 readers of a column of 2000 formulas: exactly the budget.
    const int n = 2000;
    static_assert(2000u * 2000u == FormulaEngine::kMaxLinks);
    Workbook book;
    Worksheet& ws = book.sheet(0);
    for (int r = 0; r < n; ++r) {
        ws.cellAt(r, 0).formula = QStringLiteral("SUM(B1:B2001)");
        ws.cellAt(r, 1).formula = QStringLiteral("1");
    }
    SheetDocument doc(book);
    EXPECT_FALSE(doc.tooConnected());
    EXPECT_EQ(doc.displayText(0, 0, 0), QStringLiteral("2000"));

    ws.setValue(n, 1, CellValue::ofNumber(5));
    doc.reset();
    QString why;
    EXPECT_FALSE(doc.setInput(0, n, 1, QStringLiteral("=7"), &why));
    EXPECT_FALSE(why.isEmpty());
    ASSERT_TRUE(ws.cell(n, 1));
    EXPECT_FALSE(ws.cell(n, 1)->isFormula());
    EXPECT_EQ(ws.cell(n, 1)->value, CellValue::ofNumber(5));
    EXPECT_FALSE(doc.tooConnected());
    EXPECT_EQ(doc.displayText(0, 0, 0), QStringLiteral("2005"));
    // A value is still typed and followed.
    EXPECT_TRUE(doc.setInput(0, n, 1, QStringLiteral("6"), &why));
    EXPECT_EQ(doc.displayText(0, 0, 0), QStringLiteral("2006"));

    // The same formulas read from a file: too many to follow, nothing is
    // recalculated and each keeps its value.
    ws.cellAt(n, 1).formula = QStringLiteral("1");
    ws.cellAt(0, 0).value = CellValue::ofNumber(42);
    doc.reset();
    EXPECT_TRUE(doc.tooConnected());
    EXPECT_EQ(doc.displayText(0, 0, 0), QStringLiteral("42"));
}

// A number in the General format shows every digit the column has room for.
TEST(SheetDocument, FitsGeneralNumbersToTheRoomOfTheColumn) {
    const struct {
        double value;
        int room; // characters
        const char* shown;
    } cases[] = {
        {123456789012, 12, "123456789012"},
        {123456789012, 11, "1.23457E+11"},
        {123456789012, 8, "1.23E+11"},
        {2.0 / 3, 17, "0.666666666666667"},
        {2.0 / 3, 8, "0.666667"},
        {0.1 + 0.2, 10, "0.3"},
        {-1e20, 9, "-1E+20"},
        {123456789012, 3, "###"},
        {0, 1, "0"},
    };
    for (const auto& c : cases) {
        const QString shown = SheetDocument::fitGeneral(
            c.value, [&](const QString& text) { return text.size() <= c.room; });
        EXPECT_EQ(shown.toStdString(), localized(c.shown)) << c.value << " in " << c.room;
    }
}
