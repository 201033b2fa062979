#include "review/ui/lista.h"

#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "review/reviewtable.h"
#include "review/ui/flexgrid.h"

#include <algorithm>

Lista::Lista(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Lista"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Lista Domande e Risposte"));
    setGeometry(layout::rect(2850, 2340, 9500, 5280));

    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    placeGrid();
    m_grid->setTable(ReviewTable::questionList(m_app.state()));
}

Lista* Lista::open(App& app) {
    Lista* l = app.forms().lista();
    l->show();
    l->raise();
    l->activateWindow();
    return l;
}

// 9000 x 5000 at 240,360, but never past the window's bottom edge, so the
// last rows and the scroll bar stay in reach; a larger window shows more.
void Lista::placeGrid() {
    const QRect r = layout::rect(240, 360, 9000, 5000);
    const int bottomRoom = height() - r.top() - layout::px(120);
    m_grid->setGeometry(r.left(), r.top(), std::max(r.width(), width() - 2 * r.left()),
                        std::max(layout::px(600), bottomRoom));
}

void Lista::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeGrid();
}
