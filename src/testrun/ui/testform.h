#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

class App;
class CommandButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTextEdit;
class QTimer;

// The window a student answers in, one question at a time. The test driver
// fills it, shows it modally and reads what its handlers left in the shared
// state: the answer given, or a raised flag (hint used, time up, end
// requested). The window never moves to another question itself.
class TestForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 5;
    static constexpr int kQuestionTickMs = 1000; // Timer1: one step of the question bar
    static constexpr int kTestTickMs = 60000;    // Timer2: one step of the test bar

    explicit TestForm(App& app);

    // The window as laid out, before a full-screen test enlarges it.
    static QSize baseSize();
    // How much a full-screen test enlarges the controls on a screen of that
    // size: as much as the window fits, never below its own size.
    static double fullScreenScale(const QSize& screen, const QSize& window);

    // "Test a schermo intero": the window fills the screen the test starts
    // on, stays above the others, its controls enlarged and centred, and it
    // closes only with the unlock word; off, the window as laid out.
    void setFullScreenTest(bool on);
    bool fullScreenTest() const { return m_fullScreen; }
    double scale() const { return m_scale; }
    // Lays the controls out, enlarged and centred, for a full-screen window
    // of that size.
    void arrangeFor(const QSize& room);

    QLabel* label7() const { return m_label7; }
    QLabel* label16() const { return m_label16; }
    QLabel* label8() const { return m_label8; }
    QLabel* label2() const { return m_label2; }
    QLabel* image1() const { return m_image1; }
    QProgressBar* progressBar1() const { return m_progressBar1; }
    QProgressBar* progressBar2() const { return m_progressBar2; }
    QLineEdit* text1() const { return m_text1; }
    QLineEdit* text2() const { return m_text2; }
    QLineEdit* text3() const { return m_text3; }
    QLineEdit* text4() const { return m_text4; }
    QLineEdit* text5() const { return m_text5; }
    QLabel* label4(int i) const { return m_label4.at(i); }
    QRadioButton* option1(int i) const { return m_option1.at(i); }
    QTextEdit* textDom(int i) const { return m_textDom.at(i); }
    QLabel* label6() const { return m_label6; }
    QLabel* label9() const { return m_label9; }
    QLabel* label10() const { return m_label10; }
    QLabel* label14() const { return m_label14; }
    QLabel* label15() const { return m_label15; }
    CommandButton* ok() const { return m_ok; }
    CommandButton* imm() const { return m_imm; }
    CommandButton* sug() const { return m_sug; }
    CommandButton* prec() const { return m_prec; }
    CommandButton* succ() const { return m_succ; }
    CommandButton* fine() const { return m_fine; }
    QTimer* timer1() const { return m_timer1; }
    QTimer* timer2() const { return m_timer2; }

    void setStudentName(const QString& name);

    // The time display: with time control, both bars with their maxima, the
    // elapsed-time boxes and their units shown, and the timers running while
    // a test runs and their bar is not full; without, all of it hidden and
    // stopped.
    void setTimeControl(bool on);
    // Between the start and the end of a test; the timers only run then.
    void setTestRunning(bool running);
    bool testRunning() const { return m_testRunning; }

    // Locked, no control changes the answer given (the feedback display
    // after the answer has been scored).
    void setAnswersLocked(bool locked);
    bool answersLocked() const { return m_locked; }

    // Answer row i (0-based): number, option and text, shown or hidden.
    void setRowVisible(int i, bool visible);
    // Clears the choice of every option button.
    void clearOptions();
    // Selects option i, running its Click when it was not selected.
    void selectOption(int i);

    // The question's picture; a null picture hides the box.
    void showPicture(const QPixmap& picture);
    // The open-answer box over the first answer row, empty.
    void showOpenAnswerBox();

    void resetQuestionTime();
    void resetTestTime();
    // A test resumed after a crash: the test bar stands at the minutes used
    // and its next step comes when the minute begun before the crash is over.
    void continueTestTime(int minutesUsed, int msIntoMinute);

    // Background of the verdict: a colour, or back to the button face.
    void setVerdictColour(const QColor& colour);
    // The contrast of two colours, 1 to 21: text wants at least 4.5.
    static double contrastRatio(const QColor& a, const QColor& b);
    static constexpr int kVerdictMargin = 3; // pixels between the verdict and its box
    void resetVerdictColour();

signals:
    // The student has asked for the hint of the question on screen.
    void hintTaken();

public slots:
    void option1Click(int i);
    void textDomClick(int i);
    void text1Change();
    // A key typed while OK has the focus: a digit chooses that answer.
    void okKeyPress(const QString& text);
    void okClick();
    void immClick();
    void sugClick();
    void fineClick();
    void precClick();
    void succClick();
    void timer1Timer();
    void timer2Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int answerCount() const;
    void formActivate();
    // Where each showing of the window puts the keyboard: the open answer, else OK.
    void focusAnswer();
    void setText1Silently(const QString& text);
    // Stops the timers and leaves the question on screen unanswered.
    void endTest();
    // The points in the largest size of their font that fits their box.
    void fitPoints();
    QFont scaled(QFont font) const;
    // The window or dialog of the test in front: above the others with it.
    void keepOnTop(QWidget* window) const;

    // Each control where the window lays it out, and its font.
    struct Placed {
        QPointer<QWidget> widget;
        QRect rect;
        QFont font;
    };
    std::vector<Placed> m_placed;
    bool m_fullScreen = false;
    double m_scale = 1;
    bool m_askingUnlock = false;

    App& m_app;
    bool m_locked = false;
    bool m_testRunning = false;

    QLabel* m_label7 = nullptr;
    QLabel* m_label16 = nullptr;
    QLabel* m_label8 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_image1 = nullptr;
    QProgressBar* m_progressBar2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QLabel* m_label9 = nullptr;
    CommandButton* m_imm = nullptr;
    CommandButton* m_prec = nullptr;
    CommandButton* m_succ = nullptr;
    CommandButton* m_sug = nullptr;
    CommandButton* m_fine = nullptr;
    std::array<QLabel*, kRows> m_label4{};
    std::array<QRadioButton*, kRows> m_option1{};
    std::array<QTextEdit*, kRows> m_textDom{};
    QButtonGroup* m_options = nullptr;
    QLineEdit* m_text4 = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLabel* m_label10 = nullptr;
    QLineEdit* m_text1 = nullptr;
    CommandButton* m_ok = nullptr;
    QLabel* m_label14 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label15 = nullptr;
    QLineEdit* m_text5 = nullptr;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;
};
