#include "workbook/xls/xlsformula.h"

#include "formula/formulaparser.h"
#include "workbook/cellrange.h"
#include "workbook/cellvalue.h"
#include "workbook/worksheet.h"
#include "workbook/xls/xlsrecords.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>
#include <map>
#include <vector>

namespace xlsformula {

namespace {

struct Function {
    int index;
    const char* name;
    int minArgs;
    int maxArgs;
};

// The functions known by their number in the file.
constexpr Function kFunctions[] = {
    {0, "COUNT", 0, 30},         {1, "IF", 1, 3},           {2, "ISNA", 1, 1},
    {3, "ISERROR", 1, 1},        {4, "SUM", 0, 30},         {5, "AVERAGE", 1, 30},
    {6, "MIN", 1, 30},           {7, "MAX", 1, 30},         {8, "ROW", 0, 1},
    {9, "COLUMN", 0, 1},         {10, "NA", 0, 0},          {12, "STDEV", 1, 30},
    {15, "SIN", 1, 1},           {16, "COS", 1, 1},         {17, "TAN", 1, 1},
    {18, "ATAN", 1, 1},          {19, "PI", 0, 0},          {20, "SQRT", 1, 1},
    {21, "EXP", 1, 1},           {22, "LN", 1, 1},          {23, "LOG10", 1, 1},
    {24, "ABS", 1, 1},           {25, "INT", 1, 1},         {26, "SIGN", 1, 1},
    {27, "ROUND", 2, 2},         {28, "LOOKUP", 2, 3},      {29, "INDEX", 2, 4},
    {30, "REPT", 2, 2},          {31, "MID", 3, 3},         {32, "LEN", 1, 1},
    {33, "VALUE", 1, 1},         {34, "TRUE", 0, 0},        {35, "FALSE", 0, 0},
    {36, "AND", 1, 30},          {37, "OR", 1, 30},         {38, "NOT", 1, 1},
    {39, "MOD", 2, 2},           {46, "VAR", 1, 30},        {48, "TEXT", 2, 2},
    {63, "RAND", 0, 0},          {64, "MATCH", 2, 3},       {65, "DATE", 3, 3},
    {66, "TIME", 3, 3},          {67, "DAY", 1, 1},         {68, "MONTH", 1, 1},
    {69, "YEAR", 1, 1},          {70, "WEEKDAY", 1, 2},     {74, "NOW", 0, 0},
    {97, "ATAN2", 2, 2},         {101, "HLOOKUP", 3, 4},    {102, "VLOOKUP", 3, 4},
    {109, "LOG", 1, 2},          {111, "CHAR", 1, 1},       {112, "LOWER", 1, 1},
    {113, "UPPER", 1, 1},        {114, "PROPER", 1, 1},     {115, "LEFT", 1, 2},
    {116, "RIGHT", 1, 2},        {117, "EXACT", 2, 2},      {118, "TRIM", 1, 1},
    {119, "REPLACE", 4, 4},      {120, "SUBSTITUTE", 3, 4}, {124, "FIND", 2, 3},
    {127, "ISTEXT", 1, 1},       {128, "ISNUMBER", 1, 1},   {129, "ISBLANK", 1, 1},
    {169, "COUNTA", 0, 30},      {183, "PRODUCT", 1, 30},   {197, "TRUNC", 1, 2},
    {212, "ROUNDUP", 2, 2},      {213, "ROUNDDOWN", 2, 2},  {216, "RANK", 2, 3},
    {221, "TODAY", 0, 0},        {227, "MEDIAN", 1, 30},    {285, "FLOOR", 2, 2},
    {288, "CEILING", 2, 2},      {325, "LARGE", 2, 2},      {326, "SMALL", 2, 2},
    {336, "CONCATENATE", 1, 30}, {337, "POWER", 2, 2},      {342, "RADIANS", 1, 1},
    {343, "DEGREES", 1, 1},      {344, "SUBTOTAL", 2, 30},  {345, "SUMIF", 2, 3},
    {346, "COUNTIF", 2, 2},      {347, "COUNTBLANK", 1, 1},
};

// The match ignores case, and the pointer returned leads into a constant table, so it stays valid
// for the whole run. A null result makes call() try the newer functions next.
const Function* functionNamed(const QString& name) {
    for (const Function& f : kFunctions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Functions newer than the file format: they are called as function 255.
constexpr int kUserFunction = 255;
// These rows share one number, so they can only be told apart by name. That is why they stay out
// of kFunctions, where functionNumbered() would return the first of them for each call of function
// 255.
constexpr Function kFutureFunctions[] = {
    {kUserFunction, "IFERROR", 2, 2},
    {kUserFunction, "AVERAGEIF", 2, 3},
};

const Function* futureFunctionNamed(const QString& name) {
    for (const Function& f : kFutureFunctions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const Function* functionNumbered(int index) {
    for (const Function& f : kFunctions)
        if (f.index == index)
            return &f;
    return nullptr;
}

enum Ptg : quint8 {
    tAdd = 0x03,
    tSub = 0x04,
    tMul = 0x05,
    tDiv = 0x06,
    tPower = 0x07,
    tConcat = 0x08,
    tLT = 0x09,
    tLE = 0x0A,
    tEQ = 0x0B,
    tGE = 0x0C,
    tGT = 0x0D,
    tNE = 0x0E,
    tIsect = 0x0F,
    tUnion = 0x10,
    tRange = 0x11,
    tUplus = 0x12,
    tUminus = 0x13,
    tPercent = 0x14,
    tParen = 0x15,
    tMissArg = 0x16,
    tStr = 0x17,
    tAttr = 0x19,
    tErr = 0x1C,
    tBool = 0x1D,
    tInt = 0x1E,
    tNum = 0x1F,
    tFunc = 0x21,
    tFuncVar = 0x22,
    tName = 0x23,
    tRef = 0x24,
    tArea = 0x25,
    tMemArea = 0x26,
    tMemErr = 0x27,
    tMemNoMem = 0x28,
    tMemFunc = 0x29,
    tRefErr = 0x2A,
    tAreaErr = 0x2B,
    tRefN = 0x2C,
    tAreaN = 0x2D,
    tNameX = 0x39,
    tRef3d = 0x3A,
    tArea3d = 0x3B,
    tRefErr3d = 0x3C,
    tAreaErr3d = 0x3D,
};

// Classes of operand tokens: reference or value.
constexpr quint8 kReference = 0x00;
constexpr quint8 kValue = 0x20;

void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

// One cell position, counted from zero. The two flags record whether a "$" stood before the row or
// the column.
struct Corner {
    int row = 0;
    int column = 0;
    bool rowAbsolute = false;
    bool columnAbsolute = false;
};

// Rows and columns go to separate buffers because an area stores both its rows before both its
// columns; the caller joins the two at the end. The flags sit in the column field and mean
// relative: 0x4000 for the column, 0x8000 for the row. B$3 gives row 2 and column field 0x4001.
void putCorner(QByteArray& rows, QByteArray& columns, const Corner& c) {
    put16(rows, quint16(c.row));
    put16(columns,
          quint16(c.column | (c.columnAbsolute ? 0 : 0x4000) | (c.rowAbsolute ? 0 : 0x8000)));
}

// Accepts a whole word of the A1 form, with "$" allowed before either half, and gives nothing for
// a cell outside the sheet. Primary and quoteSheet() also use it as a test of whether a word looks
// like a cell.
std::optional<Corner> readCorner(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Letters are digits in base 26 running from 1 to 26, so the total counts from one and is
    // lowered afterwards: AB is 1*26+2 = 28, stored as column 27.
    int column = 0;
    for (QChar ch : m.captured(2))
        column = column * 26 + (ch.toUpper().unicode() - u'A' + 1);
    const int row = m.captured(4).toInt() - 1;
    if (!Worksheet::validCell(row, column - 1))
        return std::nullopt;
    // The order is row first, then column, while the text has them the other way round: group 3 is
    // the "$" of the row and group 1 that of the column.
    return Corner{row, column - 1, !m.captured(3).isEmpty(), !m.captured(1).isEmpty()};
}

// A column alone ("B", "$B"), one side of a whole-column area.
std::optional<Corner> readColumn(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\$?)([A-Za-z]{1,3})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (QChar ch : m.captured(2))
        column = column * 26 + (ch.toUpper().unicode() - u'A' + 1);
    // The count still starts at one here, so the last column equals kMaxColumns and is accepted.
    if (column > Worksheet::kMaxColumns)
        return std::nullopt;
    // Whole columns keep their rows fixed, as spreadsheet programs write them.
    return Corner{0, column - 1, true, !m.captured(1).isEmpty()};
}

// A single-use parser: position, output and error start empty and run() is called once. Each
// grammar level has its own method, from comparison() with the weakest operators down to
// primary(), and each returns false as soon as something fails. It keeps references to the text
// and the context, which must outlive it. The inArgs flag is true within a function's arguments,
// also inside parentheses there, and is handed down to the operands.
class Compiler {
public:
    Compiler(const QString& text, const CompileContext& context) : m_text(text), m_c(context) {}

    std::optional<QByteArray> run(QString* error) {
        skipBlanks();
        // A complete expression isn't enough, the text must also end there: "1 2" parses the 1 and
        // is then refused near "2". A leading "=" is refused too, so callers pass the formula
        // without it.
        if (!comparison(false) || (skipBlanks(), m_pos != m_text.size())) {
            // A more precise message set by fail() is kept; the general one is for text left over
            // after a valid expression.
            if (m_error.isEmpty())
                m_error =
                    QStringLiteral("formula non valida vicino a \"%1\"").arg(m_text.mid(m_pos, 10));
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return m_out;
    }

private:
    // Always returns false so that a caller can stop and report in one statement. The first
    // message wins, being the one closest to the cause.
    bool fail(const QString& what) {
        if (m_error.isEmpty())
            m_error = what;
        return false;
    }
    void skipBlanks() {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    // Moves past blanks but not past the character it returns. At the end of the text the result
    // is a null QChar, which matches no operator and which primary() reports as an incomplete
    // formula.
    QChar peek() {
        skipBlanks();
        return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
    }
    // Blanks are skipped even when the text doesn't match, so a failed take() can still move the
    // position. It tests a plain prefix, which is enough for the punctuation it is used with.
    bool take(QStringView s) {
        skipBlanks();
        if (QStringView(m_text).mid(m_pos).startsWith(s)) {
            m_pos += s.size();
            return true;
        }
        return false;
    }

    // Expects nothing before it but blanks, and leaves the position after the last operand it
    // could use. Writing the operator after its right operand groups from the left, so 1=1=1
    // compares the first pair and then that result.
    bool comparison(bool inArgs) {
        if (!concat(inArgs))
            return false;
        for (;;) {
            quint8 op = 0;
            // The two-character operators have to be tried first: if "<" came earlier, "<=" would
            // be taken as "<" and the "=" left over would make the next operand fail.
            if (take(u"<>"))
                op = tNE;
            else if (take(u"<="))
                op = tLE;
            else if (take(u">="))
                op = tGE;
            else if (take(u"<"))
                op = tLT;
            else if (take(u">"))
                op = tGT;
            else if (take(u"="))
                op = tEQ;
            else
                return true;
            if (!concat(inArgs))
                return false;
            m_out.append(char(op));
        }
    }
    bool concat(bool inArgs) {
        if (!additive(inArgs))
            return false;
        while (take(u"&")) {
            if (!additive(inArgs))
                return false;
            m_out.append(char(tConcat));
        }
        return true;
    }
    // The operator is written as soon as its right operand is done, so 5-2-1 gives 5, 2, tSub, 1,
    // tSub, which is (5-2)-1. Multiplication binds tighter because its level is finished before
    // control comes back here.
    bool additive(bool inArgs) {
        if (!multiplicative(inArgs))
            return false;
        for (;;) {
            const QChar c = peek();
            if (c != u'+' && c != u'-')
                return true;
            ++m_pos;
            if (!multiplicative(inArgs))
                return false;
            m_out.append(char(c == u'+' ? tAdd : tSub));
        }
    }
    bool multiplicative(bool inArgs) {
        if (!power(inArgs))
            return false;
        for (;;) {
            const QChar c = peek();
            if (c != u'*' && c != u'/')
                return true;
            ++m_pos;
            if (!power(inArgs))
                return false;
            m_out.append(char(c == u'*' ? tMul : tDiv));
        }
    }
    // Signs belong to the operands of "^", as is usual in spreadsheets: -2^2 writes 2, tUminus, 2,
    // tPower and so means (-2)^2. Repeated powers group from the left.
    bool power(bool inArgs) {
        if (!unary(inArgs))
            return false;
        while (take(u"^")) {
            if (!unary(inArgs))
                return false;
            m_out.append(char(tPower));
        }
        return true;
    }
    // The sign is written after its operand, and calling itself allows several in a row: --1 gives
    // 1, tUminus, tUminus. A percent is taken up before the sign, so -5% writes 5, tPercent,
    // tUminus.
    bool unary(bool inArgs) {
        const QChar c = peek();
        if (c == u'-' || c == u'+') {
            ++m_pos;
            if (!unary(inArgs))
                return false;
            m_out.append(char(c == u'-' ? tUminus : tUplus));
            return true;
        }
        if (!primary(inArgs))
            return false;
        while (take(u"%"))
            m_out.append(char(tPercent));
        return true;
    }

    bool primary(bool inArgs);
    bool number();
    bool string();
    bool reference(const QString& sheet, const QString& first, bool inArgs);
    bool call(const QString& name);

    const QString& m_text;
    const CompileContext& m_c;
    qsizetype m_pos = 0;
    // The tokens written so far. After a failure it may end in the middle of an expression, which
    // is why run() returns it only on success.
    QByteArray m_out;
    QString m_error;
};

bool Compiler::number() {
    static const QRegularExpression re(
        QStringLiteral("[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?|[0-9]+\\.?"));
    // The match is anchored at the current position; without that the search could find a number
    // further on and skip the text between.
    const auto m = re.match(m_text, m_pos, QRegularExpression::NormalMatch,
                            QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return fail(QStringLiteral("numero non valido"));
    m_pos += m.capturedLength();
    bool ok = false;
    // Read in the C locale so that the decimal sign is a point whatever the user's settings, the
    // comma being the argument separator.
    const double v = QLocale::c().toDouble(m.captured(), &ok);
    if (!ok || !std::isfinite(v))
        return fail(QStringLiteral("numero non valido"));
    // Whole numbers up to 65535 fit the three-byte tInt; the rest take nine bytes as a tNum. So
    // 65535 and 1e3 are written as tInt, while 65536 and 0.5 are written as tNum. A minus sign
    // isn't seen here, unary() having turned it into an operator.
    if (v >= 0 && v <= 65535 && v == std::floor(v)) {
        m_out.append(char(tInt));
        put16(m_out, quint16(v));
    } else {
        m_out.append(char(tNum));
        char bytes[8];
        qToLittleEndian(v, bytes);
        m_out.append(bytes, 8);
    }
    return true;
}

bool Compiler::string() {
    ++m_pos; // the opening quote
    QString s;
    for (;;) {
        if (m_pos >= m_text.size())
            return fail(QStringLiteral("testo senza virgolette di chiusura"));
        const QChar c = m_text.at(m_pos++);
        // Two quotes in a row stand for one inside the text, and a single one ends it: "a""b"
        // holds a, a quote and b.
        if (c == u'"') {
            if (m_pos < m_text.size() && m_text.at(m_pos) == u'"') {
                s += u'"';
                ++m_pos;
                continue;
            }
            break;
        }
        s += c;
    }
    // The length is stored in one byte, so 255 is the limit. It is measured after the doubled
    // quotes have been joined.
    if (s.size() > 255)
        return fail(QStringLiteral("testo di più di 255 caratteri in una formula"));
    m_out.append(char(tStr));
    m_out.append(char(s.size()));
    // One character above 0xFF makes the whole string two bytes per character, since a single flag
    // covers them all. With é (0xE9) the text stays at one byte each, with € (0x20AC) it doesn't.
    bool wide = false;
    for (QChar c : s)
        wide = wide || c.unicode() > 0xFF;
    m_out.append(char(wide ? 1 : 0));
    for (QChar c : s) {
        if (wide)
            put16(m_out, c.unicode());
        else
            m_out.append(char(c.unicode()));
    }
    return true;
}

// Writes a cell, an area or whole columns. The caller has read the sheet, if there is one, and the
// first word; a second word after ":" is read here. A null sheet means that the reference stays on
// the formula's own sheet.
bool Compiler::reference(const QString& sheet, const QString& first, bool inArgs) {
    // The word after ":", or nothing (with the position kept) when none.
    auto secondWord = [&]() -> std::optional<QString> {
        if (peek() != u':')
            return std::nullopt;
        // The position is kept from before the ":" so that a colon with no word behind it is given
        // back instead of being swallowed.
        const qsizetype save = m_pos;
        ++m_pos;
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'$'))
            ++m_pos;
        if (m_pos == start) {
            m_pos = save;
            return std::nullopt;
        }
        return m_text.mid(start, m_pos - start);
    };
    std::optional<Corner> a = readCorner(first);
    Corner b;
    bool area = false;
    if (a) {
        b = *a;
        const qsizetype save = m_pos;
        if (const auto word = secondWord()) {
            if (const auto second = readCorner(*word)) {
                b = *second;
                area = true;
            } else {
                // The word after ":" wasn't a cell, so the reference ends before the colon. No
                // caller accepts a leftover ":", so "A1:foo" ends as an error rather than as A1.
                m_pos = save;
            }
        }
    } else {
        // A whole-column area: A:A, $B:$C.
        a = readColumn(first);
        const auto word = a ? secondWord() : std::nullopt;
        const auto second = word ? readColumn(*word) : std::nullopt;
        if (!second)
            return fail(QStringLiteral("riferimento non valido: %1").arg(first));
        b = *second;
        // Whole columns are stored as an area from the first row to the last. areaText()
        // recognises that span and writes the short form again.
        b.row = Worksheet::kMaxRows - 1;
        area = true;
    }
    const quint8 cls = (inArgs || m_c.referenceClass) ? kReference : kValue;
    QByteArray rows, columns;
    if (area) {
        // Corners in order, as the file expects them.
        Corner lo = *a, hi = b;
        // Rows and columns are sorted separately and each "$" moves with its own coordinate:
        // B3:A$1 is stored as A$1:B3. Swapping whole corners wouldn't do, since A3:B1 has its rows
        // reversed but not its columns.
        if (hi.row < lo.row)
            std::swap(lo.row, hi.row), std::swap(lo.rowAbsolute, hi.rowAbsolute);
        if (hi.column < lo.column)
            std::swap(lo.column, hi.column), std::swap(lo.columnAbsolute, hi.columnAbsolute);
        put16(rows, quint16(lo.row));
        put16(rows, quint16(hi.row));
        put16(columns, quint16(lo.column | (lo.columnAbsolute ? 0 : 0x4000) |
                               (lo.rowAbsolute ? 0 : 0x8000)));
        put16(columns, quint16(hi.column | (hi.columnAbsolute ? 0 : 0x4000) |
                               (hi.rowAbsolute ? 0 : 0x8000)));
    } else {
        putCorner(rows, columns, *a);
    }
    if (sheet.isNull()) {
        m_out.append(char((area ? tArea : tRef) | cls));
    } else {
        // With no callback, or with a negative answer from it, the sheet counts as unknown and the
        // formula is refused.
        const int ref = m_c.sheetRef ? m_c.sheetRef(sheet) : -1;
        if (ref < 0)
            return fail(QStringLiteral("foglio sconosciuto: %1").arg(sheet));
        m_out.append(char((area ? tArea3d : tRef3d) | cls));
        // The sheet's number comes before the rows and columns, so the rest of the token has the
        // same layout with or without a sheet.
        put16(m_out, quint16(ref));
    }
    m_out += rows;
    m_out += columns;
    return true;
}

// Starts just after the "(" that primary() has consumed. The arguments are written as they are
// read and the function token comes last, so the number of arguments is known only then.
bool Compiler::call(const QString& name) {
    const Function* f = functionNamed(name);
    const bool future = !f;
    if (future) {
        f = futureFunctionNamed(name);
        if (!f)
            return fail(QStringLiteral("funzione sconosciuta: %1").arg(name));
        // The name of the function is the first operand of the call.
        const QString external = kFuturePrefix + QLatin1String(f->name);
        const auto named = m_c.addInName ? m_c.addInName(external) : std::nullopt;
        if (!named)
            return fail(QStringLiteral("la funzione %1 non si può scrivere in questo file")
                            .arg(QLatin1String(f->name)));
        m_out.append(char(tNameX | kReference));
        put16(m_out, quint16(named->ref));
        put16(m_out, quint16(named->index));
        put16(m_out, 0);
    }
    int args = 0;
    if (!take(u")")) {
        for (;;) {
            const QChar c = peek();
            // An argument left out still takes a place and needs a token, or the count wouldn't
            // match the operands: IF(A1,,2) has three arguments. Empty brackets are caught before
            // the loop and count as none.
            if (c == u',' || c == u')')
                m_out.append(char(tMissArg));
            else if (!comparison(true))
                return false;
            ++args;
            if (take(u")"))
                break;
            if (!take(u","))
                return fail(QStringLiteral("manca \")\" dopo gli argomenti di %1").arg(name));
        }
    }
    if (args < f->minArgs || args > f->maxArgs)
        return fail(
            QStringLiteral("numero di argomenti sbagliato per %1").arg(QLatin1String(f->name)));
    if (future) {
        m_out.append(char(tFuncVar | kValue));
        // The operand that names the function is counted as well: IFERROR(A1,0) is written with a
        // count of 3.
        m_out.append(char(args + 1));
        put16(m_out, quint16(kUserFunction));
    } else if (f->minArgs == f->maxArgs) {
        // A fixed number of arguments isn't stored: ABS writes only its number 24, whereas
        // SUM(A1:A2) writes a count of 1 and then its number 4.
        m_out.append(char(tFunc | kValue));
        put16(m_out, quint16(f->index));
    } else {
        m_out.append(char(tFuncVar | kValue));
        m_out.append(char(args));
        put16(m_out, quint16(f->index));
    }
    return true;
}

// Reads one operand, choosing by its first character. What is left after numbers, strings, errors
// and brackets is a word, whose meaning depends on what follows it, so the order of the tests
// below matters.
bool Compiler::primary(bool inArgs) {
    const QChar c = peek();
    if (c.isNull())
        return fail(QStringLiteral("formula incompleta"));
    if (c == u'(') {
        ++m_pos;
        if (!comparison(inArgs))
            return false;
        if (!take(u")"))
            return fail(QStringLiteral("manca \")\""));
        m_out.append(char(tParen));
        return true;
    }
    if (c.isDigit() || c == u'.')
        return number();
    if (c == u'"')
        return string();
    if (c == u'#') {
        for (int code : {CellValue::Null, CellValue::Div0, CellValue::Value, CellValue::Ref,
                         CellValue::Name, CellValue::Num, CellValue::NA}) {
            const QString t = CellValue::errorText(quint8(code));
            if (QStringView(m_text).mid(m_pos).startsWith(t, Qt::CaseInsensitive)) {
                m_pos += t.size();
                m_out.append(char(tErr));
                m_out.append(char(code));
                return true;
            }
        }
        return fail(QStringLiteral("errore sconosciuto"));
    }
    QString sheet;
    // Quotes allow sheet names with blanks or signs. A doubled apostrophe stands for one, the
    // reverse of what quoteSheet() does.
    if (c == u'\'') {
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                return fail(QStringLiteral("nome di foglio senza apice di chiusura"));
            const QChar ch = m_text.at(m_pos++);
            if (ch == u'\'') {
                if (m_pos < m_text.size() && m_text.at(m_pos) == u'\'') {
                    sheet += u'\'';
                    ++m_pos;
                    continue;
                }
                break;
            }
            sheet += ch;
        }
        if (!take(u"!"))
            return fail(QStringLiteral("manca \"!\" dopo il nome del foglio"));
    }
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() &&
           (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_' ||
            m_text.at(m_pos) == u'.' || m_text.at(m_pos) == u'$'))
        ++m_pos;
    QString word = m_text.mid(start, m_pos - start);
    if (word.isEmpty())
        return fail(QStringLiteral("carattere inatteso \"%1\"").arg(c));
    // Only now does an unquoted word turn out to be a sheet name, because of the "!" directly
    // after it. The word behind the "!" is then read as the reference.
    if (sheet.isNull() && m_pos < m_text.size() && m_text.at(m_pos) == u'!') {
        ++m_pos;
        sheet = word;
        const qsizetype s2 = m_pos;
        while (m_pos < m_text.size() &&
               (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'$'))
            ++m_pos;
        word = m_text.mid(s2, m_pos - s2);
    }
    if (!sheet.isNull())
        return reference(sheet, word, inArgs);
    // Tested before cells and constants, so that a word followed by "(" is a function even if it
    // is shaped like a cell, as LOG10 is, and TRUE() is a call rather than the constant.
    if (peek() == u'(') {
        ++m_pos;
        return call(word);
    }
    // Column letters alone count as a reference only before a ":"; otherwise B goes on to be
    // looked up as a defined name.
    if (readCorner(word) || (readColumn(word) && peek() == u':'))
        return reference(QString(), word, inArgs);
    if (word.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
        word.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
        m_out.append(char(tBool));
        m_out.append(char(word.size() == 4 ? 1 : 0));
        return true;
    }
    // Name numbers start at one, so zero stands for unknown, as it does when the context has no
    // lookup.
    const int index = m_c.nameIndex ? m_c.nameIndex(word) : 0;
    if (index <= 0)
        return fail(QStringLiteral("nome sconosciuto: %1").arg(word));
    m_out.append(char(tName | ((inArgs || m_c.referenceClass) ? kReference : kValue)));
    put16(m_out, quint16(index));
    // Fills up the four bytes that a tName carries after its code, the number being the first two.
    put16(m_out, 0);
    return true;
}

// The reverse of putCorner(): a flag that is set means relative and leaves out the "$". Row 2 with
// field 0x4001 gives B$3. The column number itself is the low byte.
QString cornerText(quint16 row, quint16 column) {
    const int c = column & 0xFF;
    return QString(column & 0x4000 ? QString() : QStringLiteral("$")) + CellRange::columnName(c) +
           (column & 0x8000 ? QString() : QStringLiteral("$")) + QString::number(row + 1);
}

// An area, or whole columns (A:A, $B:$C) when it spans every row.
QString areaText(quint16 row1, quint16 column1, quint16 row2, quint16 column2) {
    // Only the rows decide, so an area typed with the first and the last row also comes back in
    // the short column form, where the "$" of the rows isn't shown.
    if (row1 == 0 && row2 == Worksheet::kMaxRows - 1) {
        auto column = [](quint16 field) {
            return QString(field & 0x4000 ? QString() : QStringLiteral("$")) +
                   CellRange::columnName(field & 0xFF);
        };
        return column(column1) + u':' + column(column2);
    }
    return cornerText(row1, column1) + u':' + cornerText(row2, column2);
}

// The fewest digits that still read back as the same double, with a decimal point as
// Compiler::number() expects.
QString numberText(double v) {
    return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// A name is left bare only if the Compiler would read it back as one word. A leading digit would
// start a number there, so it calls for quotes; a name such as AB12 is quoted too because it looks
// like a cell.
QString quoteSheet(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch() && !readCorner(name))
        return name;
    QString quoted = name;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// The Compiler holds references to both arguments, which is fine here because it is gone before
// they are. The error pointer may be null.
std::optional<QByteArray> compile(const QString& formula, const CompileContext& context,
                                  QString* error) {
    Compiler c(formula, context);
    return c.run(error);
}

namespace {

// The text being rebuilt from the tokens: each operator or function makes a
// node of literal pieces and the nodes of its operands, so no text is copied
// until the whole formula is written out once at the end. The work stays in
// proportion to the tokens, however deeply they nest.
class TextTree {
public:
    // Either a literal piece or a link to another node; the text is ignored when node is set.
    struct Part {
        QString text;
        int node = -1; // a node written in place, or -1 for the text
    };
    int leaf(QString text) { return add({Part{std::move(text)}}, 0); }
    // A node of parts; its depth is one more than its deepest operand's
    // when it nests them (parentheses, functions, signs).
    int add(std::vector<Part> parts, int nesting) {
        // Operands must already be in the tree. Length and depth are added up from their stored
        // values, so the cost depends on the number of parts and not on the size of the text below
        // them.
        Node n;
        int deepest = 0;
        for (const Part& p : parts) {
            if (p.node >= 0) {
                n.length += m_nodes[std::size_t(p.node)].length;
                deepest = std::max(deepest, m_nodes[std::size_t(p.node)].depth);
            } else {
                n.length += p.text.size();
            }
        }
        n.depth = deepest + nesting;
        n.parts = std::move(parts);
        m_nodes.push_back(std::move(n));
        return int(m_nodes.size() - 1);
    }
    qsizetype length(int node) const { return m_nodes[std::size_t(node)].length; }
    int depth(int node) const { return m_nodes[std::size_t(node)].depth; }
    QString text(int root) const {
        QString out;
        out.reserve(length(root));
        // Walks the tree with its own list of nodes and next parts instead of recursion. Binary
        // operators add nothing to depth(), so a long sum can form a chain far deeper than that
        // figure tells, and recursion would use up the call stack.
        std::vector<std::pair<int, std::size_t>> todo{{root, 0}};
        while (!todo.empty()) {
            auto& [node, next] = todo.back();
            const std::vector<Part>& parts = m_nodes[std::size_t(node)].parts;
            if (next == parts.size()) {
                todo.pop_back();
                continue;
            }
            // The position moves on before a child is pushed, so the walk resumes at the following
            // part. After push_back the names node and next may refer to moved memory and must not
            // be used again in that round.
            const Part& p = parts[next++];
            if (p.node >= 0)
                todo.push_back({p.node, 0});
            else
                out += p.text;
        }
        return out;
    }

private:
    struct Node {
        std::vector<Part> parts;
        qsizetype length = 0;
        int depth = 0;
    };
    // Only ever grows, so a node's number stays valid, while a reference to a node may not survive
    // the next add().
    std::vector<Node> m_nodes;
};

} // namespace

// Replays the tokens in file order: operands push a node, operators and functions replace theirs
// with one new node. A well-formed formula leaves exactly one. Anything unknown, cut short or
// short of operands gives nullopt for the whole formula.
std::optional<QString> decompile(const QByteArray& t, const DecompileContext& context) {
    TextTree tree;
    std::vector<int> stack; // nodes of the tree
    qsizetype i = 0;
    // Has to be asked before each read of a token's data, with i at the first byte of that data;
    // u16 takes an offset and relies on this check.
    auto need = [&](qsizetype n) { return i + n <= t.size(); };
    auto u16 = [&](qsizetype at) { return xlsbytes::le16(t, at); };
    // Nodes that name a function newer than the file format: the call
    // of function 255 that follows takes them, nothing else may.
    std::map<int, QString> functionNames;
    // Refuses a node that names a newer function, so such a name can't end up as the operand of an
    // operator or a sign.
    auto pop = [&](int& out) {
        if (stack.empty() || functionNames.count(stack.back()))
            return false;
        out = stack.back();
        stack.pop_back();
        return true;
    };
    using Part = TextTree::Part;
    // A node made of parts; false when the formula grows longer or deeper
    // than a formula may be.
    auto push = [&](std::vector<Part> parts, int nesting) {
        // The limits are checked on the stored length and depth, before any text is put together,
        // so an oversized formula is given up early.
        const int node = tree.add(std::move(parts), nesting);
        if (tree.length(node) > kMaxFormulaLength || tree.depth(node) > formulaparser::kMaxDepth)
            return false;
        stack.push_back(node);
        return true;
    };
    auto text = [&](QString s) { return push({Part{std::move(s)}}, 0); };
    auto sheetPrefix = [&](int ref) -> std::optional<QString> {
        // An unknown sheet makes the whole formula fail instead of losing its sheet and pointing
        // at the wrong cells.
        const QString name = context.sheetName ? context.sheetName(ref) : QString();
        if (name.isEmpty())
            return std::nullopt;
        return quoteSheet(name) + u'!';
    };

    while (i < t.size()) {
        const quint8 ptg = quint8(t[i++]);
        if (ptg >= tAdd && ptg <= tRange) {
            // In the order of the codes from tAdd to tRange, since the code is the index: tConcat
            // is 0x08, 0x08-0x03 = 5, giving "&".
            static const char* const ops[] = {
                "+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>", " ", ",", ":"};
            int b, a;
            // The right operand was pushed last and so comes off first. The nesting is 0 because a
            // chain such as 1+2+3 isn't deeper for being longer.
            if (!pop(b) || !pop(a) ||
                !push({Part{{}, a}, Part{QLatin1String(ops[ptg - tAdd])}, Part{{}, b}}, 0))
                return std::nullopt;
            continue;
        }
        switch (ptg) {
        case tUplus:
        case tUminus:
        case tPercent:
        case tParen: {
            int a;
            if (!pop(a))
                return std::nullopt;
            const bool ok =
                ptg == tUplus    ? push({Part{QStringLiteral("+")}, Part{{}, a}}, 1)
                : ptg == tUminus ? push({Part{QStringLiteral("-")}, Part{{}, a}}, 1)
                : ptg == tPercent
                    ? push({Part{{}, a}, Part{QStringLiteral("%")}}, 1)
                    : push({Part{QStringLiteral("(")}, Part{{}, a}, Part{QStringLiteral(")")}}, 1);
            if (!ok)
                return std::nullopt;
            continue;
        }
        case tMissArg:
            // An empty piece still takes a place on the stack, so the function counts it and
            // writes the comma on either side: IF(A1,,2).
            if (!text(QString()))
                return std::nullopt;
            continue;
        case tStr: {
            if (!need(2))
                return std::nullopt;
            const int n = quint8(t[i]);
            const bool wide = quint8(t[i + 1]) & 1;
            i += 2;
            if (!need(qsizetype(n) * (wide ? 2 : 1)))
                return std::nullopt;
            QString s;
            for (int k = 0; k < n; ++k)
                s += wide ? QChar(u16(i + 2 * k)) : QChar(quint8(t[i + k]));
            i += qsizetype(n) * (wide ? 2 : 1);
            // Doubles the quotes inside the text again, as Compiler::string() needs them in order
            // to read it back.
            s.replace(u'"', QStringLiteral("\"\""));
            if (!text(u'"' + s + u'"'))
                return std::nullopt;
            continue;
        }
        case tAttr: {
            if (!need(3))
                return std::nullopt;
            const quint8 flags = quint8(t[i]);
            const quint16 data = u16(i + 1);
            // The flags and the 16-bit value are consumed for every kind of tAttr. Kinds other
            // than the two handled below add nothing to the text.
            i += 3;
            if (flags & 0x04) { // a jump table follows
                // The table has one entry more than the value says, each of two bytes: a value of
                // 2 means skipping 6 bytes. Stopping short would read the offsets as tokens.
                if (!need((qsizetype(data) + 1) * 2))
                    return std::nullopt;
                i += (qsizetype(data) + 1) * 2;
            }
            // This short form has no function token, so the call is written out here, with the
            // same nesting as an ordinary one.
            if (flags & 0x10) { // a one-argument SUM
                int a;
                if (!pop(a) ||
                    !push({Part{QStringLiteral("SUM(")}, Part{{}, a}, Part{QStringLiteral(")")}},
                          1))
                    return std::nullopt;
            }
            continue;
        }
        case tErr: {
            if (!need(1))
                return std::nullopt;
            const QString e = CellValue::errorText(quint8(t[i++]));
            if (e.isEmpty())
                return std::nullopt;
            if (!text(e))
                return std::nullopt;
            continue;
        }
        case tBool:
            if (!need(1))
                return std::nullopt;
            if (!text(t[i++] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")))
                return std::nullopt;
            continue;
        case tInt:
            if (!need(2))
                return std::nullopt;
            if (!text(QString::number(u16(i))))
                return std::nullopt;
            i += 2;
            continue;
        case tNum: {
            if (!need(8))
                return std::nullopt;
            const double v = xlsbytes::leDouble(t, i);
            i += 8;
            if (!text(numberText(v)))
                return std::nullopt;
            continue;
        }
        default:
            break;
        }
        // Must come before the folding below: an unhandled low code such as 0x01 would turn into
        // 0x21 and be read as a tFunc.
        if (ptg < 0x20)
            return std::nullopt;
        // Drops the class, which the text doesn't show: 0x24, 0x44 and 0x64 are all read as tRef.
        const quint8 base = (ptg & 0x1F) | 0x20;
        switch (base) {
        case tFunc:
        case tFuncVar: {
            int args = 0;
            if (base == tFuncVar) {
                if (!need(1))
                    return std::nullopt;
                // The top bit isn't part of the count, and the same goes for the function number
                // below.
                args = quint8(t[i++]) & 0x7F;
            }
            if (!need(2))
                return std::nullopt;
            const int number = u16(i) & 0x7FFF;
            i += 2;
            if (qsizetype(stack.size()) < args)
                return std::nullopt;
            const Function* f = nullptr;
            std::size_t first = stack.size() - std::size_t(args);
            if (base == tFuncVar && number == kUserFunction && args > 0) {
                // The first operand names the function.
                const auto named = functionNames.find(stack[first]);
                if (named == functionNames.end() ||
                    !named->second.startsWith(kFuturePrefix, Qt::CaseInsensitive))
                    return std::nullopt;
                f = futureFunctionNamed(named->second.mid(kFuturePrefix.size()));
                if (!f || args - 1 < f->minArgs || args - 1 > f->maxArgs)
                    return std::nullopt;
                functionNames.erase(named);
                stack.erase(stack.begin() + std::ptrdiff_t(first));
            } else {
                f = functionNumbered(number);
                if (!f)
                    return std::nullopt;
                // tFunc carries no count, so it comes from the table, and the stack has to be
                // checked again for that many operands.
                if (base == tFunc)
                    args = f->minArgs;
                if (qsizetype(stack.size()) < args)
                    return std::nullopt;
                first = stack.size() - std::size_t(args);
            }
            std::vector<Part> parts{Part{QLatin1String(f->name) + u'('}};
            for (std::size_t k = first; k < stack.size(); ++k) {
                // A function's name is valid only as the first operand of function 255; as an
                // ordinary argument it makes the formula fail.
                if (functionNames.count(stack[k]))
                    return std::nullopt;
                if (k > first)
                    parts.push_back(Part{QStringLiteral(",")});
                parts.push_back(Part{{}, stack[k]});
            }
            parts.push_back(Part{QStringLiteral(")")});
            // The operands leave the stack only after their numbers have been copied into parts;
            // the finished call then takes their place.
            stack.resize(first);
            if (!push(std::move(parts), 1))
                return std::nullopt;
            break;
        }
        case tName:
        case tNameX: {
            const bool external = base == tNameX;
            if (!need(external ? 6 : 4))
                return std::nullopt;
            // A tName has no sheet or book number, so functionName() is asked with -1 for it.
            const int ref = external ? u16(i) : -1;
            const int index = u16(i + (external ? 2 : 0));
            i += external ? 6 : 4;
            const QString function =
                context.functionName ? context.functionName(ref, index) : QString();
            if (!function.isEmpty()) {
                if (!text(function))
                    return std::nullopt;
                // The node goes on the stack like any operand but is marked here, so that only a
                // call of function 255 can use it. The key is the node's number, which is never
                // given out twice.
                functionNames.emplace(stack.back(), function);
                break;
            }
            const QString n = context.name ? context.name(index) : QString();
            if (n.isEmpty())
                return std::nullopt;
            if (!text(n))
                return std::nullopt;
            break;
        }
        case tRef:
            if (!need(4))
                return std::nullopt;
            if (!text(cornerText(u16(i), u16(i + 2))))
                return std::nullopt;
            i += 4;
            break;
        case tArea:
            if (!need(8))
                return std::nullopt;
            // The data holds row, row, column, column, while areaText() takes corner by corner,
            // hence the crossed offsets.
            if (!text(areaText(u16(i), u16(i + 4), u16(i + 2), u16(i + 6))))
                return std::nullopt;
            i += 8;
            break;
        case tRef3d: {
            if (!need(6))
                return std::nullopt;
            const auto prefix = sheetPrefix(u16(i));
            if (!prefix)
                return std::nullopt;
            if (!text(*prefix + cornerText(u16(i + 2), u16(i + 4))))
                return std::nullopt;
            i += 6;
            break;
        }
        case tArea3d: {
            if (!need(10))
                return std::nullopt;
            const auto prefix = sheetPrefix(u16(i));
            if (!prefix)
                return std::nullopt;
            if (!text(*prefix + areaText(u16(i + 2), u16(i + 6), u16(i + 4), u16(i + 8))))
                return std::nullopt;
            i += 10;
            break;
        }
        case tRefN:
        case tAreaN: {
            // Offsets from the cell where the relative flag is set.
            const int corners = base == tRefN ? 1 : 2;
            if (!need(corners * 4))
                return std::nullopt;
            quint16 rows[2] = {}, fields[2] = {};
            bool offSheet = false;
            for (int k = 0; k < corners; ++k) {
                int row = u16(i + 2 * k);
                const quint16 field = u16(i + 2 * corners + 2 * k);
                int column = field & 0xFF;
                // With the flag set the field is a signed distance, 16 bits for the row and 8 for
                // the column. In a cell of row 4, a stored 0xFFFF is -1 and gives row 3, shown as
                // 4 in the text.
                if (field & 0x8000)
                    row = context.row + qint16(quint16(row));
                if (field & 0x4000)
                    column = context.column + qint8(quint8(column));
                // One corner off the sheet turns the whole reference into #REF!. The test uses the
                // full integers, before they are cut to 16 bits and could look valid again.
                offSheet = offSheet || !Worksheet::validCell(row, column);
                rows[k] = quint16(row);
                // The flags are kept with the resolved column so that the reference is still
                // written as relative, without "$".
                fields[k] = quint16(column | (field & 0xC000));
            }
            i += corners * 4;
            if (!text(offSheet       ? QStringLiteral("#REF!")
                      : corners == 1 ? cornerText(rows[0], fields[0])
                                     : areaText(rows[0], fields[0], rows[1], fields[1])))
                return std::nullopt;
            break;
        }
        case tRefErr:
        case tAreaErr:
        case tRefErr3d:
        case tAreaErr3d: {
            // The old position isn't used, but its bytes have to be skipped so that the next token
            // starts in the right place. The form with a sheet also loses its sheet in the text.
            const int size = base == tRefErr     ? 4
                             : base == tAreaErr  ? 8
                             : base == tRefErr3d ? 6
                                                 : 10;
            if (!need(size))
                return std::nullopt;
            i += size;
            if (!text(QStringLiteral("#REF!")))
                return std::nullopt;
            break;
        }
        case tMemArea:
        case tMemErr:
        case tMemNoMem:
            // A wrapper around the sub-expression that follows.
            if (!need(6))
                return std::nullopt;
            // Only the header is skipped. The tokens of the sub-expression come next in the stream
            // and are read by the loop like any others.
            i += 6;
            break;
        case tMemFunc:
            if (!need(2))
                return std::nullopt;
            i += 2;
            break;
        default:
            return std::nullopt; // arrays, shared formulas and other rare tokens
        }
    }
    // Empty input leaves no node and unused operands leave several; both fail, as does a function
    // name that no call has taken.
    if (stack.size() != 1 || functionNames.count(stack.front()))
        return std::nullopt;
    return tree.text(stack.front());
}

} // namespace xlsformula
