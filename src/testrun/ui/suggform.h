#pragma once

#include <QWidget>

class App;
class QTextEdit;

// The hint of the question on screen, opened from the test window.
class SuggForm : public QWidget {
    Q_OBJECT
public:
    explicit SuggForm(App& app);

    QTextEdit* rtb1() const { return m_rtb1; }

public slots:
    void command1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& m_app;
    QTextEdit* m_rtb1 = nullptr;
};
