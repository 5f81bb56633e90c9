// camfeed: a sample controlling application. It drives Camrelay as the recording application
// does, through the client library alone: for each camera a request goes into the camera's
// exchange file in Camrelay's folder, the camera message follows and the result is read back,
// at a steady frame rate with a moving picture and a caption holding the time.
#include <camrelay/client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "platform/win32/standard_descriptors.h"
#include "tools/common/option_values.h"
#include "tools/common/tool_shape.h"

namespace {

// These values stand for options not given: 5 seconds at 10 frames per second make 50 frames for
// each of 2 cameras. The two folders have no default; Parse insists on both.
struct Options {
    int cameras = 2;
    double seconds = 5;
    int fps = 10;
    std::string caption = "Camrelay";
    std::string exchangeDir, outputDir;
};

constexpr int kExitUsage = 2;
// The limits are also written out in UsageText and in TakeOption's messages, so a change here has
// to be made there too.
constexpr int kMostCameras = 32;         // the slots of Camrelay's camera table
constexpr double kMostSeconds = 86400;   // a day
constexpr int kMostFps = 1000;

std::string UsageText()
{
    return "Usage: camfeed [--cameras N] [--seconds S] [--fps R] [--window CAPTION] EXCHANGE_DIR OUTPUT_DIR\n"
           "Records N cameras (default 2) for S seconds (default 5) at R frames per second (default 10)\n"
           "through the Camrelay window: EXCHANGE_DIR is Camrelay's current folder, where the\n"
           "exchange files N.tmp live; the recordings go to OUTPUT_DIR/camN.avi.\n"
           "\n"
           "  --cameras N        1 to 32 cameras, numbered from 0\n"
           "  --seconds S        how long to record: more than 0, at most 86400; 0.5 is half a second\n"
           "  --fps R            1 to 1000 frames per second\n"
           "  --window CAPTION   the window to drive (default Camrelay)\n"
           "  -h, --help         show this help\n"
           "      --version      show the version\n"
           "\n"
           "Exit status: 0 every frame was stored; 1 a frame was not stored, or Camrelay stopped answering;\n"
           "2 usage error, a missing output folder, or no Camrelay window.\n";
}

constexpr cli::Tool kTool{"camfeed", UsageText, kExitUsage};

// The ids tie a row of kOptions to its case in TakeOption. Each row is declared as taking a value,
// which is why TakeOption and NotA read the value without checking for one.
enum OptionId { kCameras, kSeconds, kFps, kWindow };
constexpr cli::Option kOptions[] = {
    {"cameras", 0, cli::Takes::kValue, kCameras, "a number of cameras"},
    {"seconds", 0, cli::Takes::kValue, kSeconds, "a number of seconds"},
    {"fps", 0, cli::Takes::kValue, kFps, "a number of frames per second"},
    {"window", 0, cli::Takes::kValue, kWindow, "a caption"},
};

std::string NotA(const cli::Given& option, const char* what)
{
    return option.spelled + " \"" + *option.value + "\" is not " + what;
}

// Stores one option in `o`, or returns the error to show; nullopt means it was accepted. Parse
// calls this in the order of the line, so an option given twice keeps its last value.
std::optional<cli::UsageError> TakeOption(const cli::Given& option, Options& o)
{
    const std::string& value = *option.value;
    switch (option.id) {
    case kCameras:
        if (const auto n = cli::WholeNumber(value, 1, kMostCameras)) o.cameras = int(*n);
        else return cli::UsageError{NotA(option, "a number of cameras from 1 to 32")};
        break;
    case kSeconds:
        if (const auto s = cli::DecimalNumber(value, 0, kMostSeconds)) o.seconds = *s;
        else return cli::UsageError{NotA(option, "a number of seconds above 0 and at most 86400")};
        break;
    case kFps:
        if (const auto r = cli::WholeNumber(value, 1, kMostFps)) o.fps = int(*r);
        else return cli::UsageError{NotA(option, "a number of frames per second from 1 to 1000")};
        break;
    case kWindow:
        if (value.empty()) return cli::UsageError{"--window needs a caption"};
        o.caption = value;
        break;
    }
    return std::nullopt;
}

cli::Parsed<Options> Parse(const std::vector<std::string>& args)
{
    const auto parsed = cli::ParseArguments(args, kOptions);
    const auto* line = std::get_if<cli::Arguments>(&parsed);
    // Anything other than plain arguments is converted and passed on for main to answer.
    if (!line) return cli::NotArguments<Options>(parsed);
    Options o;
    for (const cli::Given& option : line->options)
        if (auto bad = TakeOption(option, o)) return *bad;
    // The operands go by position: the exchange folder first, the recordings' folder second.
    if (line->operands.size() != 2)
        return cli::UsageError{"give Camrelay's folder and the folder for the recordings: EXCHANGE_DIR OUTPUT_DIR"};
    o.exchangeDir = line->operands[0];
    o.outputDir = line->operands[1];
    if (o.exchangeDir.empty() || o.outputDir.empty()) return cli::UsageError{"a folder name is empty"};
    return o;
}

// The image of frame n: rows bottom-up, blue-green-red, a box moving over a gradient.
std::vector<uint8_t> FrameImage(int camera, int n)
{
    constexpr int kWidth = camrelay::kFrameWidth, kHeight = camrelay::kFrameHeight;
    constexpr int kRowBytes = int(camrelay::kFrameRowBytes);
    std::vector<uint8_t> px(camrelay::kFrameImageBytes);
    // The box moves 8 pixels a frame, and the modulus brings it back to the left before any of its
    // 60 columns would leave the row. Its height depends on the camera alone: cameras 0, 1 and 2
    // get 60, 110 and 60.
    const int boxX = (n * 8 + camera * 90) % (kWidth - 60), boxY = 60 + (camera * 50) % 100;
    for (int row = 0; row < kHeight; ++row) {
        // Memory starts with the lowest line of the picture, so row 0 is y = kHeight - 1.
        const int y = kHeight - 1 - row;  // bottom-up
        for (int x = 0; x < kWidth; ++x) {
            // Rows are stepped by kRowBytes and not by kWidth * 3, as a row may be longer than its
            // pixels; bytes between rows keep the vector's zeros.
            uint8_t* p = px.data() + row * kRowBytes + x * 3;
            const bool box = x >= boxX && x < boxX + 60 && y >= boxY && y < boxY + 60;
            // The mask makes the gradient start again after 255: x = 200 in frame 30 gives 260,
            // stored as 4. The frame number shifts only the blue.
            p[0] = uint8_t(box ? 40 : (x + n * 2) & 0xFF);             // blue
            p[1] = uint8_t(box ? 200 : (y * 2 + camera * 60) & 0xFF);  // green
            p[2] = uint8_t(box ? 240 : ((x + y) / 2) & 0xFF);          // red
        }
    }
    return px;
}

// Camrelay takes a relative path from its own folder, not from ours: the folder is made
// absolute here, and must exist.
bool ResolveOutputFolder(std::string* folder)
{
    std::error_code ec;
    // The error_code overloads report failure without throwing. `ec` is tested before is_directory
    // uses it again, so either failure ends in the same message.
    const auto absolute = std::filesystem::absolute(*folder, ec).lexically_normal();
    if (ec || !std::filesystem::is_directory(absolute, ec)) {
        std::fprintf(stderr, "camfeed: the output folder %s does not exist\n", folder->c_str());
        return false;
    }
    *folder = absolute.string();
    return true;
}

std::string Timestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the second, cut to tenths and not rounded: 678 gives 6. strftime has no
    // field for this, so it is appended afterwards.
    const int tenths = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 100);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return std::string(buf) + "." + std::to_string(tenths);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return 1;
    auto parsed = Parse(cli::ArgumentsOf(argc, argv));
    // Whatever is not a set of options is answered by the shared code, whose result is the exit
    // status.
    if (!std::holds_alternative<Options>(parsed)) return cli::Answered(kTool, parsed, stdout, stderr);
    Options& o = std::get<Options>(parsed);
    if (!ResolveOutputFolder(&o.outputDir)) return kExitUsage;
    camrelay::Options options;
    options.caption = o.caption;
    camrelay::Client camrelay(o.exchangeDir, options);
    // Looked up before any request, so a missing window ends the program with status 2 and no
    // camera opened.
    if (const auto found = camrelay.Find(); !found) {
        std::fprintf(stderr, "camfeed: %s\n", found.message.c_str());
        return kExitUsage;
    }
    // A request that fails for another reason than its camera's own ends the feed.
    auto check = [](const camrelay::Result& r) {
        // kNoResult lets the other cameras go on; a frame that was not stored is missing from the
        // count checked at the end.
        if (r || r.error == camrelay::Error::kNoResult) return;
        std::fprintf(stderr, "camfeed: %s\n", r.message.c_str());
        // std::exit ends the program from inside the lambda, so neither the Close loop nor the
        // destructors of main's locals run. A bad request counts as a usage error, status 2.
        std::exit(r.error == camrelay::Error::kBadRequest ? 2 : 1);
    };

    for (int cam = 0; cam < o.cameras; ++cam) {
        // Requests and messages number cameras from 0, file names and captions from 1: camera 0
        // records into cam1.avi.
        const std::string path = (std::filesystem::path(o.outputDir) / ("cam" + std::to_string(cam + 1) + ".avi")).string();
        check(camrelay.Open(cam, path));
        std::printf("camera %d: recording into %s\n", cam, path.c_str());
    }
    // Rounded to the nearest whole frame: 0.25 seconds at 10 per second is 2.5 and gives 3. A time
    // too short for half a frame gives 0, and the loop is skipped. The largest allowed values make
    // 86,400,000, which fits an int.
    const int frames = int(o.seconds * o.fps + 0.5);
    std::vector<long> stored(size_t(o.cameras), 0), acknowledged(size_t(o.cameras), 0);
    // Limits the "not stored" message to one per camera, however many frames are lost.
    std::vector<bool> told(size_t(o.cameras), false);
    // Taken after all the Open calls, so the time they need does not eat into the frame schedule.
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < frames; ++n) {
        // Each deadline is counted from the start and not from the frame before, so delays do not
        // add up; a late frame is sent at once. At 3 frames per second, frame 2 is due after
        // 666666 microseconds. In 32 bits the product would overflow from n = 2148.
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(n) * 1000000 / o.fps));
        // Taken once per round, so all cameras carry the same time for the same frame.
        const std::string caption = Timestamp();
        for (int cam = 0; cam < o.cameras; ++cam) {
            const std::vector<uint8_t> image = FrameImage(cam, n);
            const camrelay::Result frame = camrelay.WriteFrame(cam, image.data(), image.size());
            check(frame);
            // The byte count decides whether a frame was stored; the totals and the exit status
            // rest on it.
            if (frame.bytesStored > 0) {
                stored[size_t(cam)] += frame.bytesStored;
                ++acknowledged[size_t(cam)];
            } else if (!told[size_t(cam)]) {
                std::fprintf(stderr, "camfeed: frame %d of camera %d was not stored%s%s\n", n, cam,
                             frame ? "" : ": ", frame.message.c_str());
                told[size_t(cam)] = true;
            }
            // Sent after the frame, whether or not that frame was stored.
            check(camrelay.WriteCaption(cam, "cam" + std::to_string(cam + 1) + " " + caption));
        }
    }
    for (int cam = 0; cam < o.cameras; ++cam) {
        check(camrelay.Close(cam));
        std::printf("camera %d: %ld of %d frames stored, %ld bytes after compression\n", cam,
                    acknowledged[size_t(cam)], frames, stored[size_t(cam)]);
    }
    // One missing frame on one camera is enough for status 1.
    for (long a : acknowledged)
        if (a != frames) return 1;
    return 0;
}
