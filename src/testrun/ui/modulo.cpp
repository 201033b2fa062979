#include "testrun/ui/modulo.h"

#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "app/ui/modal.h"
#include "app/ui/optionbox.h"
#include "app/ui/parametri.h"
#include "bank/testsetup.h"
#include "core/filelookup.h"
#include "core/numrules.h"
#include "core/ui.h"
#include "resultsdb/resultsrecorder.h"
#include "resultsdb/resultssender.h"
#include "review/ui/risultati.h"
#include "testrun/grading.h"
#include "testrun/interruptedtests.h"
#include "testrun/journalwriter.h"
#include "testrun/openanswer.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"
#include "testrun/scoring.h"
#include "testrun/studentworkbook.h"
#include "testrun/timelimit.h"
#include "testrun/ui/allievo.h"
#include "testrun/ui/picture.h"
#include "testrun/ui/testform.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSysInfo>
#include <QTextEdit>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace {

const QColor kBravo(0, 0xC0, 0);  // &H0000C000&
const QColor kErrore(0xC0, 0, 0); // 192

QString withoutLeadingBlanks(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

class TestRun {
public:
    explicit TestRun(App& app) : m_app(app), m_s(app.state()), m_form(*app.forms().testForm()) {
        // While the teacher's window is still in front: its screen is the test's.
        m_form.setFullScreenTest(m_s.FullScreenTest);
    }

    void run();
    // The interrupted test of the journal at path, from its first question
    // not answered.
    void resume(const QString& path, const TestJournal::Journal& journal);

private:
    // Asks the questions from first on, then ends the test.
    void askFrom(int first, bool hintTakenOnFirst);
    void readFlags();
    bool timeLimitsUsable();
    void prepare(int q);
    // False when the end of the test was asked for.
    bool askAndScore(int q);
    void judgeOpenAnswer(int q);
    void showVerdict(int q);
    void showCorrectAnswer(int q);
    double score(int q);
    void navigate();
    void finish();
    // False when the record could not be written.
    bool recordResult();

    // The journal: every answer on disk before the next question shows.
    void startJournal();
    void watchHints();
    TestJournal::Clock clock() const;
    void journalScored(int q);
    void journalPass(int q);
    void journal(const std::function<bool(QString*)>& write);
    void tellJournalProblem();
    void endJournal();

    bool isCorrect(int q) const;
    QString answerText(int q, const NumText& number) const;
    void play(const QString& sound);

    App& m_app;
    SharedState& m_s;
    TestForm& m_form;

    // Working values of the question on screen.
    bool m_open = false;
    QString m_expected; // the text an open question is judged against
    QString m_typed;    // the open answer, cut and in upper case
    bool m_partial = false;
    double m_points = 0;

    JournalWriter m_journal;
    QElapsedTimer m_clock;
    qint64 m_clockBefore = 0;      // the time used before a crash, for a resumed test
    bool m_teacherPresent = false; // the unlock word given to resume
    bool m_asked = false;          // a question was shown in this run
    QMetaObject::Connection m_hints;
    QString m_journalProblem; // the first write that failed
    bool m_journalProblemTold = false;
};

void TestRun::run() {
    readFlags();
    if (!timeLimitsUsable())
        return;

    MainForm* main = m_app.forms().mainForm();
    main->hide();
    m_s.CorrectCount = 0;
    m_s.Score = NumText::number(0);
    // Nothing of an earlier test or of a timer left running may end or fill this one.
    m_s.EndTestRequested = 0;
    m_s.GoBack = NumText::boolean(false);
    m_s.GoForward = NumText::boolean(false);
    const int count = std::clamp(int(m_s.QuestionCount), 0, SharedState::kMaxQuestions);
    for (int q = 1; q <= count; ++q) {
        m_s.GivenAnswer[q] = 0;
        OpenAnswer::restoreExpected(m_s, q);
        // Slots past the question's answers may still hold another bank's
        // texts: the window shows none of them, and no number may name one.
        const int answers = std::clamp(int(m_s.AnswerCount[q].toInt16()), 0, TestForm::kRows);
        for (int a = answers + 1; a < SharedState::kAnswerSlots; ++a)
            m_s.AnswerText[q][a].clear();
    }
    m_s.Attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    startJournal();

    m_form.setTestRunning(true);
    if (m_s.TimeControl == 1) {
        m_form.resetTestTime();
        m_form.timer2()->start();
    }
    askFrom(1, false);
}

void TestRun::resume(const QString& path, const TestJournal::Journal& journal) {
    const TestJournal::Header& h = journal.header;
    // The test as it stood at the journal's last event: the same questions,
    // answers in the same order, the answers given scored as they were.
    TestJournal::applyTo(journal, m_s);
    const int count = std::clamp(int(m_s.QuestionCount), 0, SharedState::kMaxQuestions);
    for (int q = 1; q <= count; ++q) {
        // An open question graded before the crash holds its code: its text
        // stays known for the questions to come and for the next test.
        if (m_s.AnswerCount[q].equals(0) && m_s.CorrectAnswer[q].isNumber()) {
            m_s.ExpectedAnswer[q] = h.questions.at(q - 1).correct.toText();
            m_s.ExpectedAnswerOf[q] = m_s.QuestionText[q];
        }
    }
    m_s.EndTestRequested = 0;
    m_s.GoBack = NumText::boolean(false);
    m_s.GoForward = NumText::boolean(false);
    m_app.forms().allievo()->text2()->setText(h.student);
    m_s.StudentName = h.student;
    m_form.setStudentName(h.student);
    m_teacherPresent = true;

    // The time while the PC was off is not the student's: the clocks go on
    // from the last answer kept.
    m_clockBefore = InterruptedTests::msUsed(journal);
    m_clock.start();
    QString why;
    if (m_journal.reopen(path, journal, &why)) {
        watchHints();
    } else {
        m_journalProblem = why;
        tellJournalProblem();
    }

    m_form.setTestRunning(true);
    if (m_s.TimeControl == 1) {
        const int minutes = InterruptedTests::minutesUsed(journal);
        m_form.continueTestTime(minutes, int(m_clockBefore - qint64(minutes) * 60000));
    }

    // A hint taken on the question on screen when the test stopped still counts.
    const int next = journal.nextPosition();
    bool hinted = false;
    for (const TestJournal::Event& e : journal.events)
        if (e.position == next)
            hinted = e.kind == TestJournal::Event::Kind::Hint;
    askFrom(next, hinted);
    // The tables hold the resumed test, not the set-up's: the next test is
    // set up again from the bank, as after a record read back.
    m_s.LoadedBank.clear();
}

void TestRun::askFrom(int first, bool hintTakenOnFirst) {
    const int count = std::clamp(int(m_s.QuestionCount), 0, SharedState::kMaxQuestions);
    m_s.CurrentQuestion = qint16(first);
    bool ended = false;
    while (!ended && m_s.CurrentQuestion <= count) {
        const int q = std::max<int>(m_s.CurrentQuestion, 1);
        m_s.CurrentQuestion = qint16(q);
        prepare(q);
        if (hintTakenOnFirst && q == first)
            m_s.HintUsed = NumText::boolean(true);
        m_asked = true;
        ended = !askAndScore(q);
        if (!ended)
            navigate();
    }
    finish();
}

void TestRun::readFlags() {
    Parametri* p = m_app.forms().parametri();
    auto box = [p](int i) { return qint16(p->box(i)->value()); };
    m_s.WriteResults = box(0);
    m_s.ShowCorrectAnswer = box(1);
    m_s.SelfLearning = box(2);
    m_s.RandomOrder = box(3);
    m_s.UseWeights = box(4);
    m_s.ShowWeight = box(5);
    m_s.ListCorrectAnswer = NumText::int16(box(6));
    m_s.SoundsOn = box(7);
    m_s.PenalizeWrong = box(8);
    m_s.TimeControl = box(9);
    m_s.ListAllAnswers = NumText::int16(box(10));
}

bool TestRun::timeLimitsUsable() {
    if (m_s.TimeControl != 1 ||
        (TimeLimit::fromValue(m_s.MaxTestMinutes) && TimeLimit::fromValue(m_s.MaxQuestionSeconds)))
        return true;
    m_app.ui().message(
        QStringLiteral("Il test non può iniziare: con il controllo del tempo i tempi massimi "
                       "devono essere numeri interi di almeno 1 (ora: test %1 minuti, domanda %2 "
                       "secondi).\nCorreggerli nella finestra Parametri e confermare con O K.")
            .arg(m_s.MaxTestMinutes.toText(), m_s.MaxQuestionSeconds.toText()),
        QString(), Ui::Icon::Warning);
    return false;
}

void TestRun::prepare(int q) {
    m_s.HintUsed = NumText::boolean(false);
    // Also without time control, so a flag left by an earlier test never counts.
    m_s.QuestionTimeUp = NumText::boolean(false);
    m_form.setAnswersLocked(false);
    if (m_s.TimeControl == 1) {
        m_form.resetQuestionTime();
        m_form.timer1()->start();
    }

    const QString& image = m_s.ImageFile[q];
    m_form.showPicture(image.trimmed().isEmpty() ? QPixmap() : picture::load(m_s.TestDir, image));

    m_form.imm()->hide();
    m_form.sug()->hide();
    m_form.prec()->hide();
    m_form.succ()->hide();
    if (m_s.SelfLearning == 1) {
        m_form.imm()->setVisible(!withoutLeadingBlanks(image).isEmpty());
        m_form.sug()->setVisible(!withoutLeadingBlanks(m_s.HintText[q]).isEmpty());
    }

    m_form.text1()->clear();

    m_form.label16()->setText(
        QStringLiteral("N.") + numrules::blankSigned(m_s.CurrentQuestion) + u'/' +
        numrules::blankSigned(m_s.QuestionCount) + QStringLiteral(" - (") +
        numrules::blankSigned(m_s.QuestionNumber[q].toDouble()).mid(1) + u')');
    m_form.label15()->clear();
    m_form.label14()->clear();
    m_form.label6()->clear();
    m_form.label2()->setText(m_s.QuestionText[q]);
    if (m_s.ShowWeight == 1)
        m_form.label8()->setText(QStringLiteral("Peso:") +
                                 numrules::blankSigned(m_s.QuestionWeight[q]) + u'/' +
                                 numrules::blankSigned(m_s.MaxScore.toDouble()));

    const int answers = std::clamp(int(m_s.AnswerCount[q].toInt16()), 0, TestForm::kRows);
    m_form.clearOptions();
    for (int i = 0; i < TestForm::kRows; ++i) {
        m_form.setRowVisible(i, i < answers);
        if (i < answers)
            m_form.textDom(i)->setPlainText(m_s.AnswerText[q][i + 1]);
    }
    m_form.text4()->hide();
    m_open = answers == 0;
    if (m_open)
        m_form.showOpenAnswerBox();

    m_expected = m_open ? OpenAnswer::expected(m_s, q) : QString();
    m_typed.clear();
    m_partial = false;
}

bool TestRun::askAndScore(int q) {
    m_points = 0;
    qint16& given = m_s.GivenAnswer[q];
    for (;;) {
        m_form.text1()->show();
        given = 0;
        showModal(&m_form);

        if (m_s.EndTestRequested == 1) {
            // The question on screen is not scored: it is recorded as not
            // answered, like the questions after it.
            m_s.EndTestRequested = 0;
            given = 0;
            return false;
        }
        if (m_open) {
            m_typed = OpenAnswer::typed(m_form.text4()->text());
            given = m_typed.isEmpty() ? 0 : 1;
            // An open question has no answer texts of its own, but slot 1,
            // which the record and the review name as its given answer, may
            // still hold an answer of a bank loaded earlier.
            if (given == 1)
                m_s.AnswerText[q][1].clear();
            if (given == 0)
                m_s.CorrectAnswer[q] = NumText::int16(OpenAnswer::kWrong);
        }
        m_form.hide();
        if (m_s.GoForward.toBool() || m_s.GoBack.toBool())
            return true;
        if (m_s.QuestionTimeUp.toBool() && given == 0) {
            journalPass(q);
            return true;
        }

        if (given == 0) {
            if (m_s.SelfLearning != 1) {
                journalPass(q);
                return true; // unanswered: nothing earned, nothing lost
            }
            showCorrectAnswer(q);
            m_points = score(q);
            break;
        }
        const int answers = m_s.AnswerCount[q].toInt16();
        if (!m_open && (given > answers || given < 1)) {
            m_app.ui().beep();
            if (m_s.QuestionTimeUp.toBool()) {
                // Time is up: a number no answer has counts as no answer.
                given = 0;
                journalPass(q);
                return true;
            }
            continue;
        }
        if (m_open)
            judgeOpenAnswer(q);
        if (m_s.ShowCorrectAnswer == 1)
            showVerdict(q);
        m_points = score(q);
        break;
    }
    journalScored(q);

    m_form.text1()->hide();
    m_form.text5()->setText(numrules::plainNumber(m_points));
    if (m_s.ShowCorrectAnswer == 1 || (given == 0 && m_s.SelfLearning == 1)) {
        // The answer has been scored: what is recorded is what was scored.
        m_form.setAnswersLocked(true);
        showModal(&m_form);
        m_form.resetVerdictColour();
        if (m_s.EndTestRequested == 1) {
            // Asked for during the feedback: end now, not after one more question.
            m_s.EndTestRequested = 0;
            return false;
        }
    }
    return true;
}

void TestRun::judgeOpenAnswer(int q) {
    if (m_s.ShowCorrectAnswer == 1) {
        m_form.label6()->clear();
        m_form.label15()->setText(m_expected);
    }
    switch (OpenAnswer::evaluate(m_expected, m_typed)) {
    case OpenAnswer::Match::Exact:
        m_s.CorrectAnswer[q] = NumText::int16(m_s.GivenAnswer[q]);
        m_partial = false;
        break;
    case OpenAnswer::Match::Partial:
        m_s.CorrectAnswer[q] = NumText::int16(m_s.GivenAnswer[q]);
        m_partial = true;
        break;
    case OpenAnswer::Match::Wrong:
        m_s.CorrectAnswer[q] = NumText::int16(OpenAnswer::kWrong);
        break;
    }
}

void TestRun::showVerdict(int q) {
    if (!m_open) {
        const NumText& correct = m_s.CorrectAnswer[q];
        m_form.label15()->setText(answerText(q, correct));
        m_form.label6()->setText(correct.readsAsNumber() ? numrules::plainNumber(correct.toDouble())
                                                         : correct.toText());
    }
    if (isCorrect(q)) {
        m_form.setVerdictColour(kBravo);
        m_form.label14()->setText(QStringLiteral("BRAVO!"));
        play(QStringLiteral("APPLAUSI.WAV"));
        return;
    }
    m_app.ui().beep();
    m_form.setVerdictColour(kErrore);
    m_form.label14()->setText(QStringLiteral("ERRORE!"));
    play(QStringLiteral("ALERT.WAV"));
    showCorrectAnswer(q);
}

void TestRun::showCorrectAnswer(int q) {
    if (m_open) {
        // The expected text, never the code that replaced it.
        m_form.label6()->clear();
        m_form.label15()->setText(m_expected);
    } else {
        const NumText& correct = m_s.CorrectAnswer[q];
        m_form.label6()->setText(correct.readsAsNumber()
                                     ? numrules::blankSigned(correct.toDouble()).trimmed()
                                     : correct.toText());
        m_form.label15()->setText(answerText(q, correct));
    }
    if (m_s.GivenAnswer[q] == 0)
        play(QStringLiteral("REMINDER.WAV"));
}

double TestRun::score(int q) {
    Scoring::Answer answer;
    answer.answered = m_s.GivenAnswer[q] != 0;
    answer.correct = isCorrect(q);
    answer.openPartial = m_open && m_partial;
    answer.hintUsed = m_s.HintUsed.toBool();
    answer.weight = m_s.QuestionWeight[q];
    const Scoring::Result r = Scoring::score(answer, {m_s.UseWeights == 1, m_s.PenalizeWrong == 1});
    if (answer.correct) {
        ++m_s.CorrectCount;
        if (answer.hintUsed)
            m_s.HintUsed = NumText::boolean(false);
    }
    m_s.Score = NumText::number(m_s.Score.toDouble() + r.scoreChange);
    return r.points;
}

void TestRun::navigate() {
    if (m_s.GoBack.toBool()) {
        m_s.Score = NumText::number(m_s.Score.toDouble() - m_points);
        m_s.CurrentQuestion = qint16(std::max(m_s.CurrentQuestion - 2, 0));
    }
    m_s.GoBack = NumText::boolean(false);
    m_s.GoForward = NumText::boolean(false);
    ++m_s.CurrentQuestion;
}

void TestRun::finish() {
    QObject::disconnect(m_hints);
    m_form.timer2()->stop();
    const QString prompt = QStringLiteral("Attenzione! FINE TEST! Attendere il Professore");
    // A test resumed with every answer given ends in front of the teacher
    // who has just typed the word.
    bool unlocked = m_teacherPresent && !m_asked;
    while (!unlocked) {
        // Typed in front of the student who has just finished: hidden.
        const std::optional<QString> word =
            m_app.ui().inputBox(prompt, QString(), QString(), Ui::Echo::Password);
        unlocked = word && !word->isEmpty() && m_app.secrets().checkUnlockWord(*word);
        // A word typed wrong is said so; a prompt closed or left empty just
        // comes back.
        if (!unlocked && word && !word->isEmpty())
            m_app.ui().message(QStringLiteral("Parola di sblocco errata"), QString(),
                               Ui::Icon::Warning);
    }
    // The teacher is here now.
    tellJournalProblem();

    Allievo* allievo = m_app.forms().allievo();
    m_s.Grade = Grading::grade(m_s.Score, m_s.MaxScore);
    allievo->showResult(Grading::resultLine(m_s.CorrectCount, m_s.QuestionCount, m_s.Grade));
    const bool recorded = m_s.WriteResults != 1 || recordResult();
    if (recorded)
        endJournal();
    else
        m_journal.close(); // the answers stay on disk, to be recorded later

    m_app.ui().beep();
    m_form.hide();
    m_form.setTestRunning(false);
    showModal(allievo);
    // A recorded test is done with its student: the next child must not sit
    // a test, and be recorded, under this name. Without results the name is
    // kept and "&Test" stays offered, as it always was.
    if (m_s.WriteResults == 1)
        allievo->waitForNextStudent();
    MainForm* main = m_app.forms().mainForm();
    main->show();
    main->resultsButton()->setEnabled(true);
}

bool TestRun::recordResult() {
    // The record, the workbook's heading and its file name all take the name
    // typed in the student window: a record read from a results file since
    // then may have left another name in the state.
    m_s.StudentName = m_app.forms().allievo()->text2()->text();
    QString notice;
    QString why;
    journal([this](QString* w) { return m_journal.recordingBegun(w); });
    const bool written = ResultsFile::appendRecord(m_app.results(), m_s, &notice, &why);
    if (!notice.isEmpty())
        m_app.ui().message(notice, QString(), Ui::Icon::Information);
    // The results file is the reference: the database follows it, and a
    // database that fails holds nothing up.
    QString dbWhy;
    if (written &&
        !ResultsRecorder::record(m_app.home(), m_s, QSysInfo::machineHostName(), &dbWhy) &&
        m_app.firstDatabaseProblem())
        m_app.ui().message(
            QStringLiteral("Il risultato di %1 è registrato nel file %2, ma non nel database dei "
                           "risultati.\n%3.\nFino alla prossima apertura del programma questo "
                           "errore non viene più segnalato; i risultati si possono aggiungere "
                           "al database con verifex --import-results.")
                .arg(m_s.StudentName, ResultsFile::path(m_s), dbWhy),
            QString(), Ui::Icon::Warning);
    if (written)
        m_app.sender().start(m_app.home());
    if (!written) {
        const bool kept = m_journal.isOpen() && !m_journal.failed();
        m_app.ui().message(
            QStringLiteral("Impossibile scrivere il risultato di %1 nel file %2.\n%3"
                           "Annotare il risultato mostrato nella finestra dell'allievo.")
                    .arg(m_s.StudentName, ResultsFile::path(m_s),
                         why.isEmpty() ? QString() : why + u'\n') +
                (kept ? QStringLiteral("\nLe risposte restano nel giornale %1: quando il file "
                                       "si potrà scrivere, registrarle con verifex "
                                       "--record-journal.")
                            .arg(m_journal.path())
                      : QString()),
            QString(), Ui::Icon::Critical);
    }
    Risultati::refreshAfterTest(m_app);
    m_app.forms().risultati()->Carica_Excel();
    QString error;
    if (!StudentWorkbook::save(m_app.sheet(), m_app.home(), m_s.StudentName, &error))
        m_app.ui().message(
            error + (written ? QStringLiteral("\nIl risultato è comunque registrato nel file "
                                              "dei risultati.")
                             : QStringLiteral("\nAnche il file dei risultati non è stato scritto: "
                                              "annotare il risultato mostrato nella finestra "
                                              "dell'allievo.")),
            QString(), Ui::Icon::Warning);
    return written;
}

void TestRun::startJournal() {
    // A test whose results are not kept leaves no trace, not even a journal.
    if (m_s.WriteResults != 1)
        return;
    m_clock.start();
    const TestJournal::Header header =
        TestJournal::headerOf(m_s, m_app.forms().allievo()->text2()->text(), m_s.Attempt);
    QString why;
    if (!m_journal.create(m_app.home(), header, &why)) {
        m_journalProblem = why;
        // The teacher has just started the test: say it now.
        tellJournalProblem();
        return;
    }
    watchHints();
}

void TestRun::watchHints() {
    m_hints = QObject::connect(&m_form, &TestForm::hintTaken, &m_form, [this] {
        const int q = m_s.CurrentQuestion;
        journal([this, q](QString* w) { return m_journal.hint(q, clock(), w); });
    });
}

TestJournal::Clock TestRun::clock() const {
    return {m_clockBefore + (m_clock.isValid() ? m_clock.elapsed() : 0),
            m_form.progressBar2()->value(), m_form.progressBar1()->value()};
}

void TestRun::journalScored(int q) {
    const qint16 given = m_s.GivenAnswer[q];
    if (given == 0) {
        journalPass(q); // self-learning: shown the answer, scored as none
        return;
    }
    const TestJournal::Verdict verdict = !isCorrect(q)           ? TestJournal::Verdict::Wrong
                                         : (m_open && m_partial) ? TestJournal::Verdict::Partial
                                                                 : TestJournal::Verdict::Right;
    journal([&](QString* w) { return m_journal.answer(q, given, verdict, clock(), w); });
}

void TestRun::journalPass(int q) {
    journal([&](QString* w) { return m_journal.pass(q, clock(), w); });
}

void TestRun::journal(const std::function<bool(QString*)>& write) {
    if (!m_journal.isOpen() || m_journal.failed())
        return;
    QString why;
    if (!write(&why) && m_journalProblem.isEmpty())
        m_journalProblem = why;
}

void TestRun::tellJournalProblem() {
    if (m_journalProblem.isEmpty() || m_journalProblemTold)
        return;
    m_journalProblemTold = true;
    m_app.ui().message(
        m_journalProblem +
            QStringLiteral("\nIl giornale del test non viene scritto: il test continua e viene "
                           "registrato alla fine, ma se il computer si blocca prima le risposte "
                           "date andranno perse."),
        QString(), Ui::Icon::Warning);
}

void TestRun::endJournal() {
    if (m_journal.path().isEmpty())
        return;
    QString why;
    if (!m_journal.finish(&why))
        m_app.ui().message(why, QString(), Ui::Icon::Warning);
}

bool TestRun::isCorrect(int q) const {
    const qint16 given = m_s.GivenAnswer[q];
    return given != 0 && m_s.CorrectAnswer[q].equals(given);
}

QString TestRun::answerText(int q, const NumText& number) const {
    bool ok = false;
    const qint16 i = number.toInt16(&ok);
    if (!ok || i < 0 || i >= SharedState::kAnswerSlots)
        return QString();
    return m_s.AnswerText[q][i];
}

void TestRun::play(const QString& sound) {
    if (m_s.SoundsOn != 1)
        return;
    const QString path = filelookup::findNoCase(m_app.home(), sound);
    if (!path.isEmpty())
        m_app.ui().playSound(path);
}

} // namespace

namespace Modulo {

void RunTest(App& app) {
    SharedState& s = app.state();
    if (TestSetup::replacedByRecord(s)) {
        // A record read back for review holds another test's questions:
        // the student sits the test the set-up confirmed, drawn anew.
        app.results().close();
        const BankLoadResult loaded = TestSetup::again(s, app.random());
        if (!loaded.message.isEmpty())
            app.ui().message(loaded.message, QString(),
                             loaded.read() ? Ui::Icon::Warning : Ui::Icon::Critical);
        if (!loaded.read())
            return;
    }
    // Neighbours do not sit the same test: each draws its own.
    if (s.OrderPerStudent)
        TestSetup::drawForStudent(s, app.random());
    TestRun(app).run();
}

void ResumeTest(App& app, const QString& path, const TestJournal::Journal& journal) {
    // The results stream may hold another bank's file from an earlier test.
    app.results().close();
    TestRun run(app);
    app.forms().mainForm()->hide();
    run.resume(path, journal);
}

} // namespace Modulo
