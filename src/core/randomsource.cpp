#include "core/randomsource.h"

#include <QDateTime>

RandomSource::RandomSource() { seedFromClock(); }

double RandomSource::next() {
    double v = m_dist(m_engine);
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
