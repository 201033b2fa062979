/*
 * Builds a dialog that lays out what was read from a question file in two tables, the questions
 * found above, those skipped and the warnings below, and leaves the decision to the user. The
 * constructor does all the work: it copies what it shows into table items and keeps no reference
 * to the import result. Two limits act independently: room decides how many questions are
 * announced as taken, kMaxListed how many rows are drawn. Nothing is added here, the user's answer
 * is the dialog's accepted or rejected result.
 */
#include "questions/ui/importpreview.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Rows a table lists: a test holds 500 questions, and a file of a hundred
// thousand would fill the window for nothing.
constexpr int kMaxListed = 1000;

// Starts with no rows: the row count must be set before setRow is called, because a QTableWidget
// does not show an item placed beyond it.
QTableWidget* table(QWidget* parent, const QString& name, const QStringList& titles) {
    auto* t = new QTableWidget(0, int(titles.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(false);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// An invalid colour, the default, leaves the text in the palette's colour. There may be fewer
// cells than columns: the closing row of m_found fills two of seven.
void setRow(QTableWidget* t, int row, const QStringList& cells, const QColor& colour = QColor()) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // The columns are narrowed later and the text does not wrap, so the tooltip is where a
        // long cell can be read whole.
        item->setToolTip(cells[c]);
        if (colour.isValid())
            item->setForeground(colour);
        t->setItem(row, c, item);
    }
}

} // namespace

ImportPreview::ImportPreview(const QString& file, const QString& format,
                             const QuestionImport& result, int room, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("Anteprima importazione"));
    const int found = int(result.questions.size());
    // A negative room counts as none. With 30 found and room for 12, taken is 12; with room -3 it
    // is 0 and the add button stays disabled.
    const int taken = std::min(found, std::max(room, 0));

    auto* layout = new QVBoxLayout(this);
    QString summary = QStringLiteral("File %1 (%2): trovate %3 domande, scartate %4.")
                          .arg(file, format)
                          .arg(found)
                          .arg(result.skipped.size());
    // One arg() call fills both %1 markers with the same number.
    if (taken < found)
        summary += QStringLiteral("\nIl test può contenere ancora %1 domande: saranno aggiunte "
                                  "solo le prime %1.")
                       .arg(taken);
    auto* label = new QLabel(summary, this);
    label->setObjectName(QStringLiteral("Riepilogo"));
    label->setWordWrap(true);
    layout->addWidget(label);

    auto* foundLabel = new QLabel(QStringLiteral("Domande &trovate"), this);
    layout->addWidget(foundLabel);
    m_found = table(this, QStringLiteral("Trovate"),
                    {QStringLiteral("Riga"), QStringLiteral("Domanda"), QStringLiteral("Risposte"),
                     QStringLiteral("Giusta"), QStringLiteral("Immagine"),
                     QStringLiteral("Suggerimento"), QStringLiteral("Categoria")});
    foundLabel->setBuddy(m_found);
    const int listed = std::min(found, kMaxListed);
    // One more row when the list is cut: with 1200 found, rows 0 to 999 are questions and row 1000
    // says that 200 others exist.
    m_found->setRowCount(listed + (listed < found ? 1 : 0));
    for (int i = 0; i < listed; ++i) {
        const QuestionEntry& e = result.questions[i];
        QStringList answers;
        // Answers are numbered from 1, and simplified() turns line breaks into spaces so that a
        // question stays on one row.
        for (int a = 0; a < e.row.answers.size(); ++a)
            answers << QStringLiteral("%1) %2").arg(a + 1).arg(e.row.answers[a].simplified());
        // Rows from taken on are grey: with 20 found and room for 12, rows 12 to 19.
        setRow(m_found, i,
               {QString::number(e.line), e.row.question.simplified(),
                e.row.isOpen() ? QStringLiteral("(aperta)") : answers.join(QStringLiteral("   ")),
                e.row.correct.simplified(), e.pictureName.isEmpty() ? e.row.image : e.pictureName,
                e.row.hint.simplified(), e.row.category},
               i < taken ? QColor() : QColor(Qt::gray));
    }
    if (listed < found)
        setRow(m_found, listed,
               {QString(), QStringLiteral("... e altre %1 domande").arg(found - listed)},
               QColor(Qt::gray));
    m_found->resizeColumnsToContents();
    // Caps the long texts after the fit to contents, which would otherwise push the later columns
    // out of the window.
    m_found->setColumnWidth(1, std::min(m_found->columnWidth(1), 320));
    m_found->setColumnWidth(2, std::min(m_found->columnWidth(2), 320));
    m_found->setColumnWidth(5, std::min(m_found->columnWidth(5), 200));
    layout->addWidget(m_found, 3);

    auto* skippedLabel = new QLabel(QStringLiteral("Domande &scartate e avvisi"), this);
    layout->addWidget(skippedLabel);
    m_skipped = table(this, QStringLiteral("Scartate"),
                      {QStringLiteral("Riga"), QStringLiteral("Esito"), QStringLiteral("Motivo")});
    skippedLabel->setBuddy(m_skipped);
    struct Note {
        QuestionNote note;
        bool skipped;
    };
    // Skipped questions go in before warnings, and the stable sort by line keeps that order when
    // both concern the same line.
    QList<Note> notes;
    for (const QuestionNote& n : result.skipped)
        notes << Note{n, true};
    for (const QuestionNote& n : result.warnings)
        notes << Note{n, false};
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note& a, const Note& b) { return a.note.line < b.note.line; });
    const int notesListed = std::min<int>(int(notes.size()), kMaxListed);
    m_skipped->setRowCount(notesListed + (notesListed < notes.size() ? 1 : 0));
    // The cut comes after the sort, so the notes left out are those furthest down the file.
    if (notesListed < notes.size())
        setRow(m_skipped, notesListed,
               {QString(), QString(),
                QStringLiteral("... e altre %1 righe").arg(notes.size() - notesListed)},
               QColor(Qt::gray));
    for (int i = 0; i < notesListed; ++i)
        setRow(m_skipped, i,
               {QString::number(notes[i].note.line),
                notes[i].skipped ? QStringLiteral("scartata") : QStringLiteral("avviso"),
                notes[i].note.text},
               notes[i].skipped ? QColor(Qt::darkRed) : QColor());
    m_skipped->resizeColumnsToContents();
    layout->addWidget(m_skipped, 2);

    auto* buttons = new QDialogButtonBox(this);
    auto* add =
        buttons->addButton(QStringLiteral("&Aggiungi le domande"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("Aggiungi"));
    // With nothing to take, Enter falls on the cancel button instead.
    add->setEnabled(taken > 0);
    auto* cancel = buttons->addButton(QStringLiteral("A&nnulla"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Annulla"));
    (taken > 0 ? add : cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(860, 560);
}
