/*
 * Builds the splash and ends it in one of two ways. A character key or a click on a frame only
 * hides it, and the timer, still running, deletes it later; a button or the timer itself hides and
 * deletes it at once through unload. Keys pass through eventFilter before they reach a control, so
 * they act the same wherever the focus is.
 */
#include "app/ui/frminit.h"

#include "app/credits.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/layout.h"
#include "app/ui/logolabel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {

const QString kFrameTip = QStringLiteral("Clickare o premere un tasto per continuare");

} // namespace

FrmInit::FrmInit(App& app)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_app(app) {
    setObjectName(QStringLiteral("FrmInit"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Comes before the frame is placed, which takes its size from the window's width and height.
    setFixedSize(layout::px(7380), layout::px(4815));
    setWindowTitle(QStringLiteral("Informazioni su ") + credits::productTitle());

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    m_frame1->setToolTip(kFrameTip);
    m_frame1->setGeometry(0, 0, width(), height());
    m_frame1->installEventFilter(this);

    auto* imgLogo = new LogoLabel(m_frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setToolTip(QStringLiteral("Verifex - Gestione Test"));
    layout::place(imgLogo, 240, 240, 2055, 2055);

    auto* productName =
        layout::colouredLabel(m_frame1, QStringLiteral("lblProductName"), credits::productTitle(),
                              layout::font(27.75, true), Qt::red);
    layout::place(productName, 2520, 120, 4455, 735);

    auto* version = layout::colouredLabel(
        m_frame1, QStringLiteral("lblVersion"),
        QStringLiteral("Versione %1.%2").arg(credits::versionMajor()).arg(credits::versionMinor()),
        layout::font(12, true), QColor(0, 128, 0));
    layout::place(version, 2520, 900, 4455, 375);

    auto* platform =
        layout::colouredLabel(m_frame1, QStringLiteral("lblPlatform"),
                              QStringLiteral(" Versione x  Win 95/98/ME  NT /2000 /XP"),
                              layout::font(12, true), Qt::cyan);
    platform->setFrameShape(QFrame::Box);
    layout::place(platform, 2400, 1380, 4815, 375);

    auto* frame2 = new QFrame(m_frame1);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setFrameShape(QFrame::Box);
    frame2->setToolTip(kFrameTip);
    layout::place(frame2, 2520, 1920, 4455, 735);
    // Frame2 lies on top of Frame1 and gets the clicks made on it, so it is watched as well.
    frame2->installEventFilter(this);
    auto* credit1 =
        layout::colouredLabel(frame2, QStringLiteral("lblCredit1"), credits::authorLine(),
                              layout::font(9.75, true), QColor(0, 0, 128));
    credit1->setAlignment(Qt::AlignCenter);
    // Two pixels in from each side, so the label does not cover the frame's box line.
    credit1->setGeometry(2, 2, frame2->width() - 4, frame2->height() - 4);
    // Lets clicks fall through to Frame2, where the filter sees them; the label would otherwise be
    // the one clicked.
    credit1->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* image1 = new LogoLabel(m_frame1);
    image1->setObjectName(QStringLiteral("Image1"));
    layout::place(image1, 480, 2880, 855, 855);

    auto* credit2 = layout::colouredLabel(m_frame1, QStringLiteral("lblCredit2"),
                                          credits::copyrightLine(), layout::font(8.25), Qt::black);
    credit2->setAlignment(Qt::AlignCenter);
    layout::place(credit2, 240, 4080, 6735, 375);
    // Here the clicks fall through to Frame1.
    credit2->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The runs of blanks are line breaks for setWrapped: "Clickare o", "attendere 30 secondi" and
    // "per proseguire". Joining them with single blanks would lose the lines.
    auto* command1 = new CommandButton(QStringLiteral("           Clickare o        attendere 30 "
                                                      "secondi      per proseguire "),
                                       m_frame1);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setFont(layout::font(8.25, true));
    command1->setWrapped(true);
    layout::place(command1, 2520, 2880, 2535, 855);
    connect(command1, &QPushButton::clicked, this, &FrmInit::command1Click);

    auto* command2 =
        new CommandButton(QStringLiteral("       Clickare        per uscire"), m_frame1);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->setFont(layout::font(8.25, true));
    command2->setWrapped(true);
    layout::place(command2, 5160, 2880, 1815, 855);
    connect(command2, &QPushButton::clicked, this, &FrmInit::command2Click);

    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // In milliseconds: the 30 seconds Command1's caption speaks of, so the two must change
    // together.
    m_timer1->setInterval(30000);
    connect(m_timer1, &QTimer::timeout, this, &FrmInit::timer1Timer);
    // The time runs from the making of the window, not from when it is shown.
    m_timer1->start();
}

void FrmInit::command1Click() {
    // The deletion waits for the event loop; a stopped timer can't fire in the meantime.
    m_timer1->stop();
    unload();
}

// Ends the program as well, where Command1 only ends the splash.
void FrmInit::command2Click() {
    m_app.endProgram();
    unload();
}

// The timer is left running on purpose of cleanup: when it fires, timer1Timer deletes the hidden
// window.
void FrmInit::frame1Click() { hide(); }

void FrmInit::timer1Timer() {
    // Also when the splash is already hidden: it goes quietly.
    m_timer1->stop();
    unload();
}

// Called from the clicked signal of a child button, so the window can't be deleted on the spot:
// that would destroy the button while it is still sending. Hiding makes it vanish at once all the
// same.
void FrmInit::unload() {
    hide();
    deleteLater();
}

// Tells whether the key was used. Arrows, function keys and Shift alone carry no text and are left
// to the focused control.
bool FrmInit::keyPress(QKeyEvent* event) {
    // Only keys that give a character; Enter, Esc and space among them.
    if (event->text().isEmpty())
        return false;
    hide();
    return true;
}

// For keys sent to the window itself, which is not among the children its filter watches.
void FrmInit::keyPressEvent(QKeyEvent* event) {
    if (!keyPress(event))
        QWidget::keyPressEvent(event);
}

bool FrmInit::eventFilter(QObject* watched, QEvent* event) {
    // A used key is swallowed here, so Enter or Space with the focus on Command2 hides the splash
    // and does not end the program.
    if (event->type() == QEvent::KeyPress)
        return keyPress(static_cast<QKeyEvent*>(event));
    // The release ends a click. On other widgets, the buttons among them, it passes on untouched.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == m_frame1 || watched->objectName() == QLatin1String("Frame2"))) {
        frame1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
