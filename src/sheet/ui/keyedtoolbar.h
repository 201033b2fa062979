#pragma once

#include <QIcon>
#include <QToolBar>
#include <vector>

class QAction;

// A toolbar whose buttons are clicked by key and changed by position: the
// positions count from 1 and include separators and the places kept for
// boxes. A pressed button has the value 1, a released one 0. Clicking a
// button only reports its key; the window's handler presses or releases it.
class KeyedToolBar : public QToolBar {
    Q_OBJECT
public:
    KeyedToolBar(const QString& name, const QString& title, QWidget* parent = nullptr);

    // Each adds one position.
    QAction* addButton(const QString& key, const QString& tooltip, const QIcon& icon);
    void addSeparatorPosition();
    // A place for a box (or nothing, when widget is null) that takes a
    // position without being a button.
    QAction* addPlaceholder(const QString& key, QWidget* widget);

    int count() const { return int(m_positions.size()); }
    // The action at a position from 1; nullptr outside the bar.
    QAction* position(int pos) const;
    QAction* button(const QString& key) const;
    QString key(int pos) const;
    int value(int pos) const;
    void setValue(int pos, int value);
    bool isPositionEnabled(int pos) const;
    void setPositionEnabled(int pos, bool enabled);
    // Clicks the button with this key as the mouse would.
    void click(const QString& key);

signals:
    void buttonClick(const QString& key);

private:
    struct Position {
        QString key;
        QAction* action = nullptr; // nullptr for a separator
        bool button = false;
    };
    std::vector<Position> m_positions;
};
