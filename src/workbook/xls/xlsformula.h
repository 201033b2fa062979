#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Formulas as the binary workbook stores them: a token list in reverse
// Polish order. compile turns a formula text (without "=", English function
// names, "," between arguments) into tokens; decompile turns tokens back into
// the same text. Both know the common functions; a formula with another
// function, or tokens of a kind not known here, gives nothing.
//
// Functions newer than the file format (IFERROR, AVERAGEIF) are stored as
// spreadsheet programs store them: a call of the user-defined function 255
// whose first operand names the function, prefixed "_xlfn.", in an external
// name of the add-in functions (or, as LibreOffice writes it, in a hidden
// defined name).
namespace xlsformula {

// The prefix of the names of functions newer than the file format.
inline const QString kFuturePrefix = QStringLiteral("_xlfn.");

struct ExternalName {
    int ref = 0;   // the entry of the sheet reference table
    int index = 0; // the external name of that entry, from 1
};

struct CompileContext {
    // The index of a sheet in the file's sheet reference table, or -1.
    std::function<int(const QString& sheet)> sheetRef;
    // The number (from 1) of a defined name, or 0.
    std::function<int(const QString& name)> nameIndex;
    // Where the file names a function newer than its format (the name with
    // kFuturePrefix); nothing when it cannot.
    std::function<std::optional<ExternalName>(const QString& name)> addInName;
    // Formulas of defined names take references, not values.
    bool referenceClass = false;
};

struct DecompileContext {
    // The sheet of an entry of the sheet reference table; empty when unknown.
    std::function<QString(int ref)> sheetName;
    // The defined name with this number (from 1); empty when unknown.
    std::function<QString(int index)> name;
    // The function a name stands for, as the file spells it
    // ("_xlfn.IFERROR"): the external name index of entry ref of the sheet
    // reference table, or with ref -1 the defined name index. Empty when
    // the name is no function.
    std::function<QString(int ref, int index)> functionName;
    // The cell the tokens belong to: the tokens of a shared formula give
    // their relative rows and columns as offsets from it.
    int row = 0;
    int column = 0;
};

std::optional<QByteArray> compile(const QString& formula, const CompileContext& context,
                                  QString* error = nullptr);
// The longest formula text read back: what spreadsheet programs allow.
// decompile gives nothing for tokens that spell a longer text or one nested
// deeper than the formula parser reads.
constexpr qsizetype kMaxFormulaLength = 8192;
std::optional<QString> decompile(const QByteArray& tokens, const DecompileContext& context);

// A sheet name as a formula writes it: quoted when it holds more than
// letters, digits and "_" ('Classe 3A'!A1).
QString quoteSheet(const QString& name);

} // namespace xlsformula
