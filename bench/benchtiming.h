#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

// What the benchmarks time their work and their baselines with.
namespace benchtiming {

// The wall-clock seconds work takes.
inline double seconds(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few runs of work, for a baseline: a cold cache does not
// flatter the ratio.
inline double best(auto&& work) {
    double b = 1e9;
    for (int i = 0; i < 5; ++i)
        b = std::min(b, seconds(work));
    return b;
}

// The baseline of the file readers: the file's bytes read once. Its size,
// or -1 when it cannot be opened.
inline qint64 readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    benchmark::DoNotOptimize(bytes.constData());
    return bytes.size();
}

} // namespace benchtiming
