#pragma once

#include <QString>

class QTextStream;

// `verifex --dump-results FILE.RST`: a results file as a table, for a class
// overview without opening the program. The header (class, date, test), then
// one row per record in file order: student, questions, correct answers,
// score, grade, maximum. Numbers keep "." as the decimal point on every
// machine, so scripts and spreadsheets read them alike.
class ResultsDump {
public:
    enum class Format {
        Text, // header lines, then aligned columns under a heading
        Csv,  // RFC 4180: a heading row, then one row per record with class, date
              // and test repeated, lines ended by CR LF
    };

    // Exit statuses.
    static constexpr int kOk = 0;
    static constexpr int kDamaged = 1;    // the records before the damage are written
    static constexpr int kUnreadable = 2; // nothing is written to out

    // Writes the table of path to out and any complaint to err, in Italian.
    static int write(const QString& path, Format format, QTextStream& out, QTextStream& err);
};
