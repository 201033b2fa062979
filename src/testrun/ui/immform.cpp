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

    resize(layout::rect(0, 0, 4680, 3195).size());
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
    // In twips: the picture 600 narrower and 500 lower than the window, the
    // button 50 above its bottom edge; never a negative size.
    const int w = width() - layout::px(600);
    const int h = height() - layout::px(500);
    m_image1->resize(std::max(0, w), std::max(0, h));
    m_command1->move(m_command1->x(), height() - m_command1->height() - layout::px(50));
    m_command1->raise();
}
