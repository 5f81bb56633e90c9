// Drives 32 cameras through the real Camrelay program as a controlling application does
// (exchange files and synchronous sends, as fast as it answers) and encodes the same frames
// with ffmpeg's own mpeg4 encoder, single-threaded, in the same run. Prints the end-to-end
// frame rate and its ratio to ffmpeg's, Camrelay's CPU time per camera-second of recording at
// 10 frames per second (and what 32 cameras at 10 fps take of one core), the median and 99th
// percentile of a frame request's round trip (exchange file written, message sent, result
// read), and its peak memory with 32 cameras open.
// Usage: export_bench [frames per camera]   (default 100)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_scene.h"
#include "platform/win32/little_endian.h"
#include "platform/win32/window_transport.h"

namespace {

constexpr int kCameras = 32;
// Rows of 960 bytes need no padding to a four-byte boundary, so an image is 230400 bytes.
constexpr int kWidth = 320, kHeight = 240, kRow = kWidth * 3, kImage = kRow * kHeight;
constexpr int kCycle = 200;  // distinct frames; the scene repeats after 20 seconds
// The first three travel as window messages with the camera number in wParam; the last is the
// standard WM_CLOSE. They have to equal the numbers the program handles.
constexpr unsigned kCamOpen = 1201, kCamWrite = 1202, kCamClose = 1203, kClose = 0x0010;

using Clock = std::chrono::steady_clock;

// Being noreturn lets functions with a result, such as PeakMemoryMegabytes, end in Fail without a
// return statement.
[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "export_bench: %s\n", why.c_str());
    std::exit(1);
}

using bench::Scene;

// The frame request of a top-down frame: the 40-byte header, then the rows bottom-up.
std::vector<uint8_t> FrameRequest(const std::vector<uint8_t>& topDown)
{
    // The zero fill matters: header fields not set below stay 0, and 0 in biCompression means
    // uncompressed RGB.
    std::vector<uint8_t> r(40 + kImage, 0);
    win32::PutLE32(&r[0], 40);       // biSize
    win32::PutLE32(&r[4], kWidth);   // biWidth
    win32::PutLE32(&r[8], kHeight);  // biHeight
    win32::PutLE16(&r[12], 1);       // biPlanes
    win32::PutLE16(&r[14], 24);      // biBitCount
    win32::PutLE32(&r[20], kImage);  // biSizeImage; biCompression and the rest 0
    // The top row goes to offset 40 + 239 * 960 = 229480 and the bottom row to offset 40, directly
    // behind the header.
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&topDown[size_t(y) * kRow], kRow, &r[40 + size_t(kHeight - 1 - y) * kRow]);
    return r;
}

// Truncating on open makes each request replace whatever the exchange file held, including the
// last result. The data must go out in one write; a shorter count is fatal and not retried.
void WriteFile(const std::string& path, const void* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot write " + path);
    const bool whole = ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    if (!whole) Fail("short write on " + path);
}

// Returns the 4-byte little-endian result, or -1 if there is none. The buffer is deliberately
// larger than a result: a file still holding a 230440-byte request reads as 8 bytes, not 4, and so
// is not mistaken for an answer.
int32_t ReadResult(const std::string& path)
{
    uint8_t raw[8];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd >= 0 ? ::read(fd, raw, sizeof raw) : -1;
    if (fd >= 0) ::close(fd);
    return n == 4 ? int32_t(win32::GetLE32(raw)) : -1;
}

struct CpuTimes {
    double user = 0, system = 0;
    double Total() const { return user + system; }
};

// utime and stime of a live process, in seconds.
CpuTimes ProcessCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses and may itself contain spaces or
    // parentheses, so the parsing starts after the last closing one.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) Fail("cannot read the program's CPU time");
    // Skipping the parenthesis and the blank makes the first token field 3, which is why the
    // counter below starts at 3 and utime and stime are reached at 14 and 15.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    // Both values are in clock ticks; at 100 ticks a second, 250 ticks become 2.5 s.
    const double tick = double(sysconf(_SC_CLK_TCK));
    return {double(utime) / tick, double(stime) / tick};
}

// A line "VmHWM:  1234 kB" of /proc/<pid>/status, in megabytes.
double PeakMemoryMegabytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test. stod skips the blanks and stops at the unit: 1234 kB gives about 1.2.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    Fail("cannot read the program's peak memory");
}

// Resolving the running executable gives an absolute path, which still holds after the child has
// changed its working directory.
std::string ProgramNextToThisOne()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Camrelay").string();
}

// The parent returns at once with the pid. The child sends its stderr to a log, moves into the
// run's folder and becomes Camrelay; exit status 126 means this preparation failed, 127 that the
// exec did.
pid_t StartCamrelay(const std::string& program, const std::string& folder)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int log = ::open((folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log < 0 || ::dup2(log, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

std::unique_ptr<win32::WindowConnection> Connect()
{
    // The window appears some time after the fork, so the search is repeated up to 500 times with
    // 20 ms pauses, at least 10 s in all. Once it is found, a failed Open is not retried and the
    // caller gets what Open returned.
    for (int i = 0; i < 500; ++i) {
        if (auto found = win32::FindWindowByCaption("Camrelay")) return win32::WindowConnection::Open(*found, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// Blocks for up to 30 s until the message is answered. The message's own result is dropped,
// because a frame's outcome is read from the exchange file.
void Send(win32::WindowConnection& window, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    LRESULT result = 0;
    std::string error;
    if (!window.Send({message, wParam, lParam}, &result, 30000, &error)) Fail("send failed: " + error);
}

// Measurements of one side. Only DriveCamrelay fills roundTrips; for ffmpeg it stays empty, as
// frames sent into a pipe have no answer to wait for.
struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;
    double systemSeconds = 0;
    double peakMegabytes = 0;
    std::vector<double> roundTrips;  // seconds per frame request
};

// Takes its own copy so that sorting leaves the caller's order alone. For 3200 values and 0.5 it
// picks index 1600; the min keeps a fraction of 1 on the last element.
double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Starts the program, opens all cameras, sends the frames, takes the measurements, then closes
// everything and waits for a clean exit. The order matters, since CPU time and memory can only be
// read from /proc while the process lives.
Figures DriveCamrelay(const std::vector<std::vector<uint8_t>>& requests, int framesPerCamera,
                      const std::string& folder)
{
    const pid_t pid = StartCamrelay(ProgramNextToThisOne(), folder);
    auto window = Connect();
    if (!window) Fail("Camrelay did not come up (see " + folder + "/stderr.txt)");
    auto exchange = [&](int cam) { return folder + "/" + std::to_string(cam) + ".tmp"; };
    for (int cam = 0; cam < kCameras; ++cam) {
        // The path is relative, and StartCamrelay made the run's folder the working directory.
        const std::string path = "cam" + std::to_string(cam) + ".avi";
        WriteFile(exchange(cam), path.data(), path.size());
        Send(*window, kCamOpen, WPARAM(cam));
    }
    Figures f;
    // Taken after the cameras are open and again before they close, so start-up, opening and
    // closing stay out of both time and CPU figures.
    const CpuTimes cpuBefore = ProcessCpu(pid);
    const auto start = Clock::now();
    // Every camera gets its frame n before any gets frame n + 1, as with cameras running side by
    // side.
    for (int n = 0; n < framesPerCamera; ++n)
        for (int cam = 0; cam < kCameras; ++cam) {
            // The offset of 7 frames a camera keeps the cameras on different pictures at any
            // moment: at n = 0 camera 1 sends frame 7 and camera 31 sends 217 % 200 = 17.
            const std::vector<uint8_t>& request = requests[(n + cam * 7) % kCycle];
            const auto sent = Clock::now();
            WriteFile(exchange(cam), request.data(), request.size());
            Send(*window, kCamWrite, WPARAM(cam), 0);
            // The result is expected in the same file the request was written to. Zero counts as
            // failure like -1, since each frame should store some bytes.
            if (ReadResult(exchange(cam)) <= 0) Fail("camera " + std::to_string(cam) + " wrote nothing");
            f.roundTrips.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
        }
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const CpuTimes cpuAfter = ProcessCpu(pid);
    f.cpuSeconds = cpuAfter.Total() - cpuBefore.Total();
    f.systemSeconds = cpuAfter.system - cpuBefore.system;
    f.peakMegabytes = PeakMemoryMegabytes(pid);  // all 32 cameras still open
    for (int cam = 0; cam < kCameras; ++cam) Send(*window, kCamClose, WPARAM(cam));
    Send(*window, kClose);
    window.reset();
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("Camrelay did not end cleanly");
    return f;
}

// Feeds the same total number of frames as one stream in plain scene order. Unlike the Camrelay
// figures, its time and CPU include starting and ending the process.
Figures EncodeWithFfmpeg(const std::vector<std::vector<uint8_t>>& topDown, int frames, const std::string& path)
{
    int in[2];
    if (::pipe(in) != 0) Fail("pipe");
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        ::execlp("ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                 "320x240", "-r", "10", "-i", "-", "-c:v", "mpeg4", "-g", "20", "-bf", "0", "-threads", "1",
                 "-qscale:v", "5", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    for (int n = 0; n < frames; ++n) {
        const std::vector<uint8_t>& f = topDown[n % kCycle];
        // The pipe may take a frame in pieces; each pass continues after the bytes already
        // accepted.
        for (size_t done = 0; done < f.size();) {
            const ssize_t k = ::write(in[1], f.data() + done, f.size() - done);
            if (k <= 0) Fail("ffmpeg stopped reading");
            done += size_t(k);
        }
    }
    ::close(in[1]);
    int status = 0;
    // wait4 fills in the usage of this one child, so nothing the benchmark itself spends on
    // feeding the pipe is counted.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("ffmpeg failed");
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Whole seconds and microseconds are added separately: 3 s and 250000 us make 3.25.
    f.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    f.systemSeconds = double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    // Linux reports ru_maxrss in kilobytes, the same unit as VmHWM, so both peaks are divided by
    // 1024.
    f.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    ::signal(SIGPIPE, SIG_IGN);
    // atoi gives 0 for text that is no number, which the max turns into one frame per camera.
    const int framesPerCamera = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int frames = framesPerCamera * kCameras;
    // Both forms of each frame are prepared here so that no generating or flipping falls inside a
    // measurement.
    std::vector<std::vector<uint8_t>> topDown, requests;
    for (int n = 0; n < kCycle; ++n) {
        topDown.push_back(Scene(n));
        requests.push_back(FrameRequest(topDown.back()));
    }
    // The run's folder: below TMPDIR, else /tmp.
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    std::string folderTemplate = std::string(tmp && *tmp ? tmp : "/tmp") + "/export_bench-XXXXXX";
    if (!::mkdtemp(folderTemplate.data())) Fail("mkdtemp");
    const std::string folder = folderTemplate;
    // A runtime folder of the run's own, so no other Camrelay is found.
    const std::string runtime = folder + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    // The two sides run one after the other, so they do not compete for the processor.
    const Figures ours = DriveCamrelay(requests, framesPerCamera, folder);
    const Figures theirs = EncodeWithFfmpeg(topDown, frames, folder + "/ffmpeg.avi");

    const double oursFps = frames / ours.seconds, theirsFps = frames / theirs.seconds;
    const double ratio = oursFps / theirsFps;
    // One camera-second at 10 fps is 10 frames.
    const double cpuPerCameraSecond = ours.cpuSeconds / frames * 10.0;
    // If Camrelay used 1.6 s for 3200 frames, a camera-second costs 5 ms and 32 cameras take 0.16
    // of a core.
    const double coreShare = cpuPerCameraSecond * kCameras;
    const double ffmpegCpuPerCameraSecond = theirs.cpuSeconds / frames * 10.0;
    std::printf("%d cameras x %d frames = %d frames of 320x240, exchange files and synchronous sends\n", kCameras,
                framesPerCamera, frames);
    const auto line = [](const char* what, double fps, double cpuPerSecond, const Figures& f) {
        std::printf("%-28s %8.1f frames/s  CPU %5.2f ms per camera-second (%2.0f%% system)  peak %5.1f MB\n", what, fps,
                    cpuPerSecond * 1000.0, 100.0 * f.systemSeconds / f.cpuSeconds, f.peakMegabytes);
    };
    line("Camrelay end to end", oursFps, cpuPerCameraSecond, ours);
    line("ffmpeg -c:v mpeg4 -threads 1", theirsFps, ffmpegCpuPerCameraSecond, theirs);
    std::printf("frame rate ratio to ffmpeg     %.2f   (goal >= 0.50: %s)\n", ratio, ratio >= 0.5 ? "met" : "MISSED");
    const double cpuRatio = ours.cpuSeconds / theirs.cpuSeconds;
    std::printf("CPU ratio to ffmpeg            %.2f   (goal <= 1.10: %s)\n", cpuRatio, cpuRatio <= 1.10 ? "met" : "MISSED");
    std::printf("frame request round trip       median %.2f ms, 99th percentile %.2f ms\n",
                Percentile(ours.roundTrips, 0.5) * 1000.0, Percentile(ours.roundTrips, 0.99) * 1000.0);
    std::printf("32 cameras at 10 fps           %.1f%% of one core (goal <= 25%%: %s)\n", coreShare * 100.0,
                coreShare <= 0.25 ? "met" : "MISSED");
    std::printf("peak memory, 32 cameras open   %.1f MB (goal <= 150 MB: %s)\n", ours.peakMegabytes,
                ours.peakMegabytes <= 150.0 ? "met" : "MISSED");
    // Reached only by a complete run. After Fail the folder stays, and with it the stderr.txt that
    // the start-up message refers to.
    std::filesystem::remove_all(folder);
    return 0;
}
