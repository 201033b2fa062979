#pragma once

#include <QPixmap>

// The program's own pictures, drawn rather than shipped.
namespace artwork {

// A test sheet with ticked answers: the main window's illustration.
QPixmap testSheet(const QSize& size);

// The product logo: a round badge with a tick.
QPixmap logo(const QSize& size);

} // namespace artwork
