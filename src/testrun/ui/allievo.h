#pragma once

#include <QWidget>

class App;
class CommandButton;
class QLabel;
class QLineEdit;

// The student window: the student's name before the test, the result after it.
class Allievo : public QWidget {
    Q_OBJECT
public:
    explicit Allievo(App& app);

    QLineEdit* text2() const { return m_text2; }
    QLabel* label3() const { return m_label3; }
    QLabel* label4() const { return m_label4; }
    CommandButton* command1() const { return m_command1; }

    // Hides the result, as before a test.
    void hideResult();
    // Shows the result line, as after a test.
    void showResult(const QString& line);
    // After a recorded test: the name is cleared and "&Test" waits until the
    // next student has confirmed a name of their own.
    void waitForNextStudent();

public slots:
    void text2Change();
    void command1Click();
    void command2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& m_app;
    QLineEdit* m_text2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label4 = nullptr;
    CommandButton* m_command1 = nullptr;
    CommandButton* m_command2 = nullptr;
};
