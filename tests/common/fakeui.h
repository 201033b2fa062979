#pragma once

#include "core/ui.h"

#include <QList>
#include <deque>
#include <functional>

// The Ui services from a script: questions and input boxes are answered from
// queues, and everything asked is recorded. A question with no answer queued
// fails the test.
class FakeUi : public Ui {
public:
    struct Call {
        QString kind; // "message", "yesno", "okcancel", "yesnocancel", "input"
        QString text;
        QString title;
        bool hidden = false; // an input box that hides what is typed
    };

    QList<Call> calls;
    std::deque<bool> answers;                  // askYesNo / askOkCancel
    std::deque<Answer> choices;                // askYesNoCancel
    std::deque<std::optional<QString>> inputs; // inputBox; nullopt cancels
    std::deque<QString> files;                 // open/save file dialogs
    std::deque<int> fileTypes;                 // types chosen in typed save dialogs
    std::deque<std::optional<QColor>> colors;  // colour dialog; nullopt cancels
    int colorDialogs = 0;
    int beeps = 0;
    QStringList sounds;
    QStringList startedPrograms;
    bool printerAccepted = false;
    // Runs inside message(), for tests that act while a message is up.
    std::function<void(const QString&)> onMessage;

    QStringList messages() const;

    void message(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& text, const QString& title, Icon icon) override;
    bool askOkCancel(const QString& text, const QString& title, Icon icon) override;
    Answer askYesNoCancel(const QString& text, const QString& title, Icon icon) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& initial, Echo echo) override;
    void beep() override { ++beeps; }
    void playSound(const QString& path) override { sounds << path; }
    bool printerDialog(Printer*) override { return printerAccepted; }
    // The colour dialog answers from its queue; an empty queue cancels it.
    std::optional<QColor> colorDialog(const QColor&) override {
        ++colorDialogs;
        if (colors.empty())
            return std::nullopt;
        const auto c = colors.front();
        colors.pop_front();
        return c;
    }
    QString openFileDialog(const QString& title, const QString& dir,
                           const QString& filter) override;
    QString saveFileDialog(const QString& title, const QString& path,
                           const QString& filter) override;
    QString saveFileDialogTyped(const QString& title, const QString& path,
                                const QStringList& filters, int* type) override;
    bool startProgram(const QString& program, const QStringList& args) override;

private:
    bool nextAnswer(const QString& kind, const QString& text, const QString& title);
};
