#pragma once

#include "questions/questionimport.h"

#include <QList>
#include <QString>
#include <QStringView>

// One question file format: its name on the command line, its file filter,
// how sure it is that a text is its own, a reader and a writer. GIFT, Aiken
// and Moodle XML each implement it; callers pick one by name, by file name
// or by content and never look at which.
class QuestionFormat {
public:
    virtual ~QuestionFormat() = default;

    virtual QString name() const = 0;       // "gift", "aiken", "moodlexml"
    virtual QString nameFilter() const = 0; // for a file dialog: "GIFT (*.gift *.txt)"
    virtual QString extension() const = 0;  // of a file written: "gift"
    // 0: not this format; 1: may be; 2: surely (a text of this format's own marks).
    virtual int recognizes(QStringView text) const = 0;
    // The questions of a decoded text.
    virtual QuestionImport read(const QString& text) const = 0;
    // The file of the rows; pictures named by the rows are looked for in
    // pictureDir (the bank folder's IMG/).
    virtual QuestionExport write(const QList<QuestionEntry>& rows,
                                 const QString& pictureDir) const = 0;

    static QList<const QuestionFormat*> all();
    // By name, any case; nothing for a name no format has.
    static const QuestionFormat* named(const QString& name);
    // By the file name's extension (.gift, .xml, .txt as Aiken); nothing when unknown.
    static const QuestionFormat* forFileName(const QString& fileName);
    // The format a text is in: the surest, the file name breaking a tie.
    static const QuestionFormat* guess(QStringView text, const QString& fileName);

    // A file read whole and decoded (UTF-8 with or without its mark, or
    // Windows-1252; any line ends), then read by format, or by the format
    // guessed. A file larger than kMaxFileBytes, a folder, a device or no
    // text is refused with the reason in error.
    static QuestionImport readFile(const QString& path, const QuestionFormat* format = nullptr);

    // Room for 500 questions and several pictures of the largest size
    // taken, and for a file with one picture of 50 MB, so that it is told
    // apart and the questions around it are kept. Reading a file takes about
    // eight times its size in memory at its peak (its text, decoded, and the
    // XML reader's own copy of its longest text), so at most 640 MB.
    static constexpr qint64 kMaxFileBytes = qint64(80) << 20;
};
