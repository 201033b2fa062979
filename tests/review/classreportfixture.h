#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Small results files for the class overview, written as the program writes
// them: a header, then per record the student, the counts, score, grade and
// maximum, and five lines per question.
namespace rst {

struct Q {
    QString text;
    int given = 0;           // 0 = not answered
    QString correct = " 1 "; // the line as written
    QString answer = {};     // text of the given answer; "" = "answer <given>"
    int weight = 1;
};

struct R {
    QString student;
    QString grade; // the line as written; "" = empty grade
    QList<Q> questions = {};
    QString score = "0";
    int correct = 0;
};

inline QString whole(int v) {
    return v < 0 ? QString::number(v) + ' ' : ' ' + QString::number(v) + ' ';
}

inline QStringList recordLines(const R& r) {
    QStringList l{r.student, whole(int(r.questions.size())), whole(r.correct), r.score,
                  r.grade,   whole(int(r.questions.size()))};
    for (const Q& q : r.questions) {
        const QString answer =
            q.given == 0
                ? QString()
                : (q.answer.isEmpty() ? QStringLiteral("answer %1").arg(q.given) : q.answer);
        l << q.text << answer << whole(q.weight) << whole(q.given) << q.correct;
    }
    return l;
}

inline QByteArray file(const QList<R>& records, const QString& className = "3B") {
    QStringList lines{className, "", "141203", "STORIA"};
    for (const R& r : records)
        lines += recordLines(r);
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

} // namespace rst
