#include "app/ui/appsetup.h"

#include "app/ui/layout.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

namespace {

// The window icon at the size title bars and window lists show; the desktop
// takes the larger sizes from the installed icons its desktop file names.
// Read as the PNG it is, so no image format plugin is loaded to guess it.
QIcon windowIcon() {
    QImageReader reader(QStringLiteral(":/verifex.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

} // namespace

void setUpApplication(QTranslator& italian) {
    QApplication::setApplicationName(QStringLiteral("verifex"));
    QApplication::setWindowIcon(windowIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("verifex"));
    if (italian.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&italian);
    QApplication::setFont(layout::font(8.25));
}
