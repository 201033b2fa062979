#include "core/randomsource.h"

#include <QDateTime>
#include <QRandomGenerator>

RandomSource::RandomSource() { seedFromClock(); }

double RandomSource::next() {
    // The top 53 of 64 random bits, scaled to [0, 1): every double that is
    // a multiple of 2^-53 alike, with no rounding up to 1 (and a conversion
    // of a value that fits a signed number, which takes no branch).
    return double(m_engine() >> 11) * 0x1p-53;
}

void RandomSource::seedFromClock() {
    // The system's generator: std::random_device would ask the processor
    // afresh whether it has a random number instruction at every start.
    m_engine.seed(quint64(QDateTime::currentMSecsSinceEpoch()) ^
                  QRandomGenerator::system()->generate64());
}

double SequenceRandom::next() {
    if (m_values.isEmpty())
        return 0.0;
    const double v = m_values.at(m_pos % m_values.size());
    ++m_pos;
    return v;
}
