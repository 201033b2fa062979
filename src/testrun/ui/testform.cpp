#include "testrun/ui/testform.h"

#include "app/secretstore.h"
#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/modal.h"
#include "core/numrules.h"
#include "core/ui.h"
#include "testrun/timelimit.h"
#include "testrun/ui/immform.h"
#include "testrun/ui/suggform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Where the window stands when not full screen, and its size.
constexpr QRect kPlace = layout::rect(3255, 2145, 9045, 7005);

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                  int h) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    layout::place(label, l, t, w, h);
    return label;
}

QLineEdit* makeBox(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    layout::place(box, l, t, w, h);
    return box;
}

CommandButton* makeButton(QWidget* parent, const char* name, const QString& caption, int l, int t,
                          int w, int h) {
    auto* b = new CommandButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    layout::place(b, l, t, w, h);
    return b;
}

QProgressBar* makeBar(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setTextVisible(false);
    bar->setRange(0, 1);
    bar->setValue(0);
    layout::place(bar, l, t, w, h);
    bar->hide();
    return bar;
}

void setForeground(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

// A typed answer number as a 16-bit answer: halves to even, and a number
// beyond the range stays beyond every answer, so the range check refuses it.
qint16 answerNumber(const QString& text) {
    const double n = numrules::roundHalfEven(numrules::leadingNumber(text));
    if (std::isnan(n))
        return 0;
    return qint16(std::clamp(n, -32768.0, 32767.0));
}

// One bar step up, never past the maximum; true when the bar is full.
bool step(QProgressBar* bar, QLineEdit* box) {
    const int v = std::min(std::max(bar->value(), bar->minimum()) + 1, bar->maximum());
    bar->setValue(v);
    box->setText(numrules::plainNumber(v));
    return v >= bar->maximum();
}

// A verdict or a score is read at a glance: a text wider than its box takes a
// smaller size of the box's font rather than losing its ends (in the points
// box, the scrolled text showed ".5" for 1.5 and for -0.5, and "0" for 10).
QFont fitting(QFont font, const QString& text, int width) {
    constexpr double kSmallest = 6;
    while (font.pointSizeF() > kSmallest && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.5));
    return font;
}

} // namespace

TestForm::TestForm(App& app)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_app(app) {
    setObjectName(QStringLiteral("TestForm"));
    setWindowTitle(QStringLiteral("TEST"));
    setGeometry(kPlace);
    setFont(layout::font(9.75));

    m_label7 = makeLabel(this, "Label7", QString(), 240, 0, 2052, 252);
    m_label7->setFrameShape(QFrame::Box);
    auto* label1 = makeLabel(this, "Label1", QStringLiteral("Domanda"), 3120, 0, 1332, 372);
    label1->setFont(layout::font(12, true));
    m_label16 = makeLabel(this, "Label16", QString(), 4560, 0, 1695, 255);
    m_label16->setAlignment(Qt::AlignCenter);
    m_label8 = makeLabel(this, "Label8", QString(), 6360, 0, 1095, 255);
    m_label2 = makeLabel(this, "Label2", QString(), 240, 360, 6495, 1095);
    m_label2->setFrameShape(QFrame::Box);
    m_label2->setWordWrap(true);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Bank texts are shown as typed: "<b>" in a question is not markup.
    m_label2->setTextFormat(Qt::PlainText);
    m_image1 = makeLabel(this, "Image1", QString(), 6960, 360, 1575, 1095);
    m_image1->setScaledContents(true);

    m_progressBar2 = makeBar(this, "ProgressBar2", 240, 1560, 7695, 255);
    m_text3 = makeBox(this, "Text3", 8160, 1545, 375, 285);
    m_text3->setFont(layout::font(8.25));
    m_text3->setReadOnly(true);
    m_text3->hide();
    m_label9 = makeLabel(this, "Label9", QStringLiteral("min"), 8640, 1560, 375, 255);
    m_label9->hide();

    m_imm = makeButton(this, "Imm", QStringLiteral("Immag"), 960, 1920, 735, 375);
    m_prec = makeButton(this, "Prec", QStringLiteral("<"), 1920, 1920, 495, 375);
    m_prec->hide();
    m_succ = makeButton(this, "Succ", QStringLiteral(">"), 2520, 1920, 495, 375);
    auto* label3 =
        makeLabel(this, "Label3", QStringLiteral("Risposte Possibili"), 3360, 1920, 2535, 375);
    QFont underlined = layout::font(9.75, true);
    underlined.setUnderline(true);
    label3->setFont(underlined);
    label3->setFrameShape(QFrame::Box);
    label3->setAlignment(Qt::AlignCenter);
    label3->setAutoFillBackground(true);
    {
        QPalette pal = label3->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Inactive, QPalette::Mid));
        pal.setColor(QPalette::WindowText, Qt::red);
        label3->setPalette(pal);
    }
    m_sug = makeButton(this, "Sug", QStringLiteral("Sugg"), 6240, 1920, 975, 375);
    m_fine = makeButton(this, "Fine", QStringLiteral("&F I N E"), 7440, 1920, 1095, 372);

    m_options = new QButtonGroup(this);
    for (int i = 0; i < kRows; ++i) {
        const int top = 2400 + 720 * i;
        auto* number = makeLabel(this, "", QString::number(i + 1), 120, top, 495, 375);
        number->setObjectName(QStringLiteral("Label4(%1)").arg(i));
        number->setFont(layout::font(12, true));
        number->setAlignment(Qt::AlignCenter);
        setForeground(number, QColor(0, 0xC0, 0));
        m_label4[i] = number;

        auto* option = new QRadioButton(this);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        option->setAccessibleName(QStringLiteral("Risposta %1").arg(i + 1));
        layout::place(option, 600, top, 252, 252);
        m_options->addButton(option, i);
        m_option1[i] = option;

        auto* text = new QTextEdit(this);
        text->setObjectName(QStringLiteral("TextDom(%1)").arg(i));
        text->setReadOnly(true);
        text->setAcceptRichText(false);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        text->setFocusPolicy(Qt::NoFocus);
        text->setPlainText(QStringLiteral("Testo Domanda\n"));
        layout::place(text, 960, top, 7575, 495);
        text->viewport()->installEventFilter(this);
        m_textDom[i] = text;
    }
    connect(m_options, &QButtonGroup::idClicked, this, &TestForm::option1Click);

    m_text4 = makeBox(this, "Text4", 8760, 5280, 255, 375);
    m_text4->setAccessibleName(QStringLiteral("Risposta"));
    m_text4->hide();

    m_progressBar1 = makeBar(this, "ProgressBar1", 240, 5880, 7695, 255);
    m_text2 = makeBox(this, "Text2", 8160, 5865, 375, 285);
    m_text2->setFont(layout::font(8.25));
    m_text2->setReadOnly(true);
    m_text2->hide();
    m_label10 = makeLabel(this, "Label10", QStringLiteral("sec"), 8640, 5880, 375, 255);
    m_label10->hide();

    m_text1 = makeBox(this, "Text1", 240, 6360, 255, 492);
    m_text1->setAlignment(Qt::AlignCenter);
    m_text1->setFont(layout::font(12, true));
    m_text1->setAccessibleName(QStringLiteral("Numero della risposta"));
    m_ok = makeButton(this, "OK", QStringLiteral("&OK"), 600, 6360, 972, 492);
    m_ok->setFont(layout::font(9.75, true));
    m_ok->installEventFilter(this);
    m_label14 = makeLabel(this, "Label14", QString(), 1680, 6360, 1095, 495);
    m_label14->setFrameShape(QFrame::Box);
    m_label14->setAlignment(Qt::AlignCenter);
    // The verdict keeps clear of the box's edges.
    m_label14->setMargin(kVerdictMargin);
    m_label14->setFont(fitting(layout::font(12, true), QStringLiteral("ERRORE!"),
                               m_label14->contentsRect().width() - 2 * kVerdictMargin));
    m_label14->setAutoFillBackground(true);
    m_label6 = makeLabel(this, "Label6", QString(), 2880, 6360, 255, 495);
    m_label6->setFrameShape(QFrame::Box);
    m_label6->setAlignment(Qt::AlignCenter);
    m_label6->setFont(layout::font(12, true));
    m_label15 = makeLabel(this, "Label15", QString(), 3240, 6360, 5295, 495);
    m_label15->setFrameShape(QFrame::Box);
    m_label15->setTextFormat(Qt::PlainText);
    m_text5 = makeBox(this, "Text5", 8640, 6360, 255, 492);
    m_text5->setAlignment(Qt::AlignCenter);
    m_text5->setFont(layout::font(12, true));
    m_text5->setReadOnly(true);
    m_text5->setFocusPolicy(Qt::NoFocus);
    // It shows a number and never a caret: the edit's own margins go to the number.
    m_text5->setTextMargins(-2, 0, -2, 0);
    connect(m_text5, &QLineEdit::textChanged, this, &TestForm::fitPoints);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(kQuestionTickMs);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(kTestTickMs);

    connect(m_text1, &QLineEdit::textChanged, this, &TestForm::text1Change);
    // Enter confirms from either answer box, as from OK.
    connect(m_text1, &QLineEdit::returnPressed, this, &TestForm::okClick);
    connect(m_text4, &QLineEdit::returnPressed, this, &TestForm::okClick);
    connect(m_ok, &QPushButton::clicked, this, &TestForm::okClick);
    connect(m_imm, &QPushButton::clicked, this, &TestForm::immClick);
    connect(m_sug, &QPushButton::clicked, this, &TestForm::sugClick);
    connect(m_fine, &QPushButton::clicked, this, &TestForm::fineClick);
    connect(m_prec, &QPushButton::clicked, this, &TestForm::precClick);
    connect(m_succ, &QPushButton::clicked, this, &TestForm::succClick);
    connect(m_timer1, &QTimer::timeout, this, &TestForm::timer1Timer);
    connect(m_timer2, &QTimer::timeout, this, &TestForm::timer2Timer);

    // Every option stands in the chain in its row's order, or Tab would come
    // back from "&F I N E" to the second answer rather than to the answer box.
    setTabOrder(m_text4, m_text1);
    setTabOrder(m_text1, m_ok);
    QWidget* previous = m_ok;
    for (QRadioButton* o : m_option1) {
        setTabOrder(previous, o);
        previous = o;
    }
    setTabOrder(previous, m_sug);
    setTabOrder(m_sug, m_imm);
    setTabOrder(m_imm, m_fine);

    // Load: the weight line shows or not by the setting of this moment.
    m_label8->setVisible(m_app.state().ShowWeight == 1);

    // What a full-screen test enlarges: every control, as laid out above.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        m_placed.push_back({w, w->geometry(), w->font()});
}

QSize TestForm::baseSize() { return kPlace.size(); }

double TestForm::fullScreenScale(const QSize& screen, const QSize& window) {
    if (screen.isEmpty() || window.isEmpty())
        return 1;
    const double k = std::min(double(screen.width()) / window.width(),
                              double(screen.height()) / window.height());
    return std::max(1.0, k);
}

void TestForm::setFullScreenTest(bool on) {
    if (!on && !m_fullScreen)
        return;
    m_fullScreen = on;
    // Changing the flags hides a window: the test shows it again.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (!on) {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        setGeometry(kPlace);
        arrangeFor(size());
        return;
    }
    // The screen the teacher starts the test on.
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
    arrangeFor(size());
}

QFont TestForm::scaled(QFont font) const {
    if (m_scale == 1)
        return font;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * m_scale);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * m_scale));
    return font;
}

void TestForm::arrangeFor(const QSize& room) {
    const QSize base = baseSize();
    m_scale = m_fullScreen ? fullScreenScale(room, base) : 1.0;
    const double k = m_scale;
    auto at = [k](int v) { return qRound(v * k); };
    // Centred: the margins left by the screen's other proportion go to both sides.
    const QPoint offset = m_fullScreen ? QPoint(std::max(0, room.width() - at(base.width())) / 2,
                                                std::max(0, room.height() - at(base.height())) / 2)
                                       : QPoint();
    for (const Placed& p : m_placed) {
        if (!p.widget)
            continue;
        const QRect& r = p.rect;
        // The edges are scaled, not the sizes: controls that touch still
        // touch, and none takes a pixel of its neighbour.
        p.widget->setGeometry(
            QRect(QPoint(at(r.left()), at(r.top())),
                  QPoint(at(r.left() + r.width()) - 1, at(r.top() + r.height()) - 1))
                .translated(offset));
        p.widget->setFont(scaled(p.font));
    }
    // The open answer stands over the first answer row.
    if (!m_text4->isHidden())
        m_text4->setGeometry(m_textDom[0]->geometry());
    // The option buttons' circles grow with their rows.
    for (QRadioButton* o : m_option1)
        o->setStyleSheet(k == 1 ? QString()
                                : QStringLiteral("QRadioButton::indicator { width: %1px; "
                                                 "height: %1px; }")
                                      .arg(std::max(1, o->height() - 4)));
    fitPoints();
}

void TestForm::fitPoints() {
    m_text5->setFont(
        fitting(scaled(layout::font(12, true)), m_text5->text(), layout::textRoom(m_text5)));
    m_text5->setCursorPosition(0); // a number still too wide keeps its sign and first digits
}

void TestForm::keepOnTop(QWidget* window) const {
    if (window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != m_fullScreen)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, m_fullScreen);
}

void TestForm::setStudentName(const QString& name) { m_label7->setText(name); }

void TestForm::setTimeControl(bool on) {
    for (QProgressBar* bar : {m_progressBar1, m_progressBar2}) {
        bar->setVisible(on);
        bar->setEnabled(on);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_text2, m_text3, m_label9, m_label10})
        w->setVisible(on);
    if (!on) {
        m_timer1->stop();
        m_timer2->stop();
        return;
    }
    const SharedState& s = m_app.state();
    // The limits were checked when they were set; a bar always counts to 1 at least.
    m_progressBar1->setMaximum(TimeLimit::fromValue(s.MaxQuestionSeconds).value_or(1));
    m_progressBar2->setMaximum(TimeLimit::fromValue(s.MaxTestMinutes).value_or(1));
    // Outside a test nothing is timed; a full bar has nothing left to count.
    if (m_testRunning && m_progressBar1->value() < m_progressBar1->maximum() &&
        !m_timer1->isActive())
        m_timer1->start();
    if (m_testRunning && m_progressBar2->value() < m_progressBar2->maximum() &&
        !m_timer2->isActive())
        m_timer2->start();
}

void TestForm::setTestRunning(bool running) {
    m_testRunning = running;
    if (!running) {
        m_timer1->stop();
        m_timer2->stop();
    }
}

void TestForm::setAnswersLocked(bool locked) {
    m_locked = locked;
    for (QRadioButton* o : m_option1)
        o->setEnabled(!locked);
    m_text1->setReadOnly(locked);
    m_text4->setReadOnly(locked);
}

void TestForm::setRowVisible(int i, bool visible) {
    m_label4.at(i)->setVisible(visible);
    m_option1.at(i)->setVisible(visible);
    m_textDom.at(i)->setVisible(visible);
}

void TestForm::clearOptions() {
    // An exclusive group cannot be emptied by unchecking its checked button.
    m_options->setExclusive(false);
    for (QRadioButton* o : m_option1)
        o->setChecked(false);
    m_options->setExclusive(true);
}

void TestForm::selectOption(int i) {
    QRadioButton* o = m_option1.at(i);
    if (o->isChecked())
        return;
    o->setChecked(true);
    option1Click(i);
}

void TestForm::showPicture(const QPixmap& picture) {
    m_image1->setPixmap(picture);
    m_image1->setVisible(!picture.isNull());
}

void TestForm::showOpenAnswerBox() {
    m_text4->setGeometry(m_textDom[0]->geometry());
    m_text4->clear();
    m_text4->show();
}

void TestForm::resetQuestionTime() {
    m_progressBar1->setValue(m_progressBar1->minimum());
    m_text2->setText(QStringLiteral("0"));
}

void TestForm::resetTestTime() {
    m_progressBar2->setValue(m_progressBar2->minimum());
    m_text3->setText(QStringLiteral("0"));
}

void TestForm::continueTestTime(int minutesUsed, int msIntoMinute) {
    const int used = std::clamp(minutesUsed, m_progressBar2->minimum(), m_progressBar2->maximum());
    m_progressBar2->setValue(used);
    m_text3->setText(numrules::plainNumber(used));
    m_timer2->start(kTestTickMs - std::clamp(msIntoMinute, 0, kTestTickMs - 1));
}

void TestForm::setVerdictColour(const QColor& colour) {
    QPalette pal = m_label14->palette();
    pal.setColor(QPalette::Window, colour);
    // Black or white, whichever reads better on the colour: black on the
    // red of "ERRORE!" is too dark to read from the back of a classroom.
    const double onBlack = contrastRatio(colour, Qt::black);
    const double onWhite = contrastRatio(colour, Qt::white);
    pal.setColor(QPalette::WindowText, onBlack >= onWhite ? QColor(Qt::black) : QColor(Qt::white));
    m_label14->setPalette(pal);
}

double TestForm::contrastRatio(const QColor& a, const QColor& b) {
    // Relative luminance and contrast as the accessibility guidelines define them.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

void TestForm::resetVerdictColour() {
    setVerdictColour(QApplication::palette().color(QPalette::Button));
}

int TestForm::answerCount() const {
    const SharedState& s = m_app.state();
    return std::clamp(int(s.AnswerCount.at(s.CurrentQuestion).toInt16()), 0, kRows);
}

void TestForm::setText1Silently(const QString& text) {
    const QSignalBlocker block(m_text1);
    m_text1->setText(text);
}

void TestForm::option1Click(int i) {
    if (m_locked)
        return;
    SharedState& s = m_app.state();
    const int q = s.CurrentQuestion;
    s.GivenAnswer.at(q) = qint16(i + 1);
    setText1Silently(QString::number(i + 1));
    // A hidden row has no answer of this question to show.
    m_label15->setText(i < answerCount() ? s.AnswerText.at(q).at(i + 1) : QString());
}

void TestForm::textDomClick(int i) {
    if (m_locked)
        return;
    m_app.state().GivenAnswer.at(m_app.state().CurrentQuestion) = qint16(i + 1);
    selectOption(i);
    setText1Silently(QString::number(i + 1));
}

void TestForm::text1Change() {
    if (m_locked)
        return;
    SharedState& s = m_app.state();
    const qint16 n = answerNumber(m_text1->text());
    s.GivenAnswer.at(s.CurrentQuestion) = n;
    if (n >= 1 && n <= kRows) {
        QRadioButton* o = m_option1.at(n - 1);
        if (!o->isChecked()) {
            o->setChecked(true);
            // Its Click, without rewriting the box being typed in.
            s.GivenAnswer.at(s.CurrentQuestion) = n;
            m_label15->setText(n <= answerCount() ? s.AnswerText.at(s.CurrentQuestion).at(n)
                                                  : QString());
        }
    } else {
        // No row has that number: no row stays chosen, so what is seen is what counts.
        clearOptions();
        m_label15->clear();
    }
}

void TestForm::okKeyPress(const QString& text) {
    if (m_locked || text.isEmpty())
        return;
    const int k = text.at(0).unicode() - 48;
    if (k > 0 && k <= answerCount()) {
        m_option1.at(k - 1)->setChecked(true);
        option1Click(k - 1);
    }
}

void TestForm::okClick() {
    m_image1->hide();
    m_imm->hide();
    m_sug->hide();
    m_prec->hide();
    m_succ->hide();
    hide();
    m_timer1->stop();
}

// Back from the picture or the hint, the keys answer the question again, not
// the button that opened them: a digit and Enter would ask for the hint anew.
void TestForm::immClick() {
    // Over a full-screen test, or the picture would open behind it.
    keepOnTop(m_app.forms().immForm());
    showModal(m_app.forms().immForm());
    focusAnswer();
}

void TestForm::sugClick() {
    if (m_app.ui().askOkCancel(QStringLiteral(
            "La visualizzazione del suggerimento abbassa il punteggio della risposta"))) {
        m_app.state().HintUsed = NumText::boolean(true);
        emit hintTaken();
        keepOnTop(m_app.forms().suggForm());
        showModal(m_app.forms().suggForm());
    }
    focusAnswer();
}

void TestForm::fineClick() {
    if (!m_app.ui().askYesNo(QStringLiteral("Confermi uscita dal test?")))
        return;
    endTest();
}

void TestForm::endTest() {
    m_timer1->stop();
    m_timer2->stop();
    hide();
    m_app.state().EndTestRequested = 1;
}

void TestForm::precClick() {
    m_app.state().GoBack = NumText::boolean(true);
    m_ok->setFocus();
    hide();
}

void TestForm::succClick() {
    m_app.state().GoForward = NumText::boolean(true);
    m_ok->setFocus();
    hide();
}

void TestForm::timer1Timer() {
    if (!step(m_progressBar1, m_text2))
        return;
    m_timer1->stop();
    m_app.state().QuestionTimeUp = NumText::boolean(true);
    okClick();
}

void TestForm::timer2Timer() {
    m_timer2->setInterval(kTestTickMs); // after the first step of a resumed test
    if (!step(m_progressBar2, m_text3))
        return;
    m_timer2->stop();
    m_app.state().EndTestRequested = 1;
    fineClick();
}

void TestForm::formActivate() {
    setTimeControl(m_app.state().TimeControl == 1);
    focusAnswer();
}

void TestForm::focusAnswer() {
    if (m_text4->isVisible() && !m_locked)
        m_text4->setFocus();
    else
        m_ok->setFocus();
}

void TestForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    formActivate();
}

void TestForm::closeEvent(QCloseEvent* event) {
    // Only OK, "&F I N E" and the timers leave a question; a full-screen
    // test also ends from its close box and Alt+F4, but only for the
    // teacher.
    event->ignore();
    if (!m_fullScreen || !m_testRunning || !isVisible() || m_askingUnlock)
        return;
    m_askingUnlock = true;
    // Typed in front of the student: hidden.
    const std::optional<QString> word =
        m_app.ui().inputBox(QStringLiteral("Chiusura del test.\nParola di sblocco del professore:"),
                            QString(), QString(), Ui::Echo::Password);
    m_askingUnlock = false;
    // Cancelled or left empty: the test goes on.
    if (!word || word->isEmpty())
        return;
    if (!m_app.secrets().checkUnlockWord(*word)) {
        m_app.ui().message(QStringLiteral("Parola di sblocco errata"), QString(),
                           Ui::Icon::Warning);
        return;
    }
    // As "&F I N E": the question on screen is left unanswered.
    endTest();
}

void TestForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fullScreen)
        arrangeFor(event->size());
}

bool TestForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ok && event->type() == QEvent::KeyPress) {
        okKeyPress(static_cast<QKeyEvent*>(event)->text());
        return false; // the key goes on to the button
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kRows; ++i)
            if (watched == m_textDom[i]->viewport())
                textDomClick(i);
    }
    return QWidget::eventFilter(watched, event);
}
