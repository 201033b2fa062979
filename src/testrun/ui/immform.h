#pragma once

#include <QWidget>

class App;
class CommandButton;
class QLabel;

// The picture of the question on screen, opened from the test window; the
// picture grows and shrinks with the window.
class ImmForm : public QWidget {
    Q_OBJECT
public:
    explicit ImmForm(App& app);

    QLabel* image1() const { return m_image1; }
    CommandButton* command1() const { return m_command1; }

public slots:
    void command1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // In twips: around the picture, between it and the button, and under
    // the button.
    static constexpr int kMargin = 240;
    static constexpr int kGap = 105;
    static constexpr int kBottomMargin = 120;

    App& m_app;
    QLabel* m_image1 = nullptr;
    CommandButton* m_command1 = nullptr;
};
