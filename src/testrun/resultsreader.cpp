#include "testrun/resultsreader.h"

#include "app/sharedstate.h"
#include "core/numrules.h"
#include "core/textfile.h"

#include <algorithm>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString withoutLeadingBlanks(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && isBlank(s.at(i)))
        ++i;
    return s.mid(i);
}

bool allBlank(const QString& s) {
    for (QChar c : s)
        if (!isBlank(c))
            return false;
    return true;
}

bool holdsNumber(const QString& s) { return NumText::text(s).readsAsNumber(); }

} // namespace

ResultsReader::ResultsReader(QStringList lines, Mode mode)
    : m_lines(std::move(lines)), m_mode(mode) {}

std::optional<ResultsReader> ResultsReader::fromFile(const QString& path, Mode mode,
                                                     QString* problem) {
    auto lines = textfile::readLines(path, problem);
    if (!lines)
        return std::nullopt;
    return ResultsReader(std::move(*lines), mode);
}

bool ResultsReader::damaged(int line, const QString& what) {
    m_problem = QStringLiteral("riga %1: %2").arg(line).arg(what);
    return false;
}

bool ResultsReader::readHeader(Header& header) {
    if (m_lines.isEmpty()) {
        return damaged(1, QStringLiteral("il file è vuoto."));
    }
    if (std::all_of(m_lines.cbegin(), m_lines.cend(), allBlank)) {
        m_pos = m_lines.size();
        return damaged(1, QStringLiteral("il file non ha intestazione: contiene solo righe "
                                         "vuote."));
    }
    if (m_lines.size() < 4) {
        m_pos = m_lines.size();
        return damaged(int(m_lines.size()) + 1,
                       QStringLiteral("l'intestazione (classe, riga vuota, data, test) è "
                                      "incompleta."));
    }
    // The bank name names the file the next test appends to: a control
    // character there (a NUL would cut the name short) is damage.
    for (int i : {0, 2, 3}) {
        const QString& line = m_lines.at(i);
        if (std::any_of(line.cbegin(), line.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; })) {
            m_pos = m_lines.size();
            return damaged(i + 1,
                           QStringLiteral("l'intestazione contiene caratteri di controllo."));
        }
    }
    header.className = withoutLeadingBlanks(m_lines.at(0));
    header.exerciseDate = withoutLeadingBlanks(m_lines.at(2));
    header.testName = withoutLeadingBlanks(m_lines.at(3));
    m_pos = 4;
    return true;
}

ResultsReader::Next ResultsReader::next(Record& out) {
    if (!m_problem.isEmpty())
        return Next::Damaged;
    if (m_pos == 0) {
        Header ignored;
        if (!readHeader(ignored))
            return Next::Damaged;
    }

    // Only empty lines left: a file saved with a trailing blank line ends here.
    qsizetype rest = m_pos;
    while (rest < m_lines.size() && m_lines.at(rest).isEmpty())
        ++rest;
    if (rest == m_lines.size()) {
        m_pos = rest;
        return Next::End;
    }

    const qsizetype start = m_pos;
    const int recordNo = m_records + 1;
    auto lineNo = [](qsizetype index) { return int(index) + 1; };
    auto cutShort = [&]() {
        damaged(lineNo(m_lines.size()),
                QStringLiteral("il file finisce a metà del record %1 (iniziato alla riga %2).")
                    .arg(recordNo)
                    .arg(lineNo(start)));
        return Next::Damaged;
    };

    // A whole number that must fit 16 bits; strict mode wants nothing else on the line.
    auto whole = [&](qsizetype index, const QString& field, qint16* value) {
        const QString& s = m_lines.at(index);
        if (m_mode == Mode::Strict && !holdsNumber(s))
            return damaged(lineNo(index),
                           QStringLiteral("%1: \"%2\" non è un numero.").arg(field, s));
        const auto v = numrules::toInt16(numrules::leadingNumber(s));
        if (!v)
            return damaged(lineNo(index), QStringLiteral("%1: %2 è fuori misura.").arg(field, s));
        *value = *v;
        return true;
    };
    // Score and grade: an empty line is an empty value.
    auto exact = [&](qsizetype index, const QString& field, NumText* value) {
        const QString& s = m_lines.at(index);
        if (allBlank(s)) {
            *value = NumText();
            return true;
        }
        if (m_mode == Mode::Strict && !holdsNumber(s))
            return damaged(lineNo(index),
                           QStringLiteral("%1: \"%2\" non è un numero.").arg(field, s));
        *value = NumText::number(numrules::leadingNumber(s));
        return true;
    };

    if (m_lines.size() - start < 6)
        return cutShort();

    Record r;
    r.line = lineNo(start);
    r.student = withoutLeadingBlanks(m_lines.at(start));
    if (!whole(start + 1, QStringLiteral("numero di domande"), &r.questionCount) ||
        !whole(start + 2, QStringLiteral("risposte esatte"), &r.correctCount) ||
        !exact(start + 3, QStringLiteral("punteggio"), &r.score) ||
        !exact(start + 4, QStringLiteral("voto"), &r.grade))
        return Next::Damaged;
    // The maximum is a sum of weights: read as a number, not cut to 16 bits.
    {
        const QString& s = m_lines.at(start + 5);
        if (m_mode == Mode::Strict && !holdsNumber(s)) {
            damaged(lineNo(start + 5),
                    QStringLiteral("punteggio massimo: \"%1\" non è un numero.").arg(s));
            return Next::Damaged;
        }
        r.maxScore = NumText::number(numrules::leadingNumber(s));
    }

    if (r.questionCount < 0 || r.questionCount > SharedState::kMaxQuestions) {
        damaged(lineNo(start + 1), QStringLiteral("il numero di domande %1 non è tra 0 e %2.")
                                       .arg(r.questionCount)
                                       .arg(SharedState::kMaxQuestions));
        return Next::Damaged;
    }
    if (m_lines.size() - start < 6 + 5 * qsizetype(r.questionCount))
        return cutShort();

    r.questions.resize(r.questionCount);
    qsizetype at = start + 6;
    for (Question& q : r.questions) {
        q.text = m_lines.at(at);
        q.answerText = m_lines.at(at + 1);
        if (!whole(at + 2, QStringLiteral("peso"), &q.weight) ||
            !whole(at + 3, QStringLiteral("risposta data"), &q.given))
            return Next::Damaged;
        const QString& c = m_lines.at(at + 4);
        if (c.isEmpty())
            q.correct = NumText();
        else if (holdsNumber(c))
            q.correct = NumText::number(numrules::leadingNumber(c));
        else
            q.correct = NumText::text(c);
        at += 5;
    }

    m_pos = at;
    ++m_records;
    out = std::move(r);
    return Next::Record;
}
