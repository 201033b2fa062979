#include "testrun/resultsstream.h"

#include "core/textfile.h"

#include <unistd.h>

bool ResultsStream::open(const QString& path) {
    close();
    m_path = path;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool ResultsStream::append(const QStringList& lines) {
    if (!m_file.isOpen())
        return false;
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += textfile::encode(line);
        bytes += "\r\n";
    }
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return false;
    return ::fsync(m_file.handle()) == 0;
}

void ResultsStream::close() {
    if (m_file.isOpen())
        m_file.close();
}
