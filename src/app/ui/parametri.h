#pragma once

#include <QWidget>
#include <array>
#include <optional>

class App;
class CommandButton;
class OptionBox;
class QCheckBox;
class QLabel;
class QLineEdit;
struct SharedState;

// The parameters window: one box per test option, the two time limits, and
// "&O K", which saves them to Verifex.ini; below them "Ordine casuale per
// ogni allievo" and "Test a schermo intero" (kept in Verifex.cfg) and the tip
// of the day at start-up.
class Parametri : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOptions = 11;

    explicit Parametri(App& app);

    // The value of box i as the shared state holds it, when it is one a box
    // can show (0, 1 or 2).
    static std::optional<int> stateValue(const SharedState& state, int i);

    OptionBox* box(int i) const { return m_boxes.at(i); }
    QLabel* label(int i) const { return m_labels.at(i); }

    // Sets box i as code does: a change counts as a click on it.
    void setBox(int i, int value);

    // Shows or hides the seventh option and its label.
    void setListCorrectVisible(bool visible);

    QCheckBox* orderPerStudentBox() const { return m_orderPerStudent; }
    QCheckBox* fullScreenBox() const { return m_fullScreen; }
    QCheckBox* showTipsBox() const { return m_showTips; }

public slots:
    void checkParClick(int i);
    void command1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The settings beside the options, as they stand now.
    void showSettings();
    // Writes them where they are kept; false after telling why not.
    bool saveSettings();
    // Sets every box from the shared state, leaving clear the ones whose value
    // no box can show.
    void loadFromState();
    void showTimeBoxes(bool visible);

    App& m_app;
    std::array<OptionBox*, kOptions> m_boxes{};
    std::array<QLabel*, kOptions> m_labels{};
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QCheckBox* m_orderPerStudent = nullptr;
    QCheckBox* m_fullScreen = nullptr;
    QCheckBox* m_showTips = nullptr;
    CommandButton* m_command1 = nullptr;
};
