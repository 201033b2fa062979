#pragma once

#include <QColor>
#include <QString>

// The look of one cell: its font, its alignment and its number format. Cells
// carry their format by value; the file writer folds equal formats into one.
struct CellFont {
    QString name = QStringLiteral("Arial");
    int height = 200; // twips (1/20 of a point): 200 is 10 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    QColor color; // invalid: the automatic (window text) colour

    double pointSize() const { return height / 20.0; }
    void setPointSize(double points) { height = qRound(points * 20); }

    friend bool operator==(const CellFont& a, const CellFont& b) {
        return a.name == b.name && a.height == b.height && a.bold == b.bold &&
               a.italic == b.italic && a.underline == b.underline && a.strikeout == b.strikeout &&
               a.color.isValid() == b.color.isValid() &&
               (!a.color.isValid() || a.color.rgb() == b.color.rgb());
    }
};

struct CellFormat {
    // The codes of the file's cell formats.
    enum class HAlign : quint8 {
        General = 0, // text left, numbers right
        Left = 1,
        Center = 2,
        Right = 3,
        Fill = 4,
        Justify = 5,
        CenterAcross = 6, // centred across the selection
    };
    enum class VAlign : quint8 { Top = 0, Center = 1, Bottom = 2, Justify = 3 };

    CellFont font;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    QString numberFormat = QStringLiteral("General");

    friend bool operator==(const CellFormat& a, const CellFormat& b) {
        return a.font == b.font && a.horizontal == b.horizontal && a.vertical == b.vertical &&
               a.wrap == b.wrap && a.numberFormat == b.numberFormat;
    }
};
