#include "app/ui/layout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

namespace layout {

QFont font(double points, bool bold, bool italic) {
    QFont f = QApplication::font();
    // Liberation Sans keeps the widths of the faces these windows were drawn
    // with, so captions fit their controls; the system sans stands in for it
    // where it is missing. Where it is installed it is named alone: a second
    // family would have the font database sort every face's fallback fonts
    // before any text needs one. The list of installed families answers
    // without the alias matching hasFamily() would run through the font
    // configuration first.
    static const QString family = QStringLiteral("Liberation Sans");
    static const bool installed = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    if (installed)
        f.setFamilies({family});
    else
        f.setFamilies({family, QApplication::font().family()});
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QLabel* colouredLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                      const QColor& color) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(rect(left, top, width, height));
}

int widenToEntries(QComboBox* combo) {
    const QFontMetrics fm(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                       QStyle::SC_ComboBoxEditField, combo);
    // The edit, or the label of a plain combo box, keeps a little margin.
    constexpr int kTextMargin = 3;
    const int needed = widest + (combo->width() - field.width()) + 2 * kTextMargin;
    const int grow = std::max(0, needed - combo->width());
    if (grow > 0)
        combo->resize(combo->width() + grow, combo->height());
    // The list shows the names whole too, never shortened in their middle.
    QAbstractItemView* list = combo->view();
    list->setTextElideMode(Qt::ElideNone);
    list->setMinimumWidth(widest + 4 * kTextMargin + list->verticalScrollBar()->sizeHint().width());
    return grow;
}

void centreOnScreen(QWidget* window) {
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    QRect r(QPoint(), window->size());
    r.moveCenter(room.center());
    // A window larger than the screen keeps its top left corner on it.
    r.moveTopLeft(QPoint(std::max(r.left(), room.left()), std::max(r.top(), room.top())));
    window->move(r.topLeft());
}

int textRoom(const QLineEdit* box) {
    constexpr int kEditMargin = 2; // kept by QLineEdit on each side
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    const QMargins m = box->textMargins();
    return r.width() - m.left() - m.right() - 2 * kEditMargin;
}

} // namespace layout
