#include "formula/formulaengine.h"
#include "tablesource.h"

#include <gtest/gtest.h>

namespace {

using V = FormulaValue;

// A sheet of formulas kept the way the editor keeps them: the engine holds
// the formulas, the table the values.
struct Sheet {
    TableSource table;
    FormulaEngine engine;

    void formula(const char* a1, const char* text, int sheet = 0) {
        const CellKey k = TableSource::at(a1, sheet);
        engine.setFormula(k, QString::fromUtf8(text), table);
        engine.recalculate(table, {k});
    }
    void value(const char* a1, double v, int sheet = 0) {
        const CellKey k = TableSource::at(a1, sheet);
        engine.removeFormula(k);
        table.values[k] = V::ofNumber(v);
        engine.recalculate(table, {k});
    }
    QString show(const char* a1, int sheet = 0) const { return table.get(a1, sheet).toText(); }
};

TEST(FormulaEngine, RecalculatesEveryDependantInOrder) {
    Sheet s;
    s.value("A1", 2);
    s.formula("C1", "B1*10"); // reads a formula not there yet
    s.formula("B1", "A1+1");
    EXPECT_EQ(s.show("B1"), "3");
    EXPECT_EQ(s.show("C1"), "30");
    s.formula("D1", "SUM(A1:C1)");
    s.formula("A2", "Foglio2!A1*2");
    EXPECT_EQ(s.show("D1"), "35");

    s.value("A1", 5);
    EXPECT_EQ(s.show("B1"), "6");
    EXPECT_EQ(s.show("C1"), "60");
    EXPECT_EQ(s.show("D1"), "71");

    s.value("A1", 1, 1); // another sheet's cell
    EXPECT_EQ(s.show("A2"), "2");

    // A cell that no formula reads recalculates nothing.
    const int writes = s.table.writes;
    s.value("Z99", 1);
    EXPECT_EQ(s.table.writes, writes);
}

TEST(FormulaEngine, GivesCyclesAnErrorInsteadOfLooping) {
    Sheet s;
    s.formula("A1", "A1+1");           // itself
    EXPECT_EQ(s.show("A1"), "#CIRC!"); // not #REF!, a reference that is broken

    s.formula("B1", "B3");
    s.formula("B2", "B1+1");
    s.formula("B3", "SUM(B1:B2)"); // closes B1 -> B2 -> B3 -> B1
    s.formula("C1", "B2*2");       // reads the cycle without being in it
    s.formula("C2", "IF(0,B1,7)"); // reads it, but only in the branch not taken
    for (const char* c : {"B1", "B2", "B3", "C1"})
        EXPECT_EQ(s.show(c), "#CIRC!") << c;
    EXPECT_EQ(s.show("C2"), "7");

    // Breaking the cycle gives values again.
    s.value("B3", 4);
    EXPECT_EQ(s.show("B1"), "4");
    EXPECT_EQ(s.show("B2"), "5");
    EXPECT_EQ(s.show("C1"), "10");
}

TEST(FormulaEngine, FollowsALongChainWithoutDeepRecursion) {
    Sheet s;
    s.value("A1", 1);
    const int n = 60000;
    for (int r = 1; r < n; ++r) {
        const CellKey k{0, r, 0};
        s.engine.setFormula(k, QStringLiteral("A%1+1").arg(r), s.table);
    }
    s.engine.recalculateAll(s.table);
    EXPECT_EQ(s.table.cellValue({0, n - 1, 0}).number, n);
    s.value("A1", 10);
    EXPECT_EQ(s.table.cellValue({0, n - 1, 0}).number, n + 9);
    // The same chain closed into a ring: every cell an error, and no hang.
    s.engine.setFormula({0, 0, 0}, QStringLiteral("A%1").arg(n), s.table);
    s.engine.recalculate(s.table, {{0, 0, 0}});
    EXPECT_EQ(s.table.cellValue({0, n / 2, 0}).toText(), "#CIRC!");
}

TEST(FormulaEngine, KeepsTheSavedValueOfFormulasItCannotEvaluate) {
    Sheet s;
    s.table.set("A1", V::ofNumber(42)); // the value a file gave
    s.engine.setFormula(TableSource::at("A1"), QStringLiteral("WEEKDAY(1)"), s.table,
                        /*keepValue=*/true);
    s.formula("A2", "A1+1");
    s.engine.recalculateAll(s.table);
    EXPECT_EQ(s.show("A1"), "42");
    EXPECT_EQ(s.show("A2"), "43");

    // Typed by the user, the same formula gives #NAME?.
    s.formula("A3", "WEEKDAY(1)");
    EXPECT_EQ(s.show("A3"), "#NAME?");

    // A saved formula this engine does know is evaluated.
    s.table.set("B1", V::ofNumber(99));
    s.engine.setFormula(TableSource::at("B1"), QStringLiteral("1+1"), s.table, true);
    s.engine.recalculateAll(s.table);
    EXPECT_EQ(s.show("B1"), "2");

    // A text that does not read: kept when saved, #NAME? when typed.
    QString why;
    EXPECT_FALSE(
        s.engine.setFormula(TableSource::at("C1"), QStringLiteral("1+"), s.table, true, &why));
    EXPECT_FALSE(why.isEmpty());
    s.table.set("C1", V::ofText(QStringLiteral("salvato")));
    s.engine.setFormula(TableSource::at("C2"), QStringLiteral("1+"), s.table);
    s.engine.recalculateAll(s.table);
    EXPECT_EQ(s.show("C1"), "salvato");
    EXPECT_EQ(s.show("C2"), "#NAME?");
}

TEST(FormulaEngine, FollowsCellsReadThroughNames) {
    Sheet s;
    s.table.names["VOTI"] = QStringLiteral("Foglio1!$A$1:$A$3");
    s.value("A1", 6);
    s.value("A2", 8);
    s.formula("B1", "AVERAGE(Voti)");
    EXPECT_EQ(s.show("B1"), "7");
    s.value("A3", 10);
    EXPECT_EQ(s.show("B1"), "8");
    s.formula("A2", "A1*0"); // a formula inside the named block
    EXPECT_EQ(s.show("B1"), "5.33333333333333");
}

TEST(FormulaEngine, ForgetsRemovedFormulas) {
    Sheet s;
    s.formula("A1", "1");
    s.formula("B1", "A1*2");
    s.engine.removeFormula(TableSource::at("B1"));
    s.table.values.erase(TableSource::at("B1"));
    s.value("A1", 5);
    EXPECT_TRUE(s.table.get("B1").isEmpty());
    EXPECT_EQ(s.engine.formulaCount(), 0u);
}

} // namespace
