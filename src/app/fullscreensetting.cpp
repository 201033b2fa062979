#include "app/fullscreensetting.h"

#include "app/onoffsetting.h"

namespace fullscreensetting {

namespace {
const QString kKey = QStringLiteral("FullScreenTest");
}

bool read(const QString& cfgPath) { return onoffsetting::read(cfgPath, kKey); }

bool write(const QString& cfgPath, bool on, QString* error) {
    return onoffsetting::write(cfgPath, kKey, on, error);
}

} // namespace fullscreensetting
