#pragma once

#include "core/numtext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

// DESIGN: the values every window reads and writes, under the names the
// program has always given them. One instance lives in App from start to end
// and is passed by reference; there is no locking and no notification:
// whoever changed a value last wins.
//
// Question arrays have one slot per question index 0..500; questions occupy
// 1..QuestionCount and slot 0 is never used. Slots above QuestionCount keep
// whatever an earlier load left in them.
struct SharedState {
    static constexpr int kMaxQuestions = 500;
    static constexpr int kSlots = kMaxQuestions + 1;
    static constexpr int kAnswerSlots = 11; // answers 1..5 are used

    template <class T> using PerQuestion = std::array<T, kSlots>;

    // Folder and identity.
    QString TestDir; // always ends with "/"
    QString TestName;
    QString ClassName;
    QString ExerciseDate; // ddmmyy
    QString StudentName;

    // Loaded bank and test.
    qint16 QuestionCount = 0;
    PerQuestion<QString> QuestionText;
    PerQuestion<NumText> AnswerCount; // 0 marks an open question
    PerQuestion<std::array<QString, kAnswerSlots>> AnswerText;
    PerQuestion<NumText> CorrectAnswer; // a number, or the expected text of an open question
    PerQuestion<qint16> QuestionWeight{};
    PerQuestion<QString> ImageFile;
    PerQuestion<QString> SoundFile;
    PerQuestion<QString> QuestionVar;
    PerQuestion<QString> HintText;
    PerQuestion<QString> Category;
    PerQuestion<NumText> QuestionNumber;
    PerQuestion<qint16> QuestionOrder{};
    PerQuestion<qint16> GivenAnswer{};
    // The expected text of an open question as its bank gave it, and the
    // question it belongs to: the test driver replaces CorrectAnswer by the
    // code 1 or 5 once it has judged an answer, and keeps the text here to
    // grade the next test against it.
    PerQuestion<QString> ExpectedAnswer;
    PerQuestion<QString> ExpectedAnswerOf;
    // The bank file the tables were loaded from by the set-up; empty before
    // the first load and once a record read from a results file has replaced
    // them.
    QString LoadedBank;
    // The test the set-up confirmed last, kept so that a test started after
    // a record read back can be set up again as the teacher asked, never run
    // on the record's leftovers. bankFile is empty before the first set-up.
    struct SetUp {
        QString bankFile;
        QString testDir;
        QString testName;
        QString className;
        QString exerciseDate;
        QString countTyped; // the number of questions as typed
    };
    SetUp ConfirmedSetUp;
    // One question as the bank gave it.
    struct BankQuestion {
        QString text;
        NumText correct;
        NumText answerCount;
        qint16 weight = 0;
        QString image;
        QString sound;
        QString var;
        QString hint;
        QString category;
        qint16 number = 0;
        std::array<QString, 6> answers; // 1..5 are used
    };
    // The questions of the bank file as the set-up loaded them, before any
    // drawing or cut: with a draw for each student, every test starts again
    // from here, whatever an earlier test, a review or a reading left in the
    // tables.
    struct BankCopy {
        QString file;
        QList<BankQuestion> questions;
    };
    BankCopy LoadedQuestions;

    // Parameters: a flag is on when it holds 1 (a checked box).
    qint16 ConfigItem1 = 0;
    qint16 WriteResults = 0;
    qint16 ShowCorrectAnswer = 0;
    qint16 SelfLearning = 0;
    qint16 RandomOrder = 0;
    qint16 UseWeights = 0;
    qint16 ShowWeight = 0;
    NumText ListCorrectAnswer;
    NumText ListAllAnswers;
    qint16 SoundsOn = 0;
    qint16 PenalizeWrong = 0;
    qint16 TimeControl = 0;
    NumText MaxTestMinutes;
    NumText MaxQuestionSeconds;
    // Kept in Verifex.cfg, not in Verifex.ini: each student's test draws its
    // own questions from the loaded bank, instead of the class sharing the
    // set-up's draw.
    bool OrderPerStudent = false;
    // Kept in Verifex.cfg too: the test window fills the screen, above the
    // others, and closes only with the unlock word.
    bool FullScreenTest = false;

    // Test in progress and result.
    // The test's own id, a UUID given when it starts: its journal, and
    // whatever else keeps the test, is keyed by it, so it is never counted twice.
    QString Attempt;
    qint16 CurrentQuestion = 0;
    qint16 CorrectCount = 0;
    NumText Score;
    NumText MaxScore;
    NumText Grade;
    NumText HintUsed;
    NumText QuestionTimeUp;
    NumText GoBack;
    NumText GoForward;
    qint16 EndTestRequested = 0;

    // Gates and hand-overs between windows.
    NumText MasterMode;
    NumText TestLoaded;
    NumText StudentEntered;
    // A recorded test has ended and no next student has confirmed a name yet:
    // "&Test" waits for one, also when the set-up is confirmed meanwhile.
    bool AwaitingStudent = false;
    NumText ResultsFile;
    NumText ResultIndex;
    QPointer<QObject> PrintGrid;
    qint16 PreviewOnly = 0;
    NumText ExcelButtonSwitch;
    NumText ChosenDir;
};
