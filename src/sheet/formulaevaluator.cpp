/*
 * Works out a formula's value by walking its parsed tree from the root. eval() passes each node's
 * result on as an Operand, either a plain value or a block of cells not yet read, so a function
 * can visit a whole block while deref() and scalar() cut an operand down to one value where only
 * one fits. Errors travel as ordinary values, not exceptions, and mostly become the result of
 * whatever uses them. Cells, sheet names and defined names are asked of m_source; m_at, the
 * formula's own cell, settles the default sheet and the row or column taken from a block.
 * m_nameDepth changes during a walk and bounds names that refer to names.
 */
#include "sheet/formulaevaluator.h"

#include "sheet/formulafunctions.h"
#include "sheet/formulaparser.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

namespace {

using V = FormulaValue;
using Id = formulafunctions::Id;

// A number, or the error that stands in its place.
struct Num {
    // Stays 0 when error is set, so a caller must test error before it uses v.
    double v = 0;
    std::optional<quint8> error;
};

// Arithmetic reading of a value: empty counts as 0, TRUE as 1, and the text "12" as 12, while
// "abc" gives #VALUE!. An error keeps its own code, so #DIV/0! in a cell is still #DIV/0! after a
// sum with it.
Num toNumber(const V& v) {
    switch (v.type) {
    case V::Type::Empty:
        return {0, {}};
    case V::Type::Number:
        return {v.number, {}};
    case V::Type::Boolean:
        return {v.boolean ? 1.0 : 0.0, {}};
    case V::Type::Text:
        if (const auto n = FormulaEvaluator::textToNumber(v.text))
            return {*n, {}};
        return {0, V::Value};
    case V::Type::Error:
        return {0, v.error};
    }
    return {0, V::Value};
}

// The logical twin of Num: v means something only while error is unset.
struct Bool {
    bool v = false;
    std::optional<quint8> error;
};

// Logical reading of a value: any number but 0 is true and an empty value is false. Unlike
// toNumber(), it does not read numbers inside a text, so the text "1" gives #VALUE!; only the
// words TRUE and FALSE count, without spaces around them.
Bool toBool(const V& v) {
    switch (v.type) {
    case V::Type::Empty:
        return {false, {}};
    case V::Type::Number:
        return {v.number != 0, {}};
    case V::Type::Boolean:
        return {v.boolean, {}};
    case V::Type::Text:
        if (v.text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            return {true, {}};
        if (v.text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return {false, {}};
        return {false, V::Value};
    case V::Type::Error:
        return {false, v.error};
    }
    return {false, V::Value};
}

// Arithmetic results go through here, so an overflow or an undefined result such as the square
// root of a negative power becomes #NUM! and no infinity or NaN reaches a cell.
V number(double d) {
    if (!std::isfinite(d))
        return V::ofError(V::Num);
    return V::ofNumber(d == 0 ? 0.0 : d); // no -0 in a cell
}

// Rounds as spreadsheet programs do: on the decimal form of the value, so
// that ROUND(2.675,2) gives 2.68 although 2.675 is stored a little below.
enum class RoundMode { Nearest, Up, Down };
// Scales x so that the wanted digit becomes the units digit, rounds the size without its sign,
// then scales back. Working on the size makes Nearest send halves away from zero (-2.5 gives -3)
// and makes Up and Down mean away from and towards zero. Negative digits round left of the point:
// 1250 with -2 becomes 12.5, then 13, then 1300.
double roundTo(double x, double digitsIn, RoundMode mode) {
    // The clamp comes before the cast because an out-of-range double has no defined int value, and
    // it keeps the power of ten below finite.
    const int digits = int(std::clamp(std::trunc(digitsIn), -308.0, 308.0));
    // A double carries about 15 to 17 significant decimal digits, so rounding further right than
    // this would only add noise.
    if (digits > 15)
        return x;
    const double p = std::pow(10.0, std::abs(digits));
    double y = digits >= 0 ? x * p : x / p;
    // Going through 15 significant digits removes the binary error of the scaling: 1.005 * 100 is
    // 100.49999999999999, which would round to 100, but it reads back as 100.5 and rounds to 101,
    // giving 1.01.
    y = QString::number(y, 'g', 15).toDouble();
    const double a = std::abs(y);
    double r = 0;
    switch (mode) {
    case RoundMode::Nearest:
        r = std::floor(a + 0.5);
        break;
    case RoundMode::Up:
        r = std::ceil(a);
        break;
    case RoundMode::Down:
        r = std::floor(a);
        break;
    }
    // The sign taken off for the rounding comes back here.
    r = std::copysign(r, y);
    return digits >= 0 ? r / p : r * p;
}

// Texts compare ignoring case; a number sorts before a text, a text before
// a boolean; an empty cell takes the kind of the other side.
int compareValues(const V& a, const V& b) {
    // Errors have no rank of their own and would pass for the number 0, so callers must deal with
    // them before comparing.
    auto rank = [](const V& v) {
        switch (v.type) {
        case V::Type::Number:
            return 0;
        case V::Type::Text:
            return 1;
        case V::Type::Boolean:
            return 2;
        default:
            return 0;
        }
    };
    // An empty side becomes "", FALSE or 0 to suit the other side, so an empty cell equals each of
    // these. With two empty sides both turn into 0 and compare as equal.
    auto asKindOf = [](const V& empty, const V& other) {
        if (!empty.isEmpty())
            return empty;
        switch (other.type) {
        case V::Type::Text:
            return V::ofText(QString());
        case V::Type::Boolean:
            return V::ofBoolean(false);
        default:
            return V::ofNumber(0);
        }
    };
    const V x = asKindOf(a, b);
    const V y = asKindOf(b, a);
    if (rank(x) != rank(y))
        return rank(x) < rank(y) ? -1 : 1;
    switch (x.type) {
    case V::Type::Text: {
        const int c = x.text.compare(y.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case V::Type::Boolean:
        // FALSE sorts before TRUE: the difference is -1, 0 or 1, the same range the other kinds
        // return.
        return int(x.boolean) - int(y.boolean);
    default:
        return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    }
}

} // namespace

// Spaces around the number are allowed, so " 1.5 " gives 1.5. Empty or blank text gives no number
// rather than 0, which is why adding "" to a number is #VALUE! while adding an empty cell is not.
std::optional<double> FormulaEvaluator::textToNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The plain form only: a workbook computes the same on every machine.
    const double d = QLocale::c().toDouble(t, &ok);
    if (ok)
        return d;
    return std::nullopt;
}

// The cell given as at is more than a label: references without a sheet name look on its sheet,
// and a block used as one value is cut at its row or column.
FormulaEvaluator::FormulaEvaluator(const CellSource& source, const CellKey& at)
    : m_source(source), m_at(at) {}

// A formula never ends up empty: =A1 with nothing in A1 gives 0. Only the final result is treated
// so, since inner steps need to tell empty from 0.
FormulaValue FormulaEvaluator::evaluate(const FormulaNode& formula) {
    const V v = deref(eval(formula));
    if (v.isEmpty())
        return V::ofNumber(0);
    return v;
}

// Turns an operand into one value, and is where a referenced cell is finally read for an operator
// or a scalar argument.
FormulaValue FormulaEvaluator::deref(const Operand& o) const {
    if (!o.isArea)
        return o.value;
    if (o.area.isSingleCell())
        return m_source.cellValue(o.area.topLeft());
    // A block where one value is wanted: the cell of the block in the
    // formula's own row (a one-column block) or column (a one-row block),
    // as spreadsheet programs take it; anything else has no one value.
    const FormulaArea& a = o.area;
    // With =A1:A10 standing in C3, row 3 lies inside the block and the value is that of A3; in C12
    // no row matches and the result is #VALUE!. The block must be on the formula's own sheet,
    // since a row on another sheet is no match.
    if (a.sheet == m_at.sheet && a.firstColumn == a.lastColumn && m_at.row >= a.firstRow &&
        m_at.row <= a.lastRow)
        return m_source.cellValue({a.sheet, m_at.row, a.firstColumn});
    if (a.sheet == m_at.sheet && a.firstRow == a.lastRow && m_at.column >= a.firstColumn &&
        m_at.column <= a.lastColumn)
        return m_source.cellValue({a.sheet, a.firstRow, m_at.column});
    return V::ofError(V::Value);
}

// The usual way to read an argument that must be one value; code that accepts blocks calls eval()
// instead.
FormulaValue FormulaEvaluator::scalar(const FormulaNode& node) { return deref(eval(node)); }

// Only describes the block and reads no cell, so a function such as SUM can visit it and ISBLANK
// can still see that it was given a reference.
FormulaEvaluator::Operand FormulaEvaluator::reference(const FormulaRef& ref) const {
    Operand o;
    int sheet = m_at.sheet;
    if (ref.hasSheet) {
        sheet = m_source.sheetIndex(ref.sheet);
        // isArea is still false here, so an unknown sheet name gives a plain #REF! value and no
        // block.
        if (sheet < 0) {
            o.value = V::ofError(V::Ref);
            return o;
        }
    }
    o.isArea = true;
    o.area.sheet = sheet;
    // The corners may come in any order: B5:A1 becomes rows 1 to 5 and columns A to B. deref() and
    // the size count in COUNTBLANK rely on first not being greater than last.
    o.area.firstRow = std::min(ref.row1, ref.row2);
    o.area.lastRow = std::max(ref.row1, ref.row2);
    o.area.firstColumn = std::min(ref.column1, ref.column2);
    o.area.lastColumn = std::max(ref.column1, ref.column2);
    return o;
}

// Evaluates the formula behind a defined name as if it stood in the current cell. The result is an
// operand, so a name for A1:A9 stays a block and SUM can add it up.
FormulaEvaluator::Operand FormulaEvaluator::name(const QString& name) {
    Operand o;
    const QString text = m_source.nameFormula(name, m_at.sheet);
    // Eight names may be open inside one another and the ninth gives #NAME?, so a name defined
    // through itself ends in an error instead of an endless recursion.
    if (text.isEmpty() || m_nameDepth >= 8) { // names that name each other end here
        o.value = V::ofError(V::Name);
        return o;
    }
    const auto tree = formulaparser::parse(text);
    if (!tree) {
        o.value = V::ofError(V::Name);
        return o;
    }
    // Counts only names that are still being evaluated: the step down afterwards lets a formula
    // use many names side by side without reaching the limit.
    ++m_nameDepth;
    o = eval(*tree);
    --m_nameDepth;
    return o;
}

// The central dispatch, called again for each child. Operators come back as plain values, while a
// reference, a name or an IF can come back as a block that the caller has to expect.
FormulaEvaluator::Operand FormulaEvaluator::eval(const FormulaNode& node) {
    Operand o;
    switch (node.kind) {
    case FormulaNode::Kind::Number:
        o.value = V::ofNumber(node.number);
        return o;
    case FormulaNode::Kind::Text:
        o.value = V::ofText(node.text);
        return o;
    case FormulaNode::Kind::Boolean:
        o.value = V::ofBoolean(node.boolean);
        return o;
    case FormulaNode::Kind::Error:
        o.value = V::ofError(node.error);
        return o;
    // An argument left out, as in IF(A1,,5), gives an empty value; functions that treat it
    // otherwise test for this kind before they evaluate.
    case FormulaNode::Kind::Missing:
        return o;
    case FormulaNode::Kind::Reference:
        return reference(node.ref);
    case FormulaNode::Kind::Name:
        return name(node.text);
    case FormulaNode::Kind::Function:
        return function(node);
    case FormulaNode::Kind::Negate:
    case FormulaNode::Kind::Plus:
    case FormulaNode::Kind::Percent: {
        // The sign and percent operators read their operand as a number, so -"5" is -5, 50% is
        // 0.5, and even a unary plus turns the text "abc" into #VALUE!.
        const Num n = toNumber(scalar(*node.children[0]));
        if (n.error)
            o.value = V::ofError(*n.error);
        else if (node.kind == FormulaNode::Kind::Negate)
            o.value = number(-n.v);
        else if (node.kind == FormulaNode::Kind::Percent)
            o.value = number(n.v / 100);
        else
            o.value = number(n.v);
        return o;
    }
    case FormulaNode::Kind::Binary:
        o.value = binary(node);
        return o;
    }
    o.value = V::ofError(V::Value);
    return o;
}

// Both sides are evaluated before the operator is looked at, and when both are errors the left one
// is the result.
FormulaValue FormulaEvaluator::binary(const FormulaNode& node) {
    const V a = scalar(*node.children[0]);
    const V b = scalar(*node.children[1]);
    using Op = FormulaNode::Op;
    // Joining and comparing come first because they work on values of any kind; the conversion to
    // numbers further down would turn a text into #VALUE!.
    switch (node.op) {
    case Op::Concat:
        if (a.isError())
            return a;
        if (b.isError())
            return b;
        return V::ofText(a.toText() + b.toText());
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
        if (a.isError())
            return a;
        if (b.isError())
            return b;
        // One three-way result serves all six comparisons. Errors were returned above, as
        // compareValues() would take them for numbers.
        const int c = compareValues(a, b);
        switch (node.op) {
        case Op::Eq:
            return V::ofBoolean(c == 0);
        case Op::Ne:
            return V::ofBoolean(c != 0);
        case Op::Lt:
            return V::ofBoolean(c < 0);
        case Op::Le:
            return V::ofBoolean(c <= 0);
        case Op::Gt:
            return V::ofBoolean(c > 0);
        default:
            return V::ofBoolean(c >= 0);
        }
    }
    default:
        break;
    }
    const Num x = toNumber(a);
    if (x.error)
        return V::ofError(*x.error);
    const Num y = toNumber(b);
    if (y.error)
        return V::ofError(*y.error);
    switch (node.op) {
    case Op::Add:
        return number(x.v + y.v);
    case Op::Subtract:
        return number(x.v - y.v);
    case Op::Multiply:
        return number(x.v * y.v);
    case Op::Divide:
        if (y.v == 0)
            return V::ofError(V::Div0);
        return number(x.v / y.v);
    case Op::Power:
        // The two cases of a zero base have their own errors: 0^0 is #NUM! and 0^-1 is #DIV/0!.
        // Other undefined powers, such as (-8)^0.5, come out as NaN and number() makes them #NUM!.
        if (x.v == 0 && y.v == 0)
            return V::ofError(V::Num);
        if (x.v == 0 && y.v < 0)
            return V::ofError(V::Div0);
        return number(std::pow(x.v, y.v));
    default:
        return V::ofError(V::Value);
    }
}

namespace {

// What a list of arguments gives to the functions that take many values.
struct Collected {
    // Complete only while error is unset, since collecting stops early at an error.
    std::vector<double> numbers;
    std::optional<quint8> error;
};

} // namespace

// Finds the function by name and lets it read its own arguments, because each one decides whether
// it takes blocks, skips gaps or leaves an argument unevaluated. The cases index args directly and
// so count on the minimum number of arguments given in the function table.
FormulaEvaluator::Operand FormulaEvaluator::function(const FormulaNode& node) {
    Operand o;
    const auto* spec = formulafunctions::find(node.text);
    if (!spec) {
        o.value = V::ofError(V::Name);
        return o;
    }
    const auto& args = node.children;
    // ret and err fill o and hand back a copy, so each case can finish with a single return.
    auto ret = [&](V v) {
        o.value = std::move(v);
        return o;
    };
    auto err = [&](quint8 code) { return ret(V::ofError(code)); };

    // Numbers of every argument: in a block only numbers count and errors
    // stop; a value given directly counts as a number when it reads as one.
    // forCount: nothing stops, what does not read is skipped.
    auto collect = [&](bool forCount) {
        Collected c;
        for (const auto& a : args) {
            if (c.error)
                break;
            // A gap adds nothing, not even a 0: AVERAGE(2,,4) is 3, not 2.
            if (a->kind == FormulaNode::Kind::Missing)
                continue;
            const Operand op = eval(*a);
            if (op.isArea) {
                // Text and booleans in a block are passed over, though the same values count when
                // written as arguments: SUM("5",TRUE) is 6, while SUM over two cells holding them
                // is 0. The first error met is kept.
                m_source.visitArea(op.area, [&](const CellKey&, const V& v) {
                    if (v.isNumber())
                        c.numbers.push_back(v.number);
                    else if (v.isError() && !forCount && !c.error)
                        c.error = v.error;
                });
                continue;
            }
            const V& v = op.value;
            if (v.isEmpty())
                continue;
            const Num n = toNumber(v);
            if (n.error) {
                if (!forCount)
                    c.error = n.error;
                continue;
            }
            c.numbers.push_back(n.v);
        }
        return c;
    };

    // Reads argument i as one number, or gives fallback when it is absent or left blank. An error
    // goes to *error only if none is there yet, so a case can read all its arguments, test once,
    // and report the leftmost error.
    auto numArg = [&](std::size_t i, double fallback, std::optional<quint8>* error) {
        if (i >= args.size() || args[i]->kind == FormulaNode::Kind::Missing)
            return fallback;
        const Num n = toNumber(scalar(*args[i]));
        if (n.error && !*error)
            *error = n.error;
        return n.v;
    };
    // Has no fallback for an absent argument, so it is used only for arguments the function must
    // have. For an error it returns the error's text, which callers drop once they see the error
    // set.
    auto textArg = [&](std::size_t i, std::optional<quint8>* error) {
        const V v = scalar(*args[i]);
        if (v.isError() && !*error)
            *error = v.error;
        return v.toText();
    };

    switch (spec->id) {
    case Id::Sum:
    case Id::Average:
    case Id::Min:
    case Id::Max:
    case Id::Product:
    case Id::Median: {
        // These functions share the gathering and its errors but differ when no number is found:
        // the sum, product, minimum and maximum are 0, the average is #DIV/0! and the median is
        // #NUM!.
        Collected c = collect(false);
        if (c.error)
            return err(*c.error);
        auto& n = c.numbers;
        switch (spec->id) {
        case Id::Sum: {
            double s = 0;
            for (double d : n)
                s += d;
            return ret(number(s));
        }
        case Id::Average: {
            if (n.empty())
                return err(V::Div0);
            double s = 0;
            for (double d : n)
                s += d;
            return ret(number(s / double(n.size())));
        }
        case Id::Min:
            return ret(number(n.empty() ? 0 : *std::min_element(n.begin(), n.end())));
        case Id::Max:
            return ret(number(n.empty() ? 0 : *std::max_element(n.begin(), n.end())));
        case Id::Product: {
            if (n.empty())
                return ret(number(0));
            double p = 1;
            for (double d : n)
                p *= d;
            return ret(number(p));
        }
        default: {
            if (n.empty())
                return err(V::Num);
            std::sort(n.begin(), n.end());
            // m is the upper middle of the sorted numbers: 1, 2, 3, 4 give m = 2 and (2 + 3) / 2 =
            // 2.5, while three numbers give m = 1, the middle one.
            const std::size_t m = n.size() / 2;
            return ret(number(n.size() % 2 ? n[m] : (n[m - 1] + n[m]) / 2));
        }
        }
    }
    case Id::Count:
        // Values that are no numbers are skipped and errors do not stop it, so COUNT("abc",3) is
        // 1.
        return ret(number(double(collect(true).numbers.size())));
    case Id::CountA: {
        double count = 0;
        for (const auto& a : args) {
            if (a->kind == FormulaNode::Kind::Missing)
                continue;
            const Operand op = eval(*a);
            // Every cell reported by visitArea() counts, whatever it holds, an error or an empty
            // text included.
            if (op.isArea)
                m_source.visitArea(op.area, [&](const CellKey&, const V&) { count += 1; });
            else if (!op.value.isEmpty())
                count += 1;
        }
        return ret(number(count));
    }
    case Id::CountBlank: {
        const Operand op = eval(*args[0]);
        if (!op.isArea)
            return err(op.value.isError() ? op.value.error : quint8(V::Value));
        const FormulaArea& a = op.area;
        // Starts from the full size of the block and takes off the cells that are reported with
        // content. A cell holding an empty text stays blank: in A1:B3, four reported cells with
        // one empty text among them leave 6 - 3 = 3.
        double total =
            double(a.lastRow - a.firstRow + 1) * double(a.lastColumn - a.firstColumn + 1);
        m_source.visitArea(a, [&](const CellKey&, const V& v) {
            if (!(v.isText() && v.text.isEmpty()))
                total -= 1;
        });
        return ret(number(total));
    }
    case Id::Round:
    case Id::RoundUp:
    case Id::RoundDown:
    case Id::Trunc: {
        std::optional<quint8> e;
        const double x = numArg(0, 0, &e);
        const double d = numArg(1, 0, &e);
        if (e)
            return err(*e);
        // ROUNDDOWN and TRUNC share the Down mode; TRUNC may leave out its digits, which are then
        // 0.
        const RoundMode mode = spec->id == Id::Round
                                   ? RoundMode::Nearest
                                   : (spec->id == Id::RoundUp ? RoundMode::Up : RoundMode::Down);
        return ret(number(roundTo(x, d, mode)));
    }
    case Id::Int:
    case Id::Abs:
    case Id::Sign:
    case Id::Sqrt: {
        std::optional<quint8> e;
        const double x = numArg(0, 0, &e);
        if (e)
            return err(*e);
        switch (spec->id) {
        case Id::Int:
            // Goes to the next lower whole number, so INT(-2.7) is -3 where TRUNC(-2.7) is -2.
            return ret(number(std::floor(x)));
        case Id::Abs:
            return ret(number(std::abs(x)));
        case Id::Sign:
            return ret(number(x > 0 ? 1 : (x < 0 ? -1 : 0)));
        default:
            if (x < 0)
                return err(V::Num);
            return ret(number(std::sqrt(x)));
        }
    }
    case Id::Mod:
    case Id::Power: {
        std::optional<quint8> e;
        const double x = numArg(0, 0, &e);
        const double y = numArg(1, 0, &e);
        if (e)
            return err(*e);
        if (spec->id == Id::Mod) {
            if (y == 0)
                return err(V::Div0);
            // The result takes the sign of the divisor, which std::fmod would not give: MOD(-3,2)
            // is -3 - 2 * floor(-1.5) = -3 + 4 = 1.
            return ret(number(x - y * std::floor(x / y)));
        }
        if (x == 0 && y == 0)
            return err(V::Num);
        if (x == 0 && y < 0)
            return err(V::Div0);
        return ret(number(std::pow(x, y)));
    }
    case Id::Pi:
        return ret(number(std::numbers::pi));
    case Id::True:
        return ret(V::ofBoolean(true));
    case Id::False:
        return ret(V::ofBoolean(false));
    case Id::If: {
        const Bool c = toBool(scalar(*args[0]));
        if (c.error)
            return err(*c.error);
        // The index of the branch to use. Only that branch is evaluated, so an error in the other
        // one does no harm: IF(A1=0,0,1/A1) is 0 for an empty A1.
        const std::size_t branch = c.v ? 1 : 2;
        // A branch that is not there at all gives FALSE, as in IF(1>2,5), while one left blank
        // between commas gives 0.
        if (branch >= args.size())
            return ret(V::ofBoolean(false));
        if (args[branch]->kind == FormulaNode::Kind::Missing)
            return ret(V::ofNumber(0));
        // Returned as an operand without reading it, so SUM(IF(TRUE,A1:A3)) still receives the
        // block.
        return eval(*args[branch]);
    }
    case Id::And:
    case Id::Or: {
        const bool isAnd = spec->id == Id::And;
        // Starts from the value that changes nothing, true for AND and false for OR. The loop does
        // not stop once the answer is settled, so a later error still wins: AND(FALSE,1/0) is
        // #DIV/0!.
        bool result = isAnd;
        bool any = false;
        std::optional<quint8> e;
        for (const auto& a : args) {
            if (e)
                break;
            if (a->kind == FormulaNode::Kind::Missing)
                continue;
            const Operand op = eval(*a);
            auto take = [&](bool b) {
                any = true;
                result = isAnd ? (result && b) : (result || b);
            };
            if (op.isArea) {
                // In a block, text is passed over; given directly as an argument it must read TRUE
                // or FALSE, or the result is #VALUE!.
                m_source.visitArea(op.area, [&](const CellKey&, const V& v) {
                    if (v.isError() && !e)
                        e = v.error;
                    else if (v.isBoolean())
                        take(v.boolean);
                    else if (v.isNumber())
                        take(v.number != 0);
                });
                continue;
            }
            if (op.value.isEmpty())
                continue;
            const Bool b = toBool(op.value);
            if (b.error)
                e = b.error;
            else
                take(b.v);
        }
        if (e)
            return err(*e);
        // Without a single logical value or number there is nothing to judge, and the starting
        // value must not pass for an answer.
        if (!any)
            return err(V::Value);
        return ret(V::ofBoolean(result));
    }
    case Id::Not: {
        const Bool b = toBool(scalar(*args[0]));
        if (b.error)
            return err(*b.error);
        return ret(V::ofBoolean(!b.v));
    }
    case Id::Len:
    case Id::Upper:
    case Id::Lower:
    case Id::Trim:
    case Id::Value: {
        std::optional<quint8> e;
        // Numbers and booleans are taken in their text form, so LEN(0.5) is 3 and LOWER(TRUE) is
        // "true".
        const QString t = textArg(0, &e);
        if (e)
            return err(*e);
        switch (spec->id) {
        case Id::Len:
            return ret(number(double(t.size())));
        case Id::Upper:
            return ret(V::ofText(t.toUpper()));
        case Id::Lower:
            return ret(V::ofText(t.toLower()));
        case Id::Trim:
            // Splitting at the space and dropping empty parts removes the outer spaces and
            // shortens inner runs to one: "  a   b " becomes "a b".
            return ret(V::ofText(t.split(u' ', Qt::SkipEmptyParts).join(u' ')));
        default: {
            // Reads the argument again for its kind: a number is returned as it is, since its text
            // form holds only 15 digits. A boolean goes on as the text "TRUE" and ends as #VALUE!.
            const V v = scalar(*args[0]);
            if (v.isNumber())
                return ret(v);
            if (const auto n = textToNumber(t))
                return ret(number(*n));
            return err(V::Value);
        }
        }
    }
    case Id::Concatenate: {
        QString s;
        std::optional<quint8> e;
        for (std::size_t i = 0; i < args.size(); ++i)
            s += textArg(i, &e);
        if (e)
            return err(*e);
        return ret(V::ofText(s));
    }
    case Id::Left:
    case Id::Right: {
        std::optional<quint8> e;
        const QString t = textArg(0, &e);
        const double n = std::trunc(numArg(1, 1, &e));
        if (e)
            return err(*e);
        if (n < 0)
            return err(V::Value);
        // Limited to the length of the text while still a double, so a huge count cannot overflow
        // the cast. LEFT("abc",2.9) takes 2 characters and LEFT("abc") takes 1.
        const qsizetype count = qsizetype(std::min(n, double(t.size())));
        return ret(V::ofText(spec->id == Id::Left ? t.left(count) : t.right(count)));
    }
    case Id::Mid: {
        std::optional<quint8> e;
        const QString t = textArg(0, &e);
        const double start = std::trunc(numArg(1, 1, &e));
        const double n = std::trunc(numArg(2, 0, &e));
        if (e)
            return err(*e);
        if (start < 1 || n < 0)
            return err(V::Value);
        // Positions count from 1, and a start past the end gives an empty text, not an error.
        // MID("hello",2,3) takes three characters from index 1: "ell".
        if (start > double(t.size()))
            return ret(V::ofText(QString()));
        return ret(
            V::ofText(t.mid(qsizetype(start) - 1, qsizetype(std::min(n, double(t.size()))))));
    }
    case Id::Rept: {
        std::optional<quint8> e;
        const QString t = textArg(0, &e);
        const double n = std::trunc(numArg(1, 0, &e));
        if (e)
            return err(*e);
        // The length is checked before the text is built, so a large count costs no memory: two
        // characters repeated 16383 times fit, 16384 times do not.
        if (n < 0 || double(t.size()) * n > 32767) // the longest text a cell holds
            return err(V::Value);
        return ret(V::ofText(t.repeated(qsizetype(n))));
    }
    case Id::Exact: {
        std::optional<quint8> e;
        const QString a = textArg(0, &e);
        const QString b = textArg(1, &e);
        if (e)
            return err(*e);
        // Case matters here, unlike with the = operator: EXACT("a","A") is FALSE while "a"="A" is
        // TRUE.
        return ret(V::ofBoolean(a == b));
    }
    case Id::IsBlank:
    case Id::IsNumber:
    case Id::IsText:
    case Id::IsError: {
        // Uses the operand itself, so that an error is something to test and not the result. A
        // block of several cells is taken as #VALUE!, which makes ISERROR true for it and the
        // other three false.
        const Operand op = eval(*args[0]);
        V v = op.value;
        if (op.isArea)
            v = op.area.isSingleCell() ? m_source.cellValue(op.area.topLeft())
                                       : V::ofError(V::Value);
        switch (spec->id) {
        case Id::IsBlank:
            // Only a reference can be blank: an empty text in the cell, or an argument left out,
            // gives FALSE.
            return ret(V::ofBoolean(op.isArea && v.isEmpty()));
        case Id::IsNumber:
            return ret(V::ofBoolean(v.isNumber()));
        case Id::IsText:
            return ret(V::ofBoolean(v.isText()));
        default:
            return ret(V::ofBoolean(v.isError()));
        }
    }
    }
    return err(V::Value);
}
