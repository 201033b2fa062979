#include "app/excelbuttonsetting.h"

#include "app/onoffsetting.h"

namespace excelbuttonsetting {

namespace {
const QString kKey = QStringLiteral("ExcelButton");
}

bool read(const QString& cfgPath) { return onoffsetting::read(cfgPath, kKey); }

bool write(const QString& cfgPath, bool on, QString* error) {
    return onoffsetting::write(cfgPath, kKey, on, error);
}

std::optional<bool> parse(const QString& text) { return onoffsetting::parse(text); }

} // namespace excelbuttonsetting
