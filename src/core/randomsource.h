#pragma once

#include <QList>
#include <random>

// Uniform values in [0, 1), seeded from the clock where the program says so.
class RandomSource {
public:
    RandomSource();
    virtual ~RandomSource() = default;

    virtual double next();
    virtual void seedFromClock();

    // A whole number in 1..n: the integer part of n x r, plus 1.
    int draw(int n) { return int(n * next()) + 1; }

private:
    std::mt19937_64 m_engine;
};

// A fixed, repeating sequence of values, for tests and benchmarks; seeding
// does not change it.
class SequenceRandom : public RandomSource {
public:
    explicit SequenceRandom(QList<double> values) : m_values(std::move(values)) {}
    double next() override;
    void seedFromClock() override {}

private:
    QList<double> m_values;
    qsizetype m_pos = 0;
};
