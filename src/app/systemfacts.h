#pragma once

#include <QList>
#include <QString>

// The facts about this computer that the about box's "&System Info..." shows:
// read from the files Linux keeps them in (os-release, /proc) and from Qt.
// There is no registry and no system-information program to start here.
struct SystemFacts {
    struct Fact {
        QString name; // the Italian heading
        QString value;
    };

    QList<Fact> facts;
    // At least one fact about the machine itself (distribution, kernel,
    // processor, memory) could be read; without any there is nothing to show.
    bool machineRead = false;

    // root is "/" on a real system; tests hand in a folder laid out like one.
    static SystemFacts collect(const QString& programFolder,
                               const QString& root = QStringLiteral("/"));

    // "Nome: valore" a line, for the clipboard.
    QString toText() const;
};
