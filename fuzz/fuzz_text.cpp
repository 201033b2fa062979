// Text decoding, line splitting and the spreadsheet's cells on any bytes.
#include "core/sheetrows.h"
#include "core/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString problem;
    textfile::decodeChecked(bytes, &problem);
    const QStringList lines = textfile::splitLines(textfile::decode(bytes));
    qsizetype used = 1;
    for (qsizetype i = 0; i < lines.size(); i += used) {
        sheetrows::joinedRow(lines, i, &used);
        if (used < 1)
            __builtin_trap();
    }
    if (!lines.isEmpty())
        sheetrows::unquoted(lines.first());
    return 0;
}
