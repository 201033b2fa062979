#include "workbook/xls/xlsformula.h"

#include <gtest/gtest.h>

// Formula texts to the tokens of the binary file and back, checked against
// the bytes that LibreOffice Calc 7.4 writes for the same formulas.
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

xlsformula::CompileContext compileContext() {
    xlsformula::CompileContext c;
    c.sheetRef = [](const QString& sheet) { return sheet == QStringLiteral("Dati") ? 1 : -1; };
    // The add-in functions are entry 3 of the sheet reference table; their
    // names are numbered in the order they are asked for.
    c.addInName = [](const QString& name) -> std::optional<xlsformula::ExternalName> {
        if (name == QStringLiteral("_xlfn.IFERROR"))
            return xlsformula::ExternalName{3, 1};
        if (name == QStringLiteral("_xlfn.AVERAGEIF"))
            return xlsformula::ExternalName{3, 2};
        return std::nullopt;
    };
    return c;
}

// The add-in names of compileContext, and LibreOffice's hidden defined
// names: 1 for IFERROR, 2 for AVERAGEIF, 3 for a name that is no
// function newer than the format.
xlsformula::DecompileContext decompileContext() {
    xlsformula::DecompileContext c;
    c.sheetName = [](int ref) { return ref == 1 ? QStringLiteral("Dati") : QString(); };
    c.name = [](int index) { return index == 7 ? QStringLiteral("Totale") : QString(); };
    c.functionName = [](int ref, int index) -> QString {
        if (ref != 3 && ref != -1)
            return QString();
        switch (index) {
        case 1:
            return QStringLiteral("_xlfn.IFERROR");
        case 2:
            return QStringLiteral("_xlfn.AVERAGEIF");
        case 3:
            return QStringLiteral("EDATE"); // an add-in function of old
        default:
            return QString();
        }
    };
    return c;
}

// Each function a grading sheet uses goes into the file under its own
// number, with a fixed (tFunc) or counted (tFuncVar) argument list as the
// file's table of functions has it, and reads back as the same text.
TEST(XlsFormula, FunctionsGoByTheirNumbersAndReadBack) {
    struct Case {
        const char* formula;
        // The call, in hex. Calls are written in the reference class
        // (0x21, 0x22), where LibreOffice writes the value class (0x41, 0x42):
        // both read them alike.
        const char* lastToken;
    };
    const Case cases[] = {
        {"VLOOKUP(\"Carla\",A1:B5,2,FALSE)", "22046600"},
        {"HLOOKUP(7,B2:D3,2)", "22036500"},
        {"INDEX(A1:B5,4,1)", "22031d00"},
        {"MATCH(5,B1:B5,0)", "22034000"},
        {"SUMIF(B1:B5,\">4\")", "22025901"},
        {"SUMIF(A1:A5,\"Carla\",B1:B5)", "22035901"},
        {"COUNTIF(B1:B5,7)", "215a01"},
        {"RANK(5,B1:B5)", "2202d800"},
        {"RANK(5,B1:B5,1)", "2203d800"},
        {"LARGE(B1:B5,2)", "214501"},
        {"SMALL(B1:B5,2)", "214601"},
        {"STDEV(B1:B5)", "22010c00"},
        {"VAR(B1:B5,C1)", "22022e00"},
        {"ISNA(A1)", "210200"},
        {"NA()", "210a00"},
        {"ROW()", "22000800"},
        {"ROW(B3)", "22010800"},
        {"COLUMN(C1)", "22010900"},
        {"TODAY()", "21dd00"},
        {"NOW()", "214a00"},
        {"DATE(2024,3,15)", "214100"},
        {"YEAR(A1)", "214500"},
        {"MONTH(A1)", "214400"},
        {"DAY(A1)", "214300"},
        {"TEXT(B2,\"0\")", "213000"},
        {"COUNTA(A1:A5)", "2201a900"},
        {"COUNTBLANK(A1:A5)", "215b01"},
    };
    for (const Case& c : cases) {
        const QString formula = QString::fromUtf8(c.formula);
        QString error;
        const auto tokens = xlsformula::compile(formula, compileContext(), &error);
        ASSERT_TRUE(tokens) << c.formula << ": " << error.toStdString();
        EXPECT_TRUE(tokens->endsWith(hex(c.lastToken)))
            << c.formula << ": " << tokens->toHex().toStdString();
        const auto back = xlsformula::decompile(*tokens, decompileContext());
        ASSERT_TRUE(back) << c.formula;
        EXPECT_EQ(back->toStdString(), c.formula);
    }
    // Argument counts outside the table's are refused.
    for (const char* wrong : {"LARGE(B1:B5)", "NA(1)", "VLOOKUP(1,A1:B2)", "TODAY(1)"}) {
        QString error;
        EXPECT_FALSE(xlsformula::compile(QString::fromUtf8(wrong), compileContext(), &error))
            << wrong;
        EXPECT_TRUE(error.contains(QStringLiteral("argomenti"))) << error.toStdString();
    }
}

// IFERROR and AVERAGEIF came after the format: the file calls function 255
// with the function's name, "_xlfn.IFERROR", as first operand, an add-in
// external name (tNameX) when Excel writes it, a hidden defined name
// (tName) when LibreOffice does.
TEST(XlsFormula, FunctionsNewerThanTheFormatGoByName) {
    QString error;
    const auto iferror =
        xlsformula::compile(QStringLiteral("IFERROR(1/0,\"x\")"), compileContext(), &error);
    ASSERT_TRUE(iferror) << error.toStdString();
    EXPECT_EQ(iferror->toHex().toStdString(), "39030001000000"
                                              "1e01001e000006"
                                              "170100782203ff00");
    const auto averageif = xlsformula::compile(QStringLiteral("AVERAGEIF(A1:A5,\"<>Anna\",B1:B5)"),
                                               compileContext(), &error);
    ASSERT_TRUE(averageif) << error.toStdString();
    EXPECT_TRUE(averageif->startsWith(hex("39030002000000")));
    EXPECT_TRUE(averageif->endsWith(hex("2204ff00")));

    const struct {
        QByteArray tokens;
        const char* text; // nullptr: not a formula this program spells
    } cases[] = {
        {*iferror, "IFERROR(1/0,\"x\")"},
        {*averageif, "AVERAGEIF(A1:A5,\"<>Anna\",B1:B5)"},
        // As LibreOffice writes them.
        {hex("23010000001e01001e000006170100784203ff00"), "IFERROR(1/0,\"x\")"},
        {hex("2302000000250000020000c000c01702003e314203ff00"), "AVERAGEIF(A1:A3,\">1\")"},
        // Nested, and inside other calls.
        {hex("3903000100000039030001000000"
             "1e01001e0000061e02004203ff00"
             "1e03004203ff00"),
         "IFERROR(IFERROR(1/0,2),3)"},
        {hex("3903000100000044000000c01e00004203ff00420104001e010003"), "SUM(IFERROR(A1,0))+1"},
        // A name that is no function newer than the format, a function
        // name used as a value, a call with the wrong number of arguments,
        // a call whose first operand is no function name, a function name
        // left over: none of them is a formula this program can keep.
        {hex("390300030000001e01004202ff00"), nullptr},
        {hex("390300010000001e010003"), nullptr},
        {hex("390300010000001e01004202ff00"), nullptr},
        {hex("1e01001e02004202ff00"), nullptr},
        {hex("390300010000001e0100420104001e0100"), nullptr},
        {hex("39030001000000"), nullptr},
        {hex("39030009000000"), nullptr},
    };
    for (const auto& c : cases) {
        const auto text = xlsformula::decompile(c.tokens, decompileContext());
        if (c.text) {
            ASSERT_TRUE(text) << c.tokens.toHex().toStdString();
            EXPECT_EQ(text->toStdString(), c.text);
        } else {
            EXPECT_FALSE(text) << c.tokens.toHex().toStdString() << " gave " << text->toStdString();
        }
    }
    // Without a place for the name, the function cannot be written.
    xlsformula::CompileContext plain;
    EXPECT_FALSE(xlsformula::compile(QStringLiteral("IFERROR(1,2)"), plain, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("IFERROR"))) << error.toStdString();
}

// A whole column is an area over every row: it reads back as A:A, with "$"
// where the column is fixed, and A:A is written as LibreOffice writes it
// (rows fixed, the columns as the text says).
TEST(XlsFormula, WholeColumns) {
    const struct {
        const char* formula;
        const char* area; // the area token, in hex
        const char* back;
    } cases[] = {
        {"SUM(B:B)", "250000ffff01400140", "SUM(B:B)"},
        {"SUM($B:$C)", "250000ffff01000200", "SUM($B:$C)"},
        {"SUM(C:$A)", "250000ffff00000240", "SUM($A:C)"},
        {"COUNTA(A:A)", "250000ffff00400040", "COUNTA(A:A)"},
        {"SUM(B$1:B$65536)", "250000ffff01400140", "SUM(B:B)"},
        {"SUM(Dati!IV:IV)", "3b01000000ffffff40ff40", "SUM(Dati!IV:IV)"},
        {"VLOOKUP(\"Elena\",A:B,2,FALSE)", "250000ffff00400140", "VLOOKUP(\"Elena\",A:B,2,FALSE)"},
        {"B:B", "250000ffff01400140", "B:B"},
        // Every row, whatever the flags of the rows say; else an ordinary area.
        {"SUM(B1:B65536)", "250000ffff01c001c0", "SUM(B:B)"},
        {"SUM(B2:B$65536)", "250100ffff01c00140", "SUM(B2:B$65536)"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto tokens =
            xlsformula::compile(QString::fromUtf8(c.formula), compileContext(), &error);
        ASSERT_TRUE(tokens) << c.formula << ": " << error.toStdString();
        EXPECT_TRUE(tokens->contains(hex(c.area)))
            << c.formula << ": " << tokens->toHex().toStdString();
        const auto back = xlsformula::decompile(*tokens, decompileContext());
        ASSERT_TRUE(back) << c.formula;
        EXPECT_EQ(back->toStdString(), c.back);
    }
    for (const char* wrong : {"SUM(A:A5)", "SUM(A:)", "SUM(IW:IW)", "SUM(A:B:)", "SUM(1:A)"}) {
        QString error;
        EXPECT_FALSE(xlsformula::compile(QString::fromUtf8(wrong), compileContext(), &error))
            << wrong;
    }
    // In a shared formula, a whole column read from any cell of the group.
    xlsformula::DecompileContext shared = decompileContext();
    shared.row = 4;
    shared.column = 3;
    const auto text = xlsformula::decompile(hex("2d0000ffff02400240"), shared);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toStdString(), "F:F");
}

} // namespace
