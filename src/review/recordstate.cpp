#include "review/recordstate.h"

#include "app/configfile.h"
#include "app/sharedstate.h"

#include <memory>

namespace recordstate {

void readListSettings(const QString& home, SharedState& state) {
    // Read into a state of its own: a file that cannot be read changes nothing.
    auto config = std::make_unique<SharedState>();
    if (home.isEmpty() || ConfigFile::read(home + QStringLiteral("Verifex.ini"), *config) !=
                              ConfigFile::ReadResult::Ok)
        ConfigFile::applyDefaults(*config);
    state.ListCorrectAnswer = config->ListCorrectAnswer;
    state.ListAllAnswers = config->ListAllAnswers;
}

} // namespace recordstate
