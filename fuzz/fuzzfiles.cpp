#include "fuzzfiles.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace fuzzfiles {

QString folder() {
    static const QString dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        const QString d = QStringLiteral("%1/verifex-fuzz-%2/").arg(base).arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString put(const QString& name, const uint8_t* data, size_t size) {
    const QString path = folder() + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

void clear() {
    QDir dir(folder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

} // namespace fuzzfiles
