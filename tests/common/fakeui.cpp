/*
 * Stands in for the user in tests: the program's questions are answered from queues the test fills
 * beforehand. A request is logged in calls before its queue is looked at, so even an unanswered
 * one leaves a trace. Yes/no and OK/Cancel questions share one queue, and so do open and save
 * dialogs, so values must be queued in the order the program will ask. Running out of answers,
 * choices or inputs fails the test yet still returns a refusal, so the program can go on; running
 * out of files just cancels the dialog.
 */
#include "fakeui.h"

#include <gtest/gtest.h>

QStringList FakeUi::messages() const {
    QStringList out;
    for (const Call& c : calls)
        if (c.kind == QLatin1String("message"))
            out << c.text;
    return out;
}

void FakeUi::message(const QString& text, const QString& title, Icon) {
    calls.append({QStringLiteral("message"), text, title});
    // The call is already in the log, so a handler that reads messages() finds the message it runs
    // for.
    if (onMessage)
        onMessage(text);
}

bool FakeUi::nextAnswer(const QString& kind, const QString& text, const QString& title) {
    calls.append({kind, text, title});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

bool FakeUi::askYesNo(const QString& text, const QString& title, Icon) {
    return nextAnswer(QStringLiteral("yesno"), text, title);
}

bool FakeUi::askOkCancel(const QString& text, const QString& title, Icon) {
    return nextAnswer(QStringLiteral("okcancel"), text, title);
}

Ui::Answer FakeUi::askYesNoCancel(const QString& text, const QString& title, Icon) {
    calls.append({QStringLiteral("yesnocancel"), text, title});
    if (choices.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return Answer::Cancel;
    }
    const Answer a = choices.front();
    choices.pop_front();
    return a;
}

std::optional<QString> FakeUi::inputBox(const QString& prompt, const QString& title, const QString&,
                                        Echo echo) {
    calls.append({QStringLiteral("input"), prompt, title, echo == Echo::Password});
    if (inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // Both facts are read before pop_front destroys the entry. A queued empty string comes back as
    // an empty text, a queued nullopt as a cancel.
    const bool cancelled = !inputs.front().has_value();
    const QString text = inputs.front().value_or(QString());
    inputs.pop_front();
    if (cancelled)
        return std::nullopt;
    return text;
}

QString FakeUi::openFileDialog(const QString& title, const QString&, const QString&) {
    calls.append({QStringLiteral("openfile"), title, title});
    if (files.empty())
        return QString();
    const QString f = files.front();
    files.pop_front();
    return f;
}

QString FakeUi::saveFileDialogTyped(const QString& title, const QString& path,
                                    const QStringList& filters, int* type) {
    const QString f = saveFileDialog(title, path, filters.join(QStringLiteral(";;")));
    // A type is used up only when a file was chosen, so a cancelled save leaves *type and the
    // queue as they were.
    if (!f.isEmpty() && type && !fileTypes.empty()) {
        *type = fileTypes.front();
        fileTypes.pop_front();
    }
    return f;
}

QString FakeUi::saveFileDialog(const QString& title, const QString& path, const QString&) {
    calls.append({QStringLiteral("savefile"), path, title}); // the path offered
    if (files.empty())
        return QString();
    const QString f = files.front();
    files.pop_front();
    return f;
}

bool FakeUi::startProgram(const QString& program, const QStringList&) {
    startedPrograms << program;
    return true;
}
