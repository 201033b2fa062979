/*
 * Adds Enter as a click key and multi-line captions to QPushButton. A plain button is painted by
 * the base class; for a wrapped or stacked one the style draws the empty button and the caption is
 * then painted over it. Stacked wins when both flags are set.
 */
#include "app/ui/commandbutton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

CommandButton::CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void CommandButton::setWrapped(bool wrapped) {
    m_wrapped = wrapped;
    update();
}

void CommandButton::setStacked(bool stacked) {
    m_stacked = stacked;
    update();
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Shows the button going down and up; clicked comes a moment later, after this handler has
        // returned.
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButton::paintEvent(QPaintEvent* event) {
    if (!m_wrapped && !m_stacked) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without this the style would draw the caption too, beneath the lines painted below.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    if (m_stacked) {
        // "&&" is an ampersand; "&" marks the next letter as the accelerator.
        QString letters;
        qsizetype mnemonic = -1;
        const QString caption = text();
        for (qsizetype i = 0; i < caption.size(); ++i) {
            // "&O K" gives the letters O, blank, K with mnemonic 0. An "&" at the very end has no
            // letter to mark and is drawn as it is.
            if (caption[i] == u'&' && i + 1 < caption.size()) {
                ++i;
                if (caption[i] != u'&')
                    mnemonic = letters.size();
            }
            letters += caption[i];
        }
        const QFontMetrics fm(font());
        const int line = fm.height();
        int y = (height() - line * int(letters.size())) / 2;
        for (qsizetype i = 0; i < letters.size(); ++i, y += line) {
            QFont f = font();
            f.setUnderline(i == mnemonic);
            p.setFont(f);
            p.drawText(QRect(0, y, width(), line), Qt::AlignCenter, QString(letters[i]));
        }
        return;
    }
    static const QRegularExpression runs(QStringLiteral("\\s{2,}"));
    // "  Clickare   per uscire" becomes "Clickare" above "per uscire": a single blank does not
    // break the line.
    const QString lines = text().trimmed().split(runs, Qt::SkipEmptyParts).join(u'\n');
    p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, lines);
}
