/*
 * Lets the user pick a data folder from a drive list and a folder tree that is read level by level
 * as it opens. The constructor and openFolder both go through showFolder, which sets m_current and
 * has itemFor walk the tree to it. Opening a folder writes ChosenDir at once, while TestDir
 * changes only in command1Click. m_root names the drive the tree is meant to show and must be set
 * before showFolder, since itemFor rebuilds the tree when the two differ.
 */
#include "app/ui/drivedir.h"

#include "app/sharedstate.h"
#include "app/ui/app.h"
#include "app/ui/commandbutton.h"
#include "app/ui/formregistry.h"
#include "app/ui/layout.h"
#include "app/ui/modal.h"
#include "core/programfolder.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStorageInfo>
#include <QTreeWidget>

namespace {

// The full path of the folder an item stands for; its text is only the last part.
constexpr int kPathRole = Qt::UserRole;
// Set once an item's subfolders have been read.
constexpr int kFilledRole = Qt::UserRole + 1;

// Mounted volumes that hold files, the root first.
QStringList volumeRoots() {
    // Entered without any test, so the list is never empty and holds the fallback volumeOf starts
    // from.
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        const QByteArray type = v.fileSystemType();
        // File systems of the kernel or held in memory, and container layers, are no place for
        // data files.
        if (type == "proc" || type == "sysfs" || type == "devpts" || type == "cgroup2" ||
            type == "tmpfs" || type == "devtmpfs" || type == "mqueue" || type == "overlay")
            continue;
        if (!roots.contains(root))
            roots << root;
    }
    return roots;
}

// The longest matching root wins: /mnt/usb/tests belongs to /mnt/usb although it lies under / as
// well. A path that matches no root counts as lying on /.
QString volumeOf(const QString& path, const QStringList& roots) {
    QString best = QStringLiteral("/");
    for (const QString& r : roots)
        if ((path == r || path.startsWith(programfolder::withSlash(r))) && r.size() > best.size())
            best = r;
    return best;
}

} // namespace

DriveDir::DriveDir(App& app) : QWidget(nullptr, Qt::Window), m_app(app) {
    setObjectName(QStringLiteral("DriveDir"));
    // Only closing destroys the window; "&O K" hides it, so the tree and the folder stay for the
    // next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Determinazione Drive e Directory x GESTIONE TESTS SCOLASTICI"));
    setGeometry(layout::rect(735, 1020, 6840, 4575));

    m_drive1 = new QComboBox(this);
    m_drive1->setObjectName(QStringLiteral("Drive1"));
    m_drive1->setAccessibleName(QStringLiteral("Drive"));
    layout::place(m_drive1, 480, 240, 3252, 288);

    m_dir1 = new QTreeWidget(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setHeaderHidden(true);
    m_dir1->setAccessibleName(QStringLiteral("Directory"));
    layout::place(m_dir1, 480, 600, 3252, 3696);
    // The tree has the focus while the user moves through it and gets the keys first, so Enter has
    // to be caught before it.
    m_dir1->installEventFilter(this);
    connect(m_dir1, &QTreeWidget::itemExpanded, this, &DriveDir::fillChildren);
    connect(m_dir1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { openFolder(item->data(0, kPathRole).toString()); });

    auto* label1 = new QLabel(QStringLiteral("Directory Scelta"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(layout::font(9.75));
    layout::place(label1, 4560, 960, 1572, 372);

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setFrameShape(QFrame::Box);
    m_label2->setFont(layout::font(9.75, true));
    m_label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A folder's path shows whole: it wraps after its separators, on as
    // many lines as it takes down to the button.
    m_label2->setWordWrap(true);
    layout::place(m_label2, 4080, 1440, 2532, 1320);

    m_command1 = new CommandButton(QStringLiteral("&O K"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(layout::font(12));
    layout::place(m_command1, 4680, 3000, 1092, 612);
    connect(m_command1, &QPushButton::clicked, this, &DriveDir::command1Click);

    const QStringList roots = volumeRoots();
    m_drive1->addItems(roots);
    // The program folder, not the process's working folder: on a shared PC
    // that may be another user's.
    const QString start = QDir::cleanPath(m_app.home());
    m_drive1->setCurrentIndex(std::max<qsizetype>(0, roots.indexOf(volumeOf(start, roots))));
    // Connected only after the first index is set; otherwise building the window would run
    // drive1Change and overwrite ChosenDir with a drive's root.
    connect(m_drive1, &QComboBox::currentIndexChanged, this, &DriveDir::drive1Change);
    m_root = m_drive1->currentText();
    showFolder(start);
    setLabel(start);
}

bool DriveDir::choose(App& app) {
    // A chooser closed by its close box may be destroyed before showModal returns. The QPointer is
    // then null and the answer is false.
    QPointer<DriveDir> chooser = app.forms().form<DriveDir>();
    // The window may be one kept from an earlier call, with the flag still true from its "&O K".
    chooser->m_accepted = false;
    showModal(chooser);
    return chooser && chooser->m_accepted;
}

void DriveDir::setLabel(const QString& text) {
    m_label2->setText(text);
    m_label2->setToolTip(text);
}

void DriveDir::showFolder(const QString& path) {
    // Keeps the folder asked for even when the tree can only show one of its parents.
    m_current = QDir::cleanPath(path);
    if (QTreeWidgetItem* item = itemFor(m_current)) {
        m_dir1->setCurrentItem(item);
        // Expanding reads the subfolders through itemExpanded, when they have not been read yet.
        item->setExpanded(true);
        m_dir1->scrollToItem(item);
    }
}

// The tree item of path, building the tree from the drive's root down to it.
QTreeWidgetItem* DriveDir::itemFor(const QString& path) {
    // True on the first call and after a change of drive. Otherwise the tree is kept, with what is
    // already read and expanded.
    if (m_dir1->topLevelItemCount() == 0 ||
        m_dir1->topLevelItem(0)->data(0, kPathRole).toString() != m_root) {
        m_dir1->clear();
        auto* top = new QTreeWidgetItem(m_dir1, {m_root});
        top->setData(0, kPathRole, m_root);
        top->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        fillChildren(top);
    }
    QTreeWidgetItem* item = m_dir1->topLevelItem(0);
    const QString rootWithSlash = programfolder::withSlash(m_root);
    // A path outside this drive is answered with the root item.
    if (path == m_root || !path.startsWith(rootWithSlash))
        return item;
    // With the root / and the path /srv/tests the parts are "srv" and "tests", each looked up
    // among the children of the item before.
    for (const QString& part : path.mid(rootWithSlash.size()).split(u'/', Qt::SkipEmptyParts)) {
        // A level not opened yet has no children to search, so it is read first.
        fillChildren(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        // The folder is gone, or hidden and thus not listed: the walk ends at the deepest parent
        // found, and that item is returned.
        if (!next)
            break;
        item->setExpanded(true);
        item = next;
    }
    return item;
}

// Reads one level of subfolders, once for each item. It is called by itemFor and again by each
// expansion, so the mark makes repeats cheap; a folder created later shows only after the tree is
// rebuilt.
void DriveDir::fillChildren(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    qDeleteAll(item->takeChildren());
    const QString path = item->data(0, kPathRole).toString();
    const QDir dir(path);
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : folders) {
        auto* child = new QTreeWidgetItem(item, {name});
        child->setData(0, kPathRole, dir.filePath(name));
        child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        // Lets the tree show an arrow before the folder is read.
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Nothing to open below, or a folder that can't be read: the arrow goes away.
    if (folders.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void DriveDir::openFolder(const QString& path) {
    if (path.isEmpty())
        return;
    // Comes first because it sets m_current to the cleaned path, which ChosenDir and the label
    // then take.
    showFolder(path);
    m_app.state().ChosenDir = NumText::text(m_current);
    setLabel(m_current);
}

void DriveDir::drive1Change(int index) {
    // A combo box reports -1 when it has no current entry.
    if (index < 0)
        return;
    // Set before openFolder, so that itemFor sees the other root and builds the new drive's tree.
    m_root = m_drive1->itemText(index);
    openFolder(m_root);
}

void DriveDir::command1Click() {
    // The folder "Directory Scelta" shows: the one opened in this chooser, or
    // the one it stands on when nothing was opened yet. ChosenDir may still
    // hold a folder opened in a chooser that was closed by its close box.
    m_app.state().TestDir = programfolder::withSlash(m_current);
    m_accepted = true;
    // Hidden, not closed: closing would schedule the window's deletion, and choose still has to
    // read m_accepted from it.
    hide();
}

void DriveDir::keyPressEvent(QKeyEvent* event) {
    // Esc leaves the chooser as its close box does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DriveDir::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the folder list opens the folder, as a double click does.
    if (watched == m_dir1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the key from the tree. Without a current item there is no folder to
        // open, and the key goes on as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_dir1->currentItem()) {
            openFolder(m_dir1->currentItem()->data(0, kPathRole).toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
