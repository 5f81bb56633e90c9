// Driving Camrelay, the camera export service, from a controlling application.
//
// Camrelay's window, captioned "Camrelay", is reachable by programs of the same user. A request
// for camera N (0-31) travels in the exchange file "N.tmp" in Camrelay's current folder: the
// controller writes the file, closes it and sends the window a message with N in wParam; once
// the send has returned, the result of a write is in the file. Client does all of this and
// reads the result back. The constants below are the protocol itself, for controllers that
// write the exchange files on their own. All numbers in the files are little-endian.
//
// Link with pkg-config's camrelay-client, or find_package(CamrelayClient) and the target
// CamrelayClient::CamrelayClient. Needs C++17.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#if defined(__GNUC__)
#define CAMRELAY_CLIENT_API __attribute__((visibility("default")))
#else
#define CAMRELAY_CLIENT_API
#endif

namespace camrelay {

// The window messages; wParam is the camera index. Their numbers are fixed.
constexpr uint32_t WM_CAM_OPEN = 1201;   // lParam not used
constexpr uint32_t WM_CAM_WRITE = 1202;  // lParam: the request kind
constexpr uint32_t WM_CAM_CLOSE = 1203;  // lParam not used

// Request kinds of WM_CAM_WRITE.
constexpr int32_t CAM_WRITE_FRAME = 0;
constexpr int32_t CAM_WRITE_TEXT = 1;

// Camera indices are 0 to kCameraCount - 1.
constexpr int kCameraCount = 32;

// Open request, the exchange file of WM_CAM_OPEN: the AVI file's path, at most this many bytes,
// ended by a zero byte or by the file's end. Camrelay takes a relative path from its own folder
// and replaces an existing file of that name.
constexpr std::size_t kOpenPathMaxBytes = 79;

// Frame request, the exchange file of WM_CAM_WRITE with CAM_WRITE_FRAME: a 40-byte bitmap
// header, then the image: bottom-up rows of blue-green-red pixels, each row padded to 4 bytes.
// Every camera records 320 x 240 pixels at 24 bits.
namespace frame_header {
constexpr std::size_t kSize = 40;
constexpr std::size_t kBiSize = 0;            // uint32: 40, the header's size
constexpr std::size_t kBiWidth = 4;           // int32: 320
constexpr std::size_t kBiHeight = 8;          // int32: 240 (positive: the rows are bottom-up)
constexpr std::size_t kBiPlanes = 12;         // uint16: 1
constexpr std::size_t kBiBitCount = 14;       // uint16: 24
constexpr std::size_t kBiCompression = 16;    // uint32: 0, uncompressed
constexpr std::size_t kBiSizeImage = 20;      // uint32: the image's bytes, 0 to have them computed
constexpr std::size_t kBiXPelsPerMeter = 24;  // int32: 0
constexpr std::size_t kBiYPelsPerMeter = 28;  // int32: 0
constexpr std::size_t kBiClrUsed = 32;        // uint32: 0
constexpr std::size_t kBiClrImportant = 36;   // uint32: 0
}  // namespace frame_header

constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 240;
constexpr uint16_t kFrameBitCount = 24;
constexpr std::size_t kFrameRowBytes = 960;                           // 320 x 3, a multiple of 4
constexpr std::size_t kFrameImageBytes = kFrameRowBytes * kFrameHeight;  // 230400

// Caption request, the exchange file of WM_CAM_WRITE with CAM_WRITE_TEXT.
namespace caption_request {
constexpr std::size_t kLength = 0;  // int32: N, the text's bytes
constexpr std::size_t kText = 4;    // N bytes of text, no terminator needed
}  // namespace caption_request

// Result, the whole exchange file after a write has been served.
namespace write_result {
constexpr std::size_t kSize = 4;
constexpr std::size_t kBytesStored = 0;  // int32: the bytes stored (a frame after compression,
                                         // a caption N + 1 with its zero byte); 0 when none
}  // namespace write_result

enum class Error {
    kNone,
    kNoWindow,      // no window with the caption runs for this user
    kUnreachable,   // the window was found but cannot be reached (it ended, an unsafe runtime folder)
    kTimeout,       // the window did not answer in time
    kNotWritable,   // the exchange file cannot be written (no such folder, read-only, not a plain file,
                    // another user's or writable by others: the message says whose)
    kNoResult,      // no result came back: the camera is not open, or its AVI file cannot be created
    kBadRequest,    // a camera index outside 0-31, a path that does not fit, an image of the wrong size
};

struct Result {
    Error error = Error::kNone;
    // What Camrelay wrote back for a write: the bytes stored, 0 when nothing was stored.
    // 0 for open and close, which have no result.
    int32_t bytesStored = 0;
    std::string message;  // why, when error is not kNone

    explicit operator bool() const { return error == Error::kNone; }
};

struct Options {
    std::string caption = "Camrelay";  // the window's caption, compared ignoring ASCII case
    int timeoutMs = 10000;             // for each message; negative waits as long as it takes
};

// One controlling application's link to one Camrelay window. Not for use by several threads
// at once; a Client that was moved from may only be assigned to or destroyed. A request finds the window when none has been found yet, and finds it again after
// it could not be reached.
class CAMRELAY_CLIENT_API Client {
public:
    // Requests go through the exchange files in `exchangeFolder`: Camrelay's current folder.
    explicit Client(std::string exchangeFolder, Options options = Options());
    ~Client();
    Client(Client&&) noexcept;
    Client& operator=(Client&&) noexcept;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Finds the window of this user with the caption.
    Result Find();
    // Opens camera `camera` recording into `aviPath`.
    Result Open(int camera, const std::string& aviPath);
    // Writes one frame: kFrameImageBytes bytes of bottom-up rows.
    Result WriteFrame(int camera, const void* image, std::size_t size);
    // Writes one caption at the time of the frame written last.
    Result WriteCaption(int camera, const std::string& text);
    // Closes the camera: its AVI file is finished.
    Result Close(int camera);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// "no window", "timeout", ...: a short name for an error.
CAMRELAY_CLIENT_API const char* ErrorName(Error error);

}  // namespace camrelay
