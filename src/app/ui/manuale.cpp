/*
 * Finds the manual on disk and shows it in a text browser window. places() gives the candidate
 * paths and find() picks the first that is a file. open() loads the path it is given and shows the
 * window only if load() succeeds; otherwise it closes the window and a message lists where the
 * manual was sought.
 */
#include "app/ui/manuale.h"

#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "core/ui.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

const QString Manuale::kFile = QStringLiteral("manuale.md");

Manuale::Manuale(App&) : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("Manuale"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Manuale di Verifex"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtManuale"));
    // Links to pages on the web go to the browser; the manual's own stay here.
    m_browser->setOpenExternalLinks(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_browser);
    resize(layout::px(11000), layout::px(9000));
}

QStringList Manuale::places() {
    const QString bin = QCoreApplication::applicationDirPath();
    // The order counts: find() stops at the first hit, so the copy reached from the program's
    // folder wins over the one in the sources.
    return {bin + QStringLiteral("/" VERIFEX_MANUAL_FROM_BIN "/") + kFile,
            QStringLiteral(VERIFEX_SOURCE_DOCS "/") + kFile};
}

QString Manuale::find(const QStringList& places) {
    for (const QString& p : places)
        if (QFileInfo(p).isFile())
            return QFileInfo(p).absoluteFilePath();
    return QString();
}

bool Manuale::load(const QString& path) {
    if (!QFileInfo(path).isFile())
        return false;
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    // A file that yields no text counts as a failure, so open() gives its message instead of
    // showing a blank window.
    return !m_browser->toPlainText().isEmpty();
}

void Manuale::open(App& app, const QString& path) {
    Manuale* w = app.forms().form<Manuale>();
    if (path.isEmpty() || !w->load(path)) {
        // The window is fetched before the path is checked, so a failure has to close it;
        // WA_DeleteOnClose then deletes it.
        w->close();
        QStringList where = path.isEmpty() ? places() : QStringList{path};
        app.ui().message(QStringLiteral("Il manuale non è installato su questo computer.\n"
                                        "È stato cercato in:\n%1\n\nIl manuale è il file %2 "
                                        "della cartella docs di Verifex.")
                             .arg(where.join(u'\n'), kFile),
                         QString(), Ui::Icon::Information);
        return;
    }
    layout::centreOnScreen(w);
    w->show();
    w->raise();
    w->activateWindow();
}
