/*
 * Drives the question editor through its own buttons and fields, then looks at the result in the
 * open document, in the bank file on disk and in the messages the user would have seen. A Room
 * sets up the program folder with the bank STORIA, and its open() loads that bank into the editor.
 * Where a click leads to a question, a name or a file to choose, the reply is put on the test Ui
 * beforehand, because the click returns only when its work is done. The import dialog is answered
 * by a callback that must be in place before the click for the same reason. Saved banks are read
 * again from disk, so the editor's own state is not taken as proof of what it wrote.
 */
#include "app/secretstore.h"
#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/mainform.h"
#include "app/ui/master.h"
#include "bank/bankcheck.h"
#include "questions/bankdocument.h"
#include "questions/bankrows.h"
#include "questions/ui/editordomande.h"
#include "questionsfixture.h"
#include "testhome.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

namespace {

// The macro has to be a string literal, since it is joined to the slash by literal concatenation
// at compile time.
const QString kData = QStringLiteral(VERIFEX_TEST_DATA "/");

// A program folder with the bank STORIA (the test fixture) and a picture.
struct Room {
    TestHome t;
    // The bytes of STORIA.XLS before any edit, against which tests compare the file and the
    // document.
    QByteArray bank;
    Room() {
        t.copy(kData + "PROVA.XLS", "TEST/STORIA.XLS");
        t.write("TEST/IMG/FOTO.PNG", pictureBytes());
        t.write("TEST/IMG/mappa.png", pictureBytes("PNG", Qt::blue));
        bank = t.read("TEST/STORIA.XLS");
    }
    // Picks the bank by its text and loads it with Apri, as a user would. The caller does not own
    // the window and must not use the pointer once the window has closed.
    EditorDomande* open() {
        EditorDomande* e = EditorDomande::open(t.app());
        auto* test = child<QComboBox>(e, "Test");
        test->setCurrentIndex(test->findText("STORIA"));
        child<QPushButton>(e, "Apri")->click();
        return e;
    }
    // Reads the bank from disk, apart from the editor's document. A file that cannot be read marks
    // the test as failed and gives an empty list.
    QList<BankRow> rowsOf(const QString& rel) {
        QString why;
        const auto rows = bankrows::read(t.path(rel), &why);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns a list.
        EXPECT_TRUE(rows.has_value()) << why.toStdString();
        QList<BankRow> out;
        for (const QuestionEntry& e : rows.value_or(QList<QuestionEntry>{}))
            out << e.row;
        return out;
    }
    // Output and errors go into the same string, so that a test whose status is not kClean can
    // print the whole report.
    int check(const QString& rel, QString* report) {
        QTextStream out(report), err(report);
        const int status = BankCheck::run(t.path(rel), BankCheck::Format::Text, out, err);
        out.flush();
        err.flush();
        return status;
    }
};

// Sends real key events, so the field behaves as under a user's hands; setText would not emit
// textEdited. Selecting all makes the first key replace the old text, which also means that an
// empty text would send no key and erase nothing.
void type(QWidget* e, const QString& name, const QString& text) {
    auto* line = child<QLineEdit>(e, name);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
}

// Slots connected directly run before click() returns, so the next line can check their effect. A
// disabled button ignores the call.
void click(QWidget* e, const char* name) { child<QPushButton>(e, name)->click(); }

} // namespace

TEST(EditorDomande, MasterModeShowsTheButtonThatOpensIt) {
    Room r;
    QString error;
    // The password has to exist first: the master form is given the same 1234 below.
    ASSERT_TRUE(r.t.app().secrets().setMasterPassword("1234", &error));
    MainForm* m = r.t.app().forms().mainForm();
    m->showMasterButton(true);
    m->show();
    auto* domande = child<QPushButton>(m, "Domande");
    EXPECT_EQ(domande->text(), "&Domande");
    // isVisibleTo asks whether the button would show along with its parent, so it tests the
    // button's own hidden state. It must be hidden until the password has been entered.
    EXPECT_FALSE(domande->isVisibleTo(m));
    child<QPushButton>(m, "Mastercmd")->click();
    child<QLineEdit>(r.t.app().forms().master(), "Pwd")->setText("1234");
    child<QPushButton>(r.t.app().forms().master(), "Command1")->click();
    ASSERT_TRUE(domande->isVisibleTo(m));
    // The button appears among others already in place, so it must not cover Converti.
    EXPECT_FALSE(domande->geometry().intersects(child<QPushButton>(m, "Converti")->geometry()));
    domande->click();
    auto* e = r.t.app().forms().find<EditorDomande>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->windowTitle(), "Editor Domande");
    // STORIA is only preselected here. The title carries no bank name yet, which it gets when Apri
    // loads the bank.
    EXPECT_EQ(child<QComboBox>(e, "Test")->currentText(), "STORIA");
    e->close();
}

TEST(EditorDomande, EditsAddsWithAPictureAndSavesOnlyWhatChanged) {
    Room r;
    EditorDomande* e = r.open();
    BankDocument& doc = e->document();
    ASSERT_EQ(doc.count(), 7);
    // The [*] is Qt's placeholder for the modified mark. windowTitle() returns it as set, whether
    // or not the mark is being shown.
    EXPECT_EQ(e->windowTitle(), "Editor Domande - STORIA[*]");
    auto* list = child<QTableView>(e, "Domande");
    EXPECT_EQ(list->model()->rowCount(), 7);
    EXPECT_EQ(child<QLabel>(e, "Anteprima")->text(), "Nessuna immagine");

    // The second question shows its picture; its answer 2 is edited.
    e->select(1);
    // Questions are counted from 0 in the code, so select(1) is the one the messages below call
    // "domanda 2".
    EXPECT_EQ(child<QPlainTextEdit>(e, "Testo")->toPlainText(), "Quale fiume attraversa Roma?");
    EXPECT_EQ(child<QComboBox>(e, "Immagine")->currentText(), "FOTO.PNG");
    EXPECT_FALSE(child<QLabel>(e, "Anteprima")->pixmap().isNull());
    type(e, "Risposta2", "il Tevere");
    // This question has four answers, so 9 points at none of them and the form must say so at
    // once.
    type(e, "Giusta", "9");
    EXPECT_TRUE(child<QLabel>(e, "Problema")->text().contains("RSP GIUSTA «9»"));
    // Earlier calls are dropped so that the counts below cover only what happens from this save
    // on.
    r.t.ui().calls.clear();
    click(e, "Salva"); // refused while a question is wrong
    ASSERT_EQ(r.t.ui().messages().size(), 1);
    EXPECT_TRUE(r.t.ui().messages()[0].contains("domanda 2: RSP GIUSTA"));
    // A refused save must leave the file as it was, including the valid edit of answer 2.
    EXPECT_EQ(r.t.read("TEST/STORIA.XLS"), r.bank);
    type(e, "Giusta", "2");
    EXPECT_EQ(child<QLabel>(e, "Problema")->text(), "");

    // A new question after it, with a picture of IMG.
    click(e, "Aggiungi");
    ASSERT_EQ(doc.count(), 8);
    // The new question goes right below the current one, not at the end: index 1 was selected, so
    // it becomes index 2 and is selected in turn.
    EXPECT_EQ(e->current(), 2);
    child<QPlainTextEdit>(e, "Testo")->setPlainText("Dove si trova Roma?");
    type(e, "Risposta1", "Lazio");
    type(e, "Risposta2", "Umbria");
    type(e, "Risposta3", "Toscana");
    type(e, "Giusta", "1");
    auto* weight = child<QSpinBox>(e, "Peso");
    weight->setValue(2);
    auto* image = child<QComboBox>(e, "Immagine");
    image->setCurrentIndex(image->findText("mappa.png"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    emit image->activated(image->currentIndex());
    type(e, "Suggerimento", "Al centro");
    EXPECT_FALSE(child<QLabel>(e, "Anteprima")->pixmap().isNull());

    // Undo and redo go through the document, the form following.
    click(e, "Annulla");
    // One Annulla removes the whole hint, though "Al centro" was typed as nine separate keys:
    // typing in one field has to merge into a single undo step.
    EXPECT_EQ(doc.question(2).row.hint, "");
    EXPECT_EQ(child<QLineEdit>(e, "Suggerimento")->text(), "");
    click(e, "Ripristina");
    EXPECT_EQ(child<QLineEdit>(e, "Suggerimento")->text(), "Al centro");

    click(e, "Salva");
    // The one call is the message of the refused save above. A save that succeeds shows nothing.
    EXPECT_TRUE(r.t.ui().calls.size() == 1) << r.t.ui().calls.last().text.toStdString();
    EXPECT_FALSE(doc.isModified());
    // The category Storia is expected although the test never typed one for the new question.
    BankRow added =
        choice("Dove si trova Roma?", {"Lazio", "Umbria", "Toscana"}, 1, "Al centro", "Storia");
    added.weight = 2;
    added.image = "mappa.png";
    const QList<BankRow> saved = r.rowsOf("TEST/STORIA.XLS");
    ASSERT_EQ(saved.size(), 8);
    EXPECT_EQ(saved[1].answers, (QStringList{"Po", "il Tevere", "Arno", "Adige"}));
    EXPECT_EQ(saved[2], added);
    QString report;
    EXPECT_EQ(r.check("TEST/STORIA.XLS", &report), BankCheck::kClean) << report.toStdString();

    // Byte for byte: the lines not edited are the file's own.
    const QList<QByteArray> before = r.bank.split('\n');
    const QList<QByteArray> after = r.t.read("TEST/STORIA.XLS").split('\n');
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(0, 3), before.mid(0, 3));
    EXPECT_NE(after[3], before[3]);
    EXPECT_EQ(after.mid(5), before.mid(4));
}

TEST(EditorDomande, ImportShowsFoundAndSkippedAndAddsOnlyWhenConfirmed) {
    Room r;
    r.t.write("domande.gift", "// prova\n"
                              "$CATEGORY: $course$/Scienze\n"
                              "\n"
                              "Il sole è una {=stella ~pianeta} del sistema solare.\n"
                              "\n"
                              "Abbina {=cane -> abbaia =gatto -> miagola}\n"
                              "\n"
                              "Quanti lati ha un triangolo? {#3}\n");
    r.t.write("rotto.xml", "<?xml version=\"1.0\"?>\n<quiz>\n"
                           "<question type=\"truefalse\"><name><text>v</text></name>\n"
                           "<questiontext format=\"plain_text\"><text>Roma è in Italia</text>"
                           "</questiontext>\n"
                           "<answer fraction=\"100\"><text>true</text></answer>\n"
                           "<answer fraction=\"0\"><text>false</text></answer>\n"
                           "</question>\n<question type=\"multichoice\">\n<broken>\n</quiz>\n");
    EditorDomande* e = r.open();
    BankDocument& doc = e->document();
    const struct {
        const char* file;
        QStringList found;   // line and question
        QStringList skipped; // line and reason
        int added;
    } cases[] = {
        {"domande.gift",
         {"4 Il sole è una _____ del sistema solare.", "8 Quanti lati ha un triangolo?"},
         {"6 domanda di corrispondenza"},
         2},
        {"rotto.xml", {"3 Roma è in Italia"}, {"10 XML non ben formato"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cancelling comes first, to show that a dialog which listed questions adds none of them;
        // the same file is then imported for real.
        for (bool confirm : {false, true}) {
            r.t.ui().files.push_back(r.t.path(c.file));
            bool seen = false;
            // Has to be set before the click on Importa, which does not return until the modal
            // dialog has been closed from in here.
            whenModal([&](QWidget* w) {
                seen = true;
                auto* found = child<QTableWidget>(w, "Trovate");
                auto* skipped = child<QTableWidget>(w, "Scartate");
                QStringList f, s;
                for (int k = 0; k < found->rowCount(); ++k)
                    f << found->item(k, 0)->text() + " " + found->item(k, 1)->text();
                // The second column tells what kind of row it is. Rows of another kind than
                // "scartata" are left out of the comparison.
                for (int k = 0; k < skipped->rowCount(); ++k)
                    if (skipped->item(k, 1)->text() == "scartata")
                        s << skipped->item(k, 0)->text() + " " + skipped->item(k, 2)->text();
                EXPECT_EQ(f, c.found);
                ASSERT_EQ(s.size(), c.skipped.size()) << s.join("; ").toStdString();
                // Only a part of each reason is compared, so the wording around it may change.
                for (int k = 0; k < s.size(); ++k)
                    EXPECT_TRUE(s[k].contains(c.skipped[k])) << s[k].toStdString();
                child<QPushButton>(w, confirm ? "Aggiungi" : "Annulla")->click();
            });
            const int before = doc.count();
            click(e, "Importa");
            // Without this, a dialog that never opened would pass over the checks in the callback
            // unnoticed.
            EXPECT_TRUE(seen);
            EXPECT_EQ(doc.count(), before + (confirm ? c.added : 0));
        }
    }
    // Index 7 is the first place after the seven questions of the fixture. The answer list stood
    // in the middle of the sentence, so a blank takes its place, and the category is the last part
    // of the path in the file.
    EXPECT_EQ(doc.rows()[7], choice("Il sole è una _____ del sistema solare.",
                                    {"stella", "pianeta"}, 1, "", "Scienze"));
    // One import is one step back.
    click(e, "Annulla");
    // The bank held 7 questions, then 9 after the GIFT file and 10 after the XML. The first step
    // back takes away the XML question, the second both GIFT questions together.
    EXPECT_EQ(doc.count(), 9);
    click(e, "Annulla");
    EXPECT_EQ(doc.count(), 7);
    // Undoing everything must give back the file's exact bytes, not merely the same questions.
    EXPECT_EQ(doc.bytes(), r.bank);
}

TEST(EditorDomande, ClosingAsksAboutChangesNotSaved) {
    Room r;
    EditorDomande* e = r.open();
    e->select(0);
    type(e, "Categoria", "Mito");
    QPointer<EditorDomande> window = e;

    // Cancel keeps the window open with its edit, so the next attempt to close has to ask again.
    r.t.ui().choices = {Ui::Answer::Cancel};
    click(e, "Chiudi");
    EXPECT_TRUE(e->isVisible());
    r.t.ui().choices = {Ui::Answer::No};
    // close() must go through the same question as the Chiudi button. Answered No, it drops the
    // edit and the form is no longer found among the open ones.
    e->close();
    EXPECT_EQ(r.t.app().forms().find<EditorDomande>(), nullptr);
    EXPECT_EQ(r.t.read("TEST/STORIA.XLS"), r.bank);
    // One question for each of the two attempts to close, and nothing else.
    ASSERT_EQ(r.t.ui().calls.size(), 2);
    EXPECT_EQ(r.t.ui().calls[0].kind, "yesnocancel");
    EXPECT_EQ(r.t.ui().calls[0].text, "Il test STORIA ha modifiche non salvate. Salvarle?");

    // "&FINE" of the main window asks too: Annulla keeps the program
    // running, Sì saves, then it ends.
    e = r.open();
    // The No above discarded the first edit, so the bank just opened needs a new change for the
    // question to come up.
    e->select(0);
    type(e, "Categoria", "Mito");
    auto* fine = child<QPushButton>(r.t.app().forms().mainForm(), "Command4");
    r.t.ui().choices = {Ui::Answer::Cancel};
    fine->click();
    // A cancelled question stops the whole exit, not just the closing of the editor.
    EXPECT_EQ(r.t.endCount(), 0);
    EXPECT_TRUE(e->isVisible());
    r.t.ui().choices = {Ui::Answer::Yes};
    fine->click();
    EXPECT_EQ(r.t.endCount(), 1);
    // Read from disk after the end of the program, this shows that the save was carried out and
    // not lost in the exit.
    EXPECT_EQ(r.rowsOf("TEST/STORIA.XLS")[0].category, "Mito");
}

TEST(EditorDomande, ANewBankIsNamedAndNeverReplacesAnotherUnasked) {
    Room r;
    // Opened without Apri, so the document has no path and stays so for as long as names are
    // refused.
    EditorDomande* e = EditorDomande::open(r.t.app());
    // A name that leaves the folder, one with a subfolder and an empty one: none may give the
    // document a path.
    for (const char* bad : {"../fuori", "a/b", ""}) {
        r.t.ui().inputs.push_back(QString::fromUtf8(bad));
        click(e, "Nuovo");
        EXPECT_TRUE(e->document().path().isEmpty()) << bad;
    }
    // Differs from STORIA only in case, and must still count as taken.
    r.t.ui().inputs.push_back(QString("storia"));
    click(e, "Nuovo"); // a bank of that name exists
    EXPECT_TRUE(e->document().path().isEmpty());

    r.t.ui().inputs.push_back(QString("Chimica"));
    click(e, "Nuovo");
    // The name gets the folder TEST and the ending .XLS, but its case stays as typed.
    ASSERT_EQ(e->document().path(), r.t.path("TEST/Chimica.XLS"));
    // The list of banks on disk names none of them as the one edited.
    EXPECT_EQ(child<QComboBox>(e, "Test")->currentText(), "");
    click(e, "Aggiungi");
    child<QPlainTextEdit>(e, "Testo")->setPlainText("Simbolo dell'oro?");
    type(e, "Risposta1", "Au");
    type(e, "Risposta2", "Ag");
    // Meanwhile another bank of that name appears: asked, and kept on No.
    r.t.write("TEST/CHIMICA.XLS", "altro");
    // A yes/no question takes its reply from answers, while the three-way question on closing
    // takes it from choices.
    r.t.ui().answers = {false};
    click(e, "Salva");
    EXPECT_EQ(r.t.read("TEST/CHIMICA.XLS"), "altro");
    // Refusing must also leave no file under the new name, so nothing was written before the
    // question was asked.
    EXPECT_FALSE(r.t.exists("TEST/Chimica.XLS"));
    // With the other file gone, the same save goes through and writes the new bank.
    QFile::remove(r.t.path("TEST/CHIMICA.XLS"));
    click(e, "Salva");
    // Giusta was never filled in, so this also shows that a new question starts with answer 1 as
    // the right one.
    EXPECT_EQ(r.rowsOf("TEST/Chimica.XLS"),
              (QList<BankRow>{choice("Simbolo dell'oro?", {"Au", "Ag"}, 1)}));
    QString report;
    EXPECT_EQ(r.check("TEST/Chimica.XLS", &report), BankCheck::kClean) << report.toStdString();
    EXPECT_FALSE(e->document().isModified());

    // Changed on disk by another program since: asked before replacing.
    const QByteArray elsewhere = r.t.read("TEST/Chimica.XLS") + "|\t* aggiunta\t|\r\n";
    // Written behind the editor's back, so the bytes on disk are no longer those it saved last.
    r.t.write("TEST/Chimica.XLS", elsewhere);
    type(e, "Risposta2", "Cu");
    r.t.ui().answers = {false};
    click(e, "Salva");
    EXPECT_EQ(r.t.read("TEST/Chimica.XLS"), elsewhere);
    EXPECT_TRUE(r.t.ui().calls.last().text.contains("cambiato"));
    // The refused save left the document modified, so closing asks once more and needs its reply
    // ready.
    r.t.ui().choices = {Ui::Answer::No};
    e->close();
}

TEST(EditorDomande, EveryControlIsReachedFromTheKeyboard) {
    Room r;
    EditorDomande* e = r.open();
    QStringList keys;
    // Returns the letter after the first &, in upper case because Alt shortcuts ignore case:
    // "&Domande" gives "D". A text with no & or with one at its very end gives an empty string.
    auto mnemonic = [](const QString& text) {
        const qsizetype at = text.indexOf(u'&');
        return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toUpper() : QString();
    };
    QStringList withoutKey;
    for (QPushButton* b : e->findChildren<QPushButton*>()) {
        const QString key = mnemonic(b->text());
        if (key.isEmpty())
            withoutKey << b->objectName();
        else
            keys << key;
    }
    // These go by their shortcuts: Alt+Up, Alt+Down, Ctrl+Z, Ctrl+Y.
    withoutKey.sort();
    EXPECT_EQ(withoutKey, (QStringList{"Annulla", "Giu", "Ripristina", "Su"}));
    // A label's letter moves the focus to its buddy, which is how fields without a text of their
    // own are reached. Labels without a buddy only show something and need no key.
    for (QLabel* l : e->findChildren<QLabel*>()) {
        if (!l->buddy())
            continue;
        const QString key = mnemonic(l->text());
        EXPECT_FALSE(key.isEmpty()) << l->text().toStdString();
        keys << key;
    }
    // Guards the next check, which would hold trivially if few or no controls were found.
    EXPECT_GE(keys.size(), 20);
    // The set drops repeated letters, so equal sizes mean that none is used twice. With S on two
    // controls the list would have one entry more than the set, and Alt+S would be ambiguous.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
        << keys.join(" ").toStdString();
}

TEST(EditorDomande, APictureEmbeddedInMoodleXmlGoesIntoImg) {
    Room r;
    const QByteArray png = pictureBytes("PNG", Qt::green);
    // The text names the picture with %20 while the file element has a real space, so the two
    // match only once the address has been decoded.
    r.t.write("foto.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
                          "<question type=\"multichoice\">\n<name><text>T</text></name>\n"
                          "<questiontext format=\"html\"><text><![CDATA[<p>Dove?</p>"
                          "<img src=\"@@PLUGINFILE@@/mappa%20italia.png\">]]></text>"
                          "<file name=\"mappa italia.png\" path=\"/\" encoding=\"base64\">" +
                              png.toBase64() +
                              "</file></questiontext>\n"
                              "<answer fraction=\"0\"><text>Milano</text></answer>\n"
                              "<answer fraction=\"100\"><text>Roma</text></answer>\n"
                              "</question>\n</quiz>\n");
    EditorDomande* e = r.open();
    r.t.ui().files.push_back(r.t.path("foto.xml"));
    whenModal([](QWidget* w) {
        // The fifth column shows the picture's name as given in the XML, before it is stored.
        EXPECT_EQ(child<QTableWidget>(w, "Trovate")->item(0, 4)->text(), "mappa italia.png");
        child<QPushButton>(w, "Aggiungi")->click();
    });
    click(e, "Importa");
    BankDocument& doc = e->document();
    ASSERT_EQ(doc.count(), 8);
    // The name in IMG may differ from the one in the XML, so the test takes it from the row
    // instead of expecting a fixed one.
    const QString image = doc.question(7).row.image;
    EXPECT_FALSE(image.isEmpty());
    // Checked before Salva: the import itself writes the picture, byte for byte, and the save only
    // has to write the row that names it.
    EXPECT_EQ(r.t.read("TEST/IMG/" + image), png);
    // The import selects the question it added, so its picture is previewed without a further
    // click.
    EXPECT_EQ(e->current(), 7);
    EXPECT_FALSE(child<QLabel>(e, "Anteprima")->pixmap().isNull());
    click(e, "Salva");
    QString report;
    EXPECT_EQ(r.check("TEST/STORIA.XLS", &report), BankCheck::kClean) << report.toStdString();
    EXPECT_EQ(r.rowsOf("TEST/STORIA.XLS")[7].image, image);
}
