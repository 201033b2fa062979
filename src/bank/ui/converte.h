#pragma once

#include "bank/oldtest.h"

#include <QWidget>

class App;
class CommandButton;
class QComboBox;
class QLineEdit;

// The conversion of old tests (.tst) into banks: the window lists the old
// tests of a folder, reads the one picked into tables of its own and
// "&SALVA" writes them as a bank into the program folder's EXCEL folder.
// The loaded test, TestDir and the open results file are never touched, so
// a class sitting a test can go on while a teacher converts.
class Converte : public QWidget {
    Q_OBJECT
public:
    explicit Converte(App& app);

    // Shows the window, creating it when needed. A new window lists the old
    // tests of the program's TEST/tst folder and asks for another folder
    // while it finds none; closing that chooser gives up, and nothing is
    // shown. Returns the window shown, or nullptr.
    static Converte* open(App& app);

    const QString& folder() const { return m_folder; }
    // The bank "&SALVA" writes, or an empty text before a test is loaded.
    QString bankPath() const;

public slots:
    void combo1Click();
    void command1Click();
    void command2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listTests(const QString& folder);

    App& m_app;
    QComboBox* m_combo1 = nullptr;
    QLineEdit* m_text3 = nullptr;
    CommandButton* m_command1 = nullptr;
    CommandButton* m_command2 = nullptr;
    QString m_folder;
    QString m_name; // the test loaded, as its file is named
    QList<OldTest::Question> m_questions;
};
