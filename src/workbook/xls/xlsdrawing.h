#pragma once

#include "workbook/drawingobject.h"

#include <QByteArray>
#include <QString>
#include <vector>

class Worksheet;

// DESIGN: the drawing objects of a sheet in a .xls file. The shapes are
// OfficeArt records: one drawing group for the workbook, then for each
// sheet a drawing whose shape containers are cut across MSODRAWING
// records, each shape's container followed by its OBJ record (and, for a
// caption, by a TXO record with the text in CONTINUE records). Lines,
// rectangles, ovals, arcs, polygons, buttons and check boxes are written
// as spreadsheet programs write them. Charts and drop-down lists would need
// whole sub-streams of their own: they are written as rectangles that any
// reader shows, with a description ("verifex:chart A1:A4") that this
// program reads back as the object it was.
namespace xlsdrawing {

constexpr quint16 kObj = 0x005D;
constexpr quint16 kMsoDrawingGroup = 0x00EB;
constexpr quint16 kMsoDrawing = 0x00EC;
constexpr quint16 kTxo = 0x01B6;
constexpr quint16 kContinue = 0x003C;

struct Record {
    quint16 type;
    QByteArray body;
};

// The most objects a sheet keeps in a file.
constexpr int kMaxObjects = 1000;

// The workbook's drawing group, for the object counts of the sheets that
// have objects (in sheet order).
QByteArray drawingGroup(const std::vector<int>& objectsPerDrawing);
// A sheet's records, for its drawing number (1 for the first sheet with objects).
std::vector<Record> sheetRecords(const Worksheet& ws, int drawing);

// Reads a sheet's objects back from its records, fed in file order. A
// damaged drawing gives an error and no object.
class Reader {
public:
    void add(quint16 type, const QByteArray& body);
    std::vector<DrawingObject> objects(QString* error) const;

private:
    QByteArray m_escher; // every MSODRAWING, joined
    std::vector<QByteArray> m_objs;
    std::vector<QString> m_texts; // of the TXO records, in order
    int m_textContinues = 0;      // CONTINUE records still due to the last TXO
    int m_pendingLength = 0;      // characters of the last TXO
};

} // namespace xlsdrawing
