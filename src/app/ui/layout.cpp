#include "app/ui/layout.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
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

} // namespace layout
