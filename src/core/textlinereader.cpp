#include "core/textlinereader.h"

#include "core/textfile.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <immintrin.h>
#endif
// The C library's header is C: only GCC takes its _Bool in C++.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) &&                             \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define VERIFEX_LIBC_CPU_FEATURES 1
#endif

namespace {

constexpr qint64 kChunk = 64 * 1024;

// A line never starts between the CR and the LF of a pair, so an LF that
// opens the block after a CR belongs to that CR.
inline quint64 endsOf(quint64 cr, quint64 lf, const char* data, qsizetype block) {
    const bool crBefore = block > 0 && data[block - 1] == '\r';
    return cr | (lf & ~((cr << 1) | quint64(crBefore)));
}

quint64 lineEndsNarrow(const char* data, qsizetype block) {
    const char* p = data + block;
    quint64 cr = 0;
    quint64 lf = 0;
#ifdef __SSE2__
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        cr |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << (16 * k);
        lf |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)))) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        cr |= quint64(p[k] == '\r') << k;
        lf |= quint64(p[k] == '\n') << k;
    }
#endif
    return endsOf(cr, lf, data, block);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 256-bit compares, for a processor that has them.
__attribute__((target("avx2"))) quint64 lineEndsWide(const char* data, qsizetype block) {
    const char* p = data + block;
    const __m256i crs = _mm256_set1_epi8('\r');
    const __m256i lfs = _mm256_set1_epi8('\n');
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const quint64 cr = quint64(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, crs)))) |
                       quint64(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, crs)))) << 32;
    const quint64 lf = quint64(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lfs)))) |
                       quint64(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lfs)))) << 32;
    return endsOf(cr, lf, data, block);
}
#endif

} // namespace

quint64 (*const TextLineReader::s_lineEnds)(const char*, qsizetype) = [] {
#if defined(__x86_64__) && defined(__GNUC__)
#ifdef VERIFEX_LIBC_CPU_FEATURES
    // The C library has already asked the processor what it can do; asking it
    // again here costs a trap to the host on a virtual machine at every start.
    if (CPU_FEATURE_ACTIVE(AVX2))
        return &lineEndsWide;
#else
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return &lineEndsWide;
#endif
#endif
    return &lineEndsNarrow;
}();

namespace {

// Whether the bytes of the file from the device's position on are UTF-8 as
// the whole-text decoder judges them: a character cut short by the end of
// the file is no fault, one cut short anywhere else is. The bytes are
// looked at a piece at a time, each piece ending before a byte that starts a
// character, so no character is judged split.
std::optional<bool> isUtf8(QIODevice& device) {
    std::vector<char> buffer(size_t(kChunk) + 8);
    qsizetype carried = 0;
    for (;;) {
        const qint64 got = device.read(buffer.data() + carried, kChunk);
        if (got < 0)
            return std::nullopt;
        const qsizetype n = carried + qsizetype(got);
        if (got == 0) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString rest = utf8.decode(QByteArrayView(buffer.data(), n));
            return !utf8.hasError();
        }
        qsizetype cut = n;
        for (qsizetype k = n - 1; k >= 0 && k >= n - 4; --k) {
            if ((static_cast<unsigned char>(buffer[size_t(k)]) & 0xC0) != 0x80) {
                cut = k;
                break;
            }
        }
        if (!QByteArrayView(buffer.data(), cut).isValidUtf8())
            return false;
        std::memmove(buffer.data(), buffer.data() + cut, size_t(n - cut));
        carried = n - cut;
    }
}

} // namespace

TextLineReader::TextLineReader(QStringList lines, bool lastLineCut)
    : m_list(std::move(lines)), m_inMemory(true), m_lastCut(lastLineCut) {}

TextLineReader::TextLineReader(TextLineReader&&) noexcept = default;
TextLineReader& TextLineReader::operator=(TextLineReader&&) noexcept = default;
TextLineReader::~TextLineReader() = default;

std::optional<TextLineReader> TextLineReader::open(const QString& path, QString* problem) {
    const auto unreadable = [problem]() -> std::optional<TextLineReader> {
        if (problem)
            *problem = QStringLiteral("il file non esiste o non è leggibile.");
        return std::nullopt;
    };
    if (const QString why = textfile::notPlainFileReason(path); !why.isEmpty()) {
        if (problem)
            *problem = why;
        return std::nullopt;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable();
    const QByteArray head = file->read(512);
    if (file->isSequential() || textfile::isUtf16(head)) {
        // Read whole, as before: a pipe cannot be gone through twice, and
        // UTF-16 is decoded as one text.
        auto text = textfile::decodeChecked(head + file->readAll(), problem);
        if (!text)
            return std::nullopt;
        const bool cut = !text->isEmpty() && !text->endsWith(u'\n') && !text->endsWith(u'\r');
        return TextLineReader(textfile::splitLines(*text), cut);
    }
    const QString notText = textfile::notTextReason(head);
    if (!notText.isEmpty()) {
        if (problem)
            *problem = notText;
        return std::nullopt;
    }

    TextLineReader reader;
    reader.m_path = path;
    reader.m_size = file->size();
    reader.m_bodyStart = head.startsWith(textfile::kUtf8Mark) ? 3 : 0;
    if (!file->seek(reader.m_bodyStart))
        return unreadable();
    reader.m_bufferAt = reader.m_bodyStart;
    reader.m_device = std::move(file);
    return reader;
}

TextLineReader::Encoding TextLineReader::encoding() const {
    if (m_encoding == Encoding::Unknown) {
        // Settled over the whole file, as the whole-text decoder does; a
        // file gone meanwhile reads as UTF-8.
        QFile file(m_path);
        std::optional<bool> utf8;
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.seek(m_bodyStart))
            utf8 = isUtf8(file);
        m_encoding = utf8.value_or(true) ? Encoding::Utf8 : Encoding::Cp1252;
    }
    return m_encoding;
}

bool TextLineReader::fill() {
    if (m_atEnd)
        return false;
    // Bytes before the first line still held are not wanted again.
    const qsizetype keep = m_starts.empty() ? m_scan : m_starts.front();
    if (keep > 0 && keep >= m_buffer.size() / 2) {
        std::memmove(m_buffer.data(), m_buffer.constData() + keep, size_t(m_buffer.size() - keep));
        m_buffer.resize(m_buffer.size() - keep);
        m_bufferAt += keep;
        m_scan -= keep;
        m_maskAt = -1;
        for (qsizetype& s : m_starts)
            s -= keep;
        for (qsizetype& e : m_ends)
            e -= keep;
    }
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + kChunk);
    const qint64 got = m_device->read(m_buffer.data() + had, kChunk);
    m_buffer.resize(had + std::max<qint64>(got, 0));
    if (got <= 0)
        m_atEnd = true;
    return got > 0;
}

bool TextLineReader::readOn() {
    const qsizetype before = m_buffer.size() - m_scan;
    const qsizetype wanted = std::max<qsizetype>(kChunk, before);
    while (m_buffer.size() - m_scan - before < wanted)
        if (!fill())
            break;
    return m_buffer.size() - m_scan > before;
}

// Line ends are found 64 bytes at a time; the bits of the last block looked
// at are kept, as it usually holds the next few line ends too.
qsizetype TextLineReader::findLineEnd(qsizetype from) {
    const char* data = m_buffer.constData();
    const qsizetype n = m_buffer.size();
    qsizetype block = from - from % 64;
    for (;; block += 64) {
        if (block + 64 > n) {
            for (qsizetype k = std::max(from, block); k < n; ++k)
                if (data[k] == '\r' || data[k] == '\n')
                    return k;
            return n;
        }
        if (block != m_maskAt) {
            m_mask = lineEndsAt(data, block);
            m_maskAt = block;
        }
        const quint64 bits = from > block ? m_mask & (~quint64(0) << (from - block)) : m_mask;
        if (bits)
            return block + std::countr_zero(bits);
    }
}

bool TextLineReader::nextSpan(qsizetype* start, qsizetype* stop) {
    for (;;) {
        const char* data = m_buffer.constData();
        const qsizetype n = m_buffer.size();
        const qsizetype end = findLineEnd(m_scan);
        // A CR at the end of what is there may be followed by its LF.
        if (end < n && (data[end] == '\n' || end + 1 < n || m_atEnd)) {
            qsizetype next = end + 1;
            const bool crLf = data[end] == '\r' && next < n && data[next] == '\n';
            if (crLf)
                ++next;
            // A lone CR as the file's last byte, after lines ended CR LF.
            if (data[end] == '\r' && !crLf && next == n && m_atEnd && m_endedCrLf)
                m_lastCut = true;
            m_endedCrLf = crLf;
            *start = m_scan;
            *stop = end;
            m_scan = next;
            return true;
        }
        if (end == n && m_atEnd) {
            if (m_scan >= n)
                return false;
            *start = m_scan; // the last line, without its end
            *stop = n;
            m_scan = n;
            m_lastCut = true;
            return true;
        }
        fill();
    }
}

bool TextLineReader::indexNext() {
    qsizetype start = 0;
    qsizetype stop = 0;
    if (!nextSpan(&start, &stop))
        return false;
    m_starts.push_back(start);
    m_ends.push_back(stop);
    return true;
}

bool TextLineReader::has(qsizetype i) {
    if (i < m_base)
        return false;
    if (m_inMemory) {
        if (i >= m_list.size()) {
            m_count = m_list.size();
            return false;
        }
        while (m_base + qsizetype(m_listBytes.size()) <= i)
            m_listBytes.push_back(m_list.at(m_base + qsizetype(m_listBytes.size())).toUtf8());
        return true;
    }
    while (m_base + qsizetype(m_starts.size()) <= i) {
        if (!indexNext()) {
            m_count = m_base + qsizetype(m_starts.size());
            return false;
        }
    }
    return true;
}

QByteArrayView TextLineReader::bytes(qsizetype i) const {
    const size_t k = size_t(i - m_base);
    if (m_inMemory)
        return m_listBytes[k];
    return QByteArrayView(m_buffer.constData() + m_starts[k], m_ends[k] - m_starts[k]);
}

QString TextLineReader::text(qsizetype i) const {
    if (m_inMemory)
        return m_list.at(i);
    QByteArrayView b = bytes(i);
    QString out;
    if (textfile::widenAscii(b, out))
        return out;
    const bool utf8 = encoding() == Encoding::Utf8;
    // The decoder of the whole text passes over one byte-order mark at its
    // start; any other stays a character.
    if (utf8 && i == 0 && b.startsWith(textfile::kUtf8Mark))
        b = b.sliced(3);
    textfile::decodeLine(b, utf8, out);
    return out;
}

void TextLineReader::release(qsizetype i) {
    if (i <= m_base)
        return;
    if (m_inMemory) {
        const qsizetype drop = std::min<qsizetype>(i - m_base, qsizetype(m_listBytes.size()));
        m_listBytes.erase(m_listBytes.begin(), m_listBytes.begin() + drop);
        m_base += drop;
        return;
    }
    const qsizetype drop = std::min<qsizetype>(i - m_base, qsizetype(m_starts.size()));
    m_starts.erase(m_starts.begin(), m_starts.begin() + drop);
    m_ends.erase(m_ends.begin(), m_ends.begin() + drop);
    m_base += drop;
}

bool TextLineReader::take(QByteArrayView* line) {
    if (m_inMemory) {
        const qsizetype i = nextLine();
        if (i >= m_list.size()) {
            m_count = m_list.size();
            return false;
        }
        m_taken = m_list.at(i).toUtf8();
        m_listBytes.clear();
        m_base = i + 1;
        *line = m_taken;
        return true;
    }
    if (!m_starts.empty()) {
        const qsizetype i = nextLine();
        if (!has(i))
            return false;
        *line = bytes(i);
        release(i + 1);
        return true;
    }
    qsizetype start = 0;
    qsizetype stop = 0;
    if (!nextSpan(&start, &stop)) {
        m_count = m_base;
        return false;
    }
    *line = QByteArrayView(m_buffer.constData() + start, stop - start);
    ++m_base;
    return true;
}

TextLineReader::Mark TextLineReader::mark(qsizetype i) const {
    Mark m;
    m.line = i;
    if (m_encoding != Encoding::Unknown)
        m.utf8 = m_encoding == Encoding::Utf8;
    if (m_inMemory)
        return m;
    const qsizetype k = i - m_base;
    if (k >= 0 && k < qsizetype(m_starts.size()))
        m.offset = m_bufferAt + m_starts[size_t(k)];
    else
        m.offset = m_bufferAt + m_scan;
    return m;
}

double TextLineReader::share(qsizetype i) const {
    if (m_inMemory)
        return m_list.isEmpty() ? 1.0 : double(std::min(i, m_list.size())) / double(m_list.size());
    return m_size <= 0 ? 1.0 : double(mark(i).offset) / double(m_size);
}

bool TextLineReader::seek(const Mark& mark) {
    if (m_encoding == Encoding::Unknown && mark.utf8)
        m_encoding = *mark.utf8 ? Encoding::Utf8 : Encoding::Cp1252;
    if (m_inMemory) {
        m_listBytes.clear();
        m_base = mark.line;
        return true;
    }
    m_buffer.clear();
    m_maskAt = -1;
    m_starts.clear();
    m_ends.clear();
    m_scan = 0;
    m_atEnd = false;
    m_base = mark.line;
    m_bufferAt = mark.offset;
    m_endedCrLf = false;
    m_lastCut = false;
    return m_device->seek(mark.offset);
}
