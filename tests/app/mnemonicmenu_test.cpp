#include "app/ui/mnemonicmenu.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

// Items that share a letter but are never enabled together, and two that
// are: the letter reaches the one that can be chosen, or moves between the
// two.
TEST(MnemonicMenu, ALetterPicksTheEnabledItemOfThoseSharingIt) {
    MnemonicMenu menu(QStringLiteral("&Edita"));
    QAction* objects = menu.addAction(QStringLiteral("Seleziona tutti gli &Oggetti"));
    QAction* sort = menu.addAction(QStringLiteral("&Ordina..."));
    QAction* cut = menu.addAction(QStringLiteral("&Taglia"));
    QAction* find = menu.addAction(QStringLiteral("&Trova..."));
    QList<QAction*> fired;
    QObject::connect(&menu, &QMenu::triggered, [&](QAction* a) { fired << a; });

    const struct {
        bool objectsOn;
        QAction* expected;
    } cases[] = {{false, sort}, {true, objects}};
    for (const auto& c : cases) {
        objects->setEnabled(c.objectsOn);
        sort->setEnabled(!c.objectsOn);
        fired.clear();
        menu.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, Qt::Key_O);
        EXPECT_EQ(fired, QList<QAction*>{c.expected});
        EXPECT_FALSE(menu.isVisible());
    }

    // Both enabled: the letter moves between them and runs nothing.
    fired.clear();
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, Qt::Key_T);
    EXPECT_EQ(menu.activeAction(), cut);
    QTest::keyClick(&menu, Qt::Key_T);
    EXPECT_EQ(menu.activeAction(), find);
    QTest::keyClick(&menu, Qt::Key_T);
    EXPECT_EQ(menu.activeAction(), cut);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}
