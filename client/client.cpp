// The client: requests through exchange files and messages to the window, results read back.
#include "camrelay/client.h"

#include <chrono>
#include <climits>
#include <optional>

#include "client/exchange_file.h"
#include "client/requests.h"
#include "platform/win32/window_transport.h"

namespace camrelay {
namespace {

using Clock = std::chrono::steady_clock;

Result Failure(Error error, std::string message)
{
    Result r;
    r.error = error;
    r.message = std::move(message);
    return r;
}

// Empty when the number is in range, so callers return the failure it holds otherwise. The range
// in the message is fixed text and must change together with kCameraCount.
std::optional<Result> CheckCamera(int camera)
{
    if (camera >= 0 && camera < kCameraCount) return std::nullopt;
    return Failure(Error::kBadRequest, "camera " + std::to_string(camera) + " is not one of 0 to 31");
}

std::string CameraName(int camera)
{
    return "camera " + std::to_string(camera);
}

}  // namespace

// What a client keeps between requests. The window address and the connection to it are filled in
// on first need and dropped together after a failed send.
struct Client::State {
    std::string folder;
    Options options;
    std::optional<win32::WindowAddress> window;
    std::unique_ptr<win32::WindowConnection> connection;

    std::string ExchangePath(int camera) const { return folder + "/" + std::to_string(camera) + ".tmp"; }

    // Drops the connection first, since it belongs to the window found earlier. A search that
    // yields no window but an error text is kUnreachable; one without any text means that no such
    // window runs.
    Result Find()
    {
        connection.reset();
        std::string error;
        window = win32::FindWindowByCaption(options.caption, &error);
        if (window) return Result();
        if (!error.empty()) return Failure(Error::kUnreachable, error);
        return Failure(Error::kNoWindow, "no window \"" + options.caption + "\" of this user is running");
    }

    // Sends the message and waits until its handler has returned.
    Result Send(uint32_t message, int camera, int32_t lParam)
    {
        if (!window) {
            Result found = Find();
            if (!found) return found;
        }
        // The clock starts after the search, so the time limit covers connecting and sending only.
        // With a limit of 2000 ms, a connection that took 300 ms leaves 1700 ms for the message.
        const auto start = Clock::now();
        std::string error;
        if (!connection) connection = win32::WindowConnection::Open(*window, options.timeoutMs, &error);
        LRESULT ignored = 0;
        // The handler's return value is dropped: success here means that the message was handled,
        // not that the camera did what was asked. Writes learn that from the exchange file.
        if (connection && connection->Send({message, WPARAM(camera), LPARAM(lParam)}, &ignored, RemainingMs(start), &error))
            return Result();
        // Whatever went wrong, the next request starts from a fresh search.
        connection.reset();
        window.reset();
        // The clock decides between the two errors, not the error text: a failure after 2000 ms of
        // a 2000 ms limit is a timeout, one after 50 ms is kUnreachable. A negative limit never
        // gives a timeout.
        if (options.timeoutMs >= 0 && Clock::now() >= start + std::chrono::milliseconds(options.timeoutMs))
            return Failure(Error::kTimeout, "no answer from the window \"" + options.caption + "\" within " +
                                                std::to_string(options.timeoutMs) + " ms: " + error);
        return Failure(Error::kUnreachable, "the window \"" + options.caption + "\" cannot be reached: " + error);
    }

    // A negative limit stays -1, for no limit. An overrun is held at 0, because 500 - 620 = -120
    // would otherwise pass for no limit.
    int RemainingMs(Clock::time_point start) const
    {
        if (options.timeoutMs < 0) return -1;
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        return int(std::max<long long>(options.timeoutMs - spent, 0));
    }

    // A write request: the file, the message, then the result read back.
    Result Write(int camera, int32_t kind, const detail::Request& request)
    {
        const std::string path = ExchangePath(camera);
        std::string error;
        if (!detail::WriteExchangeFile(path, request, &error))
            return Failure(Error::kNotWritable, "the exchange file cannot be written: " + error);
        // The result is in the file only once the handler has returned, so the read back must
        // follow this call.
        Result sent = Send(WM_CAM_WRITE, camera, kind);
        if (!sent) return sent;
        std::vector<uint8_t> content;
        // Asks for one byte more than a result has. With exactly kSize, a longer request still
        // lying in the file would be cut to the length of a result and could be taken for one.
        if (!detail::ReadExchangeFile(path, write_result::kSize + 1, &content, &error))
            return Failure(Error::kNoResult, "the result cannot be read back: " + error);
        const auto stored = detail::ReadResult(content);
        if (!stored)
            return Failure(Error::kNoResult, CameraName(camera) +
                                                 " gave no result: it is not open, or its AVI file cannot be created");
        Result r;
        r.bytesStored = *stored;
        return r;
    }
};

Client::Client(std::string exchangeFolder, Options options) : m_state(std::make_unique<State>())
{
    // An empty folder becomes the current one; otherwise the path for camera 3 would be "/3.tmp",
    // in the root folder.
    m_state->folder = exchangeFolder.empty() ? "." : std::move(exchangeFolder);
    m_state->options = std::move(options);
}

// Defaulted here, where State is complete, because the unique_ptr must be able to delete it. A
// client that was moved from holds no State, so it may only be destroyed or assigned to.
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

Result Client::Find()
{
    return m_state->Find();
}

// The path is checked before any file is touched. Unlike a write, no result is read back, so
// success does not prove that the camera opened.
Result Client::Open(int camera, const std::string& aviPath)
{
    if (auto bad = CheckCamera(camera)) return *bad;
    if (aviPath.empty()) return Failure(Error::kBadRequest, "the AVI file's path is empty");
    // The limit counts bytes, not characters: a UTF-8 letter such as é takes two. The 79 in the
    // message is fixed text.
    if (aviPath.size() > kOpenPathMaxBytes)
        return Failure(Error::kBadRequest, "the AVI file's path " + aviPath + " is longer than 79 bytes");
    if (aviPath.find('\0') != std::string::npos)
        return Failure(Error::kBadRequest, "the AVI file's path holds a zero byte");
    std::string error;
    const std::string path = m_state->ExchangePath(camera);
    if (!detail::WriteExchangeFile(path, detail::OpenRequest(aviPath), &error))
        return Failure(Error::kNotWritable, "the exchange file cannot be written: " + error);
    Result sent = m_state->Send(WM_CAM_OPEN, camera, 0);
    // Camrelay reads no file that another user could have rewritten: then the camera did not open.
    if (sent && !detail::CheckExchangeFile(path, &error))
        return Failure(Error::kNotWritable, "the exchange file was replaced before Camrelay read it: " + error);
    return sent;
}

Result Client::WriteFrame(int camera, const void* image, std::size_t size)
{
    if (auto bad = CheckCamera(camera)) return *bad;
    if (!image) return Failure(Error::kBadRequest, "the frame has no image");
    // Only the stated size is checked, 320 x 240 x 3 = 230400; the caller must really have that
    // many bytes behind the pointer.
    if (size != kFrameImageBytes)
        return Failure(Error::kBadRequest,
                       "a frame is 230400 bytes (320 x 240 pixels, 24 bits), not " + std::to_string(size));
    return m_state->Write(camera, CAM_WRITE_FRAME, detail::FrameRequest(static_cast<const uint8_t*>(image), size));
}

Result Client::WriteCaption(int camera, const std::string& text)
{
    if (auto bad = CheckCamera(camera)) return *bad;
    // Keeps the text plus its offset within a signed 32-bit number. Subtracting from the constant
    // cannot wrap around, as adding to the text's size might. An empty caption passes.
    if (text.size() > std::size_t(INT32_MAX) - caption_request::kText)
        return Failure(Error::kBadRequest, "the caption is too long");
    return m_state->Write(camera, CAM_WRITE_TEXT, detail::CaptionRequest(text));
}

Result Client::Close(int camera)
{
    if (auto bad = CheckCamera(camera)) return *bad;
    // Closing needs the message alone: the exchange file is neither written, read nor removed.
    return m_state->Send(WM_CAM_CLOSE, camera, 0);
}

const char* ErrorName(Error error)
{
    switch (error) {
    case Error::kNone: return "none";
    case Error::kNoWindow: return "no window";
    case Error::kUnreachable: return "unreachable";
    case Error::kTimeout: return "timeout";
    case Error::kNotWritable: return "exchange file not writable";
    case Error::kNoResult: return "no result";
    case Error::kBadRequest: return "bad request";
    }
    // Reached only by a value outside the cases above; a new Error needs its own case or it is
    // reported as unknown.
    return "unknown";
}

}  // namespace camrelay
