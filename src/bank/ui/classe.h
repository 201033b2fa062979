#pragma once

#include <QWidget>

class App;
class CommandButton;
class QComboBox;
class QLineEdit;

// The class and test set-up: class, date, bank and number of questions.
// Confirming it draws and cuts the questions, sums the maximum score, starts
// the results file and opens "&Test" and "&Lista".
class Classe : public QWidget {
    Q_OBJECT
public:
    explicit Classe(App& app);

    // Shows the set-up window, creating it when needed. A new window first
    // looks for banks in the program's TEST folder and asks for another
    // folder while it finds none; when the teacher closes that chooser, the
    // set-up is not shown and nothing changes. Returns the window shown, or
    // nullptr.
    static Classe* open(App& app);

public slots:
    void text1Change(const QString& text);
    void combo1Click();
    void command1Click();

private:
    // Loads the bank name names; false, after telling the teacher, when there
    // is no name or its file cannot be read, and then the tables and TestName
    // are as they were. The running count goes into "Numero Domande" only
    // when showCount is set.
    bool loadBank(const QString& name, bool showCount);
    // Says where an earlier results file went, when the set-up kept it aside.
    void tellKept(const QString& from, const QString& keptAs);

    App& m_app;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QComboBox* m_combo1 = nullptr;
    CommandButton* m_command1 = nullptr;
    QString m_countShown; // what the last load wrote into "Numero Domande"
};
