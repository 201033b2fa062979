/*
 * Carries out the editor window's file and clipboard commands on the FrmExcel passed in, keeping
 * no state of its own. Opening and saving go through workbookfile, and the window's name, title
 * and type tag change with a successful load or Save As. After the workbook's content is swapped,
 * workbookReplaced must follow so that the sheet control catches up. Clipboard work is left to the
 * control, with failures reported here.
 */
#include "sheet/modexcel.h"

#include "app/app.h"
#include "core/ui.h"
#include "sheet/frmexcel.h"
#include "sheet/sheetcontrol.h"
#include "sheet/workbookfile.h"

#include <QDir>
#include <QFileInfo>

namespace mod_excel {

namespace {

// What the editor asks of the file dialogs.
QString openFilter() {
    return QStringLiteral("Cartelle di lavoro e test (*.xls *.XLS *.txt);;Tutti i file (*)");
}

// A relative name gives no folder: after Save sets "TEST", the dialog starts in home() + "TEST/".
// The two are joined without a separator, so home() has to end in one.
QString startFolder(FrmExcel& f) {
    const QFileInfo current(f.WorkbookName());
    if (current.isAbsolute() && current.dir().exists())
        return current.absolutePath();
    return f.app().home() + QStringLiteral("TEST/");
}

} // namespace

void NewWorkbook(FrmExcel& f) {
    if (!f.maySafelyDiscard())
        return;
    f.book().clear();
    f.ss()->workbookReplaced();
    f.setWorkbookName(QString());
    // This exact title also marks a workbook without a file; SaveWorkbookAs compares against it
    // when choosing what to propose.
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
    // Asked after the file dialog, so cancelling that dialog never raises the question about
    // unsaved changes.
    if (!f.maySafelyDiscard())
        return;
    // Read aside: the workbook in the window changes only when the file
    // could be read whole.
    Workbook read;
    int type = 0;
    QString why;
    if (!workbookfile::read(path, &read, &type, &why)) {
        ui.message(QStringLiteral("Non é possibile aprire ") + path);
        return;
    }
    f.book() = std::move(read);
    f.ss()->workbookReplaced();
    f.setWorkbookName(path);
    f.setWindowTitle(path);
    f.ss()->setVisible(true);
    f.setSsTag(QString::number(type));
}

void SaveWorkbook(FrmExcel& f) {
    // Save asks for a name every time: the name is set to "TEST" first,
    // and a name beginning with "TEST" goes through Save As.
    f.setWorkbookName(QStringLiteral("TEST"));
    if (f.WorkbookName().left(4) == QLatin1String("TEST")) {
        SaveWorkbookAs(f);
        return;
    }
    QString why;
    if (!workbookfile::write(f.book(), f.WorkbookName(), workbookfile::kExcel, &why))
        f.app().ui().message(QStringLiteral("Non è possibile salvare ") + f.WorkbookName());
}

int SaveWorkbookAs(FrmExcel& f) {
    // Passed by pointer: it preselects the Excel filter, then holds the user's choice, which
    // typeAt turns into the file type to write.
    int filter = workbookfile::filterIndexOf(workbookfile::kExcel);
    QString proposed =
        f.windowTitle() == QLatin1String("ZorbExcel") ? startFolder(f) : f.windowTitle();
    const QString name = f.app().ui().saveFileDialogTyped(QStringLiteral("ZorbExcel"), proposed,
                                                          workbookfile::saveFilters(), &filter);
    if (name.isEmpty())
        return 2;
    const int type = workbookfile::typeAt(filter);
    QString why;
    if (!workbookfile::write(f.book(), name, type, &why)) {
        f.app().ui().message(QStringLiteral("Non é possibile salvare ") + name);
        return 0;
    }
    // Reached only once the file is written, so a failed write leaves the name, title, tag and
    // unsaved state as they were.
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
    // A paste that fails with no reason given stays silent.
    if (!f.ss()->PasteSelection(&why) && !why.isEmpty())
        f.app().ui().message(QStringLiteral("Impossibile incollare: %1").arg(why));
}

} // namespace mod_excel
