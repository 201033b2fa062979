#pragma once

#include <QMenu>

// A menu whose underlined letters pick only the items that can be chosen
// now. Two items may share a letter when never both are enabled at once
// (an item for drawing objects and one for cells): the letter then goes
// straight to the enabled one, as if it were alone. Letters shared by
// items enabled together move between them, as menus always do.
class MnemonicMenu : public QMenu {
    Q_OBJECT
public:
    explicit MnemonicMenu(const QString& title, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
