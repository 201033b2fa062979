#pragma once

#include <QString>
#include <optional>

// The school's PostgreSQL server as the teacher names it:
// postgresql://user@host:port/dbname (postgres:// too; port and user may be
// left out). A host that starts with "/" (written %2F) is the folder of the
// server's Unix socket, as libpq reads it. The address never holds a
// password: libpq takes it from ~/.pgpass or PGPASSFILE, so it is never in
// our files; an address with one is refused.
//
// Kept in the program folder's Verifex.cfg; no address there means the
// local database only.
struct ServerAddress {
    QString user; // empty: libpq's default (the login name)
    QString host;
    int port = 5432;
    QString database;

    // The address in its written form, without password.
    QString text() const;

    // The address in text; nothing, with the reason in Italian in *why,
    // when it is malformed or holds a password.
    static std::optional<ServerAddress> parse(const QString& text, QString* why);

    // The address stored in cfgPath; nothing when none is set. A stored
    // address that no longer reads is reported in *why.
    static std::optional<ServerAddress> stored(const QString& cfgPath, QString* why = nullptr);
    // Stores the address, or removes it (nothing: the local database only).
    static bool store(const QString& cfgPath, const std::optional<ServerAddress>& address,
                      QString* why);
};
