// The results reader (window and dump) on any bytes, and the append that
// follows a damaged file.
#include "app/sharedstate.h"
#include "fuzzfiles.h"
#include "testrun/resultsdump.h"
#include "testrun/resultsfile.h"
#include "testrun/resultsstream.h"

#include <QTextStream>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::clear();
    const QString path = fuzzfiles::put(QStringLiteral("STORIA.RST"), data, size);
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    ResultsDump::write(path, size % 2 ? ResultsDump::Format::Csv : ResultsDump::Format::Text, o, e);

    static auto state = std::make_unique<SharedState>();
    state->TestDir = fuzzfiles::folder();
    state->TestName = QStringLiteral("STORIA");
    state->WriteResults = 1;
    state->ResultsFile = NumText::text(QStringLiteral("STORIA"));
    state->ResultIndex = NumText::int16(qint16(size ? 1 + data[0] % 8 : 1));
    ResultsStream stream;
    ResultsFile::LeggeAllievo(stream, *state);
    // The next test appends to the file just read, under the bank it named.
    state->QuestionCount = qint16(std::min<int>(state->QuestionCount, 3));
    if (state->QuestionCount < 0)
        state->QuestionCount = 0;
    ResultsFile::appendRecord(stream, *state);
    stream.close();
    return 0;
}
