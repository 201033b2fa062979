/*
 * Turns formula text into a tree by recursive descent, and respells formula text for storage and
 * for display. Parsing first cuts the whole text into tokens; then one method per precedence level
 * consumes them from left to right, calling the next tighter level for its operands and building
 * nodes on the way back. A null node means failure and travels up through the callers, and the
 * first message recorded is the one reported. Respelling builds no tree: it replaces single tokens
 * and copies the text between them, so spacing survives.
 */
#include "formula/formulaparser.h"

#include "formula/formulafunctions.h"
#include "formula/formulalexer.h"

namespace formulaparser {

namespace {

using Kind = FormulaToken::Kind;
using Node = FormulaNode;
using NodePtr = std::unique_ptr<FormulaNode>;

// Good for one parse, since neither the cursor nor the error is ever reset. Tokens and text are
// held by reference, so both must outlive the parser.
class Parser {
public:
    Parser(const std::vector<FormulaToken>& tokens, const QString& text)
        : m_tokens(tokens), m_text(text) {}

    NodePtr parseAll() {
        NodePtr n = comparison();
        // comparison() stops at the first token it cannot use, so "1)" yields a complete tree for
        // 1 and has to be refused here.
        if (n && peek().kind != Kind::End)
            return fail(peek());
        return n;
    }

    QString error;

private:
    // There is no bounds check: the End token closes the list, and a rule must not take it, or the
    // cursor would leave the vector.
    const FormulaToken& peek() const { return m_tokens[m_pos]; }
    const FormulaToken& take() { return m_tokens[m_pos++]; }
    bool isOp(const char* op) const {
        return peek().kind == Kind::Operator && peek().text == QLatin1String(op);
    }

    // Quotes up to 12 characters from the offending token on. The end of the text has nothing to
    // quote and gets its own sentence: in "1+" primary() meets End where an operand is due.
    NodePtr fail(const FormulaToken& t) {
        if (error.isEmpty()) {
            if (t.kind == Kind::End)
                error = QStringLiteral("formula incompleta");
            else
                error =
                    QStringLiteral("formula non valida vicino a \"%1\"").arg(m_text.mid(t.pos, 12));
        }
        return nullptr;
    }
    NodePtr failText(const QString& text) {
        if (error.isEmpty())
            error = text;
        return nullptr;
    }

    // Takes ownership of both operands. children[0] is the left one, an order that matters for
    // subtraction, division, powers and "<".
    NodePtr binary(Node::Op op, NodePtr a, NodePtr b) {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Binary;
        n->op = op;
        n->children.push_back(std::move(a));
        n->children.push_back(std::move(b));
        return n;
    }

    // RAII depth guard: every level of nesting passes through comparison().
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) { ++p.m_depth; }
        ~Depth() { --p.m_depth; }
    };

    NodePtr comparison() {
        Depth d(*this);
        // The outermost call already counts as 1, so 99 nested parentheses reach 100 and pass,
        // while 100 are refused.
        if (m_depth > kMaxDepth)
            return failText(QStringLiteral("formula troppo complessa"));
        NodePtr left = concat();
        // An operator of another kind ends the loop without being taken, so the caller still sees
        // it.
        while (left && peek().kind == Kind::Operator) {
            const QString& o = peek().text;
            Node::Op op;
            if (o == u"=")
                op = Node::Op::Eq;
            else if (o == u"<>")
                op = Node::Op::Ne;
            else if (o == u"<")
                op = Node::Op::Lt;
            else if (o == u"<=")
                op = Node::Op::Le;
            else if (o == u">")
                op = Node::Op::Gt;
            else if (o == u">=")
                op = Node::Op::Ge;
            else
                break;
            take();
            NodePtr right = concat();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr concat() {
        NodePtr left = additive();
        while (left && isOp("&")) {
            take();
            NodePtr right = additive();
            if (!right)
                return nullptr;
            left = binary(Node::Op::Concat, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr additive() {
        NodePtr left = multiplicative();
        while (left && (isOp("+") || isOp("-"))) {
            const Node::Op op = take().text == u"+" ? Node::Op::Add : Node::Op::Subtract;
            NodePtr right = multiplicative();
            if (!right)
                return nullptr;
            // The tree so far becomes the left operand of the new node: 10-4-3 becomes (10-4)-3,
            // which is 3, where recursion on the right would give 9.
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr multiplicative() {
        NodePtr left = power();
        while (left && (isOp("*") || isOp("/"))) {
            const Node::Op op = take().text == u"*" ? Node::Op::Multiply : Node::Op::Divide;
            NodePtr right = power();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    // Operands come from unary(), so a sign binds tighter than "^": -2^2 is (-2)^2, that is 4, and
    // 2^-1 needs no parentheses. The loop groups from the left, so 2^3^2 is 8^2, that is 64.
    NodePtr power() {
        NodePtr left = unary();
        while (left && isOp("^")) {
            take();
            NodePtr right = unary();
            if (!right)
                return nullptr;
            left = binary(Node::Op::Power, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr unary() {
        if (isOp("-") || isOp("+")) {
            const bool negate = take().text == u"-";
            // A run of signs such as "---1" recurses here without passing through comparison(), so
            // it must be counted separately. The early return leaves the count raised, which has
            // no effect because the null result ends the whole parse.
            if (++m_depth > kMaxDepth)
                return failText(QStringLiteral("formula troppo complessa"));
            NodePtr operand = unary();
            --m_depth;
            if (!operand)
                return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = negate ? Node::Kind::Negate : Node::Kind::Plus;
            n->children.push_back(std::move(operand));
            return n;
        }
        NodePtr n = primary();
        // Percent signs follow the operand and may repeat, each wrapping the node before it. A
        // leading sign is handled above, so -5% becomes Negate around Percent around 5.
        while (n && isOp("%")) {
            take();
            auto p = std::make_unique<Node>();
            p->kind = Node::Kind::Percent;
            p->children.push_back(std::move(n));
            n = std::move(p);
        }
        return n;
    }

    NodePtr primary() {
        const FormulaToken& t = peek();
        auto n = std::make_unique<Node>();
        switch (t.kind) {
        case Kind::Number:
            n->kind = Node::Kind::Number;
            n->number = take().number;
            return n;
        case Kind::Text:
            n->kind = Node::Kind::Text;
            n->text = take().text;
            return n;
        case Kind::Boolean:
            n->kind = Node::Kind::Boolean;
            n->boolean = take().boolean;
            return n;
        case Kind::Error:
            n->kind = Node::Kind::Error;
            n->error = take().error;
            return n;
        case Kind::Reference:
            n->kind = Node::Kind::Reference;
            n->ref = take().ref;
            return n;
        case Kind::Name:
            n->kind = Node::Kind::Name;
            n->text = take().text;
            return n;
        case Kind::Open: {
            take();
            // Parentheses restart at the loosest level and leave no node of their own; the shape
            // of the tree keeps the grouping.
            NodePtr inner = comparison();
            if (!inner)
                return nullptr;
            // A separator also stops comparison(), so "(1,2)" fails here: a list is accepted only
            // as function arguments.
            if (peek().kind != Kind::Close)
                return fail(peek());
            take();
            return inner;
        }
        case Kind::Function:
            return function();
        default:
            // Reached when an operand is due but something else stands there, such as "*", a
            // separator, ")" or the end.
            return fail(t);
        }
    }

    NodePtr function() {
        const FormulaToken& name = take();
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Function;
        n->text = name.text;
        // Taken unchecked, so the lexer must give a Function token only where "(" follows.
        take(); // "("
        // Handled before the loop, which would otherwise read the empty parentheses as one
        // left-out argument and give a count of 1 instead of 0.
        if (peek().kind == Kind::Close) {
            take();
        } else {
            while (true) {
                NodePtr arg;
                // The token is only looked at, since the code below needs it to go on or stop.
                // After a separator, ")" also means a left-out argument, so "IF(A1,)" has two
                // children, the second Missing.
                if (peek().kind == Kind::Separator || peek().kind == Kind::Close) {
                    arg = std::make_unique<Node>(); // left out
                } else {
                    arg = comparison();
                    if (!arg)
                        return nullptr;
                }
                n->children.push_back(std::move(arg));
                if (peek().kind == Kind::Separator) {
                    take();
                    continue;
                }
                if (peek().kind == Kind::Close) {
                    take();
                    break;
                }
                return fail(peek());
            }
        }
        // Left-out arguments count too. A negative maxArgs means the function sets no maximum, and
        // 30 applies; a name that find() does not know skips the check.
        if (const auto* f = formulafunctions::find(n->text)) {
            const int count = int(n->children.size());
            const int most = f->maxArgs < 0 ? 30 : f->maxArgs;
            if (count < f->minArgs || count > most)
                return failText(QStringLiteral("numero di argomenti errato per %1").arg(n->text));
        }
        return n;
    }

    const std::vector<FormulaToken>& m_tokens;
    const QString& m_text;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

namespace {

// The text with its separators, function names and booleans written anew,
// the rest as it stands.
QString respell(const QString& formula, bool italian) {
    std::vector<FormulaToken> tokens;
    if (!formulalexer::tokenize(formula, &tokens, nullptr))
        return formula;
    QString out;
    // Index of the first character not yet written to out. Tokens must come in text order, as each
    // step copies the gap from here to the token. In "somma(A1;2)" the name becomes "SUM", then
    // "(A1" is copied, ";" becomes ",", and the tail "2)" follows after the loop.
    qsizetype copied = 0;
    for (const FormulaToken& t : tokens) {
        QString word;
        if (t.kind == Kind::Separator)
            word = QStringLiteral(",");
        else if (t.kind == Kind::Function)
            word = italian ? formulafunctions::italianName(t.text) : t.text;
        else if (t.kind == Kind::Boolean)
            word = t.boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else
            continue;
        // The lookup goes from the English word to the Italian one, so TRUE or FALSE must be set
        // first.
        if (t.kind == Kind::Boolean && italian)
            word = formulafunctions::italianName(word);
        out += QStringView(formula).mid(copied, t.pos - copied);
        out += word;
        copied = t.pos + t.length;
    }
    out += QStringView(formula).mid(copied);
    return out;
}

} // namespace

QString canonical(const QString& formula) { return respell(formula, false); }

QString italian(const QString& formula) { return respell(formula, true); }

std::unique_ptr<FormulaNode> parse(const QString& formula, QString* error) {
    std::vector<FormulaToken> tokens;
    QString lexError;
    if (!formulalexer::tokenize(formula, &tokens, &lexError)) {
        if (error)
            *error = lexError;
        return nullptr;
    }
    // A lone End token means there was nothing to read. Without this test the parser would report
    // an incomplete formula instead of an empty one.
    if (tokens.size() == 1) {
        if (error)
            *error = QStringLiteral("formula vuota");
        return nullptr;
    }
    Parser p(tokens, formula);
    NodePtr n = p.parseAll();
    // On success *error is left as the caller had it, so the result has to be judged by the
    // pointer.
    if (!n && error)
        *error = p.error;
    return n;
}

} // namespace formulaparser
