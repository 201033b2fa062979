#include "core/randomsource.h"

#include <QDateTime>

RandomSource::RandomSource() { seedFromClock(); }

double RandomSource::next() {
    // 64 random bits scaled to [0, 1]: what the uniform distribution over
    // this engine works out, without its general set-up on every draw.
    const double v = double(m_engine()) * 0x1p-64;
    return v < 1.0 ? v : 0.0;
}

void RandomSource::seedFromClock() {
    m_engine.seed(quint64(QDateTime::currentMSecsSinceEpoch()) ^ quint64(std::random_device{}()));
}

double SequenceRandom::next() {
    if (m_values.isEmpty())
        return 0.0;
    const double v = m_values.at(m_pos % m_values.size());
    ++m_pos;
    return v;
}
