#pragma once

#include <QFont>
#include <QRect>

class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

// Windows are laid out in twips, as their descriptions give them, at 15
// twips a pixel; fonts named after old Windows faces use the system sans.
namespace layout {

constexpr int px(int twips) { return (twips + 7) / 15; }
constexpr QRect rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

QFont font(double points, bool bold = false, bool italic = false);

// A label named name, in the font and text colour given.
QLabel* colouredLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                      const QColor& color);

// Places w at left,top with the given size, all in twips.
void place(QWidget* w, int left, int top, int width, int height);

// Widens combo, when needed, so that each of its entries shows whole in it
// and in its list; returns the pixels it grew by, for the window to make room.
int widenToEntries(QComboBox* combo);

// The width a line edit draws its text in: less its frame and its own
// margins.
int textRoom(const QLineEdit* box);

// Moves a window whose place no description gives to the middle of the
// screen the program is working on (that of the active window), within its
// free area.
void centreOnScreen(QWidget* window);

} // namespace layout
