/*
 * Turns the base64 text of an embedded picture into checked bytes, then puts those bytes into a
 * folder under a harmless name. decode refuses bad input before anything touches the disk; save
 * then checks the folder, has nameIn choose a name and writes. typeOf serves both halves: decode
 * uses it to refuse unknown content, nameIn to correct the extension. Nothing is kept between
 * calls except the files themselves.
 */
#include "questions/picturestore.h"

#include "core/filelookup.h"
#include "core/programfolder.h"
#include "core/safewrite.h"

#include <QFile>
#include <QFileInfo>

namespace picturestore {

QString typeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("gif");
    // "BM", then the file's size and the offset of its pixels, within the file.
    if (bytes.size() >= 26 && bytes.startsWith("BM")) {
        // Little-endian. The casts through quint8 matter where char is signed: a byte such as 0xF0
        // would otherwise be extended with one bits and spoil the bytes above it.
        const auto u32 = [&](int at) {
            return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
                   quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
        };
        if (u32(10) < quint32(bytes.size()) && u32(14) >= 12)
            return QStringLiteral("bmp");
    }
    return QString();
}

QString decode(QStringView base64, QByteArray* bytes) {
    // Cleared first, so every refusal below leaves *bytes empty.
    bytes->clear();
    // Base64 takes four characters for three bytes; blanks and line ends are skipped.
    if (base64.size() / 4 * 3 > kMaxPictureBytes + kMaxPictureBytes / 8)
        return QStringLiteral("l'immagine supera %1 MB").arg(kMaxPictureBytes >> 20);
    QByteArray ascii;
    ascii.reserve(base64.size());
    for (QChar c : base64) {
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        // Tested on the full UTF-16 unit, before the narrowing to char: U+0141 would otherwise
        // become 0x41, a valid "A".
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
              u == '+' || u == '/' || u == '='))
            return QStringLiteral("l'immagine non si decodifica (base64 non valido)");
        ascii += char(u);
    }
    if (ascii.isEmpty())
        return QStringLiteral("l'immagine è vuota");
    // The loop above checks only the alphabet; a misplaced "=" is caught here.
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QStringLiteral("l'immagine non si decodifica (base64 non valido)");
    // The first check works on the raw length and leaves an eighth of slack for blanks, so up to 9
    // MB can get this far; the exact limit of 8 MB is applied here.
    if (decoded.decoded.size() > kMaxPictureBytes)
        return QStringLiteral("l'immagine supera %1 MB").arg(kMaxPictureBytes >> 20);
    if (typeOf(decoded.decoded).isEmpty())
        return QStringLiteral("l'immagine non è un PNG, JPEG, GIF o BMP");
    *bytes = std::move(decoded.decoded);
    return QString();
}

namespace {

// A file that can't be opened counts as different, which makes nameIn go on to the next number.
bool sameBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    return f.readAll() == bytes;
}

} // namespace

QString nameIn(const QString& dir, const QString& givenName, const QByteArray& bytes) {
    // Both separators are cut by hand, since QFileInfo takes "\" as one only on Windows.
    // "foto\Città 1.JPEG" with JPEG bytes ends as "Citt1.JPEG".
    const QFileInfo given(givenName.section(u'/', -1).section(u'\\', -1));
    QString base;
    for (QChar c : given.completeBaseName())
        if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == u'-' || c == u'_')
            base += c;
    base = base.left(40);
    if (base.isEmpty())
        base = QStringLiteral("immagine");
    const QString type = typeOf(bytes);
    QString suffix = given.suffix();
    const QString lower = suffix.toLower();
    if (!(lower == type || (type == QLatin1String("jpg") && lower == QLatin1String("jpeg"))))
        suffix = type;
    // The name returned is either free or that of a file with these same bytes; save relies on
    // this when it finds the path taken.
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? base + u'.' + suffix : QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(suffix);
        const QString found = filelookup::findNoCase(dir, name);
        if (found.isEmpty())
            return name;
        // The spelling on disk is returned, not the one built here, so the name also opens where
        // case counts.
        if (sameBytes(found, bytes))
            return QFileInfo(found).fileName();
    }
}

bool save(const QString& home, const QString& dir, const QString& givenName,
          const QByteArray& bytes, QString* name, QString* why) {
    const QString folder = programfolder::withSlash(dir);
    // Checked before any folder is made. The "x" stands for a file in the folder, as the real name
    // is not chosen yet.
    if (!programfolder::keepsInside(home, folder + QStringLiteral("x"), why))
        return false;
    if (!QFileInfo(folder).isDir() && !safewrite::makeFolders(folder)) {
        *why = QStringLiteral("impossibile creare la cartella %1").arg(folder);
        return false;
    }
    *name = nameIn(folder, givenName, bytes);
    const QString path = folder + *name;
    if (QFileInfo::exists(path))
        return true; // the same picture is already there
    return safewrite::write(path, bytes, why);
}

} // namespace picturestore
