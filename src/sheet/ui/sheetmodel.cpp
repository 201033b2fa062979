/*
 * Presents one sheet of the document as a table, asking the document again for each cell a view
 * wants, so no cell content is kept here. Typed input goes the other way, through setData into the
 * document. Views hear of changes through the document's signals, which the constructor turns into
 * dataChanged or a model reset. The sheet shown is an index from 0, clamped to the book's sheets
 * when it is set and when the structure changes.
 */
#include "sheet/ui/sheetmodel.h"

#include "formula/formulalexer.h"
#include "sheet/sheetdocument.h"
#include "workbook/workbook.h"

#include <QBrush>
#include <QFont>
#include <QPoint>

SheetModel::SheetModel(SheetDocument& doc, QObject* parent)
    : QAbstractTableModel(parent), m_doc(doc) {
    // The signal names the sheet but not the cells, so the whole grid is announced as changed.
    // Other sheets need no notice, as setSheet resets the model when one of them is shown.
    connect(&m_doc, &SheetDocument::cellsChanged, this, [this](int sheet) {
        if (sheet == m_sheet)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(&m_doc, &SheetDocument::structureChanged, this, [this] {
        beginResetModel();
        // Removing sheets can leave the index past the end: index 2 in a book cut to two sheets
        // becomes 1. This happens inside the reset, so views read again only once the index fits.
        m_sheet = std::clamp(m_sheet, 0, m_doc.book().sheetCount() - 1);
        endResetModel();
    });
}

void SheetModel::setSheet(int sheet) {
    beginResetModel();
    m_sheet = std::clamp(sheet, 0, m_doc.book().sheetCount() - 1);
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : SheetDocument::kRows;
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : SheetDocument::kColumns;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || m_sheet >= m_doc.book().sheetCount())
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    // The document answers these two roles before the cell is looked up, so a cell with no record
    // is passed to it too; the roles further down give nothing for such a cell.
    switch (role) {
    case Qt::DisplayRole:
        return m_doc.displayText(m_sheet, r, c);
    case Qt::EditRole:
        return m_doc.inputText(m_sheet, r, c);
    default:
        break;
    }
    const Worksheet& ws = m_doc.book().sheet(m_sheet);
    const SheetCell* cell = ws.cell(r, c);
    if (!cell)
        return QVariant();
    const CellFormat& f = cell->format;
    switch (role) {
    case NumberRole:
        return cell->value.type == CellValue::Type::Number;
    case GeneralNumberRole:
        if (cell->value.type == CellValue::Type::Number &&
            (f.numberFormat.isEmpty() || f.numberFormat == QLatin1String("General")))
            return cell->value.number;
        return QVariant();
    case CentreAcrossRole: {
        if (f.horizontal != CellFormat::HAlign::CenterAcross)
            return QVariant();
        // An empty cell of a run belongs to the nearest cell with a value on its left.
        int start = c;
        // The cell at start exists in each pass: first as the cell asked for, then because the
        // left neighbour was checked before the step. In a run over columns 1 to 3 with its value
        // in 1, asking for 3 steps to 2, then 1, and answers (1, 3).
        while (start > 0) {
            const SheetCell* s = ws.cell(r, start);
            if (!s->value.isEmpty() || s->isFormula())
                break;
            const SheetCell* left = ws.cell(r, start - 1);
            if (!left || left->format.horizontal != CellFormat::HAlign::CenterAcross)
                return QVariant();
            --start;
        }
        const int last = ws.centreAcrossLast(r, start);
        // A single column is no run, and a run ending left of the asked cell does not cover it.
        if (last <= start || last < c)
            return QVariant();
        return QPoint(start, last);
    }
    case Qt::FontRole: {
        // A 10 point font at zoom 150 becomes 15 points; the floor of 1 keeps the size positive,
        // as QFont requires.
        QFont font(f.font.name);
        // The sheet's zoom enlarges its fonts as it enlarges its rows.
        font.setPointSizeF(std::max(1.0, f.font.pointSize() * ws.zoom / 100.0));
        font.setBold(f.font.bold);
        font.setItalic(f.font.italic);
        font.setUnderline(f.font.underline);
        font.setStrikeOut(f.font.strikeout);
        return font;
    }
    case Qt::ForegroundRole:
        if (f.font.color.isValid())
            return QBrush(f.font.color);
        return QVariant();
    case Qt::TextAlignmentRole: {
        Qt::Alignment v = f.vertical == CellFormat::VAlign::Top      ? Qt::AlignTop
                          : f.vertical == CellFormat::VAlign::Center ? Qt::AlignVCenter
                                                                     : Qt::AlignBottom;
        switch (f.horizontal) {
        case CellFormat::HAlign::Left:
            return int(v | Qt::AlignLeft);
        case CellFormat::HAlign::Center:
        case CellFormat::HAlign::CenterAcross:
            return int(v | Qt::AlignHCenter);
        case CellFormat::HAlign::Right:
            return int(v | Qt::AlignRight);
        default:
            // Numbers to the right, texts to the left, the rest centred.
            switch (cell->value.type) {
            case CellValue::Type::Number:
                return int(v | Qt::AlignRight);
            case CellValue::Type::Boolean:
            case CellValue::Type::Error:
                return int(v | Qt::AlignHCenter);
            default:
                return int(v | Qt::AlignLeft);
            }
        }
    }
    default:
        return QVariant();
    }
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Leaving out the editable flag only keeps views from opening an editor, so a direct call is
    // turned down here.
    if (!index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    QString why;
    if (!m_doc.setInput(m_sheet, index.row(), index.column(), value.toString(), &why)) {
        emit inputRefused(why);
        return false;
    }
    return true;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? formulalexer::columnName(section)
                                             : QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}
