#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Text files as the program reads and writes them: UTF-8 written, lines
// ended by CR LF; on reading UTF-16 with its byte-order mark (either order,
// as a spreadsheet saves "Unicode text"), UTF-8 (with or without BOM) or,
// when the bytes are not valid UTF-8, Windows-1252; CR LF, LF or a lone CR
// end a line.
namespace textfile {

// The text of the bytes; nothing, with an Italian reason in *problem, when
// they are no text: a UTF-16 text cut in the middle of a character, a
// workbook or archive saved under a text name, or bytes mostly NUL.
std::optional<QString> decodeChecked(const QByteArray& bytes, QString* problem = nullptr);
// The text of the bytes, whatever they hold.
QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

// Why bytes that start so cannot be a text file (a workbook, an archive,
// mostly NUL characters), Italian; empty when they may be one. Only the
// first 512 bytes are looked at.
QString notTextReason(const QByteArray& bytes);
// Windows-1252 bytes as text.
QString decodeCp1252(QByteArrayView bytes);

// True when the bytes start with a UTF-16 byte-order mark.
bool isUtf16(const QByteArray& bytes);

// Lines of a text; a last line without its end is kept, an empty text has none.
QStringList splitLines(const QString& text);

// The same lines as views into the text, which must outlive them.
QList<QStringView> splitLineViews(QStringView text);

// The UTF-8 byte-order mark.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// A line of an 8-bit text file as text, into out. widenAscii: a line of
// plain ASCII, as it reads in any encoding; false (out then holds nothing
// useful) when a byte is not ASCII. decodeLine: UTF-8 (a mark at the start
// of the line stays a character, as inside a whole text) or Windows-1252.
bool widenAscii(QByteArrayView line, QString& out);
void decodeLine(QByteArrayView line, bool utf8, QString& out);

// The lines of an 8-bit text file (its bytes after a UTF-8 byte-order mark)
// taken one at a time, cut as splitLines cuts the decoded text, and made
// text as decode() makes it: UTF-8, or Windows-1252 when any byte of the
// file is no UTF-8 (worked out once, the first time a line that is not
// plain ASCII is wanted). The bytes must outlive the reader.
class ByteLines {
public:
    explicit ByteLines(QByteArrayView body) : m_body(body) {}
    // The next line's bytes, without its end; false past the last line.
    bool next(QByteArrayView* line);
    // A line's text. A plain ASCII line is widened into buffer and the view
    // is valid until buffer changes; any other line is decoded into buffer.
    QStringView text(QByteArrayView line, QString& buffer) const;

private:
    QByteArrayView m_body;
    qsizetype m_pos = 0;
    mutable std::optional<bool> m_utf8;
};

// Whole file as text; nothing when it cannot be read or is no text, with
// the reason in *problem (Italian, without the path).
// Why path is not a file to open and read, in Italian, or empty when it is
// a plain file (also through a link). A folder, a device or a pipe is
// refused before it is opened: opening a pipe waits for a writer, and a
// device such as /dev/zero never ends.
QString notPlainFileReason(const QString& path);

std::optional<QString> readText(const QString& path, QString* problem = nullptr);
std::optional<QStringList> readLines(const QString& path, QString* problem = nullptr);

// The lines as written: UTF-8, each ended by CR LF.
QByteArray joinLines(const QStringList& lines);

// Replaces the file as a whole with the bytes (written aside, then renamed).
bool writeBytes(const QString& path, const QByteArray& bytes);

// writeBytes of joinLines.
bool writeLines(const QString& path, const QStringList& lines);

} // namespace textfile
