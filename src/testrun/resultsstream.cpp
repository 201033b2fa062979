#include "testrun/resultsstream.h"

#include "core/textfile.h"

#include <unistd.h>

bool ResultsStream::open(const QString& path) {
    close();
    m_path = path;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

bool ResultsStream::create(const QString& path) {
    close();
    m_path = path;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool ResultsStream::append(const QStringList& lines) {
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = textfile::joinLines(lines);
    const qint64 before = m_file.size();
    if (m_file.write(bytes) == bytes.size() && m_file.flush() && ::fsync(m_file.handle()) == 0)
        return true;
    // A disk that filled up half-way must not leave a record that shifts
    // every later one.
    m_file.resize(before);
    return false;
}

void ResultsStream::close() {
    if (m_file.isOpen())
        m_file.close();
}
