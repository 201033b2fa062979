#pragma once

#include <QWidget>

class App;
class CommandButton;
class QFrame;
class QTimer;

// The start-up splash. It ends when a button is clicked, a character key is
// pressed, the frame is clicked, or after 30 seconds.
class FrmInit : public QWidget {
    Q_OBJECT
public:
    explicit FrmInit(App& app);

    QTimer* timer1() const { return m_timer1; }

public slots:
    void command1Click();
    void command2Click();
    void frame1Click();
    void timer1Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool keyPress(QKeyEvent* event);
    void unload();

    App& m_app;
    QFrame* m_frame1 = nullptr;
    QTimer* m_timer1 = nullptr;
};
