/*
 * Writes small results files into a temporary folder, runs ResultsDump::write on them and checks
 * three things together: the status, the listing and the error text. Whole files must give an
 * exact listing as aligned text or CSV. Files with a fault must give the damaged or unreadable
 * status and an error text that tells where or why. Most inputs are built from one good sample, by
 * cutting it, adding to it or encoding it again, so its bytes and line numbers are shared by
 * nearly all tests.
 */
#include "testrun/resultsdump.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

using Format = ResultsDump::Format;

const QByteArray kGood = "3B\r\n\r\n141203\r\nSTORIA\r\n"
                         "Rossi Mario\r\n 2 \r\n 1 \r\n1.5\r\n7.5\r\n 2 \r\n"
                         "D1\r\nR\r\n 1 \r\n 2 \r\n 2 \r\n"
                         "D2\r\n\r\n 1 \r\n 0 \r\nRoma\r\n"
                         "Bianchi, \"Gigi\"\r\n 1 \r\n 0 \r\n-.5\r\n\r\n 1 \r\n"
                         "D1\r\nR\r\n 1 \r\n 3 \r\n 2 \r\n";

struct Dump {
    int status = -1;
    QString out;
    QString err;
};

class ResultsDumpTest : public ::testing::Test {
protected:
    // The path is the same at each call, so a new file replaces the one before and must be dumped
    // first. EXPECT is used since ASSERT cannot stand in a function that returns a value. The file
    // is closed on return, before the dump opens it.
    QString put(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("STORIA.RST"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    Dump dump(const QString& path, Format format) {
        Dump d;
        QTextStream out(&d.out);
        QTextStream err(&d.err);
        d.status = ResultsDump::write(path, format, out, err);
        // Both streams write into the strings of d and are destroyed only after the return value
        // is made, so they are flushed first.
        out.flush();
        err.flush();
        return d;
    }

    QTemporaryDir dir;
};

// The name column is as wide as the longest name, here the 15 characters of Bianchi, "Gigi". The
// score stored as -.5 is listed as -0.5, and an empty grade stays blank.
TEST_F(ResultsDumpTest, ListsHeaderAndRecordsAsText) {
    const Dump d = dump(put(kGood), Format::Text);
    EXPECT_EQ(d.status, ResultsDump::kOk);
    EXPECT_EQ(d.err, "");
    EXPECT_EQ(d.out.toStdString(),
              "Classe: 3B\n"
              "Data: 141203\n"
              "Test: STORIA\n"
              "\n"
              "Allievo          Domande  Esatte  Punteggio  Voto  Massimo\n"
              "Rossi Mario            2       1        1.5   7.5        2\n"
              "Bianchi, \"Gigi\"        1       0       -0.5              1\n");
}

// The name holding a comma and quotes is quoted, with its own quotes doubled; the empty grade
// leaves an empty field, so the columns after it keep their places.
TEST_F(ResultsDumpTest, ListsRecordsAsCsv) {
    const Dump d = dump(put(kGood), Format::Csv);
    EXPECT_EQ(d.status, ResultsDump::kOk);
    EXPECT_EQ(d.out.toStdString(),
              "Classe,Data,Test,Allievo,Domande,Esatte,Punteggio,Voto,Massimo\r\n"
              "3B,141203,STORIA,Rossi Mario,2,1,1.5,7.5,2\r\n"
              "3B,141203,STORIA,\"Bianchi, \"\"Gigi\"\"\",1,0,-0.5,,1\r\n");
}

// The blank fifth line must not count as the start of a damaged record. The CSV still has its row
// of column names, hence one line end.
TEST_F(ResultsDumpTest, HeaderOnlyFileHasNoRows) {
    const QString path = put("3B\r\n\r\n141203\r\nSTORIA\r\n\r\n");
    Dump d = dump(path, Format::Text);
    EXPECT_EQ(d.status, ResultsDump::kOk);
    EXPECT_TRUE(d.out.endsWith("Nessun risultato registrato.\n"));
    d = dump(path, Format::Csv);
    EXPECT_EQ(d.status, ResultsDump::kOk);
    EXPECT_EQ(d.out.count("\r\n"), 1);
}

TEST_F(ResultsDumpTest, DamagedFilesAreNamedWithTheirLine) {
    const struct {
        const char* name;
        QByteArray bytes;
        int rows;
        const char* line;
    } cases[] = {
        {"empty", "", 0, "riga 1:"},
        {"short header", "3B\r\n\r\n", 0, "riga 3:"},
        {"cut short", kGood.chopped(10), 1, "riga 30:"},
        {"slipped lines",
         kGood + "Verdi\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\nD1\r\n 1 \r\nR\r\n 1 \r\n 1 \r\n", 2,
         "riga 40:"},
        {"too many questions", kGood + "Verdi\r\n 501 \r\n 0 \r\n0\r\n0\r\n 1 \r\n", 2, "riga 33:"},
        {"score not a number", kGood + "Verdi\r\n 0 \r\n 0 \r\n0,5\r\n\r\n 0 \r\n", 2, "riga 35:"},
        {"binary", QByteArray("\x00\x01\xFF\xFE\r\n\x02\r\n\x03\r\n\x04\r\n\x05\r\n\x06", 19), 0,
         "riga 1:"}, // control characters in the header
    };
    for (const auto& c : cases) {
        for (Format format : {Format::Text, Format::Csv}) {
            const Dump d = dump(put(c.bytes), format);
            EXPECT_EQ(d.status, ResultsDump::kDamaged) << c.name;
            EXPECT_TRUE(d.err.startsWith("verifex: ")) << c.name;
            EXPECT_TRUE(d.err.contains(c.line)) << c.name << ": " << d.err.toStdString();
            // One line end for the column names and one a record; an output left wholly empty is
            // accepted too.
            if (format == Format::Csv && !d.out.isEmpty()) {
                EXPECT_EQ(d.out.count("\r\n"), 1 + c.rows) << c.name;
            }
        }
    }
}

// A writer stopped inside the last line of a record: the record read as whole
// (at a cut of four bytes its right answer read blank) and the dump said
// nothing was wrong. A record ends with its last line's CR LF.
TEST_F(ResultsDumpTest, ARecordCutInsideItsLastLineIsDamaged) {
    const QByteArray fourth =
        "Verdi\r\n 1 \r\n 1 \r\n1\r\n10\r\n 1 \r\nD1\r\nR\r\n 1 \r\n 2 \r\n 2 \r\n";
    const QByteArray three = kGood + "Neri\r\n 0 \r\n 0 \r\n0\r\n0\r\n 0 \r\n";
    // The last line is " 2 " with CR LF, five bytes: a cut of 1 leaves the CR, 2 the bare text, 4
    // a single blank. Each cut must drop the fourth record and keep the three before it.
    for (int cut = 0; cut <= 4; ++cut) {
        const Dump d = dump(put(three + fourth.chopped(cut)), Format::Csv);
        EXPECT_EQ(d.status, cut == 0 ? ResultsDump::kOk : ResultsDump::kDamaged) << cut;
        EXPECT_EQ(d.out.count("\r\n"), 1 + (cut == 0 ? 4 : 3)) << cut;
        if (cut > 0) {
            EXPECT_TRUE(d.err.contains("record 4")) << cut << d.err.toStdString();
        }
    }
    // Lines ended with LF alone, or a lone CR, are whole when the file ends so.
    QByteArray lf = three + fourth;
    lf.replace("\r\n", "\n");
    QByteArray cr = three + fourth;
    cr.replace("\r\n", "\r");
    for (const QByteArray& whole : {lf, cr}) {
        const Dump d = dump(put(whole), Format::Csv);
        EXPECT_EQ(d.status, ResultsDump::kOk) << d.err.toStdString();
        EXPECT_EQ(d.out.count("\r\n"), 5);
    }
}

// A results file saved again by an editor as "Unicode" text reads the same.
TEST_F(ResultsDumpTest, ReadsUnicodeTextInEitherByteOrder) {
    const QString text = QString::fromUtf8(kGood);
    QByteArray little("\xFF\xFE");
    QByteArray big("\xFE\xFF");
    // The bytes are split by hand, so the two orders come out the same on any machine.
    for (QChar c : text) {
        little += char(c.unicode() & 0xFF);
        little += char(c.unicode() >> 8);
        big += char(c.unicode() >> 8);
        big += char(c.unicode() & 0xFF);
    }
    const Dump expected = dump(put(kGood), Format::Csv);
    for (const QByteArray& bytes : {little, big}) {
        const Dump d = dump(put(bytes), Format::Csv);
        EXPECT_EQ(d.status, ResultsDump::kOk) << d.err.toStdString();
        EXPECT_EQ(d.out, expected.out);
    }
    // Cut in the middle of a character: said so, nothing listed.
    const Dump cut = dump(put(little.chopped(1)), Format::Text);
    EXPECT_EQ(cut.status, ResultsDump::kUnreadable);
    EXPECT_EQ(cut.out, "");
    EXPECT_TRUE(cut.err.contains("UTF-16")) << cut.err.toStdString();
}

TEST_F(ResultsDumpTest, AFileOfEmptyLinesHasNoHeader) {
    for (const QByteArray& bytes :
         {QByteArray("\r\n\r\n\r\n\r\n"), QByteArray("\n \n\t\n\n\n\n")}) {
        const Dump d = dump(put(bytes), Format::Text);
        EXPECT_EQ(d.status, ResultsDump::kDamaged);
        EXPECT_EQ(d.out, "");
        EXPECT_TRUE(d.err.contains("riga 1: il file non ha intestazione")) << d.err.toStdString();
    }
}

TEST_F(ResultsDumpTest, AWorkbookUnderTheResultsNameIsNoText) {
    const Dump d =
        dump(put(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')),
             Format::Text);
    EXPECT_EQ(d.status, ResultsDump::kUnreadable);
    EXPECT_TRUE(d.err.contains("cartella di lavoro")) << d.err.toStdString();
}

TEST_F(ResultsDumpTest, MissingFileWritesNothing) {
    const Dump d = dump(dir.filePath("NESSUNO.RST"), Format::Csv);
    EXPECT_EQ(d.status, ResultsDump::kUnreadable);
    EXPECT_EQ(d.out, "");
    EXPECT_TRUE(d.err.contains("NESSUNO.RST"));
    // A folder exists but cannot be read as a file, so it gets the same status as a missing one.
    EXPECT_EQ(dump(dir.path(), Format::Text).status, ResultsDump::kUnreadable) << "a folder";
}

} // namespace
