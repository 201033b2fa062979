#pragma once

#include <QWidget>

class App;
class QTreeWidget;
struct SystemFacts;

// The facts about this computer, in a window of the program's own: what the
// about box's "&System Info..." opens on Linux.
class SysInfo : public QWidget {
    Q_OBJECT
public:
    explicit SysInfo(App& app);

    void setFacts(const SystemFacts& facts);
    QTreeWidget* list() const { return m_list; }

public slots:
    void cmdCopyClick();
    void cmdOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    App& m_app;
    QTreeWidget* m_list = nullptr;
    QString m_text;
};
