#include "fuzzquestions.h"

#include "fuzzfiles.h"
#include "questions/bankrows.h"
#include "questions/questionformat.h"
#include "questions/questionrules.h"

int fuzzQuestions(const QString& name, const uint8_t* data, size_t size) {
    const QString path = fuzzfiles::put(QStringLiteral("domande.") + name, data, size);
    const QuestionFormat* format = QuestionFormat::named(name);
    // Some inputs go through the guess of the format from the content.
    const QuestionImport result = QuestionFormat::readFile(path, size % 7 ? format : nullptr);
    QList<BankRow> rows;
    QList<QuestionEntry> entries;
    for (const QuestionEntry& e : result.questions) {
        if (!questionrules::holdProblem(e.row).isEmpty() || e.line < 1)
            __builtin_trap();
        rows << e.row;
        entries << QuestionEntry{e.line, e.row, {}, {}};
    }
    bankrows::bytes(QStringLiteral("prova"), rows);
    if (size % 7) {
        const QuestionExport out = format->write(entries, QString());
        const QuestionImport back = format->read(QString::fromUtf8(out.bytes));
        if (back.questions.size() != out.written)
            __builtin_trap();
    }
    return 0;
}
