#include "classroom.h"

#include <QCheckBox>
#include <QLabel>
#include <QTextEdit>
#include <ostream>
#include <random>

namespace {

// What one student was shown of a question: its text and its three answers
// in the order on screen.
struct Asked {
    QString text;
    QStringList answers;
    bool operator==(const Asked&) const = default;
};

void PrintTo(const Asked& a, std::ostream* os) {
    *os << a.text.toStdString() << " [" << a.answers.join(u',').toStdString() << "]";
}

// Sits a test of three questions, choosing the first answer each time, and
// returns what was on screen.
QList<Asked> sit(Classroom& room, const QString& name) {
    room.student(name);
    QList<Asked> asked;
    Student student(room);
    for (int i = 0; i < 3; ++i)
        student.then(act::check(
            [&asked](TestForm* f) {
                Asked a{f->label2()->text(), {}};
                for (int r = 0; r < 3; ++r)
                    a.answers << f->textDom(r)->toPlainText();
                asked << a;
            },
            act::choose(1)));
    student.sit();
    return asked;
}

// The record of one student in the results file as written: the five lines
// of each question (text, answer given, weight, number given, right number).
QList<QStringList> recordOf(const QByteArray& file, const QString& name) {
    const QStringList lines = QString::fromUtf8(file).split(QStringLiteral("\r\n"));
    const qsizetype at = lines.indexOf(name);
    QList<QStringList> questions;
    if (at < 0)
        return questions;
    const int count = lines.value(at + 1).trimmed().toInt();
    for (int q = 0; q < count; ++q)
        questions << lines.mid(at + 6 + 5 * q, 5);
    return questions;
}

// A long stream from a fixed seed: the same every run, and long enough that
// the draws do not fall into step with a short repeating list (a short list
// makes every draw that retries end at the same place of it).
QList<double> fixedRandom() {
    std::mt19937 engine(2026);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    QList<double> values;
    for (int i = 0; i < 997; ++i)
        values << uniform(engine);
    return values;
}

} // namespace

// Two neighbours of a class set up once: with "Ordine casuale per ogni
// allievo" each draws his own three questions of five (and their answers'
// order), and the results file keeps what each was asked; without it both
// sit the set-up's draw.
TEST(OrderPerStudent, EachStudentSitsHisOwnDrawOnlyWhenTheSettingIsOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Classroom room(fixedRandom());
        room.options({kWriteResults, kRandomOrder});
        QCheckBox* box = room.app().forms().parametri()->orderPerStudentBox();
        ASSERT_FALSE(box->isChecked()); // off unless set
        if (on)
            box->click();
        EXPECT_EQ(room.state().OrderPerStudent, on);
        room.home.write("TEST/STORIA.XLS", bankFile(5));
        setUp(room, QStringLiteral("STORIA"), QStringLiteral("3"));
        ASSERT_EQ(room.state().QuestionCount, 3);

        const QList<Asked> first = sit(room, QStringLiteral("Rossi"));
        const QList<Asked> second = sit(room, QStringLiteral("Bianchi"));
        ASSERT_EQ(first.size(), 3);
        ASSERT_EQ(second.size(), 3);
        if (on)
            EXPECT_NE(first, second);
        else
            EXPECT_EQ(first, second);

        const QByteArray file = room.home.read("TEST/STORIA.RST");
        for (const auto& [name, asked] : {std::pair{QStringLiteral("Rossi"), first},
                                          std::pair{QStringLiteral("Bianchi"), second}}) {
            SCOPED_TRACE(name.toStdString());
            const QList<QStringList> record = recordOf(file, name);
            ASSERT_EQ(record.size(), 3) << file.constData();
            QStringList texts;
            for (int q = 0; q < 3; ++q) {
                const Asked& a = asked.at(q);
                texts << a.text;
                EXPECT_EQ(record[q][0], a.text);
                EXPECT_EQ(record[q][1], a.answers.at(0)); // the first answer on screen
                EXPECT_EQ(record[q][3].trimmed(), "1");
                // The right number names "b k" where the student saw it.
                const int right = record[q][4].trimmed().toInt();
                ASSERT_TRUE(right >= 1 && right <= 3) << record[q][4].toStdString();
                const QString k = a.text.section(u' ', 1);
                EXPECT_EQ(a.answers.at(right - 1), QStringLiteral("b ") + k);
                QStringList sorted = a.answers;
                sorted.sort();
                EXPECT_EQ(sorted, QStringList({"a " + k, "b " + k, "c " + k}));
            }
            texts.removeDuplicates();
            EXPECT_EQ(texts.size(), 3); // three different questions
        }
    }
}
