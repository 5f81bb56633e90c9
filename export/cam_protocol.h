// What a controlling application and the export window agree on: the camera messages, their
// request kinds, the camera table's size, the exchange file names and the frame format every
// camera is opened with.
#pragma once

#include <string>

#include "framework/strings.h"
#include "platform/vfw/vfw.h"
#include "platform/win32/window_messages.h"

// Fixed numbers (not registered at run time), so controllers can hard-code them.
constexpr UINT WM_CAM_OPEN = WM_USER + 177;   // 1201; wParam: camera index
constexpr UINT WM_CAM_WRITE = WM_USER + 178;  // 1202; wParam: camera index, lParam: request kind
constexpr UINT WM_CAM_CLOSE = WM_USER + 179;  // 1203; wParam: camera index
static_assert(WM_CAM_OPEN == 1201 && WM_CAM_WRITE == 1202 && WM_CAM_CLOSE == 1203);

// Request kinds of WM_CAM_WRITE.
constexpr LPARAM CAM_WRITE_FRAME = 0;
constexpr LPARAM CAM_WRITE_TEXT = 1;

namespace camrelay {

constexpr int kCameraSlots = 32;

// True for the indices the camera table has a slot for (0-31); a message naming any other
// camera is ignored.
inline bool IsCameraIndex(WPARAM wParam)
{
    return wParam < WPARAM(kCameraSlots);
}

// "%d.tmp": the camera's exchange file in the current directory.
inline CString ExchangeFileName(int nCamera)
{
    return std::to_string(nCamera) + ".tmp";
}

// 320 x 240 pixels, 24 bits, bottom-up, uncompressed.
BITMAPINFOHEADER DefaultFrameFormat();

}  // namespace camrelay
