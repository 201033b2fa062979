// The baseline of the start-up benchmark: a bare Qt window with one label
// of text, linked with Qt Widgets only. It ends the moment the label has
// been painted.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <cstdlib>

namespace {

class PaintedExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            QMetaObject::invokeMethod(
                this, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QLabel label(QStringLiteral("Verifex"));
    PaintedExit exit;
    label.installEventFilter(&exit);
    label.show();
    return QApplication::exec();
}
