#include "sheet/ui/modexcel.h"

#include "app/ui/app.h"
#include "core/ui.h"
#include "sheet/ui/frmexcel.h"
#include "sheet/ui/keyedtoolbar.h"
#include "sheet/ui/sheetcontrol.h"
#include "workbook/workbookfile.h"
#include "workbook/xls/xlswriter.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace mod_excel {

namespace {

// What the editor asks of the file dialogs.
QString openFilter() {
    return QStringLiteral("Cartelle di lavoro e test (*.xls *.XLS *.txt);;Tutti i file (*)");
}

QString startFolder(FrmExcel& f) {
    const QFileInfo current(f.WorkbookName());
    if (current.isAbsolute() && current.dir().exists())
        return current.absolutePath();
    return f.app().home() + QStringLiteral("TEST/");
}

// Before a binary workbook is written: formulas the file cannot hold are
// saved as their last value. Names the cells and lets the teacher stop;
// true to go on.
bool mayLoseFormulas(FrmExcel& f, int type) {
    if (type != workbookfile::kExcel)
        return true;
    XlsWriter writer(f.book());
    writer.toBytes();
    if (writer.warnings().isEmpty())
        return true;
    QStringList shown = writer.warnings().mid(0, 20);
    if (writer.warnings().size() > shown.size())
        shown << QStringLiteral("... e altre %1").arg(writer.warnings().size() - shown.size());
    return f.app().ui().askOkCancel(
        QStringLiteral("Queste formule non possono essere salvate come formule: al loro posto "
                       "sarà salvato l'ultimo valore calcolato.\n\n") +
            shown.join(u'\n') + QStringLiteral("\n\nSalvare comunque?"),
        QStringLiteral("ZorbExcel"), Ui::Icon::Warning);
}

} // namespace

void NewWorkbook(FrmExcel& f) {
    if (!f.maySafelyDiscard())
        return;
    f.book().clear();
    f.ss()->workbookReplaced();
    f.setWorkbookName(QString());
    f.setWindowTitle(QStringLiteral("ZorbExcel"));
}

void OpenWorkbook(FrmExcel& f, const QString& given) {
    Ui& ui = f.app().ui();
    QString path = given;
    if (path.isEmpty()) {
        path = ui.openFileDialog(QStringLiteral("ZorbExcel Demo"), startFolder(f), openFilter());
        if (path.isEmpty())
            return; // cancelled: nothing changes, nothing is said
    }
    if (!f.maySafelyDiscard())
        return;
    // Read aside: the workbook in the window changes only when the file
    // could be read whole.
    Workbook read;
    int type = 0;
    QString why;
    QStringList notes;
    if (!workbookfile::read(path, &read, &type, &why, &notes)) {
        // The reason goes on a line of its own: the teacher can act on it.
        ui.message(QStringLiteral("Non é possibile aprire ") + path +
                   (why.isEmpty() ? QString() : u'\n' + why));
        return;
    }
    const bool modified = f.ss()->document().isModified();
    Workbook before = std::exchange(f.book(), std::move(read));
    f.ss()->workbookReplaced();
    if (f.ss()->document().tooConnected()) {
        f.book() = std::move(before);
        f.ss()->workbookReplaced();
        if (modified)
            f.ss()->document().markModified();
        ui.message(QStringLiteral("Non é possibile aprire ") + path +
                   QStringLiteral("\nLe sue formule leggono l'una dall'altra più di %L1 volte.")
                       .arg(qulonglong(FormulaEngine::kMaxLinks)));
        return;
    }
    f.setWorkbookName(path);
    f.setWindowTitle(path);
    f.ss()->setVisible(true);
    f.setSsTag(QString::number(type));
    if (!notes.isEmpty())
        ui.message(QStringLiteral("Alcune formule sono state lette solo in parte:\n") +
                   notes.join(u'\n'));
}

void SaveWorkbook(FrmExcel& f) {
    // Save asks for a name every time: the name is set to "TEST" first,
    // and a name beginning with "TEST" goes through Save As.
    f.setWorkbookName(QStringLiteral("TEST"));
    if (f.WorkbookName().left(4) == QLatin1String("TEST")) {
        SaveWorkbookAs(f);
        return;
    }
    if (!mayLoseFormulas(f, workbookfile::kExcel))
        return;
    QString why;
    if (!workbookfile::write(f.book(), f.WorkbookName(), workbookfile::kExcel, &why))
        f.app().ui().message(QStringLiteral("Non è possibile salvare ") + f.WorkbookName());
}

int SaveWorkbookAs(FrmExcel& f) {
    int filter = workbookfile::filterIndexOf(workbookfile::kExcel);
    QString proposed =
        f.windowTitle() == QLatin1String("ZorbExcel") ? startFolder(f) : f.windowTitle();
    const QString name = f.app().ui().saveFileDialogTyped(QStringLiteral("ZorbExcel"), proposed,
                                                          workbookfile::saveFilters(), &filter);
    if (name.isEmpty())
        return 2;
    const int type = workbookfile::typeAt(filter);
    if (!mayLoseFormulas(f, type))
        return 2;
    QString why;
    if (!workbookfile::write(f.book(), name, type, &why)) {
        f.app().ui().message(QStringLiteral("Non é possibile salvare ") + name);
        return 0;
    }
    f.setWorkbookName(name);
    f.setWindowTitle(name);
    f.setSsTag(QString::number(type));
    f.ss()->document().markSaved();
    return 0;
}

void ClearAll(FrmExcel& f) { f.ss()->ClearSelection(1); }

void CopyCells(FrmExcel& f) {
    if (!f.ss()->CopySelection())
        f.app().ui().message(
            QStringLiteral("Impossibile copiare: selezionare un solo blocco di celle."));
}

void CutCells(FrmExcel& f) {
    if (f.ss()->SheetProtected()) {
        f.ss()->CutSelection(); // tells why
        return;
    }
    if (!f.ss()->CutSelection())
        f.app().ui().message(
            QStringLiteral("Impossibile tagliare: selezionare un solo blocco di celle."));
}

void PasteCells(FrmExcel& f) {
    QString why;
    if (!f.ss()->PasteSelection(&why) && !why.isEmpty())
        f.app().ui().message(QStringLiteral("Impossibile incollare: %1").arg(why));
}

void RefreshFormatButtons(FrmExcel& f) {
    KeyedToolBar* t = f.tlbFormat();
    for (int p = 8; p <= 11; ++p)
        t->setValue(p, 0);
    switch (f.ss()->SelectionAlignment()) {
    case 2:
        t->setValue(8, 1);
        break;
    case 3:
        t->setValue(9, 1);
        break;
    case 4:
        t->setValue(10, 1);
        break;
    case 7:
        t->setValue(11, 1);
        break;
    default:
        break;
    }
    t->setValue(3, f.ss()->SelectionBold() ? 1 : 0);
    t->setValue(4, f.ss()->SelectionItalic() ? 1 : 0);
    t->setValue(5, f.ss()->SelectionUnderline() ? 1 : 0);
}

void RefreshFontBoxes(FrmExcel& f) {
    QComboBox* name = f.cboFontName();
    const QString font = f.ss()->SelectionFontName();
    // The box's own entries; a font that is not among them is still named,
    // and its size is shown all the same.
    int found = -1;
    for (int i = 0; i < name->count(); ++i)
        if (name->itemText(i).compare(font, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    name->setCurrentIndex(found);
    if (found < 0)
        name->setEditText(font);
    // Points, as the size box takes them.
    f.cboFontSize()->setEditText(QString::number(f.ss()->SelectionFontSize()));
}

} // namespace mod_excel
