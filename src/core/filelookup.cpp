/*
 * Finds files by name without regard to case, by reading folder listings. findNoCase resolves a
 * relative path part by part, while listNoCase filters and sorts the files of one folder and
 * anyNoCase asks whether that list is empty.
 */
#include "core/filelookup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace filelookup {

QString findNoCase(const QString& dir, const QString& relPath) {
    QString current = dir.isEmpty() ? QStringLiteral(".") : dir;
    const QStringList parts = relPath.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    // Each round looks inside the folder found by the one before: for "img/a.png" it may find IMG,
    // then A.PNG in it. One part without a match makes the whole look-up empty.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part == QLatin1String(".."))
            return QString(); // a look-up never leaves its folder
        QDir d(current);
        QString found;
        if (QFileInfo::exists(d.filePath(part))) {
            found = part;
        } else {
            // Sorted, so the choice among entries differing only in case does not hang on the
            // order the disk gives them.
            const QStringList entries =
                d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            }
        }
        if (found.isEmpty())
            return QString();
        current = d.filePath(found);
    }
    return current;
}

QStringList listNoCase(const QString& dir, const QString& pattern) {
    // The converted pattern is anchored at both ends: "*.tst" does not match "a.tst.bak".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (re.match(e).hasMatch())
            out.append(e);
    // Names equal but for case are ordered by their exact characters, which puts A.XLS before
    // a.xls and keeps the order the same from call to call.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

bool anyNoCase(const QString& dir, const QString& pattern) {
    return !listNoCase(dir, pattern).isEmpty();
}

} // namespace filelookup
