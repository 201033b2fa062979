#pragma once

#include <QCheckBox>

// A check box with the three values an option can hold: 0 clear, 1 checked,
// 2 grey. The user toggles between clear and checked; grey is set by code.
class OptionBox : public QCheckBox {
    Q_OBJECT
public:
    explicit OptionBox(QWidget* parent = nullptr);

    int value() const;
    // Sets the state without raising clicked().
    void setValue(int value);

protected:
    void nextCheckState() override;
};
