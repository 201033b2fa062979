// Loading a full bank (500 questions) as the set-up window does when a
// teacher picks it: the whole file read, decoded, parsed and, with random
// order on, every question's answers shuffled.
#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "core/randomsource.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A bank as a spreadsheet program saves it: tab, field, tab, bar.
QByteArray fullBank() {
    const auto line = [](const QStringList& fields) {
        QString s = QStringLiteral("|");
        for (const QString& f : fields)
            s += u'\t' + f + QStringLiteral("\t|");
        return s + QStringLiteral("\r\n");
    };
    QString text = line({"DOMANDA", "NUM.RSP", "RSP1", "RSP2", "RSP3", "RSP4", "RSP5", "RSP GIUSTA",
                         "PESO", "IMG", "WAV", "VAR", "SUG", "CAT", "PRG"});
    text += line({"* TEST DI PROVA, 500 domande"});
    for (int q = 1; q <= SharedState::kMaxQuestions; ++q) {
        const QString n = QString::number(q);
        text += line({QStringLiteral("Domanda numero %1: quale risposta è quella giusta?").arg(n),
                      "4", "Prima risposta " + n, "Seconda risposta " + n, "Terza risposta " + n,
                      "Quarta risposta " + n, "", QString::number(q % 4 + 1),
                      QString::number(q % 3 + 1), q % 10 == 0 ? "FIGURA.PNG" : "", "", "",
                      QString::fromUtf8("Un suggerimento per la domanda ") + n, "Categoria", n});
    }
    text += line({" FINE"});
    return text.toUtf8();
}

void BM_LoadBank500(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GRANDE.XLS"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(fullBank()) < 0) {
        st.SkipWithError("cannot write the bank");
        return;
    }
    f.close();

    auto state = std::make_unique<SharedState>();
    state->UseWeights = 1;
    state->RandomOrder = 1;
    RandomSource random;
    for (auto _ : st) {
        const BankLoadResult r = BankLoader::loadFile(path, *state, random);
        if (r.questionCount != SharedState::kMaxQuestions) {
            st.SkipWithError("the bank did not load whole");
            return;
        }
        benchmark::DoNotOptimize(state->QuestionText[SharedState::kMaxQuestions]);
    }
    st.SetItemsProcessed(st.iterations() * SharedState::kMaxQuestions);
    st.SetBytesProcessed(st.iterations() * f.size());
}
BENCHMARK(BM_LoadBank500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
