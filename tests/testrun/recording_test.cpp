#include "classroom.h"

#include "app/mainform.h"
#include "sheet/xlsreader.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"
#include "testrun/studentworkbook.h"

#include <QDir>
#include <QFileInfo>

namespace {

const Question kChoice{QStringLiteral("Capitale d'Italia?"),
                       {QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Napoli")},
                       QStringLiteral("2")};

// A recorded test, each question answered with the number given.
void sit(Classroom& room, const QString& name, std::initializer_list<const char*> answers) {
    room.student(name);
    Student student(room);
    for (const char* a : answers)
        student.then(act::number(QString::fromLatin1(a)));
    student.sit();
}

QString cell(const Workbook& book, int row, int col) {
    const SheetCell* c = book.sheet(0).cell(row - 1, col - 1);
    if (!c)
        return QString();
    return c->value.type == CellValue::Type::Number ? QString::number(c->value.number)
                                                    : c->value.text;
}

} // namespace

TEST(StudentWorkbook, FileNamesStayInsideTheFolder) {
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {
        {"Rossi Mario", "Rossi Mario"},
        {"../Rossi", "__Rossi"},
        {"..\\..\\Rossi", "____Rossi"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"Bianchi\tAnna\n", "Bianchi_Anna_"},
        {".hidden", "_hidden"},
        {"  Verdi. . ", "Verdi"},
        {"", "Allievo senza nome"},
        {"   ", "Allievo senza nome"},
        {"..", "_"},
        {"Perché Zoë", "Perché Zoë"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudentWorkbook::fileName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.file))
            << c.typed;
    EXPECT_EQ(StudentWorkbook::fileName(QString(500, u'x')).size(), StudentWorkbook::kMaxName);
    const QString p =
        StudentWorkbook::path(QStringLiteral("/home/prof/"), QStringLiteral("../../x"));
    EXPECT_EQ(QFileInfo(p).absolutePath(), QStringLiteral("/home/prof/TEST/RIS"));
}

TEST(Recording, EveryTestLeavesTheStudentsWorkbookAndASecondReplacesIt) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice, kChoice});
    ASSERT_FALSE(room.home.exists("TEST/RIS")); // created when missing
    sit(room, QStringLiteral("Rossi Mario"), {"2", "3"});

    QString error;
    const QString file = room.home.path("TEST/RIS/Rossi Mario.xls");
    auto book = XlsReader::read(file, &error);
    ASSERT_TRUE(book) << error.toStdString();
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

    // The same student again: the workbook is replaced, both records stay.
    sit(room, QStringLiteral("Rossi Mario"), {"1", "1"});
    book = XlsReader::read(file, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(cell(*book, 1, 5), "Voto 0");
    EXPECT_EQ(cell(*book, 6, 5), "Milano");
    EXPECT_EQ(QDir(room.home.path("TEST/RIS")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(room.home.read("TEST/STORIA.RST").count("Rossi Mario\r\n"), 2);
}

TEST(Recording, ANameThatClimbsOutStaysInsideTheFolder) {
    Classroom room;
    room.options({kWriteResults});
    room.bank({kChoice});
    sit(room, QStringLiteral("../Rossi"), {"2"});
    EXPECT_TRUE(room.home.exists("TEST/RIS/__Rossi.xls"));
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
