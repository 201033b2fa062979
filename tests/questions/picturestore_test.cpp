#include "questions/picturestore.h"
#include "questionsfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PictureStore, KnowsPicturesByTheirContent) {
    EXPECT_EQ(picturestore::typeOf(pictureBytes("PNG")), "png");
    EXPECT_EQ(picturestore::typeOf(pictureBytes("JPEG")), "jpg");
    EXPECT_EQ(picturestore::typeOf(pictureBytes("BMP")), "bmp");
    EXPECT_EQ(picturestore::typeOf("GIF89a\x01\x00\x01\x00"), "gif");
    EXPECT_EQ(picturestore::typeOf("<svg onload=\"x\">"), "");
    EXPECT_EQ(picturestore::typeOf("BM"), "");
    EXPECT_EQ(picturestore::typeOf("MZ\x90\x00"), "");
}

TEST(PictureStore, NamesStayInTheFolderAndNeverOverwrite) {
    QTemporaryDir dir;
    const QString img = dir.filePath("TEST/IMG/");
    const QByteArray red = pictureBytes("PNG", Qt::red);
    const QByteArray blue = pictureBytes("PNG", Qt::blue);
    struct Case {
        const char* given;
        QByteArray bytes;
        const char* name;
    };
    const Case cases[] = {
        {"../../../etc/passwd.png", red, "passwd.png"},
        {"..\\..\\Windows\\mappa d'Italia.PNG", red, "mappadItalia.PNG"},
        {"/assoluto/foto.gif", red, "foto.png"},
        {"....png", red, "immagine.png"},
        {"", red, "immagine.png"},
        {"passwd.png", blue, "passwd_2.png"},
        {"PASSWD.png", red, "passwd.png"}, // the same picture is already there
        {"foto.jpeg", pictureBytes("JPEG"), "foto.jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        QString name;
        QString why;
        ASSERT_TRUE(picturestore::save(QString(), img, c.given, c.bytes, &name, &why))
            << why.toStdString();
        EXPECT_EQ(name, c.name);
        QFile f(img + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
    }
    EXPECT_EQ(QDir(dir.filePath("TEST")).entryList(QDir::Files), QStringList{});
    EXPECT_FALSE(QFile::exists(dir.filePath("etc")));
}

TEST(PictureStore, DecodesOnlyPicturesWithinTheLimit) {
    QByteArray bytes;
    EXPECT_EQ(picturestore::decode(QString::fromLatin1(pictureBytes().toBase64()), &bytes), "");
    EXPECT_EQ(bytes, pictureBytes());
    const QString wrapped = QString::fromLatin1(pictureBytes().toBase64()).insert(8, "\n  ");
    EXPECT_EQ(picturestore::decode(wrapped, &bytes), "");
    EXPECT_TRUE(picturestore::decode(QStringLiteral("iVBOR%%"), &bytes).contains("base64"));
    EXPECT_TRUE(picturestore::decode(QStringLiteral("   "), &bytes).contains("vuota"));
    const QByteArray big = pictureBytes() + QByteArray(picturestore::kMaxPictureBytes, '\0');
    EXPECT_TRUE(picturestore::decode(QString::fromLatin1(big.toBase64()), &bytes).contains("8 MB"));
    EXPECT_TRUE(bytes.isEmpty());
}
