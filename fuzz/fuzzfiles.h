#pragma once

#include <QByteArray>
#include <QString>

// A scratch folder of the fuzzing process (under /dev/shm when there),
// where an input is written as the file a reader is handed.
namespace fuzzfiles {

// The folder, ending with "/", created on first use.
QString folder();
// Writes the bytes to folder() + name and returns the path.
QString put(const QString& name, const uint8_t* data, size_t size);
// Empties the folder: files an input made (results appended under the name
// the input gave, earlier files kept aside) do not pile up from input to
// input and slow the run.
void clear();

} // namespace fuzzfiles
