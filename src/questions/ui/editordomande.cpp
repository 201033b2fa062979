/*
 * Builds the window in which a teacher edits a question bank and handles what is done there. The
 * document is the model behind the list and holds the rows and the undo stack; the form shows a
 * copy of the row selected. Typing goes from a field through edited() into the document, and undo,
 * redo and other changes come back through questionChanged() to the form. Two flags, m_filling and
 * m_editing, keep these two directions from feeding each other. A bank counts as open once the
 * document has a path, and m_isNew tells salvaClick whether the bank still lacks a file of its
 * own. Opening, creating and closing pass through mayDiscard() first, so unsaved changes are asked
 * about.
 */
#include "questions/ui/editordomande.h"

#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "core/filelookup.h"
#include "core/programfolder.h"
#include "core/safewrite.h"
#include "core/ui.h"
#include "questions/bankdocument.h"
#include "questions/picturestore.h"
#include "questions/questionformat.h"
#include "questions/ui/importpreview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QUndoStack>
#include <QVBoxLayout>
#include <limits>
#include <memory>

namespace {

using Part = BankDocument::Part;

const QString kTitle = QStringLiteral("Editor Domande");
// The size of the picture label. showPicture decodes wide pictures at up to twice this size, then
// fits them to it less 4 pixels, which leaves room for the frame.
constexpr QSize kPreview(200, 150);

// The parent owns the button, so callers keep plain pointers and delete nothing. The object name
// is how a button can be found among the window's children.
QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A label that gives the focus to its field with its accelerator.
QLabel* label(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    // The accelerator mark and the colon mean nothing when read aloud: "&Test:" gives the field
    // the accessible name "Test".
    buddy->setAccessibleName(QString(text).remove(u'&').remove(u':'));
    return l;
}

// Goes by the ending alone, in either case: "FOTO.JPG" counts as a picture, whatever the file
// holds. showPicture finds out whether it can be decoded.
bool isPicture(const QString& file) {
    static const QStringList kinds{QStringLiteral("png"), QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"), QStringLiteral("gif"),
                                   QStringLiteral("bmp")};
    return kinds.contains(QFileInfo(file).suffix().toLower());
}

// A name a teacher types for a new bank: a file name of TEST, nothing more.
QString badName(const QString& name) {
    // An empty result means the name is good; otherwise it is the end of a sentence the caller
    // begins. nuovoClick has trimmed the name and dropped ".xls" before this, so typing just
    // ".xls" arrives here as an empty name.
    if (name.isEmpty())
        return QStringLiteral("il nome è vuoto.");
    // The first character that is refused is named in the reason. A control character cannot be
    // shown, so "?" stands in its place.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ||
            QStringLiteral(":*?\"<>|").contains(c))
            return QStringLiteral("il nome non può contenere %1.").arg(c.isPrint() ? c : u'?');
    if (name.startsWith(u'.'))
        return QStringLiteral("il nome non può cominciare con un punto.");
    return QString();
}

} // namespace

// A window of its own, without a parent; the document is its child and is destroyed with it.
EditorDomande::EditorDomande(App& app)
    : QWidget(nullptr, Qt::Window), m_app(app), m_doc(new BankDocument(this)) {
    setObjectName(QStringLiteral("EditorDomande"));
    // Closing destroys the window and the document in it, so closeEvent has to ask about unsaved
    // changes before it lets the close go on.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);

    auto* top = new QVBoxLayout(this);

    // The bank, and the files in and out.
    auto* bankRow = new QHBoxLayout;
    m_bank = new QComboBox(this);
    m_bank->setObjectName(QStringLiteral("Test"));
    m_bank->setMinimumContentsLength(16);
    // The width comes from the 16 characters set above, not from the longest bank name, so a long
    // name does not stretch the row.
    m_bank->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bankRow->addWidget(label(this, QStringLiteral("&Test:"), m_bank));
    bankRow->addWidget(m_bank);
    auto* apri = button(this, QStringLiteral("Apri"), QStringLiteral("&Apri"));
    auto* nuovo = button(this, QStringLiteral("Nuovo"), QStringLiteral("Nuo&vo..."));
    bankRow->addWidget(apri);
    bankRow->addWidget(nuovo);
    bankRow->addStretch();
    m_importa = button(this, QStringLiteral("Importa"), QStringLiteral("&Importa..."));
    m_esporta = button(this, QStringLiteral("Esporta"), QStringLiteral("&Esporta..."));
    bankRow->addWidget(m_importa);
    bankRow->addWidget(m_esporta);
    top->addLayout(bankRow);

    auto* middle = new QHBoxLayout;
    top->addLayout(middle, 1);

    // The list and what is done to its questions.
    auto* left = new QVBoxLayout;
    middle->addLayout(left, 3);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("Domande"));
    // The document is the list's model: a row of the list is the index of a question in the
    // document, and the methods below pass one for the other.
    m_list->setModel(m_doc);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Questions are changed through the form alone, where edited() hands the changes to the
    // document.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);
    // Tab leaves the list for the next widget instead of going from cell to cell; the tab order
    // set further down counts on it.
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 8);
    // Each question and its answers show whole, never cut short: the columns
    // take the width of what they hold, and the list scrolls sideways.
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setTextElideMode(Qt::ElideNone);
    left->addWidget(label(this, QStringLiteral("Doma&nde del test"), m_list));
    left->addWidget(m_list, 1);
    auto* rowButtons = new QHBoxLayout;
    m_aggiungi = button(this, QStringLiteral("Aggiungi"), QStringLiteral("Aggi&ungi"));
    auto* elimina = button(this, QStringLiteral("Elimina"), QStringLiteral("E&limina"));
    auto* duplica = button(this, QStringLiteral("Duplica"), QStringLiteral("&Duplica"));
    auto* su = button(this, QStringLiteral("Su"), QStringLiteral("Sposta su"));
    auto* giu = button(this, QStringLiteral("Giu"), QStringLiteral("Sposta giù"));
    m_undo = button(this, QStringLiteral("Annulla"), QStringLiteral("Annulla"));
    m_redo = button(this, QStringLiteral("Ripristina"), QStringLiteral("Ripristina"));
    su->setToolTip(QStringLiteral("Sposta la domanda su (Alt+Freccia su)"));
    giu->setToolTip(QStringLiteral("Sposta la domanda giù (Alt+Freccia giù)"));
    m_undo->setToolTip(QStringLiteral("Annulla l'ultima modifica (Ctrl+Z)"));
    m_redo->setToolTip(QStringLiteral("Ripristina la modifica annullata (Ctrl+Y)"));
    for (QPushButton* b : {m_aggiungi, elimina, duplica, su, giu, m_undo, m_redo})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    left->addLayout(rowButtons);
    // The order matters: showQuestion and updateState take index 2 as "Su" and index 3 as "Giu",
    // which depend on the row's place, while the first two need just a selection.
    m_rowButtons = {elimina, duplica, su, giu};

    // The form of the question selected, its picture beside it.
    auto* box = new QGroupBox(QStringLiteral("Domanda selezionata"), this);
    box->setObjectName(QStringLiteral("Modulo"));
    m_form = box;
    middle->addWidget(box, 2);
    auto* boxLayout = new QHBoxLayout(box);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    boxLayout->addLayout(form, 1);
    m_text = new QPlainTextEdit(box);
    m_text->setObjectName(QStringLiteral("Testo"));
    // Tab goes on to the first answer instead of writing a tab into the question.
    m_text->setTabChangesFocus(true);
    m_text->setUndoRedoEnabled(false); // the window's Ctrl+Z undoes
    // Room for four lines of text, with 12 pixels for the frame and margins.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(label(box, QStringLiteral("D&omanda:"), m_text), m_text);
    // Five fields, as many as the answers a bank question can have. m_answers[0] is "Risposta1":
    // the index is one less than the number shown and the number written as the right answer.
    for (int a = 1; a <= 5; ++a) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QStringLiteral("Risposta%1").arg(a));
        form->addRow(label(box, QStringLiteral("Risposta &%1:").arg(a), e), e);
        m_answers << e;
        // textEdited tells of typing, not of setText, so filling the form does not come back here.
        // The five fields share one part, because edited() gathers the whole list of answers
        // again.
        connect(e, &QLineEdit::textEdited, this, [this] { edited(int(Part::Answers)); });
    }
    m_right = new QLineEdit(box);
    m_right->setObjectName(QStringLiteral("Giusta"));
    m_right->setPlaceholderText(QStringLiteral("numero, o testo atteso"));
    m_right->setToolTip(QStringLiteral("Il numero della risposta giusta (da 1 a 5); per una "
                                       "domanda aperta, senza risposte, il testo atteso."));
    form->addRow(label(box, QStringLiteral("Risposta &giusta:"), m_right), m_right);
    m_weight = new QSpinBox(box);
    m_weight->setObjectName(QStringLiteral("Peso"));
    // The range of a signed 16-bit number, -32768 to 32767; the spin box accepts nothing outside
    // it.
    m_weight->setRange(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    form->addRow(label(box, QStringLiteral("&Peso:"), m_weight), m_weight);
    m_image = new QComboBox(box);
    m_image->setObjectName(QStringLiteral("Immagine"));
    m_image->setMinimumContentsLength(12);
    m_image->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    form->addRow(label(box, QStringLiteral("I&mmagine:"), m_image), m_image);
    m_sound = new QLineEdit(box);
    m_sound->setObjectName(QStringLiteral("Suono"));
    form->addRow(label(box, QStringLiteral("Suono (&WAV):"), m_sound), m_sound);
    m_hint = new QLineEdit(box);
    m_hint->setObjectName(QStringLiteral("Suggerimento"));
    form->addRow(label(box, QStringLiteral("Sugge&rimento:"), m_hint), m_hint);
    m_category = new QLineEdit(box);
    m_category->setObjectName(QStringLiteral("Categoria"));
    form->addRow(label(box, QStringLiteral("&Categoria:"), m_category), m_category);
    m_problem = new QLabel(box);
    m_problem->setObjectName(QStringLiteral("Problema"));
    m_problem->setWordWrap(true);
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_problem->setPalette(red);
    form->addRow(m_problem);
    m_preview = new QLabel(box);
    m_preview->setObjectName(QStringLiteral("Anteprima"));
    // A fixed size keeps the form from shifting as pictures of different shapes are shown.
    m_preview->setFixedSize(kPreview);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setWordWrap(true);
    boxLayout->addWidget(m_preview, 0, Qt::AlignTop);

    // Saving and closing.
    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Stato"));
    m_status->setWordWrap(true);
    bottom->addWidget(m_status, 1);
    m_salva = button(this, QStringLiteral("Salva"), QStringLiteral("&SALVA"));
    m_salva->setFont(layout::font(12, true));
    auto* chiudi = button(this, QStringLiteral("Chiudi"), QStringLiteral("C&hiudi"));
    chiudi->setFont(layout::font(12, true));
    bottom->addWidget(m_salva);
    bottom->addWidget(chiudi);
    top->addLayout(bottom);

    // The focus goes as the eye reads: the bank, the list and its buttons,
    // the form, saving.
    QList<QWidget*> order{m_bank, apri, nuovo, m_importa, m_esporta, m_list, m_aggiungi};
    // The four buttons are taken by index, so m_rowButtons must be filled before this.
    order << m_rowButtons[0] << m_rowButtons[1] << m_rowButtons[2] << m_rowButtons[3] << m_undo
          << m_redo << m_text;
    for (QLineEdit* e : m_answers)
        order << e;
    order << m_right << m_weight << m_image << m_sound << m_hint << m_category << m_salva << chiudi;
    // A call links just two neighbours, so the chain is built from front to back; calls in another
    // order would undo earlier links.
    for (int k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);

    // The window's undo wins over that of the field being typed in.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_text, m_right, m_sound, m_hint, m_category, m_weight})
        w->installEventFilter(this);
    for (QLineEdit* e : m_answers)
        e->installEventFilter(this);
    // The spin box and the line edit inside it are separate objects with events of their own, so
    // the inner one needs the filter as well.
    m_weight->findChild<QLineEdit*>()->installEventFilter(this);

    // A shortcut clicks its button, so keys and mouse take the same path and obey the same enabled
    // state: Alt+Up on the first question does nothing, because "Su" is disabled there. With the
    // button as context, the connection ends when the button does.
    auto shortcut = [this](const QKeySequence& keys, QPushButton* b) {
        auto* s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, b, [b] {
            if (b->isEnabled())
                b->click();
        });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), m_undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), m_redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), m_redo);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Up), su);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Down), giu);

    // The button and a pick in the list share one slot. The combo box tells of picks by the user
    // with "activated", which setCurrentIndex does not emit, so openBank and listBanks can set the
    // choice without opening a bank again.
    connect(apri, &QPushButton::clicked, this, &EditorDomande::apriClick);
    // A bank picked from the list opens, as with "Apri".
    connect(m_bank, &QComboBox::activated, this, &EditorDomande::apriClick);
    connect(nuovo, &QPushButton::clicked, this, &EditorDomande::nuovoClick);
    connect(m_importa, &QPushButton::clicked, this, &EditorDomande::importaClick);
    connect(m_esporta, &QPushButton::clicked, this, &EditorDomande::esportaClick);
    connect(m_aggiungi, &QPushButton::clicked, this, &EditorDomande::aggiungiClick);
    connect(elimina, &QPushButton::clicked, this, &EditorDomande::eliminaClick);
    connect(duplica, &QPushButton::clicked, this, &EditorDomande::duplicaClick);
    connect(su, &QPushButton::clicked, this, &EditorDomande::suClick);
    connect(giu, &QPushButton::clicked, this, &EditorDomande::giuClick);
    connect(m_undo, &QPushButton::clicked, m_doc->undoStack(), &QUndoStack::undo);
    connect(m_redo, &QPushButton::clicked, m_doc->undoStack(), &QUndoStack::redo);
    connect(m_salva, &QPushButton::clicked, this, &EditorDomande::salvaClick);
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
    // textChanged also fires when the program sets the text, unlike textEdited. Without m_filling,
    // showing another question would look like an edit of it.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { edited(int(Part::Text)); });
    connect(m_right, &QLineEdit::textEdited, this, [this] { edited(int(Part::Right)); });
    // valueChanged fires for setValue too, so the weight relies on m_filling in the same way as
    // the question's text.
    connect(m_weight, &QSpinBox::valueChanged, this, [this] { edited(int(Part::Weight)); });
    connect(m_image, &QComboBox::activated, this, [this] { edited(int(Part::Image)); });
    connect(m_sound, &QLineEdit::textEdited, this, [this] { edited(int(Part::Sound)); });
    connect(m_hint, &QLineEdit::textEdited, this, [this] { edited(int(Part::Hint)); });
    connect(m_category, &QLineEdit::textEdited, this, [this] { edited(int(Part::Category)); });
    // setModel gives the view its selection model, so this connection has to come after it. An
    // invalid index, when no row is current, empties the form.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { showQuestion(now.isValid() ? now.row() : -1); });
    connect(m_doc, &BankDocument::questionChanged, this, &EditorDomande::questionChanged);
    // The index moves on each new edit, undo and redo; the clean state changes on saving. Between
    // them they keep the buttons, tooltips and title in step with the document.
    connect(m_doc->undoStack(), &QUndoStack::indexChanged, this, &EditorDomande::updateState);
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &EditorDomande::updateState);

    // The starting state: banks listed, form empty and disabled, and the buttons that need a bank
    // disabled, since the document has no path yet.
    listBanks();
    showQuestion(-1);
    updateState();
    m_status->setText(QStringLiteral("Scegliere un test e premere \"Apri\", oppure crearne uno "
                                     "con \"Nuovo...\"."));
    resize(1180, 680);
}

EditorDomande::~EditorDomande() {
    // The document goes with the window's children, its undo stack telling
    // of its clearing on the way: the window is gone by then.
    m_doc->undoStack()->disconnect(this);
    m_doc->disconnect(this);
}

// Shows the window already there, if the registry has one, so its unsaved work stays in view. Just
// a new window is centred; one the user has moved stays where it is.
EditorDomande* EditorDomande::open(App& app) {
    EditorDomande* e = app.forms().find<EditorDomande>();
    if (!e) {
        e = app.forms().form<EditorDomande>();
        layout::centreOnScreen(e);
    }
    e->show();
    e->raise();
    e->activateWindow();
    e->m_bank->setFocus();
    return e;
}

// Nothing is put between the two parts, so home() has to end with a separator. The result ends
// with one too, and callers append file names directly.
QString EditorDomande::testDir() const { return m_app.home() + QStringLiteral("TEST/"); }

// The IMG folder beside the bank being edited, or that of TEST while no bank is open. It follows
// the document's path, so the path must be set before pictures are listed or shown. absolutePath()
// gives no final "/", hence the one added.
QString EditorDomande::pictureDir() const {
    const QString bankDir =
        m_doc->path().isEmpty() ? testDir() : QFileInfo(m_doc->path()).absolutePath() + u'/';
    return bankDir + QStringLiteral("IMG/");
}

void EditorDomande::listBanks() {
    // clear() forgets the choice, so its text is kept to find it again afterwards.
    const QString shown = m_bank->currentText();
    m_bank->clear();
    // The entry shows the name without its last four characters, and its data keeps the file name
    // as it is on disk: "STORIA.XLS" is listed as "STORIA". apriClick opens by the data, not by
    // the text shown.
    for (const QString& f : filelookup::listNoCase(testDir(), QStringLiteral("*.XLS")))
        m_bank->addItem(f.left(f.size() - 4), f);
    // findText gives -1 for a bank no longer listed or when nothing was chosen; max turns that
    // into the first entry.
    m_bank->setCurrentIndex(std::max(0, m_bank->findText(shown)));
}

// Entry 0 means no picture and carries empty data, just as a row without a picture has an empty
// name. Refilling loses the current choice, which showQuestion sets again from the row.
void EditorDomande::listPictures() {
    m_image->clear();
    m_image->addItem(QStringLiteral("(nessuna)"), QString());
    const QDir dir(pictureDir());
    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files)
        if (isPicture(f))
            m_image->addItem(f, f);
}

// Opens without asking about unsaved changes; callers go through mayDiscard() first. If the
// document cannot open the file, the reason is shown and the method leaves before touching
// m_isNew, the picture list or the selection.
bool EditorDomande::openBank(const QString& path) {
    QString why;
    QString note;
    if (!m_doc->open(path, &why, &note)) {
        m_app.ui().message(why, kTitle, Ui::Icon::Critical);
        return false;
    }
    m_isNew = false;
    // Comes after the opening, because the folder listed is found from the document's path.
    listPictures();
    // A note from the document takes the place of the usual line with the count.
    m_status->setText(note.isEmpty() ? QStringLiteral("Aperto %1: %2 domande.")
                                           .arg(QFileInfo(path).fileName())
                                           .arg(m_doc->count())
                                     : note);
    // MatchFixedString ignores case, so the entry is found even if the path is written in other
    // letters. If it is not listed, the combo box stays as it is.
    const int at = m_bank->findText(QFileInfo(path).completeBaseName(), Qt::MatchFixedString);
    if (at >= 0)
        m_bank->setCurrentIndex(at);
    // An empty bank has no row 0 to select, so the form is cleared instead.
    select(m_doc->count() > 0 ? 0 : -1);
    updateState();
    m_list->setFocus();
    return true;
}

void EditorDomande::apriClick() {
    const QString file = m_bank->currentData().toString();
    // Two cases give no file name: banks are listed but none is chosen, as after nuovoClick sets
    // the index to -1, or the list is empty. They get different advice.
    if (file.isEmpty() && m_bank->count() > 0) {
        m_app.ui().message(QStringLiteral("Scegliere nella lista \"Test\" il test da aprire."),
                           kTitle, Ui::Icon::Information);
        return;
    }
    if (file.isEmpty()) {
        m_app.ui().message(QStringLiteral("Nella cartella %1 non c'è nessun test da aprire: "
                                          "crearne uno con \"Nuovo...\".")
                               .arg(testDir()),
                           kTitle, Ui::Icon::Information);
        return;
    }
    if (!mayDiscard())
        return;
    openBank(testDir() + file);
}

void EditorDomande::nuovoClick() {
    // Asked before the name, so a refused or failed save ends here and nobody types a name for
    // nothing. The old bank stays open until create() below, so leaving the name box changes
    // nothing.
    if (!mayDiscard())
        return;
    const auto typed =
        m_app.ui().inputBox(QStringLiteral("Nome del nuovo test (sarà il file NOME.XLS nella "
                                           "cartella TEST):"),
                            kTitle);
    if (!typed)
        return;
    QString name = typed->trimmed();
    // "Storia" and "Storia.xls" mean the same bank; the ending is put back below as ".XLS".
    if (name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        name.chop(4);
    if (const QString why = badName(name); !why.isEmpty()) {
        m_app.ui().message(QStringLiteral("Il test non è stato creato: %1").arg(why), kTitle,
                           Ui::Icon::Warning);
        return;
    }
    // The search ignores case, so "storia" is refused when STORIA.XLS is there, even on a disk
    // that would keep both.
    if (!filelookup::findNoCase(testDir(), name + QStringLiteral(".XLS")).isEmpty()) {
        m_app.ui().message(QStringLiteral("Il test %1 esiste già: aprirlo con \"Apri\" o "
                                          "scegliere un altro nome.")
                               .arg(name),
                           kTitle, Ui::Icon::Warning);
        return;
    }
    m_doc->create(name);
    // Nothing is written to disk here. The path marks the bank as open for updateState and tells
    // salvaClick where to write later.
    m_doc->setPath(testDir() + name + QStringLiteral(".XLS"));
    m_isNew = true;
    // The list names banks on disk: none of them is the one being edited.
    m_bank->setCurrentIndex(-1);
    listPictures();
    m_status->setText(QStringLiteral("Nuovo test %1: aggiungere le domande, poi SALVA.").arg(name));
    select(-1);
    // Enables "Aggiungi" now that there is a path. It has to run before the focus is set, because
    // Qt gives no focus to a disabled widget.
    updateState();
    m_aggiungi->setFocus();
}

// -1 stands for no selection. showQuestion, select and edited() accept it, and aggiungiClick turns
// it into position 0 by adding one.
int EditorDomande::current() const {
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void EditorDomande::select(int i) {
    // An index outside the bank, such as -1 or one past the last question, clears the selection
    // and the form, so callers need not check for a bank that has become empty.
    if (i < 0 || i >= m_doc->count()) {
        m_list->setCurrentIndex(QModelIndex());
        showQuestion(-1);
        return;
    }
    const QModelIndex index = m_doc->index(i, BankDocument::kText);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
    // The list tells of a change only when the row number changes. Opening another bank or undoing
    // an edit can leave the same row with new contents, so the form is filled here as well; the
    // test leaves it alone if the view did not take the row.
    if (current() == i)
        showQuestion(i);
}

// Fills the form from the document, or empties and disables it when i is no question. m_filling
// stays set while the fields change, so edited() ignores their signals and showing a question does
// not alter it.
void EditorDomande::showQuestion(int i) {
    m_filling = true;
    const bool any = i >= 0 && i < m_doc->count();
    m_form->setEnabled(any);
    const BankRow row = any ? m_doc->question(i).row : BankRow{};
    auto set = [](QLineEdit* e, const QString& text) {
        // A field that already has the text is left alone, so its cursor stays where it was.
        if (e->text() != text) {
            e->setText(text);
            e->setCursorPosition(0); // a long text shows its start
        }
    };
    // setPlainText would put the cursor back to the start, so the same care is taken with the
    // question's text.
    if (m_text->toPlainText() != row.question)
        m_text->setPlainText(row.question);
    // value() gives an empty text past the end of the list: a question with three answers leaves
    // the fourth and fifth fields blank.
    for (int a = 0; a < m_answers.size(); ++a)
        set(m_answers[a], row.answers.value(a));
    set(m_right, row.correct);
    m_weight->setValue(any ? row.weight : 1);
    // An exact match first, which also finds entry 0 for an empty name. If that fails, the loop
    // looks again ignoring case, so "Roma.PNG" in the bank finds "roma.png" in the folder.
    int at = m_image->findData(row.image);
    if (at < 0) {
        // A picture the folder does not have is shown as named.
        for (int k = 1; k < m_image->count() && at < 0; ++k)
            if (m_image->itemData(k).toString().compare(row.image, Qt::CaseInsensitive) == 0)
                at = k;
        if (at < 0) {
            // The added entry has the row's own name as its data, so choosing it again writes back
            // the same name instead of dropping the picture. It stays in the list until
            // listPictures runs again.
            m_image->addItem(row.image, row.image);
            at = m_image->count() - 1;
        }
    }
    m_image->setCurrentIndex(at);
    showPicture(row.image);
    set(m_sound, row.sound);
    set(m_hint, row.hint);
    set(m_category, row.category);
    m_filling = false;
    for (QPushButton* b : m_rowButtons)
        b->setEnabled(any);
    // Set after the loop, which has just enabled the four buttons alike: the first question cannot
    // go up, nor the last one down.
    m_rowButtons[2]->setEnabled(any && i > 0);
    m_rowButtons[3]->setEnabled(any && i + 1 < m_doc->count());
    showProblem();
}

void EditorDomande::showPicture(const QString& name) {
    // Drops the former picture first, so the paths that end in a text do not leave it showing.
    m_preview->setPixmap(QPixmap());
    if (name.isEmpty()) {
        m_preview->setText(QStringLiteral("Nessuna immagine"));
        return;
    }
    // The search ignores case and gives an empty path when there is no such file, which is tested
    // before reading.
    const QString file = filelookup::findNoCase(pictureDir(), name);
    QImageReader reader(file);
    // Photographs can carry their orientation as data; this turns them upright as they are read.
    reader.setAutoTransform(true);
    if (!file.isEmpty() && reader.canRead()) {
        // The size is asked before the pixels are decoded, so a large picture can be reduced while
        // reading. One of 4000 by 3000 is read at 400 by 300, then smoothly scaled to 194 by 146
        // to fit 196 by 146.
        const QSize size = reader.size();
        if (size.isValid() && size.width() > kPreview.width() * 2)
            reader.setScaledSize(size.scaled(kPreview * 2, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        // A picture that cannot be decoded falls through to the text below, as a missing one does.
        if (!image.isNull()) {
            m_preview->setPixmap(QPixmap::fromImage(image.scaled(
                kPreview - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            return;
        }
    }
    m_preview->setText(QStringLiteral("L'immagine %1 non si trova nella cartella IMG").arg(name));
}

// Asks about the question current in the list, so it has to run after the selection and the
// document have changed. With no selection or no problem the line is empty.
void EditorDomande::showProblem() {
    const int i = current();
    const QString why = i >= 0 ? m_doc->problem(i) : QString();
    m_problem->setText(why.isEmpty() ? QString() : QStringLiteral("Da correggere: %1.").arg(why));
}

// Takes a copy of the row from the document, replaces the one part the user touched and gives it
// back with that part's name. The other parts come from the document, not from the fields. It does
// nothing while the form is being filled or with no question selected.
void EditorDomande::edited(int part) {
    const int i = current();
    if (m_filling || i < 0)
        return;
    BankRow row = m_doc->question(i).row;
    switch (Part(part)) {
    case Part::Text:
        row.question = m_text->toPlainText();
        break;
    case Part::Answers: {
        // Up to the last answer written: a blank one before it is kept, and
        // told.
        QStringList answers;
        for (QLineEdit* e : m_answers)
            answers << e->text();
        // Fields "Roma", "", "Milano", "", "" give three answers, the second blank; five blank
        // fields give none, which makes the question an open one.
        while (!answers.isEmpty() && answers.last().trimmed().isEmpty())
            answers.removeLast();
        row.answers = answers;
        break;
    }
    case Part::Right:
        row.correct = m_right->text();
        break;
    case Part::Weight:
        row.weight = m_weight->value();
        break;
    case Part::Image:
        // The data, not the text shown, so "(nessuna)" gives an empty name.
        row.image = m_image->currentData().toString();
        showPicture(row.image);
        break;
    case Part::Sound:
        row.sound = m_sound->text();
        break;
    case Part::Hint:
        row.hint = m_hint->text();
        break;
    case Part::Category:
        row.category = m_category->text();
        break;
    // No field's connection passes this part; a row given as a whole comes from elsewhere than the
    // form.
    case Part::Whole:
        break;
    }
    // Set around the call, so a questionChanged() that arrives during it returns at once. Without
    // it the form would be filled again in the middle of typing.
    m_editing = true;
    m_doc->edit(i, row, Part(part));
    m_editing = false;
    showProblem();
}

void EditorDomande::questionChanged(int i) {
    // While a field is typed in, the form already shows the change.
    if (m_editing)
        return;
    // For changes not typed in the form, such as an undo: the question concerned is filled in
    // again, or selected if another was current, so the user sees what changed.
    if (i == current())
        showQuestion(i);
    else
        select(i);
}

void EditorDomande::updateState() {
    const bool open = !m_doc->path().isEmpty();
    const QString name = open ? QFileInfo(m_doc->path()).completeBaseName() : QString();
    // Qt shows "[*]" as an asterisk while the window is marked modified and as nothing otherwise.
    // The title must contain it before the mark is set on the next line.
    setWindowTitle(open ? kTitle + QStringLiteral(" - ") + name + QStringLiteral("[*]") : kTitle);
    setWindowModified(m_doc->isModified());
    QUndoStack* undo = m_doc->undoStack();
    m_undo->setEnabled(undo->canUndo());
    m_redo->setEnabled(undo->canRedo());
    m_undo->setToolTip(undo->canUndo() ? undo->undoText() + QStringLiteral(" (Ctrl+Z)")
                                       : QStringLiteral("Niente da annullare (Ctrl+Z)"));
    m_redo->setToolTip(undo->canRedo() ? undo->redoText() + QStringLiteral(" (Ctrl+Y)")
                                       : QStringLiteral("Niente da ripristinare (Ctrl+Y)"));
    m_salva->setEnabled(open);
    m_esporta->setEnabled(open);
    m_importa->setEnabled(open);
    m_aggiungi->setEnabled(open);
    const int i = current();
    // Repeated from showQuestion, because the number of questions can change while the selected
    // row stays: the last question can go down once another is added after it.
    m_rowButtons[2]->setEnabled(i > 0);
    m_rowButtons[3]->setEnabled(i >= 0 && i + 1 < m_doc->count());
    showProblem();
}

void EditorDomande::aggiungiClick() {
    if (m_doc->path().isEmpty())
        return;
    // The same limit is checked in duplicaClick, and importaClick cuts what it takes to the room
    // left.
    if (m_doc->count() >= BankDocument::kMaxQuestions) {
        m_app.ui().message(QStringLiteral("Il test contiene già %1 domande, quante un test ne "
                                          "può contenere.")
                               .arg(BankDocument::kMaxQuestions),
                           kTitle, Ui::Icon::Warning);
        return;
    }
    const int i = current();
    BankRow row;
    // Two blank answers make the new question a multiple choice from the start; with none it would
    // be an open question and "1" its expected text.
    row.answers = QStringList{QString(), QString()};
    row.correct = QStringLiteral("1");
    if (i >= 0)
        row.category = m_doc->question(i).row.category; // most banks go category by category
    // The new question goes after the selected one, or to position 0 when none is selected, since
    // current() is then -1.
    m_doc->insert(i + 1, {row}, QStringLiteral("Aggiungi una domanda"));
    m_text->setFocus();
}

// "Elimina" is enabled only with a question selected, so current() is a row when the button is
// clicked.
void EditorDomande::eliminaClick() { m_doc->remove(current()); }

void EditorDomande::duplicaClick() {
    if (m_doc->count() >= BankDocument::kMaxQuestions) {
        m_app.ui().message(QStringLiteral("Il test contiene già %1 domande, quante un test ne "
                                          "può contenere.")
                               .arg(BankDocument::kMaxQuestions),
                           kTitle, Ui::Icon::Warning);
        return;
    }
    m_doc->duplicate(current());
}

// "Su" is enabled only from the second question on, so the target is 0 or more.
void EditorDomande::suClick() { m_doc->move(current(), current() - 1); }

void EditorDomande::giuClick() {
    // Without this test, no selection would ask for a move from -1 to 0. The upper end is kept by
    // the button, disabled on the last question.
    if (current() >= 0)
        m_doc->move(current(), current() + 1);
}

void EditorDomande::importaClick() {
    if (m_doc->path().isEmpty())
        return;
    const QString file = m_app.ui().openFileDialog(
        QStringLiteral("Importa domande"), m_app.home(),
        QStringLiteral("File di domande (*.gift *.txt *.xml);;GIFT (*.gift *.txt);;Moodle XML "
                       "(*.xml);;Aiken (*.txt);;Tutti i file (*)"));
    if (file.isEmpty())
        return;

    // A large file is read aside, so the window keeps drawing itself.
    auto result = std::make_shared<QuestionImport>();
    // The thread and this method share the result through the pointer. The thread alone writes it
    // and this method reads it after the thread has finished, so no lock is needed.
    QThread* reader = QThread::create([file, result] { *result = QuestionFormat::readFile(file); });
    QEventLoop wait;
    // Connected before the start, so the end of a short reading is not missed. The signal comes
    // from the other thread and waits in this one's queue, so the loop ends even if reading was
    // over before it began.
    connect(reader, &QThread::finished, &wait, &QEventLoop::quit);
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    // A range from 0 to 0 shows a bar without a percentage. There is no cancel button, since
    // nothing here could stop the reader, and a reading shorter than 400 milliseconds shows no
    // dialog.
    QProgressDialog progress(
        QStringLiteral("Lettura di %1 in corso...").arg(QFileInfo(file).fileName()), QString(), 0,
        0, this);
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setCancelButton(nullptr);
    reader->start();
    // Clicks and keys are held back while the loop runs; otherwise the user could change the
    // document, or close and so destroy this window, before the method goes on.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    progress.reset();

    if (!result->read()) {
        m_app.ui().message(
            QStringLiteral("Impossibile importare le domande: %1").arg(result->error), kTitle,
            Ui::Icon::Critical);
        return;
    }
    // How many questions still fit. The preview is told, and just the first ones are taken below:
    // with room for 3 and 5 in the file, the last 2 are left out.
    const int room = BankDocument::kMaxQuestions - m_doc->count();
    const QString& f = result->format;
    const QString formatName = f == QLatin1String("gift")        ? QStringLiteral("GIFT")
                               : f == QLatin1String("moodlexml") ? QStringLiteral("Moodle XML")
                                                                 : QStringLiteral("Aiken");
    ImportPreview preview(QFileInfo(file).fileName(), formatName, *result, room, this);
    if (preview.exec() != QDialog::Accepted)
        return;

    // Pictures embedded in the file go into the bank's IMG folder.
    QList<BankRow> rows;
    QStringList failed;
    const int taken = std::min<int>(room, int(result->questions.size()));
    for (int k = 0; k < taken; ++k) {
        QuestionEntry& e = (*result).questions[k];
        if (!e.picture.isEmpty()) {
            QString name, why;
            // A question whose picture cannot be saved is left out and reported, rather than added
            // without it. The others go on.
            if (!picturestore::save(m_app.home(), pictureDir(), e.pictureName, e.picture, &name,
                                    &why)) {
                failed << QStringLiteral("riga %1: l'immagine non si può salvare: %2")
                              .arg(e.line)
                              .arg(why);
                continue;
            }
            // save() gives back the name the picture goes by in the folder, and the row refers to
            // that one, not to the name in the file.
            e.row.image = name;
        }
        rows << e.row;
    }
    // Added at the end in one call, with one description for the whole import.
    m_doc->insert(m_doc->count(), rows,
                  QStringLiteral("Importa %1 domande da %2")
                      .arg(rows.size())
                      .arg(QFileInfo(file).fileName()));
    // The pictures just saved are now in the folder and must be on offer before select() fills the
    // form.
    listPictures();
    // Selects the first question added: with 12 in the bank after adding 5, that is index 7.
    if (!rows.isEmpty())
        select(m_doc->count() - int(rows.size()));
    m_status->setText(QStringLiteral("Aggiunte %1 domande da %2: il test non è ancora salvato.")
                          .arg(rows.size())
                          .arg(QFileInfo(file).fileName()));
    if (!failed.isEmpty())
        m_app.ui().message(QStringLiteral("Queste domande non sono state aggiunte:\n") +
                               failed.join(u'\n'),
                           kTitle, Ui::Icon::Warning);
}

void EditorDomande::esportaClick() {
    if (m_doc->path().isEmpty())
        return;
    // In the same order as the filters built from it, so the type the dialog returns is an index
    // into this list. The three names must be known, as the results are used unchecked.
    const QList<const QuestionFormat*> formats{QuestionFormat::named(QStringLiteral("gift")),
                                               QuestionFormat::named(QStringLiteral("moodlexml")),
                                               QuestionFormat::named(QStringLiteral("aiken"))};
    QStringList filters;
    for (const QuestionFormat* f : formats)
        filters << f->nameFilter();
    int type = 0;
    const QString base = QFileInfo(m_doc->path()).absolutePath() + u'/' +
                         QFileInfo(m_doc->path()).completeBaseName();
    QString file = m_app.ui().saveFileDialogTyped(QStringLiteral("Esporta domande"),
                                                  base + QStringLiteral(".gift"), filters, &type);
    if (file.isEmpty())
        return;
    // A name that says its format wins over the type left in the dialog.
    const QuestionFormat* format = QuestionFormat::forFileName(file);
    if (!format) {
        // With no format told by the name, the chosen filter decides and its ending is added; an
        // index out of range falls back to the first format.
        format = formats.value(type, formats.first());
        file += u'.' + format->extension();
    }
    // Checked after the ending is added, when the name is final, so an export does not overwrite
    // the bank itself.
    if (safewrite::sameFile(file, m_doc->path())) {
        m_app.ui().message(
            QStringLiteral("Il file %1 è il test stesso: scegliere un altro nome.").arg(file),
            kTitle, Ui::Icon::Warning);
        return;
    }
    QList<QuestionEntry> entries;
    // Taken from the document as it stands, so changes not yet saved are exported too.
    const QList<BankRow> rows = m_doc->rows();
    // The entry's line holds the question's number from 1, so the notes below can say "domanda 3";
    // after an import the same field is a line of the file.
    for (int i = 0; i < rows.size(); ++i)
        entries << QuestionEntry{i + 1, rows[i], {}, {}};
    const QuestionExport result = format->write(entries, pictureDir());
    QString why;
    const QString target = QFileInfo(file).absoluteFilePath();
    // If the first check refuses the target, nothing is written. Either call leaves its reason in
    // the same text for the message.
    if (!programfolder::keepsInside(m_app.home(), target, &why) ||
        !safewrite::write(target, result.bytes, &why)) {
        m_app.ui().message(QStringLiteral("Impossibile scrivere %1: %2").arg(file, why), kTitle,
                           Ui::Icon::Critical);
        return;
    }
    QString text = QStringLiteral("Esportate %1 domande in %2.").arg(result.written).arg(file);
    if (!result.skipped.isEmpty()) {
        text += QStringLiteral("\n\nNon esportate %1 domande:").arg(result.skipped.size());
        for (const QuestionNote& n : result.skipped)
            text += QStringLiteral("\ndomanda %1: %2").arg(n.line).arg(n.text);
    }
    for (const QuestionNote& n : result.warnings)
        text += QStringLiteral("\navviso, domanda %1: %2").arg(n.line).arg(n.text);
    // Questions left out make the message a warning; warnings about exported ones do not.
    m_app.ui().message(text, kTitle,
                       result.skipped.isEmpty() ? Ui::Icon::Information : Ui::Icon::Warning);
}

// Returns true once the file is written and the document agrees with it. mayDiscard relies on
// this: false keeps the bank open.
bool EditorDomande::salvaClick() {
    const QString path = m_doc->path();
    if (path.isEmpty())
        return false;
    QStringList problems;
    int first = -1;
    // Goes through the whole bank, keeping the first faulty question to select and the reasons of
    // at most ten: with 14 faulty ones, ten are told.
    for (int i = 0; i < m_doc->count(); ++i) {
        const QString why = m_doc->problem(i);
        if (why.isEmpty())
            continue;
        if (first < 0)
            first = i;
        if (problems.size() < 10)
            problems << QStringLiteral("domanda %1: %2").arg(i + 1).arg(why);
    }
    if (first >= 0) {
        select(first);
        m_app.ui().message(QStringLiteral("Il test non è stato salvato: prima correggere queste "
                                          "domande.\n\n") +
                               problems.join(u'\n'),
                           kTitle, Ui::Icon::Warning);
        return false;
    }
    const QString existing =
        filelookup::findNoCase(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    // nuovoClick refused names already taken, so a file found now appeared since then, and
    // replacing it needs a yes.
    if (m_isNew && !existing.isEmpty()) {
        if (!m_app.ui().askYesNo(
                QStringLiteral("Esiste già un test %1 nella cartella %2. "
                               "Sostituirlo con questo?")
                    .arg(QFileInfo(path).completeBaseName(), QFileInfo(path).absolutePath()),
                kTitle, Ui::Icon::Warning))
            return false;
    } else if (!m_isNew) {
        // Compares the file with the bytes the document read. A file missing or unreadable counts
        // as changed too. The file object ends with this block, so it is closed before the bank is
        // written.
        QFile disk(path);
        const bool same = disk.open(QIODevice::ReadOnly) && disk.readAll() == m_doc->readBytes();
        if (!same && !m_app.ui().askYesNo(QStringLiteral("Il file %1 è stato cambiato o tolto "
                                                         "da un altro programma dopo che è stato "
                                                         "aperto qui. Sostituirlo con questo?")
                                              .arg(path),
                                          kTitle, Ui::Icon::Warning))
            return false;
    }
    QString why;
    bool widened = false;
    // widened comes back true when the texts no longer fit the file's encoding and the whole bank
    // had to go over to UTF-8.
    const QByteArray bytes = m_doc->bytes(&widened);
    if (!programfolder::keepsInside(m_app.home(), path, &why) ||
        !safewrite::write(path, bytes, &why)) {
        m_app.ui().message(QStringLiteral("Impossibile salvare il test %1: %2").arg(path, why),
                           kTitle, Ui::Icon::Critical);
        return false;
    }
    // Kept before the document is opened again below, since that can lose the list's selection.
    const int at = current();
    if (widened) {
        // Every line changed its bytes: the document reads them again.
        QString note;
        if (!m_doc->open(path, &why, &note)) {
            m_app.ui().message(why, kTitle, Ui::Icon::Critical);
            return false;
        }
    } else {
        // The encoding is the same, so nothing is read again: the document is just told what the
        // file now holds.
        m_doc->saved(bytes);
    }
    // From now on the bank has a file, and the next save compares it with the disk instead of
    // asking about a name already taken.
    m_isNew = false;
    listBanks();
    // listBanks keeps the former choice, which for a new bank was none and so became the first
    // entry. The bank just saved is therefore looked up by name.
    const int listed = m_bank->findText(QFileInfo(path).completeBaseName(), Qt::MatchFixedString);
    if (listed >= 0)
        m_bank->setCurrentIndex(listed);
    // With no question selected, at is -1 and stays so; an empty bank gives -1 as well, which
    // select() takes as none.
    select(std::min(at, m_doc->count() - 1));
    m_status->setText(QStringLiteral("Salvato %1: %2 domande.").arg(path).arg(m_doc->count()) +
                      (widened ? QStringLiteral(" Il file era in Windows-1252, che non ha "
                                                "alcuni caratteri delle domande: ora è in UTF-8.")
                               : QString()));
    updateState();
    return true;
}

// True means the caller may replace or close the bank. "Yes" depends on the save: if it fails or
// is refused, the answer is false and nothing is lost. "No" lets the caller go on with the changes
// dropped.
bool EditorDomande::mayDiscard() {
    if (!m_doc->isModified())
        return true;
    const QString name = QFileInfo(m_doc->path()).completeBaseName();
    switch (m_app.ui().askYesNoCancel(
        QStringLiteral("Il test %1 ha modifiche non salvate. Salvarle?").arg(name), kTitle)) {
    case Ui::Answer::Yes:
        return salvaClick();
    case Ui::Answer::No:
        return true;
    case Ui::Answer::Cancel:
        break;
    }
    return false;
}

void EditorDomande::closeEvent(QCloseEvent* event) {
    // "Chiudi" arrives here too, as it calls close(). An ignored event leaves the window open, and
    // with it the document.
    if (!mayDiscard()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool EditorDomande::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this event to the focused field before it tries shortcuts. A text field accepts it
    // for undo and redo and would then handle the key itself; returning true keeps the event from
    // the field.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Y is tested by hand because the platform's own keys for redo may be others, while
        // the window offers Ctrl+Y everywhere.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier)) {
            // Left unaccepted: the window's shortcut takes it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
