#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace programfolder {

QString withSlash(const QString& dir) {
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

namespace {

bool copyTree(const QDir& from, const QDir& to) {
    if (!QDir().mkpath(to.path()))
        return false;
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
    return withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}

QString resolve(const QString& homeOption, const QString& envValue) {
    const QString dir = locate(homeOption, envValue);
    if (!QDir().mkpath(dir))
        return QString();
    return dir;
}

} // namespace programfolder
