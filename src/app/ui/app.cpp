/*
 * Creates the services that windows share, and takes them down in a set order. The spreadsheet and
 * the user settings are made on first use; the rest exist from construction.
 */
#include "app/ui/app.h"

#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/formregistry.h"
#include "core/randomsource.h"
#include "core/ui.h"
#include "resultsdb/resultssender.h"
#include "sheet/sheetcomponent.h"
#include "testrun/resultsstream.h"

#include <QCoreApplication>
#include <QSettings>

// Members are initialised in the order the class declares them: m_home comes first because
// settingsPath reads it, and the registry receives this App after the state and services before it
// exist.
App::App(QString home, std::unique_ptr<Ui> ui, std::unique_ptr<RandomSource> random)
    : m_home(std::move(home)), m_state(std::make_unique<SharedState>()), m_ui(std::move(ui)),
      m_random(std::move(random)), m_results(std::make_unique<ResultsStream>()),
      m_secrets(std::make_unique<SecretStore>(settingsPath())),
      m_sender(std::make_unique<ResultsSender>()), m_forms(std::make_unique<FormRegistry>(*this)) {
    m_results->setHome(m_home);
}

App::~App() {
    // Windows go first: they may still refer to the state and the services.
    m_forms.reset();
    closeAllFiles();
}

SheetComponent& App::sheet() {
    if (!m_sheet)
        m_sheet = std::make_unique<SheetComponent>();
    return *m_sheet;
}

QSettings& App::userSettings() {
    if (!m_userSettings)
        m_userSettings =
            std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                        QStringLiteral("verifex"), QStringLiteral("verifex"));
    return *m_userSettings;
}

void App::setUserSettingsFile(const QString& path) {
    m_userSettings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

void App::closeAllFiles() { m_results->close(); }

// Files are closed and ended() is true before the handler runs. QCoreApplication::exit only asks
// the event loop to stop, so control returns to the caller.
void App::endProgram() {
    closeAllFiles();
    m_ended = true;
    if (m_endHandler)
        m_endHandler();
    else
        QCoreApplication::exit(0);
}
