/*
 * Finds the controls of a window whose text needs more room than they have. cutTexts goes through
 * the descendants, works out the kind of each by casting and hands it to the matching check, which
 * measures the text in the font in use and adds a line made by describe to the common list. Sizes
 * are read as they stand, so the window must have its final layout before the call. An empty list
 * means that no cut text was found.
 */
#include "textfit.h"

#include "app/ui/commandbutton.h"
#include "app/ui/layout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

namespace {

// The caption as drawn: "&&" is one "&", a single "&" marks the accelerator.
QString shown(QString text) {
    // Doubled ampersands are parked as \x01 while the single ones go: "A && &B" becomes "A \x01
    // &B", then "A \x01 B", then "A & B". Removing first would lose both kinds.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Lines are measured one by one because horizontalAdvance does not break at a newline.
int widest(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

QString describe(const QWidget* w, const QString& text, int needs, int has) {
    return QStringLiteral("%1 \"%2\": %3 (needs %4, has %5)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(needs)
        .arg(has);
}

void checkLabel(const QLabel* l, QStringList& out) {
    // QLabel takes "&" as an accelerator mark only when it has a buddy; otherwise the character is
    // drawn and counts.
    const QString text = l->buddy() ? shown(l->text()) : l->text();
    if (text.isEmpty() || !l->pixmap().isNull())
        return;
    if (l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return; // laid out as a document, with its own wrapping
    const int m = l->margin();
    // contentsRect leaves out the frame but not the label's margin: a margin of 3 takes 6 pixels
    // from the width and 6 from the height.
    const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
    const QFontMetrics fm(l->font());
    // The box is as wide as the room but 100000 high, so the wrapped text can grow downwards
    // freely and its height can be compared with the real one.
    if (l->wordWrap()) {
        // A word longer than the line is not broken: it is cut.
        const QRect needs = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                            int(l->alignment()) | Qt::TextWordWrap, text);
        if (needs.width() > room.width())
            out << describe(l, text, needs.width(), room.width());
        else if (needs.height() > room.height() + 2)
            out << describe(l, text, needs.height(), room.height()) + QStringLiteral(" high");
        return;
    }
    const int lines = int(text.count(u'\n')) + 1;
    const int needsW = widest(fm, text);
    // Three lines of 15 pixels need 45: a room 43 high passes with the allowance of 2, one 42 high
    // is reported.
    const int needsH = fm.height() * lines;
    if (needsW > room.width())
        out << describe(l, text, needsW, room.width());
    else if (needsH > room.height() + 2) // a glyph's leading may overhang
        out << describe(l, text, needsH, room.height()) + QStringLiteral(" high");
}

void checkButton(const QAbstractButton* b, QStringList& out) {
    const QString text = shown(b->text());
    if (text.isEmpty())
        return;
    // The width below is that of unwrapped lines, so it does not suit a multi-line button.
    if (auto* c = qobject_cast<const CommandButton*>(b); c && c->multiLine())
        return;
    const QFontMetrics fm(b->font());
    int needs = widest(fm, text);
    // A 16-pixel icon beside a 50-pixel caption needs 70.
    if (!b->icon().isNull())
        needs += b->iconSize().width() + 4;
    int has = b->width();
    QStyle* style = b->style();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    // For check boxes and radio buttons the indicator and its gap are added to the need and
    // compared with the full width. For push buttons the room shrinks instead, to what the style
    // leaves inside the border.
    if (qobject_cast<const QCheckBox*>(b)) {
        needs += style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, b) +
                 style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, b);
    } else if (qobject_cast<const QRadioButton*>(b)) {
        needs += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, b) +
                 style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, b);
    } else if (qobject_cast<const QPushButton*>(b)) {
        has = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    }
    if (needs > has)
        out << describe(b, text, needs, has);
}

void checkGroup(const QGroupBox* g, QStringList& out) {
    const QString text = shown(g->title());
    if (text.isEmpty())
        return;
    // The 8 pixels are kept for the space around the title: one of 92 fits a group 100 wide, but
    // not one of 99.
    const int needs = QFontMetrics(g->font()).horizontalAdvance(text) + 8;
    if (needs > g->width())
        out << describe(g, text, needs, g->width());
}

void checkEdit(const QLineEdit* e, QStringList& out) {
    // In the other echo modes the characters drawn are not those of text(), so its width says
    // nothing.
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
        return;
    if (qobject_cast<const QComboBox*>(e->parentWidget()))
        return; // the combo box's own check covers it
    const int needs = QFontMetrics(e->font()).horizontalAdvance(e->text());
    const int has = layout::textRoom(e);
    if (needs > has)
        out << describe(e, e->text(), needs, has);
}

void checkCombo(const QComboBox* c, QStringList& out) {
    // initFrom fills in only what all widgets share. The style works out the edit field from
    // editable and frame too, so they are copied by hand.
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    // Any entry chosen shows whole: the edit's margins, or the label's.
    const int has = field.width() - (c->isEditable() ? 4 : 2);
    const QFontMetrics fm(c->font());
    // Each entry is measured, not just the current one, so one combo box can add several lines.
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        int needs = fm.horizontalAdvance(text);
        if (!c->itemIcon(i).isNull())
            needs += c->iconSize().width() + 4;
        if (needs > has)
            out << describe(c, text, needs, has);
    }
}

void checkView(const QAbstractItemView* v, QStringList& out) {
    const QAbstractItemModel* m = v->model();
    if (!m)
        return;
    // Only the first 300 rows directly under the root are measured; a cut text further down, or in
    // a tree's child rows, is not reported.
    const int rows = std::min(m->rowCount(v->rootIndex()), 300);
    const int columns = m->columnCount(v->rootIndex());
    for (int col = 0; col < columns; ++col) {
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m->index(row, col, v->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || text.contains(u'\n'))
                continue; // several lines are wrapped by their cell
            const QRect cell = v->visualRect(index);
            if (cell.isEmpty())
                continue; // a hidden column or row
            QStyleOptionViewItem opt;
            opt.initFrom(v);
            opt.font = v->font();
            if (const QVariant f = index.data(Qt::FontRole); f.isValid())
                opt.font = f.value<QFont>();
            // Made after the font is settled, so that the delegate gets metrics that agree with a
            // cell's own font.
            opt.fontMetrics = QFontMetrics(opt.font);
            opt.rect = cell;
            // The need is what the cell's delegate asks for, which may be more than the bare text
            // width.
            const int needs = v->itemDelegateForIndex(index)->sizeHint(opt, index).width();
            if (needs > cell.width())
                out << describe(v, text, needs, cell.width());
        }
    }
    auto headers = [&out, v](const QHeaderView* h) {
        if (!h || h->isHidden())
            return;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) == 0)
                continue;
            const QString text =
                h->model() ? h->model()->headerData(i, h->orientation()).toString() : QString();
            if (text.isEmpty())
                continue;
            if (h->orientation() == Qt::Horizontal) {
                // The style's margins may be given up, the text's own width not.
                const int needs = QFontMetrics(h->font()).horizontalAdvance(text) + 2;
                // A header text of 58 pixels needs 60, so a section of 60 passes and one of 59 is
                // reported.
                if (needs > h->sectionSize(i))
                    out << describe(v, text, needs, h->sectionSize(i)) + QStringLiteral(" header");
            }
        }
    };
    // Of a table only the column header is checked, not the row header.
    if (auto* table = qobject_cast<const QTableView*>(v)) {
        headers(table->horizontalHeader());
    } else if (auto* tree = qobject_cast<const QTreeView*>(v)) {
        headers(tree->header());
    }
}

} // namespace

QStringList cutTexts(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue; // a window of its own is checked as one
        // The first cast that fits decides, so a control gets one check at most. A header is
        // itself an item view and is left out here, because the view that owns it checks its
        // sections.
        if (auto* l = qobject_cast<QLabel*>(w))
            checkLabel(l, out);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            checkButton(b, out);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            checkGroup(g, out);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            checkEdit(e, out);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            checkCombo(c, out);
        else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && !qobject_cast<QHeaderView*>(w))
            checkView(v, out);
    }
    return out;
}
