/*
 * Fills in the default frame header from the constants that controllers also compile against.
 */
#include "export/cam_protocol.h"

static_assert(camrelay::frame_header::kSize == sizeof(BITMAPINFOHEADER));

namespace camrelay {

BITMAPINFOHEADER DefaultFrameFormat()
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = kFrameWidth;    // 320
    h.biHeight = kFrameHeight;  // 240, positive: rows bottom-up
    h.biPlanes = 1;
    h.biBitCount = kFrameBitCount;  // 24
    h.biCompression = BI_RGB;
    // 230400 bytes, also the capacity above which the frame buffer is released.
    h.biSizeImage = DWORD(kFrameImageBytes);  // 320 x 3 x 240
    return h;
}

}  // namespace camrelay
