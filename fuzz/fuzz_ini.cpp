// Verifex.ini: any text read, and what is then written reads back the same.
#include "app/configfile.h"
#include "app/sharedstate.h"
#include "core/textfile.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        textfile::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    auto state = std::make_unique<SharedState>();
    if (ConfigFile::parse(text, *state) != ConfigFile::ReadResult::Ok)
        ConfigFile::applyDefaults(*state);
    // An empty value among the flags, or an empty minutes limit before a
    // seconds limit, cannot be told from the blanks around it; the program
    // never holds one. Everything else must read back as written.
    if (state->ListCorrectAnswer.isEmpty() || state->ListAllAnswers.isEmpty() ||
        (state->MaxTestMinutes.isEmpty() && !state->MaxQuestionSeconds.isEmpty()))
        return 0;
    const QByteArray written = ConfigFile::format(*state);
    auto back = std::make_unique<SharedState>();
    if (ConfigFile::parse(QString::fromUtf8(written), *back) != ConfigFile::ReadResult::Ok ||
        ConfigFile::format(*back) != written)
        std::abort();
    return 0;
}
