#include "app/layout.h"

#include <QApplication>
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

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(rect(left, top, width, height));
}

} // namespace layout
