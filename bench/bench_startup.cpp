// Start-up: from the start of the process to the main window painted, as
// a teacher starts the program (the splash is left at once, as a key press
// leaves it), against a bare Qt window with one label of text (probes/,
// linked with Qt Widgets only). Each run is a new process: this program
// started again as the probe of the main window, or the bare probe; the two
// take turns, so a busy machine weighs on both alike. Counter "ratio": the
// main window's time over the bare window's.
#include "app/app.h"
#include "app/appsetup.h"
#include "app/formregistry.h"
#include "app/frminit.h"
#include "app/mainform.h"
#include "app/qtui.h"
#include "core/programfolder.h"
#include "core/randomsource.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTranslator>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kMain = "--probe-main";

// Ends the process once the watched window has been painted (the paint
// event handled), without tearing anything down.
class PaintedExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            QMetaObject::invokeMethod(
                this, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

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

// What main() does for a start with no options.
int mainProbe(int argc, char** argv, const QString& home) {
    QApplication qapp(argc, argv);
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

// A program folder as the first start leaves it, made once per run.
const QString& home() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString h = dir.path() + u'/';
        programfolder::seedFromSamples(h, QStringLiteral(VERIFEX_EXAMPLES "/classroom"));
        return h;
    }();
    return path;
}

const char* self = nullptr;

// Seconds from starting a probe to its end; negative when it failed.
double runProbe(bool bare) {
    const QByteArray homeArg = home().toLocal8Bit();
    const char* program = bare ? VERIFEX_BARE_PROBE : self;
    char* const args[] = {const_cast<char*>(program), const_cast<char*>(kMain),
                          const_cast<char*>(homeArg.constData()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareWindowStartUp(benchmark::State& bench) {
    for (auto _ : bench) {
        const double s = runProbe(true);
        if (s < 0) {
            bench.SkipWithError("the bare window probe failed");
            return;
        }
        bench.SetIterationTime(s);
    }
}

void BM_StartUp(benchmark::State& bench) {
    double bare = 0;
    double main = 0;
    for (auto _ : bench) {
        const double b = runProbe(true);
        const double m = runProbe(false);
        if (b < 0 || m < 0) {
            bench.SkipWithError("a probe failed");
            return;
        }
        bare += b;
        main += m;
        bench.SetIterationTime(m);
    }
    if (bare > 0)
        bench.counters["ratio"] = main / bare;
}

} // namespace

BENCHMARK(BM_BareWindowStartUp)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], kMain) == 0)
        return mainProbe(1, argv, QString::fromLocal8Bit(argv[2]));
    self = argv[0];
    // Without a display the probes draw off screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
