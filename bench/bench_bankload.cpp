// Loading a full bank (500 questions) as the set-up window does when a
// teacher picks it: the whole file read, decoded, parsed and, with random
// order on, every question's answers shuffled; against one pass that reads
// the file's bytes and splits them at line ends and "|". Counter "ratio": the
// load's time over that pass's, the two taking turns in the same run.
#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "benchtiming.h"
#include "core/randomsource.h"

#include <QByteArrayView>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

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

// The bank, written once per run.
class SampleBank {
public:
    SampleBank() {
        m_path = m_dir.filePath(QStringLiteral("GRANDE.XLS"));
        QFile f(m_path);
        m_ok = f.open(QIODevice::WriteOnly) && f.write(fullBank()) > 0;
        m_size = f.size();
    }
    bool ok() const { return m_ok; }
    const QString& path() const { return m_path; }
    qint64 size() const { return m_size; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_size = 0;
    bool m_ok = false;
};

const SampleBank& bank() {
    static const SampleBank b;
    return b;
}

// The baseline: the bytes read once and cut at line ends and bars, each
// piece kept as a view.
qsizetype splitBytes(const QString& path, std::vector<QByteArrayView>& pieces) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    pieces.clear();
    const char* data = bytes.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = data[i];
        if (c == '|' || c == '\r' || c == '\n') {
            pieces.emplace_back(data + start, i - start);
            start = i + 1;
        }
    }
    benchmark::DoNotOptimize(pieces.data());
    return qsizetype(pieces.size());
}

using benchtiming::seconds;

void BM_BankBytesSplit(benchmark::State& st) {
    std::vector<QByteArrayView> pieces;
    for (auto _ : st)
        benchmark::DoNotOptimize(splitBytes(bank().path(), pieces));
    st.SetBytesProcessed(st.iterations() * bank().size());
}
BENCHMARK(BM_BankBytesSplit)->Unit(benchmark::kMillisecond);

void BM_BankLoad(benchmark::State& st) {
    if (!bank().ok()) {
        st.SkipWithError("cannot write the bank");
        return;
    }
    auto state = std::make_unique<SharedState>();
    state->UseWeights = 1;
    state->RandomOrder = 1;
    RandomSource random;
    std::vector<QByteArrayView> pieces;
    // The baseline runs before every load, so a busy machine weighs on both alike.
    double baseline = 0;
    double total = 0;
    for (auto _ : st) {
        baseline += seconds([&] { splitBytes(bank().path(), pieces); });
        const double t = seconds([&] {
            const BankLoadResult r = BankLoader::loadFile(bank().path(), *state, random, {},
                                                          BankLoader::Detail::Outcome);
            if (r.questionCount != SharedState::kMaxQuestions)
                st.SkipWithError("the bank did not load whole");
            benchmark::DoNotOptimize(state->QuestionText[SharedState::kMaxQuestions]);
        });
        total += t;
        st.SetIterationTime(t);
    }
    st.SetItemsProcessed(st.iterations() * SharedState::kMaxQuestions);
    st.SetBytesProcessed(st.iterations() * bank().size());
    if (st.iterations() > 0 && baseline > 0)
        st.counters["ratio"] = total / baseline;
}
BENCHMARK(BM_BankLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
