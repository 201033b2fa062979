/*
 * Keeps chosen rows and columns of a table in view by laying up to three extra table views over
 * it. set() records the ranges, creates the views they need and calls refresh(), which copies line
 * sizes and hidden lines and ends in place() for the geometry. Later changes of section size come
 * back to refresh() through refreshLater(), while a resize or show of the table needs only
 * place(). Scroll bar connections keep the top pane in step sideways and the left pane in step
 * vertically.
 */
#include "sheet/ui/frozenpanes.h"

#include "sheet/ui/sheettable.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

FrozenPanes::FrozenPanes(QTableView* table)
    : QObject(table), m_table(table), m_viewport(table->viewport()) {
    // place() reads the geometry of both the table and its viewport, so both are watched. The
    // panes are not, so moving them does not call the filter again.
    m_viewport->installEventFilter(this);
    m_table->installEventFilter(this);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            &FrozenPanes::refreshLater);
    connect(m_table->verticalHeader(), &QHeaderView::sectionResized, this,
            &FrozenPanes::refreshLater);
}

void FrozenPanes::refreshLater() {
    // Many lines change size at once (a zoom, a sheet shown): one refresh.
    if (m_pending || (m_rows <= 0 && m_columns <= 0))
        return;
    // Set until the queued refresh starts; further calls in the meantime return above.
    m_pending = true;
    // With this object as the timer's context, the call is dropped if the object is destroyed
    // first. The flag is cleared before refresh() so that a size change made during it can queue
    // another.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        refresh();
    });
}

QTableView* FrozenPanes::makePane(const char* name) {
    auto* pane = new QTableView(m_table);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setModel(m_table->model());
    // Must follow setModel(), which gives the view a new selection model of its own and would undo
    // the sharing.
    pane->setSelectionModel(m_table->selectionModel());
    // A delegate of its own: one shared with the table would hand the pane
    // every editor the table commits.
    if (auto* sheet = qobject_cast<SheetTable*>(m_table))
        pane->setItemDelegate(sheet->makeDelegate(pane));
    // Focus and editing stay with the table below; the pane only displays cells and passes clicks
    // on.
    pane->setFocusPolicy(Qt::NoFocus);
    pane->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setWordWrap(false);
    pane->setTextElideMode(Qt::ElideNone);
    pane->setStyleSheet(QStringLiteral("QTableView { border-bottom: 1px solid #404040; "
                                       "border-right: 1px solid #404040; }"));
    // A click on a frozen cell selects it in the table below.
    connect(pane, &QTableView::clicked, m_table, [this](const QModelIndex& i) {
        m_table->setFocus();
        // The index can be used as it is because pane and table have the same model.
        m_table->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    });
    return pane;
}

// Panes are created the first time a range needs them and then kept, so each scroll connection is
// made once. Counts of 0 leave existing panes in place, and refresh() hides them.
void FrozenPanes::set(int firstRow, int rows, int firstColumn, int columns) {
    m_firstRow = firstRow;
    m_rows = rows;
    m_firstColumn = firstColumn;
    m_columns = columns;
    if (rows > 0 && !m_top) {
        m_top = makePane("frozenRows");
        m_top->horizontalHeader()->hide();
        connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged,
                m_top->horizontalScrollBar(), &QScrollBar::setValue);
    }
    if (columns > 0 && !m_left) {
        m_left = makePane("frozenColumns");
        m_left->verticalHeader()->hide();
        connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged,
                m_left->verticalScrollBar(), &QScrollBar::setValue);
    }
    if (rows > 0 && columns > 0 && !m_corner) {
        m_corner = makePane("frozenCorner");
        m_corner->horizontalHeader()->hide();
        m_corner->verticalHeader()->hide();
    }
    refresh();
}

// Makes the pane's lines match the table's, with the lines outside the frozen range hidden.
void FrozenPanes::copyLines(QTableView* pane) {
    QHeaderView* h = m_table->horizontalHeader();
    QHeaderView* v = m_table->verticalHeader();
    pane->setFont(m_table->font());
    pane->setShowGrid(m_table->showGrid());
    pane->horizontalHeader()->setDefaultSectionSize(h->defaultSectionSize());
    pane->verticalHeader()->setMinimumSectionSize(v->minimumSectionSize());
    pane->verticalHeader()->setDefaultSectionSize(v->defaultSectionSize());
    const int columns = m_table->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        // With m_firstColumn 1 and m_columns 2, columns 1 and 2 stay and columns 0 and 3 are
        // outside. The top pane is not limited here, since it scrolls through the same columns as
        // the table.
        const bool outside = (pane == m_left || pane == m_corner) &&
                             (c < m_firstColumn || c >= m_firstColumn + m_columns);
        pane->setColumnHidden(c, m_table->isColumnHidden(c) || outside);
        if (h->sectionSize(c) != pane->horizontalHeader()->sectionSize(c))
            pane->horizontalHeader()->resizeSection(c, h->sectionSize(c));
    }
    // Rows: only those up to the frozen ones matter for the top panes; the
    // left pane follows the table's scrolling, so it copies every row that
    // differs from the default.
    const int rows = m_table->model()->rowCount();
    const bool topPane = pane == m_top || pane == m_corner;
    for (int r = 0; r < rows; ++r) {
        const bool outside = topPane && (r < m_firstRow || r >= m_firstRow + m_rows);
        const bool hidden = m_table->isRowHidden(r) || outside;
        // Changed only where it differs, which spares the header needless work over a long sheet.
        if (pane->isRowHidden(r) != hidden)
            pane->setRowHidden(r, hidden);
        // Comes after the hiding step because a hidden section reports size 0; a row just shown
        // again has its real size to compare.
        if (v->sectionSize(r) != pane->verticalHeader()->sectionSize(r) && !hidden)
            pane->verticalHeader()->resizeSection(r, v->sectionSize(r));
    }
    // Equal header sizes keep the pane's cells exactly over the table's cells.
    pane->verticalHeader()->setFixedWidth(m_table->verticalHeader()->width());
    pane->horizontalHeader()->setFixedHeight(m_table->horizontalHeader()->height());
}

void FrozenPanes::refresh() {
    for (QTableView* p : {m_top, m_left, m_corner}) {
        if (!p)
            continue;
        const bool wanted = (p == m_top && m_rows > 0) || (p == m_left && m_columns > 0) ||
                            (p == m_corner && m_rows > 0 && m_columns > 0);
        // A pane that is no longer wanted is hidden without copying lines; they are brought up to
        // date when it is wanted again.
        p->setVisible(wanted);
        if (wanted)
            copyLines(p);
    }
    place();
}

// Works out the frozen area in pixels from the visible frozen lines. Two rows of 20 pixels give a
// height of 40, and the top pane gets 41, the extra pixel being for its border line.
void FrozenPanes::place() {
    const int frame = m_table->frameWidth();
    const int vh = m_table->verticalHeader()->isVisible() ? m_table->verticalHeader()->width() : 0;
    const int hh =
        m_table->horizontalHeader()->isVisible() ? m_table->horizontalHeader()->height() : 0;
    const QRect vp = m_table->viewport()->geometry();
    int height = 0;
    for (int r = m_firstRow; r < m_firstRow + m_rows; ++r)
        if (!m_table->isRowHidden(r))
            height += m_table->rowHeight(r);
    int width = 0;
    for (int c = m_firstColumn; c < m_firstColumn + m_columns; ++c)
        if (!m_table->isColumnHidden(c))
            width += m_table->columnWidth(c);
    // Frozen lines larger than the viewport are cut off at its edge, so the panes do not run over
    // the scroll bars.
    height = std::min(height, vp.height());
    width = std::min(width, vp.width());
    if (m_top && m_rows > 0) {
        // Starts at the left frame and spans the row header too, because this pane shows its own
        // row numbers; its column header is hidden, so it begins below the table's.
        m_top->setGeometry(frame, frame + hh, vh + vp.width(), height + 1);
        // Rows before the frozen ones are hidden in this pane, so scroll value 0 shows the first
        // frozen row.
        m_top->verticalScrollBar()->setValue(0);
        m_top->horizontalScrollBar()->setValue(m_table->horizontalScrollBar()->value());
        m_top->raise();
    }
    if (m_left && m_columns > 0) {
        // The mirror case: it shows its own column header and hides the row header, so it begins
        // right of the table's row numbers.
        m_left->setGeometry(frame + vh, frame, width + 1, hh + vp.height());
        m_left->horizontalScrollBar()->setValue(0);
        m_left->verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
        m_left->raise();
    }
    if (m_corner && m_rows > 0 && m_columns > 0) {
        // Raised last, since it must cover the area where the top and left panes overlap.
        m_corner->setGeometry(frame + vh, frame + hh, width + 1, height + 1);
        m_corner->horizontalScrollBar()->setValue(0);
        m_corner->verticalScrollBar()->setValue(0);
        m_corner->raise();
    }
}

bool FrozenPanes::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_table || watched == m_viewport) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // The event is passed on, so the table still handles it.
    return QObject::eventFilter(watched, event);
}
