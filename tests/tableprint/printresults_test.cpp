#include "app/sharedstate.h"
#include "pdfcheck.h"
#include "review/reviewtable.h"
#include "tableprint/clstableprint.h"
#include "tableprint/paintersurface.h"
#include "tableprint/printresultscommand.h"
#include "tableprint/resultsprint.h"

#include "../review/reviewfixture.h"

#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<SharedState> student(int questions) {
    auto s = std::make_unique<SharedState>();
    s->StudentName = QStringLiteral("Rossi Mario");
    s->ClassName = QStringLiteral("3A");
    s->TestName = QStringLiteral("STORIA");
    s->ExerciseDate = QStringLiteral("150324");
    setUniformTest(*s, questions, 4);
    s->ListAllAnswers = NumText::int16(1);
    s->CorrectCount = qint16(questions);
    s->Score = NumText::int16(qint16(questions));
    s->MaxScore = NumText::int16(qint16(questions));
    s->Grade = NumText::int16(10);
    return s;
}

TEST(ResultsPdf, EveryPageHasTheHeaderAndItsRows) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    auto s = student(40); // 40 blocks of 7 rows: several pages
    const QLocale c(QLocale::C);
    {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        PainterSurface surface(painter, writer);
        const GridTable grid =
            GridTable::fromReviewTable(ReviewTable::results(*s, c), ResultsPrint::gridFont());
        clsTablePrint table;
        const qint32 pages = ResultsPrint::draw(table, ResultsPrint::fillGrid(grid),
                                                ResultsPrint::Header::of(*s, c), surface, true);
        EXPECT_GE(pages, 3);
    }
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    const QString summary = "Rossi Mario - Classe 3A - STORIA - 150324 - Voto 10";
    int questionsSeen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(summary)) << "page " << p + 1;
        questionsSeen += int(pages[p].count(QRegularExpression("\\bdomanda \\d+\\b")));
    }
    EXPECT_EQ(questionsSeen, 40);
    // The grid's titles come as the first data row of page 1 only.
    EXPECT_TRUE(pages[0].contains("TESTO DELLA DOMANDA E RISPOSTA DATA"));
    EXPECT_FALSE(pages[1].contains("TESTO DELLA DOMANDA E RISPOSTA DATA"));
    EXPECT_TRUE(pages[0].contains("domanda 1"));
    EXPECT_TRUE(pages.last().contains("domanda 40"));
}

struct CommandRun {
    int status;
    QString out, err;
};

CommandRun runCommand(const QString& rst, const QString& pdf, int record) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = PrintResultsCommand::run(rst, pdf, record, o, e);
    o.flush();
    e.flush();
    return {status, out, err};
}

TEST(PrintResultsToPdf, PrintsOneRecordOrEveryRecord) {
    QTemporaryDir dir;
    const QString rst = VERIFEX_TEST_DATA "/STORIA.rst";
    struct Case {
        int record;
        QStringList students; // one per page
    };
    const Case cases[] = {
        {0, {"Bianchi Anna"}}, // the last record
        {1, {"Rossi Mario"}},
        {-1, {"Rossi Mario", "Bianchi Anna"}},
    };
    for (const Case& c : cases) {
        const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(c.record));
        const CommandRun r = runCommand(rst, pdf, c.record);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), c.students.size()) << c.record;
        for (int p = 0; p < pages.size(); ++p) {
            EXPECT_TRUE(pages[p].contains(c.students[p] + " - Classe 3A - STORIA - 150324"))
                << pages[p].toStdString();
            EXPECT_TRUE(pages[p].contains("Capitale d'Italia?"));
        }
    }
}

TEST(PrintResultsToPdf, NamesTheFileWhenItCannotPrint) {
    QTemporaryDir dir;
    const QString rst = VERIFEX_TEST_DATA "/STORIA.rst";
    struct Case {
        QString rst, pdf;
        int record;
        QString named;
    };
    const Case cases[] = {
        {dir.filePath("NONE.RST"), dir.filePath("a.pdf"), 0, "NONE.RST"},
        {rst, dir.filePath("b.pdf"), 3, "STORIA.rst"},
        {rst, dir.filePath("no/such/dir/c.pdf"), 0, "c.pdf"},
    };
    for (const Case& c : cases) {
        const CommandRun r = runCommand(c.rst, c.pdf, c.record);
        EXPECT_EQ(r.status, 2) << c.named.toStdString();
        EXPECT_TRUE(r.err.contains(c.named)) << r.err.toStdString();
    }
}

} // namespace
