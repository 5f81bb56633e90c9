// Dialog fonts on this system: the faces dialog templates name, mapped to installed fonts of
// close metrics, at the pixel size the point size has at 96 dots per inch; and the dialog base
// units measured from them.
#pragma once

#include <QFont>
#include <string>

#include "platform/win32/geometry.h"

namespace fw::ui {

// The installed family standing in for a face ("Times New Roman" -> "Liberation Serif", ...).
QString ResolveFontFamily(const std::string& faceName);
// The font for a face and point size; an empty face (no DS_SETFONT) is the system's dialog
// font, 8 points of "MS Shell Dlg".
QFont DialogFont(const std::string& faceName, int pointSize);
// Horizontal: the average width of "A".."Z" "a".."z", rounded; vertical: the font's height.
SIZE DialogBaseUnits(const QFont& font);

}  // namespace fw::ui
