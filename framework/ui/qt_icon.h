// Icon resources as Qt images and icons.
#pragma once

#include <QIcon>
#include <QImage>

#include "framework/icon.h"

namespace fw::ui {

QImage ToImage(const IconImage& image);
// The image of that size (or the icon's largest, scaled), for drawing.
QImage IconImageOfSize(HICON icon, int size);

}  // namespace fw::ui
