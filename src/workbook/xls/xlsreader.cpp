#include "workbook/xls/xlsreader.h"

#include "workbook/xls/compoundfile.h"
#include "workbook/xls/xlsdrawing.h"
#include "workbook/xls/xlsformula.h"
#include "workbook/xls/xlsrecords.h"

#include "core/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <map>
#include <vector>

using namespace xlsrecords;

namespace {

struct Failure {
    QString what;
};

quint16 rd16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size())
        throw Failure{QStringLiteral("record troppo corto")};
    return xlsbytes::le16(b, at);
}
quint32 rd32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size())
        throw Failure{QStringLiteral("record troppo corto")};
    return xlsbytes::le32(b, at);
}
quint8 rd8(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 1 > b.size())
        throw Failure{QStringLiteral("record troppo corto")};
    return quint8(b[at]);
}
double rdDouble(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 8 > b.size())
        throw Failure{QStringLiteral("record troppo corto")};
    return xlsbytes::leDouble(b, at);
}

double rkValue(quint32 rk) {
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

struct Record {
    quint16 type = 0;
    QByteArray body;
    qsizetype at = 0; // stream position of the record
};

// Walks the records of the stream from a position.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : m_s(stream), m_at(at) {}
    qsizetype at() const { return m_at; }

    bool atEnd() const { return m_at + 4 > m_s.size(); }
    Record next() {
        Record r;
        r.at = m_at;
        r.type = rd16(m_s, m_at);
        const quint16 length = rd16(m_s, m_at + 2);
        if (m_at + 4 + length > m_s.size())
            throw Failure{
                QStringLiteral("un record va oltre la fine del file (posizione %1)").arg(m_at)};
        r.body = m_s.mid(m_at + 4, length);
        m_at += 4 + length;
        return r;
    }
    quint16 peekType() const { return atEnd() ? 0 : rd16(m_s, m_at); }

private:
    const QByteArray& m_s;
    qsizetype m_at;
};

// A string read across a record and its CONTINUE records: each CONTINUE that
// starts inside a string's characters begins with a new flags byte.
class Pieces {
public:
    explicit Pieces(std::vector<QByteArray> pieces) : m_p(std::move(pieces)) {}

    quint8 byte() {
        settle();
        return quint8(m_p[m_i][m_pos++]);
    }
    quint16 u16() {
        const quint8 a = byte();
        return quint16(a | (quint16(byte()) << 8));
    }
    quint32 u32() {
        const quint16 a = u16();
        return quint32(a) | (quint32(u16()) << 16);
    }
    void skip(quint64 n) {
        while (n > 0) {
            settle();
            const quint64 here = std::min<quint64>(n, quint64(m_p[m_i].size() - m_pos));
            m_pos += qsizetype(here);
            n -= here;
        }
    }
    QString string() {
        const quint16 count = u16();
        quint8 flags = byte();
        quint16 runs = 0;
        quint32 ext = 0;
        if (flags & 0x08)
            runs = u16();
        if (flags & 0x04)
            ext = u32();
        QString s;
        s.reserve(count);
        while (s.size() < count) {
            if (m_pos >= m_p[m_i].size()) {
                // The characters go on in the next record, after a new flags byte.
                next();
                flags = byte();
            }
            if (flags & 0x01) {
                if (m_pos + 2 > m_p[m_i].size())
                    throw Failure{QStringLiteral("testo spezzato male")};
                s += QChar(xlsbytes::le16(m_p[m_i], m_pos));
                m_pos += 2;
            } else {
                s += QChar(quint8(m_p[m_i][m_pos++]));
            }
        }
        skip(quint64(runs) * 4);
        skip(ext);
        return s;
    }

private:
    void settle() {
        while (m_pos >= m_p[m_i].size())
            next();
    }
    void next() {
        if (m_i + 1 >= m_p.size())
            throw Failure{QStringLiteral("la tabella dei testi è troncata")};
        ++m_i;
        m_pos = 0;
    }
    std::vector<QByteArray> m_p;
    std::size_t m_i = 0;
    qsizetype m_pos = 0;
};

// A string within one record: a two-byte (or one-byte) count, flags, characters.
QString recordString(const QByteArray& b, qsizetype at, bool shortCount, qsizetype* end = nullptr) {
    const int count = shortCount ? rd8(b, at) : rd16(b, at);
    at += shortCount ? 1 : 2;
    const quint8 flags = rd8(b, at++);
    quint16 runs = 0;
    quint32 ext = 0;
    if (flags & 0x08)
        runs = rd16(b, at), at += 2;
    if (flags & 0x04)
        ext = rd32(b, at), at += 4;
    QString s;
    const bool w = flags & 0x01;
    // What does not fit into the record is cut off.
    const qsizetype available = (b.size() - at) / (w ? 2 : 1);
    const qsizetype n = std::min<qsizetype>(count, std::max<qsizetype>(available, 0));
    s.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        s += w ? QChar(rd16(b, at + 2 * i)) : QChar(rd8(b, at + i));
    at += n * (w ? 2 : 1);
    if (end)
        *end = at + qsizetype(runs) * 4 + qsizetype(ext);
    return s;
}

// What a file may make the reader hold. Every record of a sheet is read
// once, as in any file a spreadsheet program writes: sheets that claim the
// same records are refused, so the work stays in proportion to the file.
// What the records make (cells, texts, names, row and column sizes, formula
// groups, drawings) counts against one budget of pieces, far above a
// classroom's workbooks (a year of a school's results is some tens of
// thousands of cells) and far below what would take the machine's memory:
// a few bytes of a crafted file can claim a whole row of formatted cells.
// Formula texts are bounded where their tokens are read.
constexpr qint64 kMaxPieces = 500'000;
constexpr int kMaxSheets = 1024;

class BookReader {
public:
    explicit BookReader(const QByteArray& stream) : m_s(stream) {}
    Workbook run();
    const QStringList& notes() const { return m_notes; }

private:
    void spend(qint64 pieces = 1) {
        m_pieces += pieces;
        if (m_pieces > kMaxPieces)
            throw Failure{QStringLiteral("la cartella è troppo grande per questo programma: "
                                         "più di %L1 tra celle, testi e nomi")
                              .arg(kMaxPieces)};
    }
    void globals();
    void sheet(int index, qsizetype at);
    void names();
    xlsformula::DecompileContext decompileContext(int row = 0, int column = 0) const;
    CellFormat format(quint16 xf) const { return xf < m_xfs.size() ? m_xfs[xf] : CellFormat{}; }
    QColor color(quint16 index) const {
        if (index < 8)
            return QColor::fromRgb(defaultPaletteColor(index));
        if (index < 8 + kPaletteSize)
            return QColor::fromRgb(m_palette[index - 8]);
        return QColor(); // automatic and system colours
    }
    SheetCell& cell(Worksheet& ws, quint16 r, quint16 c, quint16 xf) {
        if (!Worksheet::validCell(r, c))
            throw Failure{QStringLiteral("cella fuori dal foglio")};
        const std::size_t before = ws.cells().size();
        SheetCell& cell = ws.cellAt(r, c);
        if (ws.cells().size() != before)
            spend();
        cell.format = format(xf);
        return cell;
    }

    const QByteArray& m_s;
    Workbook m_book;
    struct FontRecord {
        CellFont font;
        quint16 color = kAutomaticColor;
    };
    std::vector<FontRecord> m_fonts;
    std::map<quint16, QString> m_formats;
    std::vector<CellFormat> m_xfs;
    std::vector<std::pair<quint16, quint16>> m_rawXfs; // font, format of each XF
    QRgb m_palette[kPaletteSize];
    std::vector<QString> m_sst;
    struct Sheet {
        qsizetype at;
        QString name;
    };
    std::vector<Sheet> m_sheets;       // worksheets only
    std::map<int, int> m_sheetOfBound; // BOUNDSHEET number -> worksheet
    int m_boundCount = 0;
    int m_activeBound = 0;
    std::vector<std::pair<int, int>> m_externSheets; // supbook, first sheet
    int m_internalSupBook = -1;
    struct SupBook {
        bool addIn = false;
        std::vector<QString> names; // its EXTERNNAME records
    };
    std::vector<SupBook> m_supBooks;
    struct Name {
        QString name;
        // The name of a function (a macro or, as LibreOffice writes them,
        // a function newer than the format), not of cells.
        bool function = false;
        quint8 builtIn = 0;
        int sheet = -1;
        bool hidden = false;
        QByteArray tokens;
    };
    std::vector<Name> m_names;
    QStringList m_notes;
    qint64 m_pieces = 0;
    qsizetype m_sheetBytes = 0; // bytes of the stream read as sheets
};

xlsformula::DecompileContext BookReader::decompileContext(int row, int column) const {
    xlsformula::DecompileContext context;
    context.sheetName = [this](int ref) -> QString {
        if (ref < 0 || std::size_t(ref) >= m_externSheets.size() ||
            m_externSheets[std::size_t(ref)].first != m_internalSupBook)
            return QString();
        auto it = m_sheetOfBound.find(m_externSheets[std::size_t(ref)].second);
        return it == m_sheetOfBound.end() ? QString() : m_book.sheet(it->second).name();
    };
    context.name = [this](int i) {
        return i >= 1 && std::size_t(i) <= m_names.size() && !m_names[std::size_t(i - 1)].builtIn &&
                       !m_names[std::size_t(i - 1)].function
                   ? m_names[std::size_t(i - 1)].name
                   : QString();
    };
    context.functionName = [this](int ref, int i) -> QString {
        if (ref < 0)
            return i >= 1 && std::size_t(i) <= m_names.size() &&
                           m_names[std::size_t(i - 1)].function
                       ? m_names[std::size_t(i - 1)].name
                       : QString();
        if (std::size_t(ref) >= m_externSheets.size())
            return QString();
        const int book = m_externSheets[std::size_t(ref)].first;
        if (book < 0 || std::size_t(book) >= m_supBooks.size() ||
            !m_supBooks[std::size_t(book)].addIn)
            return QString();
        const std::vector<QString>& names = m_supBooks[std::size_t(book)].names;
        return i >= 1 && std::size_t(i) <= names.size() ? names[std::size_t(i - 1)] : QString();
    };
    context.row = row;
    context.column = column;
    return context;
}

void BookReader::globals() {
    Records rs(m_s, 0);
    const Record first = rs.next();
    if (first.type != kBof)
        throw Failure{QStringLiteral("il flusso non inizia con un record di apertura")};
    if (rd16(first.body, 0) != 0x0600)
        throw Failure{
            QStringLiteral("formato di Excel troppo vecchio (solo Excel 97 e successivi)")};
    for (int i = 0; i < kPaletteSize; ++i)
        m_palette[i] = defaultPaletteColor(8 + i);

    std::vector<QByteArray> sstPieces;
    bool inSst = false;
    for (;;) {
        if (rs.atEnd())
            throw Failure{QStringLiteral("manca la fine della parte generale")};
        const Record r = rs.next();
        const QByteArray& b = r.body;
        if (r.type == kContinue && inSst) {
            sstPieces.push_back(b);
            continue;
        }
        inSst = false;
        switch (r.type) {
        case kEof:
            if (!sstPieces.empty()) {
                Pieces p(sstPieces);
                p.u32(); // references
                const quint32 unique = p.u32();
                for (quint32 i = 0; i < unique; ++i) {
                    spend();
                    m_sst.push_back(p.string());
                }
            }
            return;
        case kFilePass:
            throw Failure{QStringLiteral("il file è protetto da password")};
        case kWindow1:
            m_activeBound = rd16(b, 10);
            break;
        case kDateMode:
            m_book.date1904 = rd16(b, 0) == 1;
            break;
        case kFont: {
            FontRecord f;
            f.font.height = rd16(b, 0);
            const quint16 flags = rd16(b, 2);
            f.font.italic = flags & 0x02;
            f.font.strikeout = flags & 0x08;
            f.color = rd16(b, 4);
            f.font.bold = rd16(b, 6) >= 600;
            f.font.underline = rd8(b, 10) != 0;
            f.font.name = recordString(b, 14, true);
            spend();
            m_fonts.push_back(f);
            break;
        }
        case kFormat:
            spend();
            m_formats[rd16(b, 0)] = recordString(b, 2, false);
            break;
        case kXf: {
            spend();
            m_rawXfs.emplace_back(rd16(b, 0), rd16(b, 2));
            const quint8 align = rd8(b, 6);
            CellFormat f;
            f.horizontal = CellFormat::HAlign(std::min(align & 0x07, 6));
            f.wrap = align & 0x08;
            f.vertical = CellFormat::VAlign(std::min((align >> 4) & 0x07, 3));
            m_xfs.push_back(f);
            break;
        }
        case kPalette: {
            const int n = std::min<int>(rd16(b, 0), kPaletteSize);
            for (int i = 0; i < n; ++i)
                m_palette[i] = qRgb(rd8(b, 2 + i * 4), rd8(b, 3 + i * 4), rd8(b, 4 + i * 4));
            break;
        }
        case kBoundSheet: {
            const quint32 at = rd32(b, 0);
            const quint8 kind = rd8(b, 5);
            const QString name = recordString(b, 6, true);
            if (kind == 0) {
                if (qsizetype(at) >= m_s.size())
                    throw Failure{QStringLiteral("il foglio %1 è fuori dal file").arg(name)};
                if (m_sheets.size() >= std::size_t(kMaxSheets))
                    throw Failure{QStringLiteral("la cartella ha più di %1 fogli").arg(kMaxSheets)};
                spend();
                m_sheetOfBound[m_boundCount] = int(m_sheets.size());
                m_sheets.push_back({qsizetype(at), name});
            }
            ++m_boundCount;
            break;
        }
        case kSupBook:
            if (b.size() >= 4 && rd16(b, 2) == 0x0401 && m_internalSupBook < 0)
                m_internalSupBook = int(m_supBooks.size());
            spend();
            m_supBooks.push_back({b.size() >= 4 && rd16(b, 2) == kAddInSupBook, {}});
            break;
        case kExternName:
            // The names of a SUPBOOK follow it: the add-in functions'
            // ("_xlfn.IFERROR") are the ones formulas call.
            if (!m_supBooks.empty()) {
                spend();
                m_supBooks.back().names.push_back(recordString(b, 6, true));
            }
            break;
        case kExternSheet: {
            const int n = rd16(b, 0);
            spend(n);
            for (int i = 0; i < n; ++i)
                m_externSheets.emplace_back(rd16(b, 2 + i * 6), rd16(b, 4 + i * 6));
            break;
        }
        case kName: {
            Name n;
            const quint16 flags = rd16(b, 0);
            const int length = rd8(b, 3);
            const int tokens = rd16(b, 4);
            const int itab = rd16(b, 8);
            n.hidden = flags & 0x0001;
            n.sheet = itab - 1;
            n.function = flags & 0x0002;
            const quint8 nameFlags = rd8(b, 14);
            const bool w = nameFlags & 0x01;
            qsizetype at = 15;
            for (int i = 0; i < length; ++i) {
                n.name += w ? QChar(rd16(b, at)) : QChar(rd8(b, at));
                at += w ? 2 : 1;
            }
            if (flags & 0x0020) {
                n.builtIn = n.name.isEmpty() ? 0 : quint8(n.name.at(0).unicode());
            }
            n.function =
                n.function || n.name.startsWith(xlsformula::kFuturePrefix, Qt::CaseInsensitive);
            if (at + tokens > b.size())
                throw Failure{QStringLiteral("un nome va oltre il suo record")};
            n.tokens = b.mid(at, tokens);
            spend();
            m_names.push_back(n);
            break;
        }
        case kSst:
            sstPieces = {b};
            inSst = true;
            break;
        default:
            break;
        }
    }
}

void BookReader::sheet(int index, qsizetype at) {
    Worksheet& ws = m_book.sheet(index);
    Records rs(m_s, at);
    const Record first = rs.next();
    if (first.type != kBof)
        throw Failure{QStringLiteral("il foglio %1 non inizia dove dice l'indice").arg(ws.name())};
    m_sheetBytes += 4 + first.body.size();
    bool frozen = false;
    xlsdrawing::Reader drawings;
    // The formula cell whose text comes next, and the last formula cell
    // read: row and column, -1 for none.
    std::pair<int, int> textFor{-1, -1};
    std::pair<int, int> lastFormula{-1, -1};
    struct Grouped {
        int row, column, hostRow, hostColumn;
    };
    std::vector<Grouped> grouped; // cells that use a shared or array formula
    struct Group {
        CellRange range;
        std::pair<int, int> host;
        QByteArray tokens;
        bool array = false;
        bool noted = false;
    };
    std::vector<Group> groups;
    int depth = 0; // charts and other parts nested inside the sheet
    for (;;) {
        if (rs.atEnd())
            throw Failure{QStringLiteral("il foglio %1 è troncato").arg(ws.name())};
        const Record r = rs.next();
        // Sheets do not share records: together they are read at most once
        // over, whatever their index says.
        m_sheetBytes += 4 + r.body.size();
        if (m_sheetBytes > m_s.size())
            throw Failure{QStringLiteral("i fogli si sovrappongono nel file (%1)").arg(ws.name())};
        const QByteArray& b = r.body;
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            if (depth == 0) {
                // The cells of each group take its formula, read from their
                // own place; a cell whose group is missing keeps its value.
                // A group is found by the cell its tokens name: the cell
                // before its record, or the first of its range.
                std::map<std::pair<int, int>, std::size_t> byCell;
                for (std::size_t i = groups.size(); i-- > 0;) {
                    byCell[{groups[i].range.firstRow, groups[i].range.firstColumn}] = i;
                    byCell[groups[i].host] = i;
                }
                for (const Grouped& g : grouped) {
                    const auto found = byCell.find({g.hostRow, g.hostColumn});
                    if (found == byCell.end())
                        continue;
                    Group* group = &groups[found->second];
                    const auto text =
                        xlsformula::decompile(group->tokens, decompileContext(g.row, g.column));
                    if (!text)
                        continue;
                    ws.cellAt(g.row, g.column).formula = *text;
                    if (group->array && !group->noted) {
                        group->noted = true;
                        m_notes << QStringLiteral("%1!%2: formula a matrice {=%3}, letta come "
                                                  "formula di ogni cella")
                                       .arg(ws.name(), group->range.toText(), *text);
                    }
                }
                QString why;
                ws.objects = drawings.objects(&why);
                if (!why.isEmpty())
                    throw Failure{QStringLiteral("%1 (%2)").arg(why, ws.name())};
                spend(qint64(ws.objects.size()));
                break;
            }
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        if (r.type == xlsdrawing::kMsoDrawing || r.type == xlsdrawing::kObj ||
            r.type == xlsdrawing::kTxo || r.type == kContinue)
            drawings.add(r.type, b);
        switch (r.type) {
        case kNumber:
            cell(ws, rd16(b, 0), rd16(b, 2), rd16(b, 4)).value =
                CellValue::ofNumber(rdDouble(b, 6));
            break;
        case kRk:
            cell(ws, rd16(b, 0), rd16(b, 2), rd16(b, 4)).value =
                CellValue::ofNumber(rkValue(rd32(b, 6)));
            break;
        case kMulRk: {
            const quint16 row = rd16(b, 0);
            const quint16 col = rd16(b, 2);
            const qsizetype n = (b.size() - 6) / 6;
            for (qsizetype i = 0; i < n; ++i)
                cell(ws, row, quint16(col + i), rd16(b, 4 + i * 6)).value =
                    CellValue::ofNumber(rkValue(rd32(b, 6 + i * 6)));
            break;
        }
        case kLabelSst: {
            const quint32 i = rd32(b, 6);
            if (i >= m_sst.size())
                throw Failure{QStringLiteral("un testo rimanda a una voce che non c'è")};
            cell(ws, rd16(b, 0), rd16(b, 2), rd16(b, 4)).value = CellValue::ofText(m_sst[i]);
            break;
        }
        case kLabel:
            cell(ws, rd16(b, 0), rd16(b, 2), rd16(b, 4)).value =
                CellValue::ofText(recordString(b, 6, false));
            break;
        case kBoolErr: {
            SheetCell& c = cell(ws, rd16(b, 0), rd16(b, 2), rd16(b, 4));
            c.value =
                rd8(b, 7) ? CellValue::ofError(rd8(b, 6)) : CellValue::ofBoolean(rd8(b, 6) != 0);
            break;
        }
        case kBlank: {
            const CellFormat f = format(rd16(b, 4));
            if (!(f == CellFormat{}))
                cell(ws, rd16(b, 0), rd16(b, 2), rd16(b, 4));
            break;
        }
        case kMulBlank: {
            const quint16 row = rd16(b, 0);
            const quint16 col = rd16(b, 2);
            const qsizetype n = (b.size() - 6) / 2;
            for (qsizetype i = 0; i < n; ++i) {
                const quint16 xf = rd16(b, 4 + i * 2);
                if (!(format(xf) == CellFormat{}))
                    cell(ws, row, quint16(col + i), xf);
            }
            break;
        }
        case kFormula: {
            const quint16 row = rd16(b, 0), col = rd16(b, 2);
            SheetCell& c = cell(ws, row, col, rd16(b, 4));
            textFor = {-1, -1};
            if (rd16(b, 12) == 0xFFFF) {
                switch (rd8(b, 6)) {
                case 0: // a text, in the STRING record that follows (after
                        // the SHRFMLA or ARRAY record of a group's first cell)
                    c.value = CellValue::ofText(QString());
                    textFor = {row, col};
                    break;
                case 1:
                    c.value = CellValue::ofBoolean(rd8(b, 8) != 0);
                    break;
                case 2:
                    c.value = CellValue::ofError(rd8(b, 8));
                    break;
                default:
                    c.value = CellValue::ofText(QString());
                    break;
                }
            } else {
                c.value = CellValue::ofNumber(rdDouble(b, 6));
            }
            const int length = rd16(b, 20);
            if (22 + length > b.size())
                throw Failure{QStringLiteral("una formula va oltre il suo record")};
            const QByteArray tokens = b.mid(22, length);
            lastFormula = {row, col};
            if (length >= 5 && quint8(tokens[0]) == 0x01) {
                // tExp: the tokens are those of a shared or array formula
                // whose record may come after this one.
                spend();
                grouped.push_back({row, col, rd16(tokens, 1), rd16(tokens, 3)});
                break;
            }
            // A formula this reader cannot spell (an unknown function, a
            // rare token) keeps its last value.
            c.formula =
                xlsformula::decompile(tokens, decompileContext(row, col)).value_or(QString());
            break;
        }
        case kString:
            if (textFor.first >= 0) {
                std::vector<QByteArray> pieces{b};
                while (rs.peekType() == kContinue)
                    pieces.push_back(rs.next().body);
                Pieces p(pieces);
                ws.cellAt(textFor.first, textFor.second).value = CellValue::ofText(p.string());
                textFor = {-1, -1};
            }
            break;
        case kShrFmla:
        case kArray: {
            // The tokens of a group of cells, after the formula of its first cell.
            const qsizetype at = r.type == kShrFmla ? 8 : 12;
            const int length = rd16(b, at);
            if (at + 2 + length > b.size())
                throw Failure{QStringLiteral("una formula va oltre il suo record")};
            Group g;
            g.range = {rd16(b, 0), rd8(b, 4), rd16(b, 2), rd8(b, 5)};
            g.tokens = b.mid(at + 2, length);
            g.array = r.type == kArray;
            g.host = lastFormula.first >= 0 ? lastFormula
                                            : std::pair(g.range.firstRow, g.range.firstColumn);
            spend();
            groups.push_back(g);
            break;
        }
        case kColInfo: {
            const int firstCol = rd16(b, 0);
            const int lastCol = std::min<int>(rd16(b, 2), Worksheet::kMaxColumns - 1);
            const int width = rd16(b, 4);
            const quint16 flags = rd16(b, 8);
            const bool hidden = flags & 0x0001;
            const bool set = (flags & 0x0002) || width != ws.defaultColumnWidth * 256;
            spend(std::max(lastCol - firstCol + 1, 0));
            for (int c = firstCol; c <= lastCol; ++c) {
                ws.columns[c].width = set ? width : -1;
                ws.columns[c].hidden = hidden;
            }
            break;
        }
        case kRow: {
            const int row = rd16(b, 0);
            const quint32 flags = rd32(b, 12);
            if (flags & 0x60)
                spend();
            if (flags & 0x40)
                ws.setRowHeight(row, rd16(b, 6) & 0x7FFF);
            if (flags & 0x20)
                ws.setRowHidden(row, true);
            break;
        }
        case kDefColWidth:
            ws.defaultColumnWidth = rd16(b, 0);
            break;
        case kDefaultRowHeight:
            ws.defaultRowHeight = rd16(b, 2);
            break;
        case kHeader:
        case kFooter:
            (r.type == kHeader ? ws.pageHeader : ws.pageFooter) =
                b.isEmpty() ? QString() : recordString(b, 0, false);
            break;
        case kLeftMargin:
            ws.page.leftMargin = rdDouble(b, 0);
            break;
        case kRightMargin:
            ws.page.rightMargin = rdDouble(b, 0);
            break;
        case kTopMargin:
            ws.page.topMargin = rdDouble(b, 0);
            break;
        case kBottomMargin:
            ws.page.bottomMargin = rdDouble(b, 0);
            break;
        case kHCenter:
            ws.page.centerHorizontally = rd16(b, 0) != 0;
            break;
        case kVCenter:
            ws.page.centerVertically = rd16(b, 0) != 0;
            break;
        case kPrintGridlines:
            ws.page.printGridlines = rd16(b, 0) != 0;
            break;
        case kPrintHeaders:
            ws.page.printHeadings = rd16(b, 0) != 0;
            break;
        case kSetup: {
            const quint16 flags = rd16(b, 10);
            if (!(flags & 0x04)) { // the printer values are there
                ws.page.paperSize = rd16(b, 0);
                ws.page.scale = rd16(b, 2);
                ws.page.landscape = !(flags & 0x02);
            }
            ws.page.headerMargin = rdDouble(b, 16);
            ws.page.footerMargin = rdDouble(b, 24);
            break;
        }
        case kProtect:
            ws.protectedSheet = rd16(b, 0) != 0;
            break;
        case kHorizontalPageBreaks: {
            const int n = rd16(b, 0);
            spend(n);
            for (int i = 0; i < n; ++i)
                ws.rowBreaks.insert(rd16(b, 2 + i * 6));
            break;
        }
        case kWindow2: {
            const quint16 flags = rd16(b, 0);
            ws.showGridlines = flags & 0x0002;
            frozen = flags & 0x0008;
            break;
        }
        case kScl: {
            const int num = rd16(b, 0), den = rd16(b, 2);
            if (den > 0)
                ws.zoom = std::clamp(num * 100 / den, 10, 400);
            break;
        }
        case kPane:
            if (frozen) {
                ws.frozenColumns = std::min<int>(rd16(b, 0), Worksheet::kMaxColumns);
                ws.frozenRows = rd16(b, 2);
            }
            break;
        default:
            break;
        }
    }
}

void BookReader::names() {
    const xlsformula::DecompileContext context = decompileContext();
    // The areas of a built-in name: one reference, or the union of two.
    auto areas = [&](const QByteArray& t) {
        std::vector<CellRange> out;
        qsizetype i = 0;
        while (i < t.size()) {
            const quint8 ptg = quint8(t[i]);
            if ((ptg | 0x60) == 0x7B && i + 11 <= t.size()) { // an area on a sheet
                out.push_back(
                    {rd16(t, i + 3), rd16(t, i + 7) & 0xFF, rd16(t, i + 5), rd16(t, i + 9) & 0xFF});
                i += 11;
            } else if ((ptg | 0x60) == 0x7A && i + 7 <= t.size()) { // one cell
                out.push_back(
                    {rd16(t, i + 3), rd16(t, i + 5) & 0xFF, rd16(t, i + 3), rd16(t, i + 5) & 0xFF});
                i += 7;
            } else if ((ptg | 0x60) == 0x69 && i + 3 <= t.size()) {
                i += 3;
            } else if (ptg == 0x10) {
                i += 1;
            } else {
                break;
            }
        }
        return out;
    };
    for (const Name& n : m_names) {
        if (n.builtIn == kPrintAreaName || n.builtIn == kPrintTitlesName) {
            auto it = m_sheetOfBound.find(n.sheet);
            if (it == m_sheetOfBound.end())
                continue;
            Worksheet& ws = m_book.sheet(it->second);
            const auto list = areas(n.tokens);
            for (const CellRange& r : list) {
                if (r.firstRow > r.lastRow || r.firstColumn > r.lastColumn)
                    continue;
                if (n.builtIn == kPrintAreaName) {
                    ws.printArea = r;
                    break;
                }
                if (r.firstColumn == 0 && r.lastColumn == Worksheet::kMaxColumns - 1)
                    ws.printTitleRows = LineSpan{r.firstRow, r.lastRow};
                else if (r.firstRow == 0 && r.lastRow == Worksheet::kMaxRows - 1)
                    ws.printTitleColumns = LineSpan{r.firstColumn, r.lastColumn};
            }
            continue;
        }
        if (n.builtIn || n.function || n.name.isEmpty())
            continue;
        DefinedName d;
        d.name = n.name;
        d.hidden = n.hidden;
        auto it = m_sheetOfBound.find(n.sheet);
        d.sheet = it == m_sheetOfBound.end() ? -1 : it->second;
        d.formula = xlsformula::decompile(n.tokens, context).value_or(QStringLiteral("#REF!"));
        m_book.names.push_back(d);
    }
}

Workbook BookReader::run() {
    globals();
    // Fonts and number formats of the cell formats, now that all are read.
    for (std::size_t i = 0; i < m_xfs.size(); ++i) {
        const auto [font, fmt] = m_rawXfs[i];
        const std::size_t f = font < 4 ? font : font - 1;
        if (font != 4 && f < m_fonts.size()) {
            m_xfs[i].font = m_fonts[f].font;
            m_xfs[i].font.color = color(m_fonts[f].color);
        }
        auto named = m_formats.find(fmt);
        const QString text = named != m_formats.end() ? named->second : builtInFormat(fmt);
        m_xfs[i].numberFormat = text.isEmpty() ? QStringLiteral("General") : text;
    }

    if (!m_fonts.empty()) {
        m_book.defaultFont = m_fonts[0].font;
        m_book.defaultFont.color = color(m_fonts[0].color);
    }
    m_book.sheets.clear();
    for (const Sheet& s : m_sheets)
        m_book.sheets.emplace_back(s.name);
    if (m_sheets.empty())
        throw Failure{QStringLiteral("la cartella non ha fogli di lavoro")};
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        sheet(int(i), m_sheets[i].at);
    names();
    auto active = m_sheetOfBound.find(m_activeBound);
    m_book.activeSheet = active == m_sheetOfBound.end() ? 0 : active->second;
    return std::move(m_book);
}

} // namespace

namespace {

// The workbook stream of a compound file, or nothing with the reason.
std::optional<QByteArray> workbookStream(const QByteArray& bytes, QString* error) {
    QString why;
    auto stream = compoundfile::readStream(bytes, QStringLiteral("Workbook"), &why);
    if (!stream) {
        QString ignored;
        if (compoundfile::readStream(bytes, QStringLiteral("Book"), &ignored))
            why = QStringLiteral("formato di Excel troppo vecchio (solo Excel 97 e successivi)");
        *error = why;
    }
    return stream;
}

std::optional<Workbook> fromStream(const QByteArray& stream, QString* error, QStringList* notes) {
    try {
        BookReader reader(stream);
        Workbook book = reader.run();
        if (notes)
            *notes = reader.notes();
        return book;
    } catch (const Failure& f) {
        *error = f.what;
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("il file chiede più memoria di quanta ce ne sia");
    }
    return std::nullopt;
}

} // namespace

std::optional<Workbook> XlsReader::fromBytes(const QByteArray& bytes, QString* error,
                                             QStringList* notes) {
    QString why;
    std::optional<Workbook> book;
    if (const auto stream = workbookStream(bytes, &why))
        book = fromStream(*stream, &why, notes);
    if (!book && error)
        *error = why;
    return book;
}

std::optional<Workbook> XlsReader::read(const QString& path, QString* error, QStringList* notes) {
    if (const QString why = textfile::notPlainFileReason(path); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("%1: file troppo grande").arg(path);
        return std::nullopt;
    }
    QString why;
    std::optional<Workbook> book;
    // The file's bytes are let go as soon as the workbook stream is out of them.
    std::optional<QByteArray> stream = workbookStream(file.readAll(), &why);
    file.close();
    if (stream)
        book = fromStream(*stream, &why, notes);
    if (!book && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return book;
}
