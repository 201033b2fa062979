#include "testrun/ui/immform.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/layout.h"
#include "testrun/ui/picture.h"

#include <QLabel>
#include <QResizeEvent>
#include <algorithm>

ImmForm::ImmForm(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("ImmForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Immagine"));

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFrameShape(QFrame::Box);
    m_image1->setScaledContents(true);
    layout::place(m_image1, 240, 240, 4215, 2295);

    m_command1 = new CommandButton(QStringLiteral("OK"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    layout::place(m_command1, 1680, 2640, 1455, 495);
    connect(m_command1, &QPushButton::clicked, this, &ImmForm::command1Click);
    setFocusProxy(m_command1);

    // Room for the picture as laid out above and the button's row below it.
    resize(layout::rect(0, 0, kMargin + 4215 + kMargin, 2640 + 495 + kBottomMargin).size());
    // Never so small that the button would have to cover the picture.
    setMinimumSize(m_command1->width() + 2 * layout::px(kMargin),
                   layout::px(kMargin + kGap + kBottomMargin) + m_command1->height());
}

void ImmForm::command1Click() { hide(); }

void ImmForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const SharedState& s = m_app.state();
    const QString& file = s.ImageFile.at(s.CurrentQuestion);
    if (!file.trimmed().isEmpty())
        m_image1->setPixmap(picture::load(s.TestDir, file));
    m_command1->setFocus();
}

void ImmForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The picture takes the window but for its margins and the button's row
    // below it, so "OK" never covers it; the button stays centred under it.
    // Never a negative size.
    const int margin = layout::px(kMargin);
    const int w = width() - 2 * margin;
    const int h =
        height() - margin - layout::px(kGap) - m_command1->height() - layout::px(kBottomMargin);
    m_image1->setGeometry(margin, margin, std::max(0, w), std::max(0, h));
    m_command1->move(std::max(0, (width() - m_command1->width()) / 2),
                     height() - m_command1->height() - layout::px(kBottomMargin));
}
