/*
 * Copies the grid of the results window and prints it or draws it as preview pages. FillGrid()
 * takes the copy into m_source and the header, and mirrors the cells in the left-hand table;
 * cmdRefreshClick() and cmdPrintClick() both draw from that copy with ResultsPrint::draw(), one
 * onto a recording, the other onto the printer's surface. FillGrid() therefore comes first in
 * preview() and print(). The header's boxes are read again before each drawing, while the cells
 * stay as copied. Preview and printout share m_cTP, whose page breaks come back through
 * cTP_NewPage().
 */
#include "tableprint/ui/stampa.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "core/ui.h"
#include "review/ui/flexgrid.h"
#include "review/ui/risultati.h"
#include "tableprint/clstableprint.h"
#include "tableprint/recordingsurface.h"
#include "tableprint/tableprinterror.h"
#include "tableprint/ui/printer.h"
#include "tableprint/ui/printjob.h"
#include "tableprint/ui/printpreview.h"
#include "testrun/studentworkbook.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// The results grid as the copy reads it: texts and widths in twips.
class FlexGridSource : public GridSource {
public:
    // Keeps only a reference, so the grid has to outlive it; FillGrid() uses it as a temporary
    // within one call.
    explicit FlexGridSource(const FlexGrid& g) : m_g(g) {}
    int rows() const override { return m_g.rowCount(); }
    int cols() const override { return m_g.columnCount(); }
    int fixedRows() const override { return FlexGrid::kFixedRows; }
    QString text(int row, int col) const override { return m_g.text(row, col); }
    QFont cellFont(int row, int col) const override {
        QFont f = m_g.font();
        f.setBold(m_g.isBold(row, col));
        return f;
    }
    QImage picture(int, int) const override { return QImage(); }
    int colWidth(int col) const override { return m_g.colWidthTwips(col); }
    int colAlignment(int) const override { return 9; }
    bool mergeRow(int) const override { return false; }
    bool mergeCol(int) const override { return false; }
    int gridLineWidth() const override { return 1; }
    int rowHeightMin() const override { return 0; }

private:
    const FlexGrid& m_g;
};

QLabel* titleLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = layout::font(11.25, true);
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

} // namespace

Stampa::Stampa(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("Stampa"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("STAMPA RISULTATI TEST"));
    // The 120 and 435 twips taken off here are the ones resizeEvent() adds back. Qt holds the
    // resize event of a hidden window until it is shown, so resizeEvent() finds the grid and the
    // preview already made.
    resize(layout::px(10830 - 120), layout::px(7680 - 435));
    layout::centreOnScreen(this);

    layout::place(titleLabel(this, "Label1_0", QStringLiteral("Griglia Sorgente")), 120, 0, 1935,
                  375);
    auto* label2 = new QLabel(QStringLiteral("Pagine"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    layout::place(label2, 2280, 0, 615, 255);
    m_text1 = new QLineEdit(QStringLiteral("1"), this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(label2->text());
    layout::place(m_text1, 2880, 0, 375, 285);

    m_command1 = new CommandButton(QStringLiteral("&Chiudi"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    layout::place(m_command1, 3480, 0, 975, 375);
    m_cmdRefresh = new CommandButton(QStringLiteral("&Aggiorna"), this);
    m_cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    layout::place(m_cmdRefresh, 4680, 0, 855, 375);
    m_cmdPrint = new CommandButton(QStringLiteral("&Stampa..."), this);
    m_cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    layout::place(m_cmdPrint, 5760, 0, 855, 375);
    layout::place(titleLabel(this, "Label1_1", QStringLiteral("Anteprima di Stampa")), 6720, 0,
                  2295, 375);
    m_chkColWidth = new QCheckBox(QStringLiteral("Adatta &Colonne"), this);
    m_chkColWidth->setObjectName(QStringLiteral("chkColWidth"));
    layout::place(m_chkColWidth, 9120, 120, 1455, 195);

    m_fxgsrc = new QTableWidget(this);
    m_fxgsrc->setObjectName(QStringLiteral("fxgsrc"));
    m_fxgsrc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fxgsrc->setWordWrap(false);
    m_fxgsrc->horizontalHeader()->hide();
    m_fxgsrc->verticalHeader()->hide();
    m_fxgsrc->verticalHeader()->setDefaultSectionSize(m_fxgsrc->fontMetrics().height() + 4);
    m_fxgsrc->horizontalHeader()->setMinimumSectionSize(1);
    m_fxgsrc->setAccessibleName(QStringLiteral("Griglia Sorgente"));
    layout::place(m_fxgsrc, 120, 480, 4815, 6975);

    m_picScroll = new PrintPreview(this);
    m_picScroll->setObjectName(QStringLiteral("picScroll"));
    m_picScroll->viewport()->setObjectName(QStringLiteral("picTarget"));
    m_picScroll->verticalScrollBar()->setObjectName(QStringLiteral("vscScroll"));
    m_picScroll->horizontalScrollBar()->setObjectName(QStringLiteral("hscScroll"));
    m_picScroll->setAccessibleName(QStringLiteral("Anteprima di Stampa"));
    layout::place(m_picScroll, 6000, 480, 4695, 6975);

    connect(m_command1, &QPushButton::clicked, this, &Stampa::command1Click);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &Stampa::cmdRefreshClick);
    connect(m_cmdPrint, &QPushButton::clicked, this, &Stampa::cmdPrintClick);
    setTabOrder(m_command1, m_cmdRefresh);
    setTabOrder(m_cmdRefresh, m_cmdPrint);
    setTabOrder(m_cmdPrint, m_chkColWidth);
    setTabOrder(m_chkColWidth, m_picScroll);
    setTabOrder(m_picScroll, m_fxgsrc);

    // A4 portrait on whatever printer there is; with none, printing goes
    // to a PDF file.
    m_printer = printjob::a4Printer();

    // Needs m_printer, which the pages are made for, and gives pages() something to return before
    // the first redraw.
    setUpPreviewSurface();
    m_cTP = std::make_unique<clsTablePrint>();
    m_cTP->NewPage = [this](DrawSurface& o, bool& topSet, bool& cancel, qint32 last) {
        cTP_NewPage(o, topSet, cancel, last);
    };
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
Stampa::~Stampa() = default;

Stampa* Stampa::preview(App& app) {
    Stampa* w = app.forms().stampa();
    w->FillGrid();
    w->cmdRefreshClick();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void Stampa::print(App& app) {
    Stampa* w = app.forms().stampa();
    w->FillGrid();
    if (w->isVisible())
        w->cmdRefreshClick();
    w->cmdPrintClick();
}

// Replaces the recording with a new one for the printer as it is now and takes the pages off the
// view, which only holds a pointer to them. The view gets them back in cmdRefreshClick() once they
// are drawn.
void Stampa::setUpPreviewSurface() {
    m_pages = printjob::previewPages(m_printer.get(), ResultsPrint::gridFont());
    if (m_picScroll)
        m_picScroll->setPages(nullptr);
}

void Stampa::FillGrid() {
    auto* grid = qobject_cast<FlexGrid*>(m_app.state().PrintGrid.data());
    Risultati* results = m_app.forms().find<Risultati>();
    // A results window closed since it handed its grid over is not read.
    if (!grid || !results || grid->window() != results)
        return;
    m_source = ResultsPrint::fillGrid(FlexGridSource(*grid));
    m_results = results;
    m_header = results->printHeader();

    m_fxgsrc->clear();
    m_fxgsrc->setColumnCount(m_source.cols());
    m_fxgsrc->setRowCount(m_source.rows());
    QFont bold = m_fxgsrc->font();
    bold.setBold(true);
    for (int c = 0; c < m_source.cols(); ++c) {
        m_fxgsrc->setColumnWidth(c, layout::px(m_source.colWidth(c)));
        for (int r = 0; r < m_source.rows(); ++r) {
            const GridTable::Cell& cell = m_source.cell(r, c);
            // Plain empty cells get no item, so sourceGrid()->item() can be nullptr; an empty bold
            // cell still gets one.
            if (cell.text.isEmpty() && !cell.bold)
                continue;
            auto* item = new QTableWidgetItem(cell.text);
            if (cell.bold)
                item->setFont(bold);
            m_fxgsrc->setItem(r, c, item);
        }
    }
    if (m_source.rows() > 1 && m_source.cols() > 1)
        m_fxgsrc->setCurrentCell(1, 1);
}

void Stampa::takeHeaderTexts() {
    // The boxes as they are now, while the window whose grid was copied is open.
    Risultati* results = m_app.forms().find<Risultati>();
    // m_results turns null when its window is destroyed, and another results window may be open by
    // now; in both cases the texts taken earlier stay.
    if (!m_results || results != m_results)
        return;
    const ResultsPrint::Header now = results->printHeader();
    // Only these five fields are renewed; the rest of the header stays as it was when the grid was
    // copied.
    m_header.student = now.student;
    m_header.className = now.className;
    m_header.test = now.test;
    m_header.date = now.date;
    m_header.grade = now.grade;
}

void Stampa::cTP_NewPage(DrawSurface& objOutput, bool&, bool&, qint32) {
    // The printer ejects its page; the preview keeps one more page.
    objOutput.newPage();
}

void Stampa::cmdRefreshClick() {
    takeHeaderTexts();
    // Drawing starts on a new recording; going on with the old one would add pages behind the
    // earlier ones.
    setUpPreviewSurface();
    try {
        const qint32 last =
            ResultsPrint::draw(*m_cTP, m_source, m_header, *m_pages, m_chkColWidth->isChecked());
        m_text1->setText(QString::number(last));
    } catch (const TablePrintError& e) {
        m_app.ui().message(
            QStringLiteral("Impossibile preparare l'anteprima di stampa: %1.").arg(e.text()),
            QString(), Ui::Icon::Warning);
    }
    // Also reached after an error, so the view shows what was drawn up to then.
    m_picScroll->setPages(m_pages.get());
}

// The folder and the name are joined without a separator, so home() has to end in a slash: /prog/
// gives /prog/TEST/RIS/ when that folder exists, otherwise /prog/ itself.
QString Stampa::suggestedPdf() const {
    QString dir = m_app.home() + QStringLiteral("TEST/RIS/");
    if (!QFileInfo(dir).isDir())
        dir = m_app.home();
    // Named as the student's workbook beside it.
    return dir + StudentWorkbook::fileName(m_header.student) + QStringLiteral(".pdf");
}

// The printer may be null here; printjob::print() gets it as it is. The file name is set only for
// output to a PDF, at each click, because the student's name may have been corrected since.
void Stampa::cmdPrintClick() {
    takeHeaderTexts();
    if (m_printer) {
        m_printer->setDocName(m_header.student + QStringLiteral(" - ") + m_header.test);
        if (m_printer->pdfOutput())
            m_printer->setOutputFileName(suggestedPdf());
    }
    // The table is drawn afresh on the printer's surface, not replayed from the preview, with the
    // same copy and column setting.
    const qint32 last = printjob::print(m_app.ui(), m_printer.get(), [this](DrawSurface& surface) {
        return ResultsPrint::draw(*m_cTP, m_source, m_header, surface, m_chkColWidth->isChecked());
    });
    // 0 means nothing was printed: the page number and the preview stay.
    if (last == 0)
        return;
    m_text1->setText(QString::number(last));
    // The teacher may have picked other paper: the preview follows it.
    if (isVisible())
        cmdRefreshClick();
}

// With WA_DeleteOnClose set, closing also deletes the window and the copy it holds.
void Stampa::command1Click() { close(); }

void Stampa::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window's outer size in twips, as its layout was drawn.
    const int w = width() * 15 + 120;
    // A client area of 714 by 483 pixels gives w = 10830 and h = 7680: the grid becomes 4915 by
    // 6680 twips, the preview starts at 5915 and is 4415 wide. The floor of 600 keeps the sizes
    // from reaching zero or less in a small window.
    const int h = height() * 15 + 435;
    layout::place(m_fxgsrc, 120, 480, std::max(600, w / 2 - 500), std::max(600, h - 1000));
    layout::place(m_picScroll, w / 2 + 500, 480, std::max(600, w / 2 - 1000),
                  std::max(600, h - 1000));
}
