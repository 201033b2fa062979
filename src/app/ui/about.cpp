/*
 * Builds a fixed-size information box and opens the system facts or the manual from its buttons.
 * The constructor lays out all the widgets by hand and connects the buttons to the slots; showBox
 * gets the box from the window registry and runs it modally. OK, Esc and Enter hide the box
 * instead of closing it, so they do not trigger its deletion on close. The system facts are
 * collected anew at each request, before their window is asked for.
 */
#include "app/ui/about.h"

#include "app/credits.h"
#include "app/systemfacts.h"
#include "app/ui/app.h"
#include "app/ui/artwork.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/manuale.h"
#include "app/ui/modal.h"
#include "app/ui/sysinfo.h"
#include "core/ui.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace {

// Wrapping lets a long text break within the width that layout::place gives the label afterwards.
QLabel* centred(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                const QColor& color) {
    QLabel* l = layout::colouredLabel(parent, name, text, font, color);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QFrame* line(QWidget* parent, const QString& name, const QColor& color, int top, int height) {
    auto* l = new QFrame(parent);
    l->setObjectName(name);
    // A child widget does not paint its palette's Window colour by itself; without this the line
    // would not show.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, color);
    l->setPalette(pal);
    // Left, top and width go through layout::px, but height is used as it is, in pixels. The right
    // end, 225 + 5280 = 5505, is also that of the buttons, 4245 + 1260.
    l->setGeometry(layout::px(225), layout::px(top), layout::px(5280), height);
    return l;
}

} // namespace

// Positions and sizes are given in layout units, which the layout functions convert. Labels are
// placed one by one with no layout manager, so changing one size moves nothing else.
About::About(App& app)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_app(app) {
    setObjectName(QStringLiteral("About"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Taller than the three rows of buttons need, for "&Manuale" under them.
    setGeometry(layout::rect(4410, 4065, 5730, 4125));
    // Must follow setGeometry, since it freezes the size set there.
    setFixedSize(size());

    // The load: caption, title and release from the program itself.
    setWindowTitle(QStringLiteral("Informazioni su ") + credits::productTitle());

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setToolTip(QStringLiteral("Verifex - Gestione Test"));
    layout::place(image1, 240, 240, 720, 720);
    // The logo is requested at the label's own size, so the label has to be placed first; the same
    // holds for Image2.
    image1->setPixmap(artwork::logo(image1->size()));

    auto* title = centred(this, QStringLiteral("lblTitle"), credits::productTitle(),
                          layout::font(14.25), Qt::red);
    layout::place(title, 1050, 240, 3885, 480);

    auto* version = centred(this, QStringLiteral("lblVersion"),
                            QStringLiteral("Release %1.%2.%3")
                                .arg(credits::versionMajor())
                                .arg(credits::versionMinor())
                                .arg(credits::versionRevision()),
                            layout::font(9.75, true), QColor(0, 128, 0));
    layout::place(version, 1050, 780, 3885, 285);

    auto* description = centred(this, QStringLiteral("lblDescription"), credits::description(),
                                layout::font(9.75), palette().color(QPalette::WindowText));
    layout::place(description, 1050, 1125, 3885, 330);

    auto* image2 = new QLabel(this);
    image2->setObjectName(QStringLiteral("Image2"));
    layout::place(image2, 360, 1560, 480, 480);
    image2->setPixmap(artwork::logo(image2->size()));

    auto* label1 = centred(this, QStringLiteral("Label1"), credits::authorLine(),
                           layout::font(8.25, true), QColor(0, 0, 128));
    layout::place(label1, 1050, 1620, 3885, 360);

    // A grey line over a white one two units wide: a sunken separator.
    line(this, QStringLiteral("Line1(0)"), QColor(128, 128, 128), 2310, 1);
    line(this, QStringLiteral("Line1(1)"), Qt::white, 2325, 2);

    auto* disclaimer =
        layout::colouredLabel(this, QStringLiteral("lblDisclaimer"), credits::disclaimer(),
                              layout::font(8.25), palette().color(QPalette::WindowText));
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ends at 255 + 3870 = 4125, which leaves 120 units before the buttons at 4245.
    layout::place(disclaimer, 255, 2505, 3870, 1050);

    m_cmdOK = new CommandButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    layout::place(m_cmdOK, 4245, 2625, 1260, 345);
    connect(m_cmdOK, &QPushButton::clicked, this, &About::cmdOKClick);

    auto* sysInfo = new CommandButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    layout::place(sysInfo, 4245, 3075, 1260, 345);
    connect(sysInfo, &QPushButton::clicked, this, &About::cmdSysInfoClick);

    auto* manual = new CommandButton(QStringLiteral("&Manuale"), this);
    manual->setObjectName(QStringLiteral("cmdManuale"));
    manual->setToolTip(QStringLiteral("Il manuale dell'insegnante"));
    // The buttons stand 450 units apart, at 2625, 3075 and 3525. This one ends at 3870, within the
    // box's height of 4125.
    layout::place(manual, 4245, 3525, 1260, 345);
    connect(manual, &QPushButton::clicked, this, &About::cmdManualeClick);

    setTabOrder(m_cmdOK, sysInfo);
    setTabOrder(sysInfo, manual);
    m_cmdOK->setFocus();
}

void About::showBox(App& app) {
    About* box = app.forms().form<About>();
    // The constructor sets the focus only once; setting it here as well puts it on OK even if the
    // registry returns a box that was hidden with another button focused.
    box->m_cmdOK->setFocus();
    showModal(box);
}

void About::cmdOKClick() { hide(); }

void About::cmdSysInfoClick() { StartSysInfo(); }

void About::cmdManualeClick() {
    // The box is modal: it makes way for the manual, which stays open
    // beside the program.
    hide();
    // A path that was set wins even when it is empty, because the optional tells "set to empty"
    // from "never set"; only the latter looks for an installed manual.
    Manuale::open(m_app, m_manualPath ? *m_manualPath : Manuale::find());
}

void About::StartSysInfo() {
    const SystemFacts facts = SystemFacts::collect(m_app.home(), m_systemRoot);
    // Architecture, screen and program facts may be there even now, but without any machine fact
    // the message replaces the whole window.
    if (!facts.machineRead) {
        m_app.ui().message(
            QStringLiteral("Le informazioni sul sistema non sono attualmente disponibili."),
            QString(), Ui::Icon::Information);
        return;
    }
    QPointer<SysInfo> window = m_app.forms().form<SysInfo>();
    window->setFacts(facts);
    showModal(window);
}

void About::keyPressEvent(QKeyEvent* event) {
    // "OK" answers Esc, and Enter unless another button has the focus (that
    // button takes its own Enter).
    switch (event->key()) {
    // The box is a plain QWidget, not a QDialog, so Qt supplies no Esc or default-button handling.
    // Clicking the button in code takes the same path as the mouse, through cmdOKClick.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_cmdOK->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
