// The baseline of the start-up benchmark: a bare Qt window with one label
// of text, linked with Qt Widgets only. It ends the moment the label has
// been painted.
#include "paintedexit.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QLabel label(QStringLiteral("Verifex"));
    PaintedExit exit;
    label.installEventFilter(&exit);
    label.show();
    return QApplication::exec();
}
