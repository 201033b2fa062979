#include "tableprint/ui/printer.h"

#include "app/ui/programmodule.h"

#include <QLibrary>

namespace printer {

std::unique_ptr<Printer> make() {
    using NewPrinter = Printer* (*)();
    // Loaded once and kept for the rest of the run: the printers it makes
    // run its code until they are gone.
    static const NewPrinter newPrinter = []() -> NewPrinter {
        static QLibrary module;
        if (!programmodule::load(module, QStringLiteral("verifex_print")))
            return nullptr;
        return reinterpret_cast<NewPrinter>(module.resolve("verifex_new_printer"));
    }();
    return std::unique_ptr<Printer>(newPrinter ? newPrinter() : nullptr);
}

QString missingText() {
    return QStringLiteral("Impossibile stampare: il modulo di stampa verifex_print non è "
                          "installato con il programma.");
}

} // namespace printer
