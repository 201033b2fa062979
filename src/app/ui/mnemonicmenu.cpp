/*
 * Handles a plain letter or digit itself, counting only visible, enabled items whose mnemonic
 * matches: a single match is chosen at once, several are stepped through. With no match, or for
 * other keys, QMenu decides.
 */
#include "app/ui/mnemonicmenu.h"

#include <QKeyEvent>
#include <QKeySequence>

MnemonicMenu::MnemonicMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void MnemonicMenu::keyPressEvent(QKeyEvent* event) {
    // Shift and keypad are masked out so capitals and keypad digits still match; Ctrl or Alt
    // leaves the key to QMenu.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = event->text();
    if (mods == Qt::NoModifier && text.size() == 1 && text[0].isLetterOrNumber()) {
        const int key = QKeySequence(QString(text[0].toUpper()))[0].key();
        QList<QAction*> hits;
        for (QAction* a : actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
            if (!mnemonic.isEmpty() && mnemonic[0].key() == key)
                hits << a;
        }
        if (hits.size() == 1) {
            // Chosen as Enter chooses the highlighted item: a submenu opens,
            // a command runs and every menu of the chain closes.
            setActiveAction(hits.first());
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QMenu::keyPressEvent(&enter);
            return;
        }
        if (hits.size() > 1) {
            // indexOf gives -1 when no hit is active, so (-1 + 1) % 2 picks the first; from index
            // 1 it wraps to 0.
            const qsizetype at = hits.indexOf(activeAction());
            setActiveAction(hits[(at + 1) % hits.size()]);
            event->accept();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}
