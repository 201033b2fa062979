/*
 * Turns a sheet's drawing objects into records of the binary workbook and back. On the way out
 * each object becomes a shape container, followed by an OBJ record and, for buttons and check
 * boxes, its caption; the containers are pieces of one nested structure that runs on from one
 * drawing record to the next. On the way in Reader::add collects the pieces, the OBJ bodies and
 * the captions in file order. Reader::objects then walks the joined structure and pairs shapes,
 * OBJ bodies and captions by position, so it must come after the sheet's last add. Charts and
 * lists have no form of their own when written: a description text carries their kind and source.
 */
#include "workbook/xls/xlsdrawing.h"

#include "workbook/worksheet.h"
#include "workbook/xls/xlsrecords.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>

namespace xlsdrawing {

namespace {

void put8(QByteArray& b, quint8 v) { b.append(char(v)); }
void put16(QByteArray& b, quint16 v) {
    put8(b, quint8(v & 0xFF));
    put8(b, quint8(v >> 8));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// An OfficeArt record header.
QByteArray header(quint16 version, quint16 instance, quint16 type, quint32 length) {
    QByteArray b;
    // The version takes the low four bits and the instance the twelve above: version 3 with
    // instance 5 gives 0x0053. Version 0xF marks a container.
    put16(b, quint16((version & 0x0F) | (instance << 4)));
    put16(b, type);
    put32(b, length);
    return b;
}

QByteArray atom(quint16 version, quint16 instance, quint16 type, const QByteArray& body) {
    // The length comes from the body itself, so it can't disagree with it; containers whose
    // content is spread over several records use header() instead.
    return header(version, instance, type, quint32(body.size())) + body;
}

constexpr quint16 kDggContainer = 0xF000;
constexpr quint16 kDgContainer = 0xF002;
constexpr quint16 kSpgrContainer = 0xF003;
constexpr quint16 kSpContainer = 0xF004;
constexpr quint16 kFdgg = 0xF006;
constexpr quint16 kFdg = 0xF008;
constexpr quint16 kFspgr = 0xF009;
constexpr quint16 kFsp = 0xF00A;
constexpr quint16 kFopt = 0xF00B;
constexpr quint16 kClientTextbox = 0xF00D;
constexpr quint16 kClientAnchor = 0xF010;
constexpr quint16 kClientData = 0xF011;

// Shape types and object types of the file.
constexpr quint16 kSptRectangle = 1;
constexpr quint16 kSptEllipse = 3;
constexpr quint16 kSptArc = 19;
constexpr quint16 kSptLine = 20;
constexpr quint16 kSptHostControl = 201;
constexpr quint16 kSptFreeform = 0;

// The type for the OBJ record. It must agree with kindOf, which turns it back on reading, apart
// from the kinds that fall to the default.
quint16 objectType(int kind) {
    switch (kind) {
    case DrawingObject::Line:
        return 1;
    case DrawingObject::Oval:
        return 3;
    case DrawingObject::Arc:
        return 4;
    case DrawingObject::Button:
        return 7;
    case DrawingObject::Polygon:
        return 9;
    case DrawingObject::CheckBox:
        return 11;
    default:
        return 2; // rectangles, and the charts and lists written as rectangles
    }
}

// The type for the shape container, parallel to objectType. The reader falls back on it when the
// OBJ type names no particular shape.
quint16 shapeType(int kind) {
    switch (kind) {
    case DrawingObject::Line:
        return kSptLine;
    case DrawingObject::Oval:
        return kSptEllipse;
    case DrawingObject::Arc:
        return kSptArc;
    case DrawingObject::Polygon:
        return kSptFreeform;
    case DrawingObject::Button:
    case DrawingObject::CheckBox:
        return kSptHostControl;
    default:
        return kSptRectangle;
    }
}

quint32 colourValue(const QColor& c) {
    // Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}
QColor colourOf(quint32 v) {
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

constexpr int kGeo = 21600; // the polygon's own coordinates

// The text by which the reader knows a chart or list again. It is empty for the other kinds, and
// without a source it is the prefix alone.
QString descriptionOf(const DrawingObject& o) {
    if (o.kind == DrawingObject::Chart)
        return QStringLiteral("verifex:chart ") + (o.source ? o.source->toText() : QString());
    if (o.kind == DrawingObject::DropDown)
        return QStringLiteral("verifex:list ") + (o.source ? o.source->toText() : QString());
    return QString();
}

// Builds the property table of a shape. A simple property keeps its value in the table; one with
// data of its own keeps the number of bytes there, and the data follows after the whole table. The
// ids are added in rising order.
QByteArray properties(const DrawingObject& o) {
    struct Prop {
        quint16 id;
        quint32 value;
        QByteArray complex;
    };
    std::vector<Prop> props;
    if (o.kind == DrawingObject::Polygon && o.points.size() >= 2) {
        props.push_back({0x0142, kGeo, {}}); // geoRight
        props.push_back({0x0143, kGeo, {}}); // geoBottom
        props.push_back({0x0144, 1, {}});    // closed lines
        QByteArray vertices;
        // At most 1000 points are written; further ones are dropped. The same n must serve the
        // vertices and the line count in the segments.
        const int n = int(std::min<std::size_t>(o.points.size(), 1000));
        // Heading of the array: elements used, elements allocated, bytes in each. Three points
        // make 6 + 3 * 8 = 30 bytes.
        put16(vertices, quint16(n));
        put16(vertices, quint16(n));
        put16(vertices, 8);
        for (int i = 0; i < n; ++i) {
            const QPointF& p = o.points[std::size_t(i)];
            // Points are fractions of the object's box: 0.5 becomes 10800, and anything outside 0
            // to 1 is pulled to the edge.
            put32(vertices, quint32(std::clamp(qRound(p.x() * kGeo), 0, kGeo)));
            put32(vertices, quint32(std::clamp(qRound(p.y() * kGeo), 0, kGeo)));
        }
        props.push_back({0x0145, quint32(vertices.size()), vertices});
        QByteArray segments;
        put16(segments, 4);
        put16(segments, 4);
        put16(segments, 2);
        put16(segments, 0x4000);         // move to the first point
        // The first point was used by the move, so a triangle has 2 lines here and the close draws
        // the third.
        put16(segments, quint16(n - 1)); // lines to the others
        put16(segments, 0x6001);         // close
        put16(segments, 0x8000);         // end
        props.push_back({0x0146, quint32(segments.size()), segments});
    }
    const bool shape = o.kind != DrawingObject::Button && o.kind != DrawingObject::CheckBox;
    if (shape) {
        const bool fill =
            o.fillColor.isValid() && o.kind != DrawingObject::Line && o.kind != DrawingObject::Arc;
        if (fill)
            props.push_back({0x0181, colourValue(o.fillColor), {}});
        // The upper half tells which flag is being set and the lower half gives its value. Without
        // the upper bit a reader would ignore the value, so "not filled" is stated too.
        props.push_back({0x01BF, fill ? 0x00100010u : 0x00100000u, {}}); // filled or not
        props.push_back(
            {0x01C0, colourValue(o.lineColor.isValid() ? o.lineColor : QColor(Qt::black)), {}});
        // There are 12700 file units to a point: width 2 is written as 25400, and the reader
        // divides by the same number.
        props.push_back({0x01CB, quint32(std::clamp(o.lineWidth, 0, 100) * 12700), {}});
        // Width 0 means no line, which takes this flag; the reader turns it back into width 0.
        props.push_back({0x01FF, o.lineWidth > 0 ? 0x00080008u : 0x00080000u, {}});
    }
    const QString description = descriptionOf(o);
    if (!description.isEmpty()) {
        QByteArray text;
        for (QChar c : description)
            put16(text, c.unicode());
        put16(text, 0);
        props.push_back({0x0381, quint32(text.size()), text});
    }
    props.push_back({0x03BF, 0x00080008, {}}); // printed
    QByteArray table;
    QByteArray complexData;
    for (const Prop& p : props) {
        // The top bit of the id says that the value is a length and that data follows the table.
        // The data must be joined in the order of the table, since a reader finds each piece only
        // by adding up the lengths.
        put16(table, quint16(p.id | (p.complex.isEmpty() ? 0 : 0x8000)));
        put32(table, p.value);
        complexData += p.complex;
    }
    // The instance field holds the number of properties, from which the reader works out where the
    // table ends.
    return atom(3, quint16(props.size()), kFopt, table + complexData);
}

// Writes the two corners, each as a cell and a part of that cell: 1024ths of the column's width
// and 256ths of the row's height.
QByteArray anchor(const DrawingObject& o) {
    auto split = [](double pos, int max, int parts) {
        const int whole = std::clamp(int(std::floor(pos)), 0, max);
        // A left edge of 2.5 gives column 2 and part 512. The limit of parts - 1 matters when
        // rounding reaches the next cell: 2.9999 would give 1024, and is held at 1023.
        const int part = std::clamp(int(std::lround((pos - whole) * parts)), 0, parts - 1);
        return std::pair{whole, part};
    };
    const auto [c1, dx1] = split(o.left, 255, 1024);
    const auto [r1, dy1] = split(o.top, 65535, 256);
    const auto [c2, dx2] = split(o.right, 255, 1024);
    const auto [r2, dy2] = split(o.bottom, 65535, 256);
    QByteArray b;
    put16(b, 0x0002); // moves with the cells, keeps its size
    put16(b, quint16(c1));
    put16(b, quint16(dx1));
    put16(b, quint16(r1));
    put16(b, quint16(dy1));
    put16(b, quint16(c2));
    put16(b, quint16(dx2));
    put16(b, quint16(r2));
    put16(b, quint16(dy2));
    return atom(0, 0, kClientAnchor, b);
}

bool hasCaption(const DrawingObject& o) {
    return o.kind == DrawingObject::Button || o.kind == DrawingObject::CheckBox;
}

// The OBJ body is a row of parts, each with an id, a length and that many bytes. The lengths are
// written by hand, so a changed field needs its length changed too: here 2 + 2 + 2 + 12 = 18.
QByteArray objRecord(const DrawingObject& o, int id) {
    QByteArray b;
    put16(b, 0x0015); // common object data
    put16(b, 18);
    put16(b, objectType(o.kind));
    put16(b, quint16(id));
    put16(b, 0x6011); // locked, printed, automatic fill and line
    b += QByteArray(12, '\0');
    if (o.kind == DrawingObject::CheckBox) {
        // The state is written twice, for readers that look at one part or at the other.
        put16(b, 0x000A); // check box; some readers take its state from here
        put16(b, 12);
        put16(b, o.checked ? 1 : 0);
        b += QByteArray(10, '\0');
        put16(b, 0x0012); // its state
        put16(b, 8);
        put16(b, o.checked ? 1 : 0);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
    }
    put16(b, 0); // end
    put16(b, 0);
    return b;
}

} // namespace

// Describes the drawings of the whole workbook. The entries count the objects of each drawing in
// order, and drawing numbers start at 1. For {2, 1} the next free id is 3072, there are 3
// clusters, 5 shapes and 2 drawings.
QByteArray drawingGroup(const std::vector<int>& objectsPerDrawing) {
    QByteArray body;
    quint32 saved = 0;
    const quint32 clusters = quint32(objectsPerDrawing.size()) + 1;
    put32(body, quint32((objectsPerDrawing.size() + 1) * 1024)); // the next free shape id
    put32(body, clusters);
    for (int n : objectsPerDrawing)
        saved += quint32(n + 1);
    put32(body, saved);
    put32(body, quint32(objectsPerDrawing.size()));
    for (std::size_t i = 0; i < objectsPerDrawing.size(); ++i) {
        put32(body, quint32(i + 1));
        put32(body, quint32(objectsPerDrawing[i] + 1 + 1));
    }
    const QByteArray fdgg = atom(0, 0, kFdgg, body);
    return header(0xF, 0, kDggContainer, quint32(fdgg.size())) + fdgg;
}

// Builds the shapes first and the records afterwards, because the outer containers open in the
// first record but their lengths cover the shapes of all the records. The drawing number must be
// the sheet's place in the list given to drawingGroup.
std::vector<Record> sheetRecords(const Worksheet& ws, int drawing) {
    std::vector<Record> out;
    // Objects beyond the limit are left out, and the count given to drawingGroup has to allow for
    // that.
    const int count = std::min(int(ws.objects.size()), kMaxObjects);
    if (count == 0)
        return out;
    // Each drawing has a block of 1024 ids, as drawingGroup assumes. The group takes the first;
    // the third object of drawing 2 gets 2048 + 2 + 1 = 2051.
    const quint32 base = quint32(drawing) * 1024;
    // Each shape's container, and what follows it outside the drawing.
    std::vector<QByteArray> shapes;
    std::vector<QByteArray> textboxes;
    for (int i = 0; i < count; ++i) {
        const DrawingObject& o = ws.objects[std::size_t(i)];
        QByteArray fsp;
        put32(fsp, base + quint32(i) + 1);
        // The two flip bits are the ones Reader::objects tests.
        put32(fsp, 0x0A00 | (o.flipH ? 0x40 : 0) | (o.flipV ? 0x80 : 0));
        QByteArray inner = atom(2, shapeType(o.kind), kFsp, fsp) + properties(o) + anchor(o) +
                           atom(0, 0, kClientData, QByteArray());
        const QByteArray textbox =
            hasCaption(o) ? atom(0, 0, kClientTextbox, QByteArray()) : QByteArray();
        // The container's length counts the text box that comes after the OBJ.
        shapes.push_back(header(0xF, 0, kSpContainer, quint32(inner.size() + textbox.size())) +
                         inner);
        textboxes.push_back(textbox);
    }
    QByteArray group;
    {
        QByteArray fspgr(16, '\0');
        QByteArray fsp;
        put32(fsp, base);
        // The bit 0x0004 in this value marks the group; by it the reader tells the group from the
        // real shapes.
        put32(fsp, 0x0005); // the group of the sheet's shapes
        const QByteArray inner = atom(1, 0, kFspgr, fspgr) + atom(2, 0, kFsp, fsp);
        group = header(0xF, 0, kSpContainer, quint32(inner.size())) + inner;
    }
    // Counts the group, the shapes and the text box markers, which lie in drawing records of their
    // own but still belong to the structure.
    quint32 shapesLength = quint32(group.size());
    for (int i = 0; i < count; ++i)
        shapesLength += quint32(shapes[std::size_t(i)].size() + textboxes[std::size_t(i)].size());
    QByteArray fdg;
    // The number of shapes with the group, then the last id used: base + count, as the objects are
    // numbered from base + 1.
    put32(fdg, quint32(count + 1));
    put32(fdg, base + quint32(count));
    const QByteArray fdgAtom = atom(0, quint16(drawing), kFdg, fdg);
    const QByteArray spgr = header(0xF, 0, kSpgrContainer, shapesLength);
    // spgr is only the eight bytes of a header here, so the length of what it holds is added
    // separately.
    const QByteArray dg =
        header(0xF, 0, kDgContainer, quint32(fdgAtom.size() + spgr.size()) + shapesLength);

    for (int i = 0; i < count; ++i) {
        const DrawingObject& o = ws.objects[std::size_t(i)];
        QByteArray first = shapes[std::size_t(i)];
        // The outer headers and the group go before the first shape only; the later drawing
        // records carry on inside the same containers.
        if (i == 0)
            first = dg + fdgAtom + spgr + group + first;
        out.push_back({kMsoDrawing, first});
        out.push_back({kObj, objRecord(o, i + 1)});
        if (hasCaption(o)) {
            // The order matters: the marker follows the OBJ and comes before the TXO, and the
            // reader matches captions to shapes through it.
            out.push_back({kMsoDrawing, textboxes[std::size_t(i)]});
            const QString text = o.text.left(255);
            QByteArray txo;
            put16(txo, 0x0212); // left, centred vertically
            put16(txo, 0);
            txo += QByteArray(6, '\0');
            // The text length stands at offset 10, after 2 + 2 + 6 bytes, where Reader::add looks
            // for it.
            put16(txo, quint16(text.size()));
            // Two formatting runs of 8 bytes each. An empty caption has none, and then no CONTINUE
            // record follows.
            put16(txo, text.isEmpty() ? 0 : 16);
            txo += QByteArray(4, '\0');
            out.push_back({kTxo, txo});
            if (!text.isEmpty()) {
                QByteArray chars;
                put8(chars, 1); // two bytes a character
                for (QChar c : text)
                    put16(chars, c.unicode());
                out.push_back({kContinue, chars});
                // One run starts at character 0, and a closing one stands at the end of the text.
                QByteArray runs;
                put16(runs, 0);
                put16(runs, 0);
                put32(runs, 0);
                put16(runs, quint16(text.size()));
                put16(runs, 0);
                put32(runs, 0);
                out.push_back({kContinue, runs});
            }
        }
    }
    return out;
}

// Reading -------------------------------------------------------------------------

void Reader::add(quint16 type, const QByteArray& body) {
    if (type == kMsoDrawing) {
        // The pieces are only joined here: a container may open in one record and end in a later
        // one, so nothing can be decoded until the last has come.
        m_escher += body;
        m_textContinues = 0;
    } else if (type == kObj) {
        m_objs.push_back(body);
        m_textContinues = 0;
    } else if (type == kTxo) {
        // The characters come in the next CONTINUE, the runs in the one after.
        m_texts.emplace_back();
        // The caption just added stays empty when the length is 0 or the body is too short, which
        // keeps the later captions in their places.
        m_pendingLength = body.size() >= 12 ? xlsbytes::le16(body, 10) : 0;
        // Counts the CONTINUE records still expected: 2 means the characters come next, 1 the
        // runs, 0 that a CONTINUE is not part of a caption.
        m_textContinues = m_pendingLength > 0 ? 2 : 0;
    } else if (type == kContinue && m_textContinues > 0) {
        if (m_textContinues == 2 && !body.isEmpty()) {
            // The first byte tells whether characters take two bytes or one.
            const bool wide = body[0] & 1;
            QString text;
            for (int i = 0; i < m_pendingLength; ++i) {
                const qsizetype at = 1 + (wide ? 2 * i : i);
                // A text shorter than announced keeps the characters that are there.
                if (at + (wide ? 2 : 1) > body.size())
                    break;
                text += wide ? QChar(xlsbytes::le16(body, at)) : QChar(quint8(body[at]));
            }
            m_texts.back() = text;
        }
        --m_textContinues;
    }
}

namespace {

// What the walk gathers from one shape container. Simple properties and those with data are kept
// apart, in file order; textbox tells whether a caption belongs to the shape.
struct Shape {
    quint16 type = 0;
    quint32 flags = 0;
    std::vector<std::pair<quint16, quint32>> props;
    std::vector<std::pair<quint16, QByteArray>> complex;
    std::optional<QByteArray> anchor;
    bool textbox = false;
};

// Properties whose data is an array with a heading of its own.
bool isArray(quint16 id) { return id >= 0x0145 && id <= 0x0158 && id != 0x0147 && id != 0x0148; }

// Walks the nested records without copying the bytes, which must outlive it.
class EscherWalk {
public:
    explicit EscherWalk(const QByteArray& b) : m_b(b) {}

    // The shapes of the drawing, the group's own shape left out.
    std::vector<Shape> shapes(QString* error) {
        std::vector<Shape> out;
        // One damaged record makes the whole drawing fail: the shapes found so far are given up,
        // and the result is empty.
        if (!walk(0, m_b.size(), out, nullptr, 0)) {
            if (error)
                *error = QStringLiteral("i disegni del foglio sono danneggiati");
            return {};
        }
        return out;
    }

private:
    // Goes through the records between at and end, and calls itself for containers. shape is the
    // one being filled, or null outside a shape container, where the plain records are skipped.
    // The depth limit bounds the recursion on damaged data.
    bool walk(qsizetype at, qsizetype end, std::vector<Shape>& out, Shape* shape, int depth) {
        if (depth > 8)
            return false;
        while (at + 8 <= end) {
            const quint16 verInst = xlsbytes::le16(m_b, at);
            const quint16 type = xlsbytes::le16(m_b, at + 2);
            const quint32 length = xlsbytes::le32(m_b, at + 4);
            const qsizetype body = at + 8;
            // A record may not reach past its container, so the reads below stay within the bytes
            // once their own minimum length is tested.
            if (length > quint32(end - body))
                return false;
            const qsizetype next = body + qsizetype(length);
            if ((verInst & 0x0F) == 0x0F) {
                if (type == kSpContainer) {
                    // Each shape container fills a fresh shape, added when its content has been
                    // read, so the list keeps the file's order that the pairing with the OBJ
                    // records needs.
                    Shape s;
                    if (!walk(body, next, out, &s, depth + 1))
                        return false;
                    if (!(s.flags & 0x0004)) // not the sheet's group
                        out.push_back(s);
                } else if (!walk(body, next, out, shape, depth + 1)) {
                    return false;
                }
            } else if (shape) {
                if (type == kFsp && length >= 8) {
                    // The shape type is in the instance field of the header; the body holds the
                    // id, then the flags.
                    shape->type = quint16(verInst >> 4);
                    shape->flags = xlsbytes::le32(m_b, body + 4);
                } else if (type == kFopt) {
                    const int n = verInst >> 4;
                    // The number of properties comes from the file, so the table of 6 bytes each
                    // is checked against the record before it is read.
                    if (qsizetype(n) * 6 > qsizetype(length))
                        return false;
                    // Where the data after the table begins; it moves on with each property that
                    // has some.
                    qsizetype data = body + qsizetype(n) * 6;
                    for (int i = 0; i < n; ++i) {
                        const quint16 id = xlsbytes::le16(m_b, body + i * 6);
                        quint32 value = xlsbytes::le32(m_b, body + i * 6 + 2);
                        if (id & 0x8000) {
                            quint32 size = value;
                            // Some programs give an array's size without its
                            // six-byte heading: the heading says which.
                            if (isArray(quint16(id & 0x3FFF)) && data + 6 <= next) {
                                const quint32 n = xlsbytes::le16(m_b, data);
                                const quint16 cb = xlsbytes::le16(m_b, data + 4);
                                // 0xFFF0 stands for elements of 4 bytes.
                                const quint32 each = cb == 0xFFF0 ? 4 : cb;
                                // Three points of 8 bytes declared as 24 lack the heading, so 30
                                // bytes are taken. The 30 that properties() writes do not equal 3
                                // * 8 and stay as they are. A wrong size here would shift the data
                                // of all later properties.
                                if (n * each == value && value > 0)
                                    size = value + 6;
                            }
                            value = size;
                            if (value > quint32(next - data))
                                return false;
                            shape->complex.emplace_back(quint16(id & 0x3FFF),
                                                        m_b.mid(data, qsizetype(value)));
                            data += qsizetype(value);
                        } else {
                            shape->props.emplace_back(quint16(id & 0x3FFF), value);
                        }
                    }
                } else if (type == kClientAnchor && length >= 18) {
                    // Nine 16-bit numbers, the layout written by anchor().
                    shape->anchor = m_b.mid(body, 18);
                } else if (type == kClientTextbox) {
                    shape->textbox = true;
                }
            }
            at = next;
        }
        return true;
    }
    const QByteArray& m_b;
};

// The way back from objectType, with two types more that it does not produce, 5 and 0x14. The
// result 0 makes Reader::objects skip the object.
int kindOf(quint16 objType) {
    switch (objType) {
    case 1:
        return DrawingObject::Line;
    case 3:
        return DrawingObject::Oval;
    case 4:
        return DrawingObject::Arc;
    case 5:
        return DrawingObject::Chart;
    case 7:
        return DrawingObject::Button;
    case 9:
        return DrawingObject::Polygon;
    case 11:
        return DrawingObject::CheckBox;
    case 0x14:
        return DrawingObject::DropDown;
    case 2:
        return DrawingObject::Rectangle;
    default:
        return 0; // pictures, notes, text boxes: not kept
    }
}

} // namespace

std::vector<DrawingObject> Reader::objects(QString* error) const {
    std::vector<DrawingObject> out;
    if (m_escher.isEmpty())
        return out;
    EscherWalk walk(m_escher);
    const std::vector<Shape> shapes = walk.shapes(error);
    std::size_t text = 0;
    // The first shape belongs to the first OBJ, and so on; when one list is longer, its surplus is
    // ignored.
    for (std::size_t i = 0; i < shapes.size() && i < m_objs.size(); ++i) {
        const Shape& s = shapes[i];
        const QByteArray& obj = m_objs[i];
        // The caption is taken before any test that may skip the object; otherwise the next text
        // box would get the caption of a skipped one.
        const QString caption = s.textbox && text < m_texts.size() ? m_texts[text++] : QString();
        // The OBJ must begin with the common part, which holds the type, and without an anchor the
        // object has no place on the sheet.
        if (obj.size() < 6 || xlsbytes::le16(obj, 0) != 0x0015 || !s.anchor)
            continue;
        DrawingObject o;
        o.kind = kindOf(xlsbytes::le16(obj, 4));
        if (xlsbytes::le16(obj, 4) == 0x1E) {
            // A plain drawing shape, as some programs write every shape: its
            // kind is the shape's own.
            switch (s.type) {
            case kSptLine:
                o.kind = DrawingObject::Line;
                break;
            case kSptArc:
                o.kind = DrawingObject::Arc;
                break;
            case kSptEllipse:
                o.kind = DrawingObject::Oval;
                break;
            case kSptRectangle:
                o.kind = DrawingObject::Rectangle;
                break;
            case kSptFreeform:
                o.kind = DrawingObject::Polygon;
                break;
            default:
                break;
            }
        }
        if (o.kind == 0)
            continue;
        const QByteArray& a = *s.anchor;
        // The reverse of split in anchor(): column 2 with part 512 gives 2.5. A part that is too
        // large is cut so that the edge stays in its cell.
        o.left = xlsbytes::le16(a, 2) + std::min(1023, int(xlsbytes::le16(a, 4))) / 1024.0;
        o.top = xlsbytes::le16(a, 6) + std::min(255, int(xlsbytes::le16(a, 8))) / 256.0;
        o.right = xlsbytes::le16(a, 10) + std::min(1023, int(xlsbytes::le16(a, 12))) / 1024.0;
        o.bottom = xlsbytes::le16(a, 14) + std::min(255, int(xlsbytes::le16(a, 16))) / 256.0;
        // Corners in the wrong order give an object of no width or height rather than a negative
        // one.
        o.right = std::max(o.right, o.left);
        o.bottom = std::max(o.bottom, o.top);
        o.flipH = s.flags & 0x40;
        o.flipV = s.flags & 0x80;
        o.text = caption;
        o.fillColor = QColor();
        // What holds when the file says nothing: these three shapes are filled, with white. The
        // properties below may change both.
        bool filled = s.type == kSptRectangle || s.type == kSptEllipse || s.type == kSptFreeform;
        QColor fill(Qt::white);
        for (const auto& [id, value] : s.props) {
            // A value with anything in its top byte is not a plain colour, so the one set before
            // stays.
            if (id == 0x0181 && !(value & 0xFF000000))
                fill = colourOf(value);
            else if (id == 0x01BF && (value & 0x00100000))
                filled = value & 0x10;
            else if (id == 0x01C0 && !(value & 0xFF000000))
                o.lineColor = colourOf(value);
            else if (id == 0x01CB)
                o.lineWidth = int(std::lround(value / 12700.0));
            else if (id == 0x01FF && (value & 0x00080000) && !(value & 0x08))
                o.lineWidth = 0;
        }
        // Done after the loop, because the colour and the fill flag may come in either order.
        if (filled && o.filled())
            o.fillColor = fill;
        for (const auto& [id, data] : s.complex) {
            if (id == 0x0145 && data.size() >= 6) {
                const int n = xlsbytes::le16(data, 0);
                const int size = xlsbytes::le16(data, 4);
                const int each = size == 0xFFF0 ? 4 : size;
                // An element size other than these leaves the object without points, and a polygon
                // is then dropped further down.
                if (each != 4 && each != 8)
                    continue;
                // Stops at the end of the data even when the heading announces more points.
                for (int k = 0; k < n && 6 + (k + 1) * each <= data.size(); ++k) {
                    const qsizetype at = 6 + k * each;
                    // Coordinates are signed, in 32 or 16 bits. 10800 gives 0.5, and values
                    // outside the box are pulled to its edge.
                    const double x = each == 8 ? double(qint32(xlsbytes::le32(data, at)))
                                               : double(qint16(xlsbytes::le16(data, at)));
                    const double y = each == 8 ? double(qint32(xlsbytes::le32(data, at + 4)))
                                               : double(qint16(xlsbytes::le16(data, at + 2)));
                    o.points.emplace_back(std::clamp(x / kGeo, 0.0, 1.0),
                                          std::clamp(y / kGeo, 0.0, 1.0));
                }
            } else if (id == 0x0381) {
                QString d;
                for (qsizetype k = 0; k + 1 < data.size(); k += 2) {
                    const quint16 c = xlsbytes::le16(data, k);
                    if (c == 0)
                        break;
                    d += QChar(c);
                }
                // Such an object was written as a rectangle; the prefix restores its kind and the
                // rest of the text its source range.
                for (const auto& [prefix, kind] :
                     {std::pair{QStringLiteral("verifex:chart"), int(DrawingObject::Chart)},
                      std::pair{QStringLiteral("verifex:list"), int(DrawingObject::DropDown)}})
                    if (d.startsWith(prefix)) {
                        o.kind = kind;
                        o.source = CellRange::parse(d.mid(prefix.size()).trimmed());
                        if (kind == DrawingObject::DropDown)
                            o.fillColor = QColor();
                    }
            }
        }
        if (o.kind == DrawingObject::CheckBox) {
            // The check box's state, among the parts of the OBJ record.
            qsizetype at = 0;
            bool stated = false;
            // Steps from part to part, 4 bytes of heading and then the length. In a record from
            // objRecord the parts start at 0, 22 and 38, and an id of 0 ends the list.
            while (at + 4 <= obj.size()) {
                const quint16 ft = xlsbytes::le16(obj, at);
                const quint16 cb = xlsbytes::le16(obj, at + 2);
                if (ft == 0)
                    break;
                // The state's own part, else the check box's part as some
                // programs write it.
                if ((ft == 0x0012 || (ft == 0x000A && !stated)) && cb >= 2 &&
                    at + 6 <= obj.size()) {
                    o.checked = xlsbytes::le16(obj, at + 4) != 0;
                    // Once the state's own part has been read, a check box part after it no longer
                    // counts; one before it is overwritten.
                    stated = ft == 0x0012;
                }
                at += 4 + cb;
            }
        }
        if (o.kind == DrawingObject::Polygon && o.points.size() < 2)
            continue;
        // Ids are given anew from 1 in the order kept, so those in the file are not preserved.
        o.id = int(out.size()) + 1;
        out.push_back(o);
    }
    return out;
}

} // namespace xlsdrawing
