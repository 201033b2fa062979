#include "testrun/studentworkbook.h"

#include "core/programfolder.h"
#include "core/safewrite.h"
#include "sheet/sheetcomponent.h"

#include <QCryptographicHash>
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
    // Windows drops blanks and dots at the end; a dot at the start hides the file.
    auto trimEnds = [](QString& n) {
        while (!n.isEmpty() && (n.back() == u'.' || n.back().isSpace()))
            n.chop(1);
        while (!n.isEmpty() && n.front().isSpace())
            n.remove(0, 1);
    };
    trimEnds(name);
    if (name.startsWith(u'.'))
        name[0] = u'_';
    if (name.isEmpty())
        return QStringLiteral("Allievo senza nome");

    // The name as typed, less what the file system drops anyway: when making
    // it a file name changed more than that, another name may have become the
    // same file name ("Rossi/Mario" and "Rossi_Mario"). Such a name gets a
    // mark of its own, the same every time, so a second test of the same
    // student still replaces its workbook and never another student's.
    QString typed = student;
    trimEnds(typed);
    if (name == typed && name.size() <= kMaxName)
        return name;
    const QByteArray hash =
        QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha1).toHex().left(6);
    const QString mark = QStringLiteral(" (%1)").arg(QString::fromLatin1(hash));
    name = name.left(kMaxName - mark.size());
    trimEnds(name);
    return name + mark;
}

QString path(const QString& home, const QString& student) {
    return home + QStringLiteral("TEST/RIS/") + fileName(student) + QStringLiteral(".xls");
}

std::optional<QString> keepEarlier(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (!info.isFile())
        return QString(); // nothing a test left: the write will say why it fails
    return safewrite::keepAside(path);
}

bool save(SheetComponent& component, const QString& home, const QString& student, QString* error,
          QString* keptAs) {
    const QString file = path(home, student);
    const QString folder = QFileInfo(file).absolutePath();
    QString why;
    // A linked TEST or RIS folder would put the workbook, or the folders
    // made for it, outside the program folder.
    if (!programfolder::keepsInside(home, file, &why)) {
        // why names the file and the link
    } else if (!safewrite::makeFolders(folder)) {
        why = QStringLiteral("impossibile creare la cartella %1").arg(folder);
    } else if (const std::optional<QString> kept = keepEarlier(file); !kept) {
        why = QStringLiteral("impossibile mettere da parte la cartella di lavoro precedente "
                             "dello stesso allievo");
    } else if (component.WriteWorkbook(file, SheetComponent::kTypeXls, &why)) {
        if (keptAs)
            *keptAs = *kept;
        return true;
    } else if (!kept->isEmpty() && !QFileInfo::exists(file) && !safewrite::rename(*kept, file)) {
        // Nothing written: the earlier workbook goes back to its name, or
        // at least stays whole where it was put.
        why += QStringLiteral("; la cartella di lavoro precedente è in %1").arg(*kept);
    }
    if (error)
        *error = QStringLiteral("Impossibile salvare la cartella di lavoro dell'allievo:\n%1\n(%2)")
                     .arg(file, why);
    return false;
}

} // namespace StudentWorkbook
