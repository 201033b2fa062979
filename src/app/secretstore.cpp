/*
 * Hashes the two secrets into the settings file and checks a typed one by hashing it again with
 * the stored salt and round count. Setters validate first, then go through store and makeHash;
 * checks read the text back through stored, and parsed must accept it before derive runs. The
 * settings are opened anew in each stored or store call, so the object keeps only the path.
 * Setting and checking must bring a secret to the same spelling, or the hashes differ.
 */
#include "app/secretstore.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <cmath>
#include <optional>

namespace {

const QString kMasterKey = QStringLiteral("Secrets/MasterPassword");
const QString kUnlockKey = QStringLiteral("Secrets/UnlockWord");
constexpr int kIterations = 60000;
constexpr int kKeyLength = 32;
// Round counts a stored hash may name: the count written here, within
// reason. Any other count is a damaged setting, never worked through (two
// thousand million rounds would freeze the program for hours).
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 1000000;

// PBKDF2 with HMAC-SHA256 (RFC 8018); the key is one block of the hash.
QByteArray derive(const QString& secret, const QByteArray& salt, int iterations) {
    // HMAC-SHA256 yields 32 bytes, so one block fills the key; a longer key would need further
    // blocks, which the loop below does not build.
    static_assert(kKeyLength == 32, "one SHA-256 block");
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret.toUtf8());
    mac.addData(salt);
    mac.addData("\0\0\0\1", 4); // block 1
    QByteArray round = mac.result();
    QByteArray key = round;
    // The first round is done above, so 60000 iterations run this loop 59999 times. reset drops
    // the message but keeps the HMAC key; each round hashes the one before, and key gathers the
    // XOR of them all.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(round);
        round = mac.result();
        for (qsizetype k = 0; k < key.size(); ++k)
            key[k] = char(key[k] ^ round[k]);
    }
    return key;
}

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
QString makeHash(const QString& secret) {
    // 16 bytes, filled as four 32-bit words. A fresh salt at each call makes the same secret hash
    // differently every time.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          salt.size() / int(sizeof(quint32)));
    // Round count and salt travel with the hash, so stored hashes still verify after kIterations
    // changes, as long as their count stays within the limits parsed accepts.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(derive(secret, salt, kIterations).toHex()));
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// A stored hash as written by makeHash; nothing when it is damaged.
std::optional<Parsed> parsed(const QString& stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return std::nullopt;
    Parsed p;
    bool ok = false;
    p.iterations = parts.at(1).toInt(&ok);
    if (!ok || p.iterations < kMinIterations || p.iterations > kMaxIterations)
        return std::nullopt;
    p.salt = QByteArray::fromHex(parts.at(2).toLatin1());
    p.hash = QByteArray::fromHex(parts.at(3).toLatin1());
    // The salt may have any length but zero; the hash must decode to exactly 32 bytes, the length
    // derive returns.
    if (p.salt.isEmpty() || p.hash.size() != kKeyLength)
        return std::nullopt;
    return p;
}

bool matches(const QString& hash, const QString& secret) {
    const std::optional<Parsed> p = parsed(hash);
    if (!p)
        return false;
    const QByteArray& expected = p->hash;
    const QByteArray actual = derive(secret, p->salt, p->iterations);
    if (expected.size() != actual.size() || expected.isEmpty())
        return false;
    // compare in constant time
    unsigned char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned char>(actual.at(i) ^ expected.at(i));
    return diff == 0;
}

} // namespace

SecretStore::SecretStore(QString cfgPath) : m_path(std::move(cfgPath)) {}

bool SecretStore::isValidMasterPassword(const QString& value) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re.match(value).hasMatch();
}

bool SecretStore::isValidUnlockWord(const QString& value) {
    static const QRegularExpression re(QStringLiteral("^[a-z]{2}$"));
    return re.match(value).hasMatch();
}

QString SecretStore::stored(const QString& key) const {
    QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(key).toString();
}

bool SecretStore::store(const QString& key, const QString& secret, QString* error) {
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, makeHash(secret));
    // setValue changes the value in memory; sync writes it out, so a failed write shows in status
    // only after it.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file %1.").arg(m_path);
        return false;
    }
    return true;
}

bool SecretStore::hasMasterPassword() const { return parsed(stored(kMasterKey)).has_value(); }

bool SecretStore::masterPasswordDamaged() const {
    const QString s = stored(kMasterKey);
    // A missing key reads as an empty text, which counts as not set rather than damaged.
    return !s.isEmpty() && !parsed(s);
}

bool SecretStore::unlockWordDamaged() const {
    const QString s = stored(kUnlockKey);
    return !s.isEmpty() && !parsed(s);
}

// NaN fails the range test and 42.5 the floor test, so neither is hashed. 427.0 becomes "427", the
// form setMasterPassword stores.
bool SecretStore::checkMasterPassword(double value) const {
    // The password is a whole number of four digits: only such a value can match.
    if (!(value >= 0.0 && value <= 9999.0) || std::floor(value) != value)
        return false;
    const QString hash = stored(kMasterKey);
    return !hash.isEmpty() && matches(hash, QString::number(int(value)));
}

bool SecretStore::setMasterPassword(const QString& value, QString* error) {
    if (!isValidMasterPassword(value)) {
        if (error)
            *error = QStringLiteral("La password deve essere di quattro cifre (per esempio 0427).");
        return false;
    }
    // Leading zeros go: "0427" is hashed as "427", because the check receives a number and cannot
    // tell how many zeros were typed.
    return store(kMasterKey, QString::number(value.toInt()), error);
}

bool SecretStore::hasUnlockWord() const { return parsed(stored(kUnlockKey)).has_value(); }

bool SecretStore::checkUnlockWord(const QString& typed) const {
    const QString hash = stored(kUnlockKey);
    // The setter takes lower case only, so lowering the typed text lets "OK" match a stored "ok".
    return !hash.isEmpty() && matches(hash, typed.toLower());
}

bool SecretStore::setUnlockWord(const QString& value, QString* error) {
    if (!isValidUnlockWord(value)) {
        if (error)
            *error = QStringLiteral(
                "La parola di sblocco deve essere di due lettere minuscole (per esempio ok).");
        return false;
    }
    return store(kUnlockKey, value, error);
}
