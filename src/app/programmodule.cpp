#include "app/programmodule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

namespace programmodule {

bool load(QLibrary& library, const QString& name) {
    const QString bin = QCoreApplication::applicationDirPath();
    for (const QString& dir : {bin, bin + QStringLiteral("/" VERIFEX_MODULES_FROM_BIN),
                               QStringLiteral(VERIFEX_MODULES_BUILD_DIR)}) {
        library.setFileName(dir + u'/' + name);
        if (library.load())
            return true;
    }
    return false;
}

} // namespace programmodule
