#pragma once

#include <QString>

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

// Writes the component's workbook there, creating TEST/RIS when missing. On
// failure, error holds a message in Italian naming the file and the reason.
bool save(SheetComponent& component, const QString& home, const QString& student,
          QString* error = nullptr);

} // namespace StudentWorkbook
