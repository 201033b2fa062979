#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// The text of a PDF file, page by page, as pdftotext reads it.
inline QStringList pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The words of a PDF file with their boxes on the page, as pdftotext -bbox
// writes them; empty when pdftotext fails.
inline QString pdfWordBoxes(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page of a PDF file drawn at one pixel a point, in colour or in
// grey, kept as pngBase + ".png"; a null image when it cannot be drawn.
inline QImage pdfFirstPage(const QString& path, const QString& pngBase, bool grey = false) {
    QStringList args{QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                     QStringLiteral("-singlefile")};
    if (grey)
        args << QStringLiteral("-gray");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), args << path << pngBase);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(pngBase + QStringLiteral(".png"));
}
