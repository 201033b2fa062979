#pragma once

#include <QWidget>

class App;
class CommandButton;
class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The directory chooser: points the program at another data folder when the
// one it looks in holds nothing of the kind it needs. The drive list holds
// the mounted volumes, the folder list is a tree from the volume's root; a
// folder is chosen by opening it (double click or Enter), not by selecting it.
class DriveDir : public QWidget {
    Q_OBJECT
public:
    explicit DriveDir(App& app);

    // Shows the chooser modally. True when "&O K" set TestDir; false when the
    // chooser was closed by its close box, which leaves TestDir as it was.
    static bool choose(App& app);

    // The folder the tree stands on (shown in Label2 until one is opened).
    QString currentFolder() const { return m_current; }

public slots:
    // Opens a folder, as a double click does: it becomes the chosen folder.
    void openFolder(const QString& path);
    void drive1Change(int index);
    void command1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFolder(const QString& path);
    QTreeWidgetItem* itemFor(const QString& path);
    void fillChildren(QTreeWidgetItem* item);
    void setLabel(const QString& text);

    App& m_app;
    QComboBox* m_drive1 = nullptr;
    QTreeWidget* m_dir1 = nullptr;
    QLabel* m_label2 = nullptr;
    CommandButton* m_command1 = nullptr;
    QString m_root;
    QString m_current;
    bool m_accepted = false;
};
