// Soak: 32 cameras through the real Camrelay at full speed, a frame and a caption per camera at
// a time, for FRAMES frames per camera (default 6000: ten minutes of recording at 10 frames per
// second, 192,000 frames in all). Camrelay's resident memory and open descriptors are sampled as
// it goes and printed as curves; at the end every file is judged by ffprobe and ffmpeg.
// Exit status 0 when memory stayed within 10% after warm-up, descriptors did not grow and every
// file is valid.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "export/cam_protocol.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/export/side_by_side.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/win32/served_host.h"

using namespace cam_requests;

namespace {

constexpr int kCameras = 32;
constexpr int kSamples = 40;

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The number follows the six characters of the label; atol skips the blanks and stops at the
    // unit, so "VmRSS:   5120 kB" gives 5120. A process that has gone gives -1.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int OpenDescriptors(pid_t pid)
{
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!dir) return -1;
    int n = 0;
    while (readdir(dir)) ++n;
    closedir(dir);
    // The entries "." and ".." were counted too: 9 entries mean 7 descriptors.
    return n - 2;
}

template <class T>
std::string Curve(const std::vector<T>& values)
{
    std::string out;
    for (const T& v : values) out += std::to_string(v) + " ";
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 6000;
    const bool checkMemory = frames >= 1000;  // a short run ends before its warm-up does
    testing_support::PrivateRuntimeFolder runtime;  // no other program's window is found
    testing_support::TempDir work, logs;
    export_testing::CamrelayProcess program(work.path().string(), logs.File("stderr.txt"));
    if (!program.Connect()) {
        std::fprintf(stderr, "Camrelay cannot be reached\n");
        return 2;
    }
    // Each camera has one exchange file, which carries the request to Camrelay and the result
    // back. It must be written before each Send and read before the next request overwrites it.
    auto exchange = [&](int cam) { return work.File(std::to_string(cam) + ".tmp"); };
    for (int cam = 0; cam < kCameras; ++cam) {
        testing_support::WriteAll(exchange(cam), OpenRequest("cam" + std::to_string(cam) + ".avi"));
        program.Send(WM_CAM_OPEN, WPARAM(cam));
    }
    std::printf("soak: %d cameras x %d frames = %d frames\n", kCameras, frames, kCameras * frames);

    std::vector<long> rss;
    std::vector<int> fds;
    // 6000 frames give a sample every 150. Runs of fewer than 40 frames would give 0, and the
    // modulo below would divide by it, hence the lower limit of 1.
    const int sampleEvery = std::max(1, frames / kSamples);
    int failedWrites = 0;
    bool reachable = true;
    for (int n = 0; n < frames && reachable; ++n) {
        // Frame and caption are built once per round and sent to all cameras, so the time goes
        // into Camrelay and not into making pictures.
        const Bytes frame = FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240));
        const Bytes caption = TextRequest("frame " + std::to_string(n));
        for (int cam = 0; cam < kCameras; ++cam) {
            testing_support::WriteAll(exchange(cam), frame);
            if (!program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_FRAME)) {
                std::printf("FAILED: Camrelay cannot be reached any more at frame %d\n", n);
                // The break leaves only the camera loop; this flag ends the outer one and fails
                // the run.
                reachable = false;
                break;
            }
            const auto result = ResultIn(exchange(cam));
            // A missing result counts as a failure just like one of 0 or less.
            if (!result || *result <= 0) ++failedWrites;
            testing_support::WriteAll(exchange(cam), caption);
            program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_TEXT);
        }
        // The last frame is sampled as well, so 6000 frames give 41 samples: 0, 150 and so on to
        // 5850, then 5999.
        if (n % sampleEvery == 0 || n == frames - 1) {
            rss.push_back(ResidentKiB(program.Pid()));
            fds.push_back(OpenDescriptors(program.Pid()));
        }
    }
    // The recordings are closed first, then the program, and its end is awaited, so that no file
    // is judged while it is still being written.
    for (int cam = 0; cam < kCameras; ++cam) program.Send(WM_CAM_CLOSE, WPARAM(cam));
    program.Send(0x0010 /* WM_CLOSE */);
    program.WaitForExit();

    std::printf("resident memory (KiB) every %d frames per camera: %s\n", sampleEvery, Curve(rss).c_str());
    std::printf("open descriptors every %d frames per camera:      %s\n", sampleEvery, Curve(fds).c_str());

    bool ok = failedWrites == 0 && reachable;
    if (failedWrites) std::printf("FAILED: %d frame writes were not acknowledged\n", failedWrites);
    // Warm-up: the first tenth of the run.
    const size_t warm = std::max<size_t>(1, rss.size() / 10);
    // With 41 samples warm is 4, the sample taken at frame 600. The base is itself part of the
    // range searched below, so low <= base <= peak.
    const long base = rss[warm];
    const long peak = *std::max_element(rss.begin() + long(warm), rss.end());
    const long low = *std::min_element(rss.begin() + long(warm), rss.end());
    std::printf("memory after warm-up: %ld to %ld KiB (%.1f%% of %ld KiB)\n", low, peak,
                100.0 * double(peak - low) / double(base), base);
    // Whole-number arithmetic: a base of 50000 KiB allows 45000 to 55000. A fall counts as well as
    // a rise.
    if (checkMemory && (peak > base * 11 / 10 || low < base * 9 / 10)) {
        std::printf("FAILED: resident memory moved more than 10%% after warm-up\n");
        ok = false;
    }
    // Measured against the second sample, since the first is taken in the very first round. One
    // higher sample anywhere later is enough to fail.
    if (*std::max_element(fds.begin() + 1, fds.end()) > fds[1]) {
        std::printf("FAILED: open descriptors grew\n");
        ok = false;
    }

    std::vector<std::vector<std::string>> commands;
    for (int cam = 0; cam < kCameras; ++cam) {
        const std::string path = work.File("cam" + std::to_string(cam) + ".avi");
        // Decodes the whole file and throws the pictures away; at this log level anything on
        // standard error is a real complaint.
        commands.push_back({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
        // Counts the packets of the video stream alone, so the captions do not add to the number.
        commands.push_back({"ffprobe", "-v", "error", "-select_streams", "v", "-count_packets", "-show_entries",
                            "stream=nb_read_packets", "-of", "csv=p=0", path});
    }
    const auto results = export_testing::RunSideBySide(commands, logs.path().string());
    int valid = 0;
    for (int cam = 0; cam < kCameras; ++cam) {
        // The commands went in as pairs, and the results are read in the same order: camera 5 has
        // its decode at 10 and its probe at 11.
        const auto& decode = results[2 * size_t(cam)];
        const auto& probe = results[2 * size_t(cam) + 1];
        // A clean decode is not enough, as a file cut short could pass it; the packet count must
        // equal the frames sent.
        const bool good = decode.exitCode == 0 && decode.err.empty() && std::atoi(probe.out.c_str()) == frames;
        if (good) {
            ++valid;
        } else {
            std::printf("FAILED: camera %d: %d frames, %s\n", cam, std::atoi(probe.out.c_str()), decode.err.c_str());
        }
    }
    std::printf("valid files: %d of %d\n", valid, kCameras);
    ok = ok && valid == kCameras;
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
