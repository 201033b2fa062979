/*
 * Maps the fate the loader gave a bank line to fixed Italian wording, holding no state of its own.
 */
#include "bank/bankloadresult.h"

#include "app/sharedstate.h"

using Kind = BankLoadResult::Line::Kind;

QString BankLoadResult::describe(Line::Kind kind) {
    switch (kind) {
    case Kind::Title:
        return QStringLiteral("intestazione");
    case Kind::Comment:
        return QStringLiteral("commento");
    case Kind::EndLine:
        return QStringLiteral("fine del test");
    // Reached when the row's opening misses the end-line test but the trimmed text is FINE, as in
    // "|  FINE" with two blanks and an answer.
    case Kind::EndQuestion:
        return QStringLiteral("fine del test (domanda FINE)");
    case Kind::Question:
        return QStringLiteral("domanda");
    case Kind::Empty:
        return QStringLiteral("saltata: riga vuota");
    // Only answers within NUM.RSP count: with 0 there, a filled RSP1 still ends here.
    case Kind::Dropped:
        return QStringLiteral("scartata: nessuna risposta e RSP GIUSTA vuota");
    case Kind::BlankText:
        return QStringLiteral("saltata: testo della domanda vuoto");
    case Kind::StarredText:
        return QStringLiteral("saltata: la domanda inizia con *");
    case Kind::OverLimit:
        return QStringLiteral("oltre il limite di %1 domande: non caricata, lettura interrotta")
            .arg(SharedState::kMaxQuestions);
    }
    // Reached only by a value outside the enumerators; without a default, compilers can warn about
    // an unhandled kind.
    return QString();
}
