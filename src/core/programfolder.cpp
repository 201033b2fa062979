#include "core/programfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace programfolder {

QString withSlash(const QString& dir) {
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

QString resolve(const QString& homeOption, const QString& envValue) {
    QString dir = homeOption;
    if (dir.isEmpty())
        dir = envValue;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/verifex");
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!QDir().mkpath(dir))
        return QString();
    return withSlash(dir);
}

} // namespace programfolder
