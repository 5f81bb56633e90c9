// camfeed: a sample controlling application. It drives Camrelay as the recording application
// does: for each camera it writes the request into the camera's exchange file in Camrelay's
// folder, sends the camera message and reads the result back, at a steady frame rate with a
// moving picture and a caption holding the time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/little_endian.h"
#include "platform/win32/window_transport.h"

namespace {

// The camera messages and request kinds, as Camrelay defines them.
constexpr UINT kCamOpen = 1201, kCamWrite = 1202, kCamClose = 1203;
constexpr LPARAM kWriteFrame = 0, kWriteText = 1;
constexpr int kWidth = 320, kHeight = 240, kRowBytes = kWidth * 3, kImageBytes = kRowBytes * kHeight;

struct Options {
    int cameras = 2;
    double seconds = 5;
    int fps = 10;
    std::string caption = "Camrelay";
    std::string exchangeDir, outputDir;
};

void Usage(FILE* to)
{
    std::fprintf(to,
                 "Usage: camfeed [--cameras N] [--seconds S] [--fps R] [--window CAPTION] EXCHANGE_DIR OUTPUT_DIR\n"
                 "Records N cameras (default 2) for S seconds (default 5) at R frames per second (default 10)\n"
                 "through the Camrelay window: EXCHANGE_DIR is Camrelay's current folder, where the\n"
                 "exchange files N.tmp live; the recordings go to OUTPUT_DIR/camN.avi.\n");
}

bool Parse(int argc, char** argv, Options& o)
{
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "camfeed: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--help") {
            Usage(stdout);
            std::exit(0);
        } else if (a == "--cameras" && (v = next("--cameras"))) {
            o.cameras = std::atoi(v);
        } else if (a == "--seconds" && (v = next("--seconds"))) {
            o.seconds = std::atof(v);
        } else if (a == "--fps" && (v = next("--fps"))) {
            o.fps = std::atoi(v);
        } else if (a == "--window" && (v = next("--window"))) {
            o.caption = v;
        } else if (!a.empty() && a[0] != '-') {
            rest.push_back(a);
        } else {
            return false;
        }
    }
    if (rest.size() != 2 || o.cameras < 1 || o.cameras > 32 || o.fps < 1 || o.seconds <= 0) return false;
    o.exchangeDir = rest[0];
    o.outputDir = rest[1];
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The 4-byte result Camrelay wrote back; -1 when the file does not hold one.
long ReadResult(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t b[5];
    in.read(reinterpret_cast<char*>(b), 5);
    return in.gcount() == 4 ? long(int32_t(win32::GetLE32(b))) : -1;
}

// A frame request: the 40-byte header field by field, then the rows bottom-up (BGR).
std::vector<uint8_t> FrameRequest(int camera, int n)
{
    std::vector<uint8_t> r(40 + kImageBytes);
    win32::PutLE32(&r[0], 40);            // biSize
    win32::PutLE32(&r[4], kWidth);        // biWidth
    win32::PutLE32(&r[8], kHeight);       // biHeight (bottom-up)
    win32::PutLE16(&r[12], 1);            // biPlanes
    win32::PutLE16(&r[14], 24);           // biBitCount
    win32::PutLE32(&r[20], kImageBytes);  // biSizeImage; the rest stays 0
    uint8_t* px = &r[40];
    const int boxX = (n * 8 + camera * 90) % (kWidth - 60), boxY = 60 + (camera * 50) % 100;
    for (int row = 0; row < kHeight; ++row) {
        const int y = kHeight - 1 - row;  // bottom-up
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = px + row * kRowBytes + x * 3;
            const bool box = x >= boxX && x < boxX + 60 && y >= boxY && y < boxY + 60;
            p[0] = box ? 40 : uint8_t((x + n * 2) & 0xFF);             // blue
            p[1] = box ? 200 : uint8_t((y * 2 + camera * 60) & 0xFF);  // green
            p[2] = box ? 240 : uint8_t(((x + y) / 2) & 0xFF);          // red
        }
    }
    return r;
}

std::vector<uint8_t> TextRequest(const std::string& text)
{
    std::vector<uint8_t> r(4 + text.size());
    win32::PutLE32(r.data(), uint32_t(text.size()));  // N
    std::copy(text.begin(), text.end(), r.begin() + 4);
    return r;
}

std::string Timestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int tenths = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 100);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return std::string(buf) + "." + std::to_string(tenths);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o)) {
        Usage(stderr);
        return 2;
    }
    const auto window = win32::FindWindowByCaption(o.caption);
    if (!window) {
        std::fprintf(stderr, "camfeed: no window \"%s\" is running\n", o.caption.c_str());
        return 2;
    }
    auto send = [&](UINT msg, WPARAM w, LPARAM l) {
        LRESULT result = 0;
        if (!win32::SendWindowMessage(*window, {msg, w, l}, &result, 10000)) {
            std::fprintf(stderr, "camfeed: the window \"%s\" does not answer\n", o.caption.c_str());
            std::exit(1);
        }
    };
    auto exchange = [&](int cam) { return o.exchangeDir + "/" + std::to_string(cam) + ".tmp"; };

    for (int cam = 0; cam < o.cameras; ++cam) {
        const std::string path = o.outputDir + "/cam" + std::to_string(cam + 1) + ".avi";
        WriteFile(exchange(cam), std::vector<uint8_t>(path.begin(), path.end()));
        send(kCamOpen, WPARAM(cam), 0);
        std::printf("camera %d: recording into %s\n", cam, path.c_str());
    }
    const int frames = int(o.seconds * o.fps + 0.5);
    std::vector<long> stored(size_t(o.cameras), 0), acknowledged(size_t(o.cameras), 0);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < frames; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(n) * 1000000 / o.fps));
        const std::string caption = Timestamp();
        for (int cam = 0; cam < o.cameras; ++cam) {
            WriteFile(exchange(cam), FrameRequest(cam, n));
            send(kCamWrite, WPARAM(cam), kWriteFrame);
            const long bytes = ReadResult(exchange(cam));
            if (bytes > 0) {
                stored[size_t(cam)] += bytes;
                ++acknowledged[size_t(cam)];
            }
            WriteFile(exchange(cam), TextRequest("cam" + std::to_string(cam + 1) + " " + caption));
            send(kCamWrite, WPARAM(cam), kWriteText);
        }
    }
    for (int cam = 0; cam < o.cameras; ++cam) {
        send(kCamClose, WPARAM(cam), 0);
        std::printf("camera %d: %ld of %d frames stored, %ld bytes after compression\n", cam,
                    acknowledged[size_t(cam)], frames, stored[size_t(cam)]);
    }
    for (long a : acknowledged)
        if (a != frames) return 1;
    return 0;
}
