/*
 * Converts a PostgreSQL server address between one line of text and its parts, and keeps that line
 * under one key of an INI file. parse checks scheme, database, user, port and host in that order
 * and stops at the first fault. store writes what text() produces and stored hands it back to
 * parse, so the encoding in one must keep matching the decoding in the other.
 */
#include "resultsdb/serveraddress.h"

#include <QSettings>
#include <QUrl>

namespace {

const QString kKey = QStringLiteral("ResultsServer");

QString decoded(const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); }

} // namespace

QString ServerAddress::text() const {
    // The user, a socket folder and the database name as libpq reads them
    // back: reserved characters percent-encoded.
    const QByteArray keep = "-._~";
    auto enc = [&](const QString& s) {
        return QString::fromUtf8(QUrl::toPercentEncoding(s, keep));
    };
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        s += enc(user) + u'@';
    // A socket folder has its slashes encoded, so /tmp is written %2Ftmp. Left plain, the first
    // slash would be read by parse as the start of the database name.
    s += host.startsWith(u'/') ? enc(host) : host;
    s += u':' + QString::number(port) + u'/' + enc(database);
    return s;
}

std::optional<ServerAddress> ServerAddress::parse(const QString& input, QString* why) {
    auto refuse = [&](const QString& reason) -> std::optional<ServerAddress> {
        if (why)
            *why = QStringLiteral("Indirizzo del server non valido: %1. Si scrive "
                                  "postgresql://utente@host:porta/database.")
                       .arg(reason);
        return std::nullopt;
    };
    const QString t = input.trimmed();
    QString rest;
    for (const QString& scheme : {QStringLiteral("postgresql://"), QStringLiteral("postgres://")})
        if (t.startsWith(scheme, Qt::CaseInsensitive))
            rest = t.mid(scheme.size());
    if (rest.isEmpty())
        return refuse(QStringLiteral("deve cominciare con postgresql://"));
    if (rest.contains(u'?') || rest.contains(u'#'))
        return refuse(QStringLiteral("non sono ammesse opzioni dopo il nome del database"));
    for (const QChar c : rest)
        if (c.category() == QChar::Other_Control || c.isSpace())
            return refuse(QStringLiteral("contiene spazi o caratteri di controllo"));

    ServerAddress a;
    // The first plain slash ends the server part. What follows is decoded before it is checked, so
    // a database name with an encoded slash is refused as well.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return refuse(QStringLiteral("manca il nome del database dopo la barra"));
    QString authority = rest.left(slash);
    a.database = decoded(rest.mid(slash + 1));
    if (a.database.isEmpty() || a.database.contains(u'/'))
        return refuse(QStringLiteral("manca il nome del database dopo la barra"));
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        // Looked for before decoding: a plain colon marks a password, while %3A is just a
        // character of the user name.
        if (userInfo.contains(u':')) {
            if (why)
                *why = QStringLiteral(
                    "L'indirizzo del server contiene una password: non viene salvata. Scrivere "
                    "l'indirizzo senza password (postgresql://utente@host:porta/database) e "
                    "mettere la password nel file ~/.pgpass di ogni PC (una riga "
                    "host:porta:database:utente:password, permessi 600).");
            return std::nullopt;
        }
        a.user = decoded(userInfo);
        authority = authority.mid(at + 1);
    }
    const qsizetype colon = authority.lastIndexOf(u':');
    // A closing bracket at the end means an IPv6 host without a port, so the colons in [::1] are
    // left alone. In [::1]:5433 the last colon splits off 5433. Without a port the default 5432
    // stays.
    if (colon >= 0 && !authority.endsWith(u']')) {
        bool ok = false;
        a.port = authority.mid(colon + 1).toInt(&ok);
        if (!ok || a.port < 1 || a.port > 65535)
            return refuse(QStringLiteral("la porta deve essere un numero da 1 a 65535"));
        authority = authority.left(colon);
    }
    a.host = decoded(authority);
    if (a.host.isEmpty())
        return refuse(QStringLiteral("manca il nome del server"));
    if (!a.host.startsWith(u'/')) {
        for (const QChar c : a.host)
            if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u':' ||
                  c == u'[' || c == u']'))
                return refuse(
                    QStringLiteral("il nome del server contiene il carattere \"%1\"").arg(c));
    }
    return a;
}

std::optional<ServerAddress> ServerAddress::stored(const QString& cfgPath, QString* why) {
    QSettings settings(cfgPath, QSettings::IniFormat);
    const QString text = settings.value(kKey).toString();
    // No address set is not an error: *why stays untouched, which tells this case from a stored
    // address that parse refuses.
    if (text.isEmpty())
        return std::nullopt;
    return parse(text, why);
}

bool ServerAddress::store(const QString& cfgPath, const std::optional<ServerAddress>& address,
                          QString* why) {
    QSettings settings(cfgPath, QSettings::IniFormat);
    if (address)
        settings.setValue(kKey, address->text());
    else
        settings.remove(kKey);
    // Writes the file now, so that status() below can report a failed write; otherwise QSettings
    // would put the writing off until after the return.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (why)
            *why = QStringLiteral("Impossibile scrivere il file %1.").arg(cfgPath);
        return false;
    }
    return true;
}
