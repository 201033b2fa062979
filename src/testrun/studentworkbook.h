#pragma once

#include <QString>
#include <optional>

class SheetComponent;

// The workbook each recorded test leaves in the program folder:
// TEST/RIS/ + the student's name + ".xls". The name is typed text, so it is
// made a plain file name first: it can never reach outside TEST/RIS.
namespace StudentWorkbook {

// The longest name kept, in characters.
constexpr int kMaxName = 100;

// The student's name as a file name: "/", "\", "..", control characters and
// the characters Windows forbids become "_", a leading "." too (it would
// hide the file), blanks and dots at the ends go; an empty result becomes
// "Allievo senza nome". A name changed by more than its ends, or longer than
// kMaxName, ends with " (" + six hex digits of its hash + ")", so two names
// never share a file; the whole stays within kMaxName characters. Every file
// named after a student (workbook, printout) takes this name.
QString fileName(const QString& student);

// home (ending with "/") + "TEST/RIS/" + fileName(student) + ".xls".
QString path(const QString& home, const QString& student);

// A workbook already at path, left by an earlier test of a student of the
// same name, is renamed in its folder to its name followed by the time it
// was last written ("Rossi_2026-12-15_10-40-12.xls"), as results files are,
// so a second test never replaces the first. The new path; empty when there
// was nothing to keep; nothing when it could not be renamed.
std::optional<QString> keepEarlier(const QString& path);

// Writes the component's workbook there, creating TEST/RIS when missing and
// keeping an earlier one aside first (keptAs then gets its new path). On
// failure, error holds a message in Italian naming the file and the reason,
// and an earlier workbook is where it was.
bool save(SheetComponent& component, const QString& home, const QString& student,
          QString* error = nullptr, QString* keptAs = nullptr);

} // namespace StudentWorkbook
