/*
 * Fills in the one fixed frame header, leaving unset fields zero.
 */
#include "export/cam_protocol.h"

namespace camrelay {

BITMAPINFOHEADER DefaultFrameFormat()
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = 320;
    h.biHeight = 240;  // positive: rows bottom-up
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    // Rows of 960 bytes need no padding, giving 230400.
    h.biSizeImage = 320 * 3 * 240;
    return h;
}

}  // namespace camrelay
