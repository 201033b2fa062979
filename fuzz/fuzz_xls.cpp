// The .xls reader on any bytes.
#include "workbook/xls/xlsreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    XlsReader::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    return 0;
}
