// Encodes one generated moving 320x240 scene through the camera writer and through ffmpeg's
// own mpeg4 encoder at the same quantiser, and compares frame rates and file sizes.
// Usage: avi_bench [frames]   (default 3000)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "export/avi_cvrt_inst.h"
#include "framework/exception.h"
#include "platform/vfw/mpeg4_compressor.h"

namespace {

// A row is 960 bytes, already a multiple of four, so the 24-bit rows need no padding and one frame
// is exactly 230400 bytes.
constexpr int kWidth = 320, kHeight = 240, kRow = kWidth * 3;
constexpr int kCycle = 200;  // distinct frames; the scene repeats after 20 seconds
// Only the ffmpeg side is handed a value derived from this; Create gets no quality argument, so
// the two encoders match only while the writer works at the same quality.
constexpr DWORD kQuality = 8500;
constexpr int kRuns = 3;

using Clock = std::chrono::steady_clock;

using bench::Scene;

// Mirrors the frame vertically for the writer: row 0 lands at offset 239 * 960 = 229440 and row
// 239 at offset 0. The pixels within a row keep their order.
std::vector<uint8_t> BottomUp(const std::vector<uint8_t>& topDown)
{
    std::vector<uint8_t> f(topDown.size());
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&topDown[size_t(y) * kRow], kRow, &f[size_t(kHeight - 1 - y) * kRow]);
    return f;
}

double EncodeWithWriter(const std::vector<std::vector<uint8_t>>& frames, int count, const std::string& path)
{
    // The positive height marks the rows as bottom-up, which is why this encoder is fed the
    // BottomUp copies and not the scene itself.
    BITMAPINFOHEADER h{40, kWidth, kHeight, 1, 24, BI_RGB, kRow * kHeight, 0, 0, 0, 0};
    // The clock covers creating the writer, all frames and the final Release, to match the ffmpeg
    // side, where process start and exit are also counted.
    const auto start = Clock::now();
    auto* w = new AAviCvrtInst(0, path);
    w->AddRef();
    try {
        w->Create(&h);
    } catch (CException* e) {
        e->Delete();
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(1);
    }
    for (int n = 0; n < count; ++n) {
        LONG written = 0;
        // The index wraps at kCycle, so the default 3000 frames play the 200 prepared ones 15
        // times.
        if (!w->WriteFrame(&h, frames[n % kCycle].data(), &written)) {
            std::fprintf(stderr, "frame %d failed: %08x\n", n, unsigned(w->m_hrLast));
            std::exit(1);
        }
    }
    w->Release();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double EncodeWithFfmpeg(const std::vector<std::vector<uint8_t>>& frames, int count, const std::string& path, int q)
{
    const auto start = Clock::now();
    int in[2];
    if (pipe(in) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        // The child must give up its copy of the write end, or ffmpeg would hold its own input
        // open and never see end of file.
        close(in[1]);
        const std::string qs = std::to_string(q);
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
               "320x240", "-r", "10", "-i", "-", "-c:v", "mpeg4", "-g", "20", "-bf", "0", "-threads", "1",
               "-qscale:v", qs.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // Reached only if the exec failed. _exit skips the parent's exit handlers and buffered
        // output, and 127 shows up as a failure in the status check below.
        _exit(127);
    }
    // With the parent's read end closed, a dead ffmpeg makes write fail instead of leaving it
    // blocked on a full pipe.
    close(in[0]);
    for (int n = 0; n < count; ++n) {
        const std::vector<uint8_t>& f = frames[n % kCycle];
        // A pipe may accept only part of a 230400-byte frame, so the loop carries on from the
        // first unsent byte.
        for (size_t done = 0; done < f.size();) {
            const ssize_t k = write(in[1], f.data() + done, f.size() - done);
            if (k <= 0) std::exit(1);
            done += size_t(k);
        }
    }
    // End of file is what lets ffmpeg finish, so this has to come before waitpid; otherwise each
    // process would wait for the other.
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    // Without this a write to a dead ffmpeg would kill the benchmark by signal; now write returns
    // -1 and the loop above exits.
    signal(SIGPIPE, SIG_IGN);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    const int q = vfw::QuantiserForQuality(kQuality);
    // All frames are built up front in both row orders, about 92 MB together, so that neither
    // timing includes generating or flipping them.
    std::vector<std::vector<uint8_t>> topDown, bottomUp;
    for (int n = 0; n < kCycle; ++n) {
        topDown.push_back(Scene(n));
        bottomUp.push_back(BottomUp(topDown.back()));
    }
    char dirTemplate[] = "/tmp/avi_bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    const std::string dir = dirTemplate;
    const std::string ours = dir + "/writer.avi", theirs = dir + "/ffmpeg.avi";

    AVIFileInit();
    double oursBest = 1e9, theirsBest = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        oursBest = std::min(oursBest, EncodeWithWriter(bottomUp, count, ours));
        theirsBest = std::min(theirsBest, EncodeWithFfmpeg(topDown, count, theirs, q));
    }
    AVIFileExit();

    const double oursFps = count / oursBest, theirsFps = count / theirsBest;
    const auto oursSize = std::filesystem::file_size(ours), theirsSize = std::filesystem::file_size(theirs);
    const double speed = oursFps / theirsFps, size = double(oursSize) / double(theirsSize);
    std::printf("frames %d, 320x240, quality %u -> quantiser %d, best of %d runs\n", count, unsigned(kQuality), q,
                kRuns);
    std::printf("%-22s %10.1f frames/s %12llu bytes\n", "AAviCvrtInst (IV50)", oursFps,
                static_cast<unsigned long long>(oursSize));
    std::printf("%-22s %10.1f frames/s %12llu bytes\n", "ffmpeg -c:v mpeg4", theirsFps,
                static_cast<unsigned long long>(theirsSize));
    std::printf("speed ratio %.2f (goal >= 0.80: %s)\n", speed, speed >= 0.8 ? "met" : "MISSED");
    std::printf("size ratio  %.3f (goal <= 1.20: %s)\n", size, size <= 1.2 ? "met" : "MISSED");
    std::filesystem::remove_all(dir);
    return 0;
}
