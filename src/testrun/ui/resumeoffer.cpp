/*
 * Leads the teacher through the interrupted tests, one dialog at a time. A scan of the program
 * folder gives readable and unreadable journals, and one unlock word opens the whole round. The
 * unreadable ones come first; then each readable one is read and judged again, and is resumed,
 * recorded or set aside. The choices act on the journal files themselves, which is why a later
 * entry can look different from what the scan saw. Resuming a test ends the round.
 */
#include "testrun/ui/resumeoffer.h"

#include "app/secretstore.h"
#include "app/ui/app.h"
#include "core/ui.h"
#include "testrun/interruptedtests.h"
#include "testrun/journalcommand.h"
#include "testrun/resultsstream.h"
#include "testrun/ui/modulo.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

namespace {

// The singular is for exactly 1: 0 gives "0 minuti rimasti".
QString minutes(int n) {
    return n == 1 ? QStringLiteral("1 minuto rimasto") : QStringLiteral("%1 minuti rimasti").arg(n);
}

// "Il test di Rossi (STORIA.XLS, 3 risposte su 5, 12 minuti rimasti)", with
// where and when it began.
QString describe(const InterruptedTests::Entry& e) {
    const TestJournal::Header& h = e.journal.header;
    // No value means a test without a limit, which is not the same as 0 minutes left.
    const std::optional<int> left = InterruptedTests::minutesLeft(e.journal);
    // The first arg call fills %1 and %2, and each later call fills the lowest marker still there,
    // so the calls must keep the order of %3, %4 and %5.
    QString text = QStringLiteral("Il test di %1 (%2, %3 risposte su %4, %5)")
                       .arg(h.student, QFileInfo(h.bankFile).fileName())
                       .arg(e.journal.answered())
                       .arg(h.questions.size())
                       .arg(left ? minutes(*left) : QStringLiteral("senza limite di tempo"));
    return text + QStringLiteral(" si è interrotto.");
}

// Where and when it began, and what else the teacher must know.
QString details(const InterruptedTests::Entry& e) {
    const TestJournal::Header& h = e.journal.header;
    QString more =
        QStringLiteral("\nClasse %1, iniziato il %2")
            .arg(h.className, h.started.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // The computer is named only when the test began on another one.
    if (h.host != QSysInfo::machineHostName())
        more += QStringLiteral(", sul computer %1").arg(h.host);
    more += u'.';
    if (!e.damage.isEmpty())
        more += QStringLiteral("\nIl giornale è danneggiato (%1): valgono le risposte "
                               "precedenti.")
                    .arg(e.damage);
    if (!e.sameStudent.isEmpty())
        more += QStringLiteral("\nAttenzione: c'è un altro test interrotto dello stesso allievo "
                               "sulle stesse domande (%1): registrarne uno solo.")
                    .arg(e.sameStudent.join(QStringLiteral(", ")));
    return more;
}

// True once the right word is typed. False when no word is set or the teacher cancels; no journal
// has been touched by then. The count only shapes the wording, with 1 taking the singular.
bool unlock(App& app, int count) {
    if (!app.secrets().hasUnlockWord()) {
        app.ui().message(
            QStringLiteral("%1 si è interrotto, ma non è impostata la parola di "
                           "sblocco che permette di riprenderlo o registrarlo.\n"
                           "Il giornale resta in %2: impostare la parola con "
                           "verifex --set-unlock-word.")
                .arg(count == 1 ? QStringLiteral("Un test") : QStringLiteral("Più di un test"),
                     TestJournal::folder(app.home())),
            QString(), Ui::Icon::Warning);
        return false;
    }
    const QString prompt =
        count == 1 ? QStringLiteral("Un test si è interrotto.\nParola di sblocco del professore:")
                   : QStringLiteral("%1 test si sono interrotti.\nParola di sblocco del "
                                    "professore:")
                         .arg(count);
    // There is no limit on attempts: the loop ends with the right word or with Cancel. Cancel
    // gives no value, while OK on an empty box gives an empty text, which simply asks again
    // without calling it wrong.
    for (;;) {
        const std::optional<QString> word =
            app.ui().inputBox(prompt, QString(), QString(), Ui::Echo::Password);
        if (!word) {
            app.ui().message(QStringLiteral("Il test interrotto resta in attesa: verrà proposto "
                                            "di nuovo al prossimo avvio e prima del prossimo "
                                            "test."),
                             QString(), Ui::Icon::Information);
            return false;
        }
        if (!word->isEmpty() && app.secrets().checkUnlockWord(*word))
            return true;
        if (!word->isEmpty())
            app.ui().message(QStringLiteral("Parola di sblocco errata"), QString(),
                             Ui::Icon::Warning);
    }
}

// On success the message shows the new name from aside, on failure the reason from why.
void setAside(App& app, const QString& path) {
    QString aside;
    QString why;
    if (InterruptedTests::setAside(app.home(), path, &aside, &why))
        app.ui().message(QStringLiteral("Il giornale è stato messo da parte come %1.").arg(aside),
                         QString(), Ui::Icon::Information);
    else
        app.ui().message(why, QString(), Ui::Icon::Warning);
}

// Runs the journal command with two strings in place of its output streams, then shows what it
// said and what it complained of in a single message.
void record(App& app, const QString& path) {
    // The results file may be open on this PC from an earlier test.
    app.results().close();
    QString said;
    QString complaints;
    QTextStream out(&said);
    QTextStream err(&complaints);
    const int status = JournalCommand::record(path, app.home(), out, err);
    out.flush();
    err.flush();
    // The command's complaints carry the program name as a prefix, which has no use in a message
    // box.
    complaints.replace(QStringLiteral("verifex: "), QString());
    const QString text = (said + complaints).trimmed();
    // The icon follows the status: a damaged journal is a warning, and whatever is neither that
    // nor kOk is critical.
    app.ui().message(text, QString(),
                     status == JournalCommand::kOk        ? Ui::Icon::Information
                     : status == JournalCommand::kDamaged ? Ui::Icon::Warning
                                                          : Ui::Icon::Critical);
}

// Record as it stands or set aside: the teacher's choice once resuming is out.
void recordOrSetAside(App& app, const InterruptedTests::Entry& e, const QString& intro) {
    // Only for the wording of the question; setAside reports the name really given.
    const QString aside = QFileInfo(e.path).fileName() + QStringLiteral(".scartato");
    if (app.ui().askYesNo(intro + QStringLiteral("\n\nRegistrarlo così com'è? Le domande senza "
                                                 "risposta contano come non date.\n(No: il "
                                                 "giornale viene messo da parte come %1, non "
                                                 "cancellato.)")
                                      .arg(aside)))
        record(app, e.path);
    else
        setAside(app, e.path);
}

} // namespace

namespace ResumeOffer {

// False covers several ends: a failed scan, nothing waiting, no unlock, or a round in which no
// test was resumed.
bool offer(App& app) {
    const InterruptedTests::Scan scan = InterruptedTests::find(app.home());
    if (!scan.error.isEmpty()) {
        app.ui().message(scan.error, QString(), Ui::Icon::Warning);
        return false;
    }
    QList<InterruptedTests::Entry> waiting;
    // Entries that need no action are dropped before the count, so a folder holding only those
    // never asks for the word.
    for (const InterruptedTests::Entry& e : scan.entries)
        if (e.action != InterruptedTests::Action::None)
            waiting << e;
    if (waiting.isEmpty() && scan.unreadable.isEmpty())
        return false;
    // Both kinds count: 2 waiting and 1 unreadable ask for the word once, for 3 tests.
    if (!unlock(app, int(waiting.size() + scan.unreadable.size())))
        return false;

    // An unreadable journal can be neither resumed nor recorded, so the only choice is to set it
    // aside; a No leaves the file where it is.
    for (const InterruptedTests::Unreadable& u : scan.unreadable)
        if (app.ui().askYesNo(QStringLiteral("Il giornale di un test interrotto, %1, non si può "
                                             "leggere: %2.\nMetterlo da parte (non viene "
                                             "cancellato)?")
                                  .arg(u.path, u.error),
                              QString(), Ui::Icon::Warning))
            setAside(app, u.path);

    for (const InterruptedTests::Entry& e : waiting) {
        // An earlier choice may have changed what this one can do (its twin recorded).
        const TestJournal::ReadResult now = TestJournal::read(e.path);
        // The file may have gone or become unreadable since the scan, as the dialogs can stay open
        // for long.
        if (!QFileInfo(e.path).isFile() || !now.ok())
            continue;
        InterruptedTests::Entry fresh = InterruptedTests::judge(e.path, now);
        // The new judgement is given this journal alone, so the list of the student's other tests
        // is carried over from the scan.
        fresh.sameStudent = e.sameStudent;
        if (fresh.action == InterruptedTests::Action::None)
            continue;
        if (!fresh.resumable()) {
            recordOrSetAside(app, fresh,
                             describe(fresh) +
                                 QStringLiteral(" Non si può riprendere: %1.").arg(fresh.reason) +
                                 details(fresh));
            continue;
        }
        // A No does not skip the test: it goes on to the choice between recording and setting
        // aside.
        if (app.ui().askYesNo(describe(fresh) + QStringLiteral(" Riprenderlo?") + details(fresh))) {
            Modulo::ResumeTest(app, fresh.path, fresh.journal);
            // One test at a time: the others are offered before the next.
            return true;
        }
        recordOrSetAside(app, fresh, describe(fresh) + details(fresh));
    }
    return false;
}

} // namespace ResumeOffer
