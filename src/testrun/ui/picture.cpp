/*
 * Finds a question's picture under IMG, first by the name as given, then without trailing blanks,
 * and decodes it with Qt's image reader.
 */
#include "testrun/ui/picture.h"

#include "core/filelookup.h"

#include <QImageReader>

namespace picture {

QPixmap load(const QString& testDir, const QString& fileName) {
    QString name = fileName;
    name.replace(u'\\', u'/'); // names typed on Windows
    QString path = filelookup::findNoCase(testDir, QStringLiteral("IMG/") + name);
    if (path.isEmpty()) {
        while (name.endsWith(u' '))
            name.chop(1);
        path = filelookup::findNoCase(testDir, QStringLiteral("IMG/") + name);
    }
    if (path.isEmpty())
        return QPixmap();
    QImageReader reader(path);
    // Applies the orientation stored in the file, or a photo could show sideways.
    reader.setAutoTransform(true);
    return QPixmap::fromImage(reader.read());
}

} // namespace picture
