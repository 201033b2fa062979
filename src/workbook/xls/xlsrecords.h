#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QtGlobal>
#include <cstring>

// The record types and shared tables of the binary workbook, for the reader
// and the writer alike.
namespace xlsrecords {

enum Type : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kCalcCount = 0x000C,
    kCalcMode = 0x000D,
    kPrecision = 0x000E,
    kRefMode = 0x000F,
    kDelta = 0x0010,
    kIteration = 0x0011,
    kProtect = 0x0012,
    kHeader = 0x0014,
    kFooter = 0x0015,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kHorizontalPageBreaks = 0x001B,
    kDateMode = 0x0022,
    kLeftMargin = 0x0026,
    kRightMargin = 0x0027,
    kTopMargin = 0x0028,
    kBottomMargin = 0x0029,
    kPrintHeaders = 0x002A,
    kPrintGridlines = 0x002B,
    kFilePass = 0x002F,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kPane = 0x0041,
    kCodePage = 0x0042,
    kDefColWidth = 0x0055,
    kSaveRecalc = 0x005F,
    kColInfo = 0x007D,
    kGuts = 0x0080,
    kWsBool = 0x0081,
    kGridSet = 0x0082,
    kHCenter = 0x0083,
    kVCenter = 0x0084,
    kBoundSheet = 0x0085,
    kPalette = 0x0092,
    kScl = 0x00A0,
    kSetup = 0x00A1,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kBookBool = 0x00DA,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kSupBook = 0x01AE,
    kExternName = 0x0023,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kArray = 0x0221,
    kShrFmla = 0x04BC,
    kRow = 0x0208,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kFormat = 0x041E,
    kDefaultRowHeight = 0x0225,
    kBof = 0x0809,
};

// The longest record body the format allows; longer data goes on in
// CONTINUE records.
constexpr int kMaxRecord = 8224;

// The colour of palette entry index (8..63) of the default palette, or of
// the fixed entries 0..7.
QRgb defaultPaletteColor(int index);
constexpr int kPaletteSize = 56; // entries 8..63
constexpr quint16 kAutomaticColor = 0x7FFF;

// The number formats built into every spreadsheet program, by their index;
// empty for an index without one.
QString builtInFormat(int index);
// The index of a built-in format, or -1.
int builtInFormatIndex(const QString& format);

// The names that the file gives by a one-character code.
constexpr quint8 kPrintAreaName = 0x06;
constexpr quint8 kPrintTitlesName = 0x07;

// A SUPBOOK of the add-in functions has this in place of a file name.
constexpr quint16 kAddInSupBook = 0x3A01;
// An EXTERNSHEET entry of the add-in functions names no sheet.
constexpr quint16 kNoSheet = 0xFFFE;

} // namespace xlsrecords

// Little-endian values at a place of the bytes; the caller has checked that
// they are there.
namespace xlsbytes {
inline quint16 le16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | (quint16(quint8(b[at + 1])) << 8));
}
inline quint32 le32(const QByteArray& b, qsizetype at) {
    return quint32(le16(b, at)) | (quint32(le16(b, at + 2)) << 16);
}
inline double leDouble(const QByteArray& b, qsizetype at) {
    const quint64 bits = quint64(le32(b, at)) | (quint64(le32(b, at + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
} // namespace xlsbytes
