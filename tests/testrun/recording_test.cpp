#include "classroom.h"
#include "failingsync.h"
#include "fulldisk.h"

#include "app/ui/mainform.h"
#include "review/ui/risultati.h"
#include "review/ui/scelris.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"
#include "testrun/studentworkbook.h"
#include "workbook/xls/xlsreader.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

namespace {

const Question kChoice{QStringLiteral("Capitale d'Italia?"),
                       {QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Napoli")},
                       QStringLiteral("2")};

QString cell(const Workbook& book, int row, int col) {
    const SheetCell* c = book.sheet(0).cell(row - 1, col - 1);
    if (!c)
        return QString();
    return c->value.type == CellValue::Type::Number ? QString::number(c->value.number)
                                                    : c->value.text;
}

// The files of TEST/RIS but the results database's own (risultati.db and
// the files SQLite keeps beside it).
QStringList risFiles(Classroom& room, QDir::Filters filters = QDir::Files) {
    QStringList files = QDir(room.home.path("TEST/RIS")).entryList(filters, QDir::Name);
    files.removeIf([](const QString& f) { return f.startsWith(QLatin1String("risultati.db")); });
    return files;
}

// The lines of the last record of a results file: name, counts, then five
// lines a question.
QStringList lastRecord(const QByteArray& file, const QString& student) {
    const QStringList lines = QString::fromUtf8(file).split(QStringLiteral("\r\n"));
    const qsizetype at = lines.lastIndexOf(student);
    return at < 0 ? QStringList() : lines.mid(at);
}

} // namespace

TEST(StudentWorkbook, FileNamesStayInsideTheFolderAndNeverMeetAnotherStudents) {
    // Names that are file names already, or differ from one only by blanks
    // and dots at the ends, are kept as they are.
    const struct {
        const char* typed;
        const char* file;
    } kept[] = {
        {"Rossi Mario", "Rossi Mario"}, {"  Verdi. . ", "Verdi"},
        {"", "Allievo senza nome"},     {"   ", "Allievo senza nome"},
        {"Perché Zoë", "Perché Zoë"},   {"Rossi_Mario", "Rossi_Mario"},
    };
    for (const auto& c : kept)
        EXPECT_EQ(StudentWorkbook::fileName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.file))
            << c.typed;

    // Any other change makes the name safe and marks it as its own.
    const struct {
        const char* typed;
        const char* start;
    } changed[] = {
        {"../Rossi", "__Rossi ("},
        {"..\\..\\Rossi", "____Rossi ("},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j ("},
        {"Bianchi\tAnna\n", "Bianchi_Anna_ ("},
        {".hidden", "_hidden ("},
        {"..", "_ ("},
        {"Rossi/Mario", "Rossi_Mario ("},
        {"__x_Zoë \"D&A\"", "__x_Zoë _D&A_ ("},
    };
    QSet<QString> names;
    for (const auto& c : changed) {
        const QString name = StudentWorkbook::fileName(QString::fromUtf8(c.typed));
        EXPECT_TRUE(name.startsWith(QString::fromUtf8(c.start))) << name.toStdString();
        EXPECT_TRUE(name.endsWith(u')')) << name.toStdString();
        EXPECT_EQ(StudentWorkbook::fileName(QString::fromUtf8(c.typed)), name); // always the same
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(changed));
    EXPECT_NE(StudentWorkbook::fileName("Rossi/Mario"), StudentWorkbook::fileName("Rossi\\Mario"));

    const QString longName = StudentWorkbook::fileName(QString(500, u'x'));
    EXPECT_EQ(longName.size(), StudentWorkbook::kMaxName);
    EXPECT_NE(longName, StudentWorkbook::fileName(QString(499, u'x')));
    const QString p =
        StudentWorkbook::path(QStringLiteral("/home/prof/"), QStringLiteral("../../x"));
    EXPECT_EQ(QFileInfo(p).absolutePath(), QStringLiteral("/home/prof/TEST/RIS"));
}

// A second test of a student with the same name replaced the first one's
// workbook: it is kept aside under a dated name, as results files are. The
// name stands in A1 as well as in the printed heading.
TEST(Recording, EveryTestLeavesTheStudentsWorkbookAndASecondKeepsTheFirstAside) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice, kChoice});
    ASSERT_FALSE(room.home.exists("TEST/RIS")); // created when missing
    sit(room, QStringLiteral("Rossi Mario"), {"2", "3"});

    QString error;
    const QString file = room.home.path("TEST/RIS/Rossi Mario.xls");
    auto book = XlsReader::read(file, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(cell(*book, 1, 1), "Rossi Mario");
    EXPECT_EQ(cell(*book, 1, 5), "Voto 5"); // two questions, one right
    EXPECT_EQ(cell(*book, 2, 5), "TESTO DELLA DOMANDA E RISPOSTA DATA");
    EXPECT_EQ(cell(*book, 3, 1), "2");
    EXPECT_EQ(cell(*book, 3, 3), "1");
    EXPECT_EQ(cell(*book, 5, 5), "Capitale d'Italia?");
    EXPECT_EQ(cell(*book, 6, 5), "Roma");
    EXPECT_EQ(cell(*book, 6, 4), "1"); // the points of the right answer
    EXPECT_EQ(book->sheet(0).printArea->toText(), "A1:F9");
    EXPECT_TRUE(
        book->sheet(0).pageHeader.startsWith(QStringLiteral("Rossi Mario  3B - STORIA  141203")));
    EXPECT_TRUE(room.ui().messages().isEmpty());

    // The same student again, twice: the newest workbook takes the name,
    // each earlier one is kept aside under the time it was written, and
    // every record stays.
    sit(room, QStringLiteral("Rossi Mario"), {"1", "1"});
    sit(room, QStringLiteral("Rossi Mario"), {"2", "2"});
    book = XlsReader::read(file, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(cell(*book, 1, 1), "Rossi Mario");
    EXPECT_EQ(cell(*book, 1, 5), "Voto 10");
    const QStringList files = risFiles(room);
    ASSERT_EQ(files.size(), 3) << files.join(u' ').toStdString();
    const QRegularExpression dated(
        QStringLiteral("^Rossi Mario_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d(_\\d+)?\\.xls$"));
    QStringList grades;
    for (const QString& f : files) {
        if (f == QLatin1String("Rossi Mario.xls"))
            continue;
        EXPECT_TRUE(dated.match(f).hasMatch()) << f.toStdString();
        const auto kept = XlsReader::read(room.home.path("TEST/RIS/") + f, &error);
        ASSERT_TRUE(kept) << error.toStdString();
        EXPECT_EQ(cell(*kept, 1, 1), "Rossi Mario");
        grades << cell(*kept, 1, 5);
    }
    grades.sort();
    EXPECT_EQ(grades, QStringList({"Voto 0", "Voto 5"}));
    EXPECT_EQ(room.home.read("TEST/STORIA.RST").count("Rossi Mario\r\n"), 3);
    EXPECT_TRUE(room.ui().messages().isEmpty());
}

TEST(Recording, ANameThatClimbsOutStaysInsideTheFolder) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice});
    sit(room, QStringLiteral("../Rossi"), {"2"});
    const QStringList saved = risFiles(room);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().startsWith("__Rossi (")) << saved.first().toStdString();
    EXPECT_EQ(room.home.path("TEST/RIS/") + saved.first(),
              StudentWorkbook::path(room.home.home(), QStringLiteral("../Rossi")));
    EXPECT_EQ(QDir(room.home.path("TEST")).entryList({QStringLiteral("*.xls")}, QDir::Files).size(),
              0);
    EXPECT_FALSE(QFileInfo::exists(room.home.path("Rossi.xls")));
    EXPECT_TRUE(room.ui().messages().isEmpty());
}

TEST(Recording, AWorkbookThatCannotBeWrittenSaysSoAndKeepsTheRecord) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice});
    // A folder where the file should go: no write can replace it.
    QDir().mkpath(room.home.path("TEST/RIS/Rossi.xls"));
    sit(room, QStringLiteral("Rossi"), {"2"});

    ASSERT_EQ(room.ui().messages().size(), 1);
    const QString text = room.ui().messages().first();
    EXPECT_TRUE(text.contains(room.home.path("TEST/RIS/Rossi.xls"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("comunque registrato"))) << text.toStdString();
    EXPECT_TRUE(room.home.read("TEST/STORIA.RST").contains("Rossi\r\n"));
    EXPECT_TRUE(room.app().forms().mainForm()->isVisible()); // the test ended normally
}

// A full disk at the end of a test left the student's earlier workbook
// empty or cut, and nothing was said.
TEST(Recording, AFullDiskKeepsTheEarlierWorkbookAndSaysSo) {
    for (const bool atSync : {false, true}) {
        Classroom room;
        room.options({kWriteResults});
        room.bank({kChoice, kChoice, kChoice, kChoice});
        const QByteArray earlier(3000, 'x');
        room.home.write("TEST/RIS/Rossi.xls", earlier);
        // The results file has room: only the workbook is refused.
        room.home.write("TEST/STORIA.RST", "");
        if (atSync) {
            FailingSync full;
            sit(room, QStringLiteral("Rossi"), {"2", "1", "2", "3"});
        } else {
            FullDisk full(4 * 1024);
            sit(room, QStringLiteral("Rossi"), {"2", "1", "2", "3"});
        }
        EXPECT_EQ(room.home.read("TEST/RIS/Rossi.xls"), earlier) << atSync;
        EXPECT_EQ(risFiles(room, QDir::Files | QDir::Hidden), QStringList{"Rossi.xls"});
        ASSERT_FALSE(room.ui().messages().isEmpty()) << atSync;
        const QString text = room.ui().messages().last();
        EXPECT_TRUE(text.contains(room.home.path("TEST/RIS/Rossi.xls"))) << text.toStdString();
        if (!atSync) {
            EXPECT_TRUE(text.contains(QStringLiteral("comunque registrato"))) << text.toStdString();
        }
    }
}

// A link in the program folder sent a test's files elsewhere: the file it
// pointed at was overwritten, a dangling one created its target, a linked
// RIS folder took the workbooks, a linked results file took the records.
TEST(Recording, NoWriteLeavesTheProgramFolderThroughALink) {
    const struct {
        const char* name;
        const char* link;   // in the program folder
        const char* target; // in the outside folder; "" for the folder itself
        bool targetExists;
        const char* named; // the message names this file of the program folder
    } cases[] = {
        {"workbook", "TEST/RIS/Rossi.xls", "voti.xls", true, nullptr},
        {"dangling workbook", "TEST/RIS/Rossi.xls", "nuovo.xls", false, nullptr},
        {"RIS folder", "TEST/RIS", "", true, "TEST/RIS/Rossi.xls"},
        {"results file", "TEST/STORIA.RST", "STORIA.RST", true, "TEST/STORIA.RST"},
    };
    for (const auto& c : cases) {
        QTemporaryDir outside;
        Classroom room;
        room.options({kWriteResults});
        room.bank({kChoice});
        QDir().mkpath(room.home.path("TEST/RIS"));
        const QString target = outside.filePath(QString::fromLatin1(c.target));
        if (c.targetExists && *c.target) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("di un altro");
        }
        const QString link = room.home.path(QString::fromLatin1(c.link));
        QDir().rmdir(link);
        ASSERT_TRUE(QFile::link(*c.target ? target : outside.path(), link)) << c.name;
        sit(room, QStringLiteral("Rossi"), {"2"});

        // Outside, nothing written or made.
        const QStringList there =
            QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(there, c.targetExists && *c.target ? QStringList{QString::fromLatin1(c.target)}
                                                     : QStringList{})
            << c.name;
        if (c.targetExists && *c.target) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "di un altro") << c.name;
        }
        if (c.named) {
            const QStringList said = room.ui().messages();
            ASSERT_FALSE(said.isEmpty()) << c.name;
            const QString file = room.home.path(QString::fromLatin1(c.named));
            EXPECT_TRUE(said.join(u'|').contains(file)) << c.name << said.join(u'|').toStdString();
            EXPECT_TRUE(said.join(u'|').contains(QStringLiteral("collegamento")))
                << c.name << said.join(u'|').toStdString();
        } else {
            // A link in the workbook's place is replaced by the workbook.
            EXPECT_FALSE(QFileInfo(link).isSymLink()) << c.name;
            EXPECT_TRUE(XlsReader::read(link, nullptr).has_value()) << c.name;
        }
    }
}

// The folders made for the workbook, and the workbook, are synced into
// their parents: a power cut after the message of the end of the test
// must not lose them.
TEST(Recording, NewFoldersAndTheWorkbookAreSyncedIntoTheirFolders) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice});
    ASSERT_FALSE(room.home.exists("TEST/RIS"));
    SyncLog log;
    sit(room, QStringLiteral("Rossi"), {"2"});
    const QString test = QFileInfo(room.home.path("TEST")).canonicalFilePath();
    const QString ris = QFileInfo(room.home.path("TEST/RIS")).canonicalFilePath();
    EXPECT_TRUE(log.paths().contains(test)) << log.paths().join(u' ').toStdString();
    EXPECT_TRUE(log.paths().contains(ris)) << log.paths().join(u' ').toStdString();
}

TEST(Recording, TheRecordTheHeadingAndTheFileTakeTheTypedName) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice});
    room.student(QStringLiteral("Verdi Anna"));
    // A record read since then left another student's name in the state.
    room.state().StudentName = QStringLiteral("Neri Luca");
    Student student(room);
    student.then(act::number("2"));
    student.sit();

    const QByteArray results = room.home.read("TEST/STORIA.RST");
    EXPECT_TRUE(results.contains("Verdi Anna\r\n"));
    EXPECT_FALSE(results.contains("Neri Luca"));
    QString error;
    const auto book = XlsReader::read(room.home.path("TEST/RIS/Verdi Anna.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_TRUE(book->sheet(0).pageHeader.startsWith(QStringLiteral("Verdi Anna  ")));
    EXPECT_FALSE(room.home.exists("TEST/RIS/Neri Luca.xls"));
}

TEST(Recording, WithoutResultsToFileNoWorkbookIsWritten) {
    Classroom room;
    room.options({});
    room.bank({kChoice});
    sit(room, QStringLiteral("Rossi"), {"2"});
    EXPECT_FALSE(room.home.exists("TEST/RIS"));
}

TEST(Recording, ATestAfterARecordReadBackRunsTheTestTheSetUpConfirmed) {
    Classroom room;
    room.options({kWriteResults});
    room.state().WriteResults = 1;
    room.home.write("TEST/STORIA.XLS", bankFile(4));
    setUp(room, QStringLiteral("STORIA"), QStringLiteral("2"));
    ASSERT_EQ(room.state().QuestionCount, 2);
    sit(room, QStringLiteral("Rossi Mario"), {"1", "1"});

    // A new set-up of three questions keeps the first results aside; the
    // teacher reads that record back for review.
    setUp(room, QStringLiteral("STORIA"), QStringLiteral("3"));
    const QStringList kept =
        QDir(room.home.path("TEST")).entryList({QStringLiteral("STORIA_*.RST")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    room.state().ResultsFile = NumText::text(kept.first().chopped(4));
    ASSERT_TRUE(ScelRis::LeggeAllievo(room.app()).recordRead());
    ASSERT_EQ(room.state().QuestionCount, 2);

    // The next student sits the three questions of the bank, each with its
    // own answers, and the record goes to the current results file.
    sit(room, QStringLiteral("Bianchi Anna"), {"2", "2", "2"});
    const QStringList record =
        lastRecord(room.home.read("TEST/STORIA.RST"), QStringLiteral("Bianchi Anna"));
    ASSERT_EQ(record.size(), 6 + 5 * 3 + 1) << record.join(u'|').toStdString();
    EXPECT_EQ(record.at(1), " 3 ");
    EXPECT_EQ(record.at(2), " 3 "); // every answer right
    for (int q = 0; q < 3; ++q) {
        const QString text = record.at(6 + 5 * q);
        EXPECT_EQ(record.at(7 + 5 * q), QStringLiteral("b ") + text.mid(8)) << text.toStdString();
    }
    EXPECT_TRUE(room.state().MaxScore.equals(3)); // without weights, one each
    EXPECT_EQ(room.state().ClassName, "3B");
    EXPECT_FALSE(room.home.read("TEST/" + kept.first()).contains("Bianchi Anna"));
}

TEST(Recording, AfterARecordedTestTheNextStudentMustGiveAName) {
    for (const bool write : {true, false}) {
        Classroom room;
        room.options(write ? std::vector<int>{kWriteResults} : std::vector<int>{});
        room.bank({kChoice});
        sit(room, QStringLiteral("Rossi Mario"), {"2"});
        MainForm* main = room.app().forms().mainForm();
        if (write) {
            // Recorded: the name is gone and "&Test" waits for the next one.
            EXPECT_FALSE(main->testButton()->isEnabled());
            EXPECT_TRUE(room.allievo()->text2()->text().isEmpty());
            // A set-up confirmed meanwhile does not offer it either.
            room.state().WriteResults = 0;
            room.home.write("TEST/STORIA.XLS", bankFile(2));
            setUp(room, QStringLiteral("STORIA"), QString());
            EXPECT_FALSE(main->testButton()->isEnabled());
            room.student(QStringLiteral("Bianchi Anna"));
            EXPECT_TRUE(main->testButton()->isEnabled());
        } else {
            // Nothing recorded: as always, the name stays and "&Test" with it.
            EXPECT_TRUE(main->testButton()->isEnabled());
            EXPECT_EQ(room.allievo()->text2()->text(), "Rossi Mario");
        }
    }
}

TEST(Recording, TextsTheStudentSawStayTextsInTheWorkbook) {
    Classroom room;
    room.options({kWriteResults});
    const Question numberLike{
        QStringLiteral("0.75"),
        {QStringLiteral("007"), QStringLiteral("1.000"), QStringLiteral("1e3")},
        QStringLiteral("2"),
        2};
    room.bank({numberLike, numberLike, numberLike});
    sit(room, QStringLiteral("Rossi"), {"1", "2", "3"});

    QString error;
    const auto book = XlsReader::read(room.home.path("TEST/RIS/Rossi.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    auto at = [&](int row, int col) { return book->sheet(0).cell(row - 1, col - 1)->value; };
    const struct {
        int row, col;
        CellValue::Type type;
        const char* shown;
    } cases[] = {
        {5, 5, CellValue::Type::Text, "0.75"},  {6, 5, CellValue::Type::Text, "007"},
        {9, 5, CellValue::Type::Text, "1.000"}, {12, 5, CellValue::Type::Text, "1e3"},
        {3, 1, CellValue::Type::Number, "3"},   {3, 3, CellValue::Type::Number, "1"},
        {5, 1, CellValue::Type::Number, "1"},   {5, 6, CellValue::Type::Number, "2"},
        {9, 3, CellValue::Type::Number, "2"},   {9, 4, CellValue::Type::Number, "2"},
        {3, 6, CellValue::Type::Number, "6"},
    };
    for (const auto& c : cases) {
        const CellValue v = at(c.row, c.col);
        EXPECT_EQ(v.type, c.type) << c.row << "," << c.col;
        EXPECT_EQ(v.isNumber() ? QString::number(v.number) : v.text, QString::fromUtf8(c.shown))
            << c.row << "," << c.col;
    }
}

TEST(Recording, AnUnwrittenRecordIsNeverCalledRegistered) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice});
    // Folders where both files should go: neither can be written.
    QDir().mkpath(room.home.path("TEST/STORIA.RST"));
    QDir().mkpath(room.home.path("TEST/RIS/Rossi.xls"));
    sit(room, QStringLiteral("Rossi"), {"2"});
    const QStringList said = room.ui().messages();
    ASSERT_FALSE(said.isEmpty());
    for (const QString& m : said)
        EXPECT_FALSE(m.contains(QStringLiteral("comunque registrato"))) << m.toStdString();
    EXPECT_TRUE(said.last().contains(QStringLiteral("annotare il risultato")))
        << said.last().toStdString();
}
