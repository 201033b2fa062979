/*
 * Turns the bytes of a file into text and lines, and lines back into bytes. readLines runs
 * readText, which refuses what is not a plain file, then decodeChecked, which refuses binary
 * contents, then splitLines. A UTF-16 mark decides first, then valid UTF-8, and Windows-1252 takes
 * whatever is left. ByteLines walks over the bytes instead and decodes a line only when its text
 * is asked for, with the same choice between UTF-8 and Windows-1252. CR, LF and CR LF each end one
 * line throughout, and a line end at the very end adds no empty line. Writing goes out as UTF-8
 * with CR LF, through safewrite.
 */
#include "core/textfile.h"

#include "core/safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace textfile {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype size) {
    return bytes.size() >= size && std::memcmp(bytes.constData(), prefix, size_t(size)) == 0;
}

} // namespace

QString decodeCp1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (char c : bytes) {
        // char may be signed, and a negative value would fail both range tests. Unsigned, 0x93
        // gives the table index 0x13, while 0xE8 lies past the table and stands for itself.
        const auto b = static_cast<unsigned char>(c);
        *to++ = b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString notTextReason(const QByteArray& bytes) {
    if (startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return QStringLiteral("è una cartella di lavoro (per esempio .xls) e non un testo: "
                              "salvarla dal foglio di calcolo come testo delimitato da "
                              "tabulazioni.");
    if (startsWith(bytes, "PK\x03\x04", 4))
        return QStringLiteral("è un archivio compresso (per esempio .xlsx o .ods) e non un "
                              "testo: salvarlo dal foglio di calcolo come testo delimitato da "
                              "tabulazioni.");
    // A text never holds NUL; UTF-16 without its mark or a binary file is
    // full of them. A few (a disk block lost in a crash) are left to the readers.
    const qsizetype head = std::min<qsizetype>(bytes.size(), 512);
    qsizetype nuls = 0;
    for (qsizetype i = 0; i < head; ++i)
        nuls += bytes.at(i) == '\0';
    // More than one NUL in eight: of a full 512 bytes, 64 still pass and 65 do not. Multiplying
    // avoids the rounding a division would bring in short files.
    if (head > 0 && nuls * 8 > head)
        return QStringLiteral("contiene per lo più caratteri nulli: non è un file di testo (un "
                              "testo Unicode va salvato con il suo contrassegno iniziale, BOM, "
                              "oppure in UTF-8).");
    return QString();
}

namespace {

std::optional<QString> decodeUtf16(const QByteArray& bytes, QString* problem) {
    // Whatever does not begin with FF FE is read as big-endian, and two bytes are cut off below.
    // Callers therefore check isUtf16 first.
    const bool little = bytes.startsWith("\xFF\xFE");
    QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
    // Units are two bytes long, so an odd size means the last one was cut: 5 bytes are the mark,
    // one unit and a half.
    if (utf16.hasError() || bytes.size() % 2 != 0) {
        if (problem)
            *problem = QStringLiteral("il testo Unicode (UTF-16) è interrotto o danneggiato.");
        return std::nullopt;
    }
    return text;
}

} // namespace

bool isUtf16(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

std::optional<QString> decodeChecked(const QByteArray& bytes, QString* problem) {
    // Has to come before notTextReason: in UTF-16 every plain letter carries a NUL byte, so good
    // text would be refused there as binary.
    if (isUtf16(bytes))
        return decodeUtf16(bytes, problem);
    const QString binary = notTextReason(bytes);
    if (!binary.isEmpty()) {
        if (problem)
            *problem = binary;
        return std::nullopt;
    }
    return decode(bytes);
}

// Always gives some text. Damaged UTF-16, which decodeChecked refuses, goes on here to the 8-bit
// readings.
QString decode(const QByteArray& bytes) {
    if (isUtf16(bytes)) {
        if (auto text = decodeUtf16(bytes, nullptr))
            return *text;
    }
    QByteArray body = bytes;
    if (body.startsWith(kUtf8Mark))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    // One invalid sequence anywhere turns the whole text over to Windows-1252. A file holding the
    // single byte 0xE8 before a blank, not valid in UTF-8, is read this way.
    return decodeCp1252(body);
}

QByteArray encode(const QString& text) { return text.toUtf8(); }

// "a\r\nb\n" gives "a" and "b"; "a\n\n" gives "a" and an empty line; an empty text gives no lines.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// Cuts where splitLines does but copies nothing: the views point into text, whose characters must
// outlive the list.
QList<QStringView> splitLineViews(QStringView text) {
    QList<QStringView> lines;
    const qsizetype n = text.size();
    // The next LF and the next CR, each looked for again once passed.
    qsizetype lf = -1;
    // Each position is searched for again only when start has passed it. A text without CR is
    // therefore scanned for one just once, as cr then stays at n.
    qsizetype cr = -1;
    for (qsizetype start = 0; start < n;) {
        if (lf < start && (lf = text.indexOf(u'\n', start)) < 0)
            lf = n;
        if (cr < start && (cr = text.indexOf(u'\r', start)) < 0)
            cr = n;
        const qsizetype end = std::min(lf, cr);
        qsizetype next = end + 1;
        // Skips the LF of a CR LF pair. With no line end left, end is n and next is n + 1, which
        // fails the test and ends the loop after the last line.
        if (end == cr && next < n && text.at(next) == u'\n')
            ++next;
        lines.append(text.sliced(start, end - start));
        start = next;
    }
    return lines;
}

namespace {

// Where the first CR or LF from `from` on stands; n when there is none.
qsizetype findLineEnd(const char* p, qsizetype from, qsizetype n) {
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // Sixteen bytes at a time, while a whole block still fits before n. Bit k of hits stands for
    // byte k, so the lowest set bit is the first line end: CR at 5 and LF at 6 give 0x60, and the
    // answer is i + 5.
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto hits =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (hits)
            return i + std::countr_zero(hits);
    }
#endif
    // Takes the last bytes, fewer than 16, or the whole range where SSE2 is not there.
    for (; i < n; ++i)
        if (p[i] == '\r' || p[i] == '\n')
            return i;
    return n;
}

} // namespace

// Succeeds only for pure ASCII. On false, out already has its new size but not its contents, so
// the caller must fill it again, as ByteLines::text does.
bool widenAscii(QByteArrayView line, QString& out) {
    const qsizetype n = line.size();
    out.resize(n);
    auto* to = reinterpret_cast<char16_t*>(out.data());
    const char* from = line.data();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // Gathers the top bit of each byte; a single one set means a byte of 0x80 or above.
        if (_mm_movemask_epi8(v) != 0)
            return false;
        // Pairs each byte with a zero byte: 0x41 becomes 41 00, which is 0x0041 in the
        // little-endian order of x86. The low eight bytes go first, then the high eight.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        if (c >= 0x80)
            return false;
        to[i] = char16_t(c);
    }
    return true;
}

void decodeLine(QByteArrayView line, bool utf8, QString& out) {
    if (!utf8) {
        out = decodeCp1252(line);
        return;
    }
    // Each line is a new start to the decoder, which would drop a byte order mark there.
    // ConvertInitialBom keeps it as a character, as decoding the whole text does for a mark
    // further in.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // requiredSpace is an upper limit, so the buffer is cut back below to what was really written.
    out.resize(decoder.requiredSpace(line.size()));
    const QChar* end = decoder.appendToBuffer(out.data(), line);
    out.truncate(end - out.constData());
}

bool ByteLines::next(QByteArrayView* line) {
    const qsizetype n = m_body.size();
    if (m_pos >= n)
        return false;
    const char* p = m_body.data();
    const qsizetype end = findLineEnd(p, m_pos, n);
    *line = m_body.sliced(m_pos, end - m_pos);
    // A last line without a line end leaves m_pos at n + 1, and the next call returns false.
    m_pos = end + 1;
    if (end < n && p[end] == '\r' && m_pos < n && p[m_pos] == '\n')
        ++m_pos;
    return true;
}

// The view returned points into buffer and holds only until buffer is changed or used for another
// line.
QStringView ByteLines::text(QByteArrayView line, QString& buffer) const {
    if (widenAscii(line, buffer))
        return buffer;
    // Judged once, at the first line that is not ASCII, and over the whole body rather than that
    // line. Line by line, one file could be read half as UTF-8 and half as Windows-1252.
    if (!m_utf8)
        m_utf8 = m_body.isValidUtf8(); // the whole-text decoder's judgement
    decodeLine(line, *m_utf8, buffer);
    return buffer;
}

QString notPlainFileReason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("il file non esiste o non è leggibile.");
    if (!info.isFile())
        return QStringLiteral("non è un file ma una cartella, un dispositivo o una pipe.");
    return QString();
}

std::optional<QString> readText(const QString& path, QString* problem) {
    // Asked before opening, because opening a pipe to read waits until someone writes to it.
    if (const QString why = notPlainFileReason(path); !why.isEmpty()) {
        if (problem)
            *problem = why;
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("il file non esiste o non è leggibile.");
        return std::nullopt;
    }
    return decodeChecked(f.readAll(), problem);
}

std::optional<QStringList> readLines(const QString& path, QString* problem) {
    auto text = readText(path, problem);
    if (!text)
        return std::nullopt;
    return splitLines(*text);
}

// Every line gets its CR LF, the last one too, so splitLines gives back the same list as long as
// no line holds a CR or LF itself. An empty list gives an empty file.
QByteArray joinLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    // Every write and the sync are checked before the file replaces the old
    // one, and the folder is synced after: a full disk keeps the old file.
    return safewrite::write(path, bytes);
}

bool writeLines(const QString& path, const QStringList& lines) {
    return writeBytes(path, joinLines(lines));
}

} // namespace textfile
