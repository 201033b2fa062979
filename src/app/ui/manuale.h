#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class App;
class QTextBrowser;

// The teacher's manual (manuale.md and its pictures), shown in a window of
// its own: no other program is needed to read it, and its pictures show.
class Manuale : public QWidget {
    Q_OBJECT
public:
    explicit Manuale(App& app);

    static const QString kFile; // "manuale.md"

    // Where the manual is looked for, in turn: the documents folder of an
    // installed program, then the sources' docs folder of a build.
    static QStringList places();
    // The first of the places that holds the manual; empty when none does.
    static QString find(const QStringList& places = Manuale::places());

    // Shows the manual at path, or tells where it was looked for when path
    // is empty or no manual is there.
    static void open(App& app, const QString& path);

    QTextBrowser* browser() const { return m_browser; }
    bool load(const QString& path);

private:
    QTextBrowser* m_browser = nullptr;
};
