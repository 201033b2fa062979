#include "bank/bankcheck.h"
#include "questions/bankrows.h"
#include "questions/exportbankcommand.h"
#include "questions/importcommand.h"
#include "questions/questionformat.h"
#include "questionsfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kData = QStringLiteral(VERIFEX_TEST_DATA "/");

struct CommandRun {
    int status = -1;
    QString out;
    QString err;
    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

CommandRun importFile(const QString& file, const QString& bank, const QString& from = {},
                      bool replace = false, const QString& home = {}) {
    CommandRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = ImportCommand::import(file, bank, from, replace, home, out, err);
    out.flush();
    err.flush();
    return r;
}

CommandRun exportBank(const QString& bank, const QString& file, const QString& as = {}) {
    CommandRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = ExportBankCommand::exportBank(bank, file, as, QString(), out, err);
    out.flush();
    err.flush();
    return r;
}

// --check-bank on a bank: its status, and what it said on the error stream.
CommandRun checkBank(const QString& bank) {
    CommandRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = BankCheck::run(bank, BankCheck::Format::Text, out, err);
    out.flush();
    err.flush();
    return r;
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<BankRow> bankRows(const QString& path) {
    QString why;
    const auto rows = bankrows::read(path, &why);
    EXPECT_TRUE(rows.has_value()) << why.toStdString();
    QList<BankRow> out;
    for (const QuestionEntry& e : rows.value_or(QList<QuestionEntry>{}))
        out << e.row;
    return out;
}

} // namespace

TEST(QuestionFile, RoundTripGivesBackTheBankRows) {
    QTemporaryDir dir;
    const QString bank = dir.filePath("PROVA.XLS");
    put(bank, get(kData + "PROVA.XLS"));
    const QByteArray png = pictureBytes();
    put(dir.filePath("IMG/foto.png"), png);
    const QList<BankRow> fixture = bankRows(bank);
    ASSERT_EQ(fixture.size(), 7);
    EXPECT_EQ(fixture[5].question, "Prima riga\nseconda riga");

    struct Case {
        const char* file;
        int exportStatus;
        std::function<QList<BankRow>(QList<BankRow>)> expected; // what the format keeps
    };
    const Case cases[] = {
        {"giro.xml", ExportBankCommand::kAll, [](QList<BankRow> rows) { return rows; }},
        {"giro.gift", ExportBankCommand::kAll,
         [](QList<BankRow> rows) {
             for (BankRow& r : rows) {
                 r.weight = 1;
                 r.image.clear();
             }
             return rows;
         }},
        {"giro.txt", ExportBankCommand::kSomeSkipped,
         [](QList<BankRow> rows) {
             QList<BankRow> out;
             for (BankRow r : rows) {
                 if (r.isOpen())
                     continue;
                 r = choice(r.question.simplified(), r.answers, r.correct.toInt());
                 out << r;
             }
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.filePath(c.file);
        const CommandRun ex = exportBank(bank, file);
        EXPECT_EQ(ex.status, c.exportStatus) << ex.err.toStdString();
        QTemporaryDir other;
        const QString back = other.filePath("RITORNO.XLS");
        const CommandRun im = importFile(file, back);
        EXPECT_EQ(im.status, ImportCommand::kAll) << im.out.toStdString() << im.err.toStdString();
        EXPECT_EQ(bankRows(back), c.expected(fixture));
        const CommandRun check = checkBank(back);
        EXPECT_EQ(check.status, BankCheck::kClean) << check.out.toStdString();
        EXPECT_TRUE(check.err.isEmpty());
        if (QString(c.file).endsWith(".xml")) {
            EXPECT_EQ(get(other.filePath("IMG/FOTO.PNG")), png);
        }
    }
}

TEST(QuestionFile, ImportPrintsSkippedAndCountsAndExitsByOutcome) {
    QTemporaryDir dir;
    const QString gift = dir.filePath("domande.gift");
    put(gift, "$CATEGORY: Storia\n\nChi fondò Roma? {=Romolo ~Remo}\n\nParlami di te {}\n\n"
              "::T:: Anno? {#753}\n\nAbbina {=a -> b =c -> d}\n");
    const QString bank = dir.filePath("STORIA.XLS");
    const CommandRun r = importFile(gift, bank);
    EXPECT_EQ(r.status, ImportCommand::kSomeSkipped);
    const QStringList lines = r.outLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("riga 5: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("riga 9: ")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "importate 2 domande, scartate 2");
    EXPECT_EQ(bankRows(bank),
              (QList<BankRow>{choice("Chi fondò Roma?", {"Romolo", "Remo"}, 1, {}, "Storia"),
                              open("Anno?", "753", {}, "Storia")}));
    EXPECT_EQ(checkBank(bank).status, BankCheck::kClean);

    // An existing bank stays as it was without --replace, and is replaced with it.
    const QByteArray before = get(bank);
    const QString aiken = dir.filePath("lista.txt");
    put(aiken, "Capitale?\nA. Roma\nB. Parigi\nANSWER: A\n");
    EXPECT_EQ(importFile(aiken, bank).status, ImportCommand::kFailed);
    EXPECT_EQ(get(bank), before);
    const CommandRun replaced = importFile(aiken, bank, "aiken", true);
    EXPECT_EQ(replaced.status, ImportCommand::kAll);
    EXPECT_EQ(replaced.outLines(), QStringList{"importate 1 domande, scartate 0"});
    EXPECT_EQ(bankRows(bank), QList<BankRow>{choice("Capitale?", {"Roma", "Parigi"}, 1)});
}

TEST(QuestionFile, UnreadableInputOrBankWritesNothing) {
    QTemporaryDir dir;
    const QString bank = dir.filePath("NUOVO.XLS");
    const QString zip = dir.filePath("archivio.gift");
    put(zip, QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(600, '\0'));
    const QString good = dir.filePath("buone.gift");
    put(good, "Q {=a ~b}\n");
    EXPECT_EQ(importFile(dir.filePath("manca.gift"), bank).status, ImportCommand::kFailed);
    EXPECT_EQ(importFile(zip, bank).status, ImportCommand::kFailed);
    EXPECT_EQ(importFile(dir.path(), bank).status, ImportCommand::kFailed);
    EXPECT_EQ(importFile(good, bank, "word").status, ImportCommand::kFailed);
    EXPECT_EQ(importFile(good, dir.filePath("nessuna/NUOVO.XLS")).status, ImportCommand::kFailed);
    EXPECT_EQ(importFile(good, good, {}, true).status, ImportCommand::kFailed);
    EXPECT_FALSE(QFile::exists(bank));
    EXPECT_EQ(get(good), QByteArray("Q {=a ~b}\n"));

    // A bank folder that links out of the program folder is not written through.
    QTemporaryDir home;
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), home.filePath("TEST")));
    const CommandRun linked =
        importFile(good, home.filePath("TEST/NUOVO.XLS"), {}, false, home.path() + "/");
    EXPECT_EQ(linked.status, ImportCommand::kFailed);
    EXPECT_FALSE(QFile::exists(outside.filePath("NUOVO.XLS")));
}

TEST(QuestionFile, EncodingsAndFormatGuessed) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
    };
    const Case cases[] = {
        {"utf8 mark.gift", QByteArray("\xEF\xBB\xBFPerch\xC3\xA9? {=s\xC3\xAC ~no}\r\n"), "gift"},
        {"cp1252.txt", QByteArray("Perch\xE9?\rA. s\xEC\rB. no\rANSWER: A\r"), "aiken"},
        {"plain.txt", QByteArray("Perch\xC3\xA9? {=s\xC3\xAC ~no}"), "gift"},
        {"moodle.txt",
         QByteArray("<?xml version=\"1.0\"?><quiz><question type=\"multichoice\">"
                    "<questiontext format=\"plain_text\"><text>Perch\xC3\xA9?</text></questiontext>"
                    "<answer fraction=\"100\"><text>s\xC3\xAC</text></answer>"
                    "<answer fraction=\"0\"><text>no</text></answer></question></quiz>"),
         "moodlexml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        put(path, c.bytes);
        const QString text =
            QString::fromUtf8(get(path).mid(get(path).startsWith("\xEF\xBB\xBF") ? 3 : 0));
        EXPECT_EQ(QuestionFormat::guess(text, path)->name(), c.format);
        const QuestionImport r = QuestionFormat::readFile(path);
        ASSERT_TRUE(r.read()) << r.error.toStdString();
        EXPECT_EQ(rowsOf(r), QList<BankRow>{choice("Perché?", {"sì", "no"}, 1)});
    }
}

TEST(QuestionFile, AHundredThousandQuestionsFillOneBank) {
    QTemporaryDir dir;
    QByteArray gift;
    for (int i = 1; i <= 100000; ++i)
        gift += "::D" + QByteArray::number(i) + ":: Domanda " + QByteArray::number(i) +
                "? {=giusta ~sbagliata ~altra}\n\n";
    const QString file = dir.filePath("tante.gift");
    put(file, gift);
    const QString bank = dir.filePath("TANTE.XLS");
    const CommandRun r = importFile(file, bank);
    EXPECT_EQ(r.status, ImportCommand::kSomeSkipped);
    const QStringList lines = r.outLines();
    ASSERT_EQ(lines.size(), 99501);
    EXPECT_EQ(lines.first(), "riga 1001: il test contiene al massimo 500 domande");
    EXPECT_EQ(lines.last(), "importate 500 domande, scartate 99500");
    EXPECT_EQ(bankRows(bank).size(), 500);
    EXPECT_EQ(checkBank(bank).status, BankCheck::kClean);
}

TEST(QuestionFile, ExportNeedsAFormat) {
    QTemporaryDir dir;
    const QString bank = dir.filePath("PROVA.XLS");
    put(bank, get(kData + "PROVA.XLS"));
    EXPECT_EQ(exportBank(bank, dir.filePath("out.doc")).status, ExportBankCommand::kFailed);
    EXPECT_EQ(exportBank(bank, dir.filePath("out.doc"), "gift").status, ExportBankCommand::kAll);
    EXPECT_EQ(exportBank(dir.filePath("NO.XLS"), dir.filePath("out.gift")).status,
              ExportBankCommand::kFailed);
    EXPECT_EQ(exportBank(bank, bank, "gift").status, ExportBankCommand::kFailed);
    const CommandRun aiken = exportBank(bank, dir.filePath("out.txt"));
    EXPECT_EQ(aiken.outLines(),
              (QStringList{"riga 5: domanda aperta: Aiken ha solo domande a scelta multipla",
                           "esportate 6 domande, scartate 1"}));
}
