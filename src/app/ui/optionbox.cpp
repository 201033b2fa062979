/*
 * Maps Qt's three check states to 0, 1 and 2 and back; a click goes through the same mapping, so
 * grey (2) leads to 1.
 */
#include "app/ui/optionbox.h"

OptionBox::OptionBox(QWidget* parent) : QCheckBox(parent) { setTristate(true); }

int OptionBox::value() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void OptionBox::setValue(int value) {
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void OptionBox::nextCheckState() { setValue(value() == 1 ? 0 : 1); }
