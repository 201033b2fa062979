/*
 * Runs spreadsheet formulas from text to value: the parser builds a tree, or gives null and a
 * reason, and the evaluator works the tree out against a table of cells held in memory. Two
 * fixtures supply the cells, and long tables pair each formula with its expected value. Results
 * are compared as displayed text, with the type kept visible. Further tests cover refused texts,
 * nesting depth, English and Italian function names, and the last row and column of a sheet.
 */
#include "formula/formulaevaluator.h"
#include "formula/formulaparser.h"
#include "tablesource.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using V = FormulaValue;

V num(double d) { return V::ofNumber(d); }
V text(const char* t) { return V::ofText(QString::fromUtf8(t)); }
V boolean(bool b) { return V::ofBoolean(b); }
V error(quint8 e) { return V::ofError(e); }

// Texts are put in quotes so that the text "12" does not pass for the number 12, nor the text
// "TRUE" for the boolean. Numbers are compared as toText writes them, so a difference too small to
// be written does not fail a case.
std::string show(const V& v) {
    switch (v.type) {
    case V::Type::Empty:
        return "(empty)";
    case V::Type::Text:
        return "\"" + v.text.toStdString() + "\"";
    default:
        return v.toText().toStdString();
    }
}

// The fixture every case reads: numbers, texts, a boolean, an error, an
// empty cell, and cells on two other sheets.
TableSource fixture() {
    // Cells without a third argument go on the first sheet, 1 is Foglio2 and 2 is Classe 3A.
    // Column C is left unset on purpose: it serves as the empty cells of the cases.
    TableSource t;
    t.set("A1", num(1));
    t.set("A2", num(2));
    t.set("A3", num(3));
    t.set("B1", text("abc"));
    t.set("B2", text("12"));
    t.set("B3", boolean(true));
    t.set("D1", error(V::Div0));
    t.set("E1", num(2.675));
    t.set("E2", num(-2.5));
    t.set("E3", text("  Buon   giorno "));
    t.set("A1", num(10), 1);
    t.set("B2", num(5), 2);
    // Names are stored in capitals, yet the cases find this one as "Totale", so looking a name up
    // ignores case.
    t.names["TOTALE"] = QStringLiteral("Foglio1!$A$1:$A$3");
    t.names["DOPPIO"] = QStringLiteral("TOTALE*2"); // a name that reads another name
    t.names["GIRO"] = QStringLiteral("GIRO+1");     // a name that reads itself
    return t;
}

// A formula that does not parse gives the empty value, shown as "(empty)". No case expects that,
// so a parse failure cannot pass unseen, and the reason is printed with it.
V evaluate(const TableSource& t, const char* formula, QString* why = nullptr) {
    const auto tree = formulaparser::parse(QString::fromUtf8(formula), why);
    if (!tree)
        return V();
    // Sheet, row and column count from 0, so 9 and 9 mean row 10 and column J. ROW(), COLUMN() and
    // blocks used as single values depend on this place.
    FormulaEvaluator ev(t, {0, 9, 9}); // the formula stands in J10
    return ev.evaluate(*tree);
}

// Values inside a block and values given directly are treated differently. SUM(A1:B3) skips the
// text "12" and the boolean and gives 6, while SUM(A1:A3,10,TRUE) adds 6, 10 and 1 for 17.
// COUNT(A1:D3,"x","2") finds three numbers in the block and counts "2" as the fourth.
TEST(FormulaEvaluation, GivesTheValuesOfATableOfFormulas) {
    const TableSource t = fixture();
    // Roundings differ in direction: ROUND takes halves away from zero, so -2.5 gives -3; INT goes
    // down, also to -3; ROUNDDOWN goes towards zero, so -1.29 gives -1.2. MOD takes the sign of
    // the divisor: -7 less 3 times -3 is 2.
    const struct {
        const char* formula;
        // The type matters as much as the value. An empty cell equals both 0 and "", taking the
        // kind of the other side, and between kinds the order is numbers, then texts, then
        // booleans. An error passes through operators and SUM, but COUNT skips it and ISERROR
        // turns it into a boolean.
        V expected;
    } cases[] = {
        // numbers, operators, precedence
        {"1+2*3", num(7)},
        {"(1+2)*3", num(9)},
        {"2^3^2", num(64)}, // left to right
        {"-2^2", num(4)},   // negation first
        {"2*-3", num(-6)},
        {"10/4", num(2.5)},
        {"50%", num(0.5)},
        {"1E3+.5", num(1000.5)},
        {"7-2-1", num(4)},
        // texts and joining
        {"\"a\"\"b\"", text("a\"b")},
        {"\"x\"&1.5&TRUE", text("x1.5TRUE")},
        {"A1&B1", text("1abc")},
        {"C1&\"\"", text("")},
        {"0.1+0.2&\"\"", text("0.3")},
        // references, absolute parts, other sheets
        {"A1+A2", num(3)},
        {"$A$3*a2", num(6)},
        {"Foglio2!A1+1", num(11)},
        {"'Classe 3A'!B2*2", num(10)},
        {"FOGLIO2!$A$1", num(10)},
        {"C1", num(0)}, // an empty cell reads as 0
        {"C1+1", num(1)},
        {"B2*2", num(24)}, // a text that reads as a number
        {"B3+1", num(2)},
        // comparisons
        {"A1<A2", boolean(true)},
        {"\"abc\"=\"ABC\"", boolean(true)},
        {"\"b\">\"a\"", boolean(true)},
        {"1<\"a\"", boolean(true)}, // numbers sort before texts
        {"\"z\"<TRUE", boolean(true)},
        {"C1=0", boolean(true)},
        {"C1=\"\"", boolean(true)},
        {"A1<>1", boolean(false)},
        {"2>=2", boolean(true)},
        {"1+1=2", boolean(true)},
        // functions
        {"SUM(A1:A3)", num(6)},
        {"SUM(A1:B3)", num(6)}, // texts and booleans in a block do not count
        {"SUM(A3:A1)", num(6)}, // corners in any order
        {"SUM(A1:A3,10,TRUE)", num(17)},
        {"SUM(\"4\",1)", num(5)},
        {"SUM()", num(0)},
        {"sum(a1,a2)", num(3)},
        {"SUM(A1;A2)", num(3)}, // ";" separates arguments too
        {"AVERAGE(A1:A3)", num(2)},
        {"MIN(A1:A3,-1)", num(-1)},
        {"MAX(A1:C3)", num(3)},
        {"MAX(C1:C5)", num(0)},
        {"COUNT(A1:B3)", num(3)},
        {"COUNT(A1:D3,\"x\",\"2\")", num(4)},
        {"COUNTA(A1:D3)", num(7)},
        {"COUNTBLANK(A1:C3)", num(3)},
        {"ROUND(E1,2)", num(2.68)},
        {"ROUND(E2,0)", num(-3)},
        {"ROUND(1234.5,-2)", num(1200)},
        {"ROUNDUP(1.21,1)", num(1.3)},
        {"ROUNDDOWN(-1.29,1)", num(-1.2)},
        {"INT(E2)", num(-3)},
        {"INT(7.9)", num(7)},
        {"ABS(E2)", num(2.5)},
        {"MOD(-7,3)", num(2)},
        {"SQRT(16)", num(4)},
        {"PRODUCT(A1:A3,2)", num(12)},
        {"IF(A1>0,\"si\",\"no\")", text("si")},
        {"IF(A1>5,\"si\",\"no\")", text("no")},
        {"IF(A1>5,\"si\")", boolean(false)},
        {"IF(A1,1/0,2)", error(V::Div0)},
        {"IF(0,1/0,2)", num(2)}, // the branch not taken is not evaluated
        {"SUM(IF(1,A1:A3,0))", num(6)},
        {"AND(A1,A2>1)", boolean(true)},
        {"AND(A1:A3,0)", boolean(false)},
        {"OR(0,C1,B3)", boolean(true)},
        {"OR(0,FALSE)", boolean(false)},
        {"NOT(A1>1)", boolean(true)},
        {"NOT(\"TRUE\")", boolean(false)},
        {"LEN(B1)", num(3)},
        {"LEN(12.5)", num(4)},
        {"LEN(C1)", num(0)},
        {"CONCATENATE(B1,\"-\",A2,B3)", text("abc-2TRUE")},
        {"UPPER(B1)&LOWER(\"XY\")", text("ABCxy")},
        {"LEFT(B1,2)&RIGHT(B1)&MID(B1,2,5)", text("abcbc")},
        {"TRIM(E3)", text("Buon giorno")},
        {"VALUE(B2)+1", num(13)},
        {"ISBLANK(C1)", boolean(true)},
        {"ISNUMBER(B2)", boolean(false)},
        {"ISERROR(D1)", boolean(true)},
        {"TRUE()", boolean(true)},
        {"PI()>3.14", boolean(true)},
        // names
        {"SUM(Totale)", num(6)},
        {"SUM(DOPPIO)", error(V::Value)}, // a block times 2 is not a number
        // errors
        {"1/0", error(V::Div0)},
        {"A1/C1", error(V::Div0)},
        {"AVERAGE(C1:C3)", error(V::Div0)},
        {"MOD(1,0)", error(V::Div0)},
        {"B1+1", error(V::Value)},
        {"-B1", error(V::Value)},
        {"A1:A3+1", error(V::Value)},
        {"ABS(A1:A2)", error(V::Value)},
        {"AND(\"x\")", error(V::Value)},
        {"AND(B1:B2)", error(V::Value)}, // no boolean and no number at all
        {"LEFT(B1,-1)", error(V::Value)},
        {"MID(B1,0,1)", error(V::Value)},
        {"Nessuno!A1", error(V::Ref)},
        {"SUM(Nessuno!A1:A2)", error(V::Ref)},
        {"#REF!+1", error(V::Ref)},
        {"Sconosciuto", error(V::Name)},
        {"WEEKDAY(1)", error(V::Name)}, // known to files, not evaluated here
        {"GIRO", error(V::Name)},       // a name that never ends
        {"D1+1", error(V::Div0)},
        {"SUM(A1:D1)", error(V::Div0)},
        {"COUNT(D1,A1)", num(1)},
        {"D1&\"x\"", error(V::Div0)},
        {"D1=1", error(V::Div0)},
        {"SQRT(-1)", error(V::Num)},
        {"0^0", error(V::Num)},
        {"0^-1", error(V::Div0)},
        {"1E308*10", error(V::Num)},
        {"ISERROR(1/0)", boolean(true)},
        {"LEN(\"àè\")", num(2)},
    };
    for (const auto& c : cases) {
        QString why;
        const V v = evaluate(t, c.formula, &why);
        EXPECT_EQ(show(v), show(c.expected)) << c.formula << " " << why.toStdString();
    }
}

// Besides broken syntax this covers a wrong number of arguments, which is found while parsing, and
// cells past the edge: IW1 is one column too far and A65537 one row. An unknown name such as
// Sconosciuto is not refused here: it parses, and evaluation gives the name error.
TEST(FormulaParsing, RefusesTextsThatDoNotRead) {
    const char* bad[] = {
        "",       "1+",       "SUM(1",    "(1",          "\"abc", "1 2",
        "A1 B1",  "ROUND(1)", "NOT(1,2)", "Foglio2!",    "#FOO",  "'Foglio2!A1",
        "1)",     "*2",       "A1:",      "Foglio2!ZZ1", "A0",    "IW1",
        "A65537", "$A$",      "1=>2",     "IF(1,2,3,4)", "PI(1)", "A1!B1!C1",
        "@A1",
    };
    for (const char* f : bad) {
        QString why;
        EXPECT_EQ(formulaparser::parse(QString::fromUtf8(f), &why), nullptr) << f;
        // A refusal must come with a reason, since a null tree alone tells the user nothing.
        EXPECT_FALSE(why.isEmpty()) << f;
    }
    QString why;
    formulaparser::parse(QStringLiteral("ROUND(1)"), &why);
    EXPECT_EQ(why, QStringLiteral("numero di argomenti errato per ROUND"));
}

TEST(FormulaParsing, RefusesDeepNestingWithoutExhaustingTheStack) {
    // Parentheses, minus signs and function calls can each nest without end, so each is tried by
    // itself. A limit that counted only parentheses would let a long row of minus signs go as deep
    // as it liked.
    const QString deep = QString(5000, u'(') + u'1' + QString(5000, u')');
    QString why;
    EXPECT_EQ(formulaparser::parse(deep, &why), nullptr);
    EXPECT_EQ(why, QStringLiteral("formula troppo complessa"));
    EXPECT_EQ(formulaparser::parse(QString(5000, u'-') + u'1'), nullptr);
    EXPECT_EQ(
        formulaparser::parse(QStringLiteral("SUM(").repeated(3000) + u'1' + QString(3000, u')')),
        nullptr);
    // Within the limit it reads.
    const QString fine = QString(50, u'(') + u'1' + QString(50, u')');
    // Fifty levels must still read, which keeps the limit from being set so low that it refuses
    // ordinary formulas.
    EXPECT_NE(formulaparser::parse(fine), nullptr);
}

// A teacher's grading sheet: names and grades, thresholds for a judgement,
// a row table, a descending list, and a number in column Q at the row of
// the formula (J10) for implicit intersection.
TableSource gradingSheet() {
    TableSource t;
    const char* names[] = {"Rossi", "Bianchi", "Verdi", "Neri"};
    // 5.5 stands twice to test ties. RANK gives both third place, as 9 and 7 are above them, and
    // with ascending order both are first. The squared distances from the mean 6.75 add up to
    // 8.25, and a third of that is the 2.75 expected of VAR.
    const double grades[] = {7, 5.5, 9, 5.5};
    // Rows are numbered from 1 while i starts at 0, so the boolean is true in rows 1 and 3. SUMIF
    // over it adds 7 and 9 and gives 16.
    for (int i = 0; i < 4; ++i) {
        const std::string row = std::to_string(i + 1);
        t.set(("G" + row).c_str(), text(names[i]));
        t.set(("H" + row).c_str(), num(grades[i]));
        t.set(("I" + row).c_str(), boolean(i % 2 == 0));
    }
    // The same 1 as a text and as a number, so that COUNTIF has to find both.
    t.set("J1", text("1"));
    t.set("J2", num(1));
    // Must stay in ascending order: a lookup that is not exact takes the last threshold not above
    // the value. 7.5 finds 6 and so "sufficiente", 8 finds itself, and -1 lies below the first and
    // gives the not-available error.
    t.set("K1", num(0));
    t.set("K2", num(6));
    t.set("K3", num(8));
    t.set("L1", text("insufficiente"));
    t.set("L2", text("sufficiente"));
    t.set("L3", text("buono"));
    t.set("M1", num(1));
    t.set("N1", num(2));
    t.set("O1", num(3));
    t.set("M2", text("uno"));
    t.set("N2", text("due"));
    t.set("O2", text("tre"));
    // Must stay in descending order for MATCH with -1, which takes the smallest value not below
    // the one sought: 4 finds 5 in second place, and 11 finds nothing.
    t.set("P1", num(10));
    t.set("P2", num(5));
    t.set("P3", num(1));
    // In the formula's own row, so Q1:Q20*2 takes this one cell and gives 8. K1:L3 does not reach
    // row 10, and the same operation on it is an error.
    t.set("Q10", num(4));
    return t;
}

// Where Excel and LibreOffice differ, these follow Excel, the owner of the
// file format: COUNTIF and SUMIF match a text that reads as the number
// looked for (COUNTIF(J1:J2,1) is 2, LibreOffice gives 1); DATE(1900,2,29)
// is day 60, the leap day that never was (LibreOffice counts from 30
// December 1899 and gives 1 March); YEAR(0) is 1900 and DAY(0) is 0.
TEST(FormulaEvaluation, GivesTheValuesOfTheFunctionsTeachersUse) {
    // Months and days out of range carry over: DATE(2023,14,1) is 1 February 2024, and day 0 of
    // January 2024 is 31 December 2023. A year such as 99 counts from 1900 and means 1999.
    const TableSource t = gradingSheet();
    // Results that depend on the clock are only compared with a bound, since TODAY and NOW have no
    // fixed value. In SUMIF(G1:G4,"Neri",H1) the single cell H1 grows to H1:H4, so the match in
    // the fourth row adds H4.
    const struct {
        const char* formula;
        V expected;
    } cases[] = {
        // lookups: exact (ignoring case, with wildcards) and in sorted data
        {"VLOOKUP(\"verdi\",G1:H4,2,FALSE)", num(9)},
        {"VLOOKUP(\"V*\",G1:H4,2,0)", num(9)},
        {"VLOOKUP(\"X\",G1:H4,2,FALSE)", error(V::NA)},
        {"VLOOKUP(7.5,K1:L3,2)", text("sufficiente")},
        {"VLOOKUP(8,K1:L3,2,TRUE)", text("buono")},
        {"VLOOKUP(-1,K1:L3,2)", error(V::NA)},
        {"VLOOKUP(\"Rossi\",G1:I4,3,FALSE)", boolean(true)},
        {"VLOOKUP(\"Rossi\",G1:H4,3,FALSE)", error(V::Ref)},
        {"VLOOKUP(\"Rossi\",G1:H4,0,FALSE)", error(V::Value)},
        {"VLOOKUP(\"Neri\",G:I,2,FALSE)", num(5.5)},
        {"HLOOKUP(2,M1:O2,2,FALSE)", text("due")},
        {"HLOOKUP(2.5,M1:O2,2)", text("due")},
        {"MATCH(9,H1:H4,0)", num(3)},
        {"MATCH(\"neri\",G1:G4,0)", num(4)},
        {"MATCH(7,K1:K3)", num(2)},
        {"MATCH(4,P1:P3,-1)", num(2)},
        {"MATCH(5,P1:P3,-1)", num(2)},
        {"MATCH(11,P1:P3,-1)", error(V::NA)},
        {"MATCH(2,M1:O1,0)", num(2)},
        {"MATCH(1,G1:H4,0)", error(V::NA)}, // neither a row nor a column
        {"INDEX(G1:H4,3,1)", text("Verdi")},
        {"INDEX(H1:H4,2)", num(5.5)},
        {"INDEX(M1:O1,3)", num(3)},
        {"INDEX(G1:H4,5,1)", error(V::Ref)},
        {"SUM(INDEX(G1:H4,0,2))", num(27)},
        {"INDEX(G1:H4,MATCH(9,H1:H4,0),1)", text("Verdi")},
        // criteria
        {"SUMIF(H1:H4,\">6\")", num(16)},
        {"SUMIF(G1:G4,\"B*\",H1:H4)", num(5.5)},
        {"SUMIF(I1:I4,TRUE,H1:H4)", num(16)},
        {"SUMIF(H1:H4,5.5)", num(11)},
        {"SUMIF(H1:H4,\"5.5\")", num(11)},
        {"SUMIF(G1:G4,\"Neri\",H1)", num(5.5)}, // the sum block takes the first block's shape
        {"COUNTIF(H1:H4,\">=5.5\")", num(4)},
        {"COUNTIF(H1:H4,\"<>5.5\")", num(2)},
        {"COUNTIF(G1:G5,\"\")", num(1)},
        {"COUNTIF(G1:G4,\"<>\")", num(4)},
        {"COUNTIF(G1:G4,\"?ossi\")", num(1)},
        {"COUNTIF(G1:G4,\"<C\")", num(1)},
        {"COUNTIF(J1:J2,1)", num(2)},
        {"COUNTIF(I1:I4,\"TRUE\")", num(2)},
        {"COUNTIF(H:H,\">6\")", num(2)},
        {"AVERAGEIF(H1:H4,\"<6\")", num(5.5)},
        {"AVERAGEIF(G1:G4,\"*ssi\",H1:H4)", num(7)},
        {"AVERAGEIF(H1:H4,\">100\")", error(V::Div0)},
        // ranks and statistics
        {"RANK(7,H1:H4)", num(2)},
        {"RANK(5.5,H1:H4)", num(3)},
        {"RANK(5.5,H1:H4,1)", num(1)},
        {"RANK(8,H1:H4)", error(V::NA)},
        {"LARGE(H1:H4,1)", num(9)},
        {"LARGE(H1:H4,2)", num(7)},
        {"SMALL(H1:H4,2)", num(5.5)},
        {"SMALL(H1:H4,5)", error(V::Num)},
        {"LARGE(H1:H4,0)", error(V::Num)},
        {"VAR(1,2,3,4)", num(5.0 / 3)},
        {"VAR(G1:H4)", num(2.75)}, // texts in a block do not count
        {"STDEV(1,3)", num(std::sqrt(2.0))},
        {"STDEV(1)", error(V::Div0)},
        {"ROUND(STDEV(H:H),6)", num(1.658312)},
        // errors on purpose, and caught
        {"NA()", error(V::NA)},
        {"ISNA(NA())", boolean(true)},
        {"ISNA(1/0)", boolean(false)},
        {"ISNA(VLOOKUP(\"X\",G1:H4,2,FALSE))", boolean(true)},
        {"IFERROR(1/0,\"x\")", text("x")},
        {"IFERROR(VLOOKUP(\"X\",G1:H4,2,FALSE),0)", num(0)},
        {"IFERROR(5,0)", num(5)},
        // where the formula stands
        {"ROW()", num(10)},
        {"COLUMN()", num(10)},
        {"ROW(B3:C9)", num(3)},
        {"COLUMN(C5)", num(3)},
        {"ROW(1)", error(V::Value)},
        // dates
        {"DATE(2024,2,29)", num(45351)},
        {"DATE(1900,2,29)", num(60)},
        {"DATE(1900,3,1)", num(61)},
        {"DATE(2023,14,1)", num(45323)},
        {"DATE(99,1,1)", num(36161)},
        {"DATE(2024,1,0)", num(45291)},
        {"DATE(-1,1,1)", error(V::Num)},
        {"YEAR(45351)", num(2024)},
        {"MONTH(45351)", num(2)},
        {"DAY(45351.75)", num(29)},
        {"DAY(60)", num(29)},
        {"MONTH(61)", num(3)},
        {"YEAR(0)", num(1900)},
        {"DAY(0)", num(0)},
        {"YEAR(-1)", error(V::Num)},
        {"TODAY()>45000", boolean(true)},
        {"NOW()>=TODAY()", boolean(true)},
        // texts
        {"TEXT(7.456,\"0.00\")", text("7.46")},
        {"TEXT(0.25,\"0%\")", text("25%")},
        {"TEXT(45351,\"dd/mm/yyyy\")", text("29/02/2024")},
        {"TEXT(\"abc\",\"0\")", text("abc")},
        {"VALUE(\"7.5\")+1", num(8.5)},
        // whole columns and a block in the formula's own row
        {"SUM(H:H)", num(27)},
        {"COUNTA(G:G)", num(4)},
        {"SUM($H:$H,H:H)", num(54)},
        {"Q1:Q20*2", num(8)},
        {"Q:Q*2", num(8)},
        {"K1:L3*2", error(V::Value)},
        // typed with the Italian names and separators
        {"SOMMA(H1:H4)", num(27)},
        {"CERCA.VERT(\"neri\";G1:H4;2;FALSO)", num(5.5)},
        {"SE(VERO;1;2)", num(1)},
        {"CONTA.SE(H1:H4;\">6\")", num(2)},
        {"SE.ERRORE(1/0;RIF.RIGA())", num(10)},
        {"ARROTONDA.PER.ECC(MEDIA(H1:H4);0)", num(7)},
    };
    for (const auto& c : cases) {
        QString why;
        const V v = evaluate(t, c.formula, &why);
        EXPECT_EQ(show(v), show(c.expected)) << c.formula << " " << why.toStdString();
    }
}

// The form kept has English names, capitals for functions and commas between arguments; the form
// shown changes the names back but leaves the commas. Cell references keep the case they were
// typed in, and neither quoted text nor an unknown name such as FOO is touched.
TEST(FormulaParsing, KeepsEnglishNamesAndShowsItalianOnes) {
    const struct {
        const char* typed;
        const char* kept;
        const char* shown;
    } cases[] = {
        {"somma(a1;a2)", "SUM(a1,a2)", "SOMMA(a1,a2)"},
        {"SE(vero;CERCA.VERT(1;A:B;2;FALSO);0)", "IF(TRUE,VLOOKUP(1,A:B,2,FALSE),0)",
         "SE(VERO,CERCA.VERT(1,A:B,2,FALSO),0)"},
        {"Foglio2!$B:C", "Foglio2!$B:C", "Foglio2!$B:C"},
        {"\"somma(1)\"&Vero", "\"somma(1)\"&TRUE", "\"somma(1)\"&VERO"},
        {"FOO(1)", "FOO(1)", "FOO(1)"},
    };
    for (const auto& c : cases) {
        const QString kept = formulaparser::canonical(QString::fromUtf8(c.typed));
        EXPECT_EQ(kept.toStdString(), c.kept) << c.typed;
        // Starts from the kept form, not the typed one, so the case covers the whole way from
        // typing to display.
        EXPECT_EQ(formulaparser::italian(kept).toStdString(), c.shown) << c.typed;
    }
}

TEST(FormulaParsing, ReadsTheLimitsOfTheSheet) {
    const TableSource t = fixture();
    // IV65536 is the last cell of the sheet, column 256 and row 65536. It is empty and counts as
    // 0, which leaves the 1 of A1.
    EXPECT_EQ(show(evaluate(t, "IV65536+A1")), "1");
    // The fixture fills ten cells of the first sheet, so 16777216 less 10 are blank. A cell added
    // there changes this number; those on the other two sheets do not count.
    EXPECT_EQ(show(evaluate(t, "COUNTBLANK(A1:IV65536)")), std::to_string(256 * 65536 - 10));
}

} // namespace
