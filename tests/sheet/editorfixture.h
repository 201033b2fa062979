#pragma once

#include "app/ui/app.h"
#include "app/ui/formregistry.h"
#include "sheet/sheetdocument.h"
#include "sheet/ui/frmexcel.h"
#include "sheet/ui/sheetcontrol.h"
#include "sheet/ui/sheetprint.h"
#include "sheet/ui/sheettable.h"
#include "tableprint/ui/printer.h"
#include "testhome.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

// The editor shown on a temporary program folder, as a teacher sees it,
// with the keyboard in the sheet. The tests of each part of the editor
// add what they drive it with.
struct SheetEditor {
    TestHome home;
    FrmExcel* f = nullptr;

    SheetEditor() {
        f = home.app().forms().form<FrmExcel>();
        f->show();
        QApplication::setActiveWindow(f);
        f->ss()->table()->setFocus();
    }
    SheetControl& ss() { return *f->ss(); }
    FakeUi& ui() { return home.ui(); }
    void select(const char* ref) { ASSERT_TRUE(ss().setSelectionText(QString::fromLatin1(ref))); }
    // Types text into the cell at ref, as if typed there.
    void type(const char* ref, const char* text) {
        select(ref);
        QString why;
        ASSERT_TRUE(ss().document().setInput(ss().activeSheet(), ss().ActiveRow() - 1,
                                             ss().ActiveColumn() - 1, QString::fromUtf8(text),
                                             &why))
            << why.toStdString();
    }
    // The sheet printed to a PDF file at path in the home folder, as the
    // printer would get it; the number of pages.
    int printToPdf(const QString& name) {
        const std::unique_ptr<Printer> printer = printer::make();
        if (!printer)
            return -1;
        printer->setPdfOutput();
        printer->setOutputFileName(home.path(name));
        return sheetprint::render(ss(), *printer);
    }
    // The cell at row and column counted from 1; nullptr when never written.
    const SheetCell* cell(int row, int column) {
        return ss().book().sheet(ss().activeSheet()).cell(row - 1, column - 1);
    }
};
