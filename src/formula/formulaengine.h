#pragma once

#include "formula/cellsource.h"
#include "formula/formulanode.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

// DESIGN: the engine keeps the parsed formula of every formula cell with
// the blocks it reads, and works out on each recalculation which formulas
// follow from the changed cells. They are evaluated in an order where every
// formula comes after the formulas it reads (strongly connected components
// of the graph, found without recursion); the formulas of a cycle all get
// the circular reference error, so a cycle never loops. The cells themselves live in the caller's
// model, which the engine reads and writes through CellSink.
class FormulaEngine {
public:
    // Registers the formula of a cell, replacing any earlier one. Sheet
    // names and defined names are looked up in source now; after sheets are
    // renamed, added or removed, register the formulas again. A formula read
    // from a file (keepValue) that this engine cannot evaluate, because it
    // does not read or names a function not known here, is never evaluated:
    // its cell keeps the value it was saved with. Otherwise a text that does
    // not read gives #NAME?. Returns false, with the reason in *error, when
    // the text does not read.
    bool setFormula(const CellKey& cell, const QString& formula, const CellSource& source,
                    bool keepValue = false, QString* error = nullptr);
    void removeFormula(const CellKey& cell);
    void clear();

    bool hasFormula(const CellKey& cell) const { return m_formulas.count(cell) != 0; }
    std::size_t formulaCount() const { return m_formulas.size(); }
    // The blocks the formula of the cell reads (names resolved).
    std::vector<FormulaArea> precedents(const CellKey& cell) const;

    // Evaluates the formulas among the changed cells and every formula that
    // reads them, directly or through others, and stores their values.
    // Returns the cells whose value was stored, in the order of evaluation.
    std::vector<CellKey> recalculate(CellSink& sink, const std::vector<CellKey>& changed);
    // Evaluates every formula.
    std::vector<CellKey> recalculateAll(CellSink& sink);
    // The circles of formulas that read one another, found by the last
    // recalculation, each in a steady order.
    const std::vector<std::vector<CellKey>>& lastCycles() const { return m_cycles; }

    // The links between formulas the engine keeps: one for each formula
    // cell inside a block another formula reads. A sheet of formulas that
    // each read all the others would need the square of their number, so
    // past this many the engine keeps none and recalculates nothing (every
    // formula keeps its value) until formulas are taken away.
    static constexpr std::size_t kMaxLinks = 4'000'000;
    bool tooConnected();

private:
    struct Entry {
        std::shared_ptr<const FormulaNode> tree; // null: gives #NAME?
        std::vector<FormulaArea> areas;
        bool frozen = false; // keeps its value
    };

    std::vector<CellKey> run(CellSink& sink, const std::vector<CellKey>& starts);
    // False when the formulas are linked past kMaxLinks.
    bool buildGraph();
    void collectAreas(const FormulaNode& node, const CellKey& at, const CellSource& source,
                      int depth, std::vector<FormulaArea>* areas) const;

    std::unordered_map<CellKey, Entry> m_formulas;
    // The rows holding formulas, by sheet and column, to find the formulas
    // inside a block.
    std::map<std::pair<int, int>, std::set<int>> m_index;
    // Who reads each formula cell; rebuilt after formulas change.
    std::unordered_map<CellKey, std::vector<CellKey>> m_dependants;
    bool m_graphValid = false;
    bool m_tooConnected = false;
    std::vector<std::vector<CellKey>> m_cycles;
};
