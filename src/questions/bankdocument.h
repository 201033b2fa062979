#pragma once

#include "questions/bankrow.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QUndoStack;

// One question of a bank as the editor holds it: the row a test shows, the
// two cells no form edits (VAR, PRG), and the bytes the file gave it. A
// question read and never changed keeps those bytes and is written back with
// them; a new or changed one has none and is written anew.
struct BankQuestion {
    BankRow row;
    QString var;
    QString number; // PRG, as the file wrote it
    QByteArray raw;

    bool edited() const { return raw.isEmpty(); }
};

// DESIGN: a bank file as the question editor sees it: its lines in file
// order, each either a question or a line kept as it stands (the title, the
// comments, rows that are no question), then the end line and whatever
// follows it. The list shows the questions only; moving one swaps it with
// the next question, so comments and the first rows stay where they are.
// Every edit is a command on the undo stack; the bytes written are the
// bytes read for every line not edited, in the file's own encoding and
// line ends.
class BankDocument : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNumber, kText, kAnswers, kRight, kWeight, kCategory, kColumns };
    // The parts of a question the form edits one at a time; an edit of the
    // same part of the same question merges with the one before it, so
    // typing a word is undone in one step.
    enum class Part { Text, Answers, Right, Weight, Image, Sound, Hint, Category, Whole };

    explicit BankDocument(QObject* parent = nullptr);
    ~BankDocument() override;

    // The bank at path; false with the reason (Italian, naming the file) in
    // *why, the document then unchanged. *note: what the teacher should know
    // of a bank opened (more questions than a test holds), else empty.
    bool open(const QString& path, QString* why, QString* note = nullptr);
    // A new bank, named name in its comment row; it has no file yet.
    void create(const QString& name);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // The file's bytes as they were read (empty for a new bank).
    const QByteArray& readBytes() const { return m_readBytes; }

    int count() const { return int(m_questionSlots.size()); }
    const BankQuestion& question(int i) const;
    QList<BankRow> rows() const;

    QUndoStack* undoStack() const { return m_undo.get(); }
    bool isModified() const;
    // The file now holds bytes, written from the document: the changes so
    // far are saved, and a later change on disk is told from these bytes.
    void saved(const QByteArray& bytes);

    // Edits, each one command. i is a question's index in the list.
    void edit(int i, const BankRow& row, Part part);
    void insert(int i, const QList<BankRow>& rows, const QString& what);
    void remove(int i);
    void move(int from, int to);
    void duplicate(int i);

    // Why the question cannot stand in a test as it is, or empty. Only a
    // question edited here is judged: one read from the file is left as the
    // teacher wrote it.
    QString problem(int i) const;

    // The file of the document. *widened: the file was Windows-1252 and a
    // text can only be written in UTF-8, so every line was turned into UTF-8.
    QByteArray bytes(bool* widened = nullptr) const;

    // Questions a test holds.
    static constexpr int kMaxQuestions = 500;

    // The row as the bank keeps and a test shows it once written and read
    // back: blanks and line breaks trimmed as the bank does, characters
    // that would break a cell replaced.
    static BankRow stored(const BankRow& row);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // A question changed, was added, removed or moved: the selection and
    // the form follow.
    void questionChanged(int i);

private:
    friend class BankCommand;
    struct Slot {
        QByteArray raw;
        bool isQuestion = false;
        BankQuestion q;
    };
    enum class Encoding { Ascii, Utf8, Utf8Mark, Cp1252, Utf16LE, Utf16BE };

    // The primitive changes the commands make, each told to the views.
    void setQuestion(int i, const BankQuestion& q);
    void insertQuestions(int i, const QList<BankQuestion>& questions, const QString& what);
    int slotForNew(int i) const; // where question i goes when inserted
    void insertSlots(int slot, const QList<Slot>& lines);
    QList<Slot> removeSlots(int slot, int n);
    void swapQuestions(int a, int b);
    void reindex();
    int questionAt(int slot) const; // the question of a slot, or -1
    QString nextNumber() const;     // a PRG no question has yet

    QByteArray encodeLine(const QString& line, Encoding encoding) const;
    QByteArray lineEnd(Encoding encoding) const;
    void reset(); // empties the document

    QString m_path;
    QByteArray m_readBytes;
    Encoding m_encoding = Encoding::Ascii;
    QString m_lineEnd = QStringLiteral("\r\n");
    QList<Slot> m_slots;
    QByteArray m_tail; // the end line and what follows; empty when the file had none
    QList<int> m_questionSlots;
    std::unique_ptr<QUndoStack> m_undo;
};
