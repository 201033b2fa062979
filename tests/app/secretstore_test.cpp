#include "app/secretstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SecretStore, ChecksBothSecretsWithoutKeepingThemInClear) {
    QTemporaryDir dir;
    SecretStore store(dir.filePath("Verifex.cfg"));
    EXPECT_FALSE(store.hasMasterPassword());
    EXPECT_FALSE(store.checkMasterPassword(0));
    EXPECT_FALSE(store.checkUnlockWord(""));

    QString error;
    ASSERT_TRUE(store.setMasterPassword("0427", &error)) << error.toStdString();
    ASSERT_TRUE(store.setUnlockWord("ok", &error)) << error.toStdString();

    EXPECT_TRUE(store.checkMasterPassword(427));
    EXPECT_FALSE(store.checkMasterPassword(4270));
    EXPECT_FALSE(store.checkMasterPassword(427.5));
    EXPECT_FALSE(store.checkMasterPassword(-427));
    EXPECT_TRUE(store.checkUnlockWord("ok"));
    EXPECT_TRUE(store.checkUnlockWord("OK"));
    EXPECT_FALSE(store.checkUnlockWord("no"));
    EXPECT_FALSE(store.checkUnlockWord("ok "));

    QFile f(dir.filePath("Verifex.cfg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_FALSE(content.contains("0427"));
    EXPECT_FALSE(content.contains("=427"));
    EXPECT_FALSE(content.contains("=ok"));
    EXPECT_TRUE(content.contains("pbkdf2-sha256"));

    // Another store on the same file sees the same secrets.
    EXPECT_TRUE(SecretStore(dir.filePath("Verifex.cfg")).checkMasterPassword(427));
}

TEST(SecretStore, RefusesValuesOfTheWrongForm) {
    QTemporaryDir dir;
    SecretStore store(dir.filePath("Verifex.cfg"));
    for (const char* bad : {"", "123", "12345", "12a4", " 1234", "abcd"}) {
        QString error;
        EXPECT_FALSE(store.setMasterPassword(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    for (const char* bad : {"", "a", "abc", "OK", "o1", "ò"}) {
        QString error;
        EXPECT_FALSE(store.setUnlockWord(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(store.hasMasterPassword());
    EXPECT_FALSE(store.hasUnlockWord());
}
