#pragma once

#include "questions/bankrow.h"
#include "questions/questionimport.h"

#include <QBuffer>
#include <QImage>
#include <ostream>

inline void PrintTo(const BankRow& r, std::ostream* os) {
    *os << "{" << r.question.toStdString() << " | " << r.answers.join(" / ").toStdString()
        << " | giusta " << r.correct.toStdString() << " | peso " << r.weight << " | img "
        << r.image.toStdString() << " | sug " << r.hint.toStdString() << " | cat "
        << r.category.toStdString() << "}";
}

inline BankRow choice(const QString& text, const QStringList& answers, int right,
                      const QString& hint = {}, const QString& category = {}) {
    BankRow r;
    r.question = text;
    r.answers = answers;
    r.correct = QString::number(right);
    r.hint = hint;
    r.category = category;
    return r;
}

inline BankRow open(const QString& text, const QString& expected, const QString& hint = {},
                    const QString& category = {}) {
    BankRow r;
    r.question = text;
    r.correct = expected;
    r.hint = hint;
    r.category = category;
    return r;
}

inline QList<BankRow> rowsOf(const QuestionImport& r) {
    QList<BankRow> out;
    for (const QuestionEntry& e : r.questions)
        out << e.row;
    return out;
}

inline QList<int> linesOf(const QList<QuestionNote>& notes) {
    QList<int> out;
    for (const QuestionNote& n : notes)
        out << n.line;
    return out;
}

// A small picture of the given format.
inline QByteArray pictureBytes(const char* format = "PNG", QColor colour = Qt::red) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
