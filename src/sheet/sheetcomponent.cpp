/*
 * Keeps one workbook behind calls that count rows and columns from 1, and takes off that 1 on the
 * way to the model. Typed text goes through typeInto, where typedValue decides between number and
 * text; CellText turns the stored value back into text in the same locale. The cell, width, header
 * and print area calls work on the active sheet, whose stored index is brought into range at each
 * writable access. Reading replaces the workbook only once the file has been read successfully;
 * writing picks the format from the type code.
 */
#include "sheet/sheetcomponent.h"

#include "core/numrules.h"
#include "core/textfile.h"
#include "workbook/tabtextfile.h"
#include "workbook/xls/compoundfile.h"
#include "workbook/xls/xlsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

Worksheet& SheetComponent::activeSheet() {
    if (m_book.sheets.empty())
        m_book.sheets.emplace_back();
    // A stored index out of range is corrected here for good: with two sheets, 5 becomes 1.
    m_book.activeSheet = std::clamp(m_book.activeSheet, 0, m_book.sheetCount() - 1);
    return m_book.sheet(m_book.activeSheet);
}

const Worksheet& SheetComponent::activeSheet() const {
    // A const caller cannot have a sheet created for it, so an empty workbook reads as one shared
    // blank sheet.
    static const Worksheet empty;
    if (m_book.sheets.empty())
        return empty;
    return m_book.sheet(std::clamp(m_book.activeSheet, 0, m_book.sheetCount() - 1));
}

void SheetComponent::clear() { m_book.clear(); }

CellValue SheetComponent::typedValue(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return CellValue::ofText(text);
    static const QRegularExpression plain(
        QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
    bool ok = false;
    double v = 0;
    if (plain.match(t).hasMatch()) {
        // The form with "." is tried before the locale: under an Italian locale "1.234" becomes
        // 1.234, not 1234.
        v = QLocale::c().toDouble(t, &ok);
    } else {
        QLocale strict = locale;
        // Group separators are refused, so "1.234,5" under an Italian locale stays text instead of
        // becoming 1234.5.
        strict.setNumberOptions(QLocale::RejectGroupSeparator);
        v = strict.toDouble(t, &ok);
    }
    // Only finite numbers are stored as numbers; anything else keeps the text as typed, outer
    // blanks included.
    if (ok && std::isfinite(v))
        return CellValue::ofNumber(v);
    return CellValue::ofText(text);
}

bool SheetComponent::typeInto(Worksheet& sheet, int row, int col, const QString& text,
                              const QLocale& locale) {
    if (!Worksheet::validCell(row - 1, col - 1))
        return false;
    if (text.isEmpty()) {
        if (const SheetCell* c = sheet.cell(row - 1, col - 1)) {
            // A fresh cell holding just the old format drops value and formula together. Where no
            // cell exists none is created, and the call still succeeds.
            SheetCell kept;
            kept.format = c->format;
            sheet.setCell(row - 1, col - 1, kept);
        }
        return true;
    }
    sheet.setValue(row - 1, col - 1, typedValue(text, locale));
    return true;
}

QString SheetComponent::CellText(int row, int col) const {
    const SheetCell* c = activeSheet().cell(row - 1, col - 1);
    if (!c)
        return QString();
    const CellValue& v = c->value;
    switch (v.type) {
    case CellValue::Type::Empty:
        return QString();
    case CellValue::Type::Number:
        return numrules::plainNumber(v.number, m_locale);
    case CellValue::Type::Text:
        return v.text;
    case CellValue::Type::Boolean:
        return v.boolean ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    case CellValue::Type::Error:
        return CellValue::errorText(v.error);
    }
    return QString();
}

bool SheetComponent::setCellText(int row, int col, const QString& text) {
    return typeInto(activeSheet(), row, col, text, m_locale);
}

int SheetComponent::ColumnWidth(int col) const { return activeSheet().columnWidth(col - 1); }

bool SheetComponent::setColumnWidth(int col, qint16 width) {
    if (col < 1 || col > Worksheet::kMaxColumns || width < 0)
        return false;
    activeSheet().setColumnWidth(col - 1, width);
    return true;
}

QString SheetComponent::PageHeader() const { return activeSheet().pageHeader; }

void SheetComponent::setPageHeader(const QString& text) {
    QString t = text.left(255);
    // A cut must not leave half a code at the end.
    int amps = 0;
    // Signs in pairs are complete codes, so only an odd run at the end holds a lone one: "&&&"
    // loses its last sign, "&&" stays.
    for (qsizetype i = t.size() - 1; i >= 0 && t.at(i) == u'&'; --i)
        ++amps;
    if (amps % 2 == 1)
        t.chop(1);
    activeSheet().pageHeader = t;
}

QString SheetComponent::PrintArea() const {
    const auto& area = activeSheet().printArea;
    return area ? area->toText() : QString();
}

bool SheetComponent::setPrintArea(const QString& reference) {
    if (reference.trimmed().isEmpty()) {
        activeSheet().printArea.reset();
        return true;
    }
    const auto range = CellRange::parse(reference);
    if (!range)
        return false;
    activeSheet().printArea = range;
    return true;
}

bool SheetComponent::WriteWorkbook(const QString& path, int fileType, QString* error) {
    QString why;
    bool ok = false;
    if (fileType == kTypeXls) {
        ok = XlsWriter(m_book).write(path, &why);
    } else if (fileType == kTypeTabText) {
        ok = tabtextfile::write(activeSheet(), path, &why);
    } else {
        why = QStringLiteral("tipo di file %1 sconosciuto").arg(fileType);
    }
    if (!ok && error)
        *error = why;
    return ok;
}

std::optional<int> SheetComponent::ReadWorkbook(const QString& path, QString* error) {
    if (const QString why = textfile::notPlainFileReason(path); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The first bytes choose the reader, whatever the file's extension.
    const QByteArray head = file.read(8);
    file.close();
    if (compoundfile::hasSignature(head)) {
        auto book = XlsReader::read(path, error);
        if (!book)
            return std::nullopt;
        m_book = std::move(*book);
        return kTypeXls;
    }
    auto sheet = tabtextfile::read(path, error);
    if (!sheet)
        return std::nullopt;
    // Reached only after a successful read; clear() leaves one empty sheet, whose place the sheet
    // just read takes.
    m_book.clear();
    m_book.sheets.front() = std::move(*sheet);
    return kTypeTabText;
}
