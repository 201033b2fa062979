#pragma once

#include <QPushButton>

// A push button that, besides Space, takes Enter when it has the focus, as
// buttons of this program always have. Captions whose words are set apart by
// runs of blanks are drawn one run a line.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& text, QWidget* parent = nullptr);

    // Draws the caption on several lines, breaking at each run of two or more blanks.
    void setWrapped(bool wrapped);
    // Draws the caption one letter a line, for a button taller than wide;
    // the letter of the accelerator stays underlined.
    void setStacked(bool stacked);
    // Drawn on several lines: its width holds the longest line, not the caption.
    bool multiLine() const { return m_wrapped || m_stacked; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_wrapped = false;
    bool m_stacked = false;
};
