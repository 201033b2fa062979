/*
 * Packs one stream into a compound file and takes a named stream out of one. The writer first
 * settles how many sectors each part needs, then appends header, stream, directory, allocation
 * table and index sectors in the order in which it numbered them. The reader goes the other way:
 * header, allocation table, directory, then the chain of the entry that matches. Each step rests
 * on the one before, because the sector size comes from the header and the chains run through the
 * table. A stream below the cut-off takes a second round, through the mini stream and its own
 * table.
 */
#include "workbook/xls/compoundfile.h"

#include "workbook/xls/xlsrecords.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace compoundfile {

namespace {

constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
// Values above this are markers, not sector numbers.
constexpr quint32 kMaxRegular = 0xFFFFFFFA;
// The same bits as kFree, but used for the links between directory entries.
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kEntriesPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
constexpr quint32 kMiniCutoff = 4096;
const char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

// Writes in place: the array must already reach past at + 1, as nothing here makes it grow.
void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

quint16 get16(const QByteArray& b, qsizetype at) { return xlsbytes::le16(b, at); }
quint32 get32(const QByteArray& b, qsizetype at) { return xlsbytes::le32(b, at); }

// A directory entry of 128 bytes.
QByteArray entry(const QString& name, quint8 type, quint32 left, quint32 right, quint32 child,
                 quint32 start, quint32 size) {
    QByteArray e(128, '\0');
    // The name field has 64 bytes, room for 31 UTF-16 units and the closing zero.
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i)
        put16(e, i * 2, n.at(i).unicode());
    // The length is in bytes and counts the closing zero: a name of 8 characters gives 18.
    put16(e, 64, quint16((n.size() + 1) * 2));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, left);
    put32(e, 72, right);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

bool hasSignature(const QByteArray& file) {
    return file.size() >= 8 && std::equal(kSignature, kSignature + 8, file.constData());
}

QByteArray build(const QString& streamName, const QByteArray& content) {
    // Streams below the cut-off would belong in the mini stream; padding to
    // the cut-off keeps the file to plain sectors, and readers stop at the
    // workbook's end record anyway.
    QByteArray stream = content;
    if (stream.size() < qsizetype(kMiniCutoff))
        stream.append(QByteArray(kMiniCutoff - stream.size(), '\0'));

    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    const quint32 dirSectors = 1; // root and the stream fit in one sector
    // The allocation table covers itself and the sectors of its own index
    // beyond the 109 places of the header.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // The table must also describe its own sectors, so adding one can call for another; the sums
    // are repeated until they no longer change. With 200 stream sectors the first total is 202,
    // which needs 2 table sectors; the next total is 203, which still needs 2, and the loop ends.
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        // An index sector holds 127 table sector numbers and a link to the next. The formula
        // rounds up: 110 table sectors need (1 + 126) / 127 = 1 index sector, 237 need (128 + 126)
        // / 127 = 2.
        const quint32 needDifat =
            needFat > quint32(kHeaderDifat)
                ? (needFat - kHeaderDifat + kEntriesPerSector - 2) / (kEntriesPerSector - 1)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }

    // Sector numbers leave the header out, so the stream starts at sector 0. The smallest file has
    // the stream in 0 to 7, the directory in 8 and the table in 9.
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 total = difatStart + difatSectors;

    // Places beyond the last sector of the file keep the free mark.
    std::vector<quint32> fat(std::size_t(fatSectors) * kEntriesPerSector, kFree);
    // The stream lies in consecutive sectors, so each entry names the next one and the last closes
    // the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    fat[dirStart] = kEndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifatSector;

    QByteArray header(kSector, '\0');
    std::copy(kSignature, kSignature + 8, header.data());
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version: 512-byte sectors
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // sector size 2^9
    put16(header, 32, 6);      // mini sector size 2^6
    put32(header, 44, fatSectors);
    put32(header, 48, dirStart);
    put32(header, 56, kMiniCutoff);
    put32(header, 60, kEndOfChain); // no mini allocation table
    put32(header, 64, 0);
    put32(header, 68, difatSectors ? difatStart : kEndOfChain);
    put32(header, 72, difatSectors);
    // Places of the header's list that are not needed are marked free.
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(header, 76 + i * 4, quint32(i) < fatSectors ? fatStart + quint32(i) : kFree);

    // From here the order of the appends must follow the sector numbers given above, and each part
    // must fill whole sectors, or the chains would lead to the wrong bytes.
    QByteArray out;
    out.reserve(qsizetype(total + 1) * kSector);
    out += header;
    out += stream;
    // Fills up the stream's last sector; the directory entry keeps the length without this
    // filling.
    out.append(QByteArray(qsizetype(streamSectors) * kSector - stream.size(), '\0'));

    QByteArray dir;
    // The child number 1 is the place of the stream's entry in the directory. The root has no mini
    // stream, hence an empty chain and size 0.
    dir += entry(QStringLiteral("Root Entry"), 5, kNoStream, kNoStream, 1, kEndOfChain, 0);
    dir += entry(streamName, 2, kNoStream, kNoStream, kNoStream, 0, quint32(stream.size()));
    // Four entries of 128 bytes fill the sector, so two unused ones follow.
    while (dir.size() < kSector) {
        QByteArray empty = entry(QString(), 0, kNoStream, kNoStream, kNoStream, 0, 0);
        // entry() gives even an empty name a length of 2 and a colour; an unused entry has zero in
        // both.
        put16(empty, 64, 0);
        empty[67] = 0;
        dir += empty;
    }
    out += dir;

    QByteArray fatBytes(qsizetype(fat.size()) * 4, '\0');
    for (std::size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, int(i * 4), fat[i]);
    out += fatBytes;

    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector(kSector, '\0');
        for (int i = 0; i < kEntriesPerSector - 1; ++i) {
            // Goes on where the header's list stops: the second index sector starts at 109 + 127 =
            // 236.
            const quint32 index = kHeaderDifat + d * (kEntriesPerSector - 1) + quint32(i);
            put32(sector, i * 4, index < fatSectors ? fatStart + index : kFree);
        }
        // The last four bytes link to the next index sector.
        put32(sector, kSector - 4, d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
        out += sector;
    }
    return out;
}

namespace {

// Reads one stream out of the bytes it refers to, which must outlive it. An object serves a single
// read, because read() appends to the two tables without emptying them first.
class Reader {
public:
    Reader(const QByteArray& file, QString* error) : m_file(file), m_error(error) {}

    std::optional<QByteArray> read(const QString& name);

private:
    // Returns false so that a failing step can report and leave in one statement; the message is
    // dropped when the caller gave no place for it.
    bool fail(const QString& what) {
        if (m_error)
            *m_error = what;
        return false;
    }
    // Whole sectors only: a file cut inside a sector has lost it.
    qsizetype sectorCount() const { return (m_file.size() - m_sectorSize) / m_sectorSize; }
    // The marker values are ruled out first, then the number is held against the sectors really
    // present.
    bool sectorValid(quint32 s) const { return s <= kMaxRegular && qsizetype(s) < sectorCount(); }
    QByteArray sector(quint32 s) const {
        // The header takes the room of one whole sector, also when sectors are 4096 bytes, hence
        // the + 1.
        return m_file.mid(qsizetype(s + 1) * m_sectorSize, m_sectorSize);
    }
    // The chain from start through the table, at most limit sectors long.
    bool chain(const std::vector<quint32>& table, quint32 start, qsizetype limit,
               std::vector<quint32>& out, qsizetype count, const QString& what);
    bool readStreamBytes(quint32 start, quint64 size, QByteArray& out);
    bool readMiniBytes(quint32 start, quint64 size, QByteArray& out);

    const QByteArray& m_file;
    QString* m_error;
    int m_sectorSize = kSector;
    int m_miniSize = 64;
    quint32 m_cutoff = kMiniCutoff;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_miniStream;
};

bool Reader::chain(const std::vector<quint32>& table, quint32 start, qsizetype limit,
                   std::vector<quint32>& out, qsizetype count, const QString& what) {
    out.clear();
    // Marks the sectors already visited; its size is limit, which is why a number is tested
    // against limit before it is used as an index.
    std::vector<bool> seen(std::size_t(std::max<qsizetype>(limit, 0)), false);
    quint32 s = start;
    // Stops after count sectors even if the chain goes on, so a longer chain is accepted; with
    // count 0 the result is empty and start is not looked at.
    while (s != kEndOfChain && qsizetype(out.size()) < count) {
        if (s >= table.size() || s > kMaxRegular || qsizetype(s) >= limit)
            return fail(QStringLiteral("la catena di %1 punta fuori dal file").arg(what));
        if (seen[s])
            return fail(QStringLiteral("la catena di %1 gira in tondo").arg(what));
        seen[s] = true;
        out.push_back(s);
        s = table[s];
    }
    // The end mark came before count sectors were found.
    if (qsizetype(out.size()) < count)
        return fail(QStringLiteral("la catena di %1 è più corta del dovuto").arg(what));
    return true;
}

bool Reader::readStreamBytes(quint32 start, quint64 size, QByteArray& out) {
    // Rounded up to whole sectors: 1000 bytes need 2 sectors of 512. Refusing a count above the
    // file's sectors also bounds the memory reserved below.
    const qsizetype count = qsizetype((size + quint64(m_sectorSize) - 1) / quint64(m_sectorSize));
    if (count > sectorCount())
        return fail(QStringLiteral("un flusso è più lungo del file"));
    std::vector<quint32> sectors;
    if (!chain(m_fat, start, sectorCount(), sectors, count, QStringLiteral("un flusso")))
        return false;
    out.clear();
    out.reserve(qsizetype(size));
    for (quint32 s : sectors)
        out += sector(s);
    // Drops the filling after the stream's end in its last sector.
    out.truncate(qsizetype(size));
    return true;
}

bool Reader::readMiniBytes(quint32 start, quint64 size, QByteArray& out) {
    // Mini sectors are counted within the mini stream, so read() must load m_miniStream and
    // m_miniFat before this runs.
    const qsizetype limit = m_miniStream.size() / m_miniSize;
    const qsizetype count = qsizetype((size + quint64(m_miniSize) - 1) / quint64(m_miniSize));
    if (count > limit)
        return fail(QStringLiteral("un flusso piccolo è più lungo del suo contenitore"));
    std::vector<quint32> sectors;
    if (!chain(m_miniFat, start, limit, sectors, count, QStringLiteral("un flusso piccolo")))
        return false;
    out.clear();
    for (quint32 s : sectors)
        out += m_miniStream.mid(qsizetype(s) * m_miniSize, m_miniSize);
    out.truncate(qsizetype(size));
    return true;
}

std::optional<QByteArray> Reader::read(const QString& name) {
    if (m_file.size() < kSector || !hasSignature(m_file)) {
        fail(QStringLiteral("non è un file di cartella di lavoro (intestazione mancante)"));
        return std::nullopt;
    }
    const quint16 major = get16(m_file, 26);
    const quint16 shift = get16(m_file, 30);
    const quint16 miniShift = get16(m_file, 32);
    // Only two layouts pass: version 3 with 512-byte sectors and version 4 with 4096-byte ones,
    // both with mini sectors of 64 bytes.
    if (get16(m_file, 28) != 0xFFFE ||
        !((major == 3 && shift == 9) || (major == 4 && shift == 12)) || miniShift != 6) {
        fail(QStringLiteral("intestazione del contenitore non valida"));
        return std::nullopt;
    }
    m_sectorSize = 1 << shift;
    m_miniSize = 1 << miniShift;
    // The first test asked for 512 bytes only; with larger sectors the header needs more, and
    // sectorCount() would otherwise go below zero.
    if (m_file.size() < m_sectorSize) {
        fail(QStringLiteral("il file è troncato"));
        return std::nullopt;
    }
    const quint32 fatCount = get32(m_file, 44);
    const quint32 dirStart = get32(m_file, 48);
    m_cutoff = get32(m_file, 56);
    const quint32 miniFatStart = get32(m_file, 60);
    const quint32 miniFatCount = get32(m_file, 64);
    quint32 difatNext = get32(m_file, 68);
    const quint32 difatCount = get32(m_file, 72);
    // None of these tables can have more sectors than the file. The test comes before the counts
    // are used to reserve memory or to end loops.
    if (fatCount == 0 || fatCount > quint32(sectorCount()) || difatCount > quint32(sectorCount()) ||
        miniFatCount > quint32(sectorCount())) {
        fail(QStringLiteral("dimensioni della tabella dei settori non valide"));
        return std::nullopt;
    }

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of index sectors.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < kHeaderDifat && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(get32(m_file, 76 + i * 4));
    const int perDifat = m_sectorSize / 4 - 1;
    // Runs only when the header's list was not enough. It is bounded by difatCount, so index
    // sectors linked in a circle cannot hold it.
    for (quint32 d = 0; fatSectors.size() < fatCount; ++d) {
        if (d >= difatCount || !sectorValid(difatNext)) {
            fail(QStringLiteral("l'indice della tabella dei settori è danneggiato"));
            return std::nullopt;
        }
        const QByteArray s = sector(difatNext);
        for (int i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(get32(s, i * 4));
        difatNext = get32(s, perDifat * 4);
    }
    // Entry n of the joined table tells what follows sector n, so the table sectors must be added
    // in the order of the index.
    m_fat.reserve(std::size_t(fatCount) * std::size_t(m_sectorSize / 4));
    for (quint32 s : fatSectors) {
        if (!sectorValid(s)) {
            fail(QStringLiteral("la tabella dei settori punta fuori dal file"));
            return std::nullopt;
        }
        const QByteArray bytes = sector(s);
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(get32(bytes, i * 4));
    }

    // The directory, as long as its chain goes, without looping.
    std::vector<quint32> dirSectors;
    {
        quint32 s = dirStart;
        while (s != kEndOfChain) {
            // The number must lie inside the file and also inside the table, which may cover less
            // than the file.
            if (!sectorValid(s) || s >= m_fat.size()) {
                fail(QStringLiteral("la catena della cartella punta fuori dal file"));
                return std::nullopt;
            }
            // A chain with more links than the file has sectors must have passed one of them
            // twice.
            if (qsizetype(dirSectors.size()) >= sectorCount()) {
                fail(QStringLiteral("la catena della cartella gira in tondo"));
                return std::nullopt;
            }
            dirSectors.push_back(s);
            s = m_fat[s];
        }
    }
    QByteArray dir;
    for (quint32 s : dirSectors)
        dir += sector(s);
    if (dir.size() < 128) {
        fail(QStringLiteral("la cartella del contenitore è vuota"));
        return std::nullopt;
    }

    auto entryName = [&](qsizetype at) {
        // The length stored in the file is limited to the 64 bytes of the name field.
        const int bytes = std::min<int>(get16(dir, at + 64), 64);
        QString n;
        for (int i = 0; i + 1 < bytes; i += 2) {
            const quint16 ch = get16(dir, at + i);
            if (ch == 0)
                break;
            n += QChar(ch);
        }
        return n;
    };
    auto entrySize = [&](qsizetype at) {
        quint64 size = get32(dir, at + 120);
        // Version 4 has a 64-bit length; for version 3 the upper half is ignored.
        if (major == 4)
            size |= quint64(get32(dir, at + 124)) << 32;
        return size;
    };

    // The root entry (the first) holds the mini stream.
    if (quint8(dir[66]) != 5) {
        fail(QStringLiteral("la cartella del contenitore non ha la radice"));
        return std::nullopt;
    }
    // Goes through the entries one after the other instead of following their tree links, so a
    // tree in an unexpected order does no harm. Entries of type 2 are streams.
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        if (quint8(dir[at + 66]) != 2 || entryName(at).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 start = get32(dir, at + 116);
        const quint64 size = entrySize(at);
        // A coarse limit that also keeps the rounding up to sectors from overflowing; the exact
        // test against the sectors present comes later.
        if (size > quint64(m_file.size()) * 2) {
            fail(QStringLiteral("un flusso dichiara una lunghezza impossibile"));
            return std::nullopt;
        }
        QByteArray out;
        // The cut-off is the file's own. A stream of exactly that size is in plain sectors, which
        // is why build() pads up to it and no further.
        if (size >= m_cutoff) {
            if (!readStreamBytes(start, size, out))
                return std::nullopt;
            return out;
        }
        // A small stream lives in the mini stream of the root entry.
        const quint64 rootSize = entrySize(0);
        // The mini stream is itself an ordinary stream, whose start and length are in the root
        // entry. It is loaded only when a small stream is asked for.
        if (rootSize > quint64(m_file.size()) ||
            !readStreamBytes(get32(dir, 116), rootSize, m_miniStream))
            return std::nullopt;
        std::vector<quint32> miniFatSectors;
        if (!chain(m_fat, miniFatStart, sectorCount(), miniFatSectors, qsizetype(miniFatCount),
                   QStringLiteral("la tabella piccola")))
            return std::nullopt;
        for (quint32 s : miniFatSectors) {
            const QByteArray bytes = sector(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_miniFat.push_back(get32(bytes, i * 4));
        }
        if (!readMiniBytes(start, size, out))
            return std::nullopt;
        return out;
    }
    fail(QStringLiteral("il contenitore non ha il flusso %1").arg(name));
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> readStream(const QByteArray& file, const QString& streamName,
                                     QString* error) {
    Reader reader(file, error);
    return reader.read(streamName);
}

} // namespace compoundfile
