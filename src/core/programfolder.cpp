/*
 * Finds, fills and tidies the folder the program keeps its data in, and checks that a write meant
 * for it stays there. resolve takes its path from locate and adds the creation, so the two agree
 * on the place. seedFromSamples acts only while TEST is missing, so it has to run before anything
 * else makes that folder. No function keeps state about the folder: each takes it as an argument
 * and asks the disk afresh.
 */
#include "core/programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace programfolder {

QString withSlash(const QString& dir) {
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

bool keepsInside(const QString& home, const QString& path, QString* why) {
    if (home.isEmpty() || path.isEmpty())
        return true;
    const QString root = QDir::cleanPath(QFileInfo(home).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps a neighbour from matching: with root /a/prog, the file /a/prog2/x is
    // outside and passes unchecked.
    if (!target.startsWith(root + u'/'))
        return true;
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty())
        return true; // no program folder yet: nothing to lead out of
    // The deepest folder on the way that exists, links resolved: the
    // folders missing below it are made as plain folders.
    QString folder = QFileInfo(target).path();
    // exists() follows links and is false for a link whose target is gone. The isSymLink test
    // stops the climb at such a link, which would otherwise be passed over as a folder still to be
    // made.
    while (folder.size() > root.size() && !QFileInfo(folder).exists() &&
           !QFileInfo(folder).isSymLink())
        folder = QFileInfo(folder).path();
    // Empty for a link that leads nowhere: neither test below then holds, and the write is
    // refused.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real == realRoot || real.startsWith(realRoot + u'/'))
        return true;
    if (why) {
        // Name the first folder on the way that is a link.
        QString link = folder;
        for (QString f = root; f.size() < folder.size();) {
            // One more folder at each turn: from root /a/p to folder /a/p/x/y, f becomes /a/p/x
            // and then /a/p/x/y. The root itself is not tested, as it may be a link.
            const qsizetype next = folder.indexOf(u'/', f.size() + 1);
            f = next < 0 ? folder : folder.left(next);
            if (QFileInfo(f).isSymLink()) {
                link = f;
                break;
            }
        }
        *why =
            QStringLiteral("Il file %1 non viene scritto: la cartella %2 è un collegamento "
                           "che porta fuori dalla cartella del programma%3.")
                .arg(path, link, real.isEmpty() ? QString() : QStringLiteral(" (a %1)").arg(real));
    }
    return false;
}

int removeLeftovers(const QString& home, int olderThanSeconds) {
    if (home.isEmpty())
        return 0;
    static const QRegularExpression ours(
        QStringLiteral("^(\\.verifex-[0-9a-z]+\\.tmp|.+\\.(xls|ini|cfg|rst|pdf|csv|txt|"
                       "frammento[0-9]*)\\.[A-Za-z0-9]{6})$"),
        QRegularExpression::CaseInsensitiveOption);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-olderThanSeconds);
    int removed = 0;
    const QString root = withSlash(home);
    for (const char* sub :
         {"", "TEST/", "TEST/RIS/", "TEST/RIS/.incorso/", "TEST/tst/", "tst/", "EXCEL/"}) {
        const QDir dir(root + QString::fromLatin1(sub));
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            // A file must pass all three tests to be removed. "Rossi.xls" itself does not match,
            // since the pattern wants a further dot and six characters after the suffix.
            if (f.isSymLink() || !ours.match(f.fileName()).hasMatch() || f.lastModified() > before)
                continue;
            removed += QFile::remove(f.absoluteFilePath()) ? 1 : 0;
        }
    }
    return removed;
}

namespace {

// Merges one folder into another, calling itself for each folder inside. A file already at the
// target is kept and does not count as a failure.
bool copyTree(const QDir& from, const QDir& to) {
    if (!QDir().mkpath(to.path()))
        return false;
    // Gathers failures without stopping: in the lines below the copy stands before "&& ok", so it
    // still runs after an earlier one failed. The other way round, the first failure would skip
    // all the rest.
    bool ok = true;
    for (const QFileInfo& entry :
         from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to.filePath(entry.fileName());
        if (entry.isDir())
            ok = copyTree(QDir(entry.filePath()), QDir(target)) && ok;
        else if (!QFileInfo::exists(target))
            ok = QFile::copy(entry.filePath(), target) && ok;
    }
    return ok;
}

} // namespace

bool seedFromSamples(const QString& home, const QString& samples) {
    if (home.isEmpty() || QFileInfo::exists(QDir(home).filePath(QStringLiteral("TEST"))))
        return false;
    const QDir from(samples);
    if (samples.isEmpty() || !from.exists(QStringLiteral("TEST")))
        return false;
    return copyTree(from, QDir(home));
}

QString locate(const QString& homeOption, const QString& envValue) {
    QString dir = homeOption;
    if (dir.isEmpty())
        dir = envValue;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/verifex");
    // A relative folder is taken from the current directory. cleanPath drops a trailing slash, and
    // withSlash then puts back exactly one.
    return withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}

QString resolve(const QString& homeOption, const QString& envValue) {
    const QString dir = locate(homeOption, envValue);
    if (!QDir().mkpath(dir))
        return QString();
    return dir;
}

} // namespace programfolder
