/*
 * Loads a question file and reports what was read and what looks doubtful. run finds the file, has
 * the loader fill a fresh SharedState, and works from two views of a question: the raw fields of
 * its line and the loaded values in the state, joined by line.question as the index. warningsOf
 * collects the findings before any result is printed, so the output format affects neither the
 * checks nor the return code. Text output includes the warnings; TSV output sends them to the
 * error stream.
 */
#include "bank/bankcheck.h"

#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "core/filelookup.h"
#include "core/numrules.h"
#include "core/randomsource.h"

#include <QFileInfo>
#include <QTextStream>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using Kind = BankLoadResult::Line::Kind;
using Line = BankLoadResult::Line;

// Counting from 0, the checks take field 1 as the answer count, fields 2 to 6 as the five answers
// and field 8 as the weight.
constexpr int kFields = 15;
constexpr int kMaxAnswers = 5;
constexpr int kFirstAnswer = 2;
const QString kIndent = QStringLiteral("        ");

struct Warning {
    int line = 0;     // 0: about the whole file
    int question = 0; // 0: not about an accepted question
    QString text;

    QString toText() const {
        if (line == 0)
            return text;
        if (question == 0)
            return QStringLiteral("riga %1: %2").arg(line).arg(text);
        return QStringLiteral("riga %1, domanda %2: %3").arg(line).arg(question).arg(text);
    }
};

QString quoted(const QString& s) { return QStringLiteral("«%1»").arg(s); }

// A text of several lines (a cell with line breaks) goes on with each line
// indented under the one it belongs to.
QString listed(const QString& s) {
    // replace() works in place, hence the copy. A continued line starts after 16 spaces, two
    // indents of 8.
    QString out = s;
    return out.replace(u'\n', u'\n' + kIndent + kIndent);
}

// A TSV cell as a spreadsheet program reads it back: quoted, its quotes
// doubled, when it holds a tab or a line break or starts with a quote.
QString tsvCell(const QString& s) {
    // A quote further inside needs no quoting by itself: 5"x3 stays as it is, while "a becomes
    // """a".
    if (!s.contains(u'\t') && !s.contains(u'\n') && !s.contains(u'\r') && !s.startsWith(u'"'))
        return s;
    QString cell = s;
    cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + cell + u'"';
}

// How many answers a question shows: its answer count, read as the loader's
// readers read it, within the answer columns.
int shownAnswers(const NumText& count) {
    const double n = count.toDouble();
    // Written this way round so that NaN gives 0 too. A count of 2.7 gives 2, 0.5 gives 0 and 9
    // gives 5; the cut to 5 is made on the double, so a huge count cannot overflow the int.
    if (!(n >= 1))
        return 0;
    return int(std::min<double>(std::floor(n), kMaxAnswers));
}

// The answer that a right answer names, or 0 when it names none of 1..n.
int namedAnswer(const NumText& correct, int n) {
    // Answers are numbered from 1, which leaves 0 free to mean none. With n = 3, a right answer of
    // 2 gives 2, while 2.5 and 4 give 0.
    if (!correct.readsAsNumber())
        return 0;
    const double v = correct.toDouble();
    if (v != std::floor(v) || v < 1 || v > n)
        return 0;
    return int(v);
}

// Compares what the line says with what the loader made of it. Fields up to index 8 are read
// without a bounds check, so a question line must come with at least nine, even when closedFields
// is lower.
void checkQuestion(const Line& line, const SharedState& state, const QString& bankDir,
                   QList<Warning>& out) {
    const int q = line.question;
    const QStringList& f = line.fields;
    auto warn = [&](const QString& text) { out.append({line.number, q, text}); };

    if (line.closedFields < kFields)
        warn(QStringLiteral("la riga ha %1 campi chiusi da «|» invece di %2: quelli mancanti "
                            "valgono vuoti")
                 .arg(line.closedFields)
                 .arg(kFields));

    // Taken from the raw field, so that a count above 5 or below 0 can be reported as such.
    const double declared = numrules::leadingNumber(f[1]);
    if (declared > kMaxAnswers)
        warn(QStringLiteral("NUM.RSP %1 è oltre %2: valgono solo %2 risposte")
                 .arg(numrules::shortNumber(declared))
                 .arg(kMaxAnswers));
    else if (declared < 0)
        warn(QStringLiteral("NUM.RSP %1 è negativo: la domanda diventa aperta")
                 .arg(numrules::shortNumber(declared)));
    // Finds answers filled in beyond the count. With a count of 2.7, readAnswers is 2 and the loop
    // starts at answer 3, in field 2 + 3 - 1 = 4. A negative count becomes 0, so all five are
    // looked at.
    const int readAnswers = int(std::clamp<double>(std::floor(declared), 0, kMaxAnswers));
    for (int k = readAnswers + 1; k <= kMaxAnswers; ++k)
        if (!f[kFirstAnswer + k - 1].trimmed().isEmpty())
            warn(QStringLiteral("RSP%1 è compilata ma NUM.RSP vale %2: quella risposta non sarà "
                                "mostrata")
                     .arg(k)
                     .arg(numrules::shortNumber(std::max(declared, 0.0))));

    const int n = shownAnswers(state.AnswerCount[q]);
    if (n > 0) {
        const QString correct = state.CorrectAnswer[q].toText();
        const int named = namedAnswer(state.CorrectAnswer[q], n);
        // Gives one warning at most. Empty text names no answer either, so it is told apart first;
        // the answer's own text is looked up only once named is known to lie in 1..n.
        if (correct.trimmed().isEmpty())
            warn(QStringLiteral("RSP GIUSTA è vuota: nessuna risposta risulta giusta"));
        else if (named == 0)
            warn(QStringLiteral("RSP GIUSTA %1 non indica nessuna delle %2 risposte")
                     .arg(quoted(correct))
                     .arg(n));
        else if (state.AnswerText[q][named].trimmed().isEmpty())
            warn(QStringLiteral("RSP GIUSTA %1 indica una risposta vuota").arg(named));
    }

    const QString weight = f[8];
    // Rounded before the range test: 32767 passes and 32768 does not. A weight that is no number
    // gets only the first warning, whatever this comes to.
    const double rawWeight = numrules::roundHalfEven(numrules::leadingNumber(weight));
    if (!NumText::text(weight).readsAsNumber())
        warn(QStringLiteral("PESO %1 non è un numero: la domanda vale %2")
                 .arg(quoted(weight))
                 .arg(state.QuestionWeight[q]));
    else if (rawWeight > std::numeric_limits<qint16>::max() ||
             rawWeight < std::numeric_limits<qint16>::min())
        warn(QStringLiteral("PESO %1 è fuori dai limiti: la domanda vale %2")
                 .arg(weight.trimmed())
                 .arg(state.QuestionWeight[q]));

    const QString image = state.ImageFile[q];
    if (!image.trimmed().isEmpty() &&
        filelookup::findNoCase(bankDir, QStringLiteral("IMG/") + image).isEmpty())
        warn(QStringLiteral("l'immagine %1 non esiste nella cartella IMG").arg(quoted(image)));
}

QList<Warning> warningsOf(const BankLoadResult& result, const SharedState& state,
                          const QString& bankDir) {
    QList<Warning> out;
    int lastLine = 0;
    for (const Line& line : result.lines) {
        lastLine = line.number;
        if (line.kind == Kind::Question)
            checkQuestion(line, state, bankDir, out);
        else if (line.kind == Kind::Dropped && !line.fields.value(0).trimmed().isEmpty())
            out.append({line.number, 0,
                        QStringLiteral("la domanda %1 è scartata: nessuna risposta e RSP "
                                       "GIUSTA vuota")
                            .arg(quoted(line.fields.value(0).trimmed()))});
    }
    // Only one of these three is given. A load cut short at the question limit has not reached the
    // end of the file, so a missing end row would mean nothing there and this case comes first.
    if (result.truncated)
        out.append({0, 0,
                    QStringLiteral("il test ha più di %1 domande: caricate le prime %1, lettura "
                                   "interrotta alla riga %2")
                        .arg(SharedState::kMaxQuestions)
                        .arg(lastLine)});
    else if (!result.endSeen)
        out.append({0, 0, QStringLiteral("il file finisce senza la riga di fine (|FINE)")});
    else if (result.linesAfterEnd > 0)
        out.append({0, 0,
                    QStringLiteral("dopo la fine del test (riga %1) ci sono altre %2 righe, che "
                                   "non vengono lette")
                        .arg(lastLine)
                        .arg(result.linesAfterEnd)});
    // Stands outside the chain, so a file with neither questions nor an end row gets both
    // warnings.
    if (result.questionCount == 0)
        out.append({0, 0, QStringLiteral("nessuna domanda caricata")});
    return out;
}

// With no answers to show, the stored right answer is printed as the expected one. Otherwise a
// star marks the named answer; when named is 0 no i matches it, and no star appears.
void printQuestion(const Line& line, const SharedState& state, QTextStream& out) {
    const int q = line.question;
    const int n = shownAnswers(state.AnswerCount[q]);
    out << QStringLiteral("riga %1: domanda %2 (PRG %3, peso %4%5): %6")
               .arg(line.number)
               .arg(q)
               .arg(state.QuestionNumber[q].toText())
               .arg(state.QuestionWeight[q])
               .arg(n == 0 ? QStringLiteral(", aperta") : QString())
               .arg(listed(state.QuestionText[q]))
        << '\n';
    if (n == 0) {
        out << kIndent << "risposta attesa: " << listed(state.CorrectAnswer[q].toText()) << '\n';
    } else {
        const int named = namedAnswer(state.CorrectAnswer[q], n);
        for (int i = 1; i <= n; ++i)
            out << kIndent << (i == named ? "* " : "  ") << i << ") "
                << listed(state.AnswerText[q][i]) << '\n';
    }
    if (!state.ImageFile[q].trimmed().isEmpty())
        out << kIndent << "immagine: " << listed(state.ImageFile[q]) << '\n';
    if (!state.HintText[q].trimmed().isEmpty())
        out << kIndent << "suggerimento: " << listed(state.HintText[q]) << '\n';
    if (!state.Category[q].trimmed().isEmpty())
        out << kIndent << "categoria: " << listed(state.Category[q]) << '\n';
}

// Seven fixed cells come first, then one for each answer shown, so rows differ in length: three
// answers give 10 cells, an open question 7.
void printTsvRow(const Line& line, const SharedState& state, QTextStream& out) {
    const int q = line.question;
    QStringList row{QString::number(q),
                    QString::number(line.number),
                    state.AnswerCount[q].toText(),
                    state.CorrectAnswer[q].toText(),
                    QString::number(state.QuestionWeight[q]),
                    state.QuestionNumber[q].toText(),
                    state.QuestionText[q]};
    const int n = shownAnswers(state.AnswerCount[q]);
    for (int i = 1; i <= n; ++i)
        row.append(state.AnswerText[q][i]);
    for (QString& cell : row)
        cell = tsvCell(cell);
    out << row.join(u'\t') << '\n';
}

} // namespace

std::optional<BankCheck::Format> BankCheck::formatNamed(const QString& name) {
    if (name.compare(QLatin1String("tsv"), Qt::CaseInsensitive) == 0)
        return Format::Tsv;
    if (name.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        return Format::Text;
    return std::nullopt;
}

// Returns kUnreadable, with nothing written to out, when the file is not found or not read;
// otherwise the result tells whether there were warnings.
int BankCheck::run(const QString& path, Format format, QTextStream& out, QTextStream& err) {
    const QFileInfo info(path);
    // An existing file is taken as named; otherwise its folder is searched. The later steps use
    // found, so images are looked for beside the file really loaded.
    QString found = info.isFile() ? info.absoluteFilePath()
                                  : filelookup::findNoCase(info.absolutePath(), info.fileName());
    if (found.isEmpty() || info.fileName().isEmpty()) {
        err << "verifex: " << BankLoader::unreadableMessage(path) << Qt::endl;
        return kUnreadable;
    }

    auto state = std::make_unique<SharedState>();
    // Both options are set before loadFile receives the state, so the check does not depend on
    // what a user chose in the parameters.
    state->UseWeights = 1;
    state->RandomOrder = 0;
    RandomSource random;
    const BankLoadResult result = BankLoader::loadFile(found, *state, random);
    if (!result.read()) {
        err << "verifex: " << result.message << Qt::endl;
        return kUnreadable;
    }
    const QString bankDir = QFileInfo(found).absolutePath() + u'/';
    const QList<Warning> warnings = warningsOf(result, *state, bankDir);

    if (format == Format::Tsv) {
        for (const Line& line : result.lines)
            if (line.kind == Kind::Question)
                printTsvRow(line, *state, out);
        // Flushed before the warnings start, so the rows come first when both streams share a
        // terminal.
        out.flush();
        for (const Warning& w : warnings)
            err << "verifex: avviso: " << w.toText() << '\n';
        err.flush();
    } else {
        out << "Test: " << found << '\n';
        for (const Line& line : result.lines) {
            if (line.kind == Kind::Question)
                printQuestion(line, *state, out);
            else
                out << QStringLiteral("riga %1: %2")
                           .arg(line.number)
                           .arg(BankLoadResult::describe(line.kind))
                    << '\n';
        }
        out << "Domande caricate: " << result.questionCount << '\n';
        if (warnings.isEmpty()) {
            out << "Nessun avviso.\n";
        } else {
            out << "Avvisi: " << warnings.size() << '\n';
            for (const Warning& w : warnings)
                out << "  " << w.toText() << '\n';
        }
        out.flush();
    }
    return warnings.isEmpty() ? kClean : kWarnings;
}
