#pragma once

#include "questions/bankrow.h"

#include <QList>
#include <QString>
#include <QStringView>

// The rules every question file shares on its way into a bank: which
// question a bank can hold, which answer is the right one, texts made plain.
namespace questionrules {

constexpr int kMaxAnswers = 5;
// Line breaks a bank cell keeps (the loader reads a cell over at most 50
// lines); further ones become blanks.
constexpr int kMaxLineBreaks = 20;

// One answer of a file's question, with its share of the marks (100 right,
// 0 wrong, between them partly right, below 0 a penalty) and its feedback.
struct Choice {
    QString text;
    double fraction = 0;
    QString feedback;
};

// The right answer of a multiple choice: the one of highest fraction, its
// index into *right. Empty when there is one; else why the bank cannot
// hold the question (none right, several equally right). *weighted: the
// fractions were more than right and wrong, so the question changes.
QString pickRight(const QList<Choice>& choices, int* right, bool* weighted);

// The warning for a question whose answers had shares of the marks.
QString weightedWarning(const QString& question, const QString& right);

// Why a bank cannot hold the row, or empty: no text, a text the loader
// takes for a comment or for the end of the bank ("FINE"), fewer than two or more than five
// answers, a blank answer, an open question without its expected answer.
QString holdProblem(const BankRow& row);

// The number (from 1) of a multiple choice's right answer as RSP GIUSTA
// gives it, or 0 with the reason in *why when it names none of the answers.
int rightAnswerNumber(const BankRow& row, QString* why);

constexpr QChar kZeroWidthSpace = QChar(0x200B);

// The row as a bank cell keeps it: at most kMaxLineBreaks line breaks a
// text, the question without blanks at its ends and never starting with "*".
void tidy(BankRow& row);

// HTML as plain text: tags dropped, line and paragraph breaks as blanks,
// script and style left out, entities decoded, blanks run together.
QString htmlToPlain(QStringView html);

// Text as a plain text keeps it: every run of blanks and line breaks as one blank, trimmed.
QString simplified(QStringView text);

// The last part of a category path ("$course$/top/Storia/Roma" gives
// "Roma"; "//" stands for a "/" inside a name); empty for the top.
QString lastCategory(QStringView path);
// The path a category is written as.
QString categoryPath(const QString& category);

// A decimal number as written in files: "." as separator, no exponent for
// usual values, no trailing zeros.
QString decimalText(double value);

// The Italian for a count of answers, for reasons.
QString answersText(int n);

} // namespace questionrules
