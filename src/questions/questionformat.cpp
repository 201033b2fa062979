/*
 * Holds the list of known formats, picks one by name, extension or content, and reads a question
 * file from disk through it. readFile is the whole path: it refuses what is no plain file or too
 * large, decodes the bytes to text, lets guess choose when the caller gave no format, and hands
 * the text to that format's reader. The choosers all walk the list of all(), so a new format has
 * to be added there.
 */
#include "questions/questionformat.h"

#include "core/textfile.h"
#include "questions/aikenformat.h"
#include "questions/giftformat.h"
#include "questions/moodlexmlformat.h"

#include <QFile>
#include <QFileInfo>

// The formats are function statics, so the pointers stay valid and callers must not delete them.
// The order counts: the first match wins in forFileName and, on equal scores, in guess.
QList<const QuestionFormat*> QuestionFormat::all() {
    static const GiftFormat gift;
    static const MoodleXmlFormat moodleXml;
    static const AikenFormat aiken;
    return {&gift, &moodleXml, &aiken};
}

const QuestionFormat* QuestionFormat::named(const QString& name) {
    for (const QuestionFormat* f : all())
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

const QuestionFormat* QuestionFormat::forFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("txt"))
        return named(QStringLiteral("aiken"));
    for (const QuestionFormat* f : all())
        if (f->extension() == suffix)
            return f;
    return nullptr;
}

// Doubling keeps content ahead of the extension: a sure format without it scores 4, a possible one
// with it 3. As bestScore starts at -1, a text no format recognizes still gets one, so the result
// is not null.
const QuestionFormat* QuestionFormat::guess(QStringView text, const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QuestionFormat* best = nullptr;
    int bestScore = -1;
    for (const QuestionFormat* f : all()) {
        // The file's own extension wins a tie; .txt is both GIFT's and Aiken's.
        const int score = f->recognizes(text) * 2 + (f->extension() == suffix ? 1 : 0);
        if (score > bestScore) {
            best = f;
            bestScore = score;
        }
    }
    return best;
}

QuestionImport QuestionFormat::readFile(const QString& path, const QuestionFormat* format) {
    QuestionImport result;
    const QString notPlain = textfile::notPlainFileReason(path);
    if (!notPlain.isEmpty()) {
        result.error = QStringLiteral("impossibile leggere %1: %2").arg(path, notPlain);
        return result;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("impossibile leggere %1: %2").arg(path, f.errorString());
        return result;
    }
    // Tested before reading, so an oversized file is never loaded.
    if (f.size() > kMaxFileBytes) {
        result.error = QStringLiteral("%1 è troppo grande per un file di domande (più di %2 MB)")
                           .arg(path)
                           .arg(kMaxFileBytes >> 20);
        return result;
    }
    // Read as large as the file is: read(kMaxFileBytes) would set aside and
    // clear that much memory for every file, however small.
    const QByteArray bytes = f.read(f.size() + 1);
    // One byte more than the size was asked for, so a file of exactly the limit that has grown
    // since is refused here too.
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxFileBytes) {
        result.error = QStringLiteral("impossibile leggere %1: %2").arg(path, f.errorString());
        return result;
    }
    QString problem;
    const auto text = textfile::decodeChecked(bytes, &problem);
    if (!text) {
        result.error = QStringLiteral("%1 non è un file di domande: %2").arg(path, problem);
        return result;
    }
    if (!format)
        format = guess(*text, path);
    // From here on the reader's own result is returned, errors included; result above serves only
    // for failures before the reader runs.
    QuestionImport read = format->read(*text);
    read.format = format->name();
    return read;
}
