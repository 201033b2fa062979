#include "app/secretstore.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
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
    // The digits may turn up by chance inside the random hex of a salt or a
    // hash; what must never be there is the secret as a field of its own.
    const QStringList fields =
        QString::fromLatin1(content).split(QRegularExpression(QStringLiteral("[=$\\s\"]")));
    EXPECT_FALSE(fields.contains(QStringLiteral("0427")));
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

// A hand-edited or damaged Verifex.cfg is a damaged setting: never worked
// through (an enormous round count would freeze the program for hours).
TEST(SecretStore, ADamagedHashIsReportedAndNeverWorkedThrough) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Verifex.cfg");
    SecretStore store(path);
    QString error;
    ASSERT_TRUE(store.setUnlockWord("ok", &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const QByteArray rounds = "$60000$";
    ASSERT_TRUE(good.contains(rounds));

    const struct {
        const char* what;
        QByteArray replacement;
    } cases[] = {
        {"two thousand million rounds", "$2147483647$"},
        {"ten million rounds", "$10000000$"},
        {"one round", "$1$"},
        {"no number", "$many$"},
    };
    for (const auto& c : cases) {
        QByteArray damaged = good;
        damaged.replace(rounds, c.replacement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        EXPECT_FALSE(store.hasUnlockWord()) << c.what;
        EXPECT_TRUE(store.unlockWordDamaged()) << c.what;
        EXPECT_FALSE(store.checkUnlockWord("ok")) << c.what; // at once, not after hours
    }
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(good);
    f.close();
    EXPECT_TRUE(store.hasUnlockWord());
    EXPECT_FALSE(store.unlockWordDamaged());
    EXPECT_FALSE(store.masterPasswordDamaged()); // not set is not damaged
}
