// The per-camera exchange files: the requests a controller writes into them and the result the
// export window writes back. Each is opened for one request with the framework's file class,
// exclusively: a file that is there but cannot be opened raises the framework's file error
// "an unnamed file was not found.", which ends the handling of that message.
//
// Sizes read from a file are checked against the file's length before anything is allocated,
// so a request that claims more than it holds is refused instead of being read past its end.
//
// An exchange file that someone other than this user could have changed since the controller
// closed it (another user's, or one its group or others may write) is neither read nor written:
// the request is left alone, as for a closed camera.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "framework/file.h"
#include "framework/strings.h"
#include "platform/vfw/vfw.h"

namespace camrelay {

constexpr UINT kOpenRequestMaxPath = 79;   // the path buffer holds 80 bytes with its terminator
constexpr UINT kFrameHeaderBytes = 40;     // BITMAPINFOHEADER in its documented layout
constexpr UINT kTextHeaderBytes = 4;       // N, signed 32-bit
constexpr UINT kResultBytes = 4;           // bytes written, signed 32-bit

// What one request may make the service read and hold. A camera's frames are 230,400 bytes
// (320 x 240 x 24 bits); a larger claim is a malformed request, refused before anything is
// allocated or read, so one request cannot stall the other cameras or keep memory.
constexpr UINT kMaxFrameImageBytes = 16 * 1024 * 1024;  // 72 frames' worth; 2048 x 2048 x 32 bits
constexpr UINT kMaxTextBytes = 1024 * 1024;             // a caption of 1 MiB

// Open request: the AVI file's path, up to the first zero byte or the end of the file; no more
// than the first 79 bytes are read. The file is opened for reading only. None when it is not this
// user's alone.
std::optional<CString> ReadOpenRequest(const CString& fileName);

struct FrameRequest {
    bool complete = false;       // false: malformed, nothing to write
    BITMAPINFOHEADER header{};   // biSizeImage holds S, also when the file had 0 there
};

struct TextRequest {
    bool complete = false;   // false: malformed, nothing to write
    int nLength = 0;         // N
    std::vector<char> text;  // the N text bytes and a zero byte after them
};

// A write request's exchange file: opened once, for reading and writing, so that the request
// is read and the result written back through one open of it.
class ExchangeFile {
public:
    // False when no file of that name is there, or when the file is not this user's alone (it
    // is closed again unread). One that is there but cannot be opened (held by another program,
    // a link, a pipe, a device, without write permission) raises the file error.
    bool Open(const CString& fileName);

    // Frame request: the 40-byte header, then S image bytes into `bits`, S being biSizeImage
    // or, when that is 0, the size of the rows the header describes. Incomplete when the file is
    // shorter than the header, or S is negative, does not fit 32 bits, exceeds
    // kMaxFrameImageBytes or what follows the header. `bits` keeps its room from one request to
    // the next, so frames of one size cost no allocation, and are read with their header at once.
    FrameRequest ReadFrameRequest(std::vector<BYTE>& bits);
    // Text request: N, then N bytes. Incomplete when the file is shorter than 4 bytes, N is
    // negative, or N exceeds kMaxTextBytes or what follows it.
    TextRequest ReadTextRequest();
    // Replaces the file's content with the 4-byte result, and closes it.
    void WriteResult(LONG lWritten);

private:
    uint64_t BytesAfter(UINT header) const;

    CFile m_file;
    struct stat m_status {};  // of the open file, as it was opened
};

// The 40 header bytes as a BITMAPINFOHEADER, field by field (little-endian).
BITMAPINFOHEADER ParseBitmapInfoHeader(const BYTE* bytes);
// The image size the header describes: biSizeImage, or when that is 0 the padded rows,
// ((biBitCount * biWidth + 31) / 32) * 4 * biHeight. Negative when it is negative or does not
// fit a signed 32-bit value at any step.
int64_t FrameImageSize(const BITMAPINFOHEADER& header);

}  // namespace camrelay
