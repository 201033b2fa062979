#pragma once

#include <QAbstractTableModel>

class SheetDocument;

// One sheet of a document as a table of 16384 rows by 256 columns for the
// sheet's view: what cells show, their fonts and alignments, what editing
// starts from, and typing into them.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SheetModel(SheetDocument& doc, QObject* parent = nullptr);

    // The columns (first, last) of the run of cells centred across the
    // selection that the cell belongs to, as a QPoint; nothing when the cell
    // is in no such run.
    static constexpr int CentreAcrossRole = Qt::UserRole + 1;
    // True when the cell holds a number (typed or given by its formula).
    static constexpr int NumberRole = Qt::UserRole + 2;
    // The number of a cell in the General format, which the view fits to
    // the column's width; nothing for other cells.
    static constexpr int GeneralNumberRole = Qt::UserRole + 3;

    int sheet() const { return m_sheet; }
    void setSheet(int sheet);
    // Cells of a protected sheet cannot be edited.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A typed formula did not read: the reason, for a message.
    void inputRefused(const QString& reason);

private:
    SheetDocument& m_doc;
    int m_sheet = 0;
    bool m_readOnly = false;
};
