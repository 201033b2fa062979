#include "app/appsetup.h"

#include "app/layout.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setUpApplication(QTranslator& italian) {
    QApplication::setApplicationName(QStringLiteral("verifex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/verifex.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("verifex"));
    if (italian.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&italian);
    QApplication::setFont(layout::font(8.25));
}
