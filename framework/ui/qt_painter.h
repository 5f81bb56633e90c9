// The device context's painter over a QPainter.
#pragma once

#include <QPainter>

#include "framework/dc.h"

namespace fw::ui {

// Borrows the QPainter by reference, so that painter must outlive this object. DrawText restores
// the pen and clip it changes; fills and icons leave the painter's state alone.
class QtPainter : public Painter {
public:
    explicit QtPainter(QPainter& painter) : m_painter(painter) {}

    void FillRect(const RECT& rect, COLORREF color) override;
    void DrawText(const std::string& text, const RECT& rect, UINT format, const TextStyle& style) override;
    void DrawIcon(int x, int y, HICON icon) override;

private:
    QPainter& m_painter;
};

QColor ToQColor(COLORREF color);
QRect ToQRect(const RECT& rect);

}  // namespace fw::ui
