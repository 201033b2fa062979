#pragma once

#include <QIcon>

// The icons of the editor's toolbars, drawn here so that they look the same
// on every desktop, whatever icon theme it has. Keys are those of the
// toolbar buttons; an unknown key gives an empty icon.
namespace toolbaricons {

QIcon icon(const QString& key);

} // namespace toolbaricons
