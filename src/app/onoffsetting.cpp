#include "app/onoffsetting.h"

#include <QSettings>

namespace onoffsetting {

bool read(const QString& cfgPath, const QString& key) {
    QSettings settings(cfgPath, QSettings::IniFormat);
    return parse(settings.value(key).toString()).value_or(false);
}

bool write(const QString& cfgPath, const QString& key, bool on, QString* error) {
    QSettings settings(cfgPath, QSettings::IniFormat);
    settings.setValue(key, on ? QStringLiteral("on") : QStringLiteral("off"));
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

} // namespace onoffsetting
