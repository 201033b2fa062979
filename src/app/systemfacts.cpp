/*
 * Gathers a list of named facts about the computer and the program, ready to show or copy as text.
 * The helpers each read a system file under a given root and return an empty text when they find
 * nothing usable; collect turns that into a visible placeholder and notes whether any of the
 * machine's own files gave an answer. The order in which collect adds the facts is the order
 * toText writes them.
 */
#include "app/systemfacts.h"

#include "app/credits.h"
#include "core/textfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

namespace {

QString readSmall(const QString& path) {
    // An unreadable file gives the same empty text as an empty one, which the helpers treat as
    // unknown. Trimming also takes off the newline that ends the one-line /proc files.
    return textfile::readText(path).value_or(QString()).trimmed();
}

// PRETTY_NAME of os-release, its quotes taken off.
QString distribution(const QString& root) {
    for (const char* rel : {"etc/os-release", "usr/lib/os-release"}) {
        const QString text = readSmall(root + QLatin1String(rel));
        for (const QString& line : textfile::splitLines(text)) {
            if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
                continue;
            // 12 is the length of "PRETTY_NAME=".
            QString v = line.mid(12).trimmed();
            // Only a matching pair of quotes is taken off: "Debian" in double or single quotes
            // loses both. The size test keeps a lone quote from counting as its own partner.
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            // An empty name does not end the search: later lines, then the second file, may still
            // give one.
            if (!v.isEmpty())
                return v;
        }
    }
    return QString();
}

QString kernel(const QString& root) {
    const QString type = readSmall(root + QStringLiteral("proc/sys/kernel/ostype"));
    const QString release = readSmall(root + QStringLiteral("proc/sys/kernel/osrelease"));
    // The release is required, the type optional: "Linux" and "6.1.0" give "Linux 6.1.0", and
    // without a type the release stands alone.
    if (release.isEmpty())
        return QString();
    return (type.isEmpty() ? QString() : type + u' ') + release;
}

QString processor(const QString& root) {
    const QString text = readSmall(root + QStringLiteral("proc/cpuinfo"));
    QString model;
    int count = 0;
    for (const QString& line : textfile::splitLines(text)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        // Each logical processor has its own "processor" line, so counting them gives the number
        // of units. The model is repeated for each one too; the first non-empty value is kept.
        if (key == QLatin1String("processor"))
            ++count;
        else if (model.isEmpty() &&
                 (key == QLatin1String("model name") || key == QLatin1String("Hardware")))
            model = value;
    }
    if (model.isEmpty() && count == 0)
        return QString();
    // Units were counted but no model was named: four of them read "processore (4 unità di
    // calcolo)".
    if (model.isEmpty())
        model = QStringLiteral("processore");
    if (count > 1)
        return QStringLiteral("%1 (%2 unità di calcolo)").arg(model).arg(count);
    return model;
}

QString gigabytes(double kib) {
    // KiB divided by 1024 twice gives units of 2^30 bytes: 1572864 becomes 1.5, written with the
    // decimal sign of the system's locale.
    return QLocale::system().toString(kib / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" GB");
}

QString memory(const QString& root) {
    const QString text = readSmall(root + QStringLiteral("proc/meminfo"));
    // The multiline option lets ^ match at the start of each line; without it only the first entry
    // of the file could be found.
    static const QRegularExpression entry(QStringLiteral("^(\\w+):\\s*(\\d+)\\s*kB"),
                                          QRegularExpression::MultilineOption);
    // -1 marks an entry not found. Without a total there is no result; without the available
    // figure the total is shown alone.
    double total = -1, available = -1;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("MemTotal"))
            total = m.captured(2).toDouble();
        else if (m.captured(1) == QLatin1String("MemAvailable"))
            available = m.captured(2).toDouble();
    }
    if (total <= 0)
        return QString();
    if (available < 0)
        return gigabytes(total);
    return QStringLiteral("%1, di cui %2 disponibili").arg(gigabytes(total), gigabytes(available));
}

QString screens() {
    // Screens belong to QGuiApplication; under a plain QCoreApplication, or with no application
    // object, the fact stays empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QString();
    QStringList out;
    for (const QScreen* s : QGuiApplication::screens())
        out << QStringLiteral("%1 x %2 pixel, %3 dpi, %4 bit")
                   .arg(s->geometry().width())
                   .arg(s->geometry().height())
                   .arg(qRound(s->logicalDotsPerInch()))
                   .arg(s->depth());
    return out.join(QStringLiteral("; "));
}

} // namespace

SystemFacts SystemFacts::collect(const QString& programFolder, const QString& root) {
    const QString r = root.endsWith(u'/') ? root : root + u'/';
    SystemFacts out;
    auto add = [&out](const QString& name, const QString& value) {
        out.facts.append({name, value.isEmpty() ? QStringLiteral("non disponibile") : value});
    };
    // Only these four count for machineRead: the facts added from Qt and the program do not depend
    // on root, so they would hide that nothing there could be read.
    const QString machine[] = {distribution(r), kernel(r), processor(r), memory(r)};
    for (const QString& v : machine)
        out.machineRead = out.machineRead || !v.isEmpty();

    add(QStringLiteral("Programma"),
        credits::productTitle() + QStringLiteral(" Release ") + credits::versionText());
    add(QStringLiteral("Distribuzione"), machine[0]);
    add(QStringLiteral("Kernel"), machine[1]);
    add(QStringLiteral("Architettura"), QSysInfo::currentCpuArchitecture());
    add(QStringLiteral("Processore"), machine[2]);
    add(QStringLiteral("Memoria"), machine[3]);
    add(QStringLiteral("Schermo"), screens());
    add(QStringLiteral("Versione di Qt"), QString::fromLatin1(qVersion()));
    add(QStringLiteral("Cartella del programma"), programFolder);
    add(QStringLiteral("Eseguibile"), QCoreApplication::applicationFilePath());
    return out;
}

QString SystemFacts::toText() const {
    QString out;
    for (const Fact& f : facts)
        out += f.name + QStringLiteral(": ") + f.value + u'\n';
    return out;
}
