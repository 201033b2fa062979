/*
 * Declares the desktop version of the Ui services, whose only state belongs to sound: the library,
 * the function found in it and the effect last started.
 */
#pragma once

#include "core/ui.h"

#include <memory>

// Declared only, so that including this header does not bring in the library classes.
class QLibrary;
class QObject;

// The Ui services on the real desktop.
class QtUi : public Ui {
public:
    QtUi();
    // Defined in the source file, where QLibrary is complete, as the unique_ptr needs to delete
    // it.
    ~QtUi() override;

    void message(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& text, const QString& title, Icon icon) override;
    bool askOkCancel(const QString& text, const QString& title, Icon icon) override;
    Answer askYesNoCancel(const QString& text, const QString& title, Icon icon) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& initial, Echo echo) override;
    void beep() override;
    void playSound(const QString& path) override;
    bool printerDialog(Printer* printer) override;
    std::optional<QColor> colorDialog(const QColor& initial) override;
    QString openFileDialog(const QString& title, const QString& dir,
                           const QString& filter) override;
    QString saveFileDialog(const QString& title, const QString& path,
                           const QString& filter) override;
    QString saveFileDialogTyped(const QString& title, const QString& path,
                                const QStringList& filters, int* type) override;
    bool startProgram(const QString& program, const QStringList& args) override;

private:
    // Owned here and deleted by hand, both at the next sound and in the destructor.
    QObject* m_sound = nullptr; // the effect playing
    std::unique_ptr<QLibrary> m_soundModule;
    // Points into the loaded module; null before the first sound and when the module or the
    // function is not found.
    QObject* (*m_playSound)(const QString& path) = nullptr;
};
