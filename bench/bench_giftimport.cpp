// Importing a GIFT file of 5,000 multiple-choice questions (read, decoded,
// taken apart into bank rows) against loading the same 5,000 questions from
// bank files with the bank loader: ten banks of 500, the most a bank holds.
// Counter "ratio": the import's time over the loads', taking turns in the
// same run.
#include "app/sharedstate.h"
#include "bank/bankloader.h"
#include "benchtiming.h"
#include "core/randomsource.h"
#include "questions/bankrows.h"
#include "questions/questionformat.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kQuestions = 5000;
// 5,000 / 500 gives 10 banks. The division must come out even: a remainder would never be written,
// and the import's count check against kQuestions would then fail.
constexpr int kBanks = kQuestions / SharedState::kMaxQuestions;

// Depends on q alone, so the bank files and the GIFT file carry the same questions. The right
// answer cycles through the four given: q = 4 gives "1", q = 7 gives "4".
BankRow rowOf(int q) {
    BankRow r;
    const QString n = QString::number(q);
    r.question = QStringLiteral("Domanda numero %1: quale risposta è quella giusta?").arg(n);
    r.answers = {"Prima risposta " + n, "Seconda risposta " + n, "Terza risposta " + n,
                 "Quarta risposta " + n};
    r.correct = QString::number(q % 4 + 1);
    r.hint = QStringLiteral("Un suggerimento per la domanda ") + n;
    r.category = QStringLiteral("Categoria");
    return r;
}

class Files {
public:
    Files() {
        QList<QuestionEntry> all;
        for (int b = 0; b < kBanks; ++b) {
            QList<BankRow> rows;
            for (int i = 1; i <= SharedState::kMaxQuestions; ++i) {
                // Questions count from 1 and run on across banks: bank 0 holds 1 to 500, bank 9
                // holds 4501 to 5000.
                const int q = b * SharedState::kMaxQuestions + i;
                rows << rowOf(q);
                all.append({q, rowOf(q), {}, {}});
            }
            const QString path = m_dir.filePath(QStringLiteral("BANCA%1.XLS").arg(b));
            // Once a write fails, m_ok stays false and the short circuit skips the later writes.
            m_ok = m_ok && write(path, bankrows::bytes(QStringLiteral("banca"), rows));
            m_banks << path;
        }
        m_gift = m_dir.filePath(QStringLiteral("domande.gift"));
        const QuestionFormat* gift = QuestionFormat::named(QStringLiteral("gift"));
        m_ok = m_ok && write(m_gift, gift->write(all, QString()).bytes);
    }
    bool ok() const { return m_ok; }
    const QString& gift() const { return m_gift; }
    const QStringList& banks() const { return m_banks; }

private:
    static bool write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QTemporaryDir m_dir;
    QString m_gift;
    QStringList m_banks;
    bool m_ok = true;
};

// Built at the first call, which BM_GiftImport makes before its loop, so writing the files stays
// out of both times.
const Files& files() {
    static const Files f;
    return f;
}

using benchtiming::seconds;

void BM_GiftImport(benchmark::State& st) {
    if (!files().ok()) {
        st.SkipWithError("cannot write the files");
        return;
    }
    const QuestionFormat* gift = QuestionFormat::named(QStringLiteral("gift"));
    auto state = std::make_unique<SharedState>();
    state->UseWeights = 1;
    // With the order fixed, the loads do no shuffling that the import would have no match for.
    state->RandomOrder = 0;
    RandomSource random;
    double baseline = 0;
    double total = 0;
    for (auto _ : st) {
        // One turn loads all ten banks into the same state, so each side handles 5,000 questions
        // per iteration.
        baseline += seconds([&] {
            for (const QString& bank : files().banks()) {
                const BankLoadResult r =
                    BankLoader::loadFile(bank, *state, random, {}, BankLoader::Detail::Outcome);
                if (r.questionCount != SharedState::kMaxQuestions)
                    st.SkipWithError("a bank did not load whole");
            }
        });
        const double t = seconds([&] {
            const QuestionImport r = QuestionFormat::readFile(files().gift(), gift);
            if (r.questions.size() != kQuestions)
                st.SkipWithError("the GIFT file did not import whole");
            benchmark::DoNotOptimize(r.questions.constData());
        });
        total += t;
        // Only the import's time is reported as the iteration's. The loads show up through the
        // ratio alone.
        st.SetIterationTime(t);
    }
    st.SetItemsProcessed(st.iterations() * kQuestions);
    // Both sums cover the same iterations, so their number cancels out.
    if (st.iterations() > 0 && baseline > 0)
        st.counters["ratio"] = total / baseline;
}
BENCHMARK(BM_GiftImport)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
