#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>

class FormRegistry;
class QSettings;
class RandomSource;
class ResultsSender;
class ResultsStream;
class SecretStore;
class SheetComponent;
class Ui;
struct SharedState;

// DESIGN: the context every window receives. It owns the shared state, knows
// the program folder, and holds the Ui services, the random source, the
// window registry, the secrets and the open results stream. There is one per
// run (tests build their own on a temporary program folder).
class App {
public:
    // home is the program folder, ending with "/".
    App(QString home, std::unique_ptr<Ui> ui, std::unique_ptr<RandomSource> random);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    SharedState& state() { return *m_state; }
    const QString& home() const { return m_home; }
    Ui& ui() { return *m_ui; }
    RandomSource& random() { return *m_random; }
    FormRegistry& forms() { return *m_forms; }
    ResultsStream& results() { return *m_results; }
    SecretStore& secrets() { return *m_secrets; }
    // Sends recorded tests to the school's server, away from the windows.
    ResultsSender& sender() { return *m_sender; }
    // The spreadsheet component: the one workbook of the run, which the
    // results export fills and the editor window shows.
    SheetComponent& sheet();

    // The per-user settings of the desktop (the tip window's option), kept by
    // Qt in ~/.config/verifex/verifex.conf unless another file is set.
    QSettings& userSettings();
    void setUserSettingsFile(const QString& path);

    QString configPath() const { return m_home + QStringLiteral("Verifex.ini"); }
    QString settingsPath() const { return m_home + QStringLiteral("Verifex.cfg"); }

    // A results database that cannot be written is told to the teacher
    // once a run: true the first time it is asked, false after.
    bool firstDatabaseProblem() { return !std::exchange(m_databaseProblemTold, true); }

    // Closes every file the program holds open (the results stream).
    void closeAllFiles();

    // Closes every file and ends the program at once. Tests replace the way
    // it ends, so the test process survives.
    void endProgram();
    bool ended() const { return m_ended; }
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

private:
    QString m_home;
    std::unique_ptr<SharedState> m_state;
    std::unique_ptr<Ui> m_ui;
    std::unique_ptr<RandomSource> m_random;
    std::unique_ptr<ResultsStream> m_results;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<ResultsSender> m_sender;
    std::unique_ptr<FormRegistry> m_forms;
    std::unique_ptr<QSettings> m_userSettings;
    std::unique_ptr<SheetComponent> m_sheet;
    std::function<void()> m_endHandler;
    bool m_ended = false;
    bool m_databaseProblemTold = false;
};
