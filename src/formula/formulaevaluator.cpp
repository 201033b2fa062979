/*
 * Computes the value of one parsed formula by walking its tree and reading cells through the
 * source it was given. Each node becomes an operand, either a value or a block whose cells are not
 * read yet, so functions over many cells can visit the block while the others reduce it to one
 * value. Errors travel as values, and helpers return them beside a number or boolean that must not
 * be used when an error is set. Defined names are parsed and evaluated in place, with a depth
 * counter shared by the nested calls.
 */
#include "formula/formulaevaluator.h"

#include "formula/formulafunctions.h"
#include "formula/formulalexer.h"
#include "formula/formulaparser.h"

#include "workbook/numberformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <variant>

namespace {

using V = FormulaValue;
using Id = formulafunctions::Id;

// A number, or the error that stands in its place.
struct Num {
    double v = 0;
    // When this is set, v is a filler of 0, so callers have to look here first.
    std::optional<quint8> error;
};

// The conversion behind the arithmetic operators and number arguments. An empty cell counts as 0,
// TRUE as 1 and the text "3" as 3, so "3"+TRUE gives 4.
Num toNumber(const V& v) {
    switch (v.type) {
    case V::Type::Empty:
        return {0, {}};
    case V::Type::Number:
        return {v.number, {}};
    case V::Type::Boolean:
        return {v.boolean ? 1.0 : 0.0, {}};
    // An empty text is not the same as an empty cell: it does not read as a number and gives the
    // value error.
    case V::Type::Text:
        if (const auto n = FormulaEvaluator::textToNumber(v.text))
            return {*n, {}};
        return {0, V::Value};
    case V::Type::Error:
        return {0, v.error};
    }
    return {0, V::Value};
}

struct Bool {
    bool v = false;
    std::optional<quint8> error;
};

// The conversion behind IF, NOT and the values given directly to AND and OR. A number other than 0
// is true; of the texts, just the two words count, so the text "1" gives the value error although
// the number 1 is true.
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

// Computed numbers pass through here so that an overflow such as 1E308*10, or a result that is not
// a number, becomes an error instead of reaching a cell as infinity or NaN.
V number(double d) {
    if (!std::isfinite(d))
        return V::ofError(V::Num);
    return V::ofNumber(d == 0 ? 0.0 : d); // no -0 in a cell
}

// Rounds as spreadsheet programs do: on the decimal form of the value, so
// that ROUND(2.675,2) gives 2.68 although 2.675 is stored a little below.
enum class RoundMode { Nearest, Up, Down };
double roundTo(double x, double digitsIn, RoundMode mode) {
    // Clamped while still a double, because converting a double outside the range of int is
    // undefined.
    const int digits = int(std::clamp(std::trunc(digitsIn), -308.0, 308.0));
    if (digits > 15)
        return x;
    // The power is kept positive and the number divided for negative digits, since 100 is exact in
    // binary and 0.01 is not. ROUND(1250,-2) takes 12.5 to 13 and then to 1300.
    const double p = std::pow(10.0, std::abs(digits));
    double y = digits >= 0 ? x * p : x / p;
    // Writing 15 significant digits and reading them back removes the binary remainder. For
    // ROUND(1.005,2) the product is 100.49999999999999, which becomes 100.5 here, then 101, and at
    // last 1.01.
    y = QString::number(y, 'g', 15).toDouble();
    // Rounding works on the size alone and the sign is put back afterwards, so Up moves away from
    // zero and Down towards it: -2.5 becomes -3 with Nearest and Up, and -2 with Down.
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
    r = std::copysign(r, y);
    return digits >= 0 ? r / p : r * p;
}

// Texts compare ignoring case; a number sorts before a text, a text before
// a boolean; an empty cell takes the kind of the other side.
int compareValues(const V& a, const V& b) {
    // The order of the kinds. Callers turn errors away before they compare, as an error would rank
    // with the numbers here.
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
    // An empty side becomes "", FALSE or 0 to suit the other, so an empty cell equals each of
    // these. Two empty sides both become 0 and are equal.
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
    // Different kinds are not converted to one another: the text "5" is greater than the number
    // 100.
    if (rank(x) != rank(y))
        return rank(x) < rank(y) ? -1 : 1;
    switch (x.type) {
    case V::Type::Text: {
        const int c = x.text.compare(y.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case V::Type::Boolean:
        return int(x.boolean) - int(y.boolean);
    default:
        return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    }
}

// A criterion of SUMIF, COUNTIF and AVERAGEIF, as spreadsheet programs read
// it: a value is "equal to"; a text may start with =, <>, <, <=, >, >= and
// what follows reads as a number, a boolean, an error or a text, where *
// and ? stand for any characters and one character (~ takes them as they
// are). An empty criterion matches empty cells. Texts compare ignoring case.
// A text that reads as a number matches that number in a cell, and a cell's
// text that reads as the number matches it too (Excel's rule: LibreOffice
// does not match such texts).
class Criterion {
public:
    explicit Criterion(const V& given) {
        // A criterion that is not a text means "equal to". One taken from an empty cell is the
        // number 0, while an empty text, handled below, looks for empty cells.
        if (!given.isText()) {
            m_value = given.isEmpty() ? V::ofNumber(0) : given;
            return;
        }
        QString t = given.text;
        // The operators of two characters come first; otherwise ">=5" would be taken as ">" with
        // "=5" left over.
        static const std::pair<const char*, Op> kOps[] = {{"<=", Op::Le}, {">=", Op::Ge},
                                                          {"<>", Op::Ne}, {"<", Op::Lt},
                                                          {">", Op::Gt},  {"=", Op::Eq}};
        for (const auto& [text, op] : kOps) {
            if (t.startsWith(QLatin1String(text))) {
                m_op = op;
                t = t.mid(qsizetype(std::strlen(text)));
                break;
            }
        }
        // The kinds are tried from the narrowest to the widest, and what nothing else accepts is a
        // text. For ">=5" the operator is Ge and the rest, "5", becomes the number 5. An operator
        // with nothing after it leaves the value empty.
        if (t.isEmpty())
            m_value = V();
        else if (const auto n = FormulaEvaluator::textToNumber(t))
            m_value = V::ofNumber(*n);
        else if (t.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
                 t.compare(u"VERO", Qt::CaseInsensitive) == 0)
            m_value = V::ofBoolean(true);
        else if (t.compare(u"FALSE", Qt::CaseInsensitive) == 0 ||
                 t.compare(u"FALSO", Qt::CaseInsensitive) == 0)
            m_value = V::ofBoolean(false);
        else if (const int e = V::errorCode(t); e >= 0)
            m_value = V::ofError(quint8(e));
        else
            m_value = V::ofText(t);
        // Wildcards count for equal and not equal; the other operators compare the text as it is
        // written, star and all.
        if (m_value.isText() && (m_op == Op::Eq || m_op == Op::Ne))
            m_pattern = wildcardPattern(m_value.text);
    }

    bool matches(const V& cell) const {
        switch (m_op) {
        case Op::Eq:
            return equal(cell);
        case Op::Ne:
            return !equal(cell);
        default:
            break;
        }
        // The ordering operators match a number with a number or a text with a text. So "<5"
        // passes over empty cells, booleans and texts that look like numbers, and an ordering
        // operator with nothing after it matches no cell.
        int c = 0;
        if (m_value.isNumber() && cell.isNumber())
            c = cell.number < m_value.number ? -1 : (cell.number > m_value.number ? 1 : 0);
        else if (m_value.isText() && cell.isText())
            c = cell.text.compare(m_value.text, Qt::CaseInsensitive);
        else
            return false;
        switch (m_op) {
        case Op::Lt:
            return c < 0;
        case Op::Le:
            return c <= 0;
        case Op::Gt:
            return c > 0;
        default:
            return c >= 0;
        }
    }

    // The pattern of a text with wildcards, or nothing when it has none.
    static std::optional<QRegularExpression> wildcardPattern(const QString& text) {
        // Without a special character there is no pattern and the caller compares plain texts,
        // which saves a regular expression for each ordinary criterion.
        if (!text.contains(u'*') && !text.contains(u'?') && !text.contains(u'~'))
            return std::nullopt;
        QString re;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            // The tilde and the character after it are used up together, so "~*" stands for a real
            // star. A tilde at the very end has nothing to protect and stands for itself.
            if (ch == u'~' && i + 1 < text.size()) {
                re += QRegularExpression::escape(QString(text[++i]));
            } else if (ch == u'*') {
                re += QStringLiteral(".*");
            } else if (ch == u'?') {
                re += u'.';
            } else {
                re += QRegularExpression::escape(QString(ch));
            }
        }
        // The whole text has to match: "a*" matches "Apple" but not "banana". The dot also takes
        // line breaks, so a star reaches across a cell of several lines.
        return QRegularExpression(QRegularExpression::anchoredPattern(re),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    }

private:
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

    bool equal(const V& cell) const {
        switch (m_value.type) {
        case V::Type::Empty:
            // A cell that holds an empty text counts as empty here, although it has a value.
            return cell.isEmpty() || (cell.isText() && cell.text.isEmpty());
        case V::Type::Number:
            if (cell.isNumber())
                return cell.number == m_value.number;
            // The cell's text is converted, not the criterion, so the texts "5" and "5.0" both
            // match the number 5.
            if (cell.isText())
                if (const auto n = FormulaEvaluator::textToNumber(cell.text))
                    return *n == m_value.number;
            return false;
        case V::Type::Boolean:
            return cell.isBoolean() && cell.boolean == m_value.boolean;
        case V::Type::Error:
            return cell.isError() && cell.error == m_value.error;
        case V::Type::Text:
            if (!cell.isText())
                return false;
            return m_pattern ? m_pattern->match(cell.text).hasMatch()
                             : cell.text.compare(m_value.text, Qt::CaseInsensitive) == 0;
        }
        return false;
    }

    Op m_op = Op::Eq;
    V m_value;
    // Set when the value is a text with wildcards and the operator is equal or not equal;
    // otherwise equal compares plain texts.
    std::optional<QRegularExpression> m_pattern;
};

// Dates as serial numbers of days, as spreadsheet programs count them from
// 1900: day 1 is 1 January 1900, and 29 February 1900, which never was,
// is day 60 (a leap year the first programs took for granted, kept by all).
double serialOfFirstOfMonth(int year, int month) {
    // Two starting days make room for the extra day 60. Before March 1900 the count runs from 31
    // December 1899, so 1 February is 32; from March on it runs from a day earlier, so 1 March
    // 1900 is 61 and not 60. The month has to be 1 to 12, as QDate takes no other.
    const QDate first(year, month, 1);
    if (year < 1900 || (year == 1900 && month < 3))
        return double(QDate(1899, 12, 31).daysTo(first));
    return double(QDate(1899, 12, 30).daysTo(first));
}

constexpr double kLastSerial = 2958465; // 31 December 9999

double serialOf(const QDate& date) {
    // The day is added to the first of its month, so the choice of starting day is made in one
    // place: 15 March 1900 is 61 + 15 - 1 = 75.
    return serialOfFirstOfMonth(date.year(), date.month()) + date.day() - 1;
}

// Year, month and day of a serial day, 0 being "0 January 1900".
std::optional<std::array<int, 3>> dateOf(double serial) {
    // The upper limit is a whole day past the last serial because a serial may carry a time:
    // 2958465.75 is still on the last day.
    if (serial < 0 || serial >= kLastSerial + 1)
        return std::nullopt;
    const int n = int(std::floor(serial));
    if (n == 0)
        return std::array<int, 3>{1900, 1, 0};
    // QDate has no 29 February 1900, so the date is given by hand.
    if (n == 60)
        return std::array<int, 3>{1900, 2, 29};
    // The reverse of serialOfFirstOfMonth, with the same two starting days: 59 gives 28 February
    // 1900 and 61 gives 1 March.
    const QDate d = n < 60 ? QDate(1899, 12, 31).addDays(n) : QDate(1899, 12, 30).addDays(n);
    return std::array<int, 3>{d.year(), d.month(), d.day()};
}

} // namespace

std::optional<double> FormulaEvaluator::textToNumber(const QString& text) {
    // Spaces around the number are allowed. A blank text gives nothing rather than 0, and callers
    // turn that into an error or take the text as it is.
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

FormulaEvaluator::FormulaEvaluator(const CellSource& source, const CellKey& at)
    : m_source(source), m_at(at) {}

FormulaValue FormulaEvaluator::evaluate(const FormulaNode& formula) {
    // A cell holds one value, so a block left over at the end is reduced like any other operand.
    // An empty result becomes 0, which is why =A1 gives 0 when A1 is empty.
    const V v = deref(eval(formula));
    if (v.isEmpty())
        return V::ofNumber(0);
    return v;
}

FormulaValue FormulaEvaluator::deref(const Operand& o) const {
    // A computed value passes through unchanged; cells are read from here on.
    if (!o.isArea)
        return o.value;
    if (o.area.isSingleCell())
        return m_source.cellValue(o.area.topLeft());
    // A block where one value is wanted: the cell of the block in the
    // formula's own row (a one-column block) or column (a one-row block),
    // as spreadsheet programs take it; anything else has no one value.
    const FormulaArea& a = o.area;
    // The row rule holds on the formula's own sheet. A formula in C3 that uses A1:A5 where one
    // value is wanted gets A3; the same formula in C9 lies outside the block and gets the value
    // error.
    if (a.sheet == m_at.sheet && a.firstColumn == a.lastColumn && m_at.row >= a.firstRow &&
        m_at.row <= a.lastRow)
        return m_source.cellValue({a.sheet, m_at.row, a.firstColumn});
    if (a.sheet == m_at.sheet && a.firstRow == a.lastRow && m_at.column >= a.firstColumn &&
        m_at.column <= a.lastColumn)
        return m_source.cellValue({a.sheet, a.firstRow, m_at.column});
    return V::ofError(V::Value);
}

// Used wherever an operator or argument takes one value; code that can work on a block calls eval
// itself.
FormulaValue FormulaEvaluator::scalar(const FormulaNode& node) { return deref(eval(node)); }

FormulaEvaluator::Operand FormulaEvaluator::reference(const FormulaRef& ref) const {
    Operand o;
    int sheet = m_at.sheet;
    if (ref.hasSheet) {
        sheet = m_source.sheetIndex(ref.sheet);
        // A sheet that is not found gives an error value instead of a block, so functions that
        // want a block have to pass this error on.
        if (sheet < 0) {
            o.value = V::ofError(V::Ref);
            return o;
        }
    }
    o.isArea = true;
    o.area.sheet = sheet;
    // The corners are put in order, as the engine does when it collects the blocks. Later code
    // takes last minus first plus one as the size and needs this.
    o.area.firstRow = std::min(ref.row1, ref.row2);
    o.area.lastRow = std::max(ref.row1, ref.row2);
    o.area.firstColumn = std::min(ref.column1, ref.column2);
    o.area.lastColumn = std::max(ref.column1, ref.column2);
    return o;
}

FormulaEvaluator::Operand FormulaEvaluator::name(const QString& name) {
    Operand o;
    // The formula's sheet goes along with the name, so the source can answer differently for each
    // sheet.
    const QString text = m_source.nameFormula(name, m_at.sheet);
    if (text.isEmpty() || m_nameDepth >= 8) { // names that name each other end here
        o.value = V::ofError(V::Name);
        return o;
    }
    const auto tree = formulaparser::parse(text);
    if (!tree) {
        o.value = V::ofError(V::Name);
        return o;
    }
    // The counter is raised just while the name's own formula is evaluated. Names nested in one
    // another add up, while names side by side, as in X+Y, each start from the same depth.
    ++m_nameDepth;
    o = eval(*tree);
    --m_nameDepth;
    return o;
}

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
    case FormulaNode::Kind::Missing:
        // An argument left out is an empty value at this point. Functions that treat it
        // differently from an empty cell look at the node's kind before they evaluate it.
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
        // All three convert their operand first, so even the plus sign turns the text "3" into the
        // number 3, and an error in the operand comes through unchanged. 50% gives 0.5.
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

FormulaValue FormulaEvaluator::binary(const FormulaNode& node) {
    // Both sides are evaluated before the operator is looked at. When both are errors, the left
    // one is the result.
    const V a = scalar(*node.children[0]);
    const V b = scalar(*node.children[1]);
    using Op = FormulaNode::Op;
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
        // Errors have been returned by now, as compareValues needs. Its result is below, equal to
        // or above 0, and each operator reads its answer from that sign.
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
    // What is left is arithmetic, where texts that read as numbers count: "3"*2 gives 6, although
    // the comparison "3"=3 is false.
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
        // Tested before dividing, because the infinity that results would otherwise be reported by
        // number as a number error.
        if (y.v == 0)
            return V::ofError(V::Div0);
        return number(x.v / y.v);
    case Op::Power:
        // std::pow gives 1 for 0^0 and infinity for 0^-1, so both are caught before the call. A
        // root of a negative number, as in (-8)^0.5, comes back as NaN and number turns it into an
        // error.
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
    std::vector<double> numbers;
    // The first error met. The numbers gathered up to then are incomplete and must not be used.
    std::optional<quint8> error;
};

} // namespace

FormulaEvaluator::Operand FormulaEvaluator::function(const FormulaNode& node) {
    Operand o;
    const auto* spec = formulafunctions::find(node.text);
    // Unlike the engine, which can keep a saved value for such a formula, evaluation has no value
    // to fall back on and gives the name error.
    if (!spec) {
        o.value = V::ofError(V::Name);
        return o;
    }
    // The cases below index args directly for the arguments they cannot do without, so the node
    // has to hold at least those. Optional ones are tested against the size first or left to
    // numArg.
    const auto& args = node.children;
    // Fills the shared operand and returns a copy. Its isArea stays false, so what goes through
    // here is a plain value; cases that return a block build their own operand or hand on the one
    // they got.
    auto ret = [&](V v) {
        o.value = std::move(v);
        return o;
    };
    auto err = [&](quint8 code) { return ret(V::ofError(code)); };

    // Numbers of every argument: in a block only numbers count and errors
    // stop; a value given directly counts as a number when it reads as one.
    // forCount: nothing stops, what does not read is skipped.
    auto collectArgs = [&](std::size_t from, std::size_t to, bool forCount) {
        Collected c;
        // Takes the arguments from "from" up to but not including "to", so that LARGE and SMALL
        // can collect the first and read the second by themselves.
        for (std::size_t i = from; i < to && i < args.size(); ++i) {
            const auto& a = args[i];
            if (c.error)
                break;
            // An argument left out adds nothing, not even a zero: AVERAGE(1,,2) is 1.5.
            if (a->kind == FormulaNode::Kind::Missing)
                continue;
            const Operand op = eval(*a);
            if (op.isArea) {
                // Texts and booleans inside a block are passed over even when they would read as
                // numbers. With the text "5" in A1, SUM(A1) is 0 while SUM("5") is 5.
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
                // COUNT("x",1) therefore gives 1, where SUM("x",1) gives the value error.
                if (!forCount)
                    c.error = n.error;
                continue;
            }
            c.numbers.push_back(n.v);
        }
        return c;
    };
    auto collect = [&](bool forCount) { return collectArgs(0, args.size(), forCount); };

    auto numArg = [&](std::size_t i, double fallback, std::optional<quint8>* error) {
        // The fallback stands for an argument that is absent or left empty between commas. A
        // reference to an empty cell is neither and gives 0.
        if (i >= args.size() || args[i]->kind == FormulaNode::Kind::Missing)
            return fallback;
        const Num n = toNumber(scalar(*args[i]));
        // An earlier error is kept, so after several calls the caller has the first one. It must
        // check that before it uses any of the numbers.
        if (n.error && !*error)
            *error = n.error;
        return n.v;
    };
    auto textArg = [&](std::size_t i, std::optional<quint8>* error) {
        // There is no fallback here, so the argument has to exist. An error is noted like in
        // numArg, and the text returned beside it is to be thrown away.
        const V v = scalar(*args[i]);
        if (v.isError() && !*error)
            *error = v.error;
        return v.toText();
    };

    // Where several functions share a case, a second switch or a test on the id tells them apart
    // once the arguments are read and their errors dealt with.
    switch (spec->id) {
    case Id::Sum:
    case Id::Average:
    case Id::Min:
    case Id::Max:
    case Id::Product:
    case Id::Median: {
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
            // A sum of no numbers is 0, but an average of none would divide by zero.
            if (n.empty())
                return err(V::Div0);
            double s = 0;
            for (double d : n)
                s += d;
            return ret(number(s / double(n.size())));
        }
        case Id::Min:
            // The iterator min_element gives for an empty list may not be read, so no numbers at
            // all give 0.
            return ret(number(n.empty() ? 0 : *std::min_element(n.begin(), n.end())));
        case Id::Max:
            return ret(number(n.empty() ? 0 : *std::max_element(n.begin(), n.end())));
        case Id::Product: {
            // Without this test the product of no numbers would be the starting value 1.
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
            // An even number of values takes the mean of the two in the middle: for 1, 3, 5, 7 the
            // half is 2, so the values at 1 and 2 give (3 + 5) / 2 = 4.
            std::sort(n.begin(), n.end());
            const std::size_t m = n.size() / 2;
            return ret(number(n.size() % 2 ? n[m] : (n[m - 1] + n[m]) / 2));
        }
        }
    }
    case Id::Count:
        return ret(number(double(collect(true).numbers.size())));
    case Id::CountA: {
        double count = 0;
        for (const auto& a : args) {
            if (a->kind == FormulaNode::Kind::Missing)
                continue;
            const Operand op = eval(*a);
            // Whatever kind of value the visit hands over counts here, errors and texts included.
            if (op.isArea)
                m_source.visitArea(op.area, [&](const CellKey&, const V&) { count += 1; });
            else if (!op.value.isEmpty())
                count += 1;
        }
        return ret(number(count));
    }
    case Id::CountBlank: {
        const Operand op = eval(*args[0]);
        // The function needs a block to measure, so a value given directly is refused; an error
        // keeps its own code.
        if (!op.isArea)
            return err(op.value.isError() ? op.value.error : quint8(V::Value));
        const FormulaArea& a = op.area;
        // Starts from the size of the block and takes away the cells with content, so the empty
        // ones need not be looked at. The product is made in doubles because rows times columns of
        // a large block can pass the range of int.
        double total =
            double(a.lastRow - a.firstRow + 1) * double(a.lastColumn - a.firstColumn + 1);
        m_source.visitArea(a, [&](const CellKey&, const V& v) {
            // A cell with an empty text is visited but still counts as blank.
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
        // Without a second argument the value is rounded to a whole number.
        const double d = numArg(1, 0, &e);
        if (e)
            return err(*e);
        // TRUNC falls to the last choice and works like ROUNDDOWN.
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
            // Goes down for negative numbers as well: INT(-2.7) is -3, where TRUNC(-2.7) is -2.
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
            // Using the floor gives the result the sign of the divisor, unlike std::fmod:
            // MOD(-3,2) is -3 + 4 = 1, and MOD(3,-2) is 3 - 4 = -1.
            return ret(number(x - y * std::floor(x / y)));
        }
        // The same two special cases as the power operator in binary; the two have to stay alike.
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
        // The branch not taken is not evaluated, so an error in it does no harm: IF(B1=0,0,A1/B1)
        // avoids the division.
        const std::size_t branch = c.v ? 1 : 2;
        // IF(FALSE,1) has no second branch and gives FALSE, while IF(FALSE,1,) has an empty one
        // and gives 0.
        if (branch >= args.size())
            return ret(V::ofBoolean(false));
        if (args[branch]->kind == FormulaNode::Kind::Missing)
            return ret(V::ofNumber(0));
        // Returned as an operand, so a block stays a block and SUM(IF(A1,B1:B3,C1:C3)) adds up all
        // three cells.
        return eval(*args[branch]);
    }
    case Id::And:
    case Id::Or: {
        const bool isAnd = spec->id == Id::And;
        // Starts from the value that changes nothing: true for AND, false for OR.
        bool result = isAnd;
        // Tells "nothing to judge" from a real answer. Without it, AND over a block of texts would
        // be TRUE.
        bool any = false;
        std::optional<quint8> e;
        for (const auto& a : args) {
            // The loop ends at an error but not at a settled answer, so OR(TRUE,1/0) gives the
            // division error and not TRUE.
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
                // Texts in a block are passed over, even "TRUE"; given directly, a text has to
                // read as a boolean or gives an error.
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
        const QString t = textArg(0, &e);
        if (e)
            return err(*e);
        switch (spec->id) {
        case Id::Len:
            // Counts the 16-bit units of the QString, so a character outside the basic plane, such
            // as many emoji, counts as two.
            return ret(number(double(t.size())));
        case Id::Upper:
            return ret(V::ofText(t.toUpper()));
        case Id::Lower:
            return ret(V::ofText(t.toLower()));
        case Id::Trim:
            // Splitting at spaces and dropping the empty parts removes the outer spaces and
            // shrinks inner runs to one: "  a   b " becomes "a b". Tabs and no-break spaces stay.
            return ret(V::ofText(t.split(u' ', Qt::SkipEmptyParts).join(u' ')));
        default: {
            // The argument is evaluated again to see its kind: a number is returned as it is,
            // without a detour through its text.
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
        // A block is reduced to one cell like any single argument and is not joined cell by cell.
        // The loop runs on after an error, and the first one is kept.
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
        // Without a count one character is taken.
        const double n = std::trunc(numArg(1, 1, &e));
        if (e)
            return err(*e);
        if (n < 0)
            return err(V::Value);
        // The count is limited to the length while still a double, since a huge one such as 1E300
        // cannot be converted to an integer.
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
        // A start past the end gives an empty text and no error. After this test the start is
        // small enough to convert.
        if (start > double(t.size()))
            return ret(V::ofText(QString()));
        // The start counts from 1 and QString from 0: MID("abcdef",2,3) takes three characters
        // from position 1 and gives "bcd".
        return ret(
            V::ofText(t.mid(qsizetype(start) - 1, qsizetype(std::min(n, double(t.size()))))));
    }
    case Id::Rept: {
        std::optional<quint8> e;
        const QString t = textArg(0, &e);
        const double n = std::trunc(numArg(1, 0, &e));
        if (e)
            return err(*e);
        // The length is worked out before any text is built. With "ab", 16383 repeats make 32766
        // characters and pass, while 16384 make 32768 and fail.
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
        // Upper and lower case differ here, unlike with the = operator, which goes through
        // compareValues.
        return ret(V::ofBoolean(a == b));
    }
    case Id::IsNa: {
        const V v = scalar(*args[0]);
        return ret(V::ofBoolean(v.isError() && v.error == V::NA));
    }
    case Id::Na:
        return err(V::NA);
    case Id::IfError: {
        const Operand first = eval(*args[0]);
        // The reduced value serves just for the test; the operand itself is returned, so a block
        // without an error can still be used as a block. A block that cannot be reduced to one
        // value counts as an error.
        if (deref(first).isError()) {
            if (args[1]->kind == FormulaNode::Kind::Missing)
                return ret(V::ofNumber(0));
            return eval(*args[1]);
        }
        return first;
    }
    case Id::Row:
    case Id::Column: {
        // The row (column) of the formula's own cell, or of the first cell of
        // the block given.
        const bool row = spec->id == Id::Row;
        // Rows and columns are counted from 0 inside and from 1 in formulas, hence the 1 added
        // here and below.
        if (args.empty() || args[0]->kind == FormulaNode::Kind::Missing)
            return ret(number(double((row ? m_at.row : m_at.column) + 1)));
        // Just the position of the block is used, so what its cells hold, even an error, does not
        // matter.
        const Operand op = eval(*args[0]);
        if (!op.isArea)
            return err(op.value.isError() ? op.value.error : quint8(V::Value));
        return ret(number(double((row ? op.area.firstRow : op.area.firstColumn) + 1)));
    }
    case Id::Today:
    case Id::Now: {
        // The clock is read once for both date and time, so the two cannot fall on different sides
        // of midnight.
        const QDateTime now = QDateTime::currentDateTime();
        double serial = serialOf(now.date());
        if (spec->id == Id::Now)
            serial += now.time().msecsSinceStartOfDay() / 86400000.0;
        return ret(number(serial));
    }
    case Id::Date: {
        std::optional<quint8> e;
        double y = std::trunc(numArg(0, 0, &e));
        const double m = std::trunc(numArg(1, 0, &e));
        const double d = std::trunc(numArg(2, 0, &e));
        if (e)
            return err(*e);
        if (y >= 0 && y < 1900)
            y += 1900; // two-digit years, as spreadsheet programs take them
        // These limits also keep the later conversions to int within range.
        if (y < 0 || y > 9999 || std::abs(m) > 120000 || std::abs(d) > 4e6)
            return err(V::Num);
        // Months past December go on into the next years, and back.
        const double months = y * 12 + m - 1;
        // The floor carries both ways. DATE(2023,14,1) gives 24289 months, so year 2024 with 1
        // left over, which is February; DATE(2024,0,1) gives 24287, so year 2023 with 11 left
        // over, which is December.
        const int year = int(std::floor(months / 12));
        const int month = int(months - year * 12.0) + 1;
        if (year < 1900 || year > 9999)
            return err(V::Num);
        // The day is simply added, so it may run past the month or before it: DATE(2024,1,32) is 1
        // February, and day 0 is the last day of the month before.
        const double serial = serialOfFirstOfMonth(year, month) + d - 1;
        if (serial < 0 || serial > kLastSerial)
            return err(V::Num);
        return ret(number(serial));
    }
    case Id::Year:
    case Id::Month:
    case Id::Day: {
        std::optional<quint8> e;
        const double serial = numArg(0, 0, &e);
        if (e)
            return err(*e);
        const auto date = dateOf(serial);
        if (!date)
            return err(V::Num);
        // The place in the array that dateOf returns: year, month, day. Serial 60 gives 1900, 2
        // and 29.
        const int part = spec->id == Id::Year ? 0 : (spec->id == Id::Month ? 1 : 2);
        return ret(number((*date)[std::size_t(part)]));
    }
    case Id::Text: {
        // The format in the file's own spelling ("0.00", "dd/mm/yyyy"),
        // shown the same on every machine.
        const V v = scalar(*args[0]);
        std::optional<quint8> e;
        const QString format = textArg(1, &e);
        if (v.isError())
            return err(v.error);
        if (e)
            return err(*e);
        // An empty cell is formatted as 0 and a text that reads as a number as that number. Other
        // texts and booleans have no number and are returned as text, with the format unused.
        std::optional<double> n;
        if (v.isNumber())
            n = v.number;
        else if (v.isEmpty())
            n = 0;
        else if (v.isText())
            n = textToNumber(v.text);
        if (!n)
            return ret(V::ofText(v.toText()));
        return ret(V::ofText(numberformat::format(*n, format, QLocale::c())));
    }
    case Id::StDev:
    case Id::Var: {
        const Collected c = collect(false);
        if (c.error)
            return err(*c.error);
        const auto& n = c.numbers;
        // The sum of squares is divided by one less than the count, so a single value would divide
        // by zero.
        if (n.size() < 2)
            return err(V::Div0);
        // Two passes, the mean first and then the squared distances. For 2, 4, 6 the mean is 4,
        // the squares add up to 8, and 8 / 2 gives a variance of 4 and a deviation of 2.
        double mean = 0;
        for (double d : n)
            mean += d;
        mean /= double(n.size());
        double squares = 0;
        for (double d : n)
            squares += (d - mean) * (d - mean);
        const double variance = squares / double(n.size() - 1);
        return ret(number(spec->id == Id::Var ? variance : std::sqrt(variance)));
    }
    case Id::Large:
    case Id::Small: {
        Collected c = collectArgs(0, 1, false);
        // Starting from the list's error keeps it in front of one in the second argument.
        std::optional<quint8> e = c.error;
        // A fraction goes up to the next place, so 1.5 asks for the second value.
        const double k = std::ceil(numArg(1, 0, &e));
        if (e)
            return err(*e);
        auto& n = c.numbers;
        if (k < 1 || k > double(n.size()))
            return err(V::Num);
        // Turns the place counted from 1 into an offset; the test above keeps it inside the list.
        const auto at = n.begin() + std::ptrdiff_t(k - 1);
        // Puts the value wanted in its place without sorting the rest. Equal values take a place
        // each: the second largest of 5, 5, 3 is 5.
        if (spec->id == Id::Large)
            std::nth_element(n.begin(), at, n.end(), std::greater<double>());
        else
            std::nth_element(n.begin(), at, n.end());
        return ret(number(*at));
    }
    case Id::Rank: {
        std::optional<quint8> e;
        const double x = numArg(0, 0, &e);
        const Operand list = eval(*args[1]);
        // Without a third argument, or with 0, the largest number has rank 1.
        const bool ascending = numArg(2, 0, &e) != 0;
        if (e)
            return err(*e);
        if (!list.isArea)
            return err(list.value.isError() ? list.value.error : quint8(V::Value));
        int before = 0;
        bool found = false;
        // The rank is one more than the count of numbers ahead, so equal numbers share a rank and
        // the next is moved down: in 9, 7, 7, 5 both sevens are 2 and the five is 4. Texts and
        // errors in the block are passed over.
        m_source.visitArea(list.area, [&](const CellKey&, const V& v) {
            if (!v.isNumber())
                return;
            // The number itself has to be in the block; otherwise there is no rank to give and the
            // result is the NA error.
            found = found || v.number == x;
            if (ascending ? v.number < x : v.number > x)
                ++before;
        });
        if (!found)
            return err(V::NA);
        return ret(number(before + 1));
    }
    case Id::CountIf:
    case Id::SumIf:
    case Id::AverageIf: {
        const Operand range = eval(*args[0]);
        // The cells are tested by position, so a plain value will not do.
        if (!range.isArea)
            return err(range.value.isError() ? range.value.error : quint8(V::Value));
        const V given = scalar(*args[1]);
        if (given.isError())
            return err(given.error);
        const Criterion criterion(given);
        const FormulaArea& a = range.area;
        // The cells added up: those of the third argument's block, from
        // its first cell, in the shape of the first block.
        FormulaArea values = a;
        if (spec->id != Id::CountIf && args.size() > 2 &&
            args[2]->kind != FormulaNode::Kind::Missing) {
            const Operand other = eval(*args[2]);
            if (!other.isArea)
                return err(other.value.isError() ? other.value.error : quint8(V::Value));
            values.sheet = other.area.sheet;
            values.firstRow = other.area.firstRow;
            values.firstColumn = other.area.firstColumn;
            // The size of the third block is ignored: SUMIF(A1:A3,">1",C5) adds from C5:C7. The
            // shape can then reach past the edge of the sheet, which the next test turns into a
            // reference error.
            values.lastRow = values.firstRow + (a.lastRow - a.firstRow);
            values.lastColumn = values.firstColumn + (a.lastColumn - a.firstColumn);
            if (values.lastRow > formulalexer::kLastRow ||
                values.lastColumn > formulalexer::kLastColumn)
                return err(V::Ref);
        }
        double count = 0, sum = 0;
        std::optional<quint8> error;
        // Called with the place of a cell that passed the test. The cell to add has the same
        // distance from the first cell of its own block; without a third argument it is the tested
        // cell itself.
        auto take = [&](int r, int c) {
            if (spec->id == Id::CountIf) {
                count += 1;
                return;
            }
            const V v = m_source.cellValue({values.sheet, values.firstRow + (r - a.firstRow),
                                            values.firstColumn + (c - a.firstColumn)});
            // An error counts when its cell was selected; errors beside cells that fail the
            // criterion do no harm.
            if (v.isError() && !error)
                error = v.error;
            // The count rises with numbers alone, so selected texts and empty cells do not pull
            // down the average.
            if (v.isNumber()) {
                sum += v.number;
                count += 1;
            }
        };
        // Asking the criterion about an empty value decides how to walk the block.
        // COUNTIF(A1:A5,"<>x") counts empty cells, which visitArea passes over, so each position
        // has to be read.
        if (criterion.matches(V())) {
            // Empty cells match too: every cell of the block is looked at.
            for (int r = a.firstRow; r <= a.lastRow; ++r)
                for (int c = a.firstColumn; c <= a.lastColumn; ++c)
                    if (criterion.matches(m_source.cellValue({a.sheet, r, c})))
                        take(r, c);
        } else {
            // Empty cells cannot match, so visiting the filled ones is enough and a whole column
            // costs little.
            m_source.visitArea(a, [&](const CellKey& k, const V& v) {
                if (criterion.matches(v))
                    take(k.row, k.column);
            });
        }
        if (error)
            return err(*error);
        if (spec->id == Id::CountIf)
            return ret(number(count));
        if (spec->id == Id::SumIf)
            return ret(number(sum));
        // No number was selected, so there is nothing to divide by.
        if (count == 0)
            return err(V::Div0);
        return ret(number(sum / count));
    }
    case Id::VLookup:
    case Id::HLookup:
    case Id::Match: {
        const V wanted = scalar(*args[0]);
        if (wanted.isError())
            return err(wanted.error);
        const Operand table = eval(*args[1]);
        if (!table.isArea)
            return err(table.value.isError() ? table.value.error : quint8(V::NA));
        const FormulaArea& a = table.area;
        std::optional<quint8> e;
        // VLOOKUP searches down and HLOOKUP across; MATCH follows the shape of its block, and a
        // single cell counts as a column.
        const bool vertical =
            spec->id == Id::VLookup || (spec->id == Id::Match && a.firstColumn == a.lastColumn);
        // MATCH returns one position, which has no meaning in a block of several rows and columns.
        if (spec->id == Id::Match && a.firstColumn != a.lastColumn && a.firstRow != a.lastRow)
            return err(V::NA);
        // MATCH's kind: 1 the largest not above, 0 the same, -1 the smallest
        // not below; the lookups' last argument: TRUE (1) or FALSE (0).
        int mode = 1;
        int index = 0;
        if (spec->id == Id::Match) {
            const double m = numArg(2, 1, &e);
            mode = m > 0 ? 1 : (m < 0 ? -1 : 0);
        } else {
            // The column (row) to return, counted from 1 in the block. It is clamped before the
            // conversion to int, and a negative number stays negative for the test below.
            index = int(std::clamp(std::trunc(numArg(2, 0, &e)), -1.0, 70000.0));
            // Without the last argument the lookup is approximate and expects sorted data.
            if (args.size() > 3 && args[3]->kind != FormulaNode::Kind::Missing) {
                const Bool approximate = toBool(scalar(*args[3]));
                if (approximate.error && !e)
                    e = approximate.error;
                mode = approximate.v ? 1 : 0;
            }
        }
        if (e)
            return err(*e);
        // The length runs along the search and the other measure across it, so the code below
        // serves both directions.
        const int length = vertical ? a.lastRow - a.firstRow + 1 : a.lastColumn - a.firstColumn + 1;
        const int across = vertical ? a.lastColumn - a.firstColumn + 1 : a.lastRow - a.firstRow + 1;
        if (spec->id != Id::Match) {
            // Checked before the search, so a wrong index is reported even when the value would
            // not be found.
            if (index < 1)
                return err(V::Value);
            if (index > across)
                return err(V::Ref);
        }
        // The cells of the first column (row) that hold a value, in order:
        // a whole column is mostly empty.
        std::vector<std::pair<int, V>> keys;
        // The keys come from the first column (row) alone; the rest of the table is not read.
        FormulaArea line = a;
        if (vertical)
            line.lastColumn = a.firstColumn;
        else
            line.lastRow = a.firstRow;
        m_source.visitArea(line, [&](const CellKey& k, const V& v) {
            // The place is counted from 0 at the start of the block and is kept with the value,
            // since the empty cells between are not in the list.
            keys.emplace_back(vertical ? k.row - a.firstRow : k.column - a.firstColumn, v);
        });
        // The search below needs the keys in sheet order, so it does not depend on the order of
        // the visit.
        std::sort(keys.begin(), keys.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        // Used by the exact search alone; an approximate one takes a star as an ordinary
        // character.
        const auto pattern =
            wanted.isText() ? Criterion::wildcardPattern(wanted.text) : std::nullopt;
        // Keys of another kind are passed over, so the number 5 does not find the text "5", unlike
        // in COUNTIF. An empty value to look for has no kind listed here and ends in the NA error.
        auto sameKind = [&](const V& v) {
            return (v.isNumber() && wanted.isNumber()) || (v.isText() && wanted.isText()) ||
                   (v.isBoolean() && wanted.isBoolean());
        };
        int found = -1;
        for (const auto& [at, v] : keys) {
            if (!sameKind(v))
                continue;
            if (mode == 0) {
                const bool equal =
                    pattern ? pattern->match(v.text).hasMatch() : compareValues(v, wanted) == 0;
                if (equal) {
                    found = at;
                    break;
                }
                continue;
            }
            // Sorted data: the search ends at the first value past the one
            // wanted, as a binary search over sorted values would.
            const int c = compareValues(v, wanted);
            // Looking for 25 in 10, 20, 30 upwards keeps 10, then 20, and stops at 30, so 20 is
            // found. In 30, 20, 10 downwards it keeps 30 and stops at 20.
            if (mode > 0 ? c > 0 : c < 0)
                break;
            found = at;
            // Downwards the first of several equal values is taken. Upwards the loop goes on, so
            // the last one is: 20 in 10, 20, 20, 30 gives position 3.
            if (c == 0 && mode < 0)
                break;
        }
        if (found < 0 || found >= length)
            return err(V::NA);
        if (spec->id == Id::Match)
            return ret(number(found + 1));
        Operand o2;
        // The result is a block of one cell and not its value, so ROW or ISBLANK can work on it.
        // In A1:C10 with the key found at offset 3 and index 2, VLOOKUP gives B4.
        o2.isArea = true;
        o2.area.sheet = a.sheet;
        o2.area.firstRow = o2.area.lastRow = vertical ? a.firstRow + found : a.firstRow + index - 1;
        o2.area.firstColumn = o2.area.lastColumn =
            vertical ? a.firstColumn + index - 1 : a.firstColumn + found;
        return o2;
    }
    case Id::Index: {
        const Operand table = eval(*args[0]);
        std::optional<quint8> e;
        double rowArg = numArg(1, 0, &e);
        double columnArg = numArg(2, 0, &e);
        if (e)
            return err(*e);
        // A plain value acts as a table of one cell.
        if (!table.isArea) {
            if (table.value.isError())
                return err(table.value.error);
            if (std::trunc(rowArg) <= 1 && std::trunc(columnArg) <= 1)
                return ret(table.value);
            return err(V::Ref);
        }
        const FormulaArea& a = table.area;
        const int rows = a.lastRow - a.firstRow + 1;
        const int columns = a.lastColumn - a.firstColumn + 1;
        // One number into a single row counts along it.
        if (rows == 1 && (args.size() < 3 || args[2]->kind == FormulaNode::Kind::Missing)) {
            // INDEX(A1:E1,3) means the third column, so the number moves over and the row becomes
            // 1.
            columnArg = rowArg;
            rowArg = 1;
        }
        const int r = int(std::trunc(rowArg));
        const int c = int(std::trunc(columnArg));
        if (r < 0 || c < 0)
            return err(V::Value);
        if (r > rows || c > columns)
            return err(V::Ref);
        Operand o2;
        o2.isArea = true;
        o2.area = a; // 0 takes the whole column (row)
        // A row or column given replaces both ends of its side, and a 0 leaves that side whole:
        // INDEX(A1:C3,0,2) is B1:B3, which SUM can add up.
        if (r > 0)
            o2.area.firstRow = o2.area.lastRow = a.firstRow + r - 1;
        if (c > 0)
            o2.area.firstColumn = o2.area.lastColumn = a.firstColumn + c - 1;
        return o2;
    }
    case Id::IsBlank:
    case Id::IsNumber:
    case Id::IsText:
    case Id::IsError: {
        // Evaluated without reducing, because ISBLANK has to know whether it was given a cell or a
        // value.
        const Operand op = eval(*args[0]);
        V v = op.value;
        // The row and column rule of deref is not used here: a block of several cells counts as an
        // error, so ISERROR(A1:A3) is TRUE whatever the cells hold.
        if (op.isArea)
            v = op.area.isSingleCell() ? m_source.cellValue(op.area.topLeft())
                                       : V::ofError(V::Value);
        switch (spec->id) {
        case Id::IsBlank:
            // True for a reference to an empty cell. ISBLANK("") is FALSE, and so is a cell that
            // holds an empty text.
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
    // Reached by a function that is known by name but has no case above.
    return err(V::Value);
}
