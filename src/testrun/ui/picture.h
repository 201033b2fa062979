#pragma once

#include <QPixmap>
#include <QString>

// Question pictures live in the bank folder's IMG folder.
namespace picture {

// The picture file of a question, testDir + "IMG/" + fileName, found ignoring
// case (and, as Windows does, trailing blanks of the name). A null pixmap when
// the file is missing or no picture can be read from it.
QPixmap load(const QString& testDir, const QString& fileName);

} // namespace picture
