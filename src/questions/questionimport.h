#pragma once

#include "questions/bankrow.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Something said about one question of a file: why it was skipped, or a
// warning. line: the file's line, from 1 (0: the file as a whole).
struct QuestionNote {
    int line = 0;
    QString text;

    QString toText() const { return QStringLiteral("riga %1: %2").arg(line).arg(text); }
    friend bool operator==(const QuestionNote&, const QuestionNote&) = default;
};

// One question with the line it starts on. A picture embedded in the file
// waits in picture (its type checked) under the name the file gave it,
// until picturestore saves it and sets row.image.
struct QuestionEntry {
    int line = 0;
    BankRow row;
    QByteArray picture;
    QString pictureName;
};

// What a reader made of a file: the questions a bank can hold, in file
// order; those it skipped, each with its reason in Italian; warnings about
// questions taken with a change. error: why the file could not be read at
// all (nothing else is then filled).
struct QuestionImport {
    QList<QuestionEntry> questions;
    QList<QuestionNote> skipped;
    QList<QuestionNote> warnings;
    QString error;
    QString format; // the name of the format read (QuestionFormat::name)

    bool read() const { return error.isEmpty(); }
};

// What a writer made of a bank's rows: the file's bytes, and the rows it
// left out (line: the bank's line) or wrote with a change.
struct QuestionExport {
    QByteArray bytes;
    int written = 0;
    QList<QuestionNote> skipped;
    QList<QuestionNote> warnings;
};
