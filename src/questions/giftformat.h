#pragma once

#include "questions/questionformat.h"

// GIFT, the text format of questions most learning platforms read:
// questions apart by blank lines, answers between braces ("=" right, "~"
// wrong, "~%50%" a share, "#" feedback, "####" general feedback), "//"
// comment lines, "$CATEGORY:" lines, "::title::", a "[html]" or
// "[markdown]" mark before the text, "\" before ~ = # { } : to mean the
// character itself and "\n" for a line break.
class GiftFormat final : public QuestionFormat {
public:
    QString name() const override { return QStringLiteral("gift"); }
    QString nameFilter() const override { return QStringLiteral("GIFT (*.gift *.txt)"); }
    QString extension() const override { return QStringLiteral("gift"); }
    int recognizes(QStringView text) const override;
    QuestionImport read(const QString& text) const override;
    QuestionExport write(const QList<QuestionEntry>& rows,
                         const QString& pictureDir) const override;
};
