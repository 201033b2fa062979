#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// The lines of a text file read as they are needed, the file never held
// whole: a long file costs no more memory than its longest stretch of lines
// still wanted. Lines and their text are exactly those of
// textfile::readLines (UTF-16 with its mark, UTF-8 or, when any byte of the
// file is no UTF-8, Windows-1252; CR LF, LF or a lone CR end a line; a last
// line without its end is kept).
//
// Lines are numbered from 0 through the whole file. A line can be looked at
// from when has() first saw it until release() lets it go.
class TextLineReader {
public:
    // The file checked as textfile::readText checks it; nothing, with the
    // reason (Italian, without the path) in *problem, when it cannot be read
    // or is no text. Whether an 8-bit file is UTF-8 is settled the first
    // time a line that is not plain ASCII is wanted as text: the file is then
    // gone through once on its own.
    static std::optional<TextLineReader> open(const QString& path, QString* problem = nullptr);
    // Lines already in memory; lastLineCut as lastLineCut() says.
    explicit TextLineReader(QStringList lines, bool lastLineCut = false);

    TextLineReader(TextLineReader&&) noexcept;
    TextLineReader& operator=(TextLineReader&&) noexcept;
    ~TextLineReader();

    // True when line i is there (reading on to it); false past the last line.
    bool has(qsizetype i);
    // Line i (has(i) true, not released) as bytes: UTF-8 or 8-bit as in the
    // file, or UTF-8 for lines given in memory. Valid until the next has().
    QByteArrayView bytes(qsizetype i) const;
    // Line i as text.
    QString text(qsizetype i) const;
    // Lines before i are no longer wanted.
    void release(qsizetype i);
    // The next line after those seen, taken and let go at once: its bytes,
    // valid until the next call. False past the last line. The quick way
    // through lines that are only glanced at.
    bool take(QByteArrayView* line);
    // For a reader that finds its own way through whole stretches of lines:
    // the bytes read from the file and still held, their number, and where
    // in them the next line take() gives starts. False when the lines are not
    // read that way (lines in memory, or lines seen by has() still held).
    bool bytesRead(const char** data, qsizetype* size, qsizetype* next) const {
        if (m_inMemory || !m_starts.empty())
            return false;
        *data = m_buffer.constData();
        *size = m_buffer.size();
        *next = m_scan;
        return true;
    }
    // Such a reader went through count lines; the next starts at next.
    void passLines(qsizetype count, qsizetype next) {
        m_scan = next;
        m_base += count;
    }
    // Reads on from the file: at least as many bytes as are read and not
    // yet taken (so that stretches read again and again grow twice as long
    // each time), and a piece at least. False when nothing more came.
    bool readOn();
    // The line ends among the 64 bytes of data from block on, one bit each:
    // a CR, or an LF that no CR comes right before (the LF of a CR LF ends
    // no line of its own). A byte must follow them.
    static quint64 lineEndsAt(const char* data, qsizetype block) { return s_lineEnds(data, block); }
    // The number of the next line take() gives.
    qsizetype nextLine() const {
        return m_base + qsizetype(m_inMemory ? m_listBytes.size() : m_starts.size());
    }

    // The number of lines of the file, once has() has said false.
    qsizetype lineCount() const { return m_count; }
    // Once has() has said false: the file's last line lacks its end. A file
    // whose lines end with CR LF and whose last byte is a lone CR counts as
    // cut too: the LF is what is missing. A writer cut short leaves this.
    bool lastLineCut() const { return m_lastCut; }
    // Where line i starts, 0..1 of the file: for a sign of progress.
    double share(qsizetype i) const;

    // A place in the file to come back to: line i (seen by has(), or the
    // next after the last seen) and where it starts; and whether the file is
    // UTF-8, when that was settled.
    struct Mark {
        qsizetype line = 0;
        qint64 offset = 0;
        std::optional<bool> utf8;
    };
    Mark mark(qsizetype i) const;
    // Reads on from the mark, as if the lines before it had been released.
    // A mark taken by another reader of the same file, unchanged, serves
    // too: what it settled about the file is not worked out again.
    bool seek(const Mark& mark);

private:
    enum class Encoding { Unknown, Utf8, Cp1252 };
    // The way lineEndsAt is worked out on this processor.
    static quint64 (*const s_lineEnds)(const char* data, qsizetype block);
    TextLineReader() = default;
    bool indexNext();
    bool nextSpan(qsizetype* start, qsizetype* stop);
    qsizetype findLineEnd(qsizetype from);
    bool fill();
    Encoding encoding() const;

    // Lines given in memory, or read from a UTF-16 file.
    QStringList m_list;
    bool m_inMemory = false;
    std::vector<QByteArray> m_listBytes; // UTF-8 of the lines held, from m_base
    QByteArray m_taken;                  // the line take() gave last

    // Lines read from the device.
    std::unique_ptr<QIODevice> m_device;
    QString m_path;
    mutable Encoding m_encoding = Encoding::Unknown;
    qint64 m_size = 0;      // bytes of the file
    qint64 m_bodyStart = 0; // after the byte-order mark
    QByteArray m_buffer;
    qint64 m_bufferAt = 0;                   // file offset of m_buffer[0]
    qsizetype m_scan = 0;                    // first byte of m_buffer not yet in a line
    bool m_atEnd = false;                    // the device has given every byte
    std::vector<qsizetype> m_starts, m_ends; // in m_buffer, for lines m_base..
    qsizetype m_maskAt = -1;                 // the block of m_buffer whose line ends m_mask holds
    quint64 m_mask = 0;

    bool m_endedCrLf = false; // the last line end passed was CR LF
    bool m_lastCut = false;   // see lastLineCut()

    qsizetype m_base = 0;   // number of the first line held
    qsizetype m_count = -1; // lines of the file, once known
};
