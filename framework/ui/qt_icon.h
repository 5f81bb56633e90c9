// Icon resources as Qt images and icons.
#pragma once

#include <QIcon>
#include <QImage>

#include "framework/icon.h"

namespace fw::ui {

QImage ToImage(const IconImage& image);
// Every image of the icon (cached per icon); an empty icon for null.
QIcon ToQIcon(HICON icon);
// The image of that size (or the icon's largest, scaled), for drawing.
QImage IconImageOfSize(HICON icon, int size);

}  // namespace fw::ui
