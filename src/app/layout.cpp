#include "app/layout.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace layout {

QFont font(double points, bool bold, bool italic) {
    QFont f = QApplication::font();
    // Liberation Sans keeps the widths of the faces these windows were drawn
    // with, so captions fit their controls; the system sans stands in for it.
    f.setFamilies({QStringLiteral("Liberation Sans"), QApplication::font().family()});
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

} // namespace layout
