/*
 * Shows a copied table as preview pages and prints it from the same copy. setTable() stores the
 * grid and the PDF path and calls refresh(), which draws a new recording and hands it to the view;
 * the column box and a finished print job lead back to refresh(). Preview and printout both go
 * through printjob::drawTable() with m_table, m_grid and the state of the box, so only the surface
 * differs. pages() has nothing to return until setTable() has run once.
 */
#include "tableprint/ui/tablepreview.h"

#include "app/ui/commandbutton.h"
#include "app/ui/layout.h"
#include "core/ui.h"
#include "tableprint/clstableprint.h"
#include "tableprint/recordingsurface.h"
#include "tableprint/resultsprint.h"
#include "tableprint/tableprinterror.h"
#include "tableprint/ui/printer.h"
#include "tableprint/ui/printjob.h"
#include "tableprint/ui/printpreview.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

TablePreview::TablePreview(Ui& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_printer(printjob::a4Printer()),
      m_table(std::make_unique<clsTablePrint>()) {
    setObjectName(QStringLiteral("TablePreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Anteprima di Stampa"));
    // A page's width by most of its height, on the screen it opens on.
    QSize size(layout::px(9600), layout::px(12000));
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // A wish of 640 by 800 pixels on a free area of 1366 by 728 becomes 640 by 648; the 40 and
        // 80 pixels leave room around the window.
        size = size.boundedTo(room.size() - QSize(40, 80));
        setGeometry(
            QRect(QPoint(), size).translated(room.center() - QRect(QPoint(), size).center()));
    } else {
        resize(size);
    }

    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Pagine"), this);
    label->setObjectName(QStringLiteral("Label2"));
    m_pageCount = new QLineEdit(this);
    m_pageCount->setObjectName(QStringLiteral("Text1"));
    m_pageCount->setReadOnly(true);
    m_pageCount->setAccessibleName(label->text());
    m_pageCount->setMaximumWidth(layout::px(600));
    auto* print = new CommandButton(QStringLiteral("&Stampa..."), this);
    print->setObjectName(QStringLiteral("cmdPrint"));
    m_fitColumns = new QCheckBox(QStringLiteral("Adatta &Colonne"), this);
    m_fitColumns->setObjectName(QStringLiteral("chkColWidth"));
    m_fitColumns->setChecked(true);
    auto* close = new CommandButton(QStringLiteral("C&hiudi"), this);
    close->setObjectName(QStringLiteral("Command1"));
    row->addWidget(label);
    row->addWidget(m_pageCount);
    row->addSpacing(layout::px(240));
    row->addWidget(print);
    row->addWidget(m_fitColumns);
    row->addStretch();
    row->addWidget(close);
    top->addLayout(row);

    m_preview = new PrintPreview(this);
    m_preview->setObjectName(QStringLiteral("picScroll"));
    m_preview->setAccessibleName(QStringLiteral("Anteprima di Stampa"));
    top->addWidget(m_preview, 1);

    connect(print, &QPushButton::clicked, this, &TablePreview::cmdPrintClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Connected after setChecked(true), so that no redraw runs before the window has a table.
    connect(m_fitColumns, &QCheckBox::toggled, this, &TablePreview::refresh);
    setTabOrder(print, m_fitColumns);
    setTabOrder(m_fitColumns, close);
    setTabOrder(close, m_preview);
    m_preview->setFocus();
}

TablePreview::~TablePreview() = default;

void TablePreview::setTable(const GridTable& grid, const QString& docName, const QString& pdfPath) {
    m_grid = grid;
    m_pdfPath = pdfPath;
    if (m_printer)
        m_printer->setDocName(docName);
    setWindowTitle(QStringLiteral("Anteprima di Stampa - ") + docName);
    refresh();
}

void TablePreview::refresh() {
    // The view holds a bare pointer, and the assignment below deletes the recording it points to;
    // it has to let go first.
    m_preview->setPages(nullptr);
    m_pages = printjob::previewPages(m_printer.get(), m_grid.font());
    try {
        const qint32 last =
            printjob::drawTable(*m_table, m_grid, *m_pages, m_fitColumns->isChecked());
        m_pageCount->setText(QString::number(last));
    } catch (const TablePrintError& e) {
        // Otherwise the number of the drawing before would stand beside these pages.
        m_pageCount->clear();
        m_ui.message(
            QStringLiteral("Impossibile preparare l'anteprima di stampa: %1.").arg(e.text()),
            QString(), Ui::Icon::Warning);
    }
    m_preview->setPages(m_pages.get());
}

void TablePreview::cmdPrintClick() {
    // Set before each job, and only when the printer writes a PDF; the path has been waiting since
    // setTable().
    if (m_printer && m_printer->pdfOutput())
        m_printer->setOutputFileName(m_pdfPath);
    const qint32 last = printjob::print(m_ui, m_printer.get(), [this](DrawSurface& surface) {
        return printjob::drawTable(*m_table, m_grid, surface, m_fitColumns->isChecked());
    });
    // 0 means nothing was printed, so the pages and the scroll position stay; after a print,
    // refresh() starts again at the top.
    if (last == 0)
        return;
    // The teacher may have picked other paper: the preview follows it.
    refresh();
}

void TablePreview::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget window does not close on Escape by itself, as a QDialog does. Other keys go
    // on to the base class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
