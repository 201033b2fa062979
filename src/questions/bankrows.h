#pragma once

#include "questions/questionimport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Bank rows into a bank file and out of one. A bank is written as the
// conversion writes one (title line, comment line, one line per question,
// end line), its cells made safe by the bank writer's rules, a cell with a
// line break or a leading quote quoted as a spreadsheet program quotes it;
// a bank is read through the bank loader (weights on, random order off), so
// rows are what a test shows.
struct SharedState;

namespace bankrows {

// The bank file of rows, named name in its comment line; PRG numbers the
// questions from 1.
QByteArray bytes(const QString& name, const QList<BankRow>& rows);

// The lines of a bank, without their line ends: the column titles, a
// comment row ("* " and text), the end row, and one question with its VAR
// and PRG cells (cells made safe and quoted as above).
QString titleLine();
QString commentLine(const QString& text);
QString endLine();
QString questionLine(const BankRow& row, const QString& var, const QString& number);
// Question q of the tables the bank loader filled, as a row.
BankRow rowOf(const SharedState& state, int q);

// The questions of the bank at path, each with its line; nothing, with the
// reason in *why (Italian, naming the file), when it cannot be read.
std::optional<QList<QuestionEntry>> read(const QString& path, QString* why);

} // namespace bankrows
