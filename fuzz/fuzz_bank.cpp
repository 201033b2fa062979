// The bank loader (both answer orders) and the bank check on any bytes.
#include "app/sharedstate.h"
#include "bank/bankcheck.h"
#include "bank/bankloader.h"
#include "core/randomsource.h"
#include "fuzzfiles.h"

#include <QTextStream>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzzfiles::put(QStringLiteral("BANCA.XLS"), data, size);
    static auto state = std::make_unique<SharedState>(); // earlier loads stay, as in the program
    SequenceRandom random({0.1, 0.7, 0.4, 0.9, 0.2});
    state->UseWeights = size % 2 ? 1 : 0;
    state->RandomOrder = size % 3 ? 1 : 0;
    state->TestDir = fuzzfiles::folder();
    state->TestName = QStringLiteral("banca");
    BankLoader::load(*state, random);

    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    BankCheck::run(path, size % 5 ? BankCheck::Format::Text : BankCheck::Format::Tsv, o, e);
    return 0;
}
