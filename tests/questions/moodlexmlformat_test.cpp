/*
 * Checks the reading and writing of questions in Moodle's XML format. Helpers wrap small question
 * elements into a whole quiz, and the rows read from it are compared with rows built by the
 * fixture. Several checks depend on line numbers, so the line breaks in the XML strings are part
 * of the tests. A problem in one question puts it in the skipped list, while a file refused as a
 * whole makes read() false and fills error. Pictures embedded in the XML and files with a DTD have
 * tests of their own.
 */
#include "questions/moodlexmlformat.h"
#include "questions/picturestore.h"
#include "questionsfixture.h"

#include <gtest/gtest.h>

namespace {

QuestionImport xml(const QString& body) {
    return MoodleXmlFormat().read(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n") + body +
        QStringLiteral("</quiz>\n"));
}

// Gives a question of six lines whose right answer is the second, with "Esatto" as its feedback;
// extra goes inside questiontext, where Moodle puts the files. Both arguments are filled in by one
// arg() call, so a percent sign in the text, as in mappa%20italia.png, is never taken for a place
// marker. A line added here shifts the numbers expected by the tests below.
QString multichoice(const QString& text, const QString& extra = {}) {
    return QStringLiteral(
               "<question type=\"multichoice\">\n"
               "<name><text>T</text></name>\n"
               "<questiontext format=\"html\"><text><![CDATA[%1]]></text>%2</questiontext>\n"
               "<answer fraction=\"0\"><text>Milano</text></answer>\n"
               "<answer "
               "fraction=\"100\"><text>Roma</text><feedback><text>Esatto</text></feedback></"
               "answer>\n"
               "</question>\n")
        .arg(text, extra);
}

} // namespace

TEST(MoodleXmlFormat, MapsEachKindOntoABankRow) {
    // The category element applies to all the questions after it. The first text is escaped twice:
    // XML turns &amp;amp; into &amp;, and reading that as HTML gives the plain &. The short answer
    // lists "parigi" at 50 before "Parigi" at 100, so the weight decides and not the order.
    const QuestionImport r = xml(QString::fromUtf8(
        "<question "
        "type=\"category\"><category><text>$course$/top/Geografia/Capitali</text></category></"
        "question>\n"
        "<question type=\"multichoice\">\n" // 4
        "<questiontext format=\"html\"><text>&lt;p&gt;Capitale &amp;amp; "
        "città?&lt;/p&gt;</text></questiontext>\n"
        "<generalfeedback "
        "format=\"html\"><text>&lt;b&gt;Ripassa&lt;/b&gt;</text></generalfeedback>\n"
        "<defaultgrade>2.0000000</defaultgrade>\n"
        "<answer fraction=\"0\" format=\"html\"><text>Milano</text></answer>\n"
        "<answer fraction=\"100\" format=\"html\"><text>&lt;p&gt;Roma&lt;/p&gt;</text></answer>\n"
        "</question>\n"
        "<question type=\"truefalse\">\n" // 11
        "<questiontext format=\"plain_text\"><text>Il sole è una stella</text></questiontext>\n"
        "<answer fraction=\"0\"><text>true</text></answer>\n"
        "<answer fraction=\"100\"><text>false</text><feedback><text>No, lo "
        "è</text></feedback></answer>\n"
        "</question>\n"
        "<question type=\"shortanswer\">\n" // 16
        "<questiontext format=\"markdown\"><text>**Capitale** di Francia?</text></questiontext>\n"
        "<answer fraction=\"50\"><text>parigi</text></answer>\n"
        "<answer fraction=\"100\"><text>Parigi</text></answer>\n"
        "</question>\n"
        "<question type=\"numerical\">\n" // 21
        "<questiontext format=\"plain_text\"><text>Pi greco?</text></questiontext>\n"
        "<answer fraction=\"100\"><text>3.14</text><tolerance>0.01</tolerance></answer>\n"
        "</question>\n"
        "<question type=\"multichoice\">\n" // 25
        "<questiontext format=\"plain_text\"><text>Pesata</text></questiontext>\n"
        "<single>false</single>\n"
        "<answer fraction=\"33.33333\"><text>a</text></answer>\n"
        "<answer fraction=\"66.66667\"><text>b</text></answer>\n"
        "<answer fraction=\"-100\"><text>c</text></answer>\n"
        "</question>\n"));
    ASSERT_TRUE(r.read()) << r.error.toStdString();
    EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.value(0).toText().toStdString();
    // The default grade 2.0000000 becomes the weight 2, and the general feedback, stripped of its
    // tags, becomes the hint.
    BankRow weighted = choice("Capitale & città?", {"Milano", "Roma"}, 2, "Ripassa", "Capitali");
    weighted.weight = 2;
    // True/false answers are always stored as Vero, Falso in that order, so a right "false" is
    // number 2. For "Pesata" the highest weight is 66.66667, which makes b the right answer.
    EXPECT_EQ(
        rowsOf(r),
        (QList<BankRow>{
            weighted,
            choice("Il sole è una stella", {"Vero", "Falso"}, 2, "No, lo è", "Capitali"),
            open(QString::fromUtf8("\u200B**Capitale** di Francia?"), "Parigi", {}, "Capitali"),
            open("Pi greco?", "3.14", {}, "Capitali"),
            choice("Pesata", {"a", "b", "c"}, 2, {}, "Capitali"),
        }));
    EXPECT_EQ((QList<int>{r.questions[0].line, r.questions[1].line, r.questions[4].line}),
              (QList<int>{4, 11, 25}));
    EXPECT_EQ(linesOf(r.warnings), (QList<int>{21, 25}));
}

TEST(MoodleXmlFormat, SkipsKindsABankCannotHold) {
    const QuestionImport r = xml(QStringLiteral("<question "
                                                "type=\"matching\"><questiontext><text>a</text></"
                                                "questiontext></question>\n" // 3
                                                "<question "
                                                "type=\"essay\"><questiontext><text>b</text></"
                                                "questiontext></question>\n" // 4
                                                "<question "
                                                "type=\"description\"><questiontext><text>c</"
                                                "text></questiontext></question>\n"
                                                "<question "
                                                "type=\"cloze\"><questiontext><text>d</text></"
                                                "questiontext></question>\n"
                                                "<question "
                                                "type=\"calculated\"><questiontext><text>e</text></"
                                                "questiontext></question>\n"
                                                "<question "
                                                "type=\"ddwtos\"><questiontext><text>f</text></"
                                                "questiontext></question>\n"
                                                "<question "
                                                "type=\"strano\"><questiontext><text>g</text></"
                                                "questiontext></question>\n") +
                                 multichoice("Tiene?")); // 10
    EXPECT_EQ(linesOf(r.skipped), (QList<int>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(r.skipped[0].text.contains("corrispondenza"));
    // A type the reader does not know is named in the reason, so the user can find it in the file.
    EXPECT_TRUE(r.skipped[6].text.contains("strano"));
    // The good question comes last, to show that the skipped ones do not stop the reading.
    EXPECT_EQ(rowsOf(r), QList<BankRow>{choice("Tiene?", {"Milano", "Roma"}, 2, "Esatto")});
}

TEST(MoodleXmlFormat, EmbeddedPictureIsTakenByItsContent) {
    const QByteArray png = pictureBytes();
    const QString file =
        QStringLiteral("<file name=\"mappa italia.png\" path=\"/\" encoding=\"base64\">%1</file>");
    // The text refers to the picture with %20, while the file element has a space in its name;
    // they must be matched after decoding.
    const QString text =
        QStringLiteral("<p>Dove?</p><img src=\"@@PLUGINFILE@@/mappa%20italia.png\">");
    const QuestionImport r = xml(multichoice(text, file.arg(QString::fromLatin1(png.toBase64()))));
    ASSERT_EQ(r.questions.size(), 1);
    // The img tag leaves no trace in the question's text: the picture travels beside the row, as
    // bytes and a name.
    EXPECT_EQ(r.questions[0].row.question, "Dove?");
    EXPECT_EQ(r.questions[0].picture, png);
    EXPECT_EQ(r.questions[0].pictureName, "mappa italia.png");

    struct Bad {
        const char* name;
        QString files;
        const char* reason;
    };
    // The script decodes without error and is called .png, so only its content gives it away.
    // Base64 takes 4 characters for 3 bytes, so kMaxPictureBytes / 3 * 4 is about the longest text
    // allowed, and the 2 MiB of characters on top decode to 1.5 MiB too many. Those letters form
    // no picture either, yet the size is the reason given.
    const Bad bad[] = {
        {"not base64", file.arg("@@@@ non è base64"), "non si decodifica"},
        {"not a picture",
         file.arg(QString::fromLatin1(QByteArray("#!/bin/sh\nrm -rf /\n").toBase64())),
         "PNG, JPEG, GIF o BMP"},
        {"missing", QString(), "manca nel file"},
        {"too large",
         file.arg(QString(picturestore::kMaxPictureBytes / 3 * 4 + 1024 * 1024 * 2, u'A')),
         "supera 8 MB"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const QuestionImport s = xml(multichoice("Prima?") + multichoice(text, b.files));
        // A question that refers to a picture it cannot have is skipped whole, not imported
        // without it.
        EXPECT_EQ(rowsOf(s), QList<BankRow>{choice("Prima?", {"Milano", "Roma"}, 2, "Esatto")});
        ASSERT_EQ(s.skipped.size(), 1);
        EXPECT_EQ(s.skipped[0].line, 9);
        EXPECT_TRUE(s.skipped[0].text.contains(QString::fromUtf8(b.reason)))
            << s.skipped[0].text.toStdString();
    }
}

TEST(MoodleXmlFormat, RefusesEntitiesAndStopsAtBrokenXmlKeepingWhatCameBefore) {
    // Entity b stands for ten times a, which is ten letters: 100 characters from a reference of
    // three, and more levels would multiply it again. The file is refused for its DTD, so no
    // question with an expanded text may come out.
    const QuestionImport laughs = MoodleXmlFormat().read(QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY a \"aaaaaaaaaa\">\n"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<quiz>\n"
        "<question type=\"shortanswer\"><questiontext><text>&b;</text></questiontext>"
        "<answer fraction=\"100\"><text>&b;</text></answer></question>\n</quiz>\n"));
    EXPECT_FALSE(laughs.read());
    EXPECT_TRUE(laughs.error.contains("DTD")) << laughs.error.toStdString();
    EXPECT_TRUE(laughs.questions.isEmpty());

    // Here no entity is declared or used. The DOCTYPE that points to an outside file is enough for
    // the refusal.
    const QuestionImport external = MoodleXmlFormat().read(QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz SYSTEM \"file:///etc/passwd\">\n<quiz></quiz>\n"));
    EXPECT_FALSE(external.read());

    const QuestionImport broken =
        xml(multichoice("Prima?") +
            QStringLiteral(
                "<question type=\"multichoice\">\n<questiontext><text>Rotta</questiontext>\n"));
    EXPECT_EQ(rowsOf(broken), QList<BankRow>{choice("Prima?", {"Milano", "Roma"}, 2, "Esatto")});
    ASSERT_EQ(broken.skipped.size(), 1);
    EXPECT_EQ(broken.skipped[0].line, 10);
    EXPECT_TRUE(broken.skipped[0].text.contains("XML non ben formato"));

    // The text ends inside a tag before any question is complete, so there is nothing to keep and
    // the whole reading fails. The error still starts with the line number.
    const QuestionImport garbage = MoodleXmlFormat().read(QStringLiteral("<quiz><question"));
    EXPECT_FALSE(garbage.read());
    EXPECT_TRUE(garbage.error.startsWith("riga 1: "));
}

TEST(MoodleXmlFormat, WritesWhatItReadsBack) {
    // Holds what the writer has to escape (<, >, & and quotes), a line break, a letter outside
    // Latin-1 and a category with a slash. That category must come back whole, although reading a
    // path keeps only its last part.
    BankRow heavy =
        choice("Segni < > & \"x\" e\ndue righe", {"a<b", "c&d", "Ω"}, 3, "Un aiuto", "Storia/Roma");
    heavy.weight = 3;
    // The categories go from Storia/Roma to none and back again, so the writer has to mark both
    // changes or the second row would inherit the first one's category.
    const QList<BankRow> rows = {heavy, open("Capitale?", "Roma", "Sul Tevere"),
                                 choice("Vero?", {"Vero", "Falso"}, 2, {}, "Storia/Roma")};
    QList<QuestionEntry> entries;
    for (const BankRow& r : rows)
        entries.append({int(entries.size()) + 3, r, {}, {}});
    const QuestionExport out = MoodleXmlFormat().write(entries, QString());
    EXPECT_EQ(out.written, 3);
    const QuestionImport back = MoodleXmlFormat().read(QString::fromUtf8(out.bytes));
    EXPECT_TRUE(back.skipped.isEmpty()) << back.skipped.value(0).toText().toStdString();
    // The weight is part of the row, so the 3 has to survive as the question's grade, and the rows
    // without one must keep their default.
    EXPECT_EQ(rowsOf(back), rows);
}

TEST(MoodleXmlFormat, ReadsTheCategoryOfOlderFiles) {
    // The path stands directly inside category here, without the text element used in the first
    // test; both forms must give the same result.
    const QuestionImport r =
        xml(QStringLiteral(
                "<question type=\"category\"><category>$course$/Vecchia</category></question>\n") +
            multichoice("Dove?"));
    EXPECT_EQ(rowsOf(r),
              QList<BankRow>{choice("Dove?", {"Milano", "Roma"}, 2, "Esatto", "Vecchia")});
}
