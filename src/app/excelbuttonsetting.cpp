#include "app/excelbuttonsetting.h"

#include <QSettings>

namespace excelbuttonsetting {

namespace {
const QString kKey = QStringLiteral("ExcelButton");
}

bool read(const QString& cfgPath) {
    QSettings settings(cfgPath, QSettings::IniFormat);
    return parse(settings.value(kKey).toString()).value_or(false);
}

bool write(const QString& cfgPath, bool on, QString* error) {
    QSettings settings(cfgPath, QSettings::IniFormat);
    settings.setValue(kKey, on ? QStringLiteral("on") : QStringLiteral("off"));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file %1.").arg(cfgPath);
        return false;
    }
    return true;
}

std::optional<bool> parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"on", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"off", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace excelbuttonsetting
