#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// One question format's reader on any bytes: no crash, every question taken
// is one a bank holds, and what the format's writer makes of them reads
// back as as many questions. format is the format's name ("gift").
int fuzzQuestions(const QString& format, const uint8_t* data, size_t size);
