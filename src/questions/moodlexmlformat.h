#pragma once

#include "questions/questionformat.h"

// Moodle XML: a <quiz> of <question type="..."> elements, texts in
// <text> with a format (html, plain_text, markdown, moodle_auto_format),
// pictures embedded as <file encoding="base64"> and named in the HTML by
// "@@PLUGINFILE@@/". Read with QXmlStreamReader; a file that declares a
// DTD or entities is refused, so no entity is ever expanded.
class MoodleXmlFormat final : public QuestionFormat {
public:
    QString name() const override { return QStringLiteral("moodlexml"); }
    QString nameFilter() const override { return QStringLiteral("Moodle XML (*.xml)"); }
    QString extension() const override { return QStringLiteral("xml"); }
    int recognizes(QStringView text) const override;
    QuestionImport read(const QString& text) const override;
    QuestionExport write(const QList<QuestionEntry>& rows,
                         const QString& pictureDir) const override;
};
