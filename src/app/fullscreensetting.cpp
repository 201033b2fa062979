#include "app/fullscreensetting.h"

#include "app/excelbuttonsetting.h"

#include <QSettings>

namespace fullscreensetting {

namespace {
const QString kKey = QStringLiteral("FullScreenTest");
}

bool read(const QString& cfgPath) {
    QSettings settings(cfgPath, QSettings::IniFormat);
    // Written as the EXCEL button's setting is: "on" or "off".
    return excelbuttonsetting::parse(settings.value(kKey).toString()).value_or(false);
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

} // namespace fullscreensetting
