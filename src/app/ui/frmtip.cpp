/*
 * Shows one random line of the tips file and keeps the user's choice whether to show the window at
 * startup. The constructor sets the check box, seeds the random source and then loads the file,
 * which picks the first tip; when loading fails the label explains how to create the file. Each
 * later pick goes from cmdNextTipClick through pickTip to DisplayCurrentTip. offerAtStartup reads
 * the setting before it makes the window.
 */
#include "app/ui/frmtip.h"

#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "core/filelookup.h"
#include "core/randomsource.h"
#include "core/textfile.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <algorithm>

const QString FrmTip::kTipsFile = QStringLiteral("TIPOFDAY.TXT");
// The slash makes "Options" a QSettings group and the rest the key within it.
const QString FrmTip::kSettingKey = QStringLiteral("Options/Show Tips at Startup");

FrmTip::FrmTip(App& app)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_app(app) {
    setObjectName(QStringLiteral("frmTip"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Suggerimento del giorno"));
    setGeometry(layout::rect(2370, 2400, 5415, 3750));

    auto* picture1 = new QFrame(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setFrameShape(QFrame::Panel);
    picture1->setFrameShadow(QFrame::Sunken);
    // A child widget does not paint its own background by default, and the white set below would
    // not show.
    picture1->setAutoFillBackground(true);
    QPalette white = picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    picture1->setPalette(white);
    layout::place(picture1, 120, 120, 3855, 2715);

    auto* label1 = new QLabel(QStringLiteral("Non tutti sanno che..."), picture1);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(layout::font(9.75, true));
    layout::place(label1, 540, 180, 2655, 255);

    m_lblTipText = new QLabel(picture1);
    m_lblTipText->setObjectName(QStringLiteral("lblTipText"));
    m_lblTipText->setWordWrap(true);
    m_lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A tip is shown letter for letter, even when it holds something that looks like HTML.
    m_lblTipText->setTextFormat(Qt::PlainText);
    layout::place(m_lblTipText, 180, 600, 3495, 2010);

    m_cmdOK = new CommandButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    layout::place(m_cmdOK, 4125, 240, 1215, 375);
    connect(m_cmdOK, &QPushButton::clicked, this, &FrmTip::cmdOKClick);

    auto* next = new CommandButton(QStringLiteral("&Successivo"), this);
    next->setObjectName(QStringLiteral("cmdNextTip"));
    layout::place(next, 4125, 720, 1215, 375);
    connect(next, &QPushButton::clicked, this, &FrmTip::cmdNextTipClick);

    m_chkLoadTipsAtStartup =
        new QCheckBox(QStringLiteral("&Mostra i suggerimenti all'avvio"), this);
    m_chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    layout::place(m_chkLoadTipsAtStartup, 120, 2940, 3855, 315);
    // The clicked signal comes from the user only, not from setChecked, so loading the window
    // never writes the setting.
    connect(m_chkLoadTipsAtStartup, &QCheckBox::clicked, this, &FrmTip::chkLoadTipsAtStartupClick);

    setTabOrder(m_cmdOK, next);
    setTabOrder(next, m_chkLoadTipsAtStartup);

    // The load.
    m_chkLoadTipsAtStartup->setChecked(showAtStartup(app));
    // Must come before LoadTips, which draws the first tip at once.
    m_app.random().seedFromClock();
    // LoadTips takes an empty path as a missing file.
    const QString path = filelookup::findNoCase(m_app.home(), kTipsFile);
    if (!LoadTips(path))
        m_lblTipText->setText(QStringLiteral("File ") + kTipsFile +
                              QStringLiteral(" non trovato.") + QStringLiteral("\r\n\r\n") +
                              QStringLiteral("Creare un file di testo chiamato ") + kTipsFile +
                              QStringLiteral(" utilizzando Blocco note ed inserire un "
                                             "suggerimento per riga. ") +
                              QStringLiteral("Salvare il file nella stessa directory "
                                             "dell'applicazione "));
}

bool FrmTip::showAtStartup(App& app) {
    const QVariant v = app.userSettings().value(kSettingKey);
    if (!v.isValid())
        return true;
    // Written as "1" or "0"; anything else that reads as 0 is off as well.
    bool ok = false;
    // "0", " 0 " and "0.0" turn the tips off; "1" leaves them on, and so does text that is no
    // number, such as "no" or an empty value.
    const double d = v.toString().trimmed().toDouble(&ok);
    return !ok || d != 0;
}

FrmTip* FrmTip::offerAtStartup(App& app) {
    // Asked before form(), so with the setting off the window is not even created.
    if (!showAtStartup(app))
        return nullptr;
    FrmTip* tip = app.forms().form<FrmTip>();
    tip->show();
    tip->raise();
    tip->activateWindow();
    // Enter then closes the tip straight away.
    tip->m_cmdOK->setFocus();
    return tip;
}

// On failure the tips held so far and the text shown stay as they were.
bool FrmTip::LoadTips(const QString& path) {
    if (path.isEmpty())
        return false;
    const std::optional<QStringList> lines = textfile::readLines(path);
    // A file without a single line has nothing to show: it counts as missing.
    if (!lines || lines->isEmpty())
        return false;
    m_tips = *lines;
    pickTip();
    return true;
}

void FrmTip::pickTip() {
    // With no tips loaded "Successivo" changes nothing, and the message about the missing file
    // stays.
    if (m_tips.isEmpty())
        return;
    // Tips are numbered from 1. The clamp holds the number within the list whatever is drawn: with
    // 5 tips, 0 becomes 1 and 6 becomes 5. The same tip may come up twice running.
    m_currentTip = std::clamp(m_app.random().draw(int(m_tips.size())), 1, int(m_tips.size()));
    DisplayCurrentTip();
}

// Tip 3 is entry 2 of the list. m_currentTip is 0 only until the first pick, which LoadTips makes
// as soon as it fills the list.
void FrmTip::DisplayCurrentTip() {
    if (!m_tips.isEmpty())
        m_lblTipText->setText(m_tips.at(m_currentTip - 1));
}

QString FrmTip::tipText() const { return m_lblTipText->text(); }

// The window is kept with its tips; only closing it destroys it.
void FrmTip::cmdOKClick() { hide(); }

void FrmTip::cmdNextTipClick() { pickTip(); }

void FrmTip::chkLoadTipsAtStartupClick() {
    // Stored as digits because showAtStartup reads the value as a number.
    m_app.userSettings().setValue(kSettingKey, m_chkLoadTipsAtStartup->isChecked()
                                                   ? QStringLiteral("1")
                                                   : QStringLiteral("0"));
    // Writes the choice out now instead of when the settings object gets round to it.
    m_app.userSettings().sync();
}

// Gets the keys the focused control leaves unused. Enter on "Successivo" never arrives here:
// CommandButton takes it and shows another tip.
void FrmTip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_cmdOK->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
