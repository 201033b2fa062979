#pragma once

#include "questions/questionformat.h"

// Aiken, a list of multiple-choice questions: the question on a line, its
// answers on the lines below ("A. ", "B) ", ...), then "ANSWER: B".
class AikenFormat final : public QuestionFormat {
public:
    QString name() const override { return QStringLiteral("aiken"); }
    QString nameFilter() const override { return QStringLiteral("Aiken (*.txt)"); }
    QString extension() const override { return QStringLiteral("aiken"); }
    int recognizes(QStringView text) const override;
    QuestionImport read(const QString& text) const override;
    QuestionExport write(const QList<QuestionEntry>& rows,
                         const QString& pictureDir) const override;
};
