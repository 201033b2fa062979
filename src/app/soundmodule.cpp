// The sound player, built as a module of its own (verifex_sound) and loaded
// the first time a sound is played: starting the program does not load the
// multimedia libraries and the sound system behind them.
#include <QSoundEffect>
#include <QString>
#include <QUrl>

// Starts playing the file; the effect plays on while it lives.
extern "C" Q_DECL_EXPORT QObject* verifex_play_sound(const QString& path) {
    auto* effect = new QSoundEffect;
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
    return effect;
}
