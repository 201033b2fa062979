#include "testrun/studentworkbook.h"

#include "sheet/sheetcomponent.h"

#include <QDir>
#include <QFileInfo>

namespace StudentWorkbook {

QString fileName(const QString& student) {
    QString name;
    for (QChar c : student) {
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F ||
                         QStringView(u"/\\<>:\"|?*").contains(c) ||
                         c.category() == QChar::Other_Format;
        name += bad ? u'_' : c;
    }
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("_"));
    name = name.left(kMaxName);
    // Windows drops blanks and dots at the end; a dot at the start hides the file.
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    while (!name.isEmpty() && name.front().isSpace())
        name.remove(0, 1);
    if (name.startsWith(u'.'))
        name[0] = u'_';
    if (name.isEmpty())
        name = QStringLiteral("Allievo senza nome");
    return name;
}

QString path(const QString& home, const QString& student) {
    return home + QStringLiteral("TEST/RIS/") + fileName(student) + QStringLiteral(".xls");
}

bool save(SheetComponent& component, const QString& home, const QString& student, QString* error) {
    const QString file = path(home, student);
    const QString folder = QFileInfo(file).absolutePath();
    QString why;
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("impossibile creare la cartella %1").arg(folder);
    } else if (component.WriteWorkbook(file, SheetComponent::kTypeXls, &why)) {
        return true;
    }
    if (error)
        *error = QStringLiteral("Impossibile salvare la cartella di lavoro dell'allievo:\n%1\n(%2)")
                     .arg(file, why);
    return false;
}

} // namespace StudentWorkbook
