#pragma once

#include <QStringList>
#include <QWidget>

class App;
class CommandButton;
class QCheckBox;
class QLabel;

// The tip of the day: one line at a time of TIPOFDAY.TXT in the program
// folder, picked at random. Shown after the splash while the per-user
// setting "Show Tips at Startup" is on (it is when missing).
class FrmTip : public QWidget {
    Q_OBJECT
public:
    explicit FrmTip(App& app);

    static const QString kTipsFile;
    static const QString kSettingKey; // "Options/Show Tips at Startup"

    // Shows the window when the setting is on; returns it, or nullptr.
    static FrmTip* offerAtStartup(App& app);
    static bool showAtStartup(App& app);

    // Reads the tips (one a line) and picks one; false when there is no
    // such file or it holds no line.
    bool LoadTips(const QString& path);
    void DisplayCurrentTip();

    const QStringList& tips() const { return m_tips; }
    int currentTip() const { return m_currentTip; }
    QString tipText() const;

public slots:
    void cmdOKClick();
    void cmdNextTipClick();
    void chkLoadTipsAtStartupClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pickTip();

    App& m_app;
    QLabel* m_lblTipText = nullptr;
    CommandButton* m_cmdOK = nullptr;
    QCheckBox* m_chkLoadTipsAtStartup = nullptr;
    QStringList m_tips;
    int m_currentTip = 0;
};
