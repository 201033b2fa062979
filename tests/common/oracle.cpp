/*
 * Runs a dump script on a file through a system interpreter and returns its output as lines, which
 * linesStarting can narrow to one kind while keeping their order.
 */
#include "oracle.h"

#include <QProcess>

namespace oracle {

namespace {

QStringList run(const QString& program, const QString& script, const QString& path) {
    QProcess p;
    p.start(program, {QStringLiteral(VERIFEX_ORACLE_DIR "/") + script, path});
    // An interpreter that cannot start also ends here, as does a run of over 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {QStringLiteral("FAILED ") + program + u' ' +
                QString::fromUtf8(p.readAllStandardError())};
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    // A final newline leaves an empty last entry: "a\nb\n" splits into "a", "b" and "". Empty
    // lines further up stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// The system interpreter: it has xlrd, a user's own Python may not.
QStringList xlrd(const QString& path) {
    return run(QStringLiteral("/usr/bin/python3"), QStringLiteral("xlrd_dump.py"), path);
}

QStringList parseExcel(const QString& path) {
    return run(QStringLiteral("/usr/bin/perl"), QStringLiteral("parseexcel_dump.pl"), path);
}

QStringList linesStarting(const QStringList& lines, const QString& prefix) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

} // namespace oracle
