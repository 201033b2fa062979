/*
 * Keeps the parsed formula of each formula cell with the blocks it reads, and builds from them a
 * graph that leads from a read cell to its readers. Registering and removing a formula change the
 * formula table and the row index together and mark the graph stale; the next recalculation
 * rebuilds it. A recalculation collects the formulas to start from, follows the graph to their
 * readers, splits these into cycles and single cells, and writes each value before the formulas
 * that read it are evaluated.
 */
#include "formula/formulaengine.h"

#include "formula/formulaevaluator.h"
#include "formula/formulafunctions.h"
#include "formula/formulaparser.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool namesUnknownFunction(const FormulaNode& node) {
    if (node.kind == FormulaNode::Kind::Function && !formulafunctions::find(node.text))
        return true;
    for (const auto& c : node.children)
        if (namesUnknownFunction(*c))
            return true;
    return false;
}

// Past this many changed cells one pass over every formula is cheaper than
// finding the readers of each.
constexpr std::size_t kManyChanges = 256;

} // namespace

void FormulaEngine::collectAreas(const FormulaNode& node, const CellKey& at,
                                 const CellSource& source, int depth,
                                 std::vector<FormulaArea>* areas) const {
    if (node.kind == FormulaNode::Kind::Reference) {
        const FormulaRef& r = node.ref;
        const int sheet = r.hasSheet ? source.sheetIndex(r.sheet) : at.sheet;
        // An unknown sheet adds no block; evaluation gives the reference error for it. The corners
        // may come in any order, so a block from row 4 to row 0 is stored as rows 0 to 4.
        if (sheet >= 0)
            areas->push_back({sheet, std::min(r.row1, r.row2), std::min(r.column1, r.column2),
                              std::max(r.row1, r.row2), std::max(r.column1, r.column2)});
    } else if (node.kind == FormulaNode::Kind::Name && depth < 8) {
        // Names are opened eight deep, the same limit the evaluator has, so names that refer to
        // each other end here and both agree on which names are opened.
        const QString text = source.nameFormula(node.text, at.sheet);
        if (!text.isEmpty())
            if (const auto tree = formulaparser::parse(text))
                collectAreas(*tree, at, source, depth + 1, areas);
    }
    for (const auto& c : node.children)
        collectAreas(*c, at, source, depth, areas);
}

bool FormulaEngine::setFormula(const CellKey& cell, const QString& formula,
                               const CellSource& source, bool keepValue, QString* error) {
    // The old entry has to go first, since emplace leaves an existing key untouched.
    removeFormula(cell);
    Entry e;
    QString why;
    std::unique_ptr<FormulaNode> tree = formulaparser::parse(formula, &why);
    const bool ok = tree != nullptr;
    if (tree) {
        collectAreas(*tree, cell, source, 0, &e.areas);
        e.frozen = keepValue && namesUnknownFunction(*tree);
        e.tree = std::move(tree);
    } else {
        // A text that does not read still gets an entry, without tree or blocks, so that the cell
        // counts as a formula in a recalculation.
        e.frozen = keepValue;
        if (error)
            *error = why;
    }
    m_formulas.emplace(cell, std::move(e));
    m_index[{cell.sheet, cell.column}].insert(cell.row);
    // The graph is only marked stale, so registering many formulas in a row costs one rebuild, at
    // the next recalculation.
    m_graphValid = false;
    return ok;
}

void FormulaEngine::removeFormula(const CellKey& cell) {
    if (m_formulas.erase(cell) == 0)
        return;
    const auto it = m_index.find({cell.sheet, cell.column});
    if (it != m_index.end()) {
        it->second.erase(cell.row);
        if (it->second.empty())
            m_index.erase(it);
    }
    m_graphValid = false;
}

void FormulaEngine::clear() {
    m_formulas.clear();
    m_index.clear();
    m_dependants.clear();
    m_graphValid = false;
}

std::vector<FormulaArea> FormulaEngine::precedents(const CellKey& cell) const {
    const auto it = m_formulas.find(cell);
    return it == m_formulas.end() ? std::vector<FormulaArea>() : it->second.areas;
}

bool FormulaEngine::tooConnected() { return !buildGraph(); }

bool FormulaEngine::buildGraph() {
    // A refusal is remembered like a finished graph, so the links are not counted again until a
    // formula changes.
    if (m_graphValid)
        return !m_tooConnected;
    m_dependants.clear();
    m_graphValid = true;
    m_tooConnected = false;
    std::size_t links = 0;
    for (const auto& [cell, entry] : m_formulas) {
        for (const FormulaArea& a : entry.areas) {
            for (int c = a.firstColumn; c <= a.lastColumn; ++c) {
                // Links are made to formula cells, not to plain values: a block of 1000 rows with
                // formulas in two of them costs two links.
                const auto it = m_index.find({a.sheet, c});
                if (it == m_index.end())
                    continue;
                for (auto r = it->second.lower_bound(a.firstRow);
                     r != it->second.end() && *r <= a.lastRow; ++r) {
                    // Counted before repeats are removed, so a cell inside two blocks of one
                    // formula counts twice. The half-built graph is dropped because it would lack
                    // readers.
                    if (++links > kMaxLinks) {
                        m_dependants.clear();
                        m_tooConnected = true;
                        return false;
                    }
                    m_dependants[{a.sheet, *r, c}].push_back(cell);
                }
            }
        }
    }
    // A formula such as A1+A1 was entered twice for the same cell; sorting puts repeats side by
    // side for unique and gives the readers a steady order.
    for (auto& [cell, list] : m_dependants) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return true;
}

std::vector<CellKey> FormulaEngine::recalculate(CellSink& sink,
                                                const std::vector<CellKey>& changed) {
    if (changed.size() > kManyChanges)
        return recalculateAll(sink);
    std::vector<CellKey> starts;
    for (const CellKey& c : changed) {
        if (m_formulas.count(c)) {
            starts.push_back(c);
            continue;
        }
        // A plain value has no entry in the graph, so the blocks of every formula are searched for
        // it. A formula found for several changed cells is entered again, and run drops the
        // repeat.
        for (const auto& [cell, entry] : m_formulas)
            for (const FormulaArea& a : entry.areas)
                if (a.contains(c)) {
                    starts.push_back(cell);
                    break;
                }
    }
    return run(sink, starts);
}

std::vector<CellKey> FormulaEngine::recalculateAll(CellSink& sink) {
    std::vector<CellKey> starts;
    starts.reserve(m_formulas.size());
    for (const auto& [cell, entry] : m_formulas)
        starts.push_back(cell);
    return run(sink, starts);
}

std::vector<CellKey> FormulaEngine::run(CellSink& sink, const std::vector<CellKey>& starts) {
    m_cycles.clear();
    if (!buildGraph())
        return {};
    static const std::vector<CellKey> kNone;
    auto dependantsOf = [&](const CellKey& k) -> const std::vector<CellKey>& {
        const auto it = m_dependants.find(k);
        return it == m_dependants.end() ? kNone : it->second;
    };

    // Every formula that follows from the cells that start it.
    std::vector<CellKey> affected;
    std::unordered_set<CellKey> seen;
    for (const CellKey& s : starts)
        if (seen.insert(s).second)
            affected.push_back(s);
    // The list grows while it is walked, so it is read by index: a push_back may move its
    // elements. Each cell enters once, which ends the walk even in a cycle.
    for (std::size_t i = 0; i < affected.size(); ++i)
        for (const CellKey& d : dependantsOf(affected[i]))
            if (seen.insert(d).second)
                affected.push_back(d);
    // A steady order, whatever the order of the hash tables.
    std::sort(affected.begin(), affected.end());

    // Tarjan's strongly connected components, with an explicit stack. The
    // components come out readers first; evaluation goes the other way.
    std::unordered_map<CellKey, int> index;
    std::unordered_map<CellKey, int> low;
    std::unordered_set<CellKey> onStack;
    std::vector<CellKey> stack;
    std::vector<std::vector<CellKey>> components;
    int counter = 0;
    // A cell and the position of its next reader. Frames in a vector stand in for recursion, so a
    // long chain of formulas does not use up the call stack.
    struct Frame {
        CellKey cell;
        std::size_t next;
    };
    for (const CellKey& root : affected) {
        if (index.count(root))
            continue;
        std::vector<Frame> frames{{root, 0}};
        index[root] = low[root] = counter++;
        stack.push_back(root);
        onStack.insert(root);
        while (!frames.empty()) {
            Frame& f = frames.back();
            const auto& next = dependantsOf(f.cell);
            if (f.next < next.size()) {
                // Copied and counted on before the push_back below, which may move the frames and
                // leave f dangling.
                const CellKey w = next[f.next++];
                if (!index.count(w)) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack.insert(w);
                    frames.push_back({w, 0});
                } else if (onStack.count(w)) {
                    // A reader no longer on the stack belongs to a finished component and must not
                    // join this one.
                    low[f.cell] = std::min(low[f.cell], index[w]);
                }
                continue;
            }
            const CellKey v = f.cell;
            frames.pop_back();
            if (!frames.empty())
                low[frames.back().cell] = std::min(low[frames.back().cell], low[v]);
            // Nothing earlier on the stack can be reached from v, so v and all above it form one
            // component.
            if (low[v] == index[v]) {
                std::vector<CellKey> component;
                CellKey w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack.erase(w);
                    component.push_back(w);
                } while (!(w == v));
                components.push_back(std::move(component));
            }
        }
    }

    std::vector<CellKey> done;
    done.reserve(affected.size());
    // With B1 reading A1 and C1 reading B1 the components come out as C1, B1, A1; taken backwards,
    // A1 is evaluated first.
    for (auto c = components.rbegin(); c != components.rend(); ++c) {
        const bool cycle = c->size() > 1 || [&] {
            const auto& d = dependantsOf(c->front());
            return std::find(d.begin(), d.end(), c->front()) != d.end();
        }();
        if (cycle) {
            m_cycles.push_back(*c);
            std::sort(m_cycles.back().begin(), m_cycles.back().end());
        }
        for (const CellKey& cell : *c) {
            const Entry& e = m_formulas.at(cell);
            if (cycle) {
                sink.setFormulaValue(cell, FormulaValue::ofError(FormulaValue::Circular));
            } else if (e.frozen) {
                // The cell is left out of the returned list, but its readers are still evaluated
                // with the value it holds.
                continue;
            } else if (!e.tree) {
                sink.setFormulaValue(cell, FormulaValue::ofError(FormulaValue::Name));
            } else {
                FormulaEvaluator ev(sink, cell);
                sink.setFormulaValue(cell, ev.evaluate(*e.tree));
            }
            done.push_back(cell);
        }
    }
    return done;
}
