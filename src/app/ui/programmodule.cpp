/*
 * Tries one folder after another until the library loads: the program's own, the module folder
 * relative to it, then those given to addSearchFolder, which therefore has to be called before
 * load to have an effect.
 */
#include "app/ui/programmodule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <utility>

namespace programmodule {

namespace {

QStringList& searchFolders() {
    static QStringList folders;
    return folders;
}

} // namespace

bool load(QLibrary& library, const QString& name) {
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList folders{bin, bin + QStringLiteral("/" VERIFEX_MODULES_FROM_BIN)};
    folders += searchFolders();
    for (const QString& dir : std::as_const(folders)) {
        library.setFileName(dir + u'/' + name);
        if (library.load())
            return true;
    }
    return false;
}

void addSearchFolder(const QString& folder) { searchFolders() += folder; }

} // namespace programmodule
