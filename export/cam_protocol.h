// What a controlling application and the export window agree on: the camera messages, their
// request kinds, the camera table's size, the exchange file names and the frame format every
// camera is opened with.
//
// The numbers are the protocol's as the client library's installed header gives them to every
// controller: they are taken from there, so the service and its controllers cannot drift apart.
#pragma once

#include <camrelay/client.h>

#include <string>

#include "framework/strings.h"
#include "platform/vfw/vfw.h"
#include "platform/win32/window_messages.h"

// Fixed numbers (not registered at run time), so controllers can hard-code them.
constexpr UINT WM_CAM_OPEN = camrelay::WM_CAM_OPEN;    // wParam: camera index
constexpr UINT WM_CAM_WRITE = camrelay::WM_CAM_WRITE;  // wParam: camera index, lParam: request kind
constexpr UINT WM_CAM_CLOSE = camrelay::WM_CAM_CLOSE;  // wParam: camera index
static_assert(WM_CAM_OPEN == WM_USER + 177 && WM_CAM_WRITE == WM_USER + 178 && WM_CAM_CLOSE == WM_USER + 179);

// Request kinds of WM_CAM_WRITE.
constexpr LPARAM CAM_WRITE_FRAME = camrelay::CAM_WRITE_FRAME;
constexpr LPARAM CAM_WRITE_TEXT = camrelay::CAM_WRITE_TEXT;

namespace camrelay {

constexpr int kCameraSlots = kCameraCount;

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
