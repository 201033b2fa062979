#pragma once

#include "questions/questionimport.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// What a question file holds, shown before anything is added: every
// question found, every question skipped with its line and reason, and the
// warnings. "&Aggiungi le domande" adds them; "Annulla" adds nothing.
class ImportPreview final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(ImportPreview)
public:
    // room: how many questions the bank can still take; those beyond it are
    // told and left out.
    ImportPreview(const QString& file, const QString& format, const QuestionImport& result,
                  int room, QWidget* parent = nullptr);

    QTableWidget* found() const { return m_found; }
    QTableWidget* skipped() const { return m_skipped; }

private:
    QTableWidget* m_found = nullptr;
    QTableWidget* m_skipped = nullptr;
};
