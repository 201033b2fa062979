#pragma once

#include <QWidget>

class App;
class CommandButton;
class QLabel;

// The main window: the hub every other window is opened from. It cannot be
// closed from its title bar; the program ends through "&FINE".
class MainForm : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(App& app);

    // The start-up sequence: splash, configuration, parameter boxes, "&Test",
    // the bank folder; then the window is shown. False when the program ended
    // at the splash.
    bool startUp();

    // The configuration recovery: default values, every file closed, the
    // configuration file written anew; a file that cannot be written is
    // told to the teacher once.
    void recover();

    // The "&Master" button is hidden unless the program is started to show it.
    void showMasterButton(bool visible);

    CommandButton* testButton() const { return m_command3; }
    CommandButton* listButton() const { return m_command6; }
    CommandButton* resultsButton() const { return m_command7; }
    CommandButton* convertiButton() const { return m_converti; }
    CommandButton* domandeButton() const { return m_domande; }

public slots:
    void command1Click();
    void command2Click();
    void command3Click();
    void command4Click();
    void command5Click();
    void command6Click();
    void command7Click();
    void convertiClick();
    void domandeClick();
    void mastercmdClick();
    void label2Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBoxesFromState();

    App& m_app;
    QLabel* m_label2 = nullptr;
    CommandButton* m_command3 = nullptr;
    CommandButton* m_command6 = nullptr;
    CommandButton* m_command7 = nullptr;
    CommandButton* m_converti = nullptr;
    CommandButton* m_domande = nullptr;
    CommandButton* m_mastercmd = nullptr;
    bool m_toldConfigUnwritable = false;
};
