/*
 * Keeps a list of positions beside the toolbar's actions, so that buttons can be found by key or
 * by place. The add functions append to the list in step with the bar, and the other methods look
 * up there. A click, from the mouse or from click(), goes through the action's triggered signal
 * and comes out as buttonClick with the key.
 */
#include "sheet/ui/keyedtoolbar.h"

#include <QAction>

KeyedToolBar::KeyedToolBar(const QString& name, const QString& title, QWidget* parent)
    : QToolBar(title, parent) {
    setObjectName(name);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction* KeyedToolBar::addButton(const QString& key, const QString& tooltip, const QIcon& icon) {
    QAction* a = addAction(icon, tooltip);
    a->setObjectName(objectName() + u'_' + key);
    a->setToolTip(tooltip);
    a->setCheckable(true); // pressed or released, as the handlers set it
    // Qt has already toggled a checkable action when triggered arrives. setChecked() does not emit
    // triggered, so undoing the toggle here cannot loop.
    connect(a, &QAction::triggered, this, [this, a, key] {
        // The handler decides the state: undo the toggle of the click first.
        a->setChecked(!a->isChecked());
        emit buttonClick(key);
    });
    m_positions.push_back({key, a, true});
    return a;
}

void KeyedToolBar::addSeparatorPosition() {
    // The separator's action is stored as well, so position() and setPositionEnabled() also work
    // on it.
    m_positions.push_back({QString(), addSeparator(), false});
}

QAction* KeyedToolBar::addPlaceholder(const QString& key, QWidget* widget) {
    QAction* a = widget ? addWidget(widget) : addSeparator();
    m_positions.push_back({key, a, false});
    return a;
}

QAction* KeyedToolBar::position(int pos) const {
    if (pos < 1 || pos > count())
        return nullptr;
    // Positions count from 1 and the vector from 0: after a button and a separator, the next
    // button is position 3 at index 2.
    return m_positions[std::size_t(pos - 1)].action;
}

QAction* KeyedToolBar::button(const QString& key) const {
    // Placeholders are skipped even when their key matches; with duplicate keys the first button
    // wins.
    for (const Position& p : m_positions)
        if (p.button && p.key == key)
            return p.action;
    return nullptr;
}

QString KeyedToolBar::key(int pos) const {
    return pos >= 1 && pos <= count() ? m_positions[std::size_t(pos - 1)].key : QString();
}

int KeyedToolBar::value(int pos) const {
    if (pos < 1 || pos > count() || !m_positions[std::size_t(pos - 1)].button)
        return 0;
    return m_positions[std::size_t(pos - 1)].action->isChecked() ? 1 : 0;
}

void KeyedToolBar::setValue(int pos, int value) {
    if (pos < 1 || pos > count() || !m_positions[std::size_t(pos - 1)].button)
        return; // separators and places have no state
    m_positions[std::size_t(pos - 1)].action->setChecked(value != 0);
}

bool KeyedToolBar::isPositionEnabled(int pos) const {
    const QAction* a = position(pos);
    return a && a->isEnabled();
}

void KeyedToolBar::setPositionEnabled(int pos, bool enabled) {
    if (QAction* a = position(pos))
        a->setEnabled(enabled);
}

void KeyedToolBar::click(const QString& key) {
    // The bar's own state is tested too, because trigger() looks only at the action. An unknown
    // key does nothing.
    if (QAction* a = button(key); a && a->isEnabled() && isEnabled())
        a->trigger();
}
