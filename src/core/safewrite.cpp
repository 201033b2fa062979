/*
 * Replaces, renames and sets aside files so that a crash or a full disk does not leave half a file
 * under the real name. write fills a temporary file next to the target, syncs it, renames it into
 * place and syncs the folder, in that order. rename and makeFolders also end with syncFolder,
 * because a new name lives in its folder and not in the file. Their results do not depend on that
 * last sync, which some file systems cannot do. keepAside builds on rename to free a name before a
 * new file takes it.
 */
#include "core/safewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safewrite {

namespace {

// What went wrong, as a teacher can act on it.
QString reason(int err) {
    switch (err) {
    case ENOSPC:
        return QStringLiteral("disco pieno");
    case EDQUOT:
        return QStringLiteral("spazio a disposizione esaurito (quota del disco)");
    case EFBIG:
        return QStringLiteral("file troppo grande per il disco (disco pieno?)");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case EROFS:
        return QStringLiteral("disco in sola lettura");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la cartella non esiste");
    case ENAMETOOLONG:
        return QStringLiteral("nome troppo lungo");
    case EIO:
        return QStringLiteral("errore del disco");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// The file behind a name, links resolved; for a name not there yet, its
// folder resolved and the name as given.
QString resolved(const QString& path) {
    // canonicalFilePath is empty for a file that does not exist, which is what sends a new name on
    // to the folder part below.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    return folder + u'/' + info.fileName();
}

// write may take fewer bytes than asked: of 10 bytes with 4 taken, p moves on by 4 and the next
// turn asks for 6. On failure errno holds the cause, which the caller turns into words.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        // A signal came before anything was written: the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is set here; the caller would otherwise
            // report a stale error.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    // Device and inode together identify a file whatever its name, which is how hard links are
    // found. Both files must exist; otherwise the names decide below.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
        sa.st_ino == sb.st_ino)
        return true;
    const QString ra = resolved(a);
    const QString rb = resolved(b);
    const qsizetype slashA = ra.lastIndexOf(u'/');
    const qsizetype slashB = rb.lastIndexOf(u'/');
    // Only the last part ignores case: /d/Rossi.xls and /d/ROSSI.XLS are the same, /d/Rossi.xls
    // and /D/Rossi.xls are not.
    return ra.left(slashA) == rb.left(slashB) &&
           ra.mid(slashA + 1).compare(rb.mid(slashB + 1), Qt::CaseInsensitive) == 0;
}

bool write(const QString& path, const QByteArray& bytes, QString* why) {
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return fail(QStringLiteral("manca il nome del file"));
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    struct stat st {};
    bool existed = false;
    mode_t mode = 0;
    // lstat looks at the link itself, not at what it points to. A link leaves existed false, so
    // the file that replaces it does not take over the permissions of the link's target.
    if (::lstat(target.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        if (!S_ISREG(st.st_mode))
            return fail(
                QStringLiteral("al suo posto c'è una cartella o un dispositivo, non un file"));
        existed = true;
        mode = st.st_mode & 07777;
    }

    int fd = -1;
    QByteArray temp;
    // The temporary file must be in the target's folder, since a rename cannot cross file systems.
    // O_EXCL refuses a name already in use; only that case draws a new name, and any other error
    // ends the attempt.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder + "/.verifex-" +
               QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(reason(errno));
    }
    if (fd < 0)
        return fail(reason(EEXIST));

    // The error comes in as a value because close and unlink may change errno before the reason is
    // made.
    const auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(reason(err));
    };
    if (!writeAll(fd, bytes))
        return abandon(errno);
    // The earlier file's permissions go on: a printout kept private stays so.
    if (existed && ::fchmod(fd, mode) != 0)
        return abandon(errno);
    // The contents must be on disk before the rename: otherwise a power cut could leave the new
    // name on a file that is still empty.
    if (::fsync(fd) != 0)
        return abandon(errno);
    // Does not go through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(reason(err));
    }
    // The switch is a single step: another program opening the name finds either the whole old
    // file or the whole new one.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(reason(err));
    }
    // The rename itself reaches the disk with its folder. Some file systems
    // cannot sync a folder; the file is in place all the same.
    syncFolder(info.absolutePath());
    return true;
}

bool syncFolder(const QString& folder) {
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

bool makeFolders(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    // Works upwards first, so each parent exists before its child is made. The path of "/" is "/"
    // again, which ends the recursion.
    const QString parent = QFileInfo(path).path();
    if (parent == path || !makeFolders(parent))
        return false;
    // mkdir also fails when another program has made the folder since the check above; that counts
    // as success.
    if (!QDir().mkdir(path) && !QFileInfo(path).isDir())
        return false;
    syncFolder(parent);
    return true;
}

bool rename(const QString& from, const QString& to) {
    // The system call replaces a file already named to without asking. A caller that must not lose
    // one has to find a free name first, as keepAside does.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncFolder(QFileInfo(to).absolutePath());
    if (QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
        syncFolder(QFileInfo(from).absolutePath());
    return true;
}

std::optional<QString> keepAside(const QString& path) {
    const QFileInfo info(path);
    // Only the part after the last dot is the suffix: "a.b.RST" gives the base "a.b" and the
    // suffix ".RST".
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString base = info.completeBaseName();
    const QString stamp = info.lastModified().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString dir = info.absolutePath() + u'/';
    QString kept = dir + base + u'_' + stamp + suffix;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = dir + base + u'_' + stamp + QStringLiteral("_%1").arg(n) + suffix;
    // Aside for good: the new name is synced before a new file takes the old.
    if (!rename(path, kept))
        return std::nullopt;
    return kept;
}

} // namespace safewrite
