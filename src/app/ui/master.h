#pragma once

#include <QWidget>

class App;
class QLineEdit;

// The password window that opens the master functions.
class Master : public QWidget {
    Q_OBJECT
public:
    explicit Master(App& app);

public slots:
    void command1Click();

private:
    App& m_app;
    QLineEdit* m_pwd = nullptr;
};
