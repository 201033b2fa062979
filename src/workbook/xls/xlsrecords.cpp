/*
 * Looks up the default tables of the binary workbook: colours by index, and number formats by
 * index or by text. The functions read constant data, share no state and can be called in any
 * order. A miss gives 0, a null string or -1 rather than an error.
 */
#include "workbook/xls/xlsrecords.h"

namespace xlsrecords {

namespace {

constexpr QRgb kFixed[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                            0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

constexpr QRgb kDefaultPalette[kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

struct Format {
    int index;
    const char* text;
};

// The formats every program knows without a FORMAT record (the ones that do
// not change with the regional settings).
constexpr Format kFormats[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

} // namespace

// Table entry 0 answers for index 8, so index 10 reads kDefaultPalette[2], 0xFF0000. The colours
// carry a zero alpha byte, and kAutomaticColor ends in the final 0 like other indices past 63.
QRgb defaultPaletteColor(int index) {
    if (index >= 0 && index < 8)
        return kFixed[index];
    if (index >= 8 && index < 8 + kPaletteSize)
        return kDefaultPalette[index - 8];
    return 0;
}

QString builtInFormat(int index) {
    for (const Format& f : kFormats)
        if (f.index == index)
            return QString::fromLatin1(f.text);
    return QString();
}

// The text must match exactly, case and spaces included: 0.00 gives 2, while 0.000 gives -1 and
// needs a FORMAT record of its own.
int builtInFormatIndex(const QString& format) {
    for (const Format& f : kFormats)
        if (format == QLatin1String(f.text))
            return f.index;
    return -1;
}

} // namespace xlsrecords
