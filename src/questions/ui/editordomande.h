#pragma once

#include "questions/bankrow.h"

#include <QWidget>

class App;
class BankDocument;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

// "Editor Domande": a bank of TEST (or a new one) as a list of its
// questions and a form for the one selected. Every change is undone with
// Ctrl+Z and done again with Ctrl+Y; "&SALVA" writes the bank, the lines
// not edited as they were read; "&Importa..." adds the questions of a GIFT,
// Aiken or Moodle XML file after showing what it holds; "&Esporta..."
// writes the bank in one of those formats.
class EditorDomande final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(EditorDomande)
public:
    explicit EditorDomande(App& app);
    ~EditorDomande() override;

    // Shows the window, creating it when needed.
    static EditorDomande* open(App& app);

    BankDocument& document() const { return *m_doc; }
    // The bank shown; false, the teacher told why, when it cannot be read.
    bool openBank(const QString& path);
    // The question selected, or -1.
    int current() const;
    void select(int i);

public slots:
    void apriClick();
    void nuovoClick();
    void aggiungiClick();
    void eliminaClick();
    void duplicaClick();
    void suClick();
    void giuClick();
    void importaClick();
    void esportaClick();
    bool salvaClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString testDir() const;
    QString pictureDir() const;
    void listBanks();
    void listPictures();
    void showQuestion(int i);
    void showPicture(const QString& name);
    void showProblem();
    void edited(int part);
    void questionChanged(int i);
    void updateState();
    // Changes not saved: asks; false when the teacher keeps them on screen.
    bool mayDiscard();

    App& m_app;
    BankDocument* m_doc = nullptr;
    bool m_isNew = false;   // a new bank, never written
    bool m_filling = false; // the form is being filled from the document
    bool m_editing = false; // the form is changing the document

    QComboBox* m_bank = nullptr;
    QTableView* m_list = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QList<QLineEdit*> m_answers;
    QLineEdit* m_right = nullptr;
    QSpinBox* m_weight = nullptr;
    QComboBox* m_image = nullptr;
    QLabel* m_preview = nullptr;
    QLineEdit* m_sound = nullptr;
    QLineEdit* m_hint = nullptr;
    QLineEdit* m_category = nullptr;
    QLabel* m_problem = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_form = nullptr;
    QList<QPushButton*> m_rowButtons; // need a question selected
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_salva = nullptr;
    QPushButton* m_esporta = nullptr;
    QPushButton* m_importa = nullptr;
    QPushButton* m_aggiungi = nullptr;
};
