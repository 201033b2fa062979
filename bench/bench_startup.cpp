// Start-up: from the start of the process to the main window painted, as
// a teacher starts the program (the splash is left at once, as a key press
// leaves it), against a bare Qt window with one label of text. Each run is
// a new process, one of the two probes of probes/: the program's start
// (mainprobe, linked as the program is) or the bare window (bareprobe,
// linked with Qt Widgets only); the two take turns, so a busy machine
// weighs on both alike. Counter "ratio": the main window's time over the
// bare window's.
#include "core/programfolder.h"

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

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

// Seconds from starting a probe to its end; negative when it failed.
double runProbe(bool bare) {
    const QByteArray homeArg = home().toLocal8Bit();
    const char* program = bare ? VERIFEX_BARE_PROBE : VERIFEX_MAIN_PROBE;
    char* const args[] = {const_cast<char*>(program), const_cast<char*>(homeArg.constData()),
                          nullptr};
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
