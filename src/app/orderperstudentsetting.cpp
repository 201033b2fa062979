#include "app/orderperstudentsetting.h"

#include "app/onoffsetting.h"

namespace orderperstudentsetting {

namespace {
const QString kKey = QStringLiteral("OrderPerStudent");
}

bool read(const QString& cfgPath) { return onoffsetting::read(cfgPath, kKey); }

bool write(const QString& cfgPath, bool on, QString* error) {
    return onoffsetting::write(cfgPath, kKey, on, error);
}

} // namespace orderperstudentsetting
