/*
 * Cuts the text of a formula into tokens and writes references back as text. tokenize walks the
 * string from left to right: it skips blanks, decides from the next character which kind of token
 * starts, and hands words that may be cells to readReference. Function words and the words for
 * true and false go through formulafunctions::englishName, so both spellings give the same token.
 * Rows and columns count from 0 in a FormulaRef, from 1 and A in the text. Grammar, such as
 * matching parentheses, is not checked here.
 */
#include "formula/formulalexer.h"

#include "formula/formulafunctions.h"
#include "formula/formulavalue.h"

#include <QRegularExpression>

namespace formulalexer {

QString columnName(int column) {
    // An out-of-range column gives an empty string.
    if (column < 0 || column > kLastColumn)
        return QString();
    QString s;
    // The first letter has no zero digit, hence the - 1: column 26 gives 26 / 26 - 1 = 0 and 26 %
    // 26 = 0, "AA"; column 255 gives 8 and 21, "IV". Two letters reach up to column 701, "ZZ".
    if (column >= 26)
        s += QChar(u'A' + column / 26 - 1);
    s += QChar(u'A' + column % 26);
    return s;
}

namespace {

bool isLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// The characters that wordEnd runs over. "$" is among them so that "$B$12" is one word, "." so
// that CERCA.VERT is; ":" and "!" are not, so a word stops before the second corner of a block and
// after a sheet name.
bool isWordChar(QChar c) {
    return isLetter(c) || isDigit(c) || c == u'_' || c == u'.' || c == u'$' || c == u'\\' ||
           (c.unicode() >= 0xC0 && c.isLetter());
}

// One corner of a reference, "$B$12", within [from, to) of the text.
struct Corner {
    int row = 0;
    int column = 0;
    bool absRow = false;
    bool absColumn = false;
};

// The column, from 0, of its letters ("A", "iv").
int columnOfLetters(const QString& letters) {
    int column = 0;
    // Base 26 with digits from 1 to 26: "iv" gives 9 * 26 + 22 = 256, less 1 is 255. The letters
    // must be A to Z in either case, which the patterns of both callers ensure.
    for (QChar c : letters.toUpper())
        column = column * 26 + (c.unicode() - u'A' + 1);
    return column - 1;
}

bool readCorner(QStringView word, Corner* corner) {
    // The whole word must match. At most five digits keep toInt far from overflow.
    static const QRegularExpression re(QStringLiteral("^(\\$?)([A-Za-z]{1,2})(\\$?)([0-9]{1,5})$"));
    const auto m = re.match(word.toString());
    if (!m.hasMatch())
        return false;
    const int column = columnOfLetters(m.captured(2));
    // Row "0" becomes -1 here and is refused below. On any refusal the corner is left untouched.
    const int row = m.captured(4).toInt() - 1;
    if (column > kLastColumn || row < 0 || row > kLastRow)
        return false;
    corner->column = column;
    corner->row = row;
    corner->absColumn = !m.captured(1).isEmpty();
    corner->absRow = !m.captured(3).isEmpty();
    return true;
}

// A column alone, "$B", as whole-column references write their ends.
bool readColumn(QStringView word, Corner* corner) {
    static const QRegularExpression re(QStringLiteral("^(\\$?)([A-Za-z]{1,2})$"));
    const auto m = re.match(word.toString());
    if (!m.hasMatch())
        return false;
    const int column = columnOfLetters(m.captured(2));
    if (column > kLastColumn)
        return false;
    corner->column = column;
    // The row is only a filler: readReference sets the rows of whole columns itself.
    corner->row = 0;
    corner->absColumn = !m.captured(1).isEmpty();
    corner->absRow = true;
    return true;
}

// A reference at from: a cell, a block, or whole columns ("B:D"); its end
// in the text, or -1.
qsizetype wordEnd(const QString& s, qsizetype from);
qsizetype readReference(const QString& s, qsizetype from, FormulaRef* ref) {
    const qsizetype end = wordEnd(s, from);
    const QStringView word = QStringView(s).mid(from, end - from);
    Corner a, b;
    // A single cell fills both corners alike, so row2 and column2 are valid even when isArea is
    // not set.
    if (readCorner(word, &a)) {
        ref->row1 = ref->row2 = a.row;
        ref->column1 = ref->column2 = a.column;
        ref->absRow1 = ref->absRow2 = a.absRow;
        ref->absColumn1 = ref->absColumn2 = a.absColumn;
        if (end >= s.size() || s[end] != u':')
            return end;
        // After ":" a second cell must follow at once: "A1:B" or "A1: B2" gives -1. By then ref
        // already holds the first corner, so a caller must discard it on failure.
        const qsizetype end2 = wordEnd(s, end + 1);
        if (!readCorner(QStringView(s).mid(end + 1, end2 - end - 1), &b))
            return -1;
        // The corners stay in the order typed: "B5:A1" keeps row1 = 4 and row2 = 0, so row1 may be
        // greater than row2.
        ref->isArea = true;
        ref->row2 = b.row;
        ref->column2 = b.column;
        ref->absRow2 = b.absRow;
        ref->absColumn2 = b.absColumn;
        return end2;
    }
    // A column without ":" is no reference, which lets a word such as "B" become a name.
    if (!readColumn(word, &a) || end >= s.size() || s[end] != u':')
        return -1;
    const qsizetype end2 = wordEnd(s, end + 1);
    if (!readColumn(QStringView(s).mid(end + 1, end2 - end - 1), &b))
        return -1;
    ref->isArea = true;
    ref->wholeColumns = true;
    // The block spans the full height, and wholeColumns tells toText to leave the rows out.
    ref->row1 = 0;
    ref->row2 = kLastRow;
    ref->absRow1 = ref->absRow2 = true;
    ref->column1 = a.column;
    ref->column2 = b.column;
    ref->absColumn1 = a.absColumn;
    ref->absColumn2 = b.absColumn;
    return end2;
}

qsizetype wordEnd(const QString& s, qsizetype from) {
    qsizetype i = from;
    while (i < s.size() && isWordChar(s[i]))
        ++i;
    return i;
}

// Blanks separate tokens but yield none themselves.
qsizetype skipBlanks(const QString& s, qsizetype i) {
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\n' || s[i] == u'\r' || s[i] == u'\t'))
        ++i;
    return i;
}

} // namespace

// On success the list ends with an End token placed at the end of the text, so an empty text gives
// just that one. On failure the list is empty, and error, if given, quotes up to 12 characters
// from where the bad token starts.
bool tokenize(const QString& s, std::vector<FormulaToken>* tokens, QString* error) {
    tokens->clear();
    auto fail = [&](qsizetype at) {
        if (error)
            *error = QStringLiteral("formula non valida vicino a \"%1\"").arg(s.mid(at, 12));
        tokens->clear();
        return false;
    };
    qsizetype i = 0;
    while (true) {
        i = skipBlanks(s, i);
        FormulaToken t;
        t.pos = i;
        if (i >= s.size()) {
            t.kind = FormulaToken::Kind::End;
            tokens->push_back(t);
            return true;
        }
        const QChar c = s[i];

        // A sheet prefix: a word or a quoted name followed by "!".
        QString sheet;
        QString prefix;
        qsizetype refStart = i;
        // An apostrophe can start nothing but a quoted sheet name. A doubled one stands for one in
        // the name: 'It''s'!A1 has the sheet It's, while the prefix keeps the quotes as typed for
        // toText.
        if (c == u'\'') {
            qsizetype j = i + 1;
            QString name;
            bool closed = false;
            while (j < s.size()) {
                if (s[j] == u'\'') {
                    if (j + 1 < s.size() && s[j + 1] == u'\'') {
                        name += u'\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                name += s[j++];
            }
            // The name must be closed, not empty and directly followed by "!".
            if (!closed || j >= s.size() || s[j] != u'!' || name.isEmpty())
                return fail(i);
            sheet = name;
            prefix = s.mid(i, j + 1 - i);
            refStart = j + 1;
        } else if (isWordChar(c) && !isDigit(c) && c != u'.') {
            // A sheet name starting with a digit or a dot has to be quoted to be read as a prefix.
            const qsizetype end = wordEnd(s, i);
            if (end < s.size() && s[end] == u'!') {
                sheet = s.mid(i, end - i);
                prefix = s.mid(i, end + 1 - i);
                refStart = end + 1;
            }
        }
        if (!prefix.isEmpty()) {
            // After a prefix only a reference may come.
            t.kind = FormulaToken::Kind::Reference;
            t.ref.hasSheet = true;
            t.ref.sheet = sheet;
            t.ref.sheetPrefix = prefix;
            // Reading starts right behind the "!", so a blank there, or a name instead of a cell,
            // fails. The token's position and length cover the prefix too.
            const qsizetype next = readReference(s, refStart, &t.ref);
            if (next < 0)
                return fail(i);
            t.length = next - i;
            tokens->push_back(t);
            i = next;
            continue;
        }

        // Must come before the word branch, since digits and dots are word characters too. A sign
        // is not part of the number: "-5" gives an operator and 5.
        if (isDigit(c) || (c == u'.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            qsizetype j = i;
            while (j < s.size() && isDigit(s[j]))
                ++j;
            if (j < s.size() && s[j] == u'.') {
                ++j;
                while (j < s.size() && isDigit(s[j]))
                    ++j;
            }
            if (j < s.size() && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < s.size() && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                // The exponent is taken only if a digit follows: "2e-3" is one number, but in "2e"
                // the number ends after the 2 and "e" is read next as a word.
                if (k < s.size() && isDigit(s[k])) {
                    while (k < s.size() && isDigit(s[k]))
                        ++k;
                    j = k;
                }
            }
            bool ok = false;
            t.kind = FormulaToken::Kind::Number;
            t.number = s.mid(i, j - i).toDouble(&ok);
            if (!ok)
                return fail(i);
            t.length = j - i;
            tokens->push_back(t);
            i = j;
            continue;
        }

        if (c == u'"') {
            qsizetype j = i + 1;
            QString text;
            bool closed = false;
            while (j < s.size()) {
                // A doubled quote is one quote in the text: "a""b" gives a"b. The length counts
                // the characters as typed, not those of the unescaped text.
                if (s[j] == u'"') {
                    if (j + 1 < s.size() && s[j + 1] == u'"') {
                        text += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                return fail(i);
            t.kind = FormulaToken::Kind::Text;
            t.text = text;
            t.length = j - i;
            tokens->push_back(t);
            i = j;
            continue;
        }

        if (c == u'#') {
            static const char* const kErrors[] = {"#DIV/0!", "#VALUE!", "#REF!", "#NAME?",
                                                  "#NULL!",  "#NUM!",   "#N/A"};
            bool found = false;
            for (const char* e : kErrors) {
                const QLatin1String err(e);
                // None of the spellings begins another, so their order does not matter. The code
                // is taken from the table's spelling, so "#n/a" gives the same as "#N/A".
                if (QStringView(s).mid(i).startsWith(err, Qt::CaseInsensitive)) {
                    t.kind = FormulaToken::Kind::Error;
                    t.error = quint8(FormulaValue::errorCode(err));
                    t.length = err.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                return fail(i);
            tokens->push_back(t);
            i += t.length;
            continue;
        }

        if (isWordChar(c)) {
            const qsizetype end = wordEnd(s, i);
            const QString word = s.mid(i, end - i);
            const qsizetype after = skipBlanks(s, end);
            FormulaRef ref;
            qsizetype next = -1;
            // Tested first, so that a word before "(" is a function even if it looks like a cell,
            // and TRUE() is a function rather than a constant. Blanks may stand between the two.
            // The length covers the word alone; the next pass reads the "(" as its own token.
            // Names that formulafunctions does not list pass too, in upper case.
            if (after < s.size() && s[after] == u'(' && !word.contains(u'$')) {
                t.kind = FormulaToken::Kind::Function;
                t.text = formulafunctions::englishName(word.toUpper());
                t.length = end - i;
            } else if ((next = readReference(s, i, &ref)) >= 0) {
                t.kind = FormulaToken::Kind::Reference;
                t.ref = ref;
                t.length = next - i;
            } else if (const QString upper = formulafunctions::englishName(word.toUpper());
                       upper == u"TRUE" || upper == u"FALSE") {
                t.kind = FormulaToken::Kind::Boolean;
                t.boolean = upper == u"TRUE";
                t.length = end - i;
            } else {
                // A cell outside the sheet (A0, IW1) is a mistake, not a name.
                static const QRegularExpression cellShape(
                    QStringLiteral("^\\$?[A-Za-z]{1,2}\\$?[0-9]+$"));
                // "A1:" without a second cell ends here as well, since readReference refused it
                // and "A1" has the shape of a cell.
                if (word.contains(u'$') || isDigit(word[0]) || word[0] == u'.' ||
                    cellShape.match(word).hasMatch())
                    return fail(i);
                t.kind = FormulaToken::Kind::Name;
                // Unlike a function, a name keeps its case as typed.
                t.text = word;
                t.length = end - i;
            }
            tokens->push_back(t);
            i += t.length;
            continue;
        }

        // What is left is punctuation; the cases for parentheses and separators replace this kind.
        t.kind = FormulaToken::Kind::Operator;
        t.length = 1;
        switch (c.unicode()) {
        case u'(':
            t.kind = FormulaToken::Kind::Open;
            break;
        case u')':
            t.kind = FormulaToken::Kind::Close;
            break;
        case u',':
        case u';':
            t.kind = FormulaToken::Kind::Separator;
            break;
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'^':
        case u'&':
        case u'=':
        case u'%':
            t.text = QString(c);
            break;
        case u'<':
            // Two characters are taken together where they form one operator, so "<>" does not
            // come out as "<" and ">".
            if (i + 1 < s.size() && (s[i + 1] == u'>' || s[i + 1] == u'='))
                t.length = 2;
            t.text = s.mid(i, t.length);
            break;
        case u'>':
            if (i + 1 < s.size() && s[i + 1] == u'=')
                t.length = 2;
            t.text = s.mid(i, t.length);
            break;
        default:
            // A ":" that is not part of a reference ends up here, as in "A1 :B2".
            return fail(i);
        }
        tokens->push_back(t);
        i += t.length;
    }
}

} // namespace formulalexer

namespace {

// Turns the row back to counting from 1: row 11 and column 1, both absolute, give "$B$12".
QString cornerText(int row, int column, bool absRow, bool absColumn) {
    return (absColumn ? QStringLiteral("$") : QString()) + formulalexer::columnName(column) +
           (absRow ? QStringLiteral("$") : QString()) + QString::number(row + 1);
}

} // namespace

QString FormulaRef::toText() const {
    QString s = hasSheet ? sheetPrefix : QString();
    // Must be tested before isArea, which readReference sets for whole columns as well; otherwise
    // "B:D" would be written with its first and last row.
    if (wholeColumns)
        return s + (absColumn1 ? QStringLiteral("$") : QString()) +
               formulalexer::columnName(column1) + u':' +
               (absColumn2 ? QStringLiteral("$") : QString()) + formulalexer::columnName(column2);
    // The text is rebuilt from the numbers, so "b2" comes back as "B2"; the sheet prefix alone is
    // repeated as typed.
    s += cornerText(row1, column1, absRow1, absColumn1);
    if (isArea)
        s += u':' + cornerText(row2, column2, absRow2, absColumn2);
    return s;
}
