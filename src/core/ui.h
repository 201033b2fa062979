#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class Printer;

// The services windows ask of the desktop: message boxes, questions, the
// input box, sounds, common dialogs, starting a program. Windows never call
// the toolkit's dialogs directly, so tests can answer them from a script.
class Ui {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    // Password hides what is typed, for a secret typed in front of others.
    enum class Echo { Normal, Password };

    virtual ~Ui() = default;

    // An empty title shows the program's title.
    virtual void message(const QString& text, const QString& title = QString(),
                         Icon icon = Icon::None) = 0;
    virtual bool askYesNo(const QString& text, const QString& title = QString(),
                          Icon icon = Icon::Question) = 0;
    virtual bool askOkCancel(const QString& text, const QString& title = QString(),
                             Icon icon = Icon::Question) = 0;
    // "Sì", "No" and "Annulla": for changes that may be saved, dropped, or
    // kept on screen.
    enum class Answer { Yes, No, Cancel };
    virtual Answer askYesNoCancel(const QString& text, const QString& title = QString(),
                                  Icon icon = Icon::Question) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title = QString(),
                                            const QString& initial = QString(),
                                            Echo echo = Echo::Normal) = 0;
    virtual void beep() = 0;
    // Plays a sound file asynchronously; a missing file or no device is silent.
    virtual void playSound(const QString& path) = 0;
    // Lets the user pick and set up a printer; false when cancelled.
    virtual bool printerDialog(Printer* printer) = 0;
    virtual std::optional<QColor> colorDialog(const QColor& initial) = 0;
    // Empty when cancelled.
    virtual QString openFileDialog(const QString& title, const QString& dir,
                                   const QString& filter) = 0;
    virtual QString saveFileDialog(const QString& title, const QString& path,
                                   const QString& filter) = 0;
    // A save dialog that offers file types: *type is the index of the type
    // in filters, on the way in the one proposed, on the way out the one
    // chosen. Empty when cancelled.
    virtual QString saveFileDialogTyped(const QString& title, const QString& path,
                                        const QStringList& filters, int* type) {
        Q_UNUSED(type);
        return saveFileDialog(title, path, filters.join(QStringLiteral(";;")));
    }
    virtual bool startProgram(const QString& program, const QStringList& args) = 0;
};

// The title message boxes carry when none is given.
inline QString programTitle() { return QStringLiteral("VERIFEX"); }
