// Device contexts: what handlers draw with. A CDC holds the drawing state (colours, background
// mode) and hands each drawing call to a painter, which a window backend provides while a window
// paints; without one (no screen, or outside painting) the calls draw nothing.
#pragma once

#include <string>

#include "framework/icon.h"
#include "framework/object.h"
#include "framework/strings.h"
#include "platform/win32/geometry.h"

class CWnd;

// DrawText formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOPREFIX = 0x0800;
// A single line too long for the rectangle is cut with an ellipsis: in the middle of a path, or
// at its end.
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

namespace fw {

struct TextStyle {
    COLORREF textColor;
    COLORREF backColor;
    int backMode;  // OPAQUE fills the text's background with backColor
};

class Painter {
public:
    virtual ~Painter() = default;
    virtual void FillRect(const RECT& rect, COLORREF color) = 0;
    virtual void DrawText(const std::string& text, const RECT& rect, UINT format, const TextStyle& style) = 0;
    virtual void DrawIcon(int x, int y, HICON icon) = 0;
};

}  // namespace fw

class CDC : public CObject {
public:
    CDC() = default;
    explicit CDC(fw::Painter* painter) : m_pPainter(painter) {}

    CDC* GetSafeHdc() { return this; }

    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    int GetBkMode() const { return m_bkMode; }

    // Fills the rectangle with the colour, which becomes the background colour (as the framework's does).
    void FillSolidRect(LPCRECT rect, COLORREF color);
    // Draws the text in the rectangle with the current colours; returns the text's height in
    // pixels (0 when nothing can be drawn).
    int DrawText(const CString& text, LPRECT rect, UINT format);
    BOOL DrawIcon(int x, int y, HICON icon);

    fw::Painter* m_pPainter = nullptr;

private:
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
};

using HDC = CDC*;

// The device context of a paint: the painter of the paint the window is in (none outside one).
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);

    CWnd* m_pWnd;
};
