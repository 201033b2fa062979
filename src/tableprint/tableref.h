#pragma once

#include <QFont>
#include <QImage>
#include <memory>

// Fonts and pictures are shared objects: the table printer holds references
// and never copies or changes them. A font is selected on a surface again
// only when the object changes from one cell to the next, so identity
// matters; a null reference means "no font" or "no picture".
using FontRef = std::shared_ptr<const QFont>;
using PictureRef = std::shared_ptr<const QImage>;

inline FontRef makeFont(const QFont& f) { return std::make_shared<const QFont>(f); }

// The natural size of a picture, in twips, from its own resolution (96 dpi
// when it carries none).
double pictureWidthTwips(const QImage& picture);
double pictureHeightTwips(const QImage& picture);
