// The journal of a running test.
//
// BM_JournalLine: one answer written to the journal, flushed and synced,
// against one byte written and synced to a file of the same folder (the
// floor of any line that must survive a power cut). Counter "ratio": the
// journal line's time over the one byte's, the two taking turns.
//
// BM_AnswerToNextQuestion: the time from the student's OK to the next
// question on screen, through the real test window and driver (offscreen),
// painted, with the journal written (results kept) and without (results not kept:
// no journal), the two tests taking turns. Counter "ratio": with over
// without; a student must not notice the journal (goal: at most 1.1).
#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/parametri.h"
#include "benchtiming.h"
#include "core/randomsource.h"
#include "core/ui.h"
#include "testrun/journalwriter.h"
#include "testrun/ui/allievo.h"
#include "testrun/ui/modulo.h"
#include "testrun/ui/testform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kQuestions = 20;

// Answers what the test asks of the teacher: the unlock word at the end.
class TeacherUi : public Ui {
public:
    void message(const QString&, const QString&, Icon) override {}
    bool askYesNo(const QString&, const QString&, Icon) override { return true; }
    bool askOkCancel(const QString&, const QString&, Icon) override { return true; }
    Answer askYesNoCancel(const QString&, const QString&, Icon) override { return Answer::Yes; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, Echo) override {
        return QStringLiteral("ab");
    }
    void beep() override {}
    void playSound(const QString&) override {}
    bool printerDialog(Printer*) override { return false; }
    std::optional<QColor> colorDialog(const QColor&) override { return std::nullopt; }
    QString openFileDialog(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileDialog(const QString&, const QString&, const QString&) override { return {}; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
};

TestJournal::Header sampleHeader() {
    TestJournal::Header h;
    h.attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    h.host = QStringLiteral("aula-3");
    h.student = QStringLiteral("Rossi Mario");
    h.className = QStringLiteral("3B");
    h.testName = QStringLiteral("STORIA");
    for (int i = 0; i < TestJournal::kFlags; ++i)
        h.flags[i] = NumText::int16(i == 0 ? 1 : 0);
    h.maxTestMinutes = NumText::number(15);
    h.maxQuestionSeconds = NumText::number(60);
    h.maxScore = NumText::number(kQuestions);
    h.started = QDateTime::currentDateTime();
    for (int q = 1; q <= kQuestions; ++q) {
        TestJournal::Question question;
        question.number = NumText::number(q);
        question.answerCount = NumText::int16(3);
        question.correct = NumText::text(QStringLiteral("2"));
        question.text = QStringLiteral("Domanda %1: in quale anno?").arg(q);
        question.answers = {QStringLiteral("1815"), QStringLiteral("1861"), QStringLiteral("1870")};
        h.questions << question;
    }
    return h;
}

bool oneByte(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void BM_JournalLine(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString home = dir.path() + u'/';
    JournalWriter writer;
    QString why;
    if (!writer.create(home, sampleHeader(), &why)) {
        bench.SkipWithError(why.toStdString().c_str());
        return;
    }
    const QString floor = TestJournal::folder(home) + QStringLiteral("floor");
    double baseline = 0;
    double total = 0;
    int position = 0;
    for (auto _ : bench) {
        baseline += benchtiming::seconds([&] {
            if (!oneByte(floor))
                bench.SkipWithError("cannot write beside the journal");
        });
        position = position % kQuestions + 1;
        TestJournal::Clock clock;
        clock.testMs = position * 1000;
        const double t = benchtiming::seconds([&] {
            if (!writer.answer(position, 2, TestJournal::Verdict::Right, clock, &why))
                bench.SkipWithError(why.toStdString().c_str());
        });
        total += t;
        bench.SetIterationTime(t);
    }
    if (baseline > 0)
        bench.counters["ratio"] = total / baseline;
}

// A program folder with a test of kQuestions questions ready, and a student
// who answers each question as soon as it is on screen, timing from the OK
// to the next question shown.
class Sitting : public QObject {
public:
    Sitting() {
        home = dir.path() + u'/';
        QDir().mkpath(home + QStringLiteral("TEST"));
        app = std::make_unique<App>(home, std::make_unique<TeacherUi>(),
                                    std::make_unique<RandomSource>());
        app->setEndHandler([] {});
        app->setUserSettingsFile(home + QStringLiteral(".user.conf"));
        QString error;
        app->secrets().setUnlockWord(QStringLiteral("ab"), &error);
        SharedState& s = app->state();
        s.TestDir = home + QStringLiteral("TEST/");
        s.TestName = QStringLiteral("STORIA");
        s.ClassName = QStringLiteral("3B");
        s.ExerciseDate = QStringLiteral("141203");
        s.TestLoaded = NumText::int16(1);
        s.QuestionCount = kQuestions;
        for (int q = 1; q <= kQuestions; ++q) {
            s.QuestionText[q] = QStringLiteral("Domanda %1: in quale anno?").arg(q);
            s.AnswerCount[q] = NumText::int16(3);
            s.AnswerText[q][1] = QStringLiteral("1815");
            s.AnswerText[q][2] = QStringLiteral("1861");
            s.AnswerText[q][3] = QStringLiteral("1870");
            s.CorrectAnswer[q] = NumText::text(QStringLiteral("2"));
            s.QuestionWeight[q] = 1;
            s.QuestionNumber[q] = NumText::number(q);
        }
        s.MaxScore = NumText::number(kQuestions);
        form = app->forms().testForm();
        form->installEventFilter(this);
        app->forms().allievo()->installEventFilter(this);
    }

    // Seconds from each OK to the next question, summed over one test.
    double sit(bool keepResults) {
        Parametri* p = app->forms().parametri();
        for (int i = 0; i < Parametri::kOptions; ++i)
            p->setBox(i, i == 0 && keepResults ? 1 : 0);
        Allievo* a = app->forms().allievo();
        a->text2()->setText(QStringLiteral("Rossi Mario"));
        a->command1Click();
        waited = 0;
        answered = 0;
        Modulo::RunTest(*app);
        return waited;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form && event->type() == QEvent::Show) {
            painting = true;
        } else if (watched == form && event->type() == QEvent::UpdateRequest && painting) {
            // Shown when painted: the next turn of the loop comes after the paint.
            painting = false;
            QTimer::singleShot(0, form, [this] {
                if (answered > 0)
                    waited += double(sinceOk.nsecsElapsed()) / 1e9;
                ++answered;
                form->option1(1)->click();
                sinceOk.start();
                form->ok()->click();
            });
        } else if (watched != form && event->type() == QEvent::Show) {
            QTimer::singleShot(0, app->forms().allievo(),
                               [this] { app->forms().allievo()->command1Click(); });
        }
        return false;
    }

    QTemporaryDir dir;
    QString home;
    std::unique_ptr<App> app;
    TestForm* form = nullptr;
    QElapsedTimer sinceOk;
    double waited = 0;
    int answered = 0;
    bool painting = false;
};

void BM_AnswerToNextQuestion(benchmark::State& bench) {
    Sitting sitting;
    double without = 0;
    double with = 0;
    for (auto _ : bench) {
        without += sitting.sit(false);
        const double t = sitting.sit(true);
        with += t;
        bench.SetIterationTime(t / (kQuestions - 1));
    }
    if (without > 0)
        bench.counters["ratio"] = with / without;
}

} // namespace

BENCHMARK(BM_JournalLine)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnswerToNextQuestion)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Offscreen unless a display is named (QT_QPA_PLATFORM=xcb under Xvfb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
