/*
 * Builds one attempt from the finished test's state, stamps it with the host and the current UTC
 * time, and inserts it into the local database only once that database has opened.
 */
#include "resultsdb/resultsrecorder.h"

#include "app/sharedstate.h"
#include "resultsdb/resultsattempt.h"
#include "resultsdb/resultsdatabase.h"

#include <QDateTime>
#include <QUuid>

bool ResultsRecorder::record(const QString& home, const SharedState& state, const QString& host,
                             QString* why) {
    ResultsAttempt a = ResultsAttempt::fromState(state);
    if (a.uuid.isEmpty())
        a.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.host = host;
    a.recordedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    ResultsDatabase db;
    return db.openLocalOf(home, why) && db.insert(a, why);
}
