/*
 * Carries out the Ui services with Qt's own dialogs, placed over the window in front, and turns
 * their results into plain values. The calls that show a dialog return only when the user has
 * answered. Leaving one without a choice comes back as nullopt, an empty path, false or Cancel,
 * depending on the service. Sound takes another path: its module is loaded at the first playable
 * file, and the object it returns is kept here until the next sound.
 */
#include "app/ui/qtui.h"

#include "app/ui/programmodule.h"
#include "tableprint/ui/printer.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibrary>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace {

// A modal dialog comes first, because it blocks the other windows and a new dialog has to stand
// above it. The result may be null, which gives a dialog without a parent.
QWidget* parentWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString titleOr(const QString& title) { return title.isEmpty() ? programTitle() : title; }

QMessageBox::Icon boxIcon(Ui::Icon icon) {
    switch (icon) {
    case Ui::Icon::Information:
        return QMessageBox::Information;
    case Ui::Icon::Warning:
        return QMessageBox::Warning;
    case Ui::Icon::Critical:
        return QMessageBox::Critical;
    case Ui::Icon::Question:
        return QMessageBox::Question;
    case Ui::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int ask(const QString& text, const QString& title, Ui::Icon icon,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(boxIcon(icon), titleOr(title), text, buttons, parentWindow());
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

QtUi::QtUi() = default;
// The body runs before the members are destroyed, so the effect goes while the library object
// still exists.
QtUi::~QtUi() { delete m_sound; }

void QtUi::message(const QString& text, const QString& title, Icon icon) {
    ask(text, title, icon, QMessageBox::Ok, QMessageBox::Ok);
}

// Any result other than Yes counts as false.
bool QtUi::askYesNo(const QString& text, const QString& title, Icon icon) {
    return ask(text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

bool QtUi::askOkCancel(const QString& text, const QString& title, Icon icon) {
    return ask(text, title, icon, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

// Builds its own box instead of calling ask(), because the buttons must be reached before exec()
// to give them Italian captions. Results other than Yes and No count as Cancel.
Ui::Answer QtUi::askYesNoCancel(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(boxIcon(icon), titleOr(title), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parentWindow());
    box.setDefaultButton(QMessageBox::Yes);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Annulla"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtUi::inputBox(const QString& prompt, const QString& title,
                                      const QString& initial, Echo echo) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        parentWindow(), titleOr(title), prompt,
        echo == Echo::Password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // Tells Cancel from an empty entry: OK on an empty line returns an empty string, not nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::playSound(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Tested on the library object and not on the function, so the load is tried once: after a
    // failure m_playSound stays null and later calls return at once.
    if (!m_soundModule) {
        // Without it the program is silent, as without a device.
        m_soundModule = std::make_unique<QLibrary>();
        programmodule::load(*m_soundModule, QStringLiteral("verifex_sound"));
        m_playSound = reinterpret_cast<QObject* (*)(const QString&)>(
            m_soundModule->resolve("verifex_play_sound"));
    }
    if (!m_playSound)
        return;
    // One effect at a time, kept alive until the next sound replaces it.
    delete m_sound;
    m_sound = m_playSound(path);
}

// A null printer gives false without a dialog.
bool QtUi::printerDialog(Printer* printer) { return printer && printer->choose(parentWindow()); }

std::optional<QColor> QtUi::colorDialog(const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parentWindow());
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QString QtUi::openFileDialog(const QString& title, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWindow(), title, dir, filter);
}

QString QtUi::saveFileDialog(const QString& title, const QString& path, const QString& filter) {
    return QFileDialog::getSaveFileName(parentWindow(), title, path, filter);
}

QString QtUi::saveFileDialogTyped(const QString& title, const QString& path,
                                  const QStringList& filters, int* type) {
    // selected goes in as the filter to start with and comes out as the one chosen. With three
    // filters and *type 1 the dialog opens on the second; choosing the third sets *type to 2. An
    // index out of range starts with an empty string.
    QString selected = filters.value(type ? *type : 0);
    const QString name = QFileDialog::getSaveFileName(
        parentWindow(), title, path, filters.join(QStringLiteral(";;")), &selected);
    // *type changes only when a name was given and the filter is one of the list, so a cancelled
    // dialog leaves it alone.
    if (type && !name.isEmpty() && filters.contains(selected))
        *type = int(filters.indexOf(selected));
    return name;
}

bool QtUi::startProgram(const QString& program, const QStringList& args) {
    // The program runs on by itself; true means that it started, not that it succeeded.
    return QProcess::startDetached(program, args);
}
