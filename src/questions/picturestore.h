#pragma once

#include <QByteArray>
#include <QString>

// Pictures that come embedded in a question file, saved into a bank's
// picture folder (TEST/IMG/). Only what a test window shows is taken, and
// known by its content, never by the name the file gives: PNG, JPEG, GIF and
// BMP. The name saved under is made here from letters, digits, "-" and "_"
// of the given name, so no path of the file can lead anywhere.
namespace picturestore {

// A picture for a question on a classroom screen; larger ones are refused
// (and their base64 text is not even kept while the file is read).
constexpr qsizetype kMaxPictureBytes = qsizetype(8) << 20;

// "png", "jpg", "gif" or "bmp" from the first bytes; empty for anything else.
QString typeOf(const QByteArray& bytes);

// The picture of a base64 text into *bytes; else why not, in Italian
// (empty base64, bad characters, too large, not a picture of a known type).
QString decode(QStringView base64, QByteArray* bytes);

// A name for the picture in dir: letters, digits, "-" and "_" of
// givenName's base (else "immagine"), its extension when it names the
// picture's type, else the type's own. A file of that name (any case) with
// the same bytes is taken as it is; one with other bytes gives a name with
// "_2", "_3", ... appended.
QString nameIn(const QString& dir, const QString& givenName, const QByteArray& bytes);

// Saves bytes into dir (created when missing) under nameIn(...); the name
// used into *name. False with the reason in *why. home: the program folder,
// so no link out of it is written through.
bool save(const QString& home, const QString& dir, const QString& givenName,
          const QByteArray& bytes, QString* name, QString* why);

} // namespace picturestore
