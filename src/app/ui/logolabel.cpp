/*
 * Paints a logo pixmap that is made on demand and kept until the label's size changes.
 */
#include "app/ui/logolabel.h"

#include "app/ui/artwork.h"

#include <QPainter>
#include <QStyle>

LogoLabel::LogoLabel(QWidget* parent) : QLabel(parent) {}

const QPixmap& LogoLabel::logo() {
    // The null test covers the first call, the size test a resize since.
    if (m_logo.isNull() || m_logo.size() != size())
        m_logo = artwork::logo(size());
    return m_logo;
}

void LogoLabel::paintEvent(QPaintEvent*) {
    // As a label draws a pixmap of its own.
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemPixmap(&painter, contentsRect(),
                            QStyle::visualAlignment(layoutDirection(), alignment()), logo());
}
