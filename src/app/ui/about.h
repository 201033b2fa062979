#pragma once

#include <QWidget>
#include <optional>

class App;
class CommandButton;

// The about box: title, release, description, credits, the facts about
// this computer behind "&System Info..." and the teacher's manual behind
// "&Manuale". The main window shows it modally
// from its credit label.
class About : public QWidget {
    Q_OBJECT
public:
    explicit About(App& app);

    // Shows the box modally until "OK" (or Enter, Esc) hides it.
    static void showBox(App& app);

    // Where the system's files are read from: "/" unless a test says otherwise.
    void setSystemRoot(const QString& root) { m_systemRoot = root; }
    // The manual "&Manuale" opens, instead of the one it finds installed
    // (empty: none).
    void setManualPath(const QString& path) { m_manualPath = path; }

    // Shows the facts about this computer in their own window, or the message
    // that they are not available.
    void StartSysInfo();

public slots:
    void cmdOKClick();
    void cmdSysInfoClick();
    void cmdManualeClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    App& m_app;
    CommandButton* m_cmdOK = nullptr;
    QString m_systemRoot = QStringLiteral("/");
    std::optional<QString> m_manualPath;
};
