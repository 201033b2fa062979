#pragma once

#include "testrun/resultsfile.h"

#include <QWidget>
#include <optional>

class App;
class CommandButton;
class QComboBox;

// The results-file chooser: lists the results files of TestDir by bank name
// and reads the first record of the one chosen into the shared state.
class ScelRis : public QWidget {
    Q_OBJECT
public:
    // Lists the results files of TestDir, sets the text to "GENERAL" and
    // clears ResultsFile. The list is built once; a name can also be typed.
    explicit ScelRis(App& app);

    // Shows the chooser modally. Before it is first shown, while TestDir holds
    // no results file, the directory chooser is offered; closing that by its
    // close box gives up and nothing changes. True when " &O K" was pressed
    // (the record is then read), false when the teacher gave up or closed the
    // chooser by its close box.
    static bool choose(App& app);
    // The same chooser for a file only: " &O K" gives the name typed or
    // picked and reads nothing; nothing when the teacher gave up.
    static std::optional<QString> pick(App& app);

    // Reads record ResultIndex of the results file ResultsFile into the shared
    // state, telling the teacher when there was nothing to read.
    static ResultsFile::ReadOutcome LeggeAllievo(App& app);

    QComboBox* combo() const { return m_combo1; }

public slots:
    void command1Click();

private:
    App& m_app;
    QComboBox* m_combo1 = nullptr;
    CommandButton* m_command1 = nullptr;
    bool m_accepted = false;
    bool m_readOnOk = true;
};
