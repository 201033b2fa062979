// The gift reader on any bytes: no crash, every question taken is one a
// bank holds, and what the writer makes of them reads back the same.
#include "fuzzquestions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzQuestions(QStringLiteral("gift"), data, size);
}
