// The journal reader on any bytes, then the record it would make.
#include "app/sharedstate.h"
#include "testrun/resultsfile.h"
#include "testrun/testjournal.h"

#include <QByteArray>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TestJournal::ReadResult r =
        TestJournal::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!r.ok())
        return 0;
    static auto state = std::make_unique<SharedState>();
    TestJournal::applyTo(*r.journal, *state);
    (void)ResultsFile::recordLines(*state);
    (void)r.journal->answered();
    (void)r.journal->nextPosition();
    return 0;
}
