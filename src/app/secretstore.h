#pragma once

#include <QString>

// The two secrets of a program folder, the master password and the unlock
// word, kept in its Verifex.cfg as salted PBKDF2 hashes, never in clear.
class SecretStore {
public:
    explicit SecretStore(QString cfgPath);

    // Four digits.
    static bool isValidMasterPassword(const QString& value);
    // Two lower-case letters.
    static bool isValidUnlockWord(const QString& value);

    // Set and whole. A stored value that is not a hash as this program
    // writes it (cut, edited, a round count out of range) is damaged: it
    // counts as not set and never matches.
    bool hasMasterPassword() const;
    bool masterPasswordDamaged() const;
    // By value: the number read from the password box equals the password.
    bool checkMasterPassword(double value) const;
    // False, with a message in *error, for a value of the wrong form or a
    // settings file that cannot be written.
    bool setMasterPassword(const QString& value, QString* error);

    bool hasUnlockWord() const;
    bool unlockWordDamaged() const;
    // The typed answer, in lower case, matches the unlock word.
    bool checkUnlockWord(const QString& typed) const;
    bool setUnlockWord(const QString& value, QString* error);

    const QString& path() const { return m_path; }

private:
    QString stored(const QString& key) const;
    bool store(const QString& key, const QString& secret, QString* error);

    QString m_path;
};
