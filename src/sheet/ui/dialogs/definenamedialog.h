#pragma once

#include "workbook/workbook.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

// "Definisci Nome": the workbook's names with what they stand for; a name
// can be added (or changed) and deleted. The names are edited on a copy and
// written back by OK.
class DefineNameDialog : public QDialog {
    Q_OBJECT
public:
    DefineNameDialog(const std::vector<DefinedName>& names, const QString& proposed,
                     QWidget* parent);
    const std::vector<DefinedName>& names() const { return m_names; }

    // Adds or replaces the name typed; false, with a message shown, when the
    // name or the reference does not read.
    bool addName();
    void deleteName();

signals:
    void refused(const QString& reason);

private:
    void refresh();
    std::vector<DefinedName> m_names;
    QListWidget* m_list;
    QLineEdit* m_name;
    QLineEdit* m_refersTo;
};
