#include "app/configfile.h"

#include "app/sharedstate.h"
#include "core/numrules.h"
#include "core/textfile.h"
#include "testrun/timelimit.h"

#include <QFile>
#include <optional>

namespace {

// Reads the values one after another, as they stand in the file: each may be
// preceded by blanks and line ends; it ends at a comma, at a blank after a
// number, or at the end of its line.
class ValueReader {
public:
    explicit ValueReader(const QString& text) : m_text(text) {}

    // Nothing at the end of the text.
    std::optional<NumText> next() {
        skipBlanks(true);
        if (m_pos >= m_text.size())
            return std::nullopt;
        NumText value;
        const QChar c = m_text.at(m_pos);
        if (c == u',' || isLineEnd(c)) {
            // an empty value
        } else if (c == u'"') {
            const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
            const qsizetype end = close < 0 ? lineEnd(m_pos) : close;
            value = NumText::text(m_text.mid(m_pos + 1, end - m_pos - 1));
            m_pos = close < 0 ? end : close + 1;
        } else {
            const qsizetype after = numrules::writtenNumberEnd(m_text, m_pos);
            if (after >= 0 && (after == m_text.size() || isDelimiter(m_text.at(after)))) {
                value = NumText::number(
                    numrules::leadingNumber(QStringView(m_text).mid(m_pos, after - m_pos)));
                m_pos = after;
            } else {
                qsizetype end = m_pos;
                while (end < m_text.size() && m_text.at(end) != u',' && !isLineEnd(m_text.at(end)))
                    ++end;
                value = NumText::text(m_text.mid(m_pos, end - m_pos).trimmed());
                m_pos = end;
            }
        }
        // The value's own delimiter: blanks, then one comma or one line end.
        skipBlanks(false);
        if (m_pos < m_text.size()) {
            const QChar d = m_text.at(m_pos);
            if (d == u',') {
                ++m_pos;
            } else if (d == u'\r') {
                ++m_pos;
                if (m_pos < m_text.size() && m_text.at(m_pos) == u'\n')
                    ++m_pos;
            } else if (d == u'\n') {
                ++m_pos;
            }
        }
        return value;
    }

private:
    static bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
    static bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
    static bool isDelimiter(QChar c) { return isBlank(c) || c == u',' || isLineEnd(c); }

    void skipBlanks(bool lineEndsToo) {
        while (m_pos < m_text.size() &&
               (isBlank(m_text.at(m_pos)) || (lineEndsToo && isLineEnd(m_text.at(m_pos)))))
            ++m_pos;
    }
    qsizetype lineEnd(qsizetype from) const {
        qsizetype i = from;
        while (i < m_text.size() && !isLineEnd(m_text.at(i)))
            ++i;
        return i;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

// A flag value: a number must fit 16 bits; a text reads by the leading-number rule.
std::optional<qint16> flagValue(const NumText& v) {
    if (v.isText())
        return numrules::toInt16(numrules::leadingNumber(v.toText()));
    return numrules::toInt16(v.toDouble());
}

// A value as written: a number with a blank (or its minus sign) before and a
// blank after, nothing for empty, a text in double quotes, so that it reads
// back as the same text (unquoted, "12 3" would read as two numbers and a
// word would run into the next value). The file cannot hold a double quote
// inside a text: it is written as a single quote.
QString printed(const NumText& v) {
    if (v.isEmpty())
        return QString();
    if (v.isText()) {
        QString text = v.toText();
        text.replace(u'"', u'\'');
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
        return u'"' + text + u'"';
    }
    return numrules::blankSigned(v.toDouble()) + u' ';
}

} // namespace

ConfigFile::ReadResult ConfigFile::read(const QString& path, SharedState& state) {
    auto text = textfile::readText(path);
    if (!text)
        return ReadResult::Missing;
    return parse(*text, state);
}

ConfigFile::ReadResult ConfigFile::parse(const QString& text, SharedState& state) {
    ValueReader reader(text);
    std::array<NumText, 14> values;
    for (int i = 0; i < 14; ++i) {
        auto v = reader.next();
        if (!v) {
            if (i < 12)
                return ReadResult::Incomplete;
            break; // missing time limits stay empty
        }
        values[i] = *v;
    }

    constexpr int kFlagIndexes[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11};
    std::array<qint16, 14> flags{};
    for (int i : kFlagIndexes) {
        auto f = flagValue(values[i]);
        if (!f)
            return ReadResult::OutOfRange;
        flags[i] = *f;
    }

    state.ConfigItem1 = flags[0];
    state.ShowCorrectAnswer = flags[1];
    state.WriteResults = flags[2];
    state.SelfLearning = flags[3];
    state.RandomOrder = flags[4];
    state.UseWeights = flags[5];
    state.ShowWeight = flags[6];
    state.ListCorrectAnswer = values[7];
    state.ListAllAnswers = values[8];
    state.SoundsOn = flags[9];
    state.PenalizeWrong = flags[10];
    state.TimeControl = flags[11];
    state.MaxTestMinutes = values[12];
    state.MaxQuestionSeconds = values[13];
    return ReadResult::Ok;
}

QByteArray ConfigFile::format(const SharedState& s) {
    const NumText values[14] = {
        NumText::int16(s.ConfigItem1),
        NumText::int16(s.ShowCorrectAnswer),
        NumText::int16(s.WriteResults),
        NumText::int16(s.SelfLearning),
        NumText::int16(s.RandomOrder),
        NumText::int16(s.UseWeights),
        NumText::int16(s.ShowWeight),
        s.ListCorrectAnswer,
        s.ListAllAnswers,
        NumText::int16(s.SoundsOn),
        NumText::int16(s.PenalizeWrong),
        NumText::int16(s.TimeControl),
        s.MaxTestMinutes,
        s.MaxQuestionSeconds,
    };
    QString line;
    for (int i = 0; i < 14; ++i) {
        line += printed(values[i]);
        if (i < 13) {
            const qsizetype nextZone = (line.size() / kZone + 1) * kZone;
            line += QString(nextZone - line.size(), u' ');
        }
    }
    return textfile::encode(line) + "\r\n";
}

bool ConfigFile::write(const QString& path, const SharedState& state) {
    return textfile::writeBytes(path, format(state));
}

void ConfigFile::applyDefaults(SharedState& s) {
    s.ConfigItem1 = 1;
    s.WriteResults = 1;
    s.ShowCorrectAnswer = 1;
    s.SelfLearning = 1;
    s.RandomOrder = 1;
    s.UseWeights = 1;
    s.ShowWeight = 1;
    s.SoundsOn = 1;
    s.ListCorrectAnswer = NumText::int16(0);
    s.PenalizeWrong = 0;
    s.TimeControl = 0;
    s.ListAllAnswers = NumText::int16(0);
    // A limit no bar can count to (empty, a word, zero) is no limit to keep.
    if (!TimeLimit::fromValue(s.MaxTestMinutes))
        s.MaxTestMinutes = NumText::number(15);
    if (!TimeLimit::fromValue(s.MaxQuestionSeconds))
        s.MaxQuestionSeconds = NumText::number(120);
}
