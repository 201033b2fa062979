#pragma once

#include "bank/oldtest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes a bank file in the layout a spreadsheet program opens as one cell
// per field: every line starts with "|", then cells each written as tab,
// value, tab, "|". A title line with the fifteen column titles, a comment
// line "* TEST name CONVERTITO", one line per question (and one more tab at
// its end), the end line " FINE"; lines end CR LF.
//
// Texts are written so the bank loader reads them back as they are: a "|"
// would split a cell and a tab is removed on loading, a question starting
// with FINE would read as the end line, and a text wholly in double quotes
// would read as a spreadsheet's quoting.
class BankWriter {
public:
    static const QStringList kTitles;

    // The bytes of the bank converted from test `name`.
    static QByteArray bytes(const QString& name, const QList<OldTest::Question>& questions);

    // A text made safe for a cell; question marks the DOMANDA column.
    static QString cellText(const QString& text, bool question = false);
};
