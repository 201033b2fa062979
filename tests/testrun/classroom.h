#pragma once

// A program folder with a test set up and a student confirmed, and a scripted
// student who sits the test through the real windows.

#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/parametri.h"
#include "bank/ui/classe.h"
#include "testhome.h"
#include "testrun/ui/allievo.h"
#include "testrun/ui/modulo.h"
#include "testrun/ui/testform.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// One question of the bank, as the loader leaves it: the right answer of a
// multiple-choice question as the text of its number, an open question's
// expected text as written.
struct Question {
    QString text;
    QStringList answers; // none: an open question
    QString correct;
    qint16 weight = 1;
    QString image = {};
    QString hint = {};
};

// The parameter boxes by index.
enum Box {
    kWriteResults = 0,
    kShowCorrect = 1,
    kSelfLearning = 2,
    kRandomOrder = 3,
    kUseWeights = 4,
    kShowWeight = 5,
    kSounds = 7,
    kPenalize = 8,
    kTimeControl = 9,
};

class Classroom {
public:
    static constexpr const char* kUnlockWord = "ab";

    // On a temporary folder, or on folder, kept after the class; random: the
    // values the random source gives in turn (none: a real one).
    explicit Classroom(const QString& folder = QString(), QList<double> random = {})
        : home(folder) {
        home.setRandom(std::move(random));
        QString error;
        EXPECT_TRUE(app().secrets().setUnlockWord(kUnlockWord, &error)) << error.toStdString();
        QDir().mkpath(home.path("TEST/IMG"));
        state().TestDir = home.path("TEST/");
        state().TestName = QStringLiteral("STORIA");
        state().ClassName = QStringLiteral("3B");
        state().ExerciseDate = QStringLiteral("141203");
        state().TestLoaded = NumText::int16(1);
    }

    explicit Classroom(QList<double> random) : Classroom(QString(), std::move(random)) {}

    TestHome home;

    App& app() { return home.app(); }
    SharedState& state() { return app().state(); }
    FakeUi& ui() { return home.ui(); }
    TestForm* form() { return app().forms().testForm(); }
    Allievo* allievo() { return app().forms().allievo(); }

    // Only the boxes given are checked; the driver reads the boxes.
    void options(const std::vector<int>& checked) {
        Parametri* p = app().forms().parametri();
        for (int i = 0; i < Parametri::kOptions; ++i)
            p->setBox(i, 0);
        for (int i : checked)
            p->setBox(i, 1);
    }

    void bank(const std::vector<Question>& questions) {
        SharedState& s = state();
        s.QuestionCount = qint16(questions.size());
        double max = 0;
        for (int q = 1; q <= int(questions.size()); ++q) {
            const Question& in = questions[q - 1];
            s.QuestionText[q] = in.text;
            s.AnswerCount[q] = NumText::int16(qint16(in.answers.size()));
            for (int a = 1; a <= 5; ++a)
                s.AnswerText[q][a] = a <= in.answers.size() ? in.answers[a - 1] : QString();
            s.CorrectAnswer[q] = NumText::text(in.correct);
            s.QuestionWeight[q] = in.weight;
            s.ImageFile[q] = in.image;
            s.HintText[q] = in.hint;
            s.QuestionNumber[q] = NumText::number(10 + q);
            max += in.weight;
        }
        s.MaxScore = NumText::number(max);
    }

    void student(const QString& name) {
        allievo()->text2()->setText(name);
        allievo()->command1Click();
    }

    // The sounds of the program folder, named as a Windows machine left them.
    void sounds() {
        home.write("APPLAUSI.WAV", "RIFF");
        home.write("alert.wav", "RIFF");
        home.write("Reminder.Wav", "RIFF");
    }
};

// A bank file of n questions "Domanda k", answers "a k", "b k", "c k", the
// right one 2, weight k.
inline QByteArray bankFile(int n) {
    QByteArray out = "DOMANDA\tNUM.RSP\tRSP1\n";
    for (int k = 1; k <= n; ++k)
        out += QStringLiteral(
                   "|\tDomanda %1\t|\t3\t|\ta %1\t|\tb %1\t|\tc %1\t|\t\t|\t\t|\t2\t|\t%1\t|"
                   "\t\t|\t\t|\t\t|\t\t|\t\t|\t%1\t|\r\n")
                   .arg(k)
                   .toUtf8();
    return out + "|\tFINE\t|\r\n";
}

// Confirms the set-up of class 3B on bank with count questions, as the
// teacher does in "Dati Classe".
inline void setUp(Classroom& room, const QString& bank, const QString& count) {
    Classe* c = Classe::open(room.app());
    ASSERT_TRUE(c);
    c->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("3B"));
    c->findChild<QComboBox*>(QStringLiteral("Combo1"))->setEditText(bank);
    c->findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(count);
    c->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
}

// What the student does at each modal display, in turn: each action either
// ends the display (the window hides) or opens a window of its own. When the
// script is over, the student window that ends the test is closed with its
// "&O K"; any other window then fails the test and the test is ended, so
// nothing hangs.
class Student {
public:
    using Action = std::function<void(QWidget*)>;

    explicit Student(Classroom& room) : m_room(room) {}
    ~Student() {
        *m_alive = false;
        if (m_last)
            m_last->removeEventFilter(&m_hidden);
    }

    Student& then(Action a) {
        m_actions.push_back(std::move(a));
        return *this;
    }

    // Runs the test; the unlock word is given at the prompt unless words are queued.
    void sit() {
        if (m_room.ui().inputs.empty())
            m_room.ui().inputs.push_back(QString::fromLatin1(Classroom::kUnlockWord));
        arm();
        Modulo::RunTest(m_room.app());
        EXPECT_TRUE(m_actions.empty()) << m_actions.size() << " actions never ran";
        m_actions.clear();
    }

    void arm() {
        auto alive = m_alive;
        whenModal([this, alive](QWidget* w) {
            if (*alive)
                step(w);
        });
    }

private:
    // Remembers that the window last acted on has gone away.
    struct HideFlag : QObject {
        bool hidden = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Hide)
                hidden = true;
            return QObject::eventFilter(o, e);
        }
    };

    void step(QWidget* w) {
        if (!w)
            return; // reported already; nothing waits for this step
        if (w == m_last && !m_hidden.hidden) {
            // Still the display acted on (a key's click comes a moment later).
            auto alive = m_alive;
            QTimer::singleShot(10, [this, alive] {
                if (*alive)
                    arm();
            });
            return;
        }
        if (m_last)
            m_last->removeEventFilter(&m_hidden);
        m_last = w;
        m_hidden.hidden = false;
        w->installEventFilter(&m_hidden);

        if (m_actions.empty()) {
            if (auto* a = qobject_cast<Allievo*>(w)) {
                a->command1Click();
                return;
            }
            ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
            m_room.ui().inputs.push_back(QString::fromLatin1(Classroom::kUnlockWord));
            m_room.state().EndTestRequested = 1;
            arm();
            w->hide();
            return;
        }
        Action a = std::move(m_actions.front());
        m_actions.pop_front();
        arm(); // before acting: the action may open a window of its own
        a(w);
    }

    Classroom& m_room;
    std::deque<Action> m_actions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QPointer<QWidget> m_last;
    HideFlag m_hidden;
};

inline TestForm* asForm(QWidget* w) {
    auto* f = qobject_cast<TestForm*>(w);
    if (!f)
        ADD_FAILURE() << "the test window is not up";
    return f;
}

// The usual moves of a student.
namespace act {

// Chooses answer n with its option button, then OK.
inline Student::Action choose(int n) {
    return [n](QWidget* w) {
        if (TestForm* f = asForm(w)) {
            f->option1(n - 1)->click();
            f->ok()->click();
        }
    };
}

// Types text into the answer-number box, then OK.
inline Student::Action number(const QString& text) {
    return [text](QWidget* w) {
        if (TestForm* f = asForm(w)) {
            f->text1()->setText(text);
            f->ok()->click();
        }
    };
}

// Types an open answer, then OK.
inline Student::Action type(const QString& text) {
    return [text](QWidget* w) {
        if (TestForm* f = asForm(w)) {
            f->text4()->setText(text);
            f->ok()->click();
        }
    };
}

// OK, whatever is on screen (also closes the feedback display).
inline Student::Action ok() {
    return [](QWidget* w) {
        if (TestForm* f = asForm(w))
            f->ok()->click();
    };
}

// Asks for the hint (the fake Ui must answer the question).
inline Student::Action hint() {
    return [](QWidget* w) {
        if (TestForm* f = asForm(w))
            f->sug()->click();
    };
}

// Closes the hint or picture window with its OK.
inline Student::Action closeWindow() {
    return [](QWidget* w) {
        ASSERT_TRUE(w);
        if (auto* b = w->findChild<QPushButton*>(QStringLiteral("Command1")))
            b->click();
    };
}

// Runs a check on the test window, then acts.
inline Student::Action check(std::function<void(TestForm*)> f, Student::Action then) {
    return [f = std::move(f), then = std::move(then)](QWidget* w) {
        if (TestForm* form = asForm(w))
            f(form);
        then(w);
    };
}

} // namespace act

// A recorded test of the student name, each question answered with the
// number given.
inline void sit(Classroom& room, const QString& name, std::initializer_list<const char*> answers) {
    room.student(name);
    Student student(room);
    for (const char* a : answers)
        student.then(act::number(QString::fromLatin1(a)));
    student.sit();
}
