// The measured side of the start-up benchmark: the program's own start with
// no options, as main() makes it, on the program folder given as the only
// argument. The splash is left the moment it shows, as a key press leaves
// it, and the process ends once the main window has been painted. Linked as
// the program is (the windows, its icon), without the benchmark library.
#include "app/ui/app.h"
#include "app/ui/appsetup.h"
#include "app/ui/formregistry.h"
#include "app/ui/frminit.h"
#include "app/ui/mainform.h"
#include "app/ui/qtui.h"
#include "core/randomsource.h"

#include "paintedexit.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTranslator>
#include <cstdlib>
#include <memory>

namespace {

// Leaves the splash the moment it shows, as a key press would.
class LeaveSplash : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<FrmInit*>(watched)) {
            QKeyEvent* key =
                new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::postEvent(watched, key);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const QString home = QString::fromLocal8Bit(argv[1]);
    int qtArgc = 1;
    QApplication qapp(qtArgc, argv);
    QTranslator qtItalian;
    setUpApplication(qtItalian);
    LeaveSplash leave;
    qapp.installEventFilter(&leave);
    App app(home, std::make_unique<QtUi>(), std::make_unique<RandomSource>());
    PaintedExit exit;
    app.forms().mainForm()->installEventFilter(&exit);
    app.forms().mainForm()->showMasterButton(false);
    if (!app.forms().mainForm()->startUp())
        return 1;
    return QApplication::exec();
}
