#pragma once

#include <QLabel>
#include <QPixmap>

// A label showing the product logo at the label's size. The logo is drawn
// the first time the label is painted, so a window left before it shows,
// as the splash often is, never spends the time drawing it.
class LogoLabel : public QLabel {
    Q_OBJECT
public:
    explicit LogoLabel(QWidget* parent = nullptr);

    // The logo as painted, drawn now if it has not been yet.
    const QPixmap& logo();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_logo;
};
