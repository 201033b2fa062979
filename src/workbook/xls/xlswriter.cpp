/*
 * Turns a Workbook into the BIFF8 record stream and wraps it in a compound file. toBytes compiles
 * the names first, then writes the sheets into streams of their own, which fills the shared Tables
 * and the list of add-in functions. Only then can the globals, which hold those tables, be
 * written; the sheets are appended after them and their positions patched into the BOUNDSHEET
 * records. Several numbers handed out early (cell formats, strings, names, sheet references) are
 * positions in lists written later, so those lists may only grow at the end and must be written in
 * the same order. A formula that cannot be compiled does not stop the save: it adds a warning.
 */
#include "workbook/xls/xlswriter.h"

#include "core/safewrite.h"
#include "workbook/workbook.h"
#include "workbook/xls/compoundfile.h"
#include "workbook/xls/xlsdrawing.h"
#include "workbook/xls/xlsformula.h"
#include "workbook/xls/xlsrecords.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace xlsrecords;

namespace {

// Record bodies are built with these.
void add8(QByteArray& b, quint8 v) { b.append(char(v)); }
void add16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void add32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void addDouble(QByteArray& b, double v) {
    char c[8];
    qToLittleEndian(v, c);
    b.append(c, 8);
}
// Overwrites four bytes that already exist; the caller must make sure that at + 4 is not past the
// end.
void set32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// One character above 0xFF makes the whole string two-byte: é (0xE9) still fits in one byte, the
// euro sign (0x20AC) does not.
bool wide(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// The characters after the flags byte: one byte each when every character
// fits, else two.
void addChars(QByteArray& b, QStringView s, bool twoBytes) {
    // With twoBytes false the high byte is dropped, so the flag has to come from wide() on the
    // same text.
    for (QChar c : s) {
        if (twoBytes)
            add16(b, c.unicode());
        else
            add8(b, quint8(c.unicode()));
    }
}

// A string with a one-byte length (sheet and font names).
void addShortString(QByteArray& b, const QString& text) {
    // Cut before measuring, so that the length fits its byte and the width is judged only on the
    // characters written.
    const QString s = text.left(255);
    const bool w = wide(s);
    add8(b, quint8(s.size()));
    add8(b, w ? 1 : 0);
    addChars(b, s, w);
}

// A string with a two-byte length.
void addString(QByteArray& b, const QString& text) {
    // The length counts UTF-16 units, not bytes: a wide string of 10 characters writes 10 and then
    // 20 bytes.
    const QString s = text.left(32767);
    const bool w = wide(s);
    add16(b, quint16(s.size()));
    add8(b, w ? 1 : 0);
    addChars(b, s, w);
}

// The file as it grows: records appended one after the other.
class Stream {
public:
    // The length field has 16 bits and nothing is split here, so the body must already have a
    // legal size. Strings that may outgrow one record go through Continued.
    void record(quint16 type, const QByteArray& body) {
        add16(m_bytes, type);
        add16(m_bytes, quint16(body.size()));
        m_bytes += body;
    }
    qsizetype size() const { return m_bytes.size(); }
    QByteArray& bytes() { return m_bytes; }

    // A record whose strings may run on into CONTINUE records: a string cut
    // in two repeats its flags byte at the start of the next record.
    class Continued {
    public:
        // The open record lives in m_body and reaches the stream only when it is closed. Nothing
        // else may be recorded in the same stream while this object lives.
        Continued(Stream& s, quint16 type) : m_s(s) { begin(type); }
        // The last record is written here, which is why the callers limit the object's life with a
        // scope.
        ~Continued() { finish(); }

        // The bytes go whole into one record, the next one if they do not fit, so they must not be
        // longer than kMaxRecord.
        void add(const QByteArray& fixed) {
            if (room() < fixed.size())
                begin(kContinue);
            m_body += fixed;
        }
        // Stream position where the next string starts and its offset from
        // the start of its record.
        qsizetype stringStart(qsizetype headerSize) {
            // The 2 is one wide character. The test is at least as strict as the one in addString,
            // so with a header of 3 the string that follows does start at the reported place and
            // does not move to a new record.
            if (room() < headerSize + 2)
                begin(kContinue);
            // The open record is not in the stream yet: its header will start at m_s.size(). With
            // 100 bytes in the stream and 8 in the body the string starts at 100 + 4 + 8 = 112.
            return m_s.size() + 4 + m_body.size();
        }
        qsizetype recordOffset() const { return 4 + m_body.size(); }
        void addString(const QString& text) {
            const QString s = text.left(32767);
            const bool w = wide(s);
            const int unit = w ? 2 : 1;
            // The length, the flags and the first character stay together in one record; only the
            // characters after them may be cut off.
            if (room() < 3 + unit)
                begin(kContinue);
            // This is the length of the whole string, also when its characters go on in later
            // records.
            add16(m_body, quint16(s.size()));
            add8(m_body, w ? 1 : 0);
            qsizetype done = 0;
            while (done < s.size()) {
                // Whole characters only: with 5 bytes left a wide string takes 2 characters and
                // leaves one byte unused. A one-byte string of 10000 characters in a fresh record
                // puts 8221 after its 3 header bytes, and the other 1779 follow the repeated flags
                // byte in a CONTINUE record.
                qsizetype fit = room() / unit;
                if (fit == 0) {
                    begin(kContinue);
                    add8(m_body, w ? 1 : 0);
                    fit = room() / unit;
                }
                const qsizetype n = std::min(fit, s.size() - done);
                addChars(m_body, QStringView(s).mid(done, n), w);
                done += n;
            }
        }

    private:
        qsizetype room() const { return kMaxRecord - m_body.size(); }
        void begin(quint16 type) {
            // The record before is closed first, so that its header carries its final length.
            finish();
            m_type = type;
            m_open = true;
        }
        void finish() {
            // On the first begin() no record is open yet, and without this test an empty record of
            // type 0 would be written.
            if (m_open)
                m_s.record(m_type, m_body);
            m_body.clear();
            m_open = false;
        }
        Stream& m_s;
        quint16 m_type = 0;
        QByteArray m_body;
        bool m_open = false;
    };

private:
    QByteArray m_bytes;
};

// The kind is 0x0005 for the workbook globals and 0x0010 for a sheet; each of these parts opens
// with this record and closes with EOF.
QByteArray bof(quint16 kind) {
    QByteArray b;
    add16(b, 0x0600); // BIFF8
    add16(b, kind);
    add16(b, 0x0DBB); // build
    add16(b, 0x07CC); // year
    add32(b, 0);
    add32(b, 0x0006);
    return b;
}

QByteArray u16(quint16 v) {
    QByteArray b;
    add16(b, v);
    return b;
}

QByteArray f64(double v) {
    QByteArray b;
    addDouble(b, v);
    return b;
}

// The tables the cells share: fonts, number formats, cell formats, colours
// and strings.
class Tables {
public:
    // The standard font becomes font 0 and the format that uses it becomes the first cell format,
    // XF 15. Rows and columns below refer to that 15 directly, so this format must stay first.
    explicit Tables(const CellFont& standard) {
        m_fonts.push_back(standard);
        CellFormat normal;
        normal.font = standard;
        m_formats.push_back(normal);
        for (int i = 0; i < kPaletteSize; ++i)
            m_palette[i] = defaultPaletteColor(8 + i);
    }

    // The index of the cell format (XF) for the format; 15 is the default.
    quint16 xf(const CellFormat& f) {
        // Equal formats share one entry. The number can be used at once although the XF records
        // come later, because entries are only appended: the first format that differs from the
        // default gets 16.
        auto it = std::find(m_formats.begin(), m_formats.end(), f);
        if (it == m_formats.end()) {
            m_formats.push_back(f);
            it = m_formats.end() - 1;
        }
        return quint16(15 + (it - m_formats.begin()));
    }

    // Counts each use but stores each text once: a text in three cells adds 3 to m_sstRefs and one
    // entry to m_strings. The SST record gives both totals.
    quint32 sst(const QString& s) {
        ++m_sstRefs;
        auto it = m_sstIndex.find(s);
        if (it != m_sstIndex.end())
            return it->second;
        const quint32 index = quint32(m_strings.size());
        m_strings.push_back(s);
        m_sstIndex.emplace(s, index);
        return index;
    }

    void writeFontsFormatsXfs(Stream& out);
    void writeSst(Stream& out);

private:
    quint16 fontIndex(const CellFont& f) {
        auto it = std::find(m_fonts.begin(), m_fonts.end(), f);
        if (it == m_fonts.end()) {
            m_fonts.push_back(f);
            it = m_fonts.end() - 1;
        }
        // The font at k = 1 gets number 5, since the default font fills records 0 to 3 and 4 is
        // skipped.
        const int k = int(it - m_fonts.begin());
        return quint16(k == 0 ? 0 : k + 4); // index 4 does not exist in the file
    }
    quint16 numberFormat(const QString& f) {
        const int builtIn = builtInFormatIndex(f);
        // A built-in format needs no FORMAT record; the other ones are numbered from 164 in order
        // of first use.
        if (builtIn >= 0)
            return quint16(builtIn);
        auto it = std::find(m_customFormats.begin(), m_customFormats.end(), f);
        if (it == m_customFormats.end()) {
            m_customFormats.push_back(f);
            it = m_customFormats.end() - 1;
        }
        return quint16(164 + (it - m_customFormats.begin()));
    }
    // Gives a palette index from 8 to 63, or the automatic colour for an invalid one. It may
    // replace palette entries, so every call has to come before the PALETTE record is written.
    quint16 color(const QColor& c) {
        if (!c.isValid())
            return kAutomaticColor;
        // The palette entries have a zero alpha byte while rgb() sets it to 0xFF; without the mask
        // no colour would match.
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        for (int i = 0; i < kPaletteSize; ++i)
            if (m_palette[i] == rgb) {
                // Marked as used, so that a later colour does not overwrite an entry that a font
                // already refers to.
                m_used[i] = true;
                return quint16(8 + i);
            }
        // A colour not in the palette takes the last entry nobody uses.
        for (int slot = kPaletteSize - 1; slot >= 0; --slot)
            if (!m_used[slot]) {
                // The entry now holds the new colour, so the next font with the same colour finds
                // it in the search above and takes no second entry.
                m_used[slot] = true;
                m_palette[slot] = rgb;
                m_changed = true;
                return quint16(8 + slot);
            }
        // The palette is full: the nearest entry.
        int best = 0;
        // Below zero means that no entry has been measured yet. The distance is the sum of the
        // squared differences of red, green and blue: 10 off in red and 5 in blue gives 125. On a
        // tie the lower index stays.
        long bestDistance = -1;
        for (int i = 0; i < kPaletteSize; ++i) {
            const QColor p = QColor::fromRgb(m_palette[i]);
            const long d = long(p.red() - c.red()) * (p.red() - c.red()) +
                           long(p.green() - c.green()) * (p.green() - c.green()) +
                           long(p.blue() - c.blue()) * (p.blue() - c.blue());
            if (bestDistance < 0 || d < bestDistance)
                best = i, bestDistance = d;
        }
        return quint16(8 + best);
    }

    std::vector<CellFont> m_fonts;
    std::vector<CellFormat> m_formats; // XF 15 onwards
    std::vector<QString> m_customFormats;
    // Entry i is colour index 8 + i in the file.
    QRgb m_palette[kPaletteSize];
    // Set once an entry differs from the default palette; only then is a PALETTE record needed.
    bool m_changed = false;
    bool m_used[kPaletteSize] = {};
    std::vector<QString> m_strings;
    std::map<QString, quint32> m_sstIndex;
    quint32 m_sstRefs = 0;
};

// Call this after the last call of xf(): a format added later would have a number but no XF
// record.
void Tables::writeFontsFormatsXfs(Stream& out) {
    // Colours and fonts are only known once every format is: resolve first.
    std::vector<quint16> xfFont, xfFormat;
    // fontIndex() fills m_fonts, which the colour loop below then walks, and numberFormat() fills
    // m_customFormats for the FORMAT records. Writing any of these records before the loops would
    // miss entries.
    for (const CellFormat& f : m_formats) {
        xfFont.push_back(fontIndex(f.font));
        xfFormat.push_back(numberFormat(f.numberFormat));
    }
    std::vector<quint16> fontColor;
    for (const CellFont& f : m_fonts)
        fontColor.push_back(color(f.color));

    auto fontRecord = [&](std::size_t k) {
        const CellFont& f = m_fonts[k];
        QByteArray b;
        // The height is in twentieths of a point, so the limits are 1 point and about 409 points.
        add16(b, quint16(std::clamp(f.height, 20, 8191)));
        // The first bit is the old place of bold, which some readers still use.
        add16(b, quint16((f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0) | (f.strikeout ? 0x08 : 0)));
        add16(b, fontColor[k]);
        add16(b, f.bold ? 700 : 400);
        add16(b, 0);                  // no super- or subscript
        add8(b, f.underline ? 1 : 0); // single underline
        add8(b, 0);                   // family
        add8(b, 0);                   // character set
        add8(b, 0);
        addShortString(b, f.name.isEmpty() ? QStringLiteral("Arial") : f.name);
        out.record(kFont, b);
    };
    // The default font is written four times so that the next record is number 5, as fontIndex()
    // expects.
    for (int i = 0; i < 4; ++i)
        fontRecord(0);
    for (std::size_t k = 1; k < m_fonts.size(); ++k)
        fontRecord(k);

    for (std::size_t k = 0; k < m_customFormats.size(); ++k) {
        QByteArray b;
        // The same numbering as in numberFormat(): both count from 164 in the order of
        // m_customFormats.
        add16(b, quint16(164 + k));
        addString(b, m_customFormats[k]);
        out.record(kFormat, b);
    }

    auto xfRecord = [&](quint16 font, quint16 format, bool style, const CellFormat& f) {
        QByteArray b;
        add16(b, font);
        add16(b, format);
        add16(b, style ? 0xFFF5 : 0x0001); // locked; styles have no parent
        // The horizontal alignment sits in the low bits, the wrap flag is 0x08 and the vertical
        // alignment starts at bit 4: horizontal 2, wrap on and vertical 1 give 0x1A. The enum
        // values go into the file as they are, so renumbering those enums would change what is
        // saved.
        add8(b, quint8(quint8(f.horizontal) | (f.wrap ? 0x08 : 0) | (quint8(f.vertical) << 4)));
        add8(b, 0);                   // rotation
        add8(b, 0);                   // indent
        add8(b, style ? 0x00 : 0xFC); // a cell format sets every attribute itself
        add32(b, 0);                  // no borders
        add32(b, 0);                  // no pattern
        add16(b, 0x20C0);             // pattern colours: automatic
        out.record(kXf, b);
    };
    // These fifteen style formats fill numbers 0 to 14, which is what puts the first cell format
    // at 15.
    for (int i = 0; i < 15; ++i)
        xfRecord(0, 0, true, m_formats[0]);
    for (std::size_t k = 0; k < m_formats.size(); ++k)
        xfRecord(xfFont[k], xfFormat[k], false, m_formats[k]);

    QByteArray style;
    add16(style, 0x8000); // built-in style of XF 0
    add8(style, 0);       // "Normal"
    add8(style, 0xFF);
    out.record(kStyle, style);

    // Written last, as the calls of color() above may have replaced entries. All 56 entries go
    // out, changed or not.
    if (m_changed) {
        QByteArray b;
        add16(b, kPaletteSize);
        for (QRgb c : m_palette) {
            add8(b, quint8(qRed(c)));
            add8(b, quint8(qGreen(c)));
            add8(b, quint8(qBlue(c)));
            add8(b, 0);
        }
        out.record(kPalette, b);
    }
}

void Tables::writeSst(Stream& out) {
    // At least 8 strings for each bucket, and more when needed to keep the buckets at 128 or
    // fewer: 1000 strings give 8, 2000 strings give 16 and so 125 buckets.
    const qsizetype perBucket = std::max<qsizetype>(8, (qsizetype(m_strings.size()) + 127) / 128);
    std::vector<std::pair<quint32, quint16>> buckets;
    {
        // The block around this object ends before EXTSST is recorded, so the last piece of the
        // SST is in the stream by then. A workbook without strings still gets an SST with two zero
        // counts.
        Stream::Continued sst(out, kSst);
        QByteArray head;
        add32(head, m_sstRefs);
        add32(head, quint32(m_strings.size()));
        sst.add(head);
        for (std::size_t i = 0; i < m_strings.size(); ++i) {
            if (qsizetype(i) % perBucket == 0) {
                // stringStart() must run before recordOffset(), since it may open a new record and
                // so change the offset. The position counts from the start of the globals, which
                // are also the start of the finished stream.
                const qsizetype at = sst.stringStart(3);
                buckets.emplace_back(quint32(at), quint16(sst.recordOffset()));
            }
            sst.addString(m_strings[i]);
        }
    }
    QByteArray ext;
    add16(ext, quint16(perBucket));
    for (const auto& [at, offset] : buckets) {
        add32(ext, at);
        add16(ext, offset);
        add16(ext, 0);
    }
    out.record(kExtSst, ext);
}

CellValue valueOf(const SheetCell& c) { return c.value; }

} // namespace

// The warnings are cleared at each call, so afterwards they describe this run alone.
QByteArray XlsWriter::toBytes() {
    m_warnings.clear();
    Tables tables(m_book.defaultFont);
    // A workbook without sheets is written with one empty sheet, so the sheet loops run to this
    // count and not to that of the workbook.
    const int sheetCount = std::max(1, m_book.sheetCount());

    // Names: the workbook's own first, then the built-in ones of each sheet.
    struct NameRecord {
        QString name;
        // When not zero this code is written in place of the name.
        quint8 builtIn = 0;
        // -1 means the whole workbook; the file stores the number plus one, so 0 there.
        int sheet = -1;
        bool hidden = false;
        QByteArray tokens;
    };
    std::vector<NameRecord> names;
    xlsformula::CompileContext nameContext;
    // The sheet's index serves as its sheet reference because EXTERNSHEET below lists one entry
    // for each sheet, in the same order.
    nameContext.sheetRef = [&](const QString& sheet) { return m_book.sheetIndex(sheet); };
    nameContext.nameIndex = [&](const QString& name) {
        // Numbers start at 1, with 0 for an unknown name. They match the NAME records because the
        // workbook's own names are stored first and in this order; of two names that differ only
        // in case the first is taken.
        for (std::size_t i = 0; i < m_book.names.size(); ++i)
            if (m_book.names[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i + 1);
        return 0;
    };
    // Functions newer than the format are named in the add-in SUPBOOK,
    // whose sheet reference entry comes after those of the sheets.
    std::vector<QString> addInNames;
    // Adds a function the first time a formula asks for it. With 3 sheets the sheet references are
    // 0 to 2, so the first function gives {3, 1}: the entry after the sheets and the first
    // external name.
    nameContext.addInName = [&](const QString& name) -> std::optional<xlsformula::ExternalName> {
        auto it = std::find_if(addInNames.begin(), addInNames.end(), [&](const QString& n) {
            return n.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == addInNames.end()) {
            addInNames.push_back(name);
            it = addInNames.end() - 1;
        }
        return xlsformula::ExternalName{sheetCount, int(it - addInNames.begin()) + 1};
    };
    // Copied before referenceClass is set, so that the setting holds for the names only. Both
    // contexts still fill the same addInNames, which the lambda holds by reference.
    xlsformula::CompileContext cellContext = nameContext;
    nameContext.referenceClass = true;
    for (const DefinedName& n : m_book.names) {
        QString error;
        auto tokens = xlsformula::compile(n.formula, nameContext, &error);
        if (!tokens) {
            // The name keeps a record with an error as its formula. Leaving it out would shift the
            // numbers that nameIndex() gives for the names after it.
            m_warnings << QStringLiteral("nome %1: %2").arg(n.name, error);
            tokens = QByteArray(1, char(0x1C)) + char(0x17); // #REF!
        }
        names.push_back({n.name, 0, n.sheet, n.hidden, *tokens});
    }
    // One area on one sheet, 11 bytes in all: the token, the sheet reference, both rows and then
    // both columns.
    auto area3d = [](int sheet, int r1, int r2, int c1, int c2) {
        QByteArray t;
        add8(t, 0x3B);
        add16(t, quint16(sheet));
        add16(t, quint16(r1));
        add16(t, quint16(r2));
        add16(t, quint16(c1));
        add16(t, quint16(c2));
        return t;
    };
    for (int s = 0; s < m_book.sheetCount(); ++s) {
        const Worksheet& ws = m_book.sheet(s);
        if (ws.printArea) {
            const CellRange& r = *ws.printArea;
            names.push_back({QString(), kPrintAreaName, s, false,
                             area3d(s, r.firstRow, r.lastRow, r.firstColumn, r.lastColumn)});
        }
        if (ws.printTitleRows || ws.printTitleColumns) {
            QByteArray t;
            QByteArray columns, rows;
            // Title columns are stored as an area over all rows, and title rows below as one over
            // all columns.
            if (ws.printTitleColumns)
                columns = area3d(s, 0, Worksheet::kMaxRows - 1, ws.printTitleColumns->first,
                                 ws.printTitleColumns->last);
            if (ws.printTitleRows)
                rows = area3d(s, ws.printTitleRows->first, ws.printTitleRows->last, 0,
                              Worksheet::kMaxColumns - 1);
            if (!columns.isEmpty() && !rows.isEmpty()) {
                add8(t, 0x29); // the union of the two, as one sub-expression
                // The length covers both areas and the union token after them: 11 + 11 + 1 = 23.
                add16(t, quint16(columns.size() + rows.size() + 1));
                t += columns + rows;
                add8(t, 0x10);
            } else {
                // At most one of the two is filled here, so the sum is simply that one.
                t = columns + rows;
            }
            names.push_back({QString(), kPrintTitlesName, s, false, t});
        }
    }

    // The sheets' records come first in memory: they fill the shared tables
    // that the globals then write.
    std::vector<QByteArray> sheetBodies;
    int drawing = 0; // the drawings are numbered over the sheets that have objects
    for (int s = 0; s < sheetCount; ++s) {
        const Worksheet empty;
        const Worksheet& ws = m_book.sheetCount() > 0 ? m_book.sheet(s) : empty;
        Stream st;
        st.record(kBof, bof(0x0010));
        st.record(kCalcMode, u16(1));
        st.record(kCalcCount, u16(100));
        st.record(kRefMode, u16(1));
        st.record(kIteration, u16(0));
        st.record(kDelta, f64(0.001));
        st.record(kSaveRecalc, u16(1));
        st.record(kPrintHeaders, u16(ws.page.printHeadings ? 1 : 0));
        st.record(kPrintGridlines, u16(ws.page.printGridlines ? 1 : 0));
        st.record(kGridSet, u16(1));
        st.record(kGuts, QByteArray(8, '\0'));
        {
            QByteArray b;
            add16(b, 0);
            add16(b, quint16(std::clamp(ws.defaultRowHeight, 1, 8192)));
            st.record(kDefaultRowHeight, b);
        }
        st.record(kWsBool, u16(0x04C1));
        if (!ws.rowBreaks.empty()) {
            QByteArray b;
            std::vector<int> breaks;
            // The breaks are filtered into a list first, because the count stands before the
            // entries. A break at row 0 is dropped, as no row lies above it.
            for (int r : ws.rowBreaks)
                if (r > 0 && r < Worksheet::kMaxRows && breaks.size() < 1026)
                    breaks.push_back(r);
            add16(b, quint16(breaks.size()));
            for (int r : breaks) {
                add16(b, quint16(r));
                add16(b, 0);
                add16(b, 255);
            }
            st.record(kHorizontalPageBreaks, b);
        }
        for (auto [type, text] : {std::pair{kHeader, ws.pageHeader}, {kFooter, ws.pageFooter}}) {
            QByteArray b;
            // Without a text the record is still written, with an empty body.
            if (!text.isEmpty())
                addString(b, text.left(255));
            st.record(type, b);
        }
        st.record(kHCenter, u16(ws.page.centerHorizontally ? 1 : 0));
        st.record(kVCenter, u16(ws.page.centerVertically ? 1 : 0));
        st.record(kLeftMargin, f64(ws.page.leftMargin));
        st.record(kRightMargin, f64(ws.page.rightMargin));
        st.record(kTopMargin, f64(ws.page.topMargin));
        st.record(kBottomMargin, f64(ws.page.bottomMargin));
        {
            QByteArray b;
            add16(b, quint16(ws.page.paperSize));
            add16(b, quint16(std::clamp(ws.page.scale, 10, 400)));
            add16(b, 1); // first page number
            add16(b, 1); // fit to one page wide
            add16(b, 1);
            add16(b, ws.page.landscape ? 0x0000 : 0x0002);
            add16(b, 600);
            add16(b, 600);
            addDouble(b, ws.page.headerMargin);
            addDouble(b, ws.page.footerMargin);
            add16(b, 1);
            st.record(kSetup, b);
        }
        if (ws.protectedSheet)
            st.record(kProtect, u16(1));
        st.record(kDefColWidth, u16(quint16(std::clamp(ws.defaultColumnWidth, 0, 255))));

        // Column widths, neighbours alike folded into one record.
        for (auto it = ws.columns.begin(); it != ws.columns.end();) {
            const int first = it->first;
            const Worksheet::ColumnInfo info = it->second;
            int last = first;
            auto next = std::next(it);
            // Columns 2, 3 and 4 with the same settings become one record from 2 to 4; a missing
            // column or a different setting ends the run.
            while (next != ws.columns.end() && next->first == last + 1 && next->second == info) {
                last = next->first;
                ++next;
            }
            // A run with neither a width nor the hidden flag needs no record. A run that goes past
            // the last column is cut, and one that starts there is skipped.
            if (first < Worksheet::kMaxColumns && (info.width >= 0 || info.hidden)) {
                QByteArray b;
                add16(b, quint16(first));
                add16(b, quint16(std::min(last, Worksheet::kMaxColumns - 1)));
                // Widths are in 1/256 of a character while the default counts whole characters: a
                // default of 8 gives 2048.
                add16(b, quint16(info.width >= 0 ? info.width : ws.defaultColumnWidth * 256));
                // The default cell format for the cells of these columns.
                add16(b, 15);
                // The second bit says the width was set rather than taken from the default.
                add16(b, quint16((info.hidden ? 0x0001 : 0) | (info.width >= 0 ? 0x0002 : 0)));
                add16(b, 0);
                st.record(kColInfo, b);
            }
            it = next;
        }

        // Rows that hold a cell or have a size of their own.
        std::map<int, std::pair<int, int>> rowSpan; // row -> first, last column
        for (const auto& [key, cell] : ws.cells()) {
            // The same test stands in the loop that writes the cells, and the two must stay alike:
            // a cell written there but skipped here could lie in a row without a ROW record or
            // outside DIMENSIONS.
            if (cell.value.isEmpty() && !cell.isFormula() && cell.format == CellFormat{})
                continue;
            const int r = Worksheet::rowOf(key), c = Worksheet::columnOf(key);
            // A new row starts with this column as both ends; for a known row the two lines below
            // widen the span.
            auto [span, added] = rowSpan.try_emplace(r, c, c);
            span->second.first = std::min(span->second.first, c);
            span->second.second = std::max(span->second.second, c);
        }
        // The span (0, -1) marks a row that has a size but no cells. try_emplace leaves the span
        // of a row with cells as it is.
        for (const auto& [r, info] : ws.rows)
            if ((info.height >= 0 || info.hidden) && r < Worksheet::kMaxRows)
                rowSpan.try_emplace(r, 0, -1);
        {
            QByteArray b;
            int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
            bool any = false;
            // The map runs by rising row, so the first row with cells is the top one and the last
            // one seen the bottom one. Rows that only have a size do not count.
            for (const auto& [r, span] : rowSpan) {
                if (span.second < span.first)
                    continue;
                if (!any)
                    firstRow = r, firstCol = span.first, lastCol = span.second, any = true;
                lastRow = r;
                firstCol = std::min(firstCol, span.first);
                lastCol = std::max(lastCol, span.second);
            }
            // The ends are one past the last row and column: cells in B3:D10 give rows 2 and 10,
            // columns 1 and 4. A sheet without cells gives four zeros.
            add32(b, quint32(any ? firstRow : 0));
            add32(b, quint32(any ? lastRow + 1 : 0));
            add16(b, quint16(any ? firstCol : 0));
            add16(b, quint16(any ? lastCol + 1 : 0));
            add16(b, 0);
            st.record(kDimensions, b);
        }

        const Worksheet::CellMap& cells = ws.cells();
        // This moves only forward across all the blocks, which relies on cells() running by rising
        // row.
        auto cellIt = cells.begin();
        for (auto blockIt = rowSpan.begin(); blockIt != rowSpan.end();) {
            // Rows go in blocks of 32: their ROW records, then their cells.
            const int blockEnd = (blockIt->first / 32 + 1) * 32;
            auto it = blockIt;
            for (; it != rowSpan.end() && it->first < blockEnd; ++it) {
                const int r = it->first;
                const auto info = ws.rows.count(r) ? ws.rows.at(r) : Worksheet::RowInfo{};
                QByteArray b;
                add16(b, quint16(r));
                add16(b, quint16(it->second.second >= it->second.first ? it->second.first : 0));
                add16(b,
                      quint16(it->second.second >= it->second.first ? it->second.second + 1 : 0));
                add16(b, quint16(info.height >= 0 ? info.height : ws.defaultRowHeight) & 0x7FFF);
                add16(b, 0);
                add16(b, 0);
                // 0x20 hides the row, 0x40 says that the height was set by hand, and the upper
                // half holds the default cell format 15.
                add32(b, 0x0100 | (info.hidden ? 0x20 : 0) | (info.height >= 0 ? 0x40 : 0) |
                             (quint32(15) << 16));
                st.record(kRow, b);
            }
            for (; cellIt != cells.end() && Worksheet::rowOf(cellIt->first) < blockEnd; ++cellIt) {
                const SheetCell& cell = cellIt->second;
                const quint16 r = quint16(Worksheet::rowOf(cellIt->first));
                const quint16 c = quint16(Worksheet::columnOf(cellIt->first));
                if (cell.value.isEmpty() && !cell.isFormula() && cell.format == CellFormat{})
                    continue;
                const quint16 xf = tables.xf(cell.format);
                QByteArray b;
                // Every kind of cell record starts with these six bytes: row, column and cell
                // format.
                add16(b, r);
                add16(b, c);
                add16(b, xf);
                if (cell.isFormula()) {
                    QString error;
                    const auto tokens = xlsformula::compile(cell.formula, cellContext, &error);
                    if (tokens) {
                        const CellValue& v = cell.value;
                        // The last value takes 8 bytes. A number fills them as a double; the other
                        // kinds put a type code in the first byte and 0xFFFF in the last two,
                        // which tells them from a number.
                        switch (v.type) {
                        case CellValue::Type::Number:
                            addDouble(b, v.number);
                            break;
                        case CellValue::Type::Text:
                            // Type 0 says that the text follows in a STRING record; an empty text
                            // has type 3 and no such record.
                            add8(b, v.text.isEmpty() ? 3 : 0);
                            b.append(5, '\0');
                            add16(b, 0xFFFF);
                            break;
                        case CellValue::Type::Boolean:
                        case CellValue::Type::Error:
                            add8(b, v.type == CellValue::Type::Boolean ? 1 : 2);
                            add8(b, 0);
                            add8(b, v.type == CellValue::Type::Boolean
                                        ? (v.boolean ? 1 : 0)
                                        : CellValue::fileCode(v.error));
                            b.append(3, '\0');
                            add16(b, 0xFFFF);
                            break;
                        case CellValue::Type::Empty:
                            add8(b, 3); // an empty text
                            b.append(5, '\0');
                            add16(b, 0xFFFF);
                            break;
                        }
                        add16(b, 0x0002); // work it out again on opening
                        add32(b, 0);
                        add16(b, quint16(tokens->size()));
                        b += *tokens;
                        st.record(kFormula, b);
                        if (v.type == CellValue::Type::Text && !v.text.isEmpty()) {
                            // STRING has to come right after its formula. The object ends with
                            // this block, so the record is written before the loop goes on to the
                            // next cell.
                            Stream::Continued str(st, kString);
                            str.addString(v.text);
                        }
                        continue;
                    }
                    // The formula is given up and the cell falls through to the code below, which
                    // saves its last value as a constant. The body still holds only the six common
                    // bytes, as nothing is added before the tokens are known.
                    m_warnings << QStringLiteral("%1!%2: %3")
                                      .arg(ws.name(), CellRange::cellName(r, c), error);
                }
                const CellValue v = valueOf(cell);
                switch (v.type) {
                // A cell that has only a format, or a formula that failed and had no value.
                case CellValue::Type::Empty:
                    st.record(kBlank, b);
                    break;
                case CellValue::Type::Number:
                    addDouble(b, v.number);
                    st.record(kNumber, b);
                    break;
                case CellValue::Type::Text:
                    // Cut here as addString() does later, so that the table is searched by the
                    // text that really goes into the file.
                    add32(b, tables.sst(v.text.left(32767)));
                    st.record(kLabelSst, b);
                    break;
                case CellValue::Type::Boolean:
                case CellValue::Type::Error:
                    // The value comes first and its kind second, 0 for a boolean and 1 for an
                    // error. In the formula result above the kind comes first and the codes are 1
                    // and 2.
                    add8(b, v.type == CellValue::Type::Boolean ? (v.boolean ? 1 : 0)
                                                               : CellValue::fileCode(v.error));
                    add8(b, v.type == CellValue::Type::Boolean ? 0 : 1);
                    st.record(kBoolErr, b);
                    break;
                }
            }
            blockIt = it;
        }
        // Cells of rows past the last block are none: every cell row is in rowSpan.

        if (!ws.objects.empty()) {
            // Counts only sheets with objects, in sheet order; the drawing group in the globals
            // lists its counts in the same order.
            ++drawing;
            if (int(ws.objects.size()) > xlsdrawing::kMaxObjects)
                m_warnings << QStringLiteral("Il foglio %1 ha più di %2 oggetti: i successivi non "
                                             "sono stati salvati.")
                                  .arg(ws.name())
                                  .arg(xlsdrawing::kMaxObjects);
            for (const xlsdrawing::Record& r : xlsdrawing::sheetRecords(ws, drawing))
                st.record(r.type, r.body);
        }
        {
            const bool frozen = ws.frozenRows > 0 || ws.frozenColumns > 0;
            QByteArray b;
            quint16 flags = 0x00B4; // row and column headings, zeros, default colours, outline
            if (ws.showGridlines)
                flags |= 0x0002;
            // Announces the frozen panes, whose sizes follow in the PANE record below.
            if (frozen)
                flags |= 0x0108;
            // Marks the sheet as selected and shown.
            if (s == m_book.activeSheet)
                flags |= 0x0600;
            add16(b, flags);
            add16(b, 0);
            add16(b, 0);
            add16(b, 64);
            add16(b, 0);
            add16(b, 0);
            add16(b, 0);
            add32(b, 0);
            st.record(kWindow2, b);
            if (ws.zoom != 100) {
                QByteArray z;
                // The zoom is a fraction over 100, so 75 is written as 75/100; without the record
                // the sheet shows at full size.
                add16(z, quint16(std::clamp(ws.zoom, 10, 400)));
                add16(z, 100);
                st.record(kScl, z);
            }
            if (frozen) {
                QByteArray p;
                // First the number of frozen columns and rows, then the first row and the first
                // column of the part that scrolls, in the opposite order: 1 row and 2 columns give
                // 2, 1, 1, 2.
                add16(p, quint16(ws.frozenColumns));
                add16(p, quint16(ws.frozenRows));
                add16(p, quint16(ws.frozenRows));
                add16(p, quint16(ws.frozenColumns));
                // The active pane is the one that scrolls: 0 at the lower right when both are
                // frozen, 2 below frozen rows, 1 to the right of frozen columns.
                add8(p, ws.frozenRows > 0 && ws.frozenColumns > 0 ? 0 : ws.frozenRows > 0 ? 2 : 1);
                add8(p, 0);
                st.record(kPane, p);
            }
        }
        st.record(kEof, QByteArray());
        sheetBodies.push_back(st.bytes());
    }

    // The workbook globals.
    Stream out;
    out.record(kBof, bof(0x0005));
    out.record(kCodePage, u16(1200));
    {
        QByteArray b;
        add16(b, 0x0168);
        add16(b, 0x001E);
        add16(b, 0x3A5C);
        add16(b, 0x23BE);
        add16(b, 0x0038);
        // Kept within the sheets that are written, so that the window opens on one that exists.
        add16(b, quint16(std::clamp(m_book.activeSheet, 0, sheetCount - 1)));
        add16(b, 0);
        add16(b, 1);
        add16(b, 0x0258);
        out.record(kWindow1, b);
    }
    out.record(kDateMode, u16(m_book.date1904 ? 1 : 0));
    out.record(kPrecision, u16(1));
    out.record(kBookBool, u16(0));
    // Possible only now: the loop over the sheets has handed out all the cell formats.
    tables.writeFontsFormatsXfs(out);

    std::vector<qsizetype> sheetOffsetAt;
    for (int s = 0; s < sheetCount; ++s) {
        QByteArray b;
        add32(b, 0); // set below, once the sheets' places are known
        add8(b, 0);  // visible
        add8(b, 0);  // worksheet
        addShortString(b, m_book.sheetCount() > 0 ? m_book.sheet(s).name().left(31)
                                                  : QStringLiteral("Foglio1"));
        // The offset is the first field of the body, after 4 bytes of header: with 500 bytes
        // written so far it lies at 504.
        sheetOffsetAt.push_back(out.size() + 4);
        out.record(kBoundSheet, b);
    }
    {
        QByteArray b;
        // This SUPBOOK is number 0 and that of the add-in functions number 1; the entries of
        // EXTERNSHEET refer to them by these numbers.
        add16(b, quint16(sheetCount));
        add16(b, 0x0401); // this workbook
        out.record(kSupBook, b);
        if (!addInNames.empty()) {
            QByteArray a;
            add16(a, 1);
            add16(a, kAddInSupBook);
            out.record(kSupBook, a);
            // In the order of first use, which gives each function the number that addInName()
            // returned.
            for (const QString& name : addInNames) {
                QByteArray e;
                add16(e, 0); // a plain name
                add32(e, 0);
                addShortString(e, name);
                add16(e, 2); // its formula: #REF!, as for every add-in function
                add8(e, 0x1C);
                add8(e, 0x17);
                out.record(kExternName, e);
            }
        }
        QByteArray x;
        // Each entry is a SUPBOOK with a first and a last sheet. Two sheets and some add-in
        // functions give 3 entries: (0, 0, 0), (0, 1, 1) and (1, kNoSheet, kNoSheet).
        add16(x, quint16(sheetCount + (addInNames.empty() ? 0 : 1)));
        for (int s = 0; s < sheetCount; ++s) {
            add16(x, 0);
            add16(x, quint16(s));
            add16(x, quint16(s));
        }
        if (!addInNames.empty()) {
            add16(x, 1);
            add16(x, kNoSheet);
            add16(x, kNoSheet);
        }
        out.record(kExternSheet, x);
    }
    // The order of the list must be kept, as compiled formulas refer to a name by its position.
    for (const NameRecord& n : names) {
        QByteArray b;
        add16(b, quint16((n.hidden ? 0x0001 : 0) | (n.builtIn ? 0x0020 : 0)));
        add8(b, 0);
        const QString text = n.builtIn ? QString(QChar(n.builtIn)) : n.name.left(255);
        const bool w = wide(text);
        // The length and the flags byte lie apart in this record, with other fields between them,
        // so addShortString() cannot write them.
        add8(b, quint8(text.size()));
        // The size of the formula stands here, but its tokens come after the characters of the
        // name.
        add16(b, quint16(n.tokens.size()));
        add16(b, 0);
        add16(b, quint16(n.sheet + 1));
        add32(b, 0);
        add8(b, w ? 1 : 0);
        addChars(b, text, w);
        b += n.tokens;
        out.record(kName, b);
    }
    {
        // One drawing for each sheet that has objects.
        std::vector<int> perDrawing;
        // The counts are cut to the same limit that the warning for the sheet names.
        for (int s = 0; s < m_book.sheetCount(); ++s)
            if (!m_book.sheet(s).objects.empty())
                perDrawing.push_back(
                    std::min(int(m_book.sheet(s).objects.size()), xlsdrawing::kMaxObjects));
        if (!perDrawing.empty())
            out.record(xlsdrawing::kMsoDrawingGroup, xlsdrawing::drawingGroup(perDrawing));
    }
    // The bucket positions inside are final, since from here on the globals only grow at the end.
    tables.writeSst(out);
    out.record(kEof, QByteArray());

    QByteArray& bytes = out.bytes();
    for (int s = 0; s < sheetCount; ++s) {
        // The current end of the stream is where this sheet's BOF will lie, so the offset is set
        // before the sheet is appended. With 3000 bytes of globals and a first sheet of 500 the
        // offsets are 3000 and 3500.
        set32(bytes, sheetOffsetAt[std::size_t(s)], quint32(bytes.size()));
        bytes += sheetBodies[std::size_t(s)];
    }
    return compoundfile::build(QStringLiteral("Workbook"), bytes);
}

// Formulas or objects that could not be kept are reported through the warnings that toBytes()
// collects, not through error or the result.
bool XlsWriter::write(const QString& path, QString* error) {
    // Every write and the sync checked before the rename: a full disk keeps
    // the earlier workbook.
    return safewrite::write(path, toBytes(), error);
}
